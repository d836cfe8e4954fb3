/*
 * Turns a paste, a CSV file's bytes or a file on disk into an ImportTable of text rows, or into a
 * table holding only a problem message. fromFile checks the suffix, size and readability, then
 * gives .xlsx files to XlsxSheet and .csv bytes to fromCsv. fromCsv picks the encoding and the
 * separator. fromPaste and fromCsv both finish in splitDelimited, a one-pass, quote-aware splitter
 * that calls endRow as each row closes; an empty result from either becomes its own empty-input
 * message.
 */
#include "collectors/ImportReader.h"

#include "collectors/ImportMessages.h"
#include "collectors/XlsxSheet.h"
#include "collectors/platform/GbkText.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

using namespace Qt::StringLiterals;

// A table with no rows and only the message; every reader refuses input this way.
ImportTable ImportTable::failed(const QString &problem)
{
    ImportTable table;
    table.problem = problem;
    return table;
}

namespace ImportReader {

namespace {

// A cell of spaces alone counts as blank, because trimmed() removes them.
bool hasText(const QStringList &row)
{
    for (const QString &cell : row) {
        if (!cell.trimmed().isEmpty())
            return true;
    }
    return false;
}

// Ends a row: a row of blanks only is no row; a cell too long refuses all.
bool endRow(QStringList *row, qsizetype line, ImportTable *table)
{
    // Length is checked before blank rows are dropped, so a row that looks empty but has an
    // over-long whitespace cell still refuses the whole table; the reported column is one-based.
    for (qsizetype column = 0; column < row->size(); ++column) {
        if (row->at(column).size() > maxCellLength) {
            *table = ImportTable::failed(ImportMessages::cellTooLong(line, column + 1, maxCellLength));
            return false;
        }
    }
    if (hasText(*row))
        table->rows.append(*row);
    // Cleared so the caller can reuse the same list for the next row.
    row->clear();
    return true;
}

} // namespace

ImportTable splitDelimited(QStringView text, QChar separator, bool strict)
{
    ImportTable table;
    QStringList row;
    QString field;
    qsizetype line = 1;     // where the current row starts, for messages
    qsizetype physical = 1; // the line being read
    bool quoted = false;    // inside a quoted field
    bool wasQuoted = false; // the field began with a quote (and it closed)
    const qsizetype n = text.size();
    // Example with a comma separator: a,"b""c" followed by a newline gives the row a and b"c,
    // because a doubled quote inside a quoted field adds one quote.
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"') {
                if (i + 1 < n && text[i + 1] == u'"') {
                    field += u'"';
                    ++i;
                } else {
                    quoted = false;
                    wasQuoted = true;
                }
            } else {
                // A newline inside quotes stays in the cell but still advances physical, so later
                // messages point at the right line while line keeps where the row began.
                if (c == u'\n')
                    ++physical;
                field += c;
            }
            continue;
        }
        // CR, LF or a CRLF pair ends a row; the pair is consumed together so it counts as one
        // line.
        if (c == separator || c == u'\n' || c == u'\r') {
            row.append(field);
            field.clear();
            wasQuoted = false;
            if (c == separator)
                continue;
            if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
                ++i;
            if (!endRow(&row, line, &table))
                return table;
            line = ++physical;
            continue;
        }
        // A quote opens a quoted field only at the start of a field; wasQuoted stops a quote right
        // after an empty quoted field ("" then ") from reopening it.
        if (c == u'"' && field.isEmpty() && !wasQuoted) {
            quoted = true;
            continue;
        }
        if (wasQuoted || c == u'"') {
            // Text after a closing quote, or a quote inside an unquoted field.
            if (strict)
                return ImportTable::failed(ImportMessages::strayQuote(physical));
            // In a paste the closing quotes are put back around the text: "a"b becomes the cell
            // "a"b, exactly as written.
            if (wasQuoted) {
                field = u'"' + field + u'"';
                wasQuoted = false;
            }
        }
        field += c;
    }
    // A quote that never closes is reported at the line where its row began.
    if (quoted) {
        if (strict)
            return ImportTable::failed(ImportMessages::strayQuote(line));
        // A paste whose quote never closes: the quote was the cell's own.
        field.prepend(u'"');
    }
    // Text with no final newline still makes a last row; after a trailing newline both are empty,
    // so no extra row is added.
    if (!field.isEmpty() || !row.isEmpty()) {
        row.append(field);
        if (!endRow(&row, line, &table))
            return table;
    }
    return table;
}

ImportTable fromPaste(const QString &text)
{
    // A paste is never strict, so an unbalanced quote is kept as cell text instead of refusing the
    // paste.
    ImportTable table = splitDelimited(text, u'\t', false);
    if (table.problem.isEmpty() && table.rows.isEmpty())
        return ImportTable::failed(ImportMessages::emptyPaste);
    return table;
}

ImportTable fromCsv(const QByteArray &bytes)
{
    // A NUL byte means the file is not text.
    if (bytes.contains('\0'))
        return ImportTable::failed(ImportMessages::notText);
    QString text;
    // With a UTF-8 byte-order mark the rest must be valid UTF-8; this branch has no GBK fallback.
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        QStringDecoder utf8(QStringDecoder::Utf8);
        text = utf8(bytes.mid(3));
        if (utf8.hasError())
            return ImportTable::failed(ImportMessages::unknownEncoding);
    } else {
        QStringDecoder utf8(QStringDecoder::Utf8);
        text = utf8(bytes);
        // Without a mark, invalid UTF-8 is tried again as GBK; the encoding is refused only when
        // both fail.
        if (utf8.hasError()) {
            const std::optional<QString> gbk = decodeGbk(bytes);
            if (!gbk)
                return ImportTable::failed(ImportMessages::unknownEncoding);
            text = *gbk;
        }
    }
    // indexOf gives -1 when there is no newline, and left(-1) keeps the whole view, so a one-line
    // file is examined whole.
    const QStringView firstLine = QStringView(text).left(text.indexOf(u'\n'));
    // Example: a first line 姓名, tab, 身份证 has tabs and no comma, so tabs separate the fields; a
    // first line with both tabs and commas uses commas.
    const QChar separator = firstLine.contains(u'\t') && !firstLine.contains(u',') ? u'\t' : u',';
    ImportTable table = splitDelimited(text, separator, true);
    if (table.problem.isEmpty() && table.rows.isEmpty())
        return ImportTable::failed(ImportMessages::emptyFile);
    return table;
}

ImportTable fromFile(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix != u"csv"_s && suffix != u"xlsx"_s)
        return ImportTable::failed(ImportMessages::notCsvOrXlsx);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return ImportTable::failed(ImportMessages::unreadable(file.errorString()));
    // The limit is computed in qint64 bytes: 20 × 1024 × 1024 = 20,971,520.
    if (file.size() > qint64(maxFileMegabytes) * 1024 * 1024)
        return ImportTable::failed(ImportMessages::fileTooLarge(maxFileMegabytes));
    if (file.size() == 0)
        return ImportTable::failed(ImportMessages::emptyFile);
    // XlsxSheet reads workbooks from the open file; only CSV is read whole into memory here.
    if (suffix == u"xlsx"_s)
        return XlsxSheet::read(file);
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return ImportTable::failed(ImportMessages::unreadable(file.errorString()));
    return fromCsv(bytes);
}

} // namespace ImportReader
