#pragma once

#include <QString>

// A value shown inside a message box, cut to `limit` characters with "…" so
// that an overlong name or driver text cannot make the box outgrow the
// screen. Shorter values come back unchanged. A character outside the Basic
// Multilingual Plane is never split at the cut.
QString elideForMessage(const QString &value, int limit = 200);
