#include "ui/DialogMessageBoxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {
QMessageBox::Icon toQt(MessageBoxes::Icon icon)
{
    switch (icon) {
    case MessageBoxes::Icon::Information:
        return QMessageBox::Information;
    case MessageBoxes::Icon::Question:
        return QMessageBox::Question;
    case MessageBoxes::Icon::Warning:
        return QMessageBox::Warning;
    case MessageBoxes::Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// The window a box belongs to, so that it is centred on it: the active modal
// dialog or window, else the first visible one (a frameless sign-in dialog
// may not be active yet under a window manager).
QWidget *ownerWindow()
{
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget *active = QApplication::activeWindow())
        return active;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (window->isVisible() && !window->isMinimized() && window->windowType() != Qt::ToolTip
            && window->windowType() != Qt::Popup)
            return window;
    }
    return nullptr;
}

bool askYesNo(const QString &title, const QString &text, QMessageBox::Icon icon)
{
    QMessageBox box(icon, title, text, QMessageBox::Yes | QMessageBox::No, ownerWindow());
    box.setTextFormat(Qt::PlainText); // collector names are shown as typed
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}
} // namespace

void DialogMessageBoxes::inform(const QString &title, const QString &text, Icon icon)
{
    QMessageBox box(toQt(icon), title, text, QMessageBox::Ok, ownerWindow());
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

bool DialogMessageBoxes::informWithButton(const QString &title, const QString &text, const QString &button)
{
    QMessageBox box(QMessageBox::Information, title, text, QMessageBox::Ok, ownerWindow());
    box.setTextFormat(Qt::PlainText);
    QPushButton *extra = box.addButton(button, QMessageBox::ActionRole);
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
    return box.clickedButton() == extra;
}

bool DialogMessageBoxes::ask(const QString &title, const QString &text)
{
    return askYesNo(title, text, QMessageBox::Question);
}

bool DialogMessageBoxes::askWithInformationIcon(const QString &title, const QString &text)
{
    return askYesNo(title, text, QMessageBox::Information);
}
