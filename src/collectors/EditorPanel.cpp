/*
 * Lays out the panel in which a collector is added or edited, on twip coordinates, and keeps its
 * sex choice in step with the identity number. startAdding() and showCollector() switch the same
 * fields between adding and editing, widening or restoring the length limits, and input() reads
 * the fields back for the form to check and save. The last chosen sex is remembered across both
 * modes. A number typed while no sex is chosen picks the sex it gives.
 */
#include "collectors/EditorPanel.h"

#include "collectors/EditorCheck.h"

#include "ui/Twips.h"
#include <QButtonGroup>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>

using namespace Qt::StringLiterals;

const QString EditorPanel::addTitle = u"新增POS机收费员"_s;
const QString EditorPanel::editTitle = u"修改POS机收费人员信息"_s;
const QString EditorPanel::generatedAccount = u"<保存时自动生成>"_s;

namespace {
QLineEdit *field(const QString &name, const QString &accessible, const QRect &geometry, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setAccessibleName(accessible);
    edit->setGeometry(geometry);
    return edit;
}
} // namespace

EditorPanel::EditorPanel(QWidget *parent)
    : PanelFrame(u"Picture1"_s, u":/images/editor_background.png"_s, u"Image1"_s, parent)
{
    m_title = addLabel(u"Label2(0)"_s, addTitle, twipsRect(210, 75, 4500, 330));
    m_title->setStyleSheet(u"color: white; font-weight: bold;"_s);
    // In the title band, right of the title and left of the close image.
    m_office = addLabel(u"LabelOffice"_s, QString(), twipsRect(2100, 75, widthTwips() - 2100 - 540, 330));
    m_office->setTextFormat(Qt::PlainText);
    m_office->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_office->setStyleSheet(u"color: white;"_s);
    m_office->setAccessibleName(u"新增到"_s);

    // Twips, as the form is laid out.
    const int labelX = 600, fieldX = 1680, fieldW = 3000, rowH = 360;
    addLabel(u"Label2(1)"_s, u"账号"_s, twipsRect(labelX, 720, 960, rowH));
    m_account = field(u"Text1(0)"_s, u"账号"_s, twipsRect(fieldX, 720, fieldW, rowH), this);
    // The account is only shown: it is read-only and grey, and it is reached by a click, not by
    // Tab.
    m_account->setReadOnly(true);
    m_account->setFocusPolicy(Qt::ClickFocus);
    m_account->setStyleSheet(u"QLineEdit { color: rgb(128, 128, 128); }"_s);

    addLabel(u"Label2(2)"_s, u"姓名"_s, twipsRect(labelX, 1260, 960, rowH));
    m_name = field(u"Text1(1)"_s, u"姓名"_s, twipsRect(fieldX, 1260, fieldW, rowH), this);
    auto *required = addLabel(u"Label2(3)"_s, u"(必填项)"_s, twipsRect(fieldX + fieldW + 90, 1260, 1050, rowH));
    required->setStyleSheet(u"color: rgb(192, 0, 0);"_s);

    addLabel(u"Label2(4)"_s, u"身份证"_s, twipsRect(labelX, 1800, 960, rowH));
    m_idNumber = field(u"Text1(2)"_s, u"身份证"_s, twipsRect(fieldX, 1800, fieldW, rowH), this);
    m_idNumber->setMaxLength(idNumberLimit);
    keepWholeCharacters(m_idNumber);

    addLabel(u"Label2(5)"_s, u"性别"_s, twipsRect(labelX, 2340, 960, rowH));
    m_male = new QRadioButton(u"男"_s, this);
    m_male->setObjectName(u"Option1"_s);
    m_male->setGeometry(twipsRect(fieldX, 2340, 900, rowH));
    m_female = new QRadioButton(u"女"_s, this);
    m_female->setObjectName(u"Option2"_s);
    m_female->setGeometry(twipsRect(fieldX + 1050, 2340, 900, rowH));
    m_sex = new QButtonGroup(this);
    m_sex->addButton(m_male);
    m_sex->addButton(m_female);
    // The group starts on male. The two toggled handlers record only a button turning on, so
    // clearing both leaves m_lastMale as it was.
    m_male->setChecked(true);
    connect(m_male, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            m_lastMale = true;
    });
    connect(m_female, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            m_lastMale = false;
    });

    addLabel(u"Label2(6)"_s, u"口令"_s, twipsRect(labelX, 2880, 960, rowH));
    m_password = field(u"Text1(3)"_s, u"口令"_s, twipsRect(fieldX, 2880, fieldW, rowH), this);
    m_password->setMaxLength(passwordLimit);
    keepWholeCharacters(m_password);

    m_save = new QPushButton(u"保存"_s, this);
    m_save->setObjectName(u"Command2"_s);
    m_save->setGeometry(twipsRect(fieldX, 3540, 1320, 420));
    m_close = new QPushButton(u"关闭"_s, this);
    m_close->setObjectName(u"Command3"_s);
    m_close->setGeometry(twipsRect(fieldX + 1680, 3540, 1320, 420));

    // The Tab chain runs from name to close and leaves out the account field.
    setTabOrder(m_name, m_idNumber);
    setTabOrder(m_idNumber, m_male);
    setTabOrder(m_male, m_female);
    setTabOrder(m_female, m_password);
    setTabOrder(m_password, m_save);
    setTabOrder(m_save, m_close);

    connect(m_close, &QPushButton::clicked, this, &PanelFrame::closeRequested);
    connect(m_save, &QPushButton::clicked, this, &EditorPanel::saveRequested);
    // Pressing Enter in the panel saves, as the save button does.
    connect(this, &PanelFrame::enterPressed, this, &EditorPanel::saveRequested);
    // A check character typed as "x" becomes "X" as it is typed: numbers
    // copied in lower case are accepted and stored as the suite stores them.
    connect(m_idNumber, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (!text.contains(u'x'))
            return;
        // setText moves the cursor to the end, so it is put back. setText does not emit
        // textEdited, so this handler does not run again.
        const int cursor = m_idNumber->cursorPosition();
        m_idNumber->setText(QString(text).replace(u'x', u'X'));
        m_idNumber->setCursorPosition(cursor);
    });
    // Connected after the upper-casing handler, so it runs second. It still gets the text as
    // typed, which gives the same sex, because only the 17th character counts.
    connect(m_idNumber, &QLineEdit::textEdited, this, &EditorPanel::followIdNumber);
}

void EditorPanel::followIdNumber(const QString &text)
{
    // A number typed while no sex is chosen chooses the one it gives.
    if (sexChosen())
        return;
    // Each keystroke calls this. Until the number has 18 characters, maleByIdNumber gives none and
    // nothing changes.
    if (const std::optional<bool> male = maleByIdNumber(text))
        chooseSex(*male);
}

// None clears both buttons. A value checks one button, and the exclusive group unchecks the other.
void EditorPanel::chooseSex(std::optional<bool> male)
{
    if (!male) {
        // An exclusive group keeps one button checked: let go for a moment.
        m_sex->setExclusive(false);
        m_male->setChecked(false);
        m_female->setChecked(false);
        m_sex->setExclusive(true);
        return;
    }
    (*male ? m_male : m_female)->setChecked(true);
}

bool EditorPanel::sexChosen() const
{
    return m_male->isChecked() || m_female->isChecked();
}

void EditorPanel::setOffice(const QString &officeName)
{
    // A long name is cut to the band; the tooltip holds it whole.
    const QString full = EditorMessages::addingTo(officeName);
    // Elided to the label's width at this moment, so a name too long for the band ends in an
    // ellipsis.
    m_office->setText(m_office->fontMetrics().elidedText(full, Qt::ElideRight, m_office->width()));
    m_office->setToolTip(full);
}

bool EditorPanel::hasTypedInput() const
{
    // These are raw texts, so a field holding only blanks counts as typed.
    return !m_name->text().isEmpty() || !m_idNumber->text().isEmpty() || !m_password->text().isEmpty();
}

void EditorPanel::clearFields()
{
    m_name->clear();
    m_idNumber->clear();
    m_password->clear();
    // Puts back the limits that showCollector() may have widened. The fields are cleared first, so
    // no text is cut.
    m_idNumber->setMaxLength(idNumberLimit);
    m_password->setMaxLength(passwordLimit);
}

void EditorPanel::startAdding()
{
    clearFields();
    // The office label shows only while adding; showCollector() hides it.
    m_title->setText(addTitle);
    m_office->show();
    m_account->setText(generatedAccount);
    // The sex last used stays, also after editing a collector without one.
    if (!sexChosen())
        chooseSex(m_lastMale);
}

void EditorPanel::showCollector(const Collector &collector)
{
    m_title->setText(editTitle);
    m_office->hide();
    // Limits are widened before the texts are set, since QLineEdit cuts text set beyond its
    // maxLength. A 20-character stored number gets a limit of 20; an 8-character one keeps 18.
    m_idNumber->setMaxLength(std::max(idNumberLimit, int(collector.idNumber.size())));
    m_password->setMaxLength(std::max(passwordLimit, int(collector.password.size())));
    m_account->setText(collector.account);
    m_name->setText(collector.name);
    m_idNumber->setText(collector.idNumber);
    m_password->setText(collector.password);
    // A collector stored without a sex shows neither, and keeps none unless
    // the user chooses one.
    chooseSex(collector.sexIsNull ? std::nullopt : std::optional<bool>(collector.sexText() == u"男"_s));
}

void EditorPanel::chooseMale()
{
    m_male->setChecked(true);
}

CollectorInput EditorPanel::input() const
{
    // Texts go out as typed and untrimmed; EditorCheck::run trims them for its own checks.
    CollectorInput in;
    in.name = m_name->text();
    in.idNumber = m_idNumber->text();
    // With neither button checked, male is false and sexChosen is false, and sexMismatchQuestion()
    // then asks nothing.
    in.male = m_male->isChecked();
    in.sexChosen = sexChosen();
    in.password = m_password->text();
    return in;
}

void EditorPanel::focusField(Field field)
{
    switch (field) {
    case Field::Name:
        m_name->setFocus();
        break;
    case Field::IdNumber:
        m_idNumber->setFocus();
        break;
    case Field::Password:
        m_password->setFocus();
        break;
    }
}
