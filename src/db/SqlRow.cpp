/*
 * Reads one row's columns either from a live QSqlQuery or from a held value list with its names;
 * the constructor used decides which pointer is set and so which branch each method takes.
 */
#include "db/SqlRow.h"

#include <QSqlQuery>
#include <QSqlRecord>

QVariant SqlRow::value(int column) const
{
    if (m_query)
        return m_query->value(column);
    return m_values->value(column);
}

QString SqlRow::text(int column) const
{
    const QVariant v = value(column);
    return v.isNull() ? QString() : v.toString();
}

int SqlRow::indexOf(const QString &name) const
{
    if (m_query)
        return m_query->record().indexOf(name);
    for (qsizetype i = 0; i < m_names->size(); ++i) {
        // Name lookup in the value list ignores case, and the first match wins.
        if (m_names->at(i).compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}
