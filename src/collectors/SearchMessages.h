#pragma once

#include "session/MessageText.h"

#include <QString>

// The search window's texts, in one place; shown values are cut like every
// other message's.
namespace SearchMessages {

inline QString failed(const QString &reason)
{
    return QStringLiteral("查找失败：%1").arg(elideForMessage(reason));
}
inline QString onlyFirst(int shown)
{
    return QStringLiteral("仅显示前%1条，请输入更多字符缩小范围").arg(shown);
}
inline const QString nothingFound = QStringLiteral("没有找到收费员");
inline QString found(int count)
{
    return QStringLiteral("找到 %1 名收费员").arg(count);
}

} // namespace SearchMessages
