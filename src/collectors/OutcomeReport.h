#pragma once

#include "collectors/CollectorStore.h"

namespace FormReport {

// The one path from what a statement came to, to what the user is told:
// a written row shows `writtenText` (when not empty), a row that was not
// there any more shows the "not applied" notice, a failure shows the error.
// Returns whether the row was written.
bool reportWrite(WriteOutcome outcome, const DbError &error, const QString &writtenText = {});

// A read that did not complete shows its error; returns whether it completed.
bool reportRead(ReadOutcome outcome, const DbError &error);

// A statement that gave up waiting for another user's lock.
bool isDatabaseBusy(const DbError &error);
// Shows "错误号: … 错误描述: …" in the form's message box; a busy database
// gets a plain notice with the warning icon instead.
void reportError(const DbError &error);
// Shows a notice in the form's message box.
void inform(const QString &text);
// Asks a yes/no question in the form's message box.
bool confirm(const QString &question);

} // namespace FormReport
