/*
 * A MessageBoxes that installs itself while it lives and removes itself when destroyed. Each box
 * is appended to `shown` and handed to whenShown while it is still unanswered; questions take
 * `answers` from the front, then defaultAnswer.
 */
#include "ScriptedMessageBoxes.h"

#include "session/ProgramEnd.h"

ScriptedMessageBoxes::ScriptedMessageBoxes()
{
    setMessageBoxes(this);
    // Program ends are counted instead of carried out; the destructor clears the handler, so the
    // lambda holding `this` is not left installed.
    setProgramEndHandler([this] { ++programEnds; });
}

ScriptedMessageBoxes::~ScriptedMessageBoxes()
{
    setMessageBoxes(nullptr);
    setProgramEndHandler({});
}

void ScriptedMessageBoxes::inform(const QString &title, const QString &text, Icon icon)
{
    shown.append({title, text, icon, false, {}});
    if (whenShown)
        whenShown(shown.last());
}

bool ScriptedMessageBoxes::ask(const QString &title, const QString &text)
{
    shown.append({title, text, Icon::Question, true, {}});
    if (whenShown)
        whenShown(shown.last());
    // For example answers {false} with defaultAnswer true answers the first question false and
    // every later one true.
    return answers.isEmpty() ? defaultAnswer : answers.takeFirst();
}

bool ScriptedMessageBoxes::informWithButton(const QString &title, const QString &text, const QString &button)
{
    shown.append({title, text, Icon::Information, false, button});
    if (whenShown)
        whenShown(shown.last());
    // The answer is pressButton whatever the button's label is.
    return pressButton;
}

bool ScriptedMessageBoxes::askWithInformationIcon(const QString &title, const QString &text)
{
    shown.append({title, text, Icon::Information, true, {}});
    return answers.isEmpty() ? defaultAnswer : answers.takeFirst();
}

QStringList ScriptedMessageBoxes::texts() const
{
    QStringList out;
    for (const Shown &s : shown)
        out << s.text;
    return out;
}
