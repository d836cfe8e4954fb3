#pragma once

#include "session/MessageBoxes.h"

// Message boxes shown as real dialogs over the active window.
class DialogMessageBoxes final : public MessageBoxes
{
public:
    void inform(const QString &title, const QString &text, Icon icon) override;
    bool ask(const QString &title, const QString &text) override;
    bool informWithButton(const QString &title, const QString &text, const QString &button) override;
    bool askWithInformationIcon(const QString &title, const QString &text) override;
};
