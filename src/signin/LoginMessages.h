#pragma once

#include <QString>

// The sign-in dialog's message texts, in one place.
namespace LoginMessages {

inline const QString noUserName = QStringLiteral("用户名不能为空!");
inline const QString noPassword = QStringLiteral("密码不能为空!");
inline const QString wrongCredentials = QStringLiteral("用户名或密码不正确,请重新输入!");
inline const QString noPost = QStringLiteral("对不起，您没有岗位，请选择系统管理员");
inline const QString choosePost = QStringLiteral("请您选择要登录的岗位");

} // namespace LoginMessages
