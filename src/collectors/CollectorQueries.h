#pragma once

#include "collectors/Collector.h"
#include "db/Database.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// Every read of the collectors and the lists that lead to them: the special
// right, departments, offices, an office's collectors, the search and the
// identity-number check. Reads only, every value bound; the writes are
// CollectorStore's. Reads return Complete, Partial (the rows read before a
// failure are kept) or Failed (nothing ran).
class CollectorQueries
{
public:
    explicit CollectorQueries(Database &database);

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

    // How many results a search shows.
    static constexpr int shownResults = 200;
    // The longest LIKE pattern, in UTF-8 bytes, that SQLite takes.
    static constexpr int longestLikePattern = 50000;

    // Collectors whose account starts with `text`, or whose name or identity
    // number contains it, at the offices of every department (allDepartments)
    // or of `ownDeptCode` only. One statement returning at most limit + 1
    // rows: `rows` gets the first `limit`, `moreExist` whether there were
    // more. Active collectors first, then by department, office, account.
    // A text of blanks only finds nothing and runs no statement.
    ReadOutcome search(const QString &text, bool allDepartments, const QString &ownDeptCode, int limit,
                       QList<CollectorHit> *rows, bool *moreExist, DbError *error);

    // Another active collector (not `exceptId`), at any office, who holds
    // `idNumber` (compared trimmed of blanks, case-insensitively). One
    // statement; call it only for a number that is not blank.
    ReadOutcome findActiveWithIdNumber(const QString &idNumber, std::optional<qint64> exceptId,
                                       std::optional<CollectorHit> *found, DbError *error);

    // The first active collector (lowest ID) holding each of many identity
    // numbers, at any office; `found` is keyed by the number trimmed and in
    // upper case. One statement per 1,000 numbers.
    ReadOutcome findActiveWithIdNumbers(const QStringList &idNumbers, QHash<QString, CollectorHit> *found,
                                        DbError *error);
    static QString idNumberKey(const QString &idNumber);

private:
    Database &m_db;
};

// "已终止：yyyy-MM-dd HH:mm，操作员 name".
QString terminationText(const QDateTime &when, const QString &byWhom);

// "身份证号码【number】已登记为【office】收费员【name】（账号account），仍要保存吗？"
QString duplicateIdNumberQuestion(const QString &idNumber, const CollectorHit &holder);
