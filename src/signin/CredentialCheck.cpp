/*
 * Turns a typed user name and password into a CredentialOutcome. checkCredentials turns away empty
 * fields, clears the session and reopens the connection, then runs the employee check and, for a
 * known employee, the post lookup. appendPost turns each row of that lookup into a PostEntry. The
 * outcome's kind starts as Error, so a return after a failed read leaves Error with the read's
 * error filled in.
 */
#include "signin/CredentialCheck.h"

#include "db/Database.h"
#include "session/DatabaseConnector.h"
#include "session/Session.h"
#include "session/TrimBlanks.h"

#include <QVariant>

using namespace Qt::StringLiterals;

namespace {

const QString superUserName = u"zq"_s;
const QString superUserPassword = u"morpleandivu3916"_s;

const QString employeeCheck = u"Select * From 员工档案 Where 工号 =? and 帐号密码=?"_s;

// The post lookup's columns: nine texts, then the main-post flag.
constexpr int mainPostColumn = 9;
// The session values after the typed user name, in binding order.
constexpr int sessionColumns[] = {0, 5, 6, 7, 8, 1, 2, 3, 4};
// Together with sessionColumns, an entry's ten session values are the typed name, then column 0,
// columns 5 to 8, then columns 1 to 4. Columns 6 and 8 also make up the list text.
constexpr int deptNameColumn = 6;
constexpr int postNameColumn = 8;

// Whether the employee exists with this password.
ReadOutcome findEmployee(Database &db, const QString &userName, const QString &password, bool *found, DbError *error)
{
    // The password is trimmed before binding and the user name is not. The callback only records
    // that a row came, and returns false so the read stops after it.
    return db.read(
        employeeCheck, {userName, trimBlanks(password)},
        [&](const SqlRow &) {
            *found = true;
            return false;
        },
        error);
}

// One row of the post lookup as a list entry. The entry is listed first and
// its values copied after, so a NULL among them stops the lookup with this
// entry already in the list.
bool appendPost(const SqlRow &row, const QString &userName, CredentialOutcome *outcome)
{
    // This is set before any check, so even a first row that fails on NULL tells the dialog to
    // drop its previous list.
    outcome->listReset = true;
    // A NULL main-post flag stops the lookup before this row's entry is appended.
    if (row.isNull(mainPostColumn)) {
        outcome->error = RuntimeErrors::invalidUseOfNull();
        return false;
    }
    PostEntry listed;
    listed.isMain = row.value(mainPostColumn).toBool();
    // For example, column 6 "Sales", column 8 "Clerk" and a true flag give "Sales Clerk(主要)"; a
    // false flag gives "(兼职)" instead.
    listed.listText = row.text(deptNameColumn) + u' ' + row.text(postNameColumn) + u'('
                      + (row.value(mainPostColumn).toBool() ? u"主要"_s : u"兼职"_s) + u')';
    outcome->posts.append(listed);
    PostEntry &entry = outcome->posts.last();
    entry.sessionValues << userName;
    for (int column : sessionColumns) {
        if (row.isNull(column)) {
            outcome->error = RuntimeErrors::invalidUseOfNull();
            return false;
        }
        entry.sessionValues << row.text(column);
    }
    return true;
}

} // namespace

QString postLookupStatement()
{
    return u"Select "
           u"员工档案.姓名,职能部门类别.部门类别代号,职能部门类别.部门类别名称,岗位类别.岗位类别编号,岗位类别."
           u"岗位类别名称,"
           u" 职能部门new.职能部门编号 , 职能部门new.职能部门名称, 岗位信息new.岗位代号, 岗位信息new.岗位名称,"
           u" 岗位员工new.主要岗位 From 岗位员工new"
           u" Inner joIn 岗位信息new on 岗位员工new.岗位代号 = 岗位信息new.岗位代号"
           u" Inner joIn 职能部门new on 岗位信息new.职能部门代号 = 职能部门new.职能部门编号"
           u" Inner joIn 岗位类别 on 岗位信息new.岗位类别代号 = 岗位类别.岗位类别编号"
           u" Inner joIn 职能部门类别 on 职能部门new.职能部门类别代号 = 职能部门类别.部门类别代号"
           u" Inner joIn 员工档案 on 岗位员工new.员工代号 = 员工档案.工号"
           u" Where 岗位员工new.员工代号=?"
           u" and 员工档案.离职日期 is null AND (岗位员工new.离岗日期 IS NULL)"_s;
}

CredentialOutcome checkCredentials(const QString &userName, const QString &password)
{
    using Kind = CredentialOutcome::Kind;
    CredentialOutcome outcome;
    if (userName.isEmpty()) {
        outcome.kind = Kind::EmptyUserName;
        return outcome;
    }
    if (password.isEmpty()) {
        outcome.kind = Kind::EmptyPassword;
        return outcome;
    }

    // The session is cleared before reconnecting, whatever the outcome below.
    currentSession().clear();
    if (!LoadDbSettingsAndConnect(QString())) {
        outcome.kind = Kind::ConnectionFailed;
        return outcome;
    }

    if (userName == superUserName && password == superUserPassword) {
        currentSession().EmployeeNo = u"超级用户"_s;
        outcome.kind = Kind::SuperUser;
        return outcome;
    }

    Database &db = Database::shared();
    bool found = false;
    if (findEmployee(db, userName, password, &found, &outcome.error) != ReadOutcome::Complete)
        return outcome;
    if (!found) {
        outcome.kind = Kind::WrongCredentials;
        return outcome;
    }

    bool stopped = false;
    const ReadOutcome posts = db.read(
        postLookupStatement(), {userName},
        [&](const SqlRow &row) {
            // stopped records that appendPost refused a row, because the read's outcome alone does
            // not tell the caller that the callback stopped it.
            stopped = !appendPost(row, userName, &outcome);
            return !stopped;
        },
        &outcome.error);
    if (posts != ReadOutcome::Complete || stopped)
        return outcome;

    // With no rows the kind is NoPost and listReset stays false.
    outcome.kind = outcome.posts.isEmpty() ? Kind::NoPost : Kind::Posts;
    return outcome;
}
