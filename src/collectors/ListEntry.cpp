#include "collectors/ListEntry.h"

QString ListEntry::text(const QString &code, const QString &name)
{
    return code + u' ' + name;
}

std::optional<ListEntry> ListEntry::split(const QString &entry)
{
    const qsizetype blank = entry.indexOf(u' ');
    if (blank < 0)
        return std::nullopt;
    return ListEntry{entry.left(blank), entry.mid(blank + 1)};
}
