/*
 * Registers the embedded resources once and reads pictures from them as PNG only.
 */
#include "ui/Resources.h"

#include <QImageReader>
#include <QtGlobal>

static void registerResources()
{
    Q_INIT_RESOURCE(resources);
}

void initResources()
{
    // The static's initializer calls registerResources once, and later calls find it already done.
    static const bool done = (registerResources(), true);
    (void)done;
}

QPixmap embeddedPicture(const QString &path)
{
    initResources();
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}
