#pragma once

#include <QList>
#include <QString>

#include <functional>

// What both benchmark programs measure with.
namespace BenchTools {
double median(QList<double> values);
// Wall time of one call, in milliseconds.
double timeMs(const std::function<void()> &action);
// Opens the shared connection on a generated SQLite file; says why not on stderr.
bool openDatabase(const QString &path);
} // namespace BenchTools
