// The main window: caption and menus, the exit question, signing out to
// switch user and the workspace background. The banner tiling and the
// centring of child windows, which need no window, are in tst_layout.
#include "ScriptedMessageBoxes.h"
#include "SessionValues.h"
#include "TestDatabase.h"
#include "TestSettings.h"
#include "collectors/SearchWindow.h"
#include "mainwindow/BackgroundPicture.h"
#include "mainwindow/BannerStrip.h"
#include "mainwindow/MainWindow.h"
#include "session/Session.h"
#include "signin/LoginDialog.h"
#include "ui/Resources.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// The fixture SessionValues provides for employee E01's sign-in.
const QString fixture = SessionValues::e01Fixture();

// A session different from E01's: signOutSwitchesUser shows it replaced,
// cancelAfterSignOutEndsTheProgram shows it kept.
const QStringList earlierSession{u"E09"_s,    u"前任"_s, u"D01"_s,      u"一管理处"_s, u"P01"_s,
                                 u"收费员"_s, u"C1"_s,   u"管理处类"_s, u"K1"_s,       u"收费岗"_s};

// The menu bar as text: one line per menu and item, marked when the user
// cannot choose it, with any shortcut, check mark or separator shown.
QStringList describeMenus(const QMenuBar *bar)
{
    // One line per action: a separator gives "-", a shortcut is added in brackets, then [check]
    // and (not choosable) as they apply. The search item with Ctrl+F, for example, gives "  查找收费员
    // [Ctrl+F]".
    auto describe = [](const QAction *action, const QString &indent) {
        if (action->isSeparator())
            return indent + u"-"_s;
        QString line = indent + action->text();
        if (!action->shortcut().isEmpty())
            line += u" ["_s + action->shortcut().toString() + u']';
        if (action->isCheckable())
            line += u" [check]"_s;
        if (!action->isEnabled() || !action->isVisible())
            line += u" (not choosable)"_s;
        return line;
    };
    QStringList out;
    // Top-level entries and one level of their items; deeper submenus are not described.
    for (const QAction *top : bar->actions()) {
        out << describe(top, QString());
        if (top->menu()) {
            for (const QAction *item : top->menu()->actions())
                out << describe(item, u"  "_s);
        }
    }
    return out;
}

// Returns the first item, within the top-level menus, whose text matches exactly; top-level
// entries themselves are not matched, and null comes back when nothing matches.
QAction *menuItem(const MainWindow *window, const QString &caption)
{
    for (QAction *top : window->menuBar()->actions()) {
        if (!top->menu())
            continue;
        for (QAction *item : top->menu()->actions()) {
            if (item->text() == caption)
                return item;
        }
    }
    return nullptr;
}

// Runs `act` on the sign-in dialog once it is the active modal window. The
// dialog blocks in its own event loop, so this is queued before it opens.
void whenSignInDialogIsModal(std::function<void(LoginDialog *)> act)
{
    // No parent: the timer deletes itself through deleteLater once it has acted or given up.
    auto *timer = new QTimer;
    // Shared so the count survives between timeouts of the copied lambda.
    auto tries = std::make_shared<int>(0);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, act] {
        auto *dialog = qobject_cast<LoginDialog *>(QApplication::activeModalWidget());
        if (dialog) {
            timer->stop();
            timer->deleteLater();
            act(dialog);
        } else if (++*tries > 500) {
            timer->stop();
            timer->deleteLater();
            qWarning("no modal sign-in dialog appeared");
            if (QWidget *modal = QApplication::activeModalWidget())
                modal->close();
        }
    });
    timer->start();
}

} // namespace

// init opens a main window over the earlier session before every test and cleanup deletes it; the
// database and connection are set once for all tests.
class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void formLargerThanWorkspaceCanBeScrolled();
    void menuBringsBackAMinimisedForm();
    void reopensWhereItWasClosed();

    void caption();
    void menus();
    void commandsThatDoNothing_data();
    void commandsThatDoNothing();
    void collectorFormOpensOnce();
    void closingAsks_data();
    void closingAsks();
    void signOutSwitchesUser();
    void cancelAfterSignOutEndsTheProgram();

    void f10AndAltReachTheMenuBar_data();
    void f10AndAltReachTheMenuBar();
    void searchWindowOpensInsideTheWorkspace_data();
    void searchWindowOpensInsideTheWorkspace();

    void bannerFillsAnyWidth_data();
    void bannerFillsAnyWidth();
    void missingBackgroundIsPlain();
    void backgroundIsStretchedToTheArea();
    void embeddedPicturesLoad_data();
    void embeddedPicturesLoad();

private:
    QTemporaryDir m_config;
    std::unique_ptr<TestDatabase> m_db;
    MainWindow *m_window = nullptr;
};

void TestMainWindow::initTestCase()
{
    QVERIFY(m_config.isValid());
    qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
    isolateUserRegistry(); // Windows: settings of this process's own
    m_db = std::make_unique<TestDatabase>(fixture);
    // Set once here, since no test in this file changes the connection.
    qputenv("PARQUELL_CONNECTION", m_db->connectionString().toUtf8());
}

void TestMainWindow::init()
{
    QVERIFY(m_db->openShared());
    // Each test starts as the earlier user, not as E01.
    currentSession().assign(earlierSession);
    m_window = showMainWindow();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

void TestMainWindow::cleanup()
{
    delete existingMainWindow();
    m_window = nullptr;
}

void TestMainWindow::caption()
{
    QCOMPARE(m_window->windowTitle(), u"Parquell"_s);
    // The workspace opens empty.
    QCOMPARE(m_window->workspace()->subWindowList().size(), 0);
}

// The full menu bar: the 关于 entry is not choosable, and neither is one of its items.
void TestMainWindow::menus()
{
    const QStringList expected{
        u"人员设置"_s,
        u"  Parquell"_s,
        u"  查找收费员 [Ctrl+F]"_s,
        u"退出系统"_s,
        u"  退出"_s,
        u"  注销"_s,
        u"关于 (not choosable)"_s,
        u"  关于软件"_s,
        u"  联系我们 (not choosable)"_s,
    };
    QCOMPARE(describeMenus(m_window->menuBar()), expected);
}

void TestMainWindow::commandsThatDoNothing_data()
{
    QTest::addColumn<QString>("item");
    QTest::newRow("关于软件") << u"关于软件"_s;
}

// The listed command must change nothing seen: no message, no end of the program, the form still
// open, no modal window, the same session.
void TestMainWindow::commandsThatDoNothing()
{
    QFETCH(QString, item);
    ScriptedMessageBoxes boxes;
    m_window->openCollectorForm();
    QPointer<QMdiSubWindow> form = m_window->collectorWindow();
    QVERIFY(form);

    QAction *action = menuItem(m_window, item);
    QVERIFY(action);
    action->trigger();
    // Lets any queued reaction to the trigger run before the checks.
    QCoreApplication::processEvents();

    QCOMPARE(boxes.texts(), QStringList());
    QCOMPARE(boxes.programEnds, 0);
    QVERIFY(m_window->isVisible());
    QVERIFY(form && form->isVisible());
    QCOMPARE(m_window->workspace()->subWindowList().size(), 1);
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(currentSession().values(), earlierSession);
}

void TestMainWindow::collectorFormOpensOnce()
{
    ScriptedMessageBoxes boxes;
    QAction *parquell = menuItem(m_window, u"Parquell"_s);
    QVERIFY(parquell);

    parquell->trigger();
    QMdiSubWindow *first = m_window->collectorWindow();
    QVERIFY(first);
    QVERIFY(first->isVisible());

    // A second trigger reuses the open form and makes it the active one, not a second window.
    parquell->trigger();
    QCOMPARE(m_window->collectorWindow(), first);
    QCOMPARE(m_window->workspace()->subWindowList().size(), 1);
    QCOMPARE(m_window->workspace()->activeSubWindow(), first);
    QCOMPARE(boxes.texts(), QStringList());
}

void TestMainWindow::closingAsks_data()
{
    QTest::addColumn<bool>("yes");
    QTest::addColumn<bool>("byMenu"); // 退出系统 → 退出 rather than the close box
    QTest::newRow("no") << false << false;
    QTest::newRow("yes") << true << false;
    QTest::newRow("退出, no") << false << true;
    QTest::newRow("退出, yes") << true << true;
}

void TestMainWindow::closingAsks()
{
    QFETCH(bool, yes);
    QFETCH(bool, byMenu);
    ScriptedMessageBoxes boxes;
    // The one scripted answer to the exit question.
    boxes.answers = {yes};
    m_window->openCollectorForm();
    QPointer<QMdiSubWindow> form = m_window->collectorWindow();
    QVERIFY(form);
    // Text typed into the form shows that answering no keeps the form as it was.
    auto *name = form->widget()->findChild<QLineEdit *>(u"Text1(1)"_s);
    name->setText(u"正在输入"_s);

    bool closed = false;
    if (byMenu) {
        menuItem(m_window, u"退出"_s)->trigger();
        closed = !m_window->isVisible();
    } else {
        // close() returns false when the close is refused.
        closed = m_window->close();
    }

    QCOMPARE(boxes.shown.size(), 1);
    QCOMPARE(boxes.shown.at(0).title, u"Parquell"_s);
    QCOMPARE(boxes.shown.at(0).text, u"确认要退出系统吗？"_s);
    QCOMPARE(boxes.shown.at(0).icon, MessageBoxes::Icon::Information);
    QVERIFY(boxes.shown.at(0).question);
    if (yes) {
        // The form's deletion can come later through the event loop, hence QTRY.
        QTRY_VERIFY(!form);
        QVERIFY(!m_window->collectorWindow());
        QCOMPARE(m_window->workspace()->subWindowList().size(), 0);
    } else {
        // No means no: the form stays open, with what was typed.
        QTest::qWait(10);
        // The short wait before this gives a deferred close time to happen, so the form still
        // existing means something.
        QVERIFY(form);
        QCOMPARE(m_window->collectorWindow(), form.data());
        QCOMPARE(name->text(), u"正在输入"_s);
    }

    QCOMPARE(closed, yes);
    // Yes ends the program once; no never does.
    QCOMPARE(boxes.programEnds, yes ? 1 : 0);
    QCOMPARE(m_window->isVisible(), !yes);
}

void TestMainWindow::f10AndAltReachTheMenuBar_data()
{
    QTest::addColumn<bool>("alt");
    QTest::newRow("F10") << false;
    QTest::newRow("Alt alone") << true;
}

void TestMainWindow::f10AndAltReachTheMenuBar()
{
    QFETCH(bool, alt);
    ScriptedMessageBoxes boxes;
    m_window->openCollectorForm();
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    // Falls back to the window when nothing has the focus, so the key has a receiver.
    QWidget *focus = QApplication::focusWidget() ? QApplication::focusWidget() : m_window;
    QVERIFY(!m_window->menuBar()->activeAction());
    if (alt) {
        QTest::keyPress(focus, Qt::Key_Alt, Qt::AltModifier);
        QTest::keyRelease(focus, Qt::Key_Alt);
    } else {
        QTest::keyClick(focus, Qt::Key_F10);
    }
    QTRY_VERIFY(m_window->menuBar()->activeAction());
    QCOMPARE(m_window->menuBar()->activeAction()->text(), u"人员设置"_s);
    // Its first item is highlighted: Enter opens the collector form.
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    // The open popup is the first menu, with its first item highlighted.
    QVERIFY(menu);
    QVERIFY(menu->activeAction());
    QCOMPARE(menu->activeAction()->text(), u"Parquell"_s);
    QTest::keyClick(menu, Qt::Key_Escape);
    QTest::keyClick(m_window->menuBar(), Qt::Key_Escape);

    // Alt as part of a combination does not open the menu.
    m_window->menuBar()->setActiveAction(nullptr);
    // With Alt pressed, X completes a combination, so releasing Alt must not activate the menu
    // bar.
    QTest::keyPress(m_window, Qt::Key_Alt, Qt::AltModifier);
    QTest::keyClick(m_window, Qt::Key_X, Qt::AltModifier);
    QTest::keyRelease(m_window, Qt::Key_Alt);
    QVERIFY(!QApplication::activePopupWidget());
    QCOMPARE(boxes.texts(), QStringList());
}

void TestMainWindow::searchWindowOpensInsideTheWorkspace_data()
{
    QTest::addColumn<QSize>("windowSize");
    // The offscreen screen is 800x800: larger sizes end up at the screen's.
    QTest::newRow("1024x768") << QSize(1024, 768);
    // Rows from larger than the screen down to well below the search window's width.
    QTest::newRow("small") << QSize(520, 380);
    QTest::newRow("tiny") << QSize(320, 260);
}

void TestMainWindow::searchWindowOpensInsideTheWorkspace()
{
    QFETCH(QSize, windowSize);
    ScriptedMessageBoxes boxes;
    // showNormal first, so the resize takes effect on a window that is not maximised.
    m_window->showNormal();
    m_window->resize(windowSize);
    QTest::qWait(20);
    m_window->openSearchWindow();
    QMdiSubWindow *search = m_window->searchWindow();
    QVERIFY(search);
    const QRect area = m_window->workspace()->viewport()->rect();
    QVERIFY2(area.contains(search->geometry()),
             qPrintable(u"%1 not inside %2"_s.arg(QVariant(search->geometry()).toString(), QVariant(area).toString())));
    // The search window must lie inside the area and be at least 600 wide, or as wide as the area
    // when that is smaller: in the tiny row it must fill the area's width exactly.
    QVERIFY(search->width() >= qMin(600, area.width()));

    // Esc closes it.
    QPointer<QMdiSubWindow> frame = search;
    auto *window = qobject_cast<SearchWindow *>(search->widget());
    QVERIFY(window);
    // Esc in the search box closes the window, and QPointer sees the frame deleted.
    QTest::keyClick(window->searchEdit(), Qt::Key_Escape);
    QTRY_VERIFY(!frame);
    QCOMPARE(boxes.texts(), QStringList());
}

void TestMainWindow::bannerFillsAnyWidth_data()
{
    QTest::addColumn<int>("width");
    QTest::newRow("1024") << 1024;
    QTest::newRow("1280") << 1280;
    QTest::newRow("1600") << 1600;
    QTest::newRow("2560") << 2560;
}

void TestMainWindow::bannerFillsAnyWidth()
{
    QFETCH(int, width);
    BannerStrip strip;
    strip.resize(width, strip.height());
    const QImage image = strip.grab().toImage();
    const QColor window = strip.palette().color(QPalette::Window);
    // The last tenth of the strip, along its middle: banner, never the
    // window's own grey.
    const int y = image.height() / 2;
    // From nine tenths of the width to the end: for 1024, x runs from 921 to 1023.
    for (int x = width * 9 / 10; x < width; ++x) {
        const QColor pixel = image.pixelColor(x, y);
        // Banner pixels differ from the palette's window colour and are bluer than red by more
        // than 20.
        QVERIFY2(pixel != window && pixel.blue() > pixel.red() + 20,
                 qPrintable(u"x %1: %2"_s.arg(x).arg(pixel.name())));
    }
}

void TestMainWindow::signOutSwitchesUser()
{
    ScriptedMessageBoxes boxes;
    m_window->openCollectorForm();
    QPointer<QMdiSubWindow> form = m_window->collectorWindow();
    QVERIFY(form);

    QString tag;
    int formsOpenMeanwhile = -1;
    bool listHidden = false;
    bool boxesEmpty = false;
    // Captures by reference: trigger() below does not return until the modal dialog closes, so
    // these locals outlive the lambda's run.
    whenSignInDialogIsModal([&](LoginDialog *dialog) {
        tag = dialog->tag();
        // Counted while the dialog is up: the collector form was closed before the dialog
        // appeared.
        formsOpenMeanwhile = m_window->workspace()->subWindowList().size();
        auto *user = dialog->findChild<QLineEdit *>(u"TxtUser"_s);
        auto *password = dialog->findChild<QLineEdit *>(u"txtPassword"_s);
        listHidden = dialog->findChild<QListWidget *>(u"List1"_s)->isHidden();
        boxesEmpty = user->text().isEmpty() && password->text().isEmpty();
        user->setText(u"E01"_s);
        password->setText(u"pw1"_s);
        QTest::mouseClick(dialog->findChild<QPushButton *>(u"cmdOK"_s), Qt::LeftButton);
    });
    QAction *signOut = menuItem(m_window, u"注销"_s);
    QVERIFY(signOut);
    // Blocks in the dialog's event loop, where the queued lambda signs E01 in.
    signOut->trigger();

    // Opened in switch mode, with empty boxes and the list hidden.
    QCOMPARE(tag, u"切换"_s);
    QCOMPARE(formsOpenMeanwhile, 0);
    QVERIFY(listHidden);
    QVERIFY(boxesEmpty);

    QCOMPARE(currentSession().values(), SessionValues::e01());
    QCOMPARE(boxes.texts(), QStringList());
    QCOMPARE(boxes.programEnds, 0);
    QVERIFY(!QApplication::activeModalWidget());
    // The same main window stays, without the collector form.
    QCOMPARE(existingMainWindow(), m_window);
    QVERIFY(m_window->isVisible());
    QTRY_VERIFY(!form);
    QVERIFY(!m_window->collectorWindow());
    QCOMPARE(m_window->workspace()->subWindowList().size(), 0);
    // No second main window was created by signing in again.
    int mainWindows = 0;
    for (QWidget *top : QApplication::topLevelWidgets())
        mainWindows += qobject_cast<MainWindow *>(top) ? 1 : 0;
    QCOMPARE(mainWindows, 1);
}

void TestMainWindow::cancelAfterSignOutEndsTheProgram()
{
    ScriptedMessageBoxes boxes;
    bool cancelled = false;
    whenSignInDialogIsModal([&](LoginDialog *dialog) {
        QTest::mouseClick(dialog->findChild<QPushButton *>(u"cmdCancel"_s), Qt::LeftButton);
        cancelled = true;
    });
    m_window->signOut();

    QVERIFY(cancelled);
    QCOMPARE(boxes.programEnds, 1);
    QCOMPARE(boxes.texts(), QStringList());
    // Cancelling after a sign-out ends the program and leaves the earlier session untouched.
    QCOMPARE(currentSession().values(), earlierSession);
}

void TestMainWindow::missingBackgroundIsPlain()
{
    ScriptedMessageBoxes boxes;
    const QColor plain(212, 208, 200);
    // A path that does not exist gives a solid brush of the plain colour and no message.
    const QBrush brush = backgroundBrush(m_config.filePath(u"nowhere/MDI.BMP"_s), QSize(300, 200), plain);
    QCOMPARE(brush.style(), Qt::SolidPattern);
    QCOMPARE(brush.color(), plain);
    QVERIFY(brush.texture().isNull());
    QCOMPARE(boxes.texts(), QStringList());
}

void TestMainWindow::backgroundIsStretchedToTheArea()
{
    // A 2 x 2 picture: red, green on top; blue, white below.
    QImage picture(2, 2, QImage::Format_RGB32);
    picture.setPixelColor(0, 0, Qt::red);
    picture.setPixelColor(1, 0, Qt::green);
    picture.setPixelColor(0, 1, Qt::blue);
    picture.setPixelColor(1, 1, Qt::white);
    const QString path = m_config.filePath(u"MDI.BMP"_s);
    QVERIFY(picture.save(path, "BMP"));

    const QSize area(301, 117);
    // The picture is stretched to exactly the area size, 301 by 117 here.
    const QBrush brush = backgroundBrush(path, area, Qt::gray);
    QCOMPARE(brush.style(), Qt::TexturePattern);
    // The stretched picture can be held as an image or as a pixmap, and both are read.
    const QImage stretched = brush.textureImage().isNull() ? brush.texture().toImage() : brush.textureImage();
    QCOMPARE(stretched.size(), area);
    // Each corner keeps the colour of its quarter.
    QCOMPARE(stretched.pixelColor(0, 0), QColor(Qt::red));
    QCOMPARE(stretched.pixelColor(area.width() - 1, 0), QColor(Qt::green));
    QCOMPARE(stretched.pixelColor(0, area.height() - 1), QColor(Qt::blue));
    QCOMPARE(stretched.pixelColor(area.width() - 1, area.height() - 1), QColor(Qt::white));
}

void TestMainWindow::formLargerThanWorkspaceCanBeScrolled()
{
    // A small screen or a large scale: the workspace is smaller than the form.
    m_window->resize(700, 500);
    // Lets the resize settle before the form opens.
    QTest::qWait(20);
    m_window->openCollectorForm();
    QMdiSubWindow *form = m_window->collectorWindow();
    QVERIFY(form);
    QVERIFY(form->width() > m_window->workspace()->viewport()->width());
    QTRY_VERIFY(m_window->workspace()->horizontalScrollBar()->isVisible());
    QTRY_VERIFY(m_window->workspace()->verticalScrollBar()->isVisible());
    // Every part can be reached: the scroll range covers the form.
    QScrollBar *across = m_window->workspace()->horizontalScrollBar();
    // The scroll range plus the visible width covers the form's whole width, so every part can be
    // reached.
    QVERIFY(across->maximum() - across->minimum() + m_window->workspace()->viewport()->width() >= form->width());
    QVERIFY(form->pos().x() >= 0 || across->minimum() <= form->pos().x());
}

void TestMainWindow::menuBringsBackAMinimisedForm()
{
    m_window->openCollectorForm();
    QMdiSubWindow *form = m_window->collectorWindow();
    form->showMinimized();
    QTRY_VERIFY(form->isMinimized());
    // The menu action is found by its object name here.
    m_window->findChild<QAction *>(u"Parquell"_s)->trigger();
    QCOMPARE(m_window->collectorWindow(), form);
    // Triggering the menu restores the minimised form as well as activating it.
    QVERIFY(!form->isMinimized());
    QCOMPARE(m_window->workspace()->activeSubWindow(), form);
}

void TestMainWindow::reopensWhereItWasClosed()
{
    ScriptedMessageBoxes boxes;
    // Yes to the exit question, so close() goes through.
    boxes.answers = {true};
    m_window->setGeometry(40, 50, 700, 520);
    QTest::qWait(20);
    const QRect closedAt = m_window->geometry();
    QVERIFY(m_window->close());
    delete existingMainWindow();

    // A new window shows up with the size and position the closed one had; the settings it reads
    // lie in the temporary configuration home.
    MainWindow again;
    again.show();
    QVERIFY(QTest::qWaitForWindowExposed(&again));
    QCOMPARE(again.size(), closedAt.size());
    QCOMPARE(again.geometry().topLeft(), closedAt.topLeft());
}

// Every picture the windows draw, read as PNG without asking the image
// plugins: a picture that does not load would leave a window plain.
void TestMainWindow::embeddedPicturesLoad_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");
    QTest::newRow("sign-in background") << u":/images/login_background.png"_s << QSize(340, 227);
    QTest::newRow("sign-in button") << u":/images/button_login.png"_s << QSize(47, 21);
    QTest::newRow("cancel button") << u":/images/button_cancel.png"_s << QSize(49, 21);
    QTest::newRow("banner") << u":/images/banner.png"_s << QSize(1028, 54);
    QTest::newRow("editor background") << u":/images/editor_background.png"_s << QSize(388, 281);
    QTest::newRow("reset background") << u":/images/reset_background.png"_s << QSize(399, 282);
    QTest::newRow("close") << u":/images/close.png"_s << QSize(16, 16);
    QTest::newRow("close, hovered") << u":/images/close_hover.png"_s << QSize(16, 16);
    QTest::newRow("window icon") << u":/images/app_icon.png"_s << QSize(64, 64);
}

void TestMainWindow::embeddedPicturesLoad()
{
    QFETCH(QString, path);
    QFETCH(QSize, size);
    // embeddedPicture reads the resource as PNG directly.
    const QPixmap picture = embeddedPicture(path);
    QCOMPARE(picture.size(), size);
    // Not one flat colour: the picture's own pixels arrived.
    const QImage image = picture.toImage();
    // A flat picture fails both comparisons: its corner equals its centre and its bottom-right
    // equals its top middle.
    QVERIFY(image.pixel(0, 0) != image.pixel(size.width() / 2, size.height() / 2)
            || image.pixel(size.width() - 1, size.height() - 1) != image.pixel(size.width() / 2, 0));
}

// Same as the other test files: QTEST_MAIN creates the application object and runs the slots, and
// the moc include serves the Q_OBJECT class declared here.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
