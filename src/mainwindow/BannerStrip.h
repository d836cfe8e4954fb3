#pragma once

#include <QPixmap>
#include <QWidget>

// The banner along the top of the main window. The banner bitmap sits at its
// natural size on the left; a plain slice of it is repeated to fill the middle
// and its right-hand end is drawn into the strip's last 4000 twips. The result
// is kept in a retained image that is redrawn only when the width changes.
class BannerStrip : public QWidget
{
    Q_OBJECT
public:
    explicit BannerStrip(QWidget *parent = nullptr);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void compose();

    QPixmap m_banner;
    QPixmap m_retained;
};
