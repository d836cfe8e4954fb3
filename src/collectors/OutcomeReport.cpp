#include "collectors/OutcomeReport.h"

#include "collectors/CollectorMessages.h"
#include "collectors/EditorRules.h"
#include "session/MessageBoxes.h"

void inform(const QString &text)
{
    messageBoxes().inform(MessageTitles::system, text);
}

bool confirm(const QString &question)
{
    return messageBoxes().ask(MessageTitles::system, question);
}

void reportError(const DbError &error)
{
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
