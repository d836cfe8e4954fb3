#pragma once

#include <QString>

// Whether every character of `text` has a place in the Windows code page
// `codePage` (936 for simplified Chinese). `firstMissing` gets the first
// character that has none. An unknown code page holds nothing but ASCII.
bool codePageHolds(int codePage, const QString &text, QString *firstMissing);
