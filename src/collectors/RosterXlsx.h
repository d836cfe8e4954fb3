#pragma once

#include "collectors/Collector.h"

#include <QList>
#include <QString>
#include <QStringList>

// An office's roster as an Excel workbook (.xlsx): one sheet, a bold header
// row that stays in view, columns as wide as their content. 账号, 身份证 and
// 口令 are text cells, so leading zeros and all 18 digits stay as they are;
// 终止日期 is a date-time cell.
namespace RosterXlsx {

// 管理处, 账号, 姓名, 身份证, 性别, [口令], 状态, 终止日期, 终止人.
QStringList headings(bool withPassword);

// Writes the workbook in one piece (nothing is left at `path` on failure, an
// existing file stays as it was); `error` gets the reason. `officeName` fills
// the 管理处 column of every row.
bool write(const QString &path, const QString &officeName, const QList<Collector> &rows, bool withPassword,
           QString *error);

} // namespace RosterXlsx
