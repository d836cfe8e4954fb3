// Measures what each user action costs against its floor, on generated SQLite
// databases. Prints one line per figure, "name: value (goal)", then a summary.
// Ratios are taken within one run, since absolute times vary between machines.
#include "BenchDatabase.h"
#include "BenchTools.h"
#include "DatabaseTestAccess.h"
#include "WireModel.h"

#include <QTest>

#include "collectors/CollectorForm.h"
#include "collectors/CollectorGrid.h"
#include "collectors/CollectorGridModel.h"
#include "collectors/EditorPanel.h"
#include "collectors/ImportReader.h"
#include "collectors/ImportRoster.h"
#include "collectors/ResetPanel.h"
#include "db/AccountNumbers.h"
#include "db/Database.h"
#include "session/MessageBoxes.h"
#include "session/Session.h"
#include "signin/CredentialCheck.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>

using namespace Qt::StringLiterals;

namespace {
using BenchTools::median;
using BenchTools::openDatabase;
using BenchTools::timeMs;

// Answers every question with Yes and remembers the last notice.
class YesMessageBoxes final : public MessageBoxes
{
public:
    // Text of the latest inform() call; saveNearFull compares it with the saved and exhaustion
    // notices to tell which outcome an add had.
    QString last;
    void inform(const QString &, const QString &text, Icon) override { last = text; }
    // Confirming everything lets a timed action go on without a dialog waiting for input.
    bool ask(const QString &, const QString &) override { return true; }
    bool askWithInformationIcon(const QString &, const QString &) override { return true; }
};

// One reported result; main counts the met flags for the summary line and the exit code.
struct Figure
{
    QString name;
    QString value;
    QString goal;
    bool met;
};
QList<Figure> figures;

// Flushes after each line so the figures already measured reach stdout even if a later benchmark
// hangs or crashes.
void report(const QString &name, const QString &value, const QString &goal, bool met)
{
    figures.append({name, value, goal, met});
    std::printf("%s: %s (%s)\n", qPrintable(name), qPrintable(value), qPrintable(goal));
    std::fflush(stdout);
}

void signInAs1001()
{
    // Employee, department, post and categories match the rows BenchDatabase::create seeds.
    currentSession().assign({u"1001"_s, u"张伟"_s, u"01"_s, u"物业一部"_s, u"0201"_s, u"物业经理"_s, u"02"_s,
                             u"物业部门"_s, u"02"_s, u"操作岗"_s});
}

// Matches the code followed by a space, so code 01 never matches an entry for 0101; returns -1
// when no row matches.
int officeRow(QListWidget *offices, const QString &code)
{
    for (int i = 0; i < offices->count(); ++i) {
        if (offices->item(i)->text().startsWith(code + u' '))
            return i;
    }
    return -1;
}

// A form loaded for 物业一部, ready to choose an office.
struct OpenForm
{
    CollectorForm form;
    QListWidget *offices = nullptr;
    OpenForm()
    {
        // Loads, shows and chooses department row 0, the seed's only department 01, then keeps the
        // office list found by its object name List1.
        form.load();
        form.show();
        form.departmentChosen(0);
        offices = form.findChild<QListWidget *>(u"List1"_s);
    }
    void choose(const QString &code)
    {
        // Clearing the row first makes the current row change every time, even when the same
        // office is already chosen.
        offices->setCurrentRow(-1);
        offices->setCurrentRow(officeRow(offices, code));
    }
};

// Returns the first number after `key` on its line of the Linux /proc/self/status, in kB, for
// example 123456 from "VmRSS:   123456 kB"; gives -1 when the file cannot be read or the key is
// missing.
long statusKb(const char *key)
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// 1. Listing 10,000 collectors against the bare query that reads them.
void gridTenThousand(const QString &path)
{
    OpenForm open;
    CollectorGrid *grid = open.form.grid();
    QList<double> listing, bare;
    // Seven runs; before each timed listing the form goes to 0103 and closes the editor, so
    // choosing 0102 is a real change every run.
    for (int run = 0; run < 7; ++run) {
        open.choose(u"0103"_s);
        open.form.closeEditor();
        // Timed as the office choice plus a synchronous repaint of the viewport, so drawing the
        // visible rows is counted.
        listing << timeMs([&] {
            open.choose(u"0102"_s);
            grid->viewport()->repaint();
        });
        bare << timeMs([&] {
            // Reads through the underlying Qt SQLite connection without the Database layer,
            // forward-only so rows are not cached.
            QSqlQuery query(DatabaseTestAccess::sqliteConnection(Database::shared()));
            query.setForwardOnly(true);
            query.prepare(u"Select * From 临停收费员 Where 管理处 = ?"_s);
            query.addBindValue(u"0102"_s);
            query.exec();
            // The floor: every row and column the grid shows, read and dropped.
            qsizetype characters = 0;
            while (query.next()) {
                // Nine columns turned into strings; the character total keeps the reads from being
                // dropped and shows an empty result.
                for (int column = 0; column < 9; ++column)
                    characters += query.value(column).toString().size();
            }
            if (characters == 0)
                std::fprintf(stderr, "bare query read nothing\n");
        });
    }
    // A wrong row count only warns; the ratio is still reported.
    if (open.form.gridModel()->rowCount() != 10000)
        std::fprintf(stderr, "grid holds %d rows\n", open.form.gridModel()->rowCount());
    // Ratio of medians; for example listing 45 ms over bare 18 ms gives 2.50, within the goal of
    // 3.
    const double ratio = median(listing) / median(bare);
    report(u"grid_10k_ratio"_s,
           u"%1 (listing %2 ms, bare query %3 ms)"_s.arg(ratio, 0, 'f', 2)
               .arg(median(listing), 0, 'f', 1)
               .arg(median(bare), 0, 'f', 1),
           u"≤ 3"_s, ratio <= 3.0);
    Q_UNUSED(path);
}

// One add through the form on office 0103; returns the statements and time.
QPair<qint64, double> addOne(YesMessageBoxes &boxes)
{
    // A fresh form each call, so every add starts the same way: office 0103 chosen, add panel
    // open, name field Text1(1) filled.
    OpenForm open;
    open.choose(u"0103"_s);
    open.form.addClicked();
    open.form.findChild<QLineEdit *>(u"Text1(1)"_s)->setText(u"新收费员"_s);
    // statementCount is read right before and after the save, so only the save's statements are
    // counted.
    const qint64 before = Database::shared().statementCount();
    const double ms = timeMs([&] { open.form.saveClicked(); });
    Q_UNUSED(boxes);
    return {Database::shared().statementCount() - before, ms};
}

// 2. Adding when the accounts are nearly all taken, and when all are.
void saveNearFull(const QString &dir, YesMessageBoxes &boxes)
{
    // Its own file without the large office, so the only collectors are 0103's three plus the
    // filler.
    const QString path = dir + u"/accounts.db"_s;
    BenchDatabase::create(path, false);
    if (!openDatabase(path))
        return;
    // Deletes by the added name because the account the save picks is not known here.
    auto removeAdded = [] {
        DbError error;
        Database::shared().execute(u"Delete From 临停收费员 Where 姓名 = ?"_s, {u"新收费员"_s}, &error);
    };

    // Only the save is timed; filling and emptying the table is not.
    qint64 statements = 0;
    // Each call fills all but one account, adds, then removes the new row and the filler, so every
    // sample starts from the same table; statements keeps the largest count seen.
    const auto nearFullAdd = [&] {
        BenchDatabase::takeAccounts(path, 1);
        const auto [count, ms] = addOne(boxes);
        statements = std::max(statements, count);
        // Any other notice only goes to stderr; the sample still counts.
        if (boxes.last != u"POS机收费员已保存！"_s)
            std::fprintf(stderr, "near-full add said: %s\n", qPrintable(boxes.last));
        removeAdded();
        BenchDatabase::clearCollectors(path);
        return ms;
    };
    const auto emptyAdd = [&] {
        const double ms = addOne(boxes).second;
        removeAdded();
        return ms;
    };
    // Nine samples of a near-full add against an add on an almost empty table, so the ratio shows
    // how much scarce free accounts slow a save.
    const BenchTools::Comparison c = BenchTools::compare(nearFullAdd, emptyAdd, 9);
    report(u"save_near_full_statements"_s, QString::number(statements), u"≤ 4"_s, statements <= 4);
    const double ratio = c.ratio;
    report(u"save_near_full_ratio"_s, c.text(u"near full"_s, u"empty"_s), u"≤ 2"_s, ratio <= 2.0);

    BenchDatabase::clearCollectors(path);
    // Takes every account 0001..9999, so the next add finds none free.
    BenchDatabase::takeAccounts(path, 0);
    const double fullMs = addOne(boxes).second;
    // The add counts as refused only if the last notice is exactly the exhaustion message.
    const bool refused = boxes.last == u"登录账号0001至9999已全部使用，无法新增POS机收费员！"_s;
    report(u"save_full_ms"_s, u"%1 ms, %2"_s.arg(fullMs, 0, 'f', 2).arg(refused ? u"exhaustion message"_s : boxes.last),
           u"message at once, < 100 ms"_s, refused && fullMs < 100);
}

// 3. What each user action costs: statements on SQLite, round trips on the
// SQL Server client stack (counted by the TDS wire model, one per request).
void costPerAction(const QString &dir, const QString &prefix, bool overTheWire)
{
    // Each prefix gets its own freshly created file, so the SQLite and wire runs start from the
    // same data.
    const QString path = dir + u"/actions-"_s + prefix + u".db"_s;
    BenchDatabase::create(path);
    std::unique_ptr<WireModel> model;
    QString connection = u"Provider=SQLite;Data Source="_s + path;
    // Over the wire, Database connects through the WireModel's connection string and the model
    // counts requests; if it is not listening, one failed figure is reported and the rest skipped.
    if (overTheWire) {
        model = std::make_unique<WireModel>(path);
        if (!model->isListening()) {
            std::fprintf(stderr, "wire model: %s\n", qPrintable(model->problem()));
            report(prefix + u"_wire_model"_s, u"not started"_s, u"starts"_s, false);
            return;
        }
        connection = model->connectionString();
    }
    DbError error;
    if (!Database::shared().open(connection, &error)) {
        std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(connection), qPrintable(error.description));
        report(prefix + u"_open"_s, u"failed"_s, u"opens"_s, false);
        return;
    }
    Database &db = Database::shared();
    // Difference in model requests or, without a model, in statements issued through Database,
    // across one action.
    auto count = [&](const std::function<void()> &action) {
        const qint64 before = model ? model->requestCount() : db.statementCount();
        action();
        return (model ? model->requestCount() : db.statementCount()) - before;
    };

    CollectorForm form;
    const qint64 load = count([&] { form.load(); });
    form.show();
    const qint64 department = count([&] { form.departmentChosen(0); });
    auto *offices = form.findChild<QListWidget *>(u"List1"_s);
    // Chosen by setCurrentRow here and by a real mouse click below; both have a goal of one.
    const qint64 office = count([&] { offices->setCurrentRow(officeRow(offices, u"0103"_s)); });
    // A real click: a mouse press and a release on another office's row,
    // then back on the first.
    auto mouseClick = [&](const QString &code) {
        const QPoint at = offices->visualItemRect(offices->item(officeRow(offices, code))).center();
        QTest::mousePress(offices->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(offices->viewport(), Qt::LeftButton, {}, at);
    };
    // Only the click on empty office 0101 is counted; the click back to 0103 is not, so the later
    // grid actions apply to 0103's row 0.
    const qint64 officeClick = count([&] { mouseClick(u"0101"_s); });
    mouseClick(u"0103"_s);
    // The same status cell is clicked twice, counted first as terminate and then as restore.
    const qint64 terminate = count([&] { form.gridClicked(0, CollectorGridModel::StatusAction); });
    const qint64 restore = count([&] { form.gridClicked(0, CollectorGridModel::StatusAction); });
    // Opens the reset panel on row 0 and fills Text2(3) before the counted resetClicked.
    form.gridClicked(0, CollectorGridModel::ResetAction);
    form.findChild<QLineEdit *>(u"Text2(3)"_s)->setText(u"9999"_s);
    const qint64 reset = count([&] { form.resetClicked(); });
    form.addClicked();
    form.findChild<QLineEdit *>(u"Text1(1)"_s)->setText(u"新收费员"_s);
    const qint64 add = count([&] { form.saveClicked(); });
    // Selects and double-clicks row 0's index cell before the rename is saved and counted.
    form.gridClicked(0, CollectorGridModel::Index);
    form.gridDoubleClicked(0, CollectorGridModel::Index);
    form.findChild<QLineEdit *>(u"Text1(1)"_s)->setText(u"改名"_s);
    const qint64 edit = count([&] { form.saveClicked(); });

    // The connection string reaches the sign-in check through PARQUELL_CONNECTION, set for this
    // call only and removed right after.
    qputenv("PARQUELL_CONNECTION", connection.toUtf8());
    CredentialOutcome outcome;
    // The seed gives employee 1001 with password 123456 exactly one post; any other outcome only
    // warns.
    const qint64 signIn = count([&] { outcome = checkCredentials(u"1001"_s, u"123456"_s); });
    if (outcome.kind != CredentialOutcome::Kind::Posts || outcome.posts.size() != 1)
        std::fprintf(stderr, "sign-in did not find one post\n");
    qunsetenv("PARQUELL_CONNECTION");

    // Adds: one statement when a candidate is free, one more when the table
    // is nearly full; the insert checks the account itself.
    report(prefix + u"_form_load"_s, QString::number(load), u"no goal"_s, true);
    report(prefix + u"_department_choice"_s, QString::number(department), u"no goal"_s, true);
    report(prefix + u"_office_choice"_s, QString::number(office), u"1"_s, office == 1);
    report(prefix + u"_office_click"_s, QString::number(officeClick), u"1"_s, officeClick == 1);
    report(prefix + u"_terminate"_s, QString::number(terminate), u"1"_s, terminate == 1);
    report(prefix + u"_restore"_s, QString::number(restore), u"1"_s, restore == 1);
    report(prefix + u"_reset"_s, QString::number(reset), u"1"_s, reset == 1);
    report(prefix + u"_add"_s, QString::number(add), u"≤ 3"_s, add <= 3);
    report(prefix + u"_edit"_s, QString::number(edit), u"≤ 3"_s, edit <= 3);
    report(prefix + u"_sign_in_one_post"_s, QString::number(signIn), u"no goal"_s, true);
}

// 200 collectors as a clerk pastes them: names, identity numbers, sexes.
QString twoHundredPasted()
{
    // The check character is taken from `checks` at the weighted sum of the first 17 digits modulo
    // 11.
    static const int weights[] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
    static const char checks[] = "10X98765432";
    QString text = u"姓名\t身份证\t性别\t口令\n"_s;
    for (int i = 0; i < 200; ++i) {
        // A fixed 14-digit prefix and the serial 100 + i, three digits for every i below 200, give
        // 17 digits.
        const QString first17 = u"11010519900307"_s + QString::number(100 + i);
        int sum = 0;
        for (int k = 0; k < 17; ++k)
            sum += first17.at(k).digitValue() * weights[k];
        // Odd serials are marked 男 and even ones 女; for example i = 0 gives serial 100, so row 0
        // is 女. Passwords run 1000..1199.
        const bool male = (100 + i) % 2 == 1;
        text += u"员%1\t%2%3\t%4\t%5\n"_s.arg(i)
                    .arg(first17)
                    .arg(QChar::fromLatin1(checks[sum % 11]))
                    .arg(male ? u"男"_s : u"女"_s)
                    .arg(1000 + i);
    }
    return text;
}

// 5. Importing 200 collectors: round trips on the SQL Server client stack
// (reading the list's checks and the import), and on SQLite the import
// against a bare 200-row INSERT in one transaction.
void importTwoHundred(const QString &dir)
{
    const QString wirePath = dir + u"/import-wire.db"_s;
    BenchDatabase::create(wirePath, false);
    {
        // The model lives only in this block, and the shared connection is closed before it is
        // destroyed.
        WireModel model(wirePath);
        DbError error;
        if (!model.isListening() || !Database::shared().open(model.connectionString(), &error)) {
            report(u"round_trips_import_200"_s, u"wire model not started"_s, u"≤ 6"_s, false);
        } else {
            const qint64 before = model.requestCount();
            ImportRoster roster(Database::shared(), u"0101"_s);
            roster.load(ImportReader::fromPaste(twoHundredPasted()));
            CollectorStore store(Database::shared());
            // The counted trips cover the roster's construction, its load and the import; the
            // figure is met only if all 200 rows were added in at most 6 trips.
            const BatchAddResult result = roster.importChecked(store);
            const qint64 trips = model.requestCount() - before;
            const bool all = result.outcome == BatchAddResult::Outcome::Added && result.addedCount() == 200;
            report(u"round_trips_import_200"_s, u"%1 (%2 of 200 added)"_s.arg(trips).arg(result.addedCount()), u"≤ 6"_s,
                   all && trips <= 6);
        }
        Database::shared().close();
    }

    const QString path = dir + u"/import.db"_s;
    BenchDatabase::create(path, false);
    if (!openDatabase(path))
        return;
    // On a plain SQLite file, only CollectorStore::addMany is timed against one multi-row insert
    // of the same 200 rows.
    ImportRoster roster(Database::shared(), u"0101"_s);
    roster.load(ImportReader::fromPaste(twoHundredPasted()));
    QList<NewCollector> rows;
    for (int i = 0; i < roster.size(); ++i)
        rows.append({roster.row(i).name, roster.row(i).idNumber, u"M"_s, roster.row(i).password});
    auto removeImported = [] {
        DbError error;
        Database::shared().execute(u"Delete From 临停收费员 Where 管理处 = ?"_s, {u"0101"_s}, &error);
    };
    QString bareSql = u"Insert Into 临停收费员 (管理处, 登录账号, 姓名, 身份证, 性别, 登录口令) Values "_s;
    QVariantList bareValues;
    for (int i = 0; i < rows.size(); ++i) {
        bareSql += i == 0 ? u"(?, ?, ?, ?, ?, ?)"_s : u", (?, ?, ?, ?, ?, ?)"_s;
        // The bare rows use accounts 5000..5199 from AccountNumbers::text; office 0101 is emptied
        // after each side, so runs never collide.
        bareValues << u"0101"_s << AccountNumbers::text(5000 + i) << rows.at(i).name << rows.at(i).idNumber
                   << rows.at(i).sex << rows.at(i).password;
    }
    // Prepared once, as the store keeps its statements prepared.
    QSqlQuery bare(DatabaseTestAccess::sqliteConnection(Database::shared()));
    bare.prepare(bareSql);
    QSqlQuery begin(DatabaseTestAccess::sqliteConnection(Database::shared()));
    begin.prepare(u"BEGIN IMMEDIATE"_s);
    QSqlQuery commit(DatabaseTestAccess::sqliteConnection(Database::shared()));
    commit.prepare(u"COMMIT"_s);
    // BEGIN IMMEDIATE and COMMIT wrap the single insert, one transaction per batch.
    auto bareInsert = [&] {
        begin.exec();
        for (int i = 0; i < bareValues.size(); ++i)
            bare.bindValue(i, bareValues.at(i));
        if (!bare.exec())
            std::fprintf(stderr, "bare insert failed\n");
        commit.exec();
    };
    CollectorStore store(Database::shared());
    bool allAdded = true;
    // Each side times its insert alone; emptying the office again is set-up.
    auto importSide = [&] {
        BatchAddResult result;
        const double ms = timeMs([&] { result = store.addMany(u"0101"_s, rows); });
        // Once any sample adds fewer than 200 rows, allAdded stays false.
        allAdded = allAdded && result.addedCount() == 200;
        removeImported();
        return ms;
    };
    auto bareSide = [&] {
        const double ms = timeMs(bareInsert);
        removeImported();
        return ms;
    };
    // Default 15 samples of at least 50 ms each.
    const BenchTools::Comparison c = BenchTools::compare(importSide, bareSide);
    report(u"import_200_ratio"_s, c.text(u"import"_s, u"bare insert"_s), u"≤ 3"_s, allAdded && c.ratio <= 3.0);
}

// Wall time from start to exit of a child process; a run longer than 60 s is killed and gives -1.
double runProcessMs(const QString &program, const QStringList &arguments, const QProcessEnvironment &env)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProgram(program);
    process.setArguments(arguments);
    QElapsedTimer timer;
    timer.start();
    process.start();
    if (!process.waitForFinished(60000)) {
        process.kill();
        return -1;
    }
    return timer.nsecsElapsed() / 1e6;
}

// 4. Start-up to the sign-in dialog against a bare Qt window.
void startupRatio(const QString &dir)
{
    const QString path = dir + u"/startup.db"_s;
    BenchDatabase::create(path);
    const QString binDir = QCoreApplication::applicationDirPath();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    env.insert(u"PARQUELL_QUIT_AFTER_SHOW"_s, u"1"_s);
    env.insert(u"PARQUELL_CONNECTION"_s, u"Provider=SQLite;Data Source="_s + path);
    // Both programs get the same environment (offscreen platform, quit-after-show flag, SQLite
    // connection); 11 samples, each launching a program as often as 200 ms of runs takes.
    const BenchTools::Comparison c
        = BenchTools::compare([&] { return runProcessMs(binDir + u"/parquell"_s, {}, env); },
                              [&] { return runProcessMs(binDir + u"/parquell-bench-bare"_s, {}, env); }, 11, 200);
    report(u"startup_ratio"_s, c.text(u"program"_s, u"bare window"_s), u"≤ 1.5"_s, c.ratio <= 1.5);
}

// 5. Memory for the listed 10,000 collectors, measured in a child process.
int memoryChild(const QString &path)
{
    // Runs only in the child started with --memory-child, so its resident memory excludes the
    // parent's earlier benchmarks.
    if (!openDatabase(path))
        return 1;
    signInAs1001();
    YesMessageBoxes boxes;
    setMessageBoxes(&boxes);
    long baseline = 0;
    {
        OpenForm open;
        open.choose(u"0101"_s); // no collectors: the add panel opens
        QCoreApplication::processEvents();
        // Baseline RSS is taken with the empty office shown and pending events processed; VmHWM,
        // the peak, is read after listing 0102 and repainting.
        baseline = statusKb("VmRSS:");
        open.form.closeEditor();
        open.choose(u"0102"_s);
        open.form.grid()->viewport()->repaint();
        QCoreApplication::processEvents();
        // Prints baseline and peak in kB on one line; memoryTenThousand parses these two numbers.
        std::printf("%ld %ld\n", baseline, statusKb("VmHWM:"));
    }
    return 0;
}

void memoryTenThousand(const QString &dir)
{
    const QString path = dir + u"/memory.db"_s;
    BenchDatabase::create(path);
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {u"--memory-child"_s, path});
    // Output is read after waiting up to 120 s; missing numbers parse as 0, and a baseline of 0
    // fails the figure.
    child.waitForFinished(120000);
    const QList<QByteArray> numbers = child.readAllStandardOutput().trimmed().split(' ');
    const long baseline = numbers.value(0).toLong();
    const long peak = numbers.value(1).toLong();
    // Peak minus baseline in kB over 1024; for example 210,000 − 190,000 kB is about 19.5 MB.
    const double mb = (peak - baseline) / 1024.0;
    report(u"memory_10k"_s,
           u"%1 MB (peak %2 MB, empty office %3 MB)"_s.arg(mb, 0, 'f', 1)
               .arg(peak / 1024.0, 0, 'f', 1)
               .arg(baseline / 1024.0, 0, 'f', 1),
           u"≤ 20 MB"_s, baseline > 0 && mb <= 20.0);
}

} // namespace

int main(int argc, char *argv[])
{
    // Uses the offscreen platform unless one is set, so no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    // The same binary acts as the memory child when its first argument asks for it, before any of
    // the parent's set-up.
    if (args.value(1) == u"--memory-child"_s)
        return memoryChild(args.value(2));

    // All generated files live here, and the directory is removed when it goes out of scope.
    QTemporaryDir dir;
    YesMessageBoxes boxes;
    setMessageBoxes(&boxes);
    signInAs1001();

    // grid.db, with the large office, is the shared connection for the grid figure; later
    // benchmarks open their own files.
    const QString main = dir.filePath(u"grid.db"_s);
    BenchDatabase::create(main);
    if (!openDatabase(main))
        return 1;
    gridTenThousand(main);
    saveNearFull(dir.path(), boxes);
    // The session is assigned before each costPerAction run, so both runs start from the same
    // session.
    signInAs1001();
    costPerAction(dir.path(), u"statements"_s, false);
    signInAs1001(); // signing in above cleared the session
    costPerAction(dir.path(), u"round_trips"_s, true);
    importTwoHundred(dir.path());
    startupRatio(dir.path());
    memoryTenThousand(dir.path());

    const qsizetype met = std::count_if(figures.cbegin(), figures.cend(), [](const Figure &f) { return f.met; });
    std::printf("summary: %lld of %lld figures meet their goals\n", qlonglong(met), qlonglong(figures.size()));
    // Exits 0 only when every reported figure met its goal.
    return met == figures.size() ? 0 : 1;
}
