#pragma once

#include "session/MessageBoxes.h"

#include <QList>

#include <QString>
#include <functional>

// Answers the program's message boxes in tests and records what was shown.
// Installs itself for its lifetime; also records ends of the program.
class ScriptedMessageBoxes final : public MessageBoxes
{
public:
    struct Shown
    {
        QString title;
        QString text;
        Icon icon = Icon::None;
        bool question = false;
        QString button; // the extra button a notice offered
    };

    ScriptedMessageBoxes();
    ~ScriptedMessageBoxes() override;

    void inform(const QString &title, const QString &text, Icon icon) override;
    bool ask(const QString &title, const QString &text) override;
    // Recorded as a notice with `button` set; the button is pressed only
    // when `pressButton` says so.
    bool informWithButton(const QString &title, const QString &text, const QString &button) override;
    bool askWithInformationIcon(const QString &title, const QString &text) override;

    // Answers for the next questions, in order; then `defaultAnswer`.
    QList<bool> answers;
    bool defaultAnswer = true;

    QList<Shown> shown;
    // Called as each box shows, before it is answered: what the user sees
    // at that moment can be checked.
    std::function<void(const Shown &)> whenShown;
    int programEnds = 0;
    bool pressButton = false;

    QStringList texts() const;
    void clear() { shown.clear(); }
};
