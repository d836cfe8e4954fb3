#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

// What the two engines spell differently, asked by the statements of the
// program so that each statement is written once. Values are never part of
// the text: every method that needs one appends it to `values`.
class SqlDialect
{
public:
    enum class Engine { SQLite, SqlServer };

    explicit SqlDialect(Engine engine = Engine::SQLite)
        : m_engine(engine)
    {
    }
    Engine engine() const { return m_engine; }

    // "Top (?) " to put after Select on SQL Server, the count appended to
    // `values`; empty on SQLite, where limitRows() goes at the end instead.
    QString topRows(qint64 count, QVariantList *values) const;
    QString limitRows(qint64 count, QVariantList *values) const;

    // SQL Server's LEN: characters without the trailing blanks.
    QString len(const QString &expression) const;

    // The table hint of the check in a check-then-insert statement, so that
    // SQL Server holds the checked key range until the insert is done
    // (SQLite's write lock already does).
    QString checkLock() const;

    // A text as a LIKE pattern that matches it literally, with '!' as the
    // escape character (use likeEscape() after the pattern). '[' opens a
    // character set on SQL Server; SQLite takes any escaped character
    // literally, so one rule serves both.
    static QString escapeLike(const QString &text);
    static QString likeEscape() { return QStringLiteral(" Escape '!'"); }

    // "column holds exactly this text, or both are NULL", the value appended
    // twice. Exact means binary: SQL Server's usual collations would take a
    // change of case for no change. Trailing blanks do not count, as for '='.
    QString sameText(const QString &column, const QVariant &value, QVariantList *values) const;

    // "column is this account": trailing blanks do not count, as SQL Server
    // compares texts; on SQLite the column's index serves the comparison.
    QString accountIs(const QString &column, const QString &account, QVariantList *values) const;
    // "expression In (?, ?, …)" with the values appended; "1 = 0" for none.
    static QString in(const QString &expression, const QStringList &texts, QVariantList *values);
    // "column is one of these accounts".
    QString accountIn(const QString &column, const QStringList &accounts, QVariantList *values) const;

    // A read of every four-digit account of table 临停收费员 as one text
    // (one row, one column, separated by ','), so that a nearly full table
    // costs one row rather than thousands.
    QString allAccountsAsText() const;

    // Whether a client transaction costs round trips of its own (SQL Server
    // over ODBC: begin, commit and autocommit back on take one each); on
    // SQLite it costs nothing and holds the write lock throughout.
    bool transactionsCostRoundTrips() const { return m_engine == Engine::SqlServer; }

    // Whether a unique-key failure (an insert that met an existing key) is
    // what `number` says.
    bool isDuplicateKey(qint64 number) const;

private:
    Engine m_engine;
};
