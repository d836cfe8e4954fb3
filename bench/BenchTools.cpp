#include "BenchTools.h"

#include "db/Database.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace BenchTools {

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

} // namespace BenchTools
