#include "CollectorStore.h"

#include "ListEntry.h"
#include "../session/Blanks.h"
#include "../session/Database.h"

#include <QSet>
#include <QSqlRecord>
#include <QVariant>

using namespace Qt::StringLiterals;

namespace {

const QVariant nullText = QVariant(QMetaType::fromType<QString>());

QVariant textOrNull(const QString &text)
{
    return text.isEmpty() ? nullText : QVariant(text);
}

QString localMoment(const QDateTime &when)
{
    return when.toLocalTime().toString(u"yyyy-MM-ddTHH:mm:ss"_s);
}

} // namespace

CollectorStore::CollectorStore(Database &database)
    : m_db(database)
    , m_random(QRandomGenerator::securelySeeded())
{
}

QString CollectorStore::accountText(int number)
{
    return QString::number(number).rightJustified(4, u'0');
}

QString CollectorStore::lockHint() const
{
    return m_db.isSqlServer() ? u" WITH (UPDLOCK, HOLDLOCK)"_s : QString();
}

bool CollectorStore::checkSpecialRight(const QString &deptCode, const QString &postCode, bool *allDepartments,
                                       DbError *error)
{
    QSqlQuery query = m_db.select(u"SELECT ID, 类型, 部门代号, 岗位代号"
                                  u" From 专项审核权限表"
                                  u" Where 类型='Parquell'"
                                  u" AND 部门代号=?"
                                  u" AND 岗位代号=?"_s,
                                  {deptCode, postCode}, error);
    if (!query.isActive())
        return false;
    const bool found = query.next();
    if (!Database::checkRead(query, error))
        return false;
    *allDepartments = found;
    return true;
}

bool CollectorStore::loadDepartments(bool allDepartments, const QString &deptCode, QStringList *entries,
                                     DbError *error)
{
    QString sql = u"Select 职能部门new.职能部门编号,职能部门new.职能部门名称,上级部门编号"
                  u" From 职能部门new "
                  u" Left join 上级部门new on 职能部门new.职能部门编号=上级部门new.职能部门编号"
                  u" where 职能部门new.终止日期 Is Null And 上级部门new.终止日期 Is Null"_s;
    QVariantList values;
    if (!allDepartments) {
        sql += u" and 职能部门new.职能部门编号=?"_s;
        values << deptCode;
    }
    sql += u" order by len(职能部门new.职能部门编号),职能部门new.职能部门编号"_s;

    QSqlQuery query = m_db.select(sql, values, error);
    if (!query.isActive())
        return false;
    entries->clear();
    while (query.next())
        entries->append(ListEntry::text(query.value(0).toString(), query.value(1).toString()));
    return Database::checkRead(query, error);
}

bool CollectorStore::loadOffices(const QString &deptCode, QStringList *entries, DbError *error, bool *opened)
{
    QSqlQuery query = m_db.select(u"Select * From 设置管理处 Where 对应部门代号 = ? Order By Len(Gyd_dh),gyd_dh"_s,
                                  {deptCode}, error);
    if (opened)
        *opened = query.isActive();
    if (!query.isActive())
        return false;
    const QSqlRecord record = query.record();
    const int code = record.indexOf(u"GYD_DH"_s);
    const int name = record.indexOf(u"Gyd_name"_s);
    entries->clear();
    while (query.next())
        entries->append(ListEntry::text(query.value(code).toString(), query.value(name).toString()));
    return Database::checkRead(query, error);
}

bool CollectorStore::loadCollectors(const QString &officeCode, bool orderById, QList<Collector> *rows,
                                    DbError *error, bool *opened)
{
    QString sql = u"Select * From 临停收费员 Where 管理处 = ?"_s;
    if (orderById)
        sql += u" Order by ID"_s;
    QSqlQuery query = m_db.select(sql, {officeCode}, error);
    if (opened)
        *opened = query.isActive();
    if (!query.isActive())
        return false;

    const QSqlRecord record = query.record();
    const int id = record.indexOf(u"ID"_s);
    const int office = record.indexOf(u"管理处"_s);
    const int account = record.indexOf(u"登录账号"_s);
    const int name = record.indexOf(u"姓名"_s);
    const int idNumber = record.indexOf(u"身份证"_s);
    const int sex = record.indexOf(u"性别"_s);
    const int password = record.indexOf(u"登录口令"_s);
    const int terminatedAt = record.indexOf(u"终止日期"_s);

    rows->clear();
    while (query.next()) {
        Collector row;
        row.id = query.value(id).toLongLong();
        row.office = query.value(office).toString();
        row.account = query.value(account).toString();
        row.name = query.value(name).toString();
        row.idNumber = query.value(idNumber).toString();
        const QVariant sexValue = query.value(sex);
        row.sexIsNull = sexValue.isNull();
        row.sex = sexValue.toString();
        row.password = query.value(password).toString();
        row.terminated = !query.value(terminatedAt).isNull();
        rows->append(row);
    }
    return Database::checkRead(query, error);
}

namespace {
WriteOutcome writeOutcome(qint64 affected)
{
    // A server that does not count rows ran the statement: take it as written.
    if (affected == Database::rowsUnknown)
        return WriteOutcome::Written;
    if (affected < 0)
        return WriteOutcome::Failed;
    return affected > 0 ? WriteOutcome::Written : WriteOutcome::NotWritten;
}
} // namespace

WriteOutcome CollectorStore::terminate(qint64 id, const QString &byWhom, const QDateTime &when, DbError *error)
{
    return writeOutcome(m_db.execute(u"Update 临停收费员 Set 终止日期 = ?,  终止人 =? Where ID =? And 终止日期 Is Null"_s,
                                     {localMoment(when), byWhom, id}, error));
}

WriteOutcome CollectorStore::restore(qint64 id, DbError *error)
{
    return writeOutcome(m_db.execute(
        u"Update 临停收费员 Set 终止日期 = Null , 终止人 = Null  Where ID =? And 终止日期 Is Not Null"_s, {id}, error));
}

WriteOutcome CollectorStore::resetPassword(qint64 id, const QString &typed, QString *stored, DbError *error)
{
    const QString password = trimBlanks(typed);
    const WriteOutcome outcome =
        writeOutcome(m_db.execute(u"Update 临停收费员 Set 登录口令 =? Where ID = ?"_s, {textOrNull(password), id}, error));
    if (stored)
        *stored = password;
    return outcome;
}

bool CollectorStore::pickFreeAccount(QString *account, DbError *error)
{
    account->clear();
    constexpr int range = lastAccount - firstAccount + 1;

    // A few random candidates in one query: on a roster that is not nearly
    // full, one of them is almost always free.
    QList<int> candidates;
    while (candidates.size() < candidatesPerQuery) {
        const int n = firstAccount + int(m_random.bounded(range));
        if (!candidates.contains(n))
            candidates << n;
    }
    QString placeholders;
    QVariantList values;
    for (int n : candidates) {
        placeholders += placeholders.isEmpty() ? u"?"_s : u",?"_s;
        values << accountText(n);
    }
    QSqlQuery taken = m_db.select(u"Select 登录账号 From 临停收费员"_s + lockHint() + u" Where 登录账号 In ("_s
                                      + placeholders + u')',
                                  values, error);
    if (!taken.isActive())
        return false;
    QSet<QString> takenCandidates;
    while (taken.next())
        takenCandidates.insert(taken.value(0).toString().trimmed());
    if (!Database::checkRead(taken, error))
        return false;
    // The first free candidate in drawing order is uniform over the free ones.
    for (int n : candidates) {
        if (!takenCandidates.contains(accountText(n))) {
            *account = accountText(n);
            return true;
        }
    }

    // All candidates taken: read every account at once, as one text, so that a
    // nearly full table costs one row rather than thousands.
    const QString takenSql = m_db.isSqlServer()
        ? u"Select (Select ',' + 登录账号 From 临停收费员 WITH (UPDLOCK, HOLDLOCK)"
          u" Where 登录账号 Between '0001' And '9999' For Xml Path(''))"_s
        : u"Select group_concat(登录账号, ',') From 临停收费员 Where 登录账号 Between '0001' And '9999'"_s;
    QSqlQuery all = m_db.select(takenSql, {}, error);
    if (!all.isActive())
        return false;
    const QString joined = all.next() ? all.value(0).toString() : QString();
    if (!Database::checkRead(all, error))
        return false;
    QList<bool> used(range + 1, false);
    // Four-digit tokens between commas (a hand-rolled scan: this runs over up
    // to 9,999 accounts while the table is locked).
    const QChar *p = joined.constData();
    const QChar *const end = p + joined.size();
    while (p < end) {
        const QChar *tokenEnd = p;
        while (tokenEnd < end && *tokenEnd != u',')
            ++tokenEnd;
        const QStringView token = QStringView(p, tokenEnd).trimmed();
        if (token.size() == 4) {
            int n = 0;
            bool digits = true;
            for (QChar c : token) {
                digits = digits && c >= u'0' && c <= u'9';
                n = n * 10 + (c.unicode() - u'0');
            }
            if (digits && n >= firstAccount && n <= lastAccount)
                used[n] = true;
        }
        if (tokenEnd == end)
            break;
        p = tokenEnd + 1;
    }
    QList<int> free;
    for (int n = firstAccount; n <= lastAccount; ++n) {
        if (!used[n])
            free << n;
    }
    if (!free.isEmpty())
        *account = accountText(free.at(int(m_random.bounded(int(free.size())))));
    return true;
}

CollectorStore::AddOutcome CollectorStore::add(const CollectorInput &input, QString *account, DbError *error)
{
    if (!m_db.beginWrite(error))
        return AddOutcome::Failed;
    if (!pickFreeAccount(account, error)) {
        m_db.rollback();
        return AddOutcome::Failed;
    }
    if (account->isEmpty()) {
        m_db.rollback();
        return AddOutcome::AccountsExhausted;
    }
    const qint64 inserted = m_db.execute(u"Insert Into 临停收费员 (管理处, 登录账号, 姓名, 身份证, 性别, 登录口令)"
                                         u" Values (?, ?, ?, ?, ?, ?)"_s,
                                         {input.officeCode, *account, input.name,
                                          textOrNull(trimBlanks(input.idNumber)), input.male ? u"M"_s : u"F"_s,
                                          textOrNull(trimBlanks(input.password))},
                                         error);
    if (inserted != 1 && inserted != Database::rowsUnknown) {
        if (inserted >= 0 && error)
            *error = DbError::make(-1, u"新增收费员未写入数据库"_s);
        m_db.rollback();
        return AddOutcome::Failed;
    }
    if (!m_db.commit(error))
        return AddOutcome::Failed;
    return AddOutcome::Added;
}

WriteOutcome CollectorStore::edit(qint64 id, const QString &account, const CollectorInput &input, DbError *error)
{
    return writeOutcome(m_db.execute(u"Update 临停收费员 Set 姓名 =?, 身份证 =?, 性别 =?, 登录口令 =?"
                                     u" Where ID =? And 登录账号 =?"_s,
                                     {input.name, textOrNull(trimBlanks(input.idNumber)),
                                      input.male ? u"M"_s : u"F"_s, textOrNull(trimBlanks(input.password)), id,
                                      account},
                                     error));
}
