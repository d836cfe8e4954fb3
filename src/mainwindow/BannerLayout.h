#pragma once

#include <QList>

// Where the banner's pieces go on a strip `stripWidth` twips wide: the plain
// 300-twip slice taken at 8850 is repeated at each of `sliceLefts` (at most
// 10000 of them), and the banner's right-hand end is drawn at `endLeft`.
struct BannerLayout
{
    static constexpr int sliceSource = 8850;
    static constexpr int sliceWidth = 300;
    static constexpr int endWidth = 4000;
    static constexpr int maxSlices = 10000;

    QList<double> sliceLefts;
    double endLeft = 0;

    static BannerLayout forWidth(double stripWidth);

    // The right-hand end copies the bitmap from the slice onwards, with the
    // whole bitmap's width as the source, into 4000 twips: at that scale the
    // part that exists covers this many twips; the rest lies past the
    // bitmap's edge and draws nothing.
    static double endDrawnWidth(double bitmapWidthTwips);
};
