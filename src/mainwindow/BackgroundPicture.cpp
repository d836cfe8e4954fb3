/*
 * Supplies the workspace background: a brush with the picture stretched to the area, or a
 * plain-colour brush.
 */
#include "mainwindow/BackgroundPicture.h"

#include <QCoreApplication>
#include <QImage>
#include <QPixmap>

using namespace Qt::StringLiterals;

QString backgroundPicturePath()
{
    return QCoreApplication::applicationDirPath() + u"/MDI.BMP"_s;
}

QBrush backgroundBrush(const QString &path, const QSize &area, const QColor &plain)
{
    // An empty area returns first, so no file is read and the picture is never scaled to a zero
    // size.
    if (area.isEmpty())
        return QBrush(plain);
    const QImage picture(path);
    if (picture.isNull())
        return QBrush(plain);
    return QBrush(QPixmap::fromImage(picture.scaled(area, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
}
