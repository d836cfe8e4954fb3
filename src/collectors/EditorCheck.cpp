/*
 * Holds the editor's pre-save checks and the sex rules of the identity number: run() stops at the
 * first failing check, and sexMismatchQuestion() uses maleByIdNumber() to compare the number's sex
 * with the chosen one.
 */
#include "collectors/EditorCheck.h"

#include "collectors/IdCardCheck.h"
#include "session/TrimBlanks.h"

EditorCheck EditorCheck::run(const std::optional<QString> &officeCode, const QString &name, const QString &idNumber)
{
    EditorCheck check;
    // A missing office is a run-time error, not a message for the user.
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
    // An empty number passes; a filled one must have 18 characters after trimming before the full
    // check runs.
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

std::optional<bool> maleByIdNumber(const QString &idNumber)
{
    const QString number = trimBlanks(idNumber);
    // Only an ASCII digit counts: a 17th character '3' gives male, '4' gives female.
    if (number.size() != 18 || !number.at(16).isDigit() || number.at(16).unicode() > u'9')
        return std::nullopt;
    return (number.at(16).unicode() - u'0') % 2 == 1;
}

QString sexMismatchQuestion(const CollectorInput &input)
{
    if (!input.sexChosen)
        return {};
    const std::optional<bool> male = maleByIdNumber(input.idNumber);
    if (!male || *male == input.male)
        return {};
    const auto text = [](bool isMale) { return isMale ? EditorMessages::male : EditorMessages::female; };
    return EditorMessages::sexMismatch(trimBlanks(input.idNumber), text(*male), text(input.male));
}
