/*
 * Builds an office's roster as an .xlsx workbook through a table of library calls loaded at run
 * time, then hands the finished bytes to RosterExport::writeFile. write first makes a temporary
 * directory that holds both the built workbook and the library's own temporary files. It then
 * sizes every column from the headings and a first pass over all rows, and makes a second pass
 * that writes the bold header and each row, skipping empty cells and writing the termination
 * moment as a real date-time. A library failure stops the writing, but the workbook is still
 * closed and the first error found is reported.
 */
#include "collectors/RosterXlsx.h"

#include "collectors/RosterExport.h"

#include <QFile>
#include <QTemporaryDir>

#include "collectors/platform/XlsxWriterCalls.h"

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Excel keeps at most this many characters in a cell.
constexpr int longestCell = 32767;

// A text as a cell holds it: characters XML cannot carry (control
// characters other than tab and line breaks) become U+FFFD, and an
// over-long text is cut.
QByteArray cellText(const QString &text)
{
    // The text is cut to longestCell UTF-16 units before anything else, so the checks below see
    // only what the cell will keep.
    QString out = text.left(longestCell);
    // Only characters below U+0020 are replaced. Tab, line feed and carriage return pass through
    // unchanged.
    for (QChar &c : out) {
        if (c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r')
            c = QChar(0xFFFD);
    }
    // Cutting by code units can split a surrogate pair. For example, 32766 ordinary characters
    // followed by an emoji keep only the emoji's high half, and that lone half is dropped so the
    // UTF-8 stays well formed.
    if (!out.isEmpty() && out.back().isHighSurrogate())
        out.chop(1);
    return out.toUtf8();
}

// Roughly how many character widths a text takes in Excel: wide (CJK)
// characters count twice.
int displayWidth(const QString &text)
{
    // Counts UTF-16 units: "账号" gives 4 and "A01" gives 3. Surrogate halves lie above U+2E80, so a
    // character outside the BMP counts 4.
    int width = 0;
    for (const QChar c : text)
        width += c.unicode() >= 0x2E80 ? 2 : 1;
    return width;
}

struct Cells
{
    QStringList texts; // one per column; the date column holds its display text
    QDateTime terminatedAt;
};

} // namespace

// The order matters: write finds the date and password columns by heading, and its cellsOf must
// list cells in this same order. That gives 9 headings with the password and 8 without.
QStringList RosterXlsx::headings(bool withPassword)
{
    QStringList out{u"管理处"_s, u"账号"_s, u"姓名"_s, u"身份证"_s, u"性别"_s};
    if (withPassword)
        out << u"口令"_s;
    out << u"状态"_s << u"终止日期"_s << u"终止人"_s;
    return out;
}

bool RosterXlsx::write(const QString &path, const QString &officeName, const QList<Collector> &rows, bool withPassword,
                       QString *error)
{
    // The library writes to a file of its own and keeps its temporary files
    // beside it; the result is then put in place in one piece.
    QTemporaryDir work;
    // Without a working directory nothing has been written yet, so the target path is untouched.
    if (!work.isValid()) {
        if (error)
            *error = u"无法创建临时文件：%1"_s.arg(work.errorString());
        return false;
    }
    QString missing;
    // When the library cannot be reached, `missing` carries the reason into the message.
    const XlsxWriterCalls *lxw = xlsxWriterCalls(&missing);
    if (!lxw) {
        if (error)
            *error = u"无法生成 Excel 文件：%1"_s.arg(missing);
        return false;
    }
    const QByteArray built = QFile::encodeName(work.filePath(u"roster.xlsx"_s));
    // Kept as a local buffer because the options field takes a plain char pointer. It lives until
    // write returns, after the book is closed.
    QByteArray tmpdir = QFile::encodeName(work.path());

    const QStringList header = headings(withPassword);
    // Index 6 without the password column, 7 with it.
    const int dateColumn = int(header.indexOf(u"终止日期"_s));
    // Index 5 when present. When absent, -1 matches no column index, so the password never gets
    // the text format.
    const int passwordColumn = withPassword ? int(header.indexOf(u"口令"_s)) : -1;
    std::vector<int> widths;
    for (const QString &heading : header)
        widths.push_back(displayWidth(heading));
    // Each width starts at its heading's width. The date column takes at least 16, the length of
    // "yyyy-mm-dd hh:mm".
    widths[dateColumn] = std::max(widths[dateColumn], 16); // yyyy-mm-dd hh:mm

    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE; // row by row, however long the roster
    // The library's temporary files go into the working directory, which is removed together with
    // `work`.
    options.tmpdir = tmpdir.data();
    lxw_workbook *book = lxw->workbookNewOpt(built.constData(), &options);
    if (!book) {
        if (error)
            *error = u"无法创建 Excel 文件"_s;
        return false;
    }
    lxw_worksheet *sheet = lxw->workbookAddWorksheet(book, QByteArray("收费员名单").constData());
    lxw_format *bold = lxw->workbookAddFormat(book);
    lxw->formatSetBold(bold);
    lxw_format *text = lxw->workbookAddFormat(book);
    // "@" is Excel's text format, so digits are kept as typed instead of being read as numbers.
    lxw->formatSetNumFormat(text, "@");
    lxw_format *moment = lxw->workbookAddFormat(book);
    lxw->formatSetNumFormat(moment, "yyyy-mm-dd hh:mm");

    // Widths first: the library writes each row as it comes.
    const QString active = u"在岗"_s;
    const QString stopped = u"已终止"_s;
    // Builds the cells in heading order. The date slot is an empty placeholder because the moment
    // is written separately as a date-time. Without a password, a row gives office, account, name,
    // ID number, sex, status, "" and operator.
    const auto cellsOf = [&](const Collector &row) {
        QStringList cells{officeName, row.account, row.name, row.idNumber, row.sexText()};
        if (withPassword)
            cells << row.password;
        cells << (row.terminated ? stopped : active) << QString() << row.terminatedBy;
        return cells;
    };
    for (const Collector &row : rows) {
        const QStringList cells = cellsOf(row);
        for (int column = 0; column < int(cells.size()); ++column)
            widths[column] = std::max(widths[column], std::min(displayWidth(cells.at(column)), 60));
    }
    for (int column = 0; column < int(widths.size()); ++column) {
        // Columns 1 and 3 are 账号 and 身份证 in both layouts, because 口令 comes after them.
        const bool isText = column == 1 || column == 3 || column == passwordColumn;
        // Two widths of padding are added, and the format becomes the column default, so a typed
        // value in the date or text columns follows it too.
        lxw->worksheetSetColumn(sheet, lxw_col_t(column), lxw_col_t(column), widths[column] + 2.0,
                                column == dateColumn ? moment
                                : isText             ? text
                                                     : nullptr);
    }
    // Freezes the first row, so the heading stays in view while scrolling.
    lxw->worksheetFreezePanes(sheet, 1, 0);

    lxw_error failure = LXW_NO_ERROR;
    // This loop and the row loop below stop at the first failure. The book is still closed
    // afterwards.
    for (int column = 0; column < int(header.size()) && failure == LXW_NO_ERROR; ++column)
        failure = lxw->worksheetWriteString(sheet, 0, lxw_col_t(column), cellText(header.at(column)).constData(), bold);
    for (qsizetype i = 0; i < rows.size() && failure == LXW_NO_ERROR; ++i) {
        const Collector &row = rows.at(i);
        const QStringList cells = cellsOf(row);
        // Sheet row 0 is the header, so collector i goes to sheet row i + 1.
        const lxw_row_t at = lxw_row_t(i + 1);
        for (int column = 0; column < int(cells.size()) && failure == LXW_NO_ERROR; ++column) {
            if (column == dateColumn) {
                // An active collector, or a stored time that could not be read, leaves the cell
                // blank.
                if (!row.terminatedAt.isValid())
                    continue;
                const QDate d = row.terminatedAt.date();
                const QTime t = row.terminatedAt.time();
                // The time is cut to the minute when shown, through the moment format.
                lxw_datetime when = {d.year(), d.month(), d.day(), t.hour(), t.minute(), double(t.second())};
                failure = lxw->worksheetWriteDatetime(sheet, at, lxw_col_t(column), &when, moment);
                continue;
            }
            const QString &value = cells.at(column);
            // Empty values are not written at all, so the cell stays blank and adds nothing to the
            // file.
            if (value.isEmpty())
                continue;
            const bool isText = column == 1 || column == 3 || column == passwordColumn;
            failure = lxw->worksheetWriteString(sheet, at, lxw_col_t(column), cellText(value).constData(),
                                                isText ? text : nullptr);
        }
    }
    // Closing is always done so the library releases the book. Its own error is reported only when
    // nothing failed earlier.
    const lxw_error closed = lxw->workbookClose(book);
    if (failure == LXW_NO_ERROR)
        failure = closed;
    if (failure != LXW_NO_ERROR) {
        if (error)
            *error = u"无法生成 Excel 文件：%1"_s.arg(QString::fromUtf8(lxw->strerror(failure)));
        return false;
    }

    QFile file(QFile::decodeName(built));
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = u"无法读取生成的 Excel 文件：%1"_s.arg(file.errorString());
        return false;
    }
    // The whole workbook is read into memory and given to RosterExport::writeFile for the final
    // `path`. The built copy is removed with `work` when write returns.
    return RosterExport::writeFile(path, file.readAll(), error);
}
