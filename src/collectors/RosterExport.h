#pragma once

#include "collectors/Collector.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// An office's roster as a CSV file that spreadsheet programs open with the
// Chinese texts intact: UTF-8 with a byte-order mark, CRLF line ends, fields
// quoted when they hold a comma, quote, CR or LF.
namespace RosterExport {

// The header texts: 序, 账号, 姓名, 身份证, 性别, [口令], 状态, 终止日期, 终止人.
QStringList headings(bool includePassword);

// One field as the file holds it. A field starting with '=', '+', '-', '@',
// a tab or a CR gets a leading apostrophe, so that a spreadsheet shows it as
// text and never runs it as a formula.
QString field(const QString &text);

// The whole file: byte-order mark, header row, one row per collector in the
// given order, 序 counting from 1.
QByteArray csv(const QList<Collector> &rows, bool includePassword = false);

// Writes the file in one piece: on failure nothing is left at `path` (an
// existing file stays as it was) and `error` gets the reason.
bool write(const QString &path, const QList<Collector> &rows, bool includePassword, QString *error);

// Writes `bytes` to `path` in one piece, as `write` does. On failure `error`
// says why in words a clerk can act on: the disk is full, there is no
// permission to write there, the folder does not exist.
bool writeFile(const QString &path, const QByteArray &bytes, QString *error);

} // namespace RosterExport
