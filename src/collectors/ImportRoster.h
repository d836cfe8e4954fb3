#pragma once

#include "collectors/CollectorQueries.h"
#include "collectors/CollectorStore.h"
#include "collectors/ImportColumns.h"
#include "db/TextLimits.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

// What the check says of one row: importable ("可以导入", or with warnings),
// or not, with the reason in the editor's own words.
struct ImportVerdict
{
    enum class Kind { Ok, Warning, Error };
    Kind kind = Kind::Ok;
    QString text;
    QString proposedSex; // "男" or "女" when the identity number disagrees with the sex

    bool importable() const { return kind != Kind::Error; }
};

// An imported list for one office: its rows, each row's verdict, and the
// import itself. Window-free: the import dialog shows what this holds.
class ImportRoster
{
public:
    enum class Field { Name, IdNumber, Sex, Password };
    enum class Status { Pending, Added, NotAdded, Uncertain };

    ImportRoster(Database &database, const QString &officeCode);

    // Replaces the list with a table's rows and checks them (one read of the
    // identity numbers already registered). Returns why the table cannot be
    // used; the list stays as it was then.
    QString load(const ImportTable &table);

    int size() const { return int(m_rows.size()); }
    const ImportRow &row(int i) const { return m_rows.at(i); }
    const ImportVerdict &verdict(int i) const { return m_verdicts.at(i); }
    // A fixed cell or a row left out: every row is checked again (a new
    // identity number is looked up alone).
    void setField(int i, Field field, const QString &text);
    void setChecked(int i, bool checked);
    // Rows that are checked and may be imported.
    int importableCount() const;
    // The read of registered numbers or of the columns' widths failed: their
    // warnings or checks are missing.
    const DbError &lookupError() const { return m_lookupError; }

    // Adds every checked row that may be imported; the others stay NotAdded.
    BatchAddResult importChecked(CollectorStore &store);
    bool imported() const { return m_imported; }
    Status status(int i) const { return m_status.at(i); }
    QString account(int i) const { return m_accounts.at(i); }
    // The added rows with their accounts, in list order, for the export.
    QList<Collector> addedLines() const;

    // "M", "F" or empty for a sex as written (男, 女, M, F, blank); none
    // for anything else.
    static std::optional<QString> storedSex(const QString &written);

private:
    void checkAll();
    ImportVerdict check(int i, const QHash<QString, int> &firstWithNumber) const;
    void lookUpHolders(const QStringList &numbers);

    Database &m_db;
    QString m_officeCode;
    QList<ImportRow> m_rows;
    QList<ImportVerdict> m_verdicts;
    QList<Status> m_status;
    QStringList m_accounts;
    QHash<QString, TextLimit> m_limits; // by column
    bool m_limitsRead = false;
    QHash<QString, CollectorHit> m_holders; // by number key
    QSet<QString> m_lookedUp;               // number keys read from the database
    DbError m_lookupError;
    bool m_imported = false;
};
