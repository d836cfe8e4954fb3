// One workstation terminating and restoring the same collector over and over
// through the program's own store, so that a test can run two at once.
//
// Usage: parquell_workstation <sqlite file> <collector ID> <rounds>
// Prints "terminated=T restored=R not_applied=N failed=F": how many of its
// writes were applied, and how many found the row already changed.

#include "collectors/CollectorStore.h"
#include "db/Database.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QStringList>
#include <QTextStream>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 4) {
        err << "usage: parquell_workstation <sqlite file> <collector ID> <rounds>\n";
        return 2;
    }
    DbError error;
    if (!Database::shared().open(u"Provider=SQLite;Data Source="_s + args.at(1), &error)) {
        err << "cannot open: " << error.description << '\n';
        return 3;
    }
    const qint64 id = args.at(2).toLongLong();
    const int rounds = args.at(3).toInt();
    const QString who = u"工作站%1"_s.arg(QCoreApplication::applicationPid());

    CollectorStore store(Database::shared());
    // The row as a grid would have read it: the writes match ID and account.
    Collector row;
    row.id = id;
    bool found = false;
    Database::shared().read(
        u"Select 登录账号 From 临停收费员 Where ID = ?"_s, {id},
        [&](const SqlRow &stored) {
            row.account = stored.text(0);
            row.accountIsNull = stored.isNull(0);
            found = true;
            return false;
        },
        &error);
    if (!found) {
        err << "no collector " << id << '\n';
        return 3;
    }
    int terminated = 0, restored = 0, notApplied = 0, failed = 0;
    auto count = [&](WriteOutcome outcome, int &written) {
        switch (outcome) {
        case WriteOutcome::Written:
            ++written;
            break;
        case WriteOutcome::NotWritten:
            ++notApplied;
            break;
        case WriteOutcome::Failed:
        case WriteOutcome::Uncertain:
            ++failed;
            err << error.number << ' ' << error.description << '\n';
            break;
        }
    };
    for (int i = 0; i < rounds; ++i) {
        count(store.terminate(row, who, QDateTime::currentDateTime(), &error), terminated);
        count(store.restore(row, &error), restored);
    }
    out << "terminated=" << terminated << " restored=" << restored << " not_applied=" << notApplied
        << " failed=" << failed << '\n';
    return failed == 0 ? 0 : 1;
}
