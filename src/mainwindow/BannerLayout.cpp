/*
 * Computes, in twips, where the banner's repeated slices go and how wide its right-hand end is
 * drawn.
 */
#include "mainwindow/BannerLayout.h"

BannerLayout BannerLayout::forWidth(double stripWidth)
{
    BannerLayout layout;
    for (int n = 1; n <= maxSlices; ++n) {
        const double x = sliceSource + double(sliceWidth) * n;
        // With a 14000-twip strip the end starts at 10000, so slices land at 9150, 9450 and 9750,
        // and 10050 stops the loop.
        if (stripWidth - endWidth <= x)
            break;
        layout.sliceLefts.append(x);
    }
    layout.endLeft = stripWidth - endWidth;
    return layout;
}

double BannerLayout::endDrawnWidth(double bitmapWidthTwips)
{
    if (bitmapWidthTwips <= sliceSource)
        return 0;
    return (bitmapWidthTwips - sliceSource) * endWidth / bitmapWidthTwips;
}
