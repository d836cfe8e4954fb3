#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The suite's launcher starts the program with the signed-in session on the
// command line: ten values joined by "{}", then "【】", a connection string,
// "【】" and a third part that this program does not use.
struct LaunchHandOff
{
    QStringList sessionValues; // exactly ten, as received (no trimming)
    QString connectionString;  // may be empty: then the settings store applies

    // Returns nothing for an empty text or one that does not follow the format
    // (fewer than three parts or fewer than ten values): the program then
    // behaves as if it had been started without a hand-off.
    static std::optional<LaunchHandOff> parse(const QString &commandLine);
};
