#pragma once

#include "collectors/Collector.h"
#include "db/Database.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// A collector found by a search over the offices the user may see.
struct RosterHit
{
    QString deptCode;   // 设置管理处.对应部门代号
    QString deptName;   // 职能部门new.职能部门名称, empty when the department row is missing
    QString officeCode; // 设置管理处.GYD_DH
    QString officeName; // 设置管理处.Gyd_name
    qint64 id = 0;
    QString account;
    QString name;
    QString idNumber;
    QString sex;
    bool sexIsNull = true;
    bool terminated = false; // 终止日期 is set
    QDateTime terminatedAt;  // invalid when active, or when the stored value cannot be read
    QString terminatedBy;

    // As the collector grid shows it: "男", "女" or empty.
    QString sexText() const;
    // "在岗", or "已终止 yyyy-MM-dd".
    QString statusText() const;
};

// The active collector who already holds an identity number.
struct IdNumberHolder
{
    qint64 id = 0;
    QString officeName; // the office code when the office has no row or no name
    QString name;
    QString account;
};

// One collector of an office with what the export and the printout show.
struct RosterLine
{
    qint64 id = 0;
    QString account;
    QString name;
    QString idNumber;
    QString sexText; // "男", "女" or empty, as the grid shows it
    QString password;
    bool terminated = false;
    QDateTime terminatedAt;
    QString terminatedBy;

    static RosterLine from(const Collector &collector, const QDateTime &terminatedAt = {},
                           const QString &terminatedBy = {});
};

// Statements of the roster tools (search, identity-number check, the full
// roster of an office), beside those of the collector form. Reads only, every
// value bound.
class RosterQueries
{
public:
    explicit RosterQueries(Database &database);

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
                       QList<RosterHit> *rows, bool *moreExist, DbError *error);

    // Another active collector (not `exceptId`), at any office, who holds
    // `idNumber` (compared trimmed of blanks, case-insensitively). One
    // statement; call it only for a number that is not blank.
    ReadOutcome findActiveWithIdNumber(const QString &idNumber, std::optional<qint64> exceptId,
                                       std::optional<IdNumberHolder> *found, DbError *error);

    // The first active collector (lowest ID) holding each of many identity
    // numbers, at any office; `found` is keyed by the number trimmed and in
    // upper case. One statement per 1,000 numbers.
    ReadOutcome findActiveWithIdNumbers(const QStringList &idNumbers, QHash<QString, IdNumberHolder> *found,
                                        DbError *error);
    static QString idNumberKey(const QString &idNumber);

    // Every collector of an office with the termination details, in the
    // database's order or by ID, as the collector grid lists them.
    ReadOutcome loadRoster(const QString &officeCode, bool orderById, QList<RosterLine> *rows, DbError *error);

private:
    Database &m_db;
};

// "已终止：yyyy-MM-dd HH:mm，操作员 name".
QString terminationText(const QDateTime &when, const QString &byWhom);

// "身份证号码【number】已登记为【office】收费员【name】（账号account），仍要保存吗？"
QString duplicateIdNumberQuestion(const QString &idNumber, const IdNumberHolder &holder);
