/*
 * Builds the password-reset panel: a shaded title, four label-and-field rows of which only the
 * new-password box can be edited, and 重置 and 关闭 buttons. The reset button and Enter both emit
 * resetRequested, and the close button emits closeRequested. showCollector fills the rows and
 * newPassword reads back what was typed.
 */
#include "collectors/ResetPanel.h"

#include "collectors/EditorCheck.h"

#include "ui/Twips.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

ResetPanel::ResetPanel(QWidget *parent)
    : PanelFrame(u"Picture2"_s, u":/images/reset_background.png"_s, u"Image2"_s, parent)
{
    // The title is drawn twice, the second a shade offset behind the first.
    auto *shade = addLabel(u"Label3(1)"_s, u"重置口令"_s, twipsRect(225, 90, 3000, 330));
    shade->setStyleSheet(u"color: rgba(0, 0, 0, 90); font-weight: bold;"_s);
    // Drawn after the shade and 15 twips (one pixel at 96 dpi) up and left of it, so the white
    // text lies on top of the shadow.
    auto *title = addLabel(u"Label3(0)"_s, u"重置口令"_s, twipsRect(210, 75, 3000, 330));
    title->setStyleSheet(u"color: white; font-weight: bold;"_s);

    // Twips, as the form is laid out.
    const int labelX = 660, fieldX = 1770, fieldW = 3150, rowH = 360;
    const QString captions[] = {u"账号"_s, u"姓名"_s, u"旧口令"_s, u"新口令"_s};
    QLineEdit *fields[4];
    for (int i = 0; i < 4; ++i) {
        // Rows are 570 twips apart, at 780, 1350, 1920 and 2490; the labels are Label3(2) to
        // Label3(5) and the fields are Text2(0) to Text2(3).
        const int y = 780 + i * 570;
        addLabel(u"Label3(%1)"_s.arg(i + 2), captions[i], twipsRect(labelX, y, 1050, rowH));
        fields[i] = new QLineEdit(this);
        fields[i]->setObjectName(u"Text2(%1)"_s.arg(i));
        fields[i]->setAccessibleName(captions[i]);
        fields[i]->setGeometry(twipsRect(fieldX, y, fieldW, rowH));
        if (i < 3) {
            fields[i]->setReadOnly(true);
            // Click focus without Tab focus keeps the locked rows out of PanelFrame's Tab walk, so
            // Tab moves only between the new password and the buttons.
            fields[i]->setFocusPolicy(Qt::ClickFocus);
            fields[i]->setStyleSheet(u"QLineEdit { color: rgb(96, 96, 96); background: #f0f0f0; }"_s);
        }
    }
    m_account = fields[0];
    m_name = fields[1];
    m_oldPassword = fields[2];
    m_newPassword = fields[3];
    // The limit counts UTF-16 units; keepWholeCharacters then drops any half character the cut
    // leaves.
    m_newPassword->setMaxLength(EditorLimits::password);
    keepWholeCharacters(m_newPassword);

    m_reset = new QPushButton(u"重置"_s, this);
    m_reset->setObjectName(u"Command4"_s);
    m_reset->setGeometry(twipsRect(fieldX, 3240, 1320, 420));
    m_close = new QPushButton(u"关闭"_s, this);
    m_close->setObjectName(u"Command6"_s);
    m_close->setGeometry(twipsRect(fieldX + 1680, 3240, 1320, 420));

    connect(m_close, &QPushButton::clicked, this, &PanelFrame::closeRequested);
    connect(m_reset, &QPushButton::clicked, this, &ResetPanel::resetRequested);
    // Enter on a focused button clicks that button instead, so Enter on 关闭 closes the panel
    // without resetting.
    connect(this, &PanelFrame::enterPressed, this, &ResetPanel::resetRequested);
}

void ResetPanel::showCollector(const Collector &collector)
{
    m_account->setText(collector.account);
    m_name->setText(collector.name);
    m_oldPassword->setText(collector.password);
    // Cleared on every call, so a new password typed for one collector never carries over to the
    // next.
    m_newPassword->clear();
}

QString ResetPanel::newPassword() const
{
    return m_newPassword->text();
}

void ResetPanel::focusNewPassword()
{
    m_newPassword->setFocus();
}
