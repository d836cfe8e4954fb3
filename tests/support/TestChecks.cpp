/*
 * Checks shared by the suites: whether a Windows build runs under Wine, failure texts for store
 * calls, matching the two notices a failed connection shows, and picking a database check's lines
 * of one level.
 */
#include "TestChecks.h"

#include "MessageLines.h"
#include "ScriptedMessageBoxes.h"

#ifdef Q_OS_WIN
#include <qt_windows.h>
#endif

using namespace Qt::StringLiterals;

bool runningUnderWine()
{
#ifdef Q_OS_WIN
    // Wine's ntdll says what it is; Windows' has no such export.
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    // True only when ntdll exports wine_get_version.
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
#else
    return false;
#endif
}

QString describeStoreError(const DbError &error)
{
    // isSet false means the call returned failure without recording a database error.
    if (!error.isSet)
        return u"the call failed without a database error"_s;
    return u"database error %1: %2"_s.arg(error.number).arg(error.description);
}

QString connectionFailureProblem(const ScriptedMessageBoxes &boxes)
{
    const QString prefix = u"错误信息："_s;
    const QStringList shown = lines(boxes);
    // Anything but exactly two boxes fails, and the message lists every line shown so the
    // difference can be read.
    if (boxes.shown.size() != 2)
        return u"expected the two notices of a failed connection, got: %1"_s.arg(shown.join(u" / "_s));
    const ScriptedMessageBoxes::Shown &cause = boxes.shown.at(0);
    // The first box must be an information notice titled 信息文本 whose text starts with 错误信息： and
    // goes on after it; the prefix alone fails.
    if (cause.question || cause.icon != MessageBoxes::Icon::Information || cause.title != u"信息文本"_s
        || !cause.text.startsWith(prefix) || cause.text.size() <= prefix.size())
        return u"the first notice is not the driver's error: "_s + shown.at(0);
    if (line(boxes.shown.at(1)) != u"tell/information [连接提示] 数据库连接失败!"_s)
        return u"the second notice is not the failed connection: "_s + shown.at(1);
    return {};
}

QStringList reportTexts(const DatabaseCheck::Report &report, DatabaseCheck::Level level)
{
    QStringList out;
    for (const DatabaseCheck::Line &line : report.lines) {
        // Lines of other levels are skipped; the kept texts are trimmed and stay in report order.
        if (line.level == level)
            out << line.text.trimmed();
    }
    return out;
}
