#pragma once

#include <QString>

// Blanks are the ordinary space (U+0020) only: values are trimmed of those and
// nothing else, so that a tab, a no-break space or an ideographic space typed
// on purpose stays part of the value, the way the suite's other programs
// store and compare it.
QString trimBlanks(const QString &text);
