/*
 * Cuts a value to at most `limit` UTF-16 units, the ellipsis included.
 */
#include "session/MessageText.h"

using namespace Qt::StringLiterals;

QString elideForMessage(const QString &value, int limit)
{
    if (limit < 1 || value.size() <= limit)
        return value;
    qsizetype keep = limit - 1; // room for the ellipsis
    // With limit 5 and a surrogate pair at units 3 and 4, three units are kept instead of half the
    // pair.
    if (keep > 0 && value.at(keep - 1).isHighSurrogate())
        --keep;
    return value.left(keep) + u"…"_s;
}
