/*
 * Turns an ImportTable into ImportRow values by deciding which column holds each field. If any
 * cell of the first row matches a known heading, that row is a heading row and columns are mapped
 * by name; otherwise the fixed order 姓名, 身份证, 性别, 口令 applies and every row is data. A table
 * problem, a heading row without 姓名, too many rows or no data rows each end with a problem and no
 * rows.
 */
#include "collectors/ImportColumns.h"

#include "collectors/ImportMessages.h"

#include <array>

using namespace Qt::StringLiterals;

namespace ImportColumns {

namespace {

// The first four values double as indexes into take's position array, so they must keep this order
// and stay before Ignored.
enum Column { Name, IdNumber, Sex, Password, Ignored, Unknown };

Column headingColumn(const QString &cell)
{
    const QString text = cell.trimmed();
    if (text == u"姓名"_s)
        return Name;
    if (text == u"身份证"_s || text == u"身份证号"_s || text == u"身份证号码"_s)
        return IdNumber;
    if (text == u"性别"_s)
        return Sex;
    if (text == u"口令"_s || text == u"登录口令"_s)
        return Password;
    if (text == u"序"_s || text == u"序号"_s || text == u"账号"_s || text == u"登录账号"_s || text == u"状态"_s
        || text == u"终止日期"_s || text == u"终止人"_s)
        return Ignored;
    return Unknown;
}

} // namespace

Result take(const ImportTable &table)
{
    Result result;
    if (!table.problem.isEmpty()) {
        result.problem = table.problem;
        return result;
    }
    // Where each field is read from; -1 when the list has no such column.
    std::array<qsizetype, 4> at{0, 1, 2, 3};
    qsizetype firstData = 0;
    const QStringList &first = table.rows.value(0);
    bool heading = false;
    for (const QString &cell : first)
        heading = heading || headingColumn(cell) != Unknown;
    if (heading) {
        at.fill(-1);
        for (qsizetype column = 0; column < first.size(); ++column) {
            const Column kind = headingColumn(first.at(column));
            // With duplicate headings the leftmost column wins, because later ones see a position
            // already set. Ignored and Unknown columns map nothing.
            if (kind < Ignored && at[kind] < 0)
                at[kind] = column;
        }
        if (at[Name] < 0) {
            result.problem = ImportMessages::noNameColumn;
            return result;
        }
        firstData = 1;
    }
    // An empty table gives an empty first row, so no heading and a count of 0, which is reported
    // as an empty file. A heading row plus 3 data rows gives 3. With maxRows at 2000, 2001 data
    // rows are refused before any row is read.
    const qsizetype count = table.rows.size() - firstData;
    if (count > maxRows) {
        result.problem = ImportMessages::tooManyRows(maxRows, count);
        return result;
    }
    if (count <= 0) {
        result.problem = ImportMessages::emptyFile;
        return result;
    }
    for (qsizetype r = firstData; r < table.rows.size(); ++r) {
        const QStringList &cells = table.rows.at(r);
        auto cell = [&](Column kind) { return at[kind] < 0 ? QString() : cells.value(at[kind]); };
        ImportRow row;
        row.name = cell(Name);
        row.idNumber = cell(IdNumber);
        row.sex = cell(Sex);
        row.password = cell(Password);
        result.rows.append(row);
    }
    return result;
}

} // namespace ImportColumns
