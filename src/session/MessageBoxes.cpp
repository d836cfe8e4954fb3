/*
 * Holds one installed MessageBoxes pointer and falls back to a logger when none is set.
 * messageBoxes() checks the pointer on each call, so an installation takes effect at once.
 */
#include "session/MessageBoxes.h"

#include <QDebug>

namespace {

// Used only when nothing was installed: says what would have been shown.
class LoggingMessageBoxes final : public MessageBoxes
{
public:
    void inform(const QString &title, const QString &text, Icon) override { qWarning().noquote() << title << text; }
    bool ask(const QString &title, const QString &text) override
    {
        qWarning().noquote() << title << text << "(no)";
        // With nothing installed, every question is answered No.
        return false;
    }
    bool askWithInformationIcon(const QString &title, const QString &text) override { return ask(title, text); }
};

MessageBoxes *installed = nullptr;

} // namespace

MessageBoxes &messageBoxes()
{
    static LoggingMessageBoxes fallback;
    return installed ? *installed : fallback;
}

void setMessageBoxes(MessageBoxes *boxes)
{
    installed = boxes;
}
