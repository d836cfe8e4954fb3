#include "mainwindow/DialogMessageBoxes.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/UiFont.h"
#include "session/LaunchHandOff.h"
#include "session/StartUp.h"
#include "signin/LoginDialog.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTimer>
#include <QTranslator>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(u"Parquell"_s);
    QApplication::setApplicationVersion(u"1.0.0"_s);
    QApplication::setFont(uiFont());

    // Standard buttons read 是/否/确定 as users of the suite expect.
    QTranslator qtTranslation;
    if (qtTranslation.load(QLocale(QLocale::Chinese, QLocale::China), u"qtbase"_s, u"_"_s,
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslation);

    DialogMessageBoxes boxes;
    setMessageBoxes(&boxes);

    // The hand-off is taken at this first start only; signing out later
    // always shows the interactive dialog.
    if (runStartUp(commandLineText(QApplication::arguments())) == StartUpOutcome::MainWindow) {
        showMainWindow();
    } else {
        auto *login = new LoginDialog(LoginDialog::Mode::StartUp);
        login->setAttribute(Qt::WA_DeleteOnClose);
        login->show();
    }
    // For start-up measurements: end as soon as the first window is shown.
    if (!qEnvironmentVariableIsEmpty("PARQUELL_QUIT_AFTER_SHOW"))
        QTimer::singleShot(0, &app, &QApplication::quit);
    return app.exec();
}
