#pragma once

#include "Collector.h"
#include "../session/DbError.h"

#include <QDateTime>
#include <QList>
#include <QRandomGenerator>
#include <QStringList>

class Database;

// How a write ended: a row was written, no row matched (changed or deleted
// by someone else), or the statement failed.
enum class WriteOutcome { Written, NotWritten, Failed };

// The statements of the collector form, with every value bound. No widget
// is involved: the form passes plain values in and shows what comes back.
class CollectorStore
{
public:
    explicit CollectorStore(Database &database);

    // True when the department and post hold the 'Parquell' special right.
    bool checkSpecialRight(const QString &deptCode, const QString &postCode, bool *allDepartments, DbError *error);

    // Department entries ("code name"), by code length, then code. Without
    // the special right only the given department is looked for.
    bool loadDepartments(bool allDepartments, const QString &deptCode, QStringList *entries, DbError *error);

    // Office entries of a department. On a read failure `entries` keeps what
    // was read before it; `opened` tells whether the query ran at all.
    bool loadOffices(const QString &deptCode, QStringList *entries, DbError *error, bool *opened = nullptr);

    // Collectors of an office, in the database's order or by ID. On a read
    // failure `rows` keeps what was read before it; `opened` tells whether
    // the query ran at all.
    bool loadCollectors(const QString &officeCode, bool orderById, QList<Collector> *rows, DbError *error,
                        bool *opened = nullptr);

    // Terminate writes only an active collector, restore only a terminated one.
    WriteOutcome terminate(qint64 id, const QString &byWhom, const QDateTime &when, DbError *error);
    WriteOutcome restore(qint64 id, DbError *error);
    // Stores the new password trimmed, NULL when blank; `stored` gets what was stored.
    WriteOutcome resetPassword(qint64 id, const QString &typed, QString *stored, DbError *error);

    enum class AddOutcome { Added, AccountsExhausted, Failed };
    // Adds a collector with a fresh account, unique over the whole table. The
    // check and the insert run in one transaction that holds the write lock,
    // so two workstations cannot take the same account.
    AddOutcome add(const CollectorInput &input, QString *account, DbError *error);
    // Changes name, identity number, sex and password of one collector.
    WriteOutcome edit(qint64 id, const QString &account, const CollectorInput &input, DbError *error);

    // Picks a free account ("0001" to "9999"); empty when all are taken.
    // Every free account is equally likely. Runs inside the add transaction.
    bool pickFreeAccount(QString *account, DbError *error);

    void setRandomSeed(quint32 seed) { m_random.seed(seed); }

    static constexpr int firstAccount = 1;
    static constexpr int lastAccount = 9999;
    static constexpr int candidatesPerQuery = 8;
    static QString accountText(int number);

private:
    QString lockHint() const;

    Database &m_db;
    QRandomGenerator m_random;
};
