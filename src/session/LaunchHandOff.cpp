/*
 * Splits the launcher text at the separator, then splits the first part at "{}", keeping empty
 * pieces so each value stays in its position.
 */
#include "session/LaunchHandOff.h"

using namespace Qt::StringLiterals;

std::optional<LaunchHandOff> LaunchHandOff::parse(const QString &commandLine)
{
    if (commandLine.isEmpty())
        return std::nullopt;

    const QStringList parts = commandLine.split(u"【】"_s, Qt::KeepEmptyParts, Qt::CaseSensitive);
    if (parts.size() < 3)
        return std::nullopt;

    const QStringList values = parts.at(0).split(u"{}"_s, Qt::KeepEmptyParts, Qt::CaseSensitive);
    if (values.size() < 10)
        return std::nullopt;

    LaunchHandOff handOff;
    // Values past the tenth are dropped; twelve values give the first ten.
    handOff.sessionValues = values.mid(0, 10);
    handOff.connectionString = parts.at(1);
    return handOff;
}
