#include "mainwindow/BannerStrip.h"

#include "mainwindow/BannerLayout.h"
#include "ui/Resources.h"
#include "ui/Twips.h"

#include <QPainter>

using namespace Qt::StringLiterals;

namespace {
// The banner bitmap is measured at 15 twips to the pixel.
constexpr double bitmapTwipsPerPixel = 15.0;
constexpr int stripHeightTwips = 810;
} // namespace

BannerStrip::BannerStrip(QWidget *parent)
    : QWidget(parent)
    , m_banner(embeddedPicture(u":/images/banner.png"_s))
{
    setObjectName(u"Picture1"_s);
    setFixedHeight(twipsToPixels(stripHeightTwips));
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void BannerStrip::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    compose();
}

void BannerStrip::compose()
{
    const QSize size = this->size();
    if (size.isEmpty())
        return;
    m_retained = QPixmap(size);
    m_retained.fill(palette().color(QPalette::Window));
    if (m_banner.isNull())
        return;

    QPainter painter(&m_retained);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawPixmap(0, 0, m_banner);

    const double perTwip = pixelsPerTwip();
    const double stripWidthTwips = size.width() / perTwip;
    const BannerLayout layout = BannerLayout::forWidth(stripWidthTwips);
    const QRectF slice(BannerLayout::sliceSource / bitmapTwipsPerPixel, 0,
                       BannerLayout::sliceWidth / bitmapTwipsPerPixel, m_banner.height());
    for (double x : layout.sliceLefts) {
        if (x * perTwip > size.width())
            break;
        painter.drawPixmap(QRectF(x * perTwip, 0, BannerLayout::sliceWidth * perTwip, size.height()), m_banner, slice);
    }

    // The right-hand end: the source starts at the slice and is as large as the
    // whole bitmap, so it reaches past the bitmap's edge. It is drawn at the
    // scale that copy defines; what lies past the edge is clipped.
    const double sourceLeft = BannerLayout::sliceSource / bitmapTwipsPerPixel;
    const double drawnTwips = BannerLayout::endDrawnWidth(m_banner.width() * bitmapTwipsPerPixel);
    const QRectF end(layout.endLeft * perTwip, 0, drawnTwips * perTwip, size.height());
    painter.drawPixmap(end, m_banner, QRectF(sourceLeft, 0, m_banner.width() - sourceLeft, m_banner.height()));
    // What lies past the bitmap's edge comes out as the bitmap's last
    // column, so the banner reaches the strip's right edge at any width.
    if (end.right() < size.width())
        painter.drawPixmap(QRectF(end.right(), 0, size.width() - end.right(), size.height()), m_banner,
                           QRectF(m_banner.width() - 1, 0, 1, m_banner.height()));
}

void BannerStrip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_retained);
}
