#pragma once

#include <QString>
#include <optional>

// Entries of the department box and the office list: code, one blank, name.
struct ListEntry
{
    QString code;
    QString name;

    // "code name"; a NULL name gives "code " (code and the blank alone).
    static QString text(const QString &code, const QString &name);
    // Splits at the first blank; an entry without a blank cannot be split.
    static std::optional<ListEntry> split(const QString &entry);
};
