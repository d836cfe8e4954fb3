#pragma once

#include <QString>

// Judges an 18-character resident identity number as typed by the user.
//
// Returns an empty string when the number is accepted, otherwise the complete
// message to show to the user. The checks run in a fixed order and the first
// one that fails decides the message: the first 17 characters must read as a
// number, then the month (positions 11-12), the day (positions 13-14), the
// month/day combination, and finally the check character, which is compared
// with the last character of the whole text.
//
// Safe for any input: empty, short or very long text, embedded NULs and
// characters outside the Basic Multilingual Plane.
QString CheckCIDC18(const QString &text);
