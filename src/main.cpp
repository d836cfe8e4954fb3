#include "db/DatabaseCheck.h"
#include "mainwindow/MainWindow.h"
#include "parquell_version.h"
#include "session/CommandLineMode.h"
#include "session/DbSettings.h"
#include "session/HandOffIntake.h"
#include "session/StartUp.h"
#include "session/platform/CommandLineSecret.h"
#include "session/platform/ParentConsole.h"
#include "session/platform/RawCommandLine.h"
#include "signin/LoginDialog.h"
#include "ui/BusyFeedback.h"
#include "ui/DialogMessageBoxes.h"
#include "ui/UiFont.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QLibraryInfo>
#include <QTextStream>
#include <QTimer>
#include <QTranslator>

using namespace Qt::StringLiterals;

namespace {

// --help, --version and --check-database: no display needed.
int runCommandLineTask(int argc, char *argv[], const QStringList &arguments)
{
    const bool console = attachParentConsole();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"parquell"_s);
    QCoreApplication::setApplicationVersion(QStringLiteral(PARQUELL_VERSION_STRING));
    // The option descriptions Qt writes itself, in Chinese too.
    QTranslator qtTranslation;
    if (qtTranslation.load(QLocale(QLocale::Chinese, QLocale::China), u"qtbase"_s, u"_"_s,
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtTranslation);
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (console) {
        // A console shows its own code page, the system's on a Chinese Windows.
        out.setEncoding(QStringConverter::System);
        err.setEncoding(QStringConverter::System);
    }

    QCommandLineParser parser;
    parser.setApplicationDescription(u"Parquell：临停收费员管理"_s);
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption check(u"check-database"_s, u"检查数据库能否供本程序使用（只读，不写入任何内容）。"
                                                        u"不给连接字符串时，使用程序自己的连接设置。"_s);
    parser.addOption(check);
    parser.addPositionalArgument(u"连接字符串"_s, u"要检查的连接字符串（可选，仅用于 --check-database）"_s,
                                 u"[连接字符串]"_s);

    if (!parser.parse(arguments)) {
        err << parser.errorText() << '\n' << parser.helpText();
        return 2;
    }
    if (parser.isSet(help)) {
        out << parser.helpText();
        return 0;
    }
    if (parser.isSet(version)) {
        out << "parquell " << PARQUELL_VERSION_STRING << '\n';
        return 0;
    }
    if (!parser.isSet(check) || parser.positionalArguments().size() > 1) {
        err << u"用法错误。"_s << '\n' << parser.helpText();
        return 2;
    }

    const QStringList given = parser.positionalArguments();
    // Held in the program's own strings now: the connection string's
    // password leaves the process's visible command line.
    hideCheckDatabaseSecret(argc, argv);
    const DatabaseCheck::Report report = DatabaseCheck::run(given.isEmpty() ? signInConnectionString() : given.first());
    for (const DatabaseCheck::Line &line : report.lines) {
        const char16_t *mark = line.level == DatabaseCheck::Level::Ok     ? u"[正常] "
                               : line.level == DatabaseCheck::Level::Note ? u"[提示] "
                                                                          : u"[错误] ";
        out << QString::fromUtf16(mark) << line.text << '\n';
    }
    if (report.canWork) {
        out << u"结论：本程序可以使用这个数据库。"_s << '\n';
        return 0;
    }
    out << u"结论：本程序不能使用这个数据库，原因："_s << report.problems().join(u"；"_s) << '\n';
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    // Options only when the first argument looks like one; the launcher's
    // hand-off is never read as options.
    const QStringList arguments = programArguments(argc, argv);
    if (arguments.size() > 1 && isCommandLineTask(arguments.at(1)))
        return runCommandLineTask(argc, argv, arguments);

    QApplication app(argc, argv);
    QApplication::setApplicationName(u"Parquell"_s);
    QApplication::setApplicationVersion(QStringLiteral(PARQUELL_VERSION_STRING));
    QApplication::setFont(uiFont());

    // Take the hand-off into the program's own string, then blank its
    // connection part (password included) from the visible arguments.
    const QString commandLine = takeCommandLine(argc, argv);

    // Standard buttons read 是/否/确定 as users of the suite expect.
    QTranslator qtTranslation;
    if (qtTranslation.load(QLocale(QLocale::Chinese, QLocale::China), u"qtbase"_s, u"_"_s,
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslation);

    DialogMessageBoxes boxes;
    setMessageBoxes(&boxes);
    BusyFeedback::install();

    // The hand-off is taken at this first start only; signing out later
    // always shows the interactive dialog.
    if (runStartUp(commandLine) == StartUpOutcome::MainWindow) {
        showMainWindow();
    } else {
        auto *login = new LoginDialog(LoginDialog::Mode::StartUp);
        login->setAttribute(Qt::WA_DeleteOnClose);
        openMainWindowOnSignIn(login);
        login->show();
    }
    // For start-up measurements: end as soon as the first window is shown.
    if (!qEnvironmentVariableIsEmpty("PARQUELL_QUIT_AFTER_SHOW"))
        QTimer::singleShot(0, &app, &QApplication::quit);
    return app.exec();
}
