/*
 * Turns recorded message boxes into one-line strings and builds the expected lines of a question
 * or a notice under MessageTitles::system, so a test compares both by plain string equality.
 */
#include "MessageLines.h"

using namespace Qt::StringLiterals;

QString line(const ScriptedMessageBoxes::Shown &shown)
{
    // Any icon not named here, None included, reads "none"; a question shown through
    // askWithInformationIcon reads "ask/information".
    const QString icon = shown.icon == MessageBoxes::Icon::Question      ? u"question"_s
                         : shown.icon == MessageBoxes::Icon::Information ? u"information"_s
                         : shown.icon == MessageBoxes::Icon::Warning     ? u"warning"_s
                                                                         : u"none"_s;
    return (shown.question ? u"ask/"_s : u"tell/"_s) + icon + u" ["_s + shown.title + u"] "_s + shown.text;
}

QStringList lines(const ScriptedMessageBoxes &boxes)
{
    QStringList out;
    for (const ScriptedMessageBoxes::Shown &shown : boxes.shown)
        out << line(shown);
    return out;
}

QString ask(const QString &text)
{
    return u"ask/question ["_s + MessageTitles::system + u"] "_s + text;
}

QString tell(const QString &text)
{
    return u"tell/information ["_s + MessageTitles::system + u"] "_s + text;
}
