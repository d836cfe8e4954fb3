#pragma once

#include <QRect>

// Lengths in twips (1/1440 inch; 15 twips are one pixel at 96 dpi), turned
// into pixels at the screen's logical resolution.
double pixelsPerTwip();
int twipsToPixels(double twips);
QRect twipsRect(int left, int top, int width, int height);
