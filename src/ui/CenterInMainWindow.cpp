#include "ui/CenterInMainWindow.h"

#include "ui/CentredTopLeft.h"

#include <QWidget>
#include <algorithm>
#include <cmath>

void CenterInMainWindow(QWidget &window)
{
    const QWidget *client = window.parentWidget();
    if (!client)
        return;
    const QPointF topLeft = centredTopLeft(window.frameGeometry().size(), client->size());
    // A window larger than the client area keeps its top-left corner in view;
    // the workspace's scroll bars reach the rest.
    window.move(std::max(0, int(std::floor(topLeft.x()))), std::max(0, int(std::floor(topLeft.y()))));
}
