/*
 * Builds parameterised read statements for the collector tables and turns each result row into a
 * Collector, a CollectorHit or a code-and-name pair. Every statement goes through Database::read
 * with a per-row callback, and a callback returning false stops the read. The database's
 * SqlDialect supplies the engine-specific parts (length ordering, row limits, LIKE escapes, IN
 * lists), and each helper appends its bound values in the order its placeholders appear. The
 * identity-number lookups trim and upper-case numbers both in SQL and in idNumberKey, so matches
 * and hash keys agree. The two free functions format message texts from these results.
 */
#include "collectors/CollectorQueries.h"

#include "session/MessageText.h"

#include "session/TrimBlanks.h"

#include <QVariant>

using namespace Qt::StringLiterals;

namespace {

// The holder of an identity number from a row of c.ID, c.管理处, o.GYD_DH,
// o.Gyd_name, c.姓名, c.登录账号.
CollectorHit holderOf(const SqlRow &row)
{
    CollectorHit holder;
    holder.collector.id = row.value(0).toLongLong();
    holder.collector.office = row.text(1);
    holder.collector.name = row.text(4);
    holder.collector.account = row.text(5);
    // Column 2 is only tested for NULL: the left join leaves o.GYD_DH NULL when c.管理处 names no
    // office row, and then the office code itself is shown.
    const QString officeName = row.text(3);
    // No office row, or one without a name: the code says where.
    holder.officeName = row.isNull(2) || officeName.isEmpty() ? row.text(1) : officeName;
    return holder;
}

} // namespace

CollectorQueries::CollectorQueries(Database &database)
    : m_db(database)
{
}

ReadOutcome CollectorQueries::checkSpecialRight(const QString &deptCode, const QString &postCode, bool *allDepartments,
                                                DbError *error)
{
    // Stays false when no row matches, so a Complete read with no rows reports no special right.
    bool found = false;
    const ReadOutcome outcome = m_db.read(
        u"SELECT ID, 类型, 部门代号, 岗位代号"
        u" From 专项审核权限表"
        u" Where 类型='Parquell'"
        u" AND 部门代号=?"
        u" AND 岗位代号=?"_s,
        {deptCode, postCode},
        [&](const SqlRow &) {
            // One matching row is enough; returning false stops reading after it.
            found = true;
            return false;
        },
        error);
    // On Partial or Failed the caller's flag is left as it was.
    if (outcome == ReadOutcome::Complete)
        *allDepartments = found;
    return outcome;
}

ReadOutcome CollectorQueries::loadDepartments(bool allDepartments, const QString &deptCode,
                                              QList<CodeAndName> *departments, DbError *error)
{
    QString sql = u"Select 职能部门new.职能部门编号,职能部门new.职能部门名称,上级部门new.上级部门编号"
                  u" From 职能部门new "
                  u" Left join 上级部门new on 职能部门new.职能部门编号=上级部门new.职能部门编号"
                  u" where 职能部门new.终止日期 Is Null And 上级部门new.终止日期 Is Null"_s;
    QVariantList values;
    // Without the special right the same statement is narrowed to the caller's own department.
    if (!allDepartments) {
        sql += u" and 职能部门new.职能部门编号=?"_s;
        values << deptCode;
    }
    // Ordering by length first gives numeric-looking codes their numeric order: "2" comes before
    // "10", which a plain text sort would reverse.
    sql += u" order by "_s + m_db.dialect().len(u"职能部门new.职能部门编号"_s) + u",职能部门new.职能部门编号"_s;

    // Cleared first, so after a Partial read the list holds only rows from this read.
    departments->clear();
    return m_db.read(
        sql, values,
        [&](const SqlRow &row) {
            departments->append({row.text(0), row.text(1)});
            return true;
        },
        error);
}

ReadOutcome CollectorQueries::loadOffices(const QString &deptCode, QList<CodeAndName> *offices, DbError *error)
{
    const QString sql = u"Select * From 设置管理处 Where 对应部门代号 = ? Order By "_s + m_db.dialect().len(u"GYD_DH"_s)
                        + u",GYD_DH"_s;
    offices->clear();
    // Select * fixes no column order in this code, so the positions are looked up by name once, on
    // the first row, and reused for the rest.
    int code = -1;
    int name = -1;
    return m_db.read(
        sql, {deptCode},
        [&](const SqlRow &row) {
            if (code < 0) {
                code = row.indexOf(u"GYD_DH"_s);
                name = row.indexOf(u"Gyd_name"_s);
            }
            offices->append({row.text(code), row.text(name)});
            return true;
        },
        error);
}

ReadOutcome CollectorQueries::loadCollectors(const QString &officeCode, bool orderById, QList<Collector> *rows,
                                             DbError *error)
{
    QString sql = u"Select * From 临停收费员 Where 管理处 = ?"_s;
    if (orderById)
        sql += u" Order by ID"_s;

    struct Columns
    {
        int id, office, account, name, idNumber, sex, password, terminatedAt, terminatedBy;
    };
    // Empty until the first row arrives; the column positions are found then, as in loadOffices.
    std::optional<Columns> at;
    rows->clear();
    return m_db.read(
        sql, {officeCode},
        [&](const SqlRow &row) {
            if (!at) {
                at = Columns{row.indexOf(u"ID"_s),       row.indexOf(u"管理处"_s),   row.indexOf(u"登录账号"_s),
                             row.indexOf(u"姓名"_s),     row.indexOf(u"身份证"_s),   row.indexOf(u"性别"_s),
                             row.indexOf(u"登录口令"_s), row.indexOf(u"终止日期"_s), row.indexOf(u"终止人"_s)};
            }
            Collector c;
            c.id = row.value(at->id).toLongLong();
            c.office = row.text(at->office);
            c.account = row.text(at->account);
            // The NULL flags are kept apart from the text so CollectorStore's asRead can later
            // match a column as it was read, NULL or empty.
            c.accountIsNull = row.isNull(at->account);
            c.name = row.text(at->name);
            c.nameIsNull = row.isNull(at->name);
            c.idNumber = row.text(at->idNumber);
            c.idNumberIsNull = row.isNull(at->idNumber);
            c.sex = row.text(at->sex);
            c.sexIsNull = row.isNull(at->sex);
            c.password = row.text(at->password);
            c.passwordIsNull = row.isNull(at->password);
            // Whether a collector is terminated depends only on 终止日期 being NULL, not on whether
            // its value converts to a valid moment.
            c.terminated = !row.isNull(at->terminatedAt);
            c.terminatedAt = momentFromDatabase(row.value(at->terminatedAt));
            c.terminatedBy = row.text(at->terminatedBy);
            rows->append(c);
            return true;
        },
        error);
}

ReadOutcome CollectorQueries::search(const QString &text, bool allDepartments, const QString &ownDeptCode, int limit,
                                     QList<CollectorHit> *rows, bool *moreExist, DbError *error)
{
    rows->clear();
    if (moreExist)
        *moreExist = false;
    const QString wanted = trimBlanks(text);
    // A blank search text runs no statement and reports an empty, complete result.
    if (wanted.isEmpty())
        return ReadOutcome::Complete;
    // A negative limit is raised to 0, so at least one row is asked for. With limit 0, any match
    // only sets moreExist.
    limit = qMax(0, limit);

    const SqlDialect &dialect = m_db.dialect();
    const QString pattern = SqlDialect::escapeLike(wanted);
    // SQLite refuses a LIKE pattern over 50,000 bytes ("pattern too complex");
    // no account, name or number that long is kept, so nothing is found.
    if ((u'%' + pattern + u'%').toUtf8().size() > longestLikePattern)
        return ReadOutcome::Complete;
    QVariantList values;
    // topRows and limitRows are both given limit + 1 at their own places in the statement. Either
    // may add bound values there, which is why values is built in statement order.
    QString sql = u"Select "_s + dialect.topRows(limit + 1, &values);
    sql += u"o.对应部门代号, d.职能部门名称, o.GYD_DH, o.Gyd_name, c.ID, c.登录账号, c.姓名, c.身份证, c.性别,"
           u" c.终止日期, c.终止人"
           u" From 临停收费员 c"
           u" Inner Join 设置管理处 o On o.GYD_DH = c.管理处"
           u" Left Join 职能部门new d On d.职能部门编号 = o.对应部门代号"
           u" Where (c.登录账号 Like ?"_s
           + SqlDialect::likeEscape() + u" Or c.姓名 Like ?"_s + SqlDialect::likeEscape() + u" Or c.身份证 Like ?"_s
           + SqlDialect::likeEscape() + u')';
    // The account pattern is anchored at the start and the other two are not. For example, "12"
    // finds account "1234" but not "3124", and finds any name or identity number that contains
    // "12".
    values << pattern + u'%' << u'%' + pattern + u'%' << u'%' + pattern + u'%';
    if (!allDepartments) {
        sql += u" And o.对应部门代号 = ?"_s;
        values << ownDeptCode;
    }
    // Active first: their sort key is NULL, which both engines put before 1.
    sql += u" Order By Case When c.终止日期 Is Not Null Then 1 End, "_s + dialect.len(u"o.对应部门代号"_s)
           + u", o.对应部门代号, "_s + dialect.len(u"o.GYD_DH"_s) + u", o.GYD_DH, c.登录账号, c.ID"_s
           + dialect.limitRows(limit + 1, &values);

    qsizetype seen = 0;
    return m_db.read(
        sql, values,
        [&](const SqlRow &row) {
            // With limit 200, the 201st row only sets moreExist and stops the read. That row is
            // never added.
            if (++seen > limit) {
                if (moreExist)
                    *moreExist = true;
                return false;
            }
            CollectorHit hit;
            hit.deptCode = row.text(0);
            hit.deptName = row.text(1);
            hit.officeName = row.text(3);
            Collector &c = hit.collector;
            c.office = row.text(2);
            c.id = row.value(4).toLongLong();
            c.account = row.text(5);
            c.name = row.text(6);
            c.idNumber = row.text(7);
            c.idNumberIsNull = row.isNull(7);
            c.sex = row.text(8);
            c.sexIsNull = row.isNull(8);
            c.terminated = !row.isNull(9);
            c.terminatedAt = momentFromDatabase(row.value(9));
            c.terminatedBy = row.text(10);
            rows->append(std::move(hit));
            return true;
        },
        error);
}

ReadOutcome CollectorQueries::findActiveWithIdNumber(const QString &idNumber, std::optional<qint64> exceptId,
                                                     std::optional<CollectorHit> *found, DbError *error)
{
    found->reset();
    // Blanks alone find no holder; found stays reset and no statement runs.
    const QString wanted = trimBlanks(idNumber);
    if (wanted.isEmpty())
        return ReadOutcome::Complete;

    // Upper case on both sides: SQL Server's collation ignores case, SQLite's
    // '=' does not, and an identity number may end in x or X.
    QVariantList values;
    QString sql = u"Select "_s + m_db.dialect().topRows(1, &values);
    sql += u"c.ID, c.管理处, o.GYD_DH, o.Gyd_name, c.姓名, c.登录账号"
           u" From 临停收费员 c Left Join 设置管理处 o On o.GYD_DH = c.管理处"
           u" Where c.终止日期 Is Null And Upper(LTrim(RTrim(c.身份证))) = Upper(?)"_s;
    values << wanted;
    // Leaves out the collector being edited, so its own number does not count as a duplicate.
    if (exceptId) {
        sql += u" And c.ID <> ?"_s;
        values << *exceptId;
    }
    // Ordered by ID with one row asked for, so the lowest-ID holder is the one reported.
    sql += u" Order By c.ID"_s + m_db.dialect().limitRows(1, &values);

    return m_db.read(
        sql, values,
        [&](const SqlRow &row) {
            *found = holderOf(row);
            return false;
        },
        error);
}

QString CollectorQueries::idNumberKey(const QString &idNumber)
{
    // Mirrors the SQL side's Upper(LTrim(RTrim(...))), so a number read back keys the same as the
    // number asked for.
    return trimBlanks(idNumber).toUpper();
}

ReadOutcome CollectorQueries::findActiveWithIdNumbers(const QStringList &idNumbers, QHash<QString, CollectorHit> *found,
                                                      DbError *error)
{
    QStringList wanted;
    for (const QString &number : idNumbers) {
        const QString key = idNumberKey(number);
        // Blank numbers are skipped and repeated keys kept once, so each number is bound once
        // across all statements.
        if (!key.isEmpty() && !wanted.contains(key))
            wanted << key;
    }
    // Bounds the IN list per statement: 2,500 distinct numbers run as three statements, starting
    // at 0, 1000 and 2000.
    constexpr qsizetype perStatement = 1000;
    for (qsizetype from = 0; from < wanted.size(); from += perStatement) {
        const QStringList part = wanted.mid(from, perStatement);
        QVariantList values;
        const QString sql = u"Select c.ID, c.管理处, o.GYD_DH, o.Gyd_name, c.姓名, c.登录账号, c.身份证"
                            u" From 临停收费员 c Left Join 设置管理处 o On o.GYD_DH = c.管理处"
                            u" Where c.终止日期 Is Null And "_s
                            + SqlDialect::in(u"Upper(LTrim(RTrim(c.身份证)))"_s, part, &values) + u" Order By c.ID"_s;
        const ReadOutcome outcome = m_db.read(
            sql, values,
            [&](const SqlRow &row) {
                const QString key = idNumberKey(row.text(6));
                // Rows come ordered by ID, so the first holder kept for a key is the one with the
                // lowest ID.
                if (found->contains(key))
                    return true;
                found->insert(key, holderOf(row));
                return true;
            },
            error);
        // Stops at the first read that is not Complete. Holders found by earlier statements stay
        // in found.
        if (outcome != ReadOutcome::Complete)
            return outcome;
    }
    return ReadOutcome::Complete;
}

QString terminationText(const QDateTime &when, const QString &byWhom)
{
    QString text = u"已终止"_s;
    // An invalid moment leaves out the time, and an empty byWhom leaves out the operator. With
    // neither, only "已终止" remains.
    if (when.isValid())
        text += u"："_s + when.toString(u"yyyy-MM-dd HH:mm"_s);
    if (!byWhom.isEmpty())
        text += u"，操作员 "_s + byWhom;
    return text;
}

QString duplicateIdNumberQuestion(const QString &idNumber, const CollectorHit &holder)
{
    // Every value is cut like those of any other message.
    return u"身份证号码【%1】已登记为【%2】收费员【%3】（账号%4），仍要保存吗？"_s.arg(
        elideForMessage(trimBlanks(idNumber)), elideForMessage(holder.officeName),
        elideForMessage(holder.collector.name), elideForMessage(holder.collector.account));
}
