#include "mainwindow/MainWindow.h"

#include "mainwindow/BackgroundPicture.h"
#include "mainwindow/BannerStrip.h"
#include "mainwindow/Resources.h"
#include "collectors/CollectorWindow.h"
#include "session/MessageBoxes.h"
#include "session/ProgramEnd.h"
#include "signin/LoginDialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QScreen>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
{
    initResources();
    setObjectName(u"MDIForm1"_s);
    setWindowTitle(u"Parquell"_s);
    setWindowIcon(QIcon(u":/images/app_icon.png"_s));

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_banner = new BannerStrip(central);
    m_workspace = new QMdiArea(central);
    m_workspace->setObjectName(u"workspace"_s);
    m_workspace->setAccessibleName(u"工作区"_s);
    m_workspace->viewport()->installEventFilter(this);
    layout->addWidget(m_banner);
    layout->addWidget(m_workspace, 1);
    setCentralWidget(central);

    buildMenus();
    // Room for the collector form, within the screen's working area.
    QSize size(1280, 800);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size());
    resize(size);
}

void MainWindow::buildMenus()
{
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

    QMenu *exitMenu = addMenu(u"退出系统"_s);
    addItem(exitMenu, u"退出"_s); // does nothing
    connect(addItem(exitMenu, u"注销"_s), &QAction::triggered, this, &MainWindow::signOut);

    QMenu *about = addMenu(u"关于"_s);
    addItem(about, u"关于软件"_s); // does nothing
    addItem(about, u"联系我们"_s)->setEnabled(false);
    about->menuAction()->setEnabled(false);
}

QMdiSubWindow *MainWindow::collectorWindow() const
{
    return m_collectorWindow;
}

void MainWindow::openCollectorForm()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (!m_collectorWindow) {
        m_collectorWindow = createCollectorWindow(m_workspace);
    }
    if (m_collectorWindow) {
        m_collectorWindow->show();
        m_collectorWindow->raise();
        m_workspace->setActiveSubWindow(m_collectorWindow);
    }
    QApplication::restoreOverrideCursor();
}

void MainWindow::signOut()
{
    m_workspace->closeAllSubWindows();
    LoginDialog dialog(LoginDialog::Mode::SwitchUser, this);
    dialog.exec();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    m_workspace->closeAllSubWindows();
    if (!messageBoxes().askWithInformationIcon(MessageTitles::program, u"确认要退出系统吗？"_s)) {
        event->ignore();
        return;
    }
    event->accept();
    endProgram();
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_workspace->viewport() && event->type() == QEvent::Resize)
        refreshBackground();
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::refreshBackground()
{
    const QColor plain = palette().color(QPalette::Button);
    m_workspace->setBackground(backgroundBrush(backgroundPicturePath(), m_workspace->viewport()->size(), plain));
}

namespace {
QPointer<MainWindow> &mainWindowInstance()
{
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
    return mainWindowInstance();
}

void openMainWindowOnSignIn(LoginDialog *dialog)
{
    QObject::connect(dialog, &LoginDialog::signedIn, dialog, [](LoginDialog::Mode mode) {
        if (mode == LoginDialog::Mode::StartUp)
            showMainWindow();
    });
}
