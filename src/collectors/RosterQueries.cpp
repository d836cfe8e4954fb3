/*
 * Read-only queries over the collector table (临停收费员) joined to offices and departments: the
 * cross-office search, the lookups of active collectors holding an identity number, and the roster
 * load taken from CollectorStore. Each read goes through m_db.read with positional parameters and
 * a row callback that returns false to stop. Identity numbers are compared trimmed and upper-cased
 * on both sides. The free functions turn termination data and a duplicate holder into text for the
 * user.
 */
#include "collectors/RosterQueries.h"

#include "session/MessageText.h"

#include "collectors/CollectorStore.h"

#include "session/TrimBlanks.h"

#include <QVariant>

using namespace Qt::StringLiterals;

QString RosterHit::sexText() const
{
    // A throwaway Collector is built so that the sex wording follows Collector's own rule, NULL
    // included.
    Collector c;
    c.sex = sex;
    c.sexIsNull = sexIsNull;
    return c.sexText();
}

QString RosterHit::statusText() const
{
    if (!terminated)
        return u"在岗"_s;
    if (!terminatedAt.isValid())
        return u"已终止"_s;
    // Shows the date only, without the time.
    return u"已终止 "_s + terminatedAt.toString(u"yyyy-MM-dd"_s);
}

RosterLine RosterLine::from(const Collector &collector, const QDateTime &terminatedAt, const QString &terminatedBy)
{
    RosterLine line;
    line.id = collector.id;
    line.account = collector.account;
    line.name = collector.name;
    line.idNumber = collector.idNumber;
    line.sexText = collector.sexText();
    line.password = collector.password;
    line.terminated = collector.terminated;
    line.terminatedAt = terminatedAt;
    line.terminatedBy = terminatedBy;
    return line;
}

RosterQueries::RosterQueries(Database &database)
    : m_db(database)
{
}

ReadOutcome RosterQueries::search(const QString &text, bool allDepartments, const QString &ownDeptCode, int limit,
                                  QList<RosterHit> *rows, bool *moreExist, DbError *error)
{
    // Outputs are reset first, so a search that returns early leaves no stale rows.
    rows->clear();
    if (moreExist)
        *moreExist = false;
    const QString wanted = trimBlanks(text);
    // A blank search runs no query and finds nothing.
    if (wanted.isEmpty())
        return ReadOutcome::Complete;
    // A negative limit is treated as 0, which still reads one row to learn whether any exist.
    limit = qMax(0, limit);

    const SqlDialect &dialect = m_db.dialect();
    // Escaped so that % and _ typed by the user match as themselves, with likeEscape naming the
    // escape character in the statement.
    const QString pattern = SqlDialect::escapeLike(wanted);
    // SQLite refuses a LIKE pattern over 50,000 bytes ("pattern too complex");
    // no account, name or number that long is kept, so nothing is found.
    if ((u'%' + pattern + u'%').toUtf8().size() > longestLikePattern)
        return ReadOutcome::Complete;
    QVariantList values;
    // One row over the limit is asked for, only to tell whether more exist. topRows and limitRows
    // add their parameters to values at the point where their text lands in the statement, so the
    // call order matches the placeholders.
    QString sql = u"Select "_s + dialect.topRows(limit + 1, &values);
    sql += u"o.对应部门代号, d.职能部门名称, o.GYD_DH, o.Gyd_name, c.ID, c.登录账号, c.姓名, c.身份证, c.性别,"
           u" c.终止日期, c.终止人"
           u" From 临停收费员 c"
           u" Inner Join 设置管理处 o On o.GYD_DH = c.管理处"
           u" Left Join 职能部门new d On d.职能部门编号 = o.对应部门代号"
           u" Where (c.登录账号 Like ?"_s
           + SqlDialect::likeEscape() + u" Or c.姓名 Like ?"_s + SqlDialect::likeEscape() + u" Or c.身份证 Like ?"_s
           + SqlDialect::likeEscape() + u')';
    // The account must start with the text, while name and identity number may contain it
    // anywhere.
    values << pattern + u'%' << u'%' + pattern + u'%' << u'%' + pattern + u'%';
    if (!allDepartments) {
        sql += u" And o.对应部门代号 = ?"_s;
        values << ownDeptCode;
    }
    // Active first: their sort key is NULL, which both engines put before 1.
    sql += u" Order By Case When c.终止日期 Is Not Null Then 1 End, "_s + dialect.len(u"o.对应部门代号"_s)
           + u", o.对应部门代号, "_s + dialect.len(u"o.GYD_DH"_s) + u", o.GYD_DH, c.登录账号, c.ID"_s
           + dialect.limitRows(limit + 1, &values);

    // Within each status, codes sort by length before value, so office 9 comes before office 10,
    // with account and ID fixing the rest. seen counts every row returned: with limit 50, the 51st
    // row sets moreExist and stops the read without being kept.
    qsizetype seen = 0;
    return m_db.read(
        sql, values,
        [&](const SqlRow &row) {
            if (++seen > limit) {
                if (moreExist)
                    *moreExist = true;
                return false;
            }
            RosterHit hit;
            hit.deptCode = row.text(0);
            hit.deptName = row.text(1);
            hit.officeCode = row.text(2);
            hit.officeName = row.text(3);
            hit.id = row.value(4).toLongLong();
            hit.account = row.text(5);
            hit.name = row.text(6);
            hit.idNumber = row.text(7);
            hit.sex = row.text(8);
            hit.sexIsNull = row.isNull(8);
            // A NULL termination date is what marks a collector as active.
            hit.terminated = !row.isNull(9);
            hit.terminatedAt = momentFromDatabase(row.value(9));
            hit.terminatedBy = row.text(10);
            rows->append(std::move(hit));
            return true;
        },
        error);
}

ReadOutcome RosterQueries::findActiveWithIdNumber(const QString &idNumber, std::optional<qint64> exceptId,
                                                  std::optional<IdNumberHolder> *found, DbError *error)
{
    // Reset first, so a blank number or a read with no match leaves it empty.
    found->reset();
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
    // exceptId leaves one record out, so a record is not reported as its own duplicate.
    if (exceptId) {
        sql += u" And c.ID <> ?"_s;
        values << *exceptId;
    }
    // When several active collectors share the number, the one with the lowest ID is taken.
    sql += u" Order By c.ID"_s + m_db.dialect().limitRows(1, &values);

    return m_db.read(
        sql, values,
        [&](const SqlRow &row) {
            IdNumberHolder holder;
            holder.id = row.value(0).toLongLong();
            const QString officeName = row.text(3);
            // No office row, or one without a name: the code says where.
            holder.officeName = row.isNull(2) || officeName.isEmpty() ? row.text(1) : officeName;
            holder.name = row.text(4);
            holder.account = row.text(5);
            *found = holder;
            // One holder is enough, and returning false ends the read.
            return false;
        },
        error);
}

QString RosterQueries::idNumberKey(const QString &idNumber)
{
    // This is the same key the statements compare with: trimmed and upper-cased.
    return trimBlanks(idNumber).toUpper();
}

ReadOutcome RosterQueries::findActiveWithIdNumbers(const QStringList &idNumbers, QHash<QString, IdNumberHolder> *found,
                                                   DbError *error)
{
    QStringList wanted;
    for (const QString &number : idNumbers) {
        const QString key = idNumberKey(number);
        // Blank and repeated keys are dropped, so " 11x" and "11X" are asked for only once.
        if (!key.isEmpty() && !wanted.contains(key))
            wanted << key;
    }
    // Keys go in batches of 1000 placeholders per statement, so 2500 numbers take three statements
    // of 1000, 1000 and 500.
    constexpr qsizetype perStatement = 1000;
    for (qsizetype from = 0; from < wanted.size(); from += perStatement) {
        const QStringList part = wanted.mid(from, perStatement);
        QString sql = u"Select c.ID, c.管理处, o.GYD_DH, o.Gyd_name, c.姓名, c.登录账号, c.身份证"
                      u" From 临停收费员 c Left Join 设置管理处 o On o.GYD_DH = c.管理处"
                      u" Where c.终止日期 Is Null And Upper(LTrim(RTrim(c.身份证))) In ("_s;
        QVariantList values;
        for (qsizetype i = 0; i < part.size(); ++i) {
            sql += i == 0 ? u"?"_s : u", ?"_s;
            values << part.at(i);
        }
        sql += u") Order By c.ID"_s;
        const ReadOutcome outcome = m_db.read(
            sql, values,
            [&](const SqlRow &row) {
                // The stored number is normalised the same way as the input, so the key matches
                // the one that was asked for.
                const QString key = idNumberKey(row.text(6));
                // Rows come by ascending ID, so within a batch the lowest-ID holder of each number
                // is kept; keys already in found, including any the caller put there, are never
                // replaced.
                if (found->contains(key))
                    return true;
                IdNumberHolder holder;
                holder.id = row.value(0).toLongLong();
                const QString officeName = row.text(3);
                holder.officeName = row.isNull(2) || officeName.isEmpty() ? row.text(1) : officeName;
                holder.name = row.text(4);
                holder.account = row.text(5);
                found->insert(key, holder);
                return true;
            },
            error);
        // A failed batch ends the work, and holders found by earlier batches stay in found.
        if (outcome != ReadOutcome::Complete)
            return outcome;
    }
    return ReadOutcome::Complete;
}

ReadOutcome RosterQueries::loadRoster(const QString &officeCode, bool orderById, QList<RosterLine> *rows,
                                      DbError *error)
{
    // The collector grid's own read, so both list the same rows in the same order.
    QList<Collector> collectors;
    // Reads through CollectorStore with the same office and order, rather than with a statement of
    // its own.
    CollectorStore store(m_db);
    const ReadOutcome outcome = store.loadCollectors(officeCode, orderById, &collectors, error);
    // Filled from whatever collectors were read, whatever the outcome.
    rows->clear();
    for (const Collector &c : std::as_const(collectors))
        rows->append(RosterLine::from(c, c.terminatedAt, c.terminatedBy));
    return outcome;
}

QString terminationText(const QDateTime &when, const QString &byWhom)
{
    QString text = u"已终止"_s;
    // Each part appears only when it is known, so no time and no operator give just 已终止.
    if (when.isValid())
        text += u"："_s + when.toString(u"yyyy-MM-dd HH:mm"_s);
    if (!byWhom.isEmpty())
        text += u"，操作员 "_s + byWhom;
    return text;
}

// The identity number is shown trimmed, as it was compared.
QString duplicateIdNumberQuestion(const QString &idNumber, const IdNumberHolder &holder)
{
    // Every value is cut like those of any other message.
    return u"身份证号码【%1】已登记为【%2】收费员【%3】（账号%4），仍要保存吗？"_s.arg(
        elideForMessage(trimBlanks(idNumber)), elideForMessage(holder.officeName), elideForMessage(holder.name),
        elideForMessage(holder.account));
}
