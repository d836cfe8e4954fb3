/*
 * Gives the main window Windows-style menu keys through one filter on the whole application: every
 * key press and release passes through it, but only keys for widgets in the main window are acted
 * on, and only while no popup or modal dialog is open. F10 without modifiers, or an Alt pressed
 * and released with no other key between, opens the first enabled, visible menu with its first
 * usable item highlighted.
 */
#include "mainwindow/MenuBarKeys.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

MenuBarKeys::MenuBarKeys(QMainWindow *window)
    : QObject(window)
    , m_window(window)
{
    // Filtering the application lets the keys be seen before any widget inside the window handles
    // them.
    qApp->installEventFilter(this);
}

bool MenuBarKeys::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return QObject::eventFilter(watched, event);
    // Only keys meant for the main window, not for a dialog or an open menu.
    auto *target = qobject_cast<QWidget *>(watched);
    if (!target || target->window() != m_window || QApplication::activePopupWidget()
        || QApplication::activeModalWidget())
        return QObject::eventFilter(watched, event);

    const auto *key = static_cast<QKeyEvent *>(event);
    if (type == QEvent::KeyPress) {
        if (key->key() == Qt::Key_Alt && !key->isAutoRepeat()) {
            // Alt's press is let through; only its release, if no other key came between, opens
            // the menu.
            m_altAlone = true;
            return QObject::eventFilter(watched, event);
        }
        m_altAlone = false;
        if (key->key() == Qt::Key_F10 && key->modifiers() == Qt::NoModifier) {
            openFirstMenu();
            return true;
        }
    } else if (key->key() == Qt::Key_Alt && m_altAlone && !key->isAutoRepeat()) {
        m_altAlone = false;
        openFirstMenu();
        // Returning true consumes the release so it goes no further.
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void MenuBarKeys::openFirstMenu()
{
    const QList<QAction *> menus = m_window->menuBar()->actions();
    for (QAction *menu : menus) {
        if (menu->isEnabled() && menu->isVisible()) {
            m_window->menuBar()->setActiveAction(menu);
            // Its first item is highlighted, so that Enter chooses it.
            if (QMenu *items = menu->menu()) {
                const QList<QAction *> actions = items->actions();
                for (QAction *item : actions) {
                    if (item->isEnabled() && item->isVisible() && !item->isSeparator()) {
                        items->setActiveAction(item);
                        break;
                    }
                }
            }
            return;
        }
    }
}
