#pragma once

#include "db/Database.h"

#include <QHash>
#include <QString>
#include <QStringList>

// How long a text a column can hold: bytes of the database's code page for
// char and varchar, characters for nchar and nvarchar. SQLite and (max)
// columns have no limit, and no entry.
struct TextLimit
{
    int length = 0;
    bool unicode = false;
};

namespace TextLimits {

// The limits of some text columns of a table, in one statement (none on
// SQLite). `limits` is keyed by column name.
ReadOutcome read(Database &database, const QString &table, const QStringList &columns,
                 QHash<QString, TextLimit> *limits, DbError *error);

// Whether `text` fits column `column` (of that limit) in this database.
bool fits(const Database &database, const QString &column, const TextLimit &limit, const QString &text);

} // namespace TextLimits

// Bytes a text takes in a Windows code page: two for every character beyond
// ASCII in the double-byte pages of East Asia, one in the others, UTF-8's
// count for 65001 and for none (0). Characters a page cannot hold are
// refused before their length matters.
int bytesInCodePage(int codePage, const QString &text);

namespace TextLimits {

} // namespace TextLimits
