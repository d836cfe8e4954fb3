/*
 * Holds one office's imported list and keeps a verdict for every row up to date. load takes the
 * table's columns, resets the per-list state, reads the column limits until one read succeeds,
 * looks up identity numbers already registered, then checks every row. setField and setChecked
 * edit a row and run checkAll again; checkAll first finds each number's first checked row so that
 * check can refuse later rows as duplicates. importChecked sends the checked, importable rows to
 * the store in one batch and maps each result back to its list row by position, and addedLines
 * rebuilds the added rows for the export.
 */
#include "collectors/ImportRoster.h"

#include "collectors/EditorCheck.h"
#include "collectors/ImportMessages.h"
#include "session/TrimBlanks.h"

using namespace Qt::StringLiterals;

namespace {

// The longest password the editor lets a clerk type.
constexpr int passwordLimit = EditorLimits::password;

// The sex an accepted 18-character number gives: its 17th digit, odd for men.
QString sexOfIdNumber(const QString &idNumber)
{
    const QString number = trimBlanks(idNumber);
    // Example: if the 17th character is the digit 3, it is odd and the result is M; a non-digit
    // there, or a length other than 18, gives empty.
    if (number.size() != 18 || !number.at(16).isDigit())
        return {};
    return number.at(16).digitValue() % 2 == 1 ? u"M"_s : u"F"_s;
}

// Turns a stored M or F back into the Chinese word shown to the clerk; any other value gives an
// empty string.
QString sexText(const QString &stored)
{
    return stored == u"M"_s ? u"男"_s : stored == u"F"_s ? u"女"_s : QString();
}

} // namespace

ImportRoster::ImportRoster(Database &database, const QString &officeCode)
    : m_db(database)
    , m_officeCode(officeCode)
{
}

// Trims first, so a blank cell or spaces alone give an empty string (accepted, nothing stored),
// unlike nullopt (refused); M and F match in either case.
std::optional<QString> ImportRoster::storedSex(const QString &written)
{
    const QString text = written.trimmed();
    if (text.isEmpty())
        return QString(u""_s);
    if (text == u"男"_s || text.compare(u"M"_s, Qt::CaseInsensitive) == 0)
        return u"M"_s;
    if (text == u"女"_s || text.compare(u"F"_s, Qt::CaseInsensitive) == 0)
        return u"F"_s;
    return std::nullopt;
}

QString ImportRoster::load(const ImportTable &table)
{
    ImportColumns::Result taken = ImportColumns::take(table);
    // On a column problem nothing below runs, so the previous rows, verdicts and statuses are
    // kept.
    if (!taken.problem.isEmpty())
        return taken.problem;
    m_rows = std::move(taken.rows);
    // Sized to the rows so status(i) and account(i) are valid before any import.
    m_status = QList<Status>(m_rows.size(), Status::Pending);
    m_accounts = QStringList(m_rows.size());
    m_imported = false;
    // Cleared so a new list never reuses holders or lookup results from the last one.
    m_holders.clear();
    m_lookedUp.clear();
    m_lookupError = DbError();
    // Read only until one read completes; after a failed read m_limitsRead stays false, the error
    // stays in m_lookupError, and the next load tries again.
    if (!m_limitsRead) {
        // A text too long for its column would fail the whole insert it is in.
        m_limitsRead = TextLimits::read(m_db, u"临停收费员"_s, {u"姓名"_s, u"身份证"_s, u"登录口令"_s}, &m_limits,
                                        &m_lookupError)
                       == ReadOutcome::Complete;
    }
    QStringList numbers;
    for (const ImportRow &row : std::as_const(m_rows))
        numbers << row.idNumber;
    // The lookup must come before checkAll, because check reads m_holders for the
    // already-registered warning.
    lookUpHolders(numbers);
    checkAll();
    return {};
}

void ImportRoster::lookUpHolders(const QStringList &numbers)
{
    QStringList wanted;
    for (const QString &number : numbers) {
        // Keys of any length other than 18 are skipped, and m_lookedUp means each key is asked for
        // at most once, across calls too.
        const QString key = CollectorQueries::idNumberKey(number);
        // Only numbers that pass the editor's check can be registered ones.
        if (key.size() == 18 && !m_lookedUp.contains(key) && !wanted.contains(key))
            wanted << key;
    }
    if (wanted.isEmpty())
        return;
    CollectorQueries queries(m_db);
    DbError error;
    // Keys are marked only when the read completes, so after a failed read a later setField on an
    // identity number asks for them again.
    if (queries.findActiveWithIdNumbers(wanted, &m_holders, &error) == ReadOutcome::Complete) {
        for (const QString &key : std::as_const(wanted))
            m_lookedUp.insert(key);
    } else {
        m_lookupError = error;
    }
}

void ImportRoster::setField(int i, Field field, const QString &text)
{
    ImportRow &row = m_rows[i];
    switch (field) {
    case Field::Name:
        row.name = text;
        break;
    case Field::IdNumber:
        row.idNumber = text;
        // Only the new number is looked up; holders found earlier stay in m_holders.
        lookUpHolders({text});
        break;
    case Field::Sex:
        row.sex = text;
        break;
    case Field::Password:
        row.password = text;
        break;
    }
    // Every row is checked again, not just row i, because one edit can make another row a
    // duplicate or stop it being one.
    checkAll();
}

void ImportRoster::setChecked(int i, bool checked)
{
    m_rows[i].checked = checked;
    checkAll();
}

int ImportRoster::importableCount() const
{
    int count = 0;
    for (int i = 0; i < size(); ++i) {
        // Counts the same rows that importChecked sends.
        if (m_rows.at(i).checked && m_verdicts.at(i).importable())
            ++count;
    }
    return count;
}

void ImportRoster::checkAll()
{
    // A number's first checked row keeps it; later ones are duplicates.
    QHash<QString, int> firstWithNumber;
    // Unchecked rows and empty keys never claim a number, so unticking the first of two rows with
    // the same number makes the second one the keeper.
    for (int i = 0; i < size(); ++i) {
        const QString key = CollectorQueries::idNumberKey(m_rows.at(i).idNumber);
        if (m_rows.at(i).checked && !key.isEmpty() && !firstWithNumber.contains(key))
            firstWithNumber.insert(key, i);
    }
    // Rebuilt from scratch so verdict indexes always match row indexes.
    m_verdicts.clear();
    for (int i = 0; i < size(); ++i)
        m_verdicts.append(check(i, firstWithNumber));
}

ImportVerdict ImportRoster::check(int i, const QHash<QString, int> &firstWithNumber) const
{
    const ImportRow &row = m_rows.at(i);
    ImportVerdict verdict;
    // Sets Error and the reason on the shared verdict and returns a copy of it.
    auto refuse = [&](const QString &reason) {
        verdict.kind = ImportVerdict::Kind::Error;
        verdict.text = reason;
        return verdict;
    };
    // Checks run in a fixed order and only the first failure is shown: editor rules, sex, password
    // length, storable characters and column widths, then duplicates.
    const EditorCheck editor = EditorCheck::run(m_officeCode, row.name, row.idNumber);
    if (!editor.ok)
        return refuse(editor.message);
    const std::optional<QString> sex = storedSex(row.sex);
    if (!sex)
        return refuse(ImportMessages::badSex);
    // The password is measured after trimBlanks, the same text that addedLines reports.
    if (trimBlanks(row.password).size() > passwordLimit)
        return refuse(ImportMessages::passwordTooLong(passwordLimit));
    struct Stored
    {
        QString caption, column, text;
    };
    // The name is checked untrimmed while the number and password are trimmed, matching the texts
    // addedLines reports.
    const Stored texts[] = {{u"姓名"_s, u"姓名"_s, row.name},
                            {u"身份证"_s, u"身份证"_s, trimBlanks(row.idNumber)},
                            {u"口令"_s, u"登录口令"_s, trimBlanks(row.password)}};
    for (const Stored &stored : texts) {
        QString missing;
        if (!m_db.canStore(stored.column, stored.text, &missing))
            return refuse(EditorMessages::unstorable(stored.caption, missing));
        // A column missing from m_limits, such as after a failed read, yields a
        // default-constructed TextLimit.
        const TextLimit limit = m_limits.value(stored.column);
        if (!TextLimits::fits(m_db, stored.column, limit, stored.text))
            return refuse(ImportMessages::tooLong(stored.caption, limit.length, limit.unicode));
    }
    const QString key = CollectorQueries::idNumberKey(row.idNumber);
    // value(key, i) returns i for an unclaimed key, so only a row that is not its number's first
    // checked row is refused; the message is one-based, so index 2 shows as row 3.
    if (!key.isEmpty() && firstWithNumber.value(key, i) != i)
        return refuse(ImportMessages::duplicateInList(firstWithNumber.value(key) + 1));

    QStringList warnings;
    // Being registered already and a sex that disagrees with the number are warnings, not errors;
    // when both apply they are joined with a Chinese semicolon.
    if (const auto holder = m_holders.constFind(key); !key.isEmpty() && holder != m_holders.cend())
        warnings << ImportMessages::registered(holder->officeName, holder->collector.name);
    const QString numberSex = sexOfIdNumber(row.idNumber);
    // A blank sex, or a number without a usable 17th digit, gives no warning.
    if (!numberSex.isEmpty() && !sex->isEmpty() && *sex != numberSex) {
        verdict.proposedSex = sexText(numberSex);
        warnings << ImportMessages::sexDisagrees(verdict.proposedSex);
    }
    if (warnings.isEmpty()) {
        verdict.text = ImportMessages::canImport;
        return verdict;
    }
    verdict.kind = ImportVerdict::Kind::Warning;
    verdict.text = warnings.join(u"；"_s);
    return verdict;
}

BatchAddResult ImportRoster::importChecked(CollectorStore &store)
{
    // Reset first so a second import does not keep the previous run's statuses or accounts.
    m_status.fill(Status::Pending);
    m_accounts.fill(QString());
    QList<int> which;
    QList<NewCollector> collectors;
    for (int i = 0; i < size(); ++i) {
        const ImportRow &row = m_rows.at(i);
        if (!row.checked || !m_verdicts.at(i).importable())
            continue;
        which << i;
        // check has already refused rows whose sex storedSex rejects, so value_or only satisfies
        // the type; which records each row's index in the order sent.
        collectors.append({row.name, row.idNumber, storedSex(row.sex).value_or(QString()), row.password});
    }
    const BatchAddResult result = store.addMany(m_officeCode, collectors);
    // result.rows and result.accounts are read in the same order as collectors, so which[k] is the
    // list row of the k-th result.
    for (qsizetype k = 0; k < which.size(); ++k) {
        const int i = which.at(k);
        switch (result.rows.at(k)) {
        case BatchAddResult::Row::Added:
            m_status[i] = Status::Added;
            m_accounts[i] = result.accounts.at(k);
            break;
        case BatchAddResult::Row::Uncertain:
            m_status[i] = Status::Uncertain;
            break;
        case BatchAddResult::Row::NotAdded:
            m_status[i] = Status::NotAdded;
            break;
        }
    }
    // Rows that were never sent, unchecked or refused, end as NotAdded.
    for (int i = 0; i < size(); ++i) {
        if (m_status.at(i) == Status::Pending)
            m_status[i] = Status::NotAdded;
    }
    // imported() becomes true only when at least one row was added.
    m_imported = result.addedCount() > 0;
    return result;
}

// Rebuilds each added row from the list and its new account; a blank number, sex or password gets
// its null flag set.
QList<Collector> ImportRoster::addedLines() const
{
    QList<Collector> lines;
    for (int i = 0; i < size(); ++i) {
        if (m_status.at(i) != Status::Added)
            continue;
        const ImportRow &row = m_rows.at(i);
        Collector line;
        line.office = m_officeCode;
        line.account = m_accounts.at(i);
        line.name = row.name;
        line.idNumber = trimBlanks(row.idNumber);
        line.idNumberIsNull = line.idNumber.isEmpty();
        line.sex = storedSex(row.sex).value_or(QString());
        line.sexIsNull = line.sex.isEmpty();
        line.password = trimBlanks(row.password);
        line.passwordIsNull = line.password.isEmpty();
        lines << line;
    }
    return lines;
}
