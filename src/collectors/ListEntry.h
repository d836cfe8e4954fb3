#pragma once

#include <QString>

// Entries of the department box and the office list: code, one blank, name.
// The entry's code and name travel as data beside it, never parsed back out.
namespace ListEntry {

// "code name"; a NULL name gives "code " (code and the blank alone).
QString text(const QString &code, const QString &name);

} // namespace ListEntry
