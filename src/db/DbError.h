#pragma once

#include <QString>

class QSqlError;

// A failure as the forms report it: a number and a description, with the
// ODBC SQLSTATE when the failure came through ODBC.
struct DbError
{
    qint64 number = 0;
    QString sqlState;
    QString description;
    bool isSet = false;
    // The description is the program's own advice to the user (a time-out, a
    // lost link): shown as it is, without an error number.
    bool advice = false;

    // The statement got no answer within its time-out and was cancelled.
    bool isTimeout() const;
    // The link to the server failed: SQLSTATE class 08, a time-out, or one of
    // the errors the FreeTDS client raises itself (20000 and up).
    bool isLinkFailure() const;

    static DbError fromSql(const QSqlError &error);
    static DbError make(qint64 number, const QString &description);
    static DbError advise(const DbError &cause, const QString &text);
};

// Run-time errors the forms raise themselves, numbered as users of the suite
// know them from its other programs.
namespace RuntimeErrors {
// A list entry that cannot be split at a blank, or no entry chosen.
DbError invalidArgument();
// A NULL where a text was required.
DbError invalidUseOfNull();
} // namespace RuntimeErrors
