#pragma once

#include <QString>

// Whether this process may write the file at `path` (judged with its
// effective user, without opening the file for writing).
bool mayWriteFile(const QString &path);
