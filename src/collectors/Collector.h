#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

// One row of 临停收费员 as the grid shows it.
struct Collector
{
    qint64 id = 0;
    QString office;   // 管理处
    QString account;  // 登录账号
    QString name;     // 姓名
    QString idNumber; // 身份证, empty for NULL
    QString sex;      // 性别 as stored; empty for NULL
    QString password; // 登录口令, empty for NULL
    // Which of the texts above are NULL in the table: a write matches the row
    // it read by these values, and NULL is not the same as an empty text.
    bool accountIsNull = false;
    bool nameIsNull = false;
    bool idNumberIsNull = true;
    bool sexIsNull = true;
    bool passwordIsNull = true;
    bool terminated = false; // 终止日期 is set
    QDateTime terminatedAt;  // 终止日期
    QString terminatedBy;    // 终止人

    // "男" for exactly "M", empty for NULL, "女" for any other value.
    QString sexText() const;
};

// A collector found by a search or by the identity-number check, with the
// department and office that hold it.
struct CollectorHit
{
    Collector collector;
    QString deptCode; // 设置管理处.对应部门代号
    QString deptName; // 职能部门new.职能部门名称, empty when the department row is missing
    // 设置管理处.Gyd_name; the identity-number check gives the office code
    // instead where the office has no row or no name.
    QString officeName;

    // "在岗", or "已终止 yyyy-MM-dd".
    QString statusText() const;
};

// A department or an office as the lists show it: the code is kept apart
// from the caption, never parsed back out of it.
struct CodeAndName
{
    QString code;
    QString name;
};

// What the editor panel holds when it is saved.
struct CollectorInput
{
    QString officeCode;
    QString name;          // stored exactly as typed
    QString idNumber;      // stored trimmed, NULL when blank
    bool male = true;      // "M" or "F"
    bool sexChosen = true; // false: neither is chosen, 性别 stays NULL
    QString password;      // stored trimmed, NULL when blank

    // What 性别 gets: "M", "F", or NULL when no sex was chosen.
    QVariant sexValue() const;
};

// A 终止日期 as either engine hands it back: a date-time (SQL Server) or the
// stored text (SQLite). Invalid for NULL or a text that is not a date-time.
QDateTime momentFromDatabase(const QVariant &value);
