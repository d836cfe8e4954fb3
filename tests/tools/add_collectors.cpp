// Adds collectors to one office of an SQLite suite database through the
// program's own store, so that a test can run several of these at once on
// the same file.
//
// Usage: parquell_add_collectors <sqlite file> <office code> <count>
// Exits with 0 when every add was written, otherwise with a non-zero code
// and the reason on standard error.

#include "collectors/CollectorStore.h"
#include "db/Database.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);

    const QStringList args = QCoreApplication::arguments();
    bool countOk = false;
    const int count = args.size() == 4 ? args.at(3).toInt(&countOk) : 0;
    if (args.size() != 4 || !countOk || count < 0) {
        err << "usage: parquell_add_collectors <sqlite file> <office code> <count>\n";
        return 2;
    }
    const QString file = args.at(1);
    const QString office = args.at(2);

    DbError error;
    if (!Database::shared().open(u"Provider=SQLite;Data Source="_s + file, &error)) {
        err << "cannot open " << file << ": " << error.number << ' ' << error.description << '\n';
        return 3;
    }

    CollectorStore store(Database::shared());
    for (int i = 1; i <= count; ++i) {
        CollectorInput input;
        input.officeCode = office;
        input.name = u"收费员%1-%2"_s.arg(office).arg(i);
        input.male = i % 2 == 0;
        QString account;
        error = DbError();
        switch (store.add(input, &account, &error)) {
        case CollectorStore::AddOutcome::Added:
            break;
        case CollectorStore::AddOutcome::AccountsExhausted:
            err << "add " << i << ": all accounts are taken\n";
            return 1;
        case CollectorStore::AddOutcome::Failed:
        case CollectorStore::AddOutcome::Uncertain:
            err << "add " << i << " failed: " << error.number << ' ' << error.description << '\n';
            return 1;
        }
    }
    return 0;
}
