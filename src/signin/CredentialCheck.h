#pragma once

#include "db/DbError.h"

#include <QList>
#include <QString>
#include <QStringList>

// One post the employee currently holds: the ten session values in their
// binding order (typed user name first) and the text the post list shows.
struct PostEntry
{
    QStringList sessionValues;
    QString listText;
    bool isMain = false; // the employee's main (主要) post
};

// What signing in with a user name and a password comes to.
struct CredentialOutcome
{
    enum class Kind {
        EmptyUserName,
        EmptyPassword,
        ConnectionFailed, // both connection messages have been shown
        SuperUser,        // the session has been set for the built-in user
        WrongCredentials,
        NoPost,
        Posts, // `posts` holds at least one entry
        Error, // `error` is set; `posts` holds the entries listed before it
    };

    Kind kind = Kind::Error;
    bool listReset = false; // a first post was read: the previous list goes
    QList<PostEntry> posts;
    DbError error;
};

// Checks the credentials: clears the session, reopens the shared connection
// from the settings, then looks up the employee and his current posts. The
// typed texts reach the database only as bound values; the password is
// trimmed, the user name is not.
CredentialOutcome checkCredentials(const QString &userName, const QString &password);

// The post-lookup statement (its value: the typed user name).
QString postLookupStatement();
