/*
 * Timing helpers shared by the benchmark programs. timeMs measures one call with a nanosecond
 * timer, median and quartile sort a copy of their list and pick by index, and compare builds a
 * Comparison by sampling two sides in alternating order. openDatabase opens the process-wide
 * Database on an SQLite file and reports a failure on stderr.
 */
#include "BenchTools.h"

#include "db/Database.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace BenchTools {

// The list is taken by value, so sorting leaves the caller's list alone; with an even count the
// upper middle is returned (4 values give index 2), and an empty list gives 0.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

double timeMs(const std::function<void()> &action)
{
    QElapsedTimer timer;
    timer.start();
    action();
    return timer.nsecsElapsed() / 1e6;
}

bool openDatabase(const QString &path)
{
    DbError error;
    if (!Database::shared().open(u"Provider=SQLite;Data Source="_s + path, &error)) {
        std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(path), qPrintable(error.description));
        return false;
    }
    return true;
}

namespace {

// Calls of `side` until their timed parts add up to `sampleMs`; the time of
// one call.
double sample(const std::function<double()> &side, double sampleMs)
{
    double total = 0;
    int calls = 0;
    // Runs at least once and stops at sampleMs of summed time or 100,000 calls; for example 12 ms
    // calls with sampleMs 50 run 5 times (60 ms) and return 12.
    do {
        total += side();
        ++calls;
    } while (total < sampleMs && calls < 100000);
    return total / calls;
}

double quartile(QList<double> values, int which)
{
    std::sort(values.begin(), values.end());
    // Picks index size * which / 4, clamped to the last element: 15 ratios give index 3 for the
    // first quartile and 11 for the third.
    return values.isEmpty() ? 0 : values.at(qMin(values.size() - 1, values.size() * which / 4));
}

} // namespace

Comparison compare(const std::function<double()> &a, const std::function<double()> &b, int samples, double sampleMs)
{
    QList<double> as, bs, ratios;
    // One untimed turn each: caches, prepared statements, the page cache.
    a();
    b();
    for (int i = 0; i < samples; ++i) {
        // Alternate which side goes first, too.
        double ta, tb;
        if (i % 2 == 0) {
            ta = sample(a, sampleMs);
            tb = sample(b, sampleMs);
        } else {
            tb = sample(b, sampleMs);
            ta = sample(a, sampleMs);
        }
        as << ta;
        bs << tb;
        // A b time of 0 records ratio 0 instead of dividing by zero.
        ratios << (tb > 0 ? ta / tb : 0);
    }
    Comparison c;
    c.ratio = median(ratios);
    c.aMs = median(as);
    c.bMs = median(bs);
    c.low = quartile(ratios, 1);
    c.high = quartile(ratios, 3);
    return c;
}

QString Comparison::text(const QString &aName, const QString &bName) const
{
    return QStringLiteral("%1 (spread %2–%3; %4 %5 ms, %6 %7 ms)")
        .arg(ratio, 0, 'f', 2)
        .arg(low, 0, 'f', 2)
        .arg(high, 0, 'f', 2)
        .arg(aName)
        .arg(aMs, 0, 'f', 2)
        .arg(bName)
        .arg(bMs, 0, 'f', 2);
}

} // namespace BenchTools
