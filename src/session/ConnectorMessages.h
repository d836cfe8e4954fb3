#pragma once

#include "db/DbError.h"
#include "session/MessageText.h"

#include <QString>

// What opening the suite's database tells the user, in one place.
namespace ConnectorMessages {

inline const QString errorTitle = QStringLiteral("信息文本");
inline const QString failedTitle = QStringLiteral("连接提示");
inline const QString failed = QStringLiteral("数据库连接失败!");

inline QString error(const DbError &e)
{
    return QStringLiteral("错误信息：") + elideForMessage(e.description);
}

} // namespace ConnectorMessages
