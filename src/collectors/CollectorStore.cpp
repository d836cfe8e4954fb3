#include "collectors/CollectorStore.h"

#include "collectors/AccountNumbers.h"
#include "collectors/RosterQueries.h"
#include "session/TrimBlanks.h"

#include <QVariant>

using namespace Qt::StringLiterals;

namespace {

const QVariant nullText = QVariant(QMetaType::fromType<QString>());

QVariant textOrNull(const QString &text)
{
    return text.isEmpty() ? nullText : QVariant(text);
}

// A value as it was read: NULL stays NULL, a text stays the same text.
QVariant asRead(const QString &text, bool isNull)
{
    return isNull ? nullText : QVariant(text.isNull() ? QString(u""_s) : text);
}

QString localMoment(const QDateTime &when)
{
    return when.toLocalTime().toString(u"yyyy-MM-ddTHH:mm:ss"_s);
}

// "column equals the value, or both are NULL": the value is bound twice.
QString sameAs(const QString &column)
{
    return u"("_s + column + u" = ? Or ("_s + column + u" Is Null And ? Is Null))"_s;
}

WriteOutcome writeOutcome(qint64 affected)
{
    // A server that does not count rows ran the statement: take it as written.
    if (affected == Database::rowsUnknown)
        return WriteOutcome::Written;
    if (affected < 0)
        return WriteOutcome::Failed;
    return affected > 0 ? WriteOutcome::Written : WriteOutcome::NotWritten;
}

// SQL Server chose the statement as a deadlock victim and rolled it back.
constexpr qint64 deadlockVictim = 1205;
// An insert that finds its account taken after all draws again, this often.
constexpr int accountRaces = 3;
// SQL Server's unique-key violations: an account taken after all.
constexpr qint64 duplicateKey = 2627;
constexpr qint64 duplicateIndexKey = 2601;

// Right-trimmed, as SQL Server compares texts.
QString withoutTrailingBlanks(QString text)
{
    while (!text.isEmpty() && text.back() == u' ')
        text.chop(1);
    return text;
}

} // namespace

CollectorStore::CollectorStore(Database &database)
    : m_db(database)
    , m_random(QRandomGenerator::securelySeeded())
{
}

ReadOutcome CollectorStore::checkSpecialRight(const QString &deptCode, const QString &postCode, bool *allDepartments,
                                              DbError *error)
{
    bool found = false;
    const ReadOutcome outcome = m_db.read(u"SELECT ID, 类型, 部门代号, 岗位代号"
                                          u" From 专项审核权限表"
                                          u" Where 类型='Parquell'"
                                          u" AND 部门代号=?"
                                          u" AND 岗位代号=?"_s,
                                          {deptCode, postCode},
                                          [&](const SqlRow &) {
                                              found = true;
                                              return false;
                                          },
                                          error);
    if (outcome == ReadOutcome::Complete)
        *allDepartments = found;
    return outcome;
}

ReadOutcome CollectorStore::loadDepartments(bool allDepartments, const QString &deptCode,
                                            QList<CodeAndName> *departments, DbError *error)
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

    departments->clear();
    return m_db.read(sql, values,
                     [&](const SqlRow &row) {
                         departments->append({row.text(0), row.text(1)});
                         return true;
                     },
                     error);
}

ReadOutcome CollectorStore::loadOffices(const QString &deptCode, QList<CodeAndName> *offices, DbError *error)
{
    const QString sql = u"Select * From 设置管理处 Where 对应部门代号 = ? Order By Len(Gyd_dh),gyd_dh"_s;
    offices->clear();
    int code = -1;
    int name = -1;
    return m_db.read(sql, {deptCode},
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

ReadOutcome CollectorStore::loadCollectors(const QString &officeCode, bool orderById, QList<Collector> *rows,
                                           DbError *error)
{
    QString sql = u"Select * From 临停收费员 Where 管理处 = ?"_s;
    if (orderById)
        sql += u" Order by ID"_s;

    struct Columns
    {
        int id, office, account, name, idNumber, sex, password, terminatedAt, terminatedBy;
    };
    std::optional<Columns> at;
    rows->clear();
    return m_db.read(sql, {officeCode},
                     [&](const SqlRow &row) {
                         if (!at) {
                             at = Columns{row.indexOf(u"ID"_s),       row.indexOf(u"管理处"_s),
                                          row.indexOf(u"登录账号"_s), row.indexOf(u"姓名"_s),
                                          row.indexOf(u"身份证"_s),   row.indexOf(u"性别"_s),
                                          row.indexOf(u"登录口令"_s), row.indexOf(u"终止日期"_s),
                                          row.indexOf(u"终止人"_s)};
                         }
                         Collector c;
                         c.id = row.value(at->id).toLongLong();
                         c.office = row.text(at->office);
                         c.account = row.text(at->account);
                         c.accountIsNull = row.isNull(at->account);
                         c.name = row.text(at->name);
                         c.nameIsNull = row.isNull(at->name);
                         c.idNumber = row.text(at->idNumber);
                         c.idNumberIsNull = row.isNull(at->idNumber);
                         c.sex = row.text(at->sex);
                         c.sexIsNull = row.isNull(at->sex);
                         c.password = row.text(at->password);
                         c.passwordIsNull = row.isNull(at->password);
                         c.terminated = !row.isNull(at->terminatedAt);
                         c.terminatedAt = momentFromDatabase(row.value(at->terminatedAt));
                         c.terminatedBy = row.text(at->terminatedBy);
                         rows->append(c);
                         return true;
                     },
                     error);
}

WriteOutcome CollectorStore::terminate(const Collector &row, const QString &byWhom, const QDateTime &when,
                                       DbError *error)
{
    const QVariant account = asRead(row.account, row.accountIsNull);
    return writeOutcome(m_db.execute(u"Update 临停收费员 Set 终止日期 = ?,  终止人 =? Where ID =? And "_s
                                         + sameAs(u"登录账号"_s) + u" And 终止日期 Is Null"_s,
                                     {localMoment(when), byWhom, row.id, account, account}, error));
}

WriteOutcome CollectorStore::restore(const Collector &row, DbError *error)
{
    const QVariant account = asRead(row.account, row.accountIsNull);
    return writeOutcome(m_db.execute(u"Update 临停收费员 Set 终止日期 = Null , 终止人 = Null  Where ID =? And "_s
                                         + sameAs(u"登录账号"_s) + u" And 终止日期 Is Not Null"_s,
                                     {row.id, account, account}, error));
}

WriteOutcome CollectorStore::resetPassword(const Collector &row, const QString &typed, QString *stored,
                                           DbError *error)
{
    const QString password = trimBlanks(typed);
    const QVariant account = asRead(row.account, row.accountIsNull);
    const QVariant shown = asRead(row.password, row.passwordIsNull);
    const WriteOutcome outcome = writeOutcome(
        m_db.execute(u"Update 临停收费员 Set 登录口令 =? Where ID = ? And "_s + sameAs(u"登录账号"_s) + u" And "_s
                         + sameAs(u"登录口令"_s),
                     {textOrNull(password), row.id, account, account, shown, shown}, error));
    if (stored)
        *stored = password;
    return outcome;
}

QString CollectorStore::accountIs(const QString &account, QVariantList *values) const
{
    // Trailing blanks do not count, as SQL Server compares texts. On SQLite the
    // account's index serves the range from "0427" to just before "0427!"
    // (a blank sorts before "!"); RTRIM then drops what differs by more than
    // trailing blanks.
    if (m_db.isSqlServer()) {
        *values << account;
        return u"登录账号 = ?"_s;
    }
    *values << account << account + u'!' << account;
    return u"(登录账号 >= ? And 登录账号 < ? And RTRIM(登录账号) = ?)"_s;
}

ReadOutcome CollectorStore::readTakenCandidates(const QList<int> &candidates, QList<int> *taken, DbError *error)
{
    QString condition;
    QVariantList values;
    if (m_db.isSqlServer()) {
        for (int n : candidates) {
            condition += condition.isEmpty() ? u"登录账号 In (?"_s : u",?"_s;
            values << AccountNumbers::text(n);
        }
        condition += u')';
    } else {
        for (int n : candidates)
            condition += (condition.isEmpty() ? QString() : u" Or "_s) + accountIs(AccountNumbers::text(n), &values);
    }
    return m_db.read(u"Select 登录账号 From 临停收费员 Where "_s + condition, values,
                     [&](const SqlRow &row) {
                         const QString account = trimBlanks(row.text(0));
                         for (int n : candidates) {
                             if (account == AccountNumbers::text(n))
                                 taken->append(n);
                         }
                         return true;
                     },
                     error);
}

ReadOutcome CollectorStore::readAllTaken(QList<bool> *taken, DbError *error)
{
    // Every account at once, as one text, so that a nearly full table costs
    // one row rather than thousands.
    const QString sql = m_db.isSqlServer()
        ? u"Select (Select ',' + 登录账号 From 临停收费员"
          u" Where 登录账号 Between '0001' And '9999' For Xml Path(''))"_s
        : u"Select group_concat(登录账号, ',') From 临停收费员 Where RTRIM(登录账号) Between '0001' And '9999'"_s;
    QString joined;
    const ReadOutcome outcome = m_db.read(sql, {},
                                          [&](const SqlRow &row) {
                                              joined = row.text(0);
                                              return false;
                                          },
                                          error);
    *taken = AccountNumbers::takenIn(joined);
    return outcome;
}

bool CollectorStore::pickFreeAccount(QString *account, DbError *error)
{
    account->clear();
    constexpr int range = AccountNumbers::last - AccountNumbers::first + 1;

    // A few random candidates in one query: on a roster that is not nearly
    // full, one of them is almost always free.
    QList<int> candidates;
    while (candidates.size() < candidatesPerQuery) {
        const int n = AccountNumbers::first + int(m_random.bounded(range));
        if (!candidates.contains(n))
            candidates << n;
    }
    QList<int> takenCandidates;
    if (readTakenCandidates(candidates, &takenCandidates, error) != ReadOutcome::Complete)
        return false;
    // The first free candidate in drawing order is uniform over the free ones.
    for (int n : candidates) {
        if (!takenCandidates.contains(n)) {
            *account = AccountNumbers::text(n);
            return true;
        }
    }

    QList<bool> taken;
    if (readAllTaken(&taken, error) != ReadOutcome::Complete)
        return false;
    // Every candidate was seen taken a moment ago: a list without them was
    // not read whole, and an account from it could already be in use.
    for (int n : candidates) {
        if (!taken.at(n)) {
            if (error)
                *error = DbError::make(-1, u"无法读取已使用的登录账号"_s);
            return false;
        }
    }
    QList<int> free;
    for (int n = AccountNumbers::first; n <= AccountNumbers::last; ++n) {
        if (!taken.at(n))
            free << n;
    }
    if (!free.isEmpty())
        *account = AccountNumbers::text(free.at(int(m_random.bounded(int(free.size())))));
    return true;
}

qint64 CollectorStore::insertIfAccountFree(const CollectorInput &input, const QString &account, DbError *error)
{
    // One statement checks and inserts: SQL Server holds a key-range lock on
    // the account until the insert is done, SQLite the write lock.
    const QString lockHint = m_db.isSqlServer() ? u" WITH (UPDLOCK, HOLDLOCK)"_s : QString();
    QVariantList values{input.officeCode,
                        account,
                        input.name,
                        textOrNull(trimBlanks(input.idNumber)),
                        input.male ? u"M"_s : u"F"_s,
                        textOrNull(trimBlanks(input.password))};
    const QString taken = accountIs(account, &values);
    return m_db.execute(u"Insert Into 临停收费员 (管理处, 登录账号, 姓名, 身份证, 性别, 登录口令)"
                        u" Select ?, ?, ?, ?, ?, ?"
                        u" Where Not Exists (Select 1 From 临停收费员"_s
                            + lockHint + u" Where "_s + taken + u')',
                        values, error);
}

CollectorStore::AddOutcome CollectorStore::add(const CollectorInput &input, QString *account, DbError *error)
{
    bool retriedDeadlock = false;
    for (int attempt = 0; attempt < accountRaces; ++attempt) {
        if (!pickFreeAccount(account, error))
            return AddOutcome::Failed;
        if (account->isEmpty())
            return AddOutcome::AccountsExhausted;
        DbError failure;
        const qint64 inserted = insertIfAccountFree(input, *account, &failure);
        if (inserted == 1 || inserted == Database::rowsUnknown)
            return AddOutcome::Added;
        if (inserted < 0) {
            // A deadlock victim was rolled back whole: one more try.
            if (failure.number == deadlockVictim && !retriedDeadlock) {
                retriedDeadlock = true;
                --attempt;
                continue;
            }
            if (error)
                *error = failure;
            account->clear();
            return AddOutcome::Failed;
        }
        // Another workstation took the account in between: draw again.
    }
    if (error)
        *error = DbError::make(-1, u"新增收费员未写入数据库"_s);
    account->clear();
    return AddOutcome::Failed;
}

WriteOutcome CollectorStore::edit(const Collector &original, const CollectorInput &input, DbError *error)
{
    const QVariant account = asRead(original.account, original.accountIsNull);
    const QVariant name = asRead(original.name, original.nameIsNull);
    const QVariant idNumber = asRead(original.idNumber, original.idNumberIsNull);
    const QVariant sex = asRead(original.sex, original.sexIsNull);
    const QVariant password = asRead(original.password, original.passwordIsNull);
    return writeOutcome(m_db.execute(u"Update 临停收费员 Set 姓名 =?, 身份证 =?, 性别 =?, 登录口令 =?"
                                     u" Where ID =? And "_s
                                         + sameAs(u"登录账号"_s) + u" And "_s + sameAs(u"姓名"_s) + u" And "_s
                                         + sameAs(u"身份证"_s) + u" And "_s + sameAs(u"性别"_s) + u" And "_s
                                         + sameAs(u"登录口令"_s),
                                     {input.name, textOrNull(trimBlanks(input.idNumber)),
                                      input.male ? u"M"_s : u"F"_s, textOrNull(trimBlanks(input.password)),
                                      original.id, account, account, name, name, idNumber, idNumber, sex, sex,
                                      password, password},
                                     error));
}

std::optional<CollectorStore::Unstorable> CollectorStore::findUnstorable(const CollectorInput &input) const
{
    const std::pair<Unstorable::Field, QString> texts[] = {{Unstorable::Field::Name, input.name},
                                                           {Unstorable::Field::IdNumber, input.idNumber},
                                                           {Unstorable::Field::Password, input.password}};
    for (const auto &[field, text] : texts) {
        QString missing;
        if (!m_db.canStore(text, &missing))
            return Unstorable{field, missing};
    }
    return std::nullopt;
}

bool CollectorStore::drawAccounts(int count, QList<int> *drawn, int *freeCount, DbError *error)
{
    drawn->clear();
    QList<bool> taken;
    if (readAllTaken(&taken, error) != ReadOutcome::Complete)
        return false;
    QList<int> free;
    for (int n = AccountNumbers::first; n <= AccountNumbers::last; ++n) {
        if (!taken.at(n))
            free << n;
    }
    *freeCount = int(free.size());
    if (free.size() < count)
        return true;
    // The first `count` places of a shuffle: every set of free accounts is
    // equally likely.
    for (int i = 0; i < count; ++i) {
        const int j = i + int(m_random.bounded(int(free.size()) - i));
        std::swap(free[i], free[j]);
        drawn->append(free.at(i));
    }
    return true;
}

qint64 CollectorStore::insertBatch(const QString &officeCode, const QList<NewCollector> &rows,
                                   const QStringList &accounts, DbError *error)
{
    QString sql = u"Insert Into 临停收费员 (管理处, 登录账号, 姓名, 身份证, 性别, 登录口令)"
                  u" Select 管理处, 登录账号, 姓名, 身份证, 性别, 登录口令 From ("_s;
    QVariantList values;
    values.reserve(rows.size() * 7);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const NewCollector &row = rows.at(i);
        sql += i == 0 ? u"Select ? As 管理处, ? As 登录账号, ? As 姓名, ? As 身份证, ? As 性别, ? As 登录口令"_s
                      : u" Union All Select ?, ?, ?, ?, ?, ?"_s;
        values << officeCode << accounts.at(i) << row.name << textOrNull(trimBlanks(row.idNumber))
               << textOrNull(row.sex) << textOrNull(trimBlanks(row.password));
    }
    sql += u") v"_s;
    if (m_db.isSqlServer()) {
        // All rows or none: not one of their accounts may exist. The key-range
        // locks hold until the insert is done, as for a single add. (SQLite's
        // import holds the write lock from before the accounts were read.)
        sql += u" Where Not Exists (Select 1 From 临停收费员 WITH (UPDLOCK, HOLDLOCK) Where 登录账号 In ("_s;
        for (qsizetype i = 0; i < accounts.size(); ++i) {
            sql += i == 0 ? u"?"_s : u", ?"_s;
            values << accounts.at(i);
        }
        sql += u"))"_s;
    }
    return m_db.execute(sql, values, error);
}

ReadOutcome CollectorStore::readBackBatch(const QString &officeCode, const QList<NewCollector> &rows,
                                          const QStringList &accounts, QList<bool> *present, DbError *error)
{
    QString sql = u"Select 登录账号, 姓名 From 临停收费员 Where 管理处 = ? And 登录账号 In ("_s;
    QVariantList values{officeCode};
    for (qsizetype i = 0; i < accounts.size(); ++i) {
        sql += i == 0 ? u"?"_s : u", ?"_s;
        values << accounts.at(i);
    }
    sql += u')';
    *present = QList<bool>(rows.size(), false);
    return m_db.read(sql, values,
                     [&](const SqlRow &row) {
                         const qsizetype i = accounts.indexOf(trimBlanks(row.text(0)));
                         if (i >= 0 && withoutTrailingBlanks(row.text(1)) == withoutTrailingBlanks(rows.at(i).name))
                             (*present)[i] = true;
                         return true;
                     },
                     error);
}

BatchAddResult::Outcome CollectorStore::addBatch(const QString &officeCode, const QList<NewCollector> &rows,
                                                 QStringList *accounts, BatchAddResult *result, qsizetype offset)
{
    auto settle = [&](const QList<bool> &present, BatchAddResult::Row absent) {
        for (qsizetype i = 0; i < rows.size(); ++i) {
            result->rows[offset + i] = present.at(i) ? BatchAddResult::Row::Added : absent;
            result->accounts[offset + i] = present.at(i) ? accounts->at(i) : QString();
        }
    };
    bool retriedDeadlock = false;
    // Every lost race means another workstation took an account: the taken
    // ones grow each time, so the free ones bound the retries.
    for (int race = 0; race <= AccountNumbers::last; ++race) {
        if (m_beforeBatchInsert)
            m_beforeBatchInsert(*accounts);
        DbError failure;
        const qint64 inserted = insertBatch(officeCode, rows, *accounts, &failure);
        if (inserted == rows.size()) {
            settle(QList<bool>(rows.size(), true), BatchAddResult::Row::NotAdded);
            return BatchAddResult::Outcome::Added;
        }
        bool lost = inserted == 0;
        if (inserted < 0 && failure.number == deadlockVictim && !retriedDeadlock) {
            retriedDeadlock = true;
            continue;
        }
        if (inserted < 0 && (failure.number == duplicateKey || failure.number == duplicateIndexKey))
            lost = true;
        if (!lost && m_db.isSqlServer()) {
            // No count, an odd count, or a failure whose answer may have been
            // lost after the insert ran: the table says what happened.
            QList<bool> present;
            DbError readError;
            if (readBackBatch(officeCode, rows, *accounts, &present, &readError) != ReadOutcome::Complete) {
                settle(QList<bool>(rows.size(), false), BatchAddResult::Row::Uncertain);
                result->error = failure.isSet ? failure : readError;
                return BatchAddResult::Outcome::Failed;
            }
            if (!present.contains(false)) {
                settle(present, BatchAddResult::Row::NotAdded);
                return BatchAddResult::Outcome::Added;
            }
            if (present.contains(true) || inserted < 0) {
                settle(present, BatchAddResult::Row::NotAdded);
                result->error = failure.isSet ? failure : DbError::make(-1, u"部分收费员未写入数据库"_s);
                return BatchAddResult::Outcome::Failed;
            }
            lost = true;
        }
        if (!lost) {
            result->error = failure;
            return BatchAddResult::Outcome::Failed;
        }
        // Another workstation took one of the accounts meanwhile: draw again.
        QList<int> drawn;
        if (!drawAccounts(int(rows.size()), &drawn, &result->freeAccounts, &result->error))
            return BatchAddResult::Outcome::Failed;
        if (drawn.isEmpty())
            return BatchAddResult::Outcome::AccountsExhausted;
        accounts->clear();
        for (int n : std::as_const(drawn))
            accounts->append(AccountNumbers::text(n));
    }
    result->error = DbError::make(-1, u"新增收费员未写入数据库"_s);
    return BatchAddResult::Outcome::Failed;
}

BatchAddResult CollectorStore::addMany(const QString &officeCode, const QList<NewCollector> &rows)
{
    BatchAddResult result;
    result.rows = QList<BatchAddResult::Row>(rows.size(), BatchAddResult::Row::NotAdded);
    result.accounts = QStringList(rows.size());
    if (rows.isEmpty()) {
        result.outcome = BatchAddResult::Outcome::Added;
        return result;
    }
    // On SQLite the write lock is taken before the accounts are read, so no
    // other workstation can take one in between, and a failure adds nothing.
    const bool oneTransaction = !m_db.isSqlServer();
    if (oneTransaction && !m_db.begin(&result.error))
        return result;

    QList<int> drawn;
    if (!drawAccounts(int(rows.size()), &drawn, &result.freeAccounts, &result.error)) {
        result.outcome = BatchAddResult::Outcome::Failed;
    } else if (drawn.isEmpty()) {
        result.outcome = BatchAddResult::Outcome::AccountsExhausted;
    } else {
        result.outcome = BatchAddResult::Outcome::Added;
        for (qsizetype offset = 0; offset < rows.size(); offset += rowsPerInsert) {
            const QList<NewCollector> chunk = rows.mid(offset, rowsPerInsert);
            QStringList accounts;
            for (qsizetype i = 0; i < chunk.size(); ++i)
                accounts << AccountNumbers::text(drawn.at(offset + i));
            result.outcome = addBatch(officeCode, chunk, &accounts, &result, offset);
            if (result.outcome != BatchAddResult::Outcome::Added)
                break;
        }
    }
    if (!oneTransaction)
        return result;
    if (result.outcome == BatchAddResult::Outcome::Added && m_db.commit(&result.error))
        return result;
    if (result.outcome == BatchAddResult::Outcome::Added)
        result.outcome = BatchAddResult::Outcome::Failed; // the commit failed and rolled back
    else
        m_db.rollback();
    result.rows.fill(BatchAddResult::Row::NotAdded);
    result.accounts.fill(QString());
    return result;
}
