#include "EditorPanel.h"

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
    title = addLabel(u"Label2(0)"_s, addTitle, QRect(14, 5, 300, 22));
    title->setStyleSheet(u"color: white; font-weight: bold;"_s);

    const int labelX = 40, fieldX = 112, fieldW = 200, rowH = 24;
    addLabel(u"Label2(1)"_s, u"账号"_s, QRect(labelX, 48, 64, rowH));
    account = field(u"Text1(0)"_s, u"账号"_s, QRect(fieldX, 48, fieldW, rowH), this);
    account->setReadOnly(true);
    account->setFocusPolicy(Qt::ClickFocus);
    account->setStyleSheet(u"QLineEdit { color: rgb(128, 128, 128); }"_s);

    addLabel(u"Label2(2)"_s, u"姓名"_s, QRect(labelX, 84, 64, rowH));
    name = field(u"Text1(1)"_s, u"姓名"_s, QRect(fieldX, 84, fieldW, rowH), this);
    auto *required = addLabel(u"Label2(3)"_s, u"(必填项)"_s, QRect(fieldX + fieldW + 6, 84, 70, rowH));
    required->setStyleSheet(u"color: rgb(192, 0, 0);"_s);

    addLabel(u"Label2(4)"_s, u"身份证"_s, QRect(labelX, 120, 64, rowH));
    idNumber = field(u"Text1(2)"_s, u"身份证"_s, QRect(fieldX, 120, fieldW, rowH), this);
    idNumber->setMaxLength(idNumberLimit);
    keepWholeCharacters(idNumber);

    addLabel(u"Label2(5)"_s, u"性别"_s, QRect(labelX, 156, 64, rowH));
    male = new QRadioButton(u"男"_s, this);
    male->setObjectName(u"Option1"_s);
    male->setGeometry(fieldX, 156, 60, rowH);
    female = new QRadioButton(u"女"_s, this);
    female->setObjectName(u"Option2"_s);
    female->setGeometry(fieldX + 70, 156, 60, rowH);
    auto *sex = new QButtonGroup(this);
    sex->addButton(male);
    sex->addButton(female);
    male->setChecked(true);

    addLabel(u"Label2(6)"_s, u"口令"_s, QRect(labelX, 192, 64, rowH));
    password = field(u"Text1(3)"_s, u"口令"_s, QRect(fieldX, 192, fieldW, rowH), this);
    password->setMaxLength(passwordLimit);
    keepWholeCharacters(password);

    save = new QPushButton(u"保存"_s, this);
    save->setObjectName(u"Command2"_s);
    save->setGeometry(fieldX, 236, 88, 28);
    closeButton = new QPushButton(u"关闭"_s, this);
    closeButton->setObjectName(u"Command3"_s);
    closeButton->setGeometry(fieldX + 112, 236, 88, 28);

    setTabOrder(name, idNumber);
    setTabOrder(idNumber, male);
    setTabOrder(male, password);
    setTabOrder(password, save);
    setTabOrder(save, closeButton);

    connect(closeButton, &QPushButton::clicked, this, &PanelFrame::closeRequested);
}

void EditorPanel::clearFields()
{
    name->clear();
    idNumber->clear();
    password->clear();
    idNumber->setMaxLength(idNumberLimit);
    password->setMaxLength(passwordLimit);
}

void EditorPanel::showStored(const QString &accountText, const QString &nameText, const QString &idNumberText,
                             const QString &passwordText)
{
    idNumber->setMaxLength(std::max(idNumberLimit, int(idNumberText.size())));
    password->setMaxLength(std::max(passwordLimit, int(passwordText.size())));
    account->setText(accountText);
    name->setText(nameText);
    idNumber->setText(idNumberText);
    password->setText(passwordText);
}
