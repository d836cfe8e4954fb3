#pragma once

#include "collectors/Collector.h"
#include "db/Database.h"

#include <QDateTime>
#include <QList>
#include <QRandomGenerator>
#include <QStringList>

#include <optional>

// How a write ended: a row was written, no row matched (changed or deleted
// by someone else), or the statement failed.
enum class WriteOutcome { Written, NotWritten, Failed };

// A department or an office as the lists show it: the code is kept apart
// from the caption, never parsed back out of it.
struct CodeAndName
{
    QString code;
    QString name;
};

// The statements of the collector form, with every value bound. No widget
// is involved: the form passes plain values in and shows what comes back.
// Reads return Complete, Partial (the rows read before a failure are kept)
// or Failed (nothing ran).
class CollectorStore
{
public:
    explicit CollectorStore(Database &database);

    // `allDepartments` becomes true when the department and post hold the
    // 'Parquell' special right.
    ReadOutcome checkSpecialRight(const QString &deptCode, const QString &postCode, bool *allDepartments,
                                  DbError *error);

    // Departments by code length, then code. Without the special right only
    // the given department is looked for.
    ReadOutcome loadDepartments(bool allDepartments, const QString &deptCode, QList<CodeAndName> *departments,
                                DbError *error);

    ReadOutcome loadOffices(const QString &deptCode, QList<CodeAndName> *offices, DbError *error);

    // Collectors of an office, in the database's order or by ID.
    ReadOutcome loadCollectors(const QString &officeCode, bool orderById, QList<Collector> *rows, DbError *error);

    // Every write below matches the row by ID and account together (NULL
    // equal to NULL), so an ID that was given again to someone else is never
    // hit. Terminate writes only an active collector, restore only a
    // terminated one.
    WriteOutcome terminate(const Collector &row, const QString &byWhom, const QDateTime &when, DbError *error);
    WriteOutcome restore(const Collector &row, DbError *error);
    // Stores the new password trimmed, NULL when blank, only while the row
    // still holds the password it was read with; `stored` gets what was stored.
    WriteOutcome resetPassword(const Collector &row, const QString &typed, QString *stored, DbError *error);

    enum class AddOutcome { Added, AccountsExhausted, Failed };
    // Adds a collector with a fresh account, unique over the whole table: the
    // insert itself checks that the account is still free, so two
    // workstations cannot take the same one.
    AddOutcome add(const CollectorInput &input, QString *account, DbError *error);
    // Changes name, identity number, sex and password of one collector, only
    // while the row still holds the values the editor started from.
    WriteOutcome edit(const Collector &original, const CollectorInput &input, DbError *error);

    // A text of the input that the database cannot hold.
    struct Unstorable
    {
        enum class Field { Name, IdNumber, Password } field;
        QString character;
    };
    std::optional<Unstorable> findUnstorable(const CollectorInput &input) const;
    bool canStore(const QString &text, QString *firstMissing) const { return m_db.canStore(text, firstMissing); }

    // Picks a free account ("0001" to "9999"); empty when all are taken.
    // Every free account is equally likely. At most two statements.
    bool pickFreeAccount(QString *account, DbError *error);

    void setRandomSeed(quint32 seed) { m_random.seed(seed); }

    static constexpr int candidatesPerQuery = 8;

private:
    // The condition "登录账号 is this account", its values appended to `values`.
    QString accountIs(const QString &account, QVariantList *values) const;
    ReadOutcome readTakenCandidates(const QList<int> &candidates, QList<int> *taken, DbError *error);
    ReadOutcome readAllTaken(QList<bool> *taken, DbError *error);
    qint64 insertIfAccountFree(const CollectorInput &input, const QString &account, DbError *error);

    Database &m_db;
    QRandomGenerator m_random;
};
