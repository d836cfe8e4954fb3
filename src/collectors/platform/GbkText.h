#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Text in the Chinese Windows code page (GBK, read as its superset GB18030),
// as Excel writes a CSV file there. None when the bytes are not valid in it.
std::optional<QString> decodeGbk(const QByteArray &bytes);
