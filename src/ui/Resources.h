#pragma once

#include <QPixmap>
#include <QString>

// Registers the embedded pictures; safe to call any number of times.
void initResources();

// One of the embedded pictures (all PNG), null when it is missing. Read by
// Qt's own PNG reader alone: left to guess, Qt would first load every image
// plugin installed to ask each whether it knows the file, which costs the
// start-up several milliseconds.
QPixmap embeddedPicture(const QString &path);
