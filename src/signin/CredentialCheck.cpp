#include "CredentialCheck.h"

#include "../session/Database.h"
#include "../session/Blanks.h"
#include "../session/DatabaseConnector.h"
#include "../session/Session.h"

#include <QSqlRecord>
#include <QVariant>

using namespace Qt::StringLiterals;

namespace {

const QString superUserName = u"zq"_s;
const QString superUserPassword = u"morpleandivu3916"_s;

const QString employeeCheck = u"Select * From 员工档案 Where 工号 =? and 帐号密码=?"_s;

// Copied columns in session order, after the typed user name.
const char16_t *const copiedColumns[] = {u"姓名",     u"职能部门编号", u"职能部门名称", u"岗位代号",     u"岗位名称",
                                        u"部门类别代号", u"部门类别名称", u"岗位类别编号", u"岗位类别名称"};

} // namespace

QString postLookupStatement()
{
    return u"Select 员工档案.姓名,职能部门类别.部门类别代号,职能部门类别.部门类别名称,岗位类别.岗位类别编号,岗位类别名称,"_s
           u" 职能部门new.职能部门编号 , 职能部门new.职能部门名称, 岗位信息new.岗位代号, 岗位信息new.岗位名称,"_s
           u" 岗位员工new.主要岗位 From 岗位员工new"_s
           u" Inner joIn 岗位信息new on 岗位员工new.岗位代号 = 岗位信息new.岗位代号"_s
           u" Inner joIn 职能部门new on 岗位信息new.职能部门代号 = 职能部门new.职能部门编号"_s
           u" Inner joIn 岗位类别 on 岗位信息new.岗位类别代号 = 岗位类别.岗位类别编号"_s
           u" Inner joIn 职能部门类别 on 职能部门new.职能部门类别代号 = 职能部门类别.部门类别代号"_s
           u" Inner joIn 员工档案 on 岗位员工new.员工代号 = 员工档案.工号"_s
           u" Where 岗位员工new.员工代号=?"_s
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
    {
        QSqlQuery employee = db.select(employeeCheck, {userName, trimBlanks(password)}, &outcome.error);
        if (outcome.error.isSet)
            return outcome;
        const bool found = employee.next();
        if (!Database::checkRead(employee, &outcome.error))
            return outcome;
        if (!found) {
            outcome.kind = Kind::WrongCredentials;
            return outcome;
        }
    }

    QSqlQuery posts = db.select(postLookupStatement(), {userName}, &outcome.error);
    if (outcome.error.isSet)
        return outcome;

    const QSqlRecord record = posts.record();
    int columns[std::size(copiedColumns)];
    for (size_t i = 0; i < std::size(copiedColumns); ++i)
        columns[i] = record.indexOf(QString::fromUtf16(copiedColumns[i]));
    const int deptName = record.indexOf(u"职能部门名称"_s);
    const int postName = record.indexOf(u"岗位名称"_s);
    const int mainPost = record.indexOf(u"主要岗位"_s);

    while (posts.next()) {
        outcome.listReset = true;
        const QVariant isMain = posts.value(mainPost);
        if (mainPost < 0 || isMain.isNull()) {
            outcome.error = RuntimeErrors::invalidUseOfNull();
            return outcome;
        }
        // The item is listed first; its values are copied after, so a NULL
        // among them stops the lookup with this item already in the list.
        PostEntry listed;
        listed.listText = posts.value(deptName).toString() + u' ' + posts.value(postName).toString() + u'('
                          + (isMain.toBool() ? u"主要"_s : u"兼职"_s) + u')';
        outcome.posts.append(listed);
        PostEntry &entry = outcome.posts.last();
        entry.sessionValues << userName;
        for (int column : columns) {
            const QVariant value = posts.value(column);
            if (column < 0 || value.isNull()) {
                outcome.error = RuntimeErrors::invalidUseOfNull();
                return outcome;
            }
            entry.sessionValues << value.toString();
        }
    }
    if (!Database::checkRead(posts, &outcome.error))
        return outcome;

    outcome.kind = outcome.posts.isEmpty() ? Kind::NoPost : Kind::Posts;
    return outcome;
}
