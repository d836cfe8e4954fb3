#pragma once

#include <QBrush>
#include <QSize>
#include <QString>

// The workspace background: "MDI.BMP" from the program's own directory,
// stretched to the exact size of the area. A missing or unreadable file gives
// a plain area in the button-face colour, without any message.
QString backgroundPicturePath();
QBrush backgroundBrush(const QString &path, const QSize &area, const QColor &plain);
