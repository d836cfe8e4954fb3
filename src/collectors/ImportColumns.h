#pragma once

#include "collectors/ImportReader.h"

#include <QList>
#include <QString>

// One row of an imported list, as the clerk sees and edits it.
struct ImportRow
{
    QString name;
    QString idNumber;
    QString sex; // as written in the list: 男, 女, M, F or blank
    QString password;
    bool checked = true; // left out when the clerk clears it
};

// Finds the columns of a table: by their heading (姓名 is required; 身份证,
// 性别 and 口令 are optional; 账号 and any other column are ignored, since
// accounts are always drawn by the program), or, when the first row is no
// heading row, in the order 姓名, 身份证, 性别, 口令.
namespace ImportColumns {

constexpr int maxRows = 2000;

struct Result
{
    QList<ImportRow> rows;
    QString problem; // no 姓名 column, too many rows, or the table's own problem
};

Result take(const ImportTable &table);

} // namespace ImportColumns
