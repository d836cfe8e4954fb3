// Measures the roster tools against their floor on generated SQLite
// databases: a search over 9,999 collectors, and exporting an office of
// 10,000 collectors to CSV, each against the bare query that reads the same
// rows. Prints "name: value (goal)" lines; exits 1 when a goal is missed.
#include "BenchDatabase.h"
#include "BenchTools.h"
#include "DatabaseTestAccess.h"

#include "collectors/CollectorQueries.h"
#include "collectors/RosterExport.h"
#include "collectors/RosterPrint.h"
#include "db/Database.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QSqlDatabase>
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

bool allMet = true;

void report(const QString &name, double ratio, double actionMs, double bareMs, const QString &action, double goal)
{
    const bool met = ratio <= goal;
    allMet = allMet && met;
    std::printf("%s: %s (≤ %s)\n", qPrintable(name),
                qPrintable(u"%1 (%2 %3 ms, bare query %4 ms)"_s.arg(ratio, 0, 'f', 2)
                               .arg(action)
                               .arg(actionMs, 0, 'f', 1)
                               .arg(bareMs, 0, 'f', 1)),
                qPrintable(QString::number(goal)));
    std::fflush(stdout);
}

// Runs a statement on the shared connection with QSqlQuery alone and reads
// every column of every row without keeping anything: the floor.
void bareQuery(const QString &sql, const QVariantList &values, int columns)
{
    QSqlQuery query(DatabaseTestAccess::sqliteConnection(Database::shared()));
    query.setForwardOnly(true);
    query.prepare(sql);
    for (const QVariant &value : values)
        query.addBindValue(value);
    query.exec();
    qsizetype characters = 0;
    while (query.next()) {
        for (int column = 0; column < columns; ++column)
            characters += query.value(column).toString().size();
    }
    if (characters == 0)
        std::fprintf(stderr, "bare query read nothing\n");
}

// 1. A search over 9,999 collectors: accounts 0001..9999 in one office.
void searchRatio(const QString &dir)
{
    const QString path = dir + u"/search.db"_s;
    BenchDatabase::create(path, false);
    BenchDatabase::takeAccounts(path, 0);
    {
        QSqlDatabase setup = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"roster-setup"_s);
        setup.setDatabaseName(path);
        setup.open();
        QSqlQuery query(setup);
        query.exec(u"INSERT INTO 设置管理处 (GYD_DH, Gyd_name, 对应部门代号) VALUES ('9999', '大收费处', '01')"_s);
        query.exec(u"UPDATE 临停收费员 SET 姓名 = '收费员' || 登录账号,"
                   u" 身份证 = '1101051949' || 登录账号 || '002X' WHERE 管理处 = '9999'"_s);
        setup.close();
    }
    QSqlDatabase::removeDatabase(u"roster-setup"_s);
    if (!openDatabase(path))
        return;

    CollectorQueries queries(Database::shared());
    // "12" starts 111 accounts and sits inside as many names and identity
    // numbers: the whole table is scanned and 200 rows come back.
    const QString text = u"12"_s;
    const QString pattern = SqlDialect::escapeLike(text);
    const QString sql
        = u"Select o.对应部门代号, d.职能部门名称, o.GYD_DH, o.Gyd_name, c.ID, c.登录账号, c.姓名, c.身份证, c.性别,"
          u" c.终止日期, c.终止人"
          u" From 临停收费员 c"
          u" Inner Join 设置管理处 o On o.GYD_DH = c.管理处"
          u" Left Join 职能部门new d On d.职能部门编号 = o.对应部门代号"
          u" Where (c.登录账号 Like ? Escape '!' Or c.姓名 Like ? Escape '!' Or c.身份证 Like ? Escape '!')"
          u" Order By Case When c.终止日期 Is Not Null Then 1 End, length(rtrim(o.对应部门代号)), o.对应部门代号,"
          u" length(rtrim(o.GYD_DH)), o.GYD_DH, c.登录账号, c.ID Limit ?"_s;
    const QVariantList values{pattern + u'%', u'%' + pattern + u'%', u'%' + pattern + u'%',
                              CollectorQueries::shownResults + 1};

    QList<double> search, bare;
    int found = 0;
    for (int run = 0; run < 9; ++run) {
        search << timeMs([&] {
            QList<CollectorHit> hits;
            bool more = false;
            DbError error;
            queries.search(text, true, QString(), CollectorQueries::shownResults, &hits, &more, &error);
            found = int(hits.size());
        });
        bare << timeMs([&] { bareQuery(sql, values, 11); });
    }
    if (found != CollectorQueries::shownResults)
        std::fprintf(stderr, "search found %d rows\n", found);
    report(u"search_ratio"_s, median(search) / median(bare), median(search), median(bare), u"search"_s, 2);
}

// 2. Exporting an office of 10,000 collectors: reading the roster and
// writing the file, against the bare query of the same rows.
void exportRatio(const QString &dir)
{
    const QString path = dir + u"/export.db"_s;
    BenchDatabase::create(path, true);
    if (!openDatabase(path))
        return;
    CollectorQueries queries(Database::shared());
    const QString file = dir + u"/roster.csv"_s;

    QList<double> exporting, bare;
    qsizetype rows = 0;
    for (int run = 0; run < 7; ++run) {
        exporting << timeMs([&] {
            QList<Collector> lines;
            DbError error;
            queries.loadCollectors(u"0102"_s, false, &lines, &error);
            QString failure;
            if (!RosterExport::write(file, lines, false, &failure))
                std::fprintf(stderr, "%s\n", qPrintable(failure));
            rows = lines.size();
        });
        bare << timeMs([&] { bareQuery(u"Select * From 临停收费员 Where 管理处 = ?"_s, {u"0102"_s}, 9); });
    }
    if (rows != 10000)
        std::fprintf(stderr, "exported %lld rows\n", qlonglong(rows));
    report(u"export_10k_ratio"_s, median(exporting) / median(bare), median(exporting), median(bare), u"export"_s, 3);
}

// 3. Printing grows with the rows, not with their square: a 10,000-row
// roster to PDF against a 1,000-row one (linear would be 10).
RosterPrint::Roster printRoster(int count)
{
    RosterPrint::Roster roster;
    roster.officeName = u"一管理处"_s;
    roster.date = QDate(2025, 6, 1);
    for (int i = 1; i <= count; ++i) {
        Collector line;
        line.account = QString::asprintf("%04d", i % 10000);
        line.name = u"收费员%1"_s.arg(i);
        line.idNumber = u"11010519491231002X"_s;
        line.sex = i % 2 ? u"M"_s : u"F"_s;
        line.sexIsNull = false;
        line.terminated = i % 10 == 0;
        if (line.terminated) {
            line.terminatedAt = QDateTime(QDate(2025, 5, 6), QTime(9, 30));
            line.terminatedBy = u"张伟"_s;
        }
        roster.rows << line;
    }
    return roster;
}

void printScaling(const QString &dir)
{
    const RosterPrint::Roster small = printRoster(1000);
    const RosterPrint::Roster large = printRoster(10000);
    const QString file = dir + u"/roster.pdf"_s;
    const auto print = [&](const RosterPrint::Roster &roster) {
        QString failure;
        if (!RosterPrint::renderPdf(file, roster, &failure))
            std::fprintf(stderr, "%s\n", qPrintable(failure));
    };
    QList<double> smallMs, largeMs;
    for (int run = 0; run < 3; ++run) {
        smallMs << timeMs([&] { print(small); });
        largeMs << timeMs([&] { print(large); });
    }
    const double ratio = median(largeMs) / median(smallMs);
    const double goal = 12;
    allMet = allMet && ratio <= goal;
    std::printf("print_scaling: %s (≤ %s)\n",
                qPrintable(u"%1 (10,000 rows %2 ms, 1,000 rows %3 ms)"_s.arg(ratio, 0, 'f', 2)
                               .arg(median(largeMs), 0, 'f', 1)
                               .arg(median(smallMs), 0, 'f', 1)),
                qPrintable(QString::number(goal)));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    // Printing needs fonts, so a GUI application; no screen is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    searchRatio(dir.path());
    exportRatio(dir.path());
    printScaling(dir.path());
    std::printf("roster goals: %s\n", allMet ? "all met" : "missed");
    return allMet ? 0 : 1;
}
