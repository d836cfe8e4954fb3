/*
 * Joins a code and a name with one blank between them.
 */
#include "collectors/ListEntry.h"

QString ListEntry::text(const QString &code, const QString &name)
{
    return code + u' ' + name;
}
