#pragma once

#include <QString>

// The main window's message texts, in one place.
namespace MainWindowMessages {

inline const QString confirmExit = QStringLiteral("确认要退出系统吗？");

} // namespace MainWindowMessages
