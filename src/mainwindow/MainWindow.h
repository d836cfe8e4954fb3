#pragma once

#include <QMainWindow>
#include <QPointer>

class QMdiArea;
class QMdiSubWindow;
class BannerStrip;
class CollectorForm;

// The main window: menu, banner strip and a workspace that hosts the
// collector form; asks before the program ends.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);

    QMdiArea *workspace() const { return m_workspace; }
    BannerStrip *banner() const { return m_banner; }
    // The collector form's sub-window, if open.
    QMdiSubWindow *collectorWindow() const;

    // Menu commands.
    void openCollectorForm();
    void signOut();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildMenus();
    void refreshBackground();

    QMdiArea *m_workspace = nullptr;
    BannerStrip *m_banner = nullptr;
    QPointer<QMdiSubWindow> m_collectorWindow;
};

// The program's one main window, created on first use; shown and brought to
// the front.
MainWindow *showMainWindow();
MainWindow *existingMainWindow();

class LoginDialog;
// A start-up sign-in leads to the main window.
void openMainWindowOnSignIn(LoginDialog *dialog);
