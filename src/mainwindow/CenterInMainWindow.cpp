/*
 * Moves a window so its frame is centred in its parent, rounding the corner down to whole pixels;
 * a window without a parent stays where it is.
 */
#include "mainwindow/CenterInMainWindow.h"

#include "session/WindowCentring.h"

#include <QWidget>
#include <cmath>

void CenterInMainWindow(QWidget &window)
{
    const QWidget *client = window.parentWidget();
    if (!client)
        return;
    const QPointF topLeft = centredTopLeft(window.frameGeometry().size(), client->size());
    window.move(int(std::floor(topLeft.x())), int(std::floor(topLeft.y())));
}
