#pragma once

#include <QMainWindow>
#include <QMdiSubWindow>
#include <QPointer>

#include <memory>

class QMdiArea;
class QMdiSubWindow;
class BannerStrip;
class CollectorForm;
class CollectorQueries;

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

    ~MainWindow() override;

    // The search's sub-window, if open.
    QMdiSubWindow *searchWindow() const { return m_searchWindow; }

    // Menu commands.
    void openCollectorForm();
    void openSearchWindow();
    void signOut();
    // Opens (or reuses) the collector form on a search result.
    void showSearchResult(const QString &deptCode, const QString &officeCode, qint64 collectorId);

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildMenus();
    void refreshBackground();
    void fitFrameToScreen();
    void updateScrollBars();
    void placeInWorkspace(QMdiSubWindow *window, const QSize &wanted);

    QMdiArea *m_workspace = nullptr;
    BannerStrip *m_banner = nullptr;
    QPointer<QMdiSubWindow> m_collectorWindow;
    QPointer<QMdiSubWindow> m_searchWindow;
    std::unique_ptr<CollectorQueries> m_queries;
    bool m_fitted = false;
};

// The program's one main window, created on first use; shown and brought to
// the front.
MainWindow *showMainWindow();
MainWindow *existingMainWindow();

class LoginDialog;
// A start-up sign-in leads to the main window.
void openMainWindowOnSignIn(LoginDialog *dialog);
