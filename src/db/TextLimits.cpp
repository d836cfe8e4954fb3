/*
 * Reads SQL Server's declared lengths for some text columns of one table, and checks texts against
 * them. A limit from read goes to fits, which counts characters for unicode limits and leaves the
 * others to the database's storedBytes. bytesInCodePage counts a text's bytes in a Windows code
 * page.
 */
#include "db/TextLimits.h"

using namespace Qt::StringLiterals;

int bytesInCodePage(int codePage, const QString &text)
{
    const bool doubleByte
        = codePage == 936 || codePage == 950 || codePage == 949 || codePage == 932 || codePage == 54936;
    if (codePage == 65001 || codePage == 0)
        return int(text.toUtf8().size());
    int bytes = 0;
    for (const QChar c : text)
        bytes += c.unicode() < 0x80 || !doubleByte ? 1 : 2;
    return bytes;
}

namespace TextLimits {

ReadOutcome read(Database &database, const QString &table, const QStringList &columns,
                 QHash<QString, TextLimit> *limits, DbError *error)
{
    limits->clear();
    // Nothing is asked for on SQLite or with no columns: limits stays empty and the read counts as
    // Complete.
    if (!database.isSqlServer() || columns.isEmpty())
        return ReadOutcome::Complete;
    QVariantList values{table};
    const QString sql = u"Select COLUMN_NAME, DATA_TYPE, CHARACTER_MAXIMUM_LENGTH From INFORMATION_SCHEMA.COLUMNS"
                        u" Where TABLE_NAME = ? And "_s
                        + SqlDialect::in(u"COLUMN_NAME"_s, columns, &values);
    return database.read(
        sql, values,
        [&](const SqlRow &row) {
            const int length = row.value(2).toInt();
            if (length > 0) { // -1 for (max)
                const QString type = row.text(1).toLower();
                // A DATA_TYPE beginning with n (nchar, nvarchar) marks a limit counted in
                // characters.
                limits->insert(row.text(0), {length, type.startsWith(u'n')});
            }
            return true;
        },
        error);
}

bool fits(const Database &database, const QString &column, const TextLimit &limit, const QString &text)
{
    if (limit.length <= 0)
        return true;
    if (limit.unicode)
        return text.size() <= limit.length;
    return database.storedBytes(column, text) <= limit.length;
}

} // namespace TextLimits
