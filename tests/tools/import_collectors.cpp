// Imports lists of collectors into one office through the program's own
// batched add, so that a test can run several of these at once on the same
// database (an SQLite file, or the wire model's connection string).
//
// Usage: parquell_import_collectors <connection string> <office code> <rounds> <rows per round>
// Prints "added=N" and exits with 0 when every row was added; otherwise a
// non-zero code and the reason on standard error.

#include "collectors/CollectorStore.h"
#include "db/Database.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);

    const QStringList args = QCoreApplication::arguments();
    bool roundsOk = false, rowsOk = false;
    const int rounds = args.value(3).toInt(&roundsOk);
    const int rowsPerRound = args.value(4).toInt(&rowsOk);
    if (args.size() != 5 || !roundsOk || !rowsOk || rounds < 0 || rowsPerRound < 0) {
        err << "usage: parquell_import_collectors <connection string> <office code> <rounds> <rows per round>\n";
        return 2;
    }
    DbError error;
    if (!Database::shared().open(args.at(1), &error)) {
        err << "cannot open " << args.at(1) << ": " << error.number << ' ' << error.description << '\n';
        return 3;
    }
    const QString office = args.at(2);
    CollectorStore store(Database::shared());
    int added = 0;
    for (int round = 0; round < rounds; ++round) {
        QList<NewCollector> rows;
        for (int i = 0; i < rowsPerRound; ++i)
            rows.append({u"导%1-%2"_s.arg(round).arg(i), QString(), u"M"_s, QString()});
        const BatchAddResult result = store.addMany(office, rows);
        added += result.addedCount();
        if (result.outcome != BatchAddResult::Outcome::Added) {
            err << "round " << round << ": outcome " << int(result.outcome) << ", free " << result.freeAccounts
                << ", error " << result.error.number << ' ' << result.error.description << '\n';
            out << "added=" << added << '\n';
            return 1;
        }
    }
    out << "added=" << added << '\n';
    return 0;
}
