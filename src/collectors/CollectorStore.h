#pragma once

#include "collectors/Collector.h"
#include "db/Database.h"

#include <QDateTime>
#include <QList>
#include <QRandomGenerator>
#include <QStringList>

#include <functional>

#include <optional>

// How a write ended: a row was written, no row matched (changed or deleted
// by someone else), the statement failed (not written), or its answer was
// lost and reading back whether it happened failed too.
enum class WriteOutcome { Written, NotWritten, Failed, Uncertain };

// One collector of a batched add (an imported list). Texts as for the
// editor's save; `sex` is "M", "F" or empty, which stores NULL.
struct NewCollector
{
    QString name;
    QString idNumber;
    QString sex;
    QString password;
};

// What a batched add came to, row by row.
struct BatchAddResult
{
    enum class Outcome { Added, AccountsExhausted, Failed };
    enum class Row { NotAdded, Added, Uncertain };

    Outcome outcome = Outcome::Failed;
    QList<Row> rows;      // one per input row
    QStringList accounts; // the account of each added row, empty otherwise
    DbError error;        // when Failed
    int freeAccounts = 0; // when AccountsExhausted: how many were free

    int addedCount() const { return int(rows.count(Row::Added)); }
};

// Every write to 临停收费员, each value bound, with the reads a write needs to
// settle what it came to. The reads that only list or find rows are
// CollectorQueries'. No widget is involved: the form passes plain values in
// and shows what comes back.
class CollectorStore
{
public:
    explicit CollectorStore(Database &database);
    Database &database() const { return m_db; }

    // Every write below matches the row by ID and account together (NULL
    // equal to NULL), so an ID that was given again to someone else is never
    // hit. Terminate writes only an active collector, restore only a
    // terminated one.
    WriteOutcome terminate(const Collector &row, const QString &byWhom, const QDateTime &when, DbError *error);
    WriteOutcome restore(const Collector &row, DbError *error);
    // Stores the new password trimmed, NULL when blank, only while the row
    // still holds the password it was read with; `stored` gets what was stored.
    WriteOutcome resetPassword(const Collector &row, const QString &typed, QString *stored, DbError *error);

    enum class AddOutcome { Added, AccountsExhausted, Failed, Uncertain };
    // Adds a collector with a fresh account, unique over the whole table: the
    // insert itself checks that the account is still free, so two
    // workstations cannot take the same one. An account another workstation
    // took in between is left out and another one drawn, for as long as a
    // free one is left.
    AddOutcome add(const CollectorInput &input, QString *account, DbError *error);
    // Adds many collectors to one office, each with its own fresh account
    // drawn at random from the free ones. One read of the taken accounts,
    // then inserts of many rows each; each insert writes all its rows or,
    // when another workstation took one of their accounts meanwhile, none,
    // and those rows draw again. On SQLite one transaction holds it all, so a
    // failure adds nothing; on SQL Server the rows of earlier inserts stay
    // added and the result says which.
    BatchAddResult addMany(const QString &officeCode, const QList<NewCollector> &rows);
    // Rows per insert: seven values each keeps a statement well within SQL
    // Server's 2,100 parameters.
    static constexpr int rowsPerInsert = 250;
    // Runs after accounts are drawn for an insert, before it is sent; tests
    // let another workstation take one of them here.
    void setBeforeBatchInsert(std::function<void(const QStringList &accounts)> hook)
    {
        m_beforeBatchInsert = std::move(hook);
    }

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
    bool canStorePassword(const QString &text, QString *firstMissing) const;

    // Picks a free account ("0001" to "9999") other than `leftOut`; empty
    // when none is left. Every such account is equally likely. At most two
    // statements.
    bool pickFreeAccount(QString *account, DbError *error, const QList<int> &leftOut = {});

    // Whether the last write lost its answer on the way back (a time-out, a
    // dropped link) and was settled by reading back: the office is to be
    // listed again, whatever came of it.
    bool lastWriteLostItsAnswer() const { return m_lostAnswer; }

    void setRandomSeed(quint32 seed) { m_random.seed(seed); }
    // Runs right before each insert of add() with the account it will try:
    // lets a test play another workstation that takes it first.
    void setBeforeInsert(std::function<void(const QString &account)> hook) { m_beforeInsert = std::move(hook); }

    static constexpr int candidatesPerQuery = 8;

private:
    // A read of one count: how many rows hold what a write was to leave.
    struct ReadBack
    {
        QString sql;
        QVariantList values;
    };
    // What a write came to when its answer did not say (no count, or no
    // answer at all): whether the row now holds what it was to hold.
    WriteOutcome settle(qint64 affected, const DbError &failure, const ReadBack &check, DbError *error);
    ReadOutcome readTakenCandidates(const QList<int> &candidates, QList<int> *taken, DbError *error);
    ReadOutcome readAllTaken(QList<bool> *taken, DbError *error);
    qint64 insertIfAccountFree(const CollectorInput &input, const QString &account, DbError *error);
    qint64 insertBatch(const QString &officeCode, const QList<NewCollector> &rows, const QStringList &accounts,
                       DbError *error);
    bool drawAccounts(int count, QList<int> *drawn, int *freeCount, DbError *error);
    ReadOutcome readBackBatch(const QString &officeCode, const QList<NewCollector> &rows, const QStringList &accounts,
                              QList<bool> *present, DbError *error);
    BatchAddResult::Outcome addBatch(const QString &officeCode, const QList<NewCollector> &rows, QStringList *accounts,
                                     BatchAddResult *result, qsizetype offset, bool settleByReading);

    ReadBack addedWith(const CollectorInput &input, const QString &account) const;

    Database &m_db;
    QRandomGenerator m_random;
    bool m_lostAnswer = false;
    std::function<void(const QString &)> m_beforeInsert;
    std::function<void(const QStringList &)> m_beforeBatchInsert;
};
