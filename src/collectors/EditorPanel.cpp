#include "collectors/EditorPanel.h"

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
    m_title = addLabel(u"Label2(0)"_s, addTitle, QRect(14, 5, 300, 22));
    m_title->setStyleSheet(u"color: white; font-weight: bold;"_s);

    const int labelX = 40, fieldX = 112, fieldW = 200, rowH = 24;
    addLabel(u"Label2(1)"_s, u"账号"_s, QRect(labelX, 48, 64, rowH));
    m_account = field(u"Text1(0)"_s, u"账号"_s, QRect(fieldX, 48, fieldW, rowH), this);
    m_account->setReadOnly(true);
    m_account->setFocusPolicy(Qt::ClickFocus);
    m_account->setStyleSheet(u"QLineEdit { color: rgb(128, 128, 128); }"_s);

    addLabel(u"Label2(2)"_s, u"姓名"_s, QRect(labelX, 84, 64, rowH));
    m_name = field(u"Text1(1)"_s, u"姓名"_s, QRect(fieldX, 84, fieldW, rowH), this);
    auto *required = addLabel(u"Label2(3)"_s, u"(必填项)"_s, QRect(fieldX + fieldW + 6, 84, 70, rowH));
    required->setStyleSheet(u"color: rgb(192, 0, 0);"_s);

    addLabel(u"Label2(4)"_s, u"身份证"_s, QRect(labelX, 120, 64, rowH));
    m_idNumber = field(u"Text1(2)"_s, u"身份证"_s, QRect(fieldX, 120, fieldW, rowH), this);
    m_idNumber->setMaxLength(idNumberLimit);
    keepWholeCharacters(m_idNumber);

    addLabel(u"Label2(5)"_s, u"性别"_s, QRect(labelX, 156, 64, rowH));
    m_male = new QRadioButton(u"男"_s, this);
    m_male->setObjectName(u"Option1"_s);
    m_male->setGeometry(fieldX, 156, 60, rowH);
    m_female = new QRadioButton(u"女"_s, this);
    m_female->setObjectName(u"Option2"_s);
    m_female->setGeometry(fieldX + 70, 156, 60, rowH);
    auto *sex = new QButtonGroup(this);
    sex->addButton(m_male);
    sex->addButton(m_female);
    m_male->setChecked(true);

    addLabel(u"Label2(6)"_s, u"口令"_s, QRect(labelX, 192, 64, rowH));
    m_password = field(u"Text1(3)"_s, u"口令"_s, QRect(fieldX, 192, fieldW, rowH), this);
    m_password->setMaxLength(passwordLimit);
    keepWholeCharacters(m_password);

    m_save = new QPushButton(u"保存"_s, this);
    m_save->setObjectName(u"Command2"_s);
    m_save->setGeometry(fieldX, 236, 88, 28);
    m_close = new QPushButton(u"关闭"_s, this);
    m_close->setObjectName(u"Command3"_s);
    m_close->setGeometry(fieldX + 112, 236, 88, 28);

    setTabOrder(m_name, m_idNumber);
    setTabOrder(m_idNumber, m_male);
    setTabOrder(m_male, m_password);
    setTabOrder(m_password, m_save);
    setTabOrder(m_save, m_close);

    connect(m_close, &QPushButton::clicked, this, &PanelFrame::closeRequested);
    connect(m_save, &QPushButton::clicked, this, &EditorPanel::saveRequested);
    connect(this, &PanelFrame::enterPressed, this, &EditorPanel::saveRequested);
    // A check character typed as "x" becomes "X" as it is typed: numbers
    // copied in lower case are accepted and stored as the suite stores them.
    connect(m_idNumber, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (!text.contains(u'x'))
            return;
        const int cursor = m_idNumber->cursorPosition();
        m_idNumber->setText(QString(text).replace(u'x', u'X'));
        m_idNumber->setCursorPosition(cursor);
    });
}

void EditorPanel::clearFields()
{
    m_name->clear();
    m_idNumber->clear();
    m_password->clear();
    m_idNumber->setMaxLength(idNumberLimit);
    m_password->setMaxLength(passwordLimit);
}

void EditorPanel::startAdding()
{
    clearFields();
    m_title->setText(addTitle);
    m_account->setText(generatedAccount);
}

void EditorPanel::showCollector(const Collector &collector)
{
    m_title->setText(editTitle);
    m_idNumber->setMaxLength(std::max(idNumberLimit, int(collector.idNumber.size())));
    m_password->setMaxLength(std::max(passwordLimit, int(collector.password.size())));
    m_account->setText(collector.account);
    m_name->setText(collector.name);
    m_idNumber->setText(collector.idNumber);
    m_password->setText(collector.password);
    if (collector.sexText() == u"男"_s)
        m_male->setChecked(true);
    else
        m_female->setChecked(true);
}

void EditorPanel::chooseMale()
{
    m_male->setChecked(true);
}

CollectorInput EditorPanel::input() const
{
    CollectorInput in;
    in.name = m_name->text();
    in.idNumber = m_idNumber->text();
    in.male = m_male->isChecked();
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
