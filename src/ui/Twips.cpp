/*
 * Converts twips to pixels at the primary screen's logical dpi, falling back to 96. At 96 dpi 2070
 * twips are 138 pixels; at 144 dpi they are 207.
 */
#include "ui/Twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

double pixelsPerTwip()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInch() : 96.0;
    return (dpi > 0 ? dpi : 96.0) / 1440.0;
}

int twipsToPixels(double twips)
{
    return int(std::lround(twips * pixelsPerTwip()));
}

QRect twipsRect(int left, int top, int width, int height)
{
    return {twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height)};
}
