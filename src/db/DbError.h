#pragma once

#include <QString>

class QSqlError;

// A failure as the forms report it: a number and a description.
struct DbError
{
    qint64 number = 0;
    QString description;
    bool isSet = false;

    static DbError fromSql(const QSqlError &error);
    static DbError make(qint64 number, const QString &description);
};

// Run-time errors the forms raise themselves, numbered as users of the suite
// know them from its other programs.
namespace RuntimeErrors {
// A list entry that cannot be split at a blank, or no entry chosen.
DbError invalidArgument();
// A NULL where a text was required.
DbError invalidUseOfNull();
} // namespace RuntimeErrors
