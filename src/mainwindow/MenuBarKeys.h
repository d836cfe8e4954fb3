#pragma once

#include <QObject>

class QMainWindow;

// The menu bar answers the keyboard as on Windows: F10, or Alt pressed and
// released on its own, opens the first menu while the main window (or a
// window inside it) has the focus.
class MenuBarKeys : public QObject
{
    Q_OBJECT
public:
    explicit MenuBarKeys(QMainWindow *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void openFirstMenu();

    QMainWindow *m_window;
    bool m_altAlone = false; // Alt is down and no other key came since
};
