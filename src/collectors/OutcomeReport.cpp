#include "collectors/OutcomeReport.h"

#include "collectors/EditorCheck.h"
#include "collectors/FormMessages.h"
#include "session/MessageBoxes.h"

namespace FormReport {

void inform(const QString &text)
{
    messageBoxes().inform(MessageTitles::system, text);
}

bool confirm(const QString &question)
{
    return messageBoxes().ask(MessageTitles::system, question);
}

bool isDatabaseBusy(const DbError &error)
{
    // SQLite: SQLITE_BUSY (5) or SQLITE_LOCKED (6), "database is locked";
    // SQL Server: 1222, a lock request that timed out. The number alone does
    // not tell: 5 is also the run-time error of a bad argument.
    if (error.number == 1222)
        return true;
    return (error.number == 5 || error.number == 6) && error.description.contains(u"locked", Qt::CaseInsensitive);
}

void reportError(const DbError &error)
{
    if (isDatabaseBusy(error)) {
        messageBoxes().inform(MessageTitles::system, FormMessages::databaseBusy, MessageBoxes::Icon::Warning);
        return;
    }
    inform(FormMessages::error(error));
}

bool reportWrite(WriteOutcome outcome, const DbError &error, const QString &writtenText)
{
    switch (outcome) {
    case WriteOutcome::Written:
        if (!writtenText.isEmpty())
            inform(writtenText);
        return true;
    case WriteOutcome::NotWritten:
        inform(EditorMessages::notApplied);
        return false;
    case WriteOutcome::Failed:
    case WriteOutcome::Uncertain:
        reportError(error);
        return false;
    }
    return false;
}

bool reportRead(ReadOutcome outcome, const DbError &error)
{
    if (outcome == ReadOutcome::Complete)
        return true;
    reportError(error);
    return false;
}

} // namespace FormReport
