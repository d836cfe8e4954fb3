#pragma once

#include <QString>

// Every message box of the program goes through this interface, so that the
// windows show real dialogs while tests answer them and read their texts.
class MessageBoxes
{
public:
    enum class Icon { None, Information, Question, Warning };

    virtual ~MessageBoxes() = default;
    // A notice with an OK button.
    virtual void inform(const QString &title, const QString &text, Icon icon = Icon::Information) = 0;
    // A question with the question icon and Yes/No; true for Yes.
    virtual bool ask(const QString &title, const QString &text) = 0;
    // A notice with OK and one more button (such as "打开文件夹"); true when
    // the user pressed that button. Boxes without it show the plain notice.
    virtual bool informWithButton(const QString &title, const QString &text, const QString &button)
    {
        Q_UNUSED(button);
        inform(title, text);
        return false;
    }
    // "确认要退出系统吗？" is a Yes/No question shown with the information icon.
    virtual bool askWithInformationIcon(const QString &title, const QString &text) = 0;
};

// The boxes in use; installed once by the program or by a test.
MessageBoxes &messageBoxes();
void setMessageBoxes(MessageBoxes *boxes);

// Titles used across the program.
namespace MessageTitles {
inline const QString program = QStringLiteral("Parquell");
inline const QString system = QStringLiteral("系统提示");
} // namespace MessageTitles
