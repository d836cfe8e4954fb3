#pragma once

#include <QString>

// The connection string last used.
QString &DbConnectString();

// Opens the shared connection from a hand-off connection string, or (when it
// is empty) from the settings. On failure the user has seen
// "错误信息：…" and "数据库连接失败!"; returns whether the database is open.
bool LoadDbSettingsAndConnect(const QString &handOffConnection);

// Opens DbConnectString(); shows "错误信息：" + description on failure.
bool OpenDatabase();
