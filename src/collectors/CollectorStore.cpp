#include "collectors/CollectorStore.h"

#include "collectors/FormMessages.h"
#include "db/AccountNumbers.h"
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

// SQL Server chose the statement as a deadlock victim and rolled it back.
constexpr qint64 deadlockVictim = 1205;

// Right-trimmed, as SQL Server compares texts.
QString withoutTrailingBlanks(QString text)
{
    while (!text.isEmpty() && text.back() == u' ')
        text.chop(1);
    return text;
}

// "M", "F", or NULL when the editor had no sex chosen.
QVariant sexCode(const CollectorInput &input)
{
    return input.sexValue();
}

} // namespace

CollectorStore::CollectorStore(Database &database)
    : m_db(database)
    , m_random(QRandomGenerator::securelySeeded())
{
}

WriteOutcome CollectorStore::settle(qint64 affected, const DbError &failure, const ReadBack &check, DbError *error)
{
    m_lostAnswer = false;
    if (affected >= 0)
        return affected > 0 ? WriteOutcome::Written : WriteOutcome::NotWritten;
    // The statement ran but its count did not come back; or it may have run
    // and its answer was lost (a time-out, a dropped link). Either way the
    // user is told what is true, read back after the connection is usable
    // again, never a guess.
    const bool ranUncounted = affected == Database::rowsUnknown;
    if (!ranUncounted && !failure.isLinkFailure()) {
        if (error)
            *error = failure;
        return WriteOutcome::Failed;
    }
    m_lostAnswer = !ranUncounted;
    qint64 holding = -1;
    DbError readError;
    const ReadOutcome read = m_db.read(
        check.sql, check.values,
        [&](const SqlRow &row) {
            holding = row.value(0).toLongLong();
            return false;
        },
        &readError);
    if (read != ReadOutcome::Complete || holding < 0) {
        if (error)
            *error = DbError::advise(ranUncounted ? readError : failure, FormMessages::maybeSaved);
        return WriteOutcome::Uncertain;
    }
    if (holding > 0)
        return WriteOutcome::Written;
    if (ranUncounted)
        return WriteOutcome::NotWritten;
    if (error)
        *error = failure; // says the action was not done, and to try again
    return WriteOutcome::Failed;
}

WriteOutcome CollectorStore::terminate(const Collector &row, const QString &byWhom, const QDateTime &when,
                                       DbError *error)
{
    const SqlDialect &sql = m_db.dialect();
    const QVariant account = asRead(row.account, row.accountIsNull);
    QVariantList values{localMoment(when), byWhom, row.id};
    const QString statement = u"Update 临停收费员 Set 终止日期 = ?,  终止人 =? Where ID =? And "_s
                              + sql.sameText(u"登录账号"_s, account, &values) + u" And 终止日期 Is Null"_s;
    DbError failure;
    const qint64 affected = m_db.execute(statement, values, &failure);
    // Each call below appends its values: one per statement keeps their order.
    ReadBack check{QString(), {row.id}};
    check.sql
        = u"Select count(*) From 临停收费员 Where ID = ? And "_s + sql.sameText(u"登录账号"_s, account, &check.values);
    check.sql += u" And 终止日期 Is Not Null And "_s + sql.sameText(u"终止人"_s, byWhom, &check.values);
    return settle(affected, failure, check, error);
}

WriteOutcome CollectorStore::restore(const Collector &row, DbError *error)
{
    const SqlDialect &sql = m_db.dialect();
    const QVariant account = asRead(row.account, row.accountIsNull);
    QVariantList values{row.id};
    const QString statement = u"Update 临停收费员 Set 终止日期 = Null , 终止人 = Null  Where ID =? And "_s
                              + sql.sameText(u"登录账号"_s, account, &values) + u" And 终止日期 Is Not Null"_s;
    DbError failure;
    const qint64 affected = m_db.execute(statement, values, &failure);
    ReadBack check{QString(), {row.id}};
    check.sql = u"Select count(*) From 临停收费员 Where ID = ? And "_s
                + sql.sameText(u"登录账号"_s, account, &check.values) + u" And 终止日期 Is Null"_s;
    return settle(affected, failure, check, error);
}

WriteOutcome CollectorStore::resetPassword(const Collector &row, const QString &typed, QString *stored, DbError *error)
{
    const SqlDialect &sql = m_db.dialect();
    const QString password = trimBlanks(typed);
    const QVariant account = asRead(row.account, row.accountIsNull);
    const QVariant shown = asRead(row.password, row.passwordIsNull);
    QVariantList values{textOrNull(password), row.id};
    QString statement
        = u"Update 临停收费员 Set 登录口令 =? Where ID = ? And "_s + sql.sameText(u"登录账号"_s, account, &values);
    statement += u" And "_s + sql.sameText(u"登录口令"_s, shown, &values);
    DbError failure;
    const qint64 affected = m_db.execute(statement, values, &failure);
    if (stored)
        *stored = password;
    ReadBack check{QString(), {row.id}};
    check.sql
        = u"Select count(*) From 临停收费员 Where ID = ? And "_s + sql.sameText(u"登录账号"_s, account, &check.values);
    check.sql += u" And "_s + sql.sameText(u"登录口令"_s, textOrNull(password), &check.values);
    return settle(affected, failure, check, error);
}

ReadOutcome CollectorStore::readTakenCandidates(const QList<int> &candidates, QList<int> *taken, DbError *error)
{
    QStringList accounts;
    for (int n : candidates)
        accounts << AccountNumbers::text(n);
    QVariantList values;
    const QString condition = m_db.dialect().accountIn(u"登录账号"_s, accounts, &values);
    return m_db.read(
        u"Select 登录账号 From 临停收费员 Where "_s + condition, values,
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
    QString joined;
    const ReadOutcome outcome = m_db.read(
        m_db.dialect().allAccountsAsText(), {},
        [&](const SqlRow &row) {
            joined = row.text(0);
            return false;
        },
        error);
    *taken = AccountNumbers::takenIn(joined);
    return outcome;
}

bool CollectorStore::pickFreeAccount(QString *account, DbError *error, const QList<int> &leftOut)
{
    account->clear();

    // A few random candidates in one query: on a roster that is not nearly
    // full, one of them is almost always free. Left-out accounts are not
    // drawn, but do not cost a draw either once most are left out.
    QList<int> candidates;
    for (int draws = 0; candidates.size() < candidatesPerQuery && draws < 4 * candidatesPerQuery; ++draws) {
        const int n = AccountNumbers::draw(m_random);
        if (!candidates.contains(n) && !leftOut.contains(n))
            candidates << n;
    }
    QList<int> takenCandidates;
    if (!candidates.isEmpty() && readTakenCandidates(candidates, &takenCandidates, error) != ReadOutcome::Complete)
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
        if (!taken.at(n) && !leftOut.contains(n))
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
    const SqlDialect &sql = m_db.dialect();
    QVariantList values{input.officeCode, account,
                        input.name,       textOrNull(trimBlanks(input.idNumber)),
                        sexCode(input),   textOrNull(trimBlanks(input.password))};
    const QString taken = sql.accountIs(u"登录账号"_s, account, &values);
    return m_db.execute(u"Insert Into 临停收费员 (管理处, 登录账号, 姓名, 身份证, 性别, 登录口令)"
                        u" Select ?, ?, ?, ?, ?, ?"
                        u" Where Not Exists (Select 1 From 临停收费员"_s
                            + sql.checkLock() + u" Where "_s + taken + u')',
                        values, error);
}

CollectorStore::ReadBack CollectorStore::addedWith(const CollectorInput &input, const QString &account) const
{
    const SqlDialect &sql = m_db.dialect();
    ReadBack check;
    check.sql = u"Select count(*) From 临停收费员 Where "_s + sql.accountIs(u"登录账号"_s, account, &check.values);
    check.sql += u" And 管理处 = ? And "_s;
    check.values << input.officeCode;
    check.sql += sql.sameText(u"姓名"_s, input.name, &check.values);
    return check;
}

CollectorStore::AddOutcome CollectorStore::add(const CollectorInput &input, QString *account, DbError *error)
{
    m_lostAnswer = false;
    bool retriedDeadlock = false;
    // Accounts another workstation took between the draw and the insert:
    // never drawn again for this add. Each loss shrinks what is left, so the
    // loop ends when an insert lands or no free account is left.
    QList<int> lost;
    for (;;) {
        if (!pickFreeAccount(account, error, lost))
            return AddOutcome::Failed;
        if (account->isEmpty())
            return AddOutcome::AccountsExhausted;
        if (m_beforeInsert)
            m_beforeInsert(*account);
        DbError failure;
        const qint64 inserted = insertIfAccountFree(input, *account, &failure);
        if (inserted < 0 && inserted != Database::rowsUnknown) {
            // A deadlock victim was rolled back whole: one more try.
            if (failure.number == deadlockVictim && !retriedDeadlock) {
                retriedDeadlock = true;
                continue;
            }
            // The account's unique key met a row the check did not see.
            if (m_db.dialect().isDuplicateKey(failure.number)) {
                lost << account->toInt();
                continue;
            }
        }
        switch (settle(inserted, failure, addedWith(input, *account), error)) {
        case WriteOutcome::Written:
            return AddOutcome::Added;
        case WriteOutcome::NotWritten:
            // Another workstation took the account in between: draw again.
            lost << account->toInt();
            continue;
        case WriteOutcome::Failed:
            account->clear();
            return AddOutcome::Failed;
        case WriteOutcome::Uncertain:
            return AddOutcome::Uncertain;
        }
    }
}

WriteOutcome CollectorStore::edit(const Collector &original, const CollectorInput &input, DbError *error)
{
    const SqlDialect &sql = m_db.dialect();
    const QVariant account = asRead(original.account, original.accountIsNull);
    const QVariant newIdNumber = textOrNull(trimBlanks(input.idNumber));
    const QVariant newPassword = textOrNull(trimBlanks(input.password));
    // Only while the row still holds what the editor started from. Each call
    // below appends its values: one per statement keeps their order.
    QVariantList values{input.name, newIdNumber, sexCode(input), newPassword, original.id};
    QString statement = u"Update 临停收费员 Set 姓名 =?, 身份证 =?, 性别 =?, 登录口令 =? Where ID =?"_s;
    statement += u" And "_s + sql.sameText(u"登录账号"_s, account, &values);
    statement += u" And "_s + sql.sameText(u"姓名"_s, asRead(original.name, original.nameIsNull), &values);
    statement += u" And "_s + sql.sameText(u"身份证"_s, asRead(original.idNumber, original.idNumberIsNull), &values);
    statement += u" And "_s + sql.sameText(u"性别"_s, asRead(original.sex, original.sexIsNull), &values);
    statement += u" And "_s + sql.sameText(u"登录口令"_s, asRead(original.password, original.passwordIsNull), &values);
    DbError failure;
    const qint64 affected = m_db.execute(statement, values, &failure);

    ReadBack check{u"Select count(*) From 临停收费员 Where ID = ?"_s, {original.id}};
    check.sql += u" And "_s + sql.sameText(u"登录账号"_s, account, &check.values);
    check.sql += u" And "_s + sql.sameText(u"姓名"_s, input.name, &check.values);
    check.sql += u" And "_s + sql.sameText(u"身份证"_s, newIdNumber, &check.values);
    check.sql += u" And "_s + sql.sameText(u"性别"_s, sexCode(input), &check.values);
    check.sql += u" And "_s + sql.sameText(u"登录口令"_s, newPassword, &check.values);
    return settle(affected, failure, check, error);
}

std::optional<CollectorStore::Unstorable> CollectorStore::findUnstorable(const CollectorInput &input) const
{
    const std::tuple<Unstorable::Field, QString, QString> texts[]
        = {{Unstorable::Field::Name, u"姓名"_s, input.name},
           {Unstorable::Field::IdNumber, u"身份证"_s, input.idNumber},
           {Unstorable::Field::Password, u"登录口令"_s, input.password}};
    for (const auto &[field, column, text] : texts) {
        QString missing;
        if (!m_db.canStore(column, text, &missing))
            return Unstorable{field, missing};
    }
    return std::nullopt;
}

bool CollectorStore::canStorePassword(const QString &text, QString *firstMissing) const
{
    return m_db.canStore(u"登录口令"_s, text, firstMissing);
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
    // All rows or none: not one of their accounts may exist. SQL Server holds
    // the checked key ranges until the insert is done, as for a single add.
    const SqlDialect &dialect = m_db.dialect();
    sql += u") v Where Not Exists (Select 1 From 临停收费员"_s + dialect.checkLock() + u" Where "_s
           + dialect.accountIn(u"登录账号"_s, accounts, &values) + u')';
    return m_db.execute(sql, values, error);
}

ReadOutcome CollectorStore::readBackBatch(const QString &officeCode, const QList<NewCollector> &rows,
                                          const QStringList &accounts, QList<bool> *present, DbError *error)
{
    QVariantList values{officeCode};
    const QString sql = u"Select 登录账号, 姓名 From 临停收费员 Where 管理处 = ? And "_s
                        + SqlDialect::in(u"登录账号"_s, accounts, &values);
    *present = QList<bool>(rows.size(), false);
    return m_db.read(
        sql, values,
        [&](const SqlRow &row) {
            const qsizetype i = accounts.indexOf(trimBlanks(row.text(0)));
            if (i >= 0 && withoutTrailingBlanks(row.text(1)) == withoutTrailingBlanks(rows.at(i).name))
                (*present)[i] = true;
            return true;
        },
        error);
}

BatchAddResult::Outcome CollectorStore::addBatch(const QString &officeCode, const QList<NewCollector> &rows,
                                                 QStringList *accounts, BatchAddResult *result, qsizetype offset,
                                                 bool settleByReading)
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
        if (inserted < 0 && m_db.dialect().isDuplicateKey(failure.number))
            lost = true;
        if (!lost && settleByReading) {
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
    // Where a transaction is cheap (SQLite) the write lock is taken before
    // the accounts are read, so no other workstation can take one in
    // between, and a failure adds nothing.
    const bool oneTransaction = !m_db.dialect().transactionsCostRoundTrips();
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
            result.outcome = addBatch(officeCode, chunk, &accounts, &result, offset, !oneTransaction);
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
