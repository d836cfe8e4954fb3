/*
 * Paints a panel's own background picture, or the window colour when the picture is missing, at a
 * fixed size taken from that picture in twips. It also places a close image in the top-right
 * corner: hovering swaps its picture and a left click emits closeRequested. Esc, Enter and Tab are
 * handled here, so a subclass only adds its rows with addLabel and keepWholeCharacters and
 * connects closeRequested and enterPressed to its own actions.
 */
#include "collectors/PanelFrame.h"

#include "ui/Resources.h"
#include "ui/Twips.h"

#include <QButtonGroup>
#include <QRadioButton>

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

using namespace Qt::StringLiterals;

PanelFrame::PanelFrame(const QString &objectName, const QString &background, const QString &closeName, QWidget *parent)
    : QFrame(parent)
    , m_background(embeddedPicture(background))
{
    setObjectName(objectName);
    // Laid out in twips like the form: the background's pixels are its size
    // at 96 dpi, and it is drawn to the size the screen gives that.
    m_sizeTwips = (m_background.isNull() ? QSize(388, 281) : m_background.size()) * 15;
    setFixedSize(twipsRect(0, 0, m_sizeTwips.width(), m_sizeTwips.height()).size());
    setAutoFillBackground(false);

    m_close = new QLabel(this);
    m_close->setObjectName(closeName);
    m_close->setAccessibleName(u"关闭"_s);
    m_close->setToolTip(u"关闭"_s);
    m_close->setPixmap(embeddedPicture(u":/images/close.png"_s));
    m_close->setCursor(Qt::PointingHandCursor);
    // The image sits 390 twips in from the right edge and 105 down, 240 twips square (16 px at 96
    // dpi); for a 388 px wide picture its left edge is at 5820 − 390 = 5430 twips.
    m_close->setGeometry(twipsRect(m_sizeTwips.width() - 390, 105, 240, 240));
    m_close->setScaledContents(true);
    // The filter below receives the label's events, so the label needs no subclass of its own.
    m_close->installEventFilter(this);
}

void PanelFrame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_background.isNull())
        painter.fillRect(rect(), palette().window());
    else
        painter.drawPixmap(rect(), m_background);
}

bool PanelFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_close) {
        if (event->type() == QEvent::Enter)
            m_close->setPixmap(embeddedPicture(u":/images/close_hover.png"_s));
        else if (event->type() == QEvent::Leave)
            m_close->setPixmap(embeddedPicture(u":/images/close.png"_s));
        else if (event->type() == QEvent::MouseButtonRelease
                 && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            emit closeRequested();
            // The release is consumed, so nothing else handles it after the signal.
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

QLabel *PanelFrame::addLabel(const QString &name, const QString &caption, const QRect &geometry)
{
    auto *label = new QLabel(caption, this);
    label->setObjectName(name);
    label->setGeometry(geometry);
    return label;
}

void PanelFrame::keepWholeCharacters(QLineEdit *edit)
{
    // Setting the shortened text fires textChanged again, and the check then looks at the new last
    // unit.
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit](const QString &text) {
        if (!text.isEmpty() && text.back().isHighSurrogate())
            edit->setText(text.chopped(1));
    });
}

namespace {
// An unchecked option button whose group has a checked one is not a Tab stop:
// Tab reaches the group at its chosen option, as on Windows.
bool skippedOption(const QWidget *widget)
{
    const auto *option = qobject_cast<const QRadioButton *>(widget);
    if (!option || option->isChecked())
        return false;
    const QButtonGroup *group = option->group();
    // With no group, or a group with nothing checked, every option stays a Tab stop.
    return group && group->checkedButton();
}
} // namespace

bool PanelFrame::focusNextPrevChild(bool next)
{
    QWidget *from = focusWidget();
    // Focus outside the panel is left to the default handling.
    if (!from || !isAncestorOf(from))
        return QFrame::focusNextPrevChild(next);
    QWidget *w = from;
    // The focus chain runs through the whole window; walk it until it comes
    // back to one of ours.
    for (int guard = 0; guard < 1000; ++guard) {
        w = next ? w->nextInFocusChain() : w->previousInFocusChain();
        if (w == from)
            break;
        if (isAncestorOf(w) && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)
            && !skippedOption(w)) {
            w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    // Returning true even when no other widget qualifies keeps the focus where it is instead of
    // letting Tab leave the panel.
    return true;
}

void PanelFrame::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        emit closeRequested();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter on a focused button only presses that button and does not emit enterPressed, so
        // Enter on a close button never also runs the panel's action.
        if (auto *button = qobject_cast<QPushButton *>(focusWidget())) {
            button->click();
            return;
        }
        emit enterPressed();
        return;
    default:
        QFrame::keyPressEvent(event);
    }
}
