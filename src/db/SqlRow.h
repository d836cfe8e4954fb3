#pragma once

#include <QStringList>
#include <QVariant>
#include <QVariantList>

class QSqlQuery;

// How a read ended: every row was read, some rows were read before reading
// failed, or the statement did not run at all.
enum class ReadOutcome { Complete, Partial, Failed };

// One row of a result, as a read hands it to its row callback.
class SqlRow
{
public:
    explicit SqlRow(const QSqlQuery &query)
        : m_query(&query)
    {
    }
    SqlRow(const QVariantList &values, const QStringList &names)
        : m_values(&values)
        , m_names(&names)
    {
    }

    QVariant value(int column) const;
    bool isNull(int column) const { return value(column).isNull(); }
    // A NULL reads as a null QString.
    QString text(int column) const;
    // The position of a column by its name or alias, -1 when absent.
    int indexOf(const QString &name) const;

private:
    const QSqlQuery *m_query = nullptr;
    const QVariantList *m_values = nullptr;
    const QStringList *m_names = nullptr;
};
