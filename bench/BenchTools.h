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

// Two sides timed against each other so that the ratio repeats: each sample
// runs a side as often as it takes for at least `sampleMs` of timed work (a
// side returns the milliseconds of its timed part, so set-up around it is
// not counted), the sides take turns sample by sample so that a machine's
// drift weighs on both, and the ratio is the median of the samples' ratios,
// with the middle half of them as its spread.
struct Comparison
{
    double ratio = 0;         // a / b
    double aMs = 0, bMs = 0;  // median time of one call of each side
    double low = 0, high = 0; // first and third quartile of the samples' ratios
    QString text(const QString &aName, const QString &bName) const;
};
Comparison compare(const std::function<double()> &a, const std::function<double()> &b, int samples = 15,
                   double sampleMs = 50);
} // namespace BenchTools
