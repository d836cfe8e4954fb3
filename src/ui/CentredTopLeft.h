#pragma once

#include <QPointF>
#include <QSizeF>

// Top-left corner that puts a window of `window` size in the middle of a
// client area of `client` size. A window larger than the area gets a negative
// edge and overhangs on both sides equally.
QPointF centredTopLeft(const QSizeF &window, const QSizeF &client);
