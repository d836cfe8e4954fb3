#pragma once

#include <QFrame>
#include <QPixmap>

class QLabel;
class QLineEdit;

// A floating panel of the collector form drawn on its own background picture,
// with a small close image in the top-right corner.
class PanelFrame : public QFrame
{
    Q_OBJECT
public:
    PanelFrame(const QString &objectName, const QString &background, const QString &closeName, QWidget *parent);

signals:
    void closeRequested();
    // Enter in the panel: the panel's own action (save, reset).
    void enterPressed();

protected:
    void paintEvent(QPaintEvent *event) override;
    // Enter does the panel's action and Esc closes it, as the buttons do; on
    // a focused button Enter presses that button.
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Tab and Shift+Tab go round the panel's own fields and buttons, never
    // out to the form behind it.
    bool focusNextPrevChild(bool next) override;

    // A maximum length counts UTF-16 units, so a cut can fall inside a
    // character outside the basic plane (an emoji, a rare CJK character):
    // such a box drops the half character instead of keeping it.
    static void keepWholeCharacters(QLineEdit *edit);

    // Helpers for the panels' rows of label + field (geometry in pixels, as
    // twipsRect() gives it).
    QLabel *addLabel(const QString &name, const QString &caption, const QRect &geometry);
    // The panel's width in twips, for placing what hangs off its right edge.
    int widthTwips() const { return m_sizeTwips.width(); }

private:
    QPixmap m_background;
    QSize m_sizeTwips;
    QLabel *m_close = nullptr;
};
