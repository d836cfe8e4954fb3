#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// A table of texts from a paste or a file, before its columns are known.
struct ImportTable
{
    QList<QStringList> rows; // as read; rows without any text are left out
    QString problem;         // why it could not be read (rows are empty then)

    static ImportTable failed(const QString &problem);
};

// Reads what a clerk brings to the import: rows pasted from a spreadsheet,
// a CSV file or an Excel workbook. Whatever cannot be read whole is refused
// with a message, never read in part.
namespace ImportReader {

constexpr int maxCellLength = 4000;
constexpr int maxFileMegabytes = 20;

// Tab-separated text, as spreadsheets put rows on the clipboard.
ImportTable fromPaste(const QString &text);

// A CSV file's bytes: UTF-8 with or without a byte-order mark, or GBK.
// Fields are separated by commas (by tabs when the first line has tabs and
// no comma) and may be quoted; a stray quote is refused.
ImportTable fromCsv(const QByteArray &bytes);

// A .csv or .xlsx file, told by its name.
ImportTable fromFile(const QString &path);

// The fields of delimited text. Strict: a quote inside an unquoted field, or
// a quoted field that never closes, is refused; otherwise it is taken as it
// stands (a paste).
ImportTable splitDelimited(QStringView text, QChar separator, bool strict);

} // namespace ImportReader
