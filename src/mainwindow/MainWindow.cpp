/*
 * Builds the program's main window: a fixed-height banner above a multi-document workspace, with
 * menus that open the collector form and the search window as sub-windows, plus sign-out and exit.
 * A name picked in the search window reaches showSearchResult, which opens or reuses the collector
 * form and hands it that collector. Resizes of the workspace viewport pass through an event filter
 * that rebuilds the background picture at the new size. One instance is kept behind a guarded
 * pointer and created by the first showMainWindow call, which a start-up sign-in triggers. Closing
 * asks first, then saves the geometry, closes every sub-window and ends the program.
 */
#include "mainwindow/MainWindow.h"

#include "collectors/CollectorForm.h"
#include "collectors/CollectorQueries.h"
#include "collectors/CollectorWindow.h"
#include "collectors/OutcomeReport.h"
#include "collectors/SearchWindow.h"
#include "db/Database.h"
#include "mainwindow/BackgroundPicture.h"
#include "mainwindow/BannerStrip.h"
#include "mainwindow/MainWindowMessages.h"
#include "mainwindow/MenuBarKeys.h"
#include "session/MessageBoxes.h"
#include "session/ProgramEnd.h"
#include "session/ProgramSettings.h"
#include "session/Session.h"
#include "signin/LoginDialog.h"
#include "ui/Resources.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
{
    initResources();
    setObjectName(u"MDIForm1"_s);
    setWindowTitle(u"Parquell"_s);
    setWindowIcon(QIcon(embeddedPicture(u":/images/app_icon.png"_s)));

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_banner = new BannerStrip(central);
    m_workspace = new QMdiArea(central);
    m_workspace->setObjectName(u"workspace"_s);
    m_workspace->setAccessibleName(u"工作区"_s);
    // The filter sees the viewport's resize events, so the background is rebuilt at each new size;
    // see eventFilter.
    m_workspace->viewport()->installEventFilter(this);
    // A form larger than the workspace (a small screen, a large scale) can
    // still be reached in every part.
    m_workspace->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_workspace->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    layout->addWidget(m_banner);
    // Stretch 1 gives the workspace all the height the fixed-height banner leaves.
    layout->addWidget(m_workspace, 1);
    setCentralWidget(central);

    buildMenus();
    // Parented to this window, so it lives as long as the window; its application-wide filter
    // handles F10 and Alt.
    new MenuBarKeys(this);
    // Room for the collector form, within the screen's working area.
    QSize size(1280, 800);
    // Each side is capped separately: a working area 1366×728 gives 1280×728, and without a
    // primary screen the size stays 1280×800.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size());
    resize(size);
    // Where and as large as it was when last closed.
    restoreGeometry(ProgramSettings::mainWindowGeometry());
}

MainWindow::~MainWindow() = default;

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // m_fitted limits the fitting to the first show; later shows leave the frame where the user
    // put it.
    if (!m_fitted) {
        m_fitted = true;
        fitFrameToScreen();
        // A window manager adds its frame (title bar, borders) only after the
        // window is shown: fit again once the frame is known.
        QTimer::singleShot(0, this, &MainWindow::fitFrameToScreen);
        // A second, delayed try catches a frame that is still unknown at the next pass of the
        // event loop.
        QTimer::singleShot(300, this, &MainWindow::fitFrameToScreen);
    }
}

void MainWindow::fitFrameToScreen()
{
    // The frame, title bar included, stays within the screen's working area.
    const QScreen *screen = this->screen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    const QRect frame = frameGeometry();
    // The decoration is the frame's excess over the client area: a 1296×839 frame around 1280×800
    // gives 16×39.
    const QSize decoration = frame.size() - geometry().size();
    // The client area only shrinks, so that client plus decoration fit the working area; it never
    // grows here.
    const QSize fits = size().boundedTo(available.size() - decoration);
    if (fits != size())
        resize(fits);
    QRect moved = frameGeometry();
    // The left edge is clamped between the area's left edge and the last position that keeps the
    // frame inside. For an area 1366 wide at 0 and a 1296-wide frame, that position is 70. qMax
    // keeps the range valid when the frame is wider than the area, which pins the frame to the
    // left edge.
    moved.moveLeft(
        qBound(available.left(), moved.left(), qMax(available.left(), available.right() - moved.width() + 1)));
    moved.moveTop(qBound(available.top(), moved.top(), qMax(available.top(), available.bottom() - moved.height() + 1)));
    if (moved.topLeft() != frameGeometry().topLeft())
        move(moved.topLeft());
}

void MainWindow::buildMenus()
{
    // Each menu and item takes its caption as its object name, so it can be found by that caption.
    auto addMenu = [this](const QString &caption) {
        QMenu *menu = menuBar()->addMenu(caption);
        menu->setObjectName(caption);
        menu->menuAction()->setObjectName(caption);
        return menu;
    };
    auto addItem = [](QMenu *menu, const QString &caption) {
        QAction *action = menu->addAction(caption);
        action->setObjectName(caption);
        return action;
    };

    QMenu *people = addMenu(u"人员设置"_s);
    connect(addItem(people, u"Parquell"_s), &QAction::triggered, this, &MainWindow::openCollectorForm);
    QAction *search = addItem(people, u"查找收费员"_s);
    // QKeySequence::Find gives the platform's standard find key.
    search->setShortcut(QKeySequence::Find);
    connect(search, &QAction::triggered, this, &MainWindow::openSearchWindow);

    QMenu *exitMenu = addMenu(u"退出系统"_s);
    // 退出 ends the program as closing the window does, question included.
    connect(addItem(exitMenu, u"退出"_s), &QAction::triggered, this, &QWidget::close);
    connect(addItem(exitMenu, u"注销"_s), &QAction::triggered, this, &MainWindow::signOut);

    QMenu *about = addMenu(u"关于"_s);
    addItem(about, u"关于软件"_s); // does nothing
    addItem(about, u"联系我们"_s)->setEnabled(false);
    // With its menu action disabled, the whole menu is out of reach, and MenuBarKeys' first-menu
    // search passes over it.
    about->menuAction()->setEnabled(false);
}

QMdiSubWindow *MainWindow::collectorWindow() const
{
    return m_collectorWindow;
}

void MainWindow::openCollectorForm()
{
    // The override cursor is paired with the restore at the end, and no return lies between them,
    // so it is always undone.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (!m_collectorWindow) {
        // The form is created only when the guarded pointer reads null: on the first call, or
        // after the sub-window was destroyed. If creation yields null, nothing is shown.
        m_collectorWindow = createCollectorWindow(m_workspace);
    }
    if (m_collectorWindow) {
        // A minimised form comes back, an open one to the front.
        if (m_collectorWindow->isMinimized())
            m_collectorWindow->showNormal();
        m_collectorWindow->show();
        m_collectorWindow->raise();
        m_workspace->setActiveSubWindow(m_collectorWindow);
        // Without this call, a form placed before the workspace was shown could lie outside the
        // scroll range.
        updateScrollBars();
    }
    QApplication::restoreOverrideCursor();
}

void MainWindow::updateScrollBars()
{
    // The workspace sizes its scroll bars when it is resized; a form placed
    // before it was shown would otherwise stay out of reach.
    QResizeEvent resize(m_workspace->size(), m_workspace->size());
    // A resize event whose old and new sizes are equal does not change the widget's size; it only
    // makes the area recompute its scroll bars.
    QCoreApplication::sendEvent(m_workspace, &resize);
}

void MainWindow::openSearchWindow()
{
    const Session &session = currentSession();
    // Every department with the special right, otherwise the user's own: the
    // rule of the form's department list.
    bool allDepartments = false;
    DbError error;
    CollectorQueries queries(Database::shared());
    // The right is checked on every call, before the window is created or reused, so an open
    // search is re-scoped to the current session. A failed read shows the error and opens nothing.
    if (queries.checkSpecialRight(session.DeptCode, session.PostCode, &allDepartments, &error)
        != ReadOutcome::Complete) {
        FormReport::reportError(error);
        return;
    }
    // Made once and handed to each search window created afterwards as a raw pointer.
    if (!m_queries)
        m_queries = std::make_unique<CollectorQueries>(Database::shared());
    if (!m_searchWindow) {
        auto *window = new SearchWindow(m_queries.get(), allDepartments, session.DeptCode);
        m_searchWindow = m_workspace->addSubWindow(window);
        // Closing destroys the sub-window, and the guarded pointer then reads null, so the next
        // call builds a fresh search window.
        m_searchWindow->setAttribute(Qt::WA_DeleteOnClose);
        m_searchWindow->setWindowTitle(window->windowTitle());
        connect(window, &SearchWindow::collectorChosen, this, &MainWindow::showSearchResult);
    } else if (auto *window = qobject_cast<SearchWindow *>(m_searchWindow->widget())) {
        // A search that is already open keeps its content and only takes the new scope.
        window->setScope(allDepartments, session.DeptCode);
    }
    if (m_searchWindow->isMinimized())
        m_searchWindow->showNormal();
    // Resized and centred on every open, so a window that was moved or resized goes back to
    // 900×460, or as much of that as fits.
    placeInWorkspace(m_searchWindow, QSize(900, 460));
    m_searchWindow->show();
    m_workspace->setActiveSubWindow(m_searchWindow);
    if (auto *window = qobject_cast<SearchWindow *>(m_searchWindow->widget()))
        window->searchEdit()->setFocus();
}

void MainWindow::placeInWorkspace(QMdiSubWindow *window, const QSize &wanted)
{
    // Wholly inside the visible workspace, whatever the window's size or
    // scale: as large as wanted where it fits, centred.
    const QRect area = m_workspace->viewport()->rect();
    // The minimum is 160×120, reduced to the viewport's size when the viewport is smaller, so the
    // minimum never exceeds the visible area.
    window->setMinimumSize(QSize(160, 120).boundedTo(area.size()));
    const QSize size = wanted.boundedTo(area.size());
    window->resize(size);
    // A 1200×600 viewport puts a 900×460 window at (150, 70); qMax keeps the offsets from going
    // negative.
    window->move(qMax(0, (area.width() - size.width()) / 2), qMax(0, (area.height() - size.height()) / 2));
}

void MainWindow::showSearchResult(const QString &deptCode, const QString &officeCode, qint64 collectorId)
{
    // Reusing openCollectorForm creates the form if needed and brings it forward before the
    // collector is loaded; if creation failed, there is nothing to load.
    openCollectorForm();
    if (!m_collectorWindow)
        return;
    if (auto *form = qobject_cast<CollectorForm *>(m_collectorWindow->widget()))
        form->showCollector(deptCode, officeCode, collectorId);
}

void MainWindow::signOut()
{
    // All forms close before the sign-in dialog runs; exec blocks until it ends, and the window
    // stays open whatever it returns.
    m_workspace->closeAllSubWindows();
    LoginDialog dialog(LoginDialog::Mode::SwitchUser, this);
    dialog.exec();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // The question comes first: No leaves every form open, with its input.
    if (!messageBoxes().askWithInformationIcon(MessageTitles::program, MainWindowMessages::confirmExit)) {
        event->ignore();
        return;
    }
    // Geometry is saved only after a yes, so a cancelled exit leaves the stored geometry as it
    // was.
    ProgramSettings::setMainWindowGeometry(saveGeometry());
    m_workspace->closeAllSubWindows();
    event->accept();
    endProgram();
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Only resizes of the viewport rebuild the background; every event still goes on to the base
    // class's filter.
    if (watched == m_workspace->viewport() && event->type() == QEvent::Resize)
        refreshBackground();
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::refreshBackground()
{
    // The button colour is the fallback for a missing picture; the file is read and scaled again
    // at each resize.
    const QColor plain = palette().color(QPalette::Button);
    m_workspace->setBackground(backgroundBrush(backgroundPicturePath(), m_workspace->viewport()->size(), plain));
}

namespace {
QPointer<MainWindow> &mainWindowInstance()
{
    // A guarded pointer, so once the window is deleted it reads null and the next showMainWindow
    // makes a new one.
    static QPointer<MainWindow> instance;
    return instance;
}
} // namespace

MainWindow *showMainWindow()
{
    QPointer<MainWindow> &instance = mainWindowInstance();
    if (!instance)
        instance = new MainWindow;
    instance->show();
    instance->raise();
    instance->activateWindow();
    return instance;
}

MainWindow *existingMainWindow()
{
    // Null when no window has been created or the window has been deleted.
    return mainWindowInstance();
}

void openMainWindowOnSignIn(LoginDialog *dialog)
{
    // The dialog is the connection's context, so the link ends with the dialog. Switch-user
    // sign-ins such as signOut's open no window, because the main window already exists.
    QObject::connect(dialog, &LoginDialog::signedIn, dialog, [](LoginDialog::Mode mode) {
        if (mode == LoginDialog::Mode::StartUp)
            showMainWindow();
    });
}
