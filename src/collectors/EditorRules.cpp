/*
 * Runs the editor's pre-save checks in order and returns at the first that fails. No office gives
 * a run-time error; a blank name or a bad identity number gives a message and the field to focus.
 */
#include "collectors/EditorRules.h"

#include "collectors/IdCardCheck.h"
#include "session/TrimBlanks.h"

EditorCheck EditorCheck::run(const std::optional<QString> &officeCode, const QString &name, const QString &idNumber)
{
    EditorCheck check;
    if (!officeCode) {
        check.error = RuntimeErrors::invalidArgument();
        return check;
    }
    if (trimBlanks(name).isEmpty()) {
        check.message = EditorMessages::nameRequired;
        check.focus = Field::Name;
        return check;
    }
    const QString trimmedId = trimBlanks(idNumber);
    // An empty number passes; a filled one must be 18 characters after trimming.
    if (!trimmedId.isEmpty()) {
        if (trimmedId.size() != 18) {
            check.message = EditorMessages::idLength;
            check.focus = Field::IdNumber;
            return check;
        }
        const QString verdict = CheckCIDC18(idNumber);
        if (!verdict.isEmpty()) {
            check.message = verdict;
            check.focus = Field::IdNumber;
            return check;
        }
    }
    check.ok = true;
    check.officeCode = *officeCode;
    return check;
}
