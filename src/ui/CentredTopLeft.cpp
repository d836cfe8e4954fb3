/*
 * Halves the size difference in float; a window 400 wide in a client 300 wide gets left -50.
 */
#include "ui/CentredTopLeft.h"

QPointF centredTopLeft(const QSizeF &window, const QSizeF &client)
{
    const float left = (float(client.width()) - float(window.width())) / 2.0f;
    const float top = (float(client.height()) - float(window.height())) / 2.0f;
    return {left, top};
}
