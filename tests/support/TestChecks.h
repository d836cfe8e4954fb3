#pragma once

#include "db/DatabaseCheck.h"
#include "db/DbError.h"

#include <QString>
#include <QStringList>
#include <QTest>

class ScriptedMessageBoxes;

// The database error of a failed store call, for a failure message.
QString describeStoreError(const DbError &error);

// The texts of a database check's lines of one level, trimmed, in order.
QStringList reportTexts(const DatabaseCheck::Report &report, DatabaseCheck::Level level);

// Verifies a store call; on failure prints the DbError the call left (number
// and description), as QVERIFY_SQL prints a query's error.
#define QVERIFY_STORE(call, error) QVERIFY2((call), qPrintable(describeStoreError(error)))

// Whether this Windows test runs under Wine rather than Windows, for the few
// assertions Wine cannot meet (it has no pinyin collation). Always false
// elsewhere.
bool runningUnderWine();

// Marks the next check as one Wine fails (with the reason), and only there.
#define PARQUELL_EXPECT_FAIL_UNDER_WINE(reason) \
    do {                                        \
        if (runningUnderWine())                 \
            QEXPECT_FAIL("", reason, Continue); \
    } while (false)

// What differs from the two notices of a failed connection (the driver's
// words under "信息文本", then "数据库连接失败!" under "连接提示"); empty when
// the boxes show exactly those.
QString connectionFailureProblem(const ScriptedMessageBoxes &boxes);

#define QVERIFY_CONNECTION_FAILURE(boxes)                                       \
    do {                                                                        \
        const QString connectionProblem_ = connectionFailureProblem(boxes);     \
        QVERIFY2(connectionProblem_.isEmpty(), qPrintable(connectionProblem_)); \
    } while (false)
