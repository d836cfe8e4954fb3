/*
 * Shows modal plain-text message boxes over the active window: an OK notice with a chosen icon, or
 * a Yes/No question whose answer comes back as a bool.
 */
#include "mainwindow/DialogMessageBoxes.h"

#include <QApplication>
#include <QMessageBox>

namespace {
QMessageBox::Icon toQt(MessageBoxes::Icon icon)
{
    switch (icon) {
    case MessageBoxes::Icon::Information:
        return QMessageBox::Information;
    case MessageBoxes::Icon::Question:
        return QMessageBox::Question;
    case MessageBoxes::Icon::None:
        break;
    }
    // Icon::None, and any value the switch does not name, gives a box without an icon.
    return QMessageBox::NoIcon;
}

bool askYesNo(const QString &title, const QString &text, QMessageBox::Icon icon)
{
    QMessageBox box(icon, title, text, QMessageBox::Yes | QMessageBox::No, QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText); // collector names are shown as typed
    // Yes is the default, so Enter answers yes; anything other than Yes, closing the box included,
    // returns false.
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}
} // namespace

void DialogMessageBoxes::inform(const QString &title, const QString &text, Icon icon)
{
    QMessageBox box(toQt(icon), title, text, QMessageBox::Ok, QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

bool DialogMessageBoxes::ask(const QString &title, const QString &text)
{
    return askYesNo(title, text, QMessageBox::Question);
}

bool DialogMessageBoxes::askWithInformationIcon(const QString &title, const QString &text)
{
    return askYesNo(title, text, QMessageBox::Information);
}
