// The Excel export read back by openpyxl, as a spreadsheet program reads it:
// which cells are text, which are dates, the bold and frozen header and the
// column widths.
#include "TestChecks.h"
#include "collectors/RosterXlsx.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Prints every cell as [value, type, bold], the frozen cell and the widths.
const QString reader = uR"(
import datetime, json, sys
import openpyxl
book = openpyxl.load_workbook(sys.argv[1])
sheet = book.active
def value(v):
    return v.isoformat() if isinstance(v, datetime.datetime) else v
print(json.dumps({
    "cells": [[[value(c.value), c.data_type, bool(c.font.b)] for c in row] for row in sheet.iter_rows()],
    "freeze": sheet.freeze_panes,
    "widths": {k: v.width for k, v in sheet.column_dimensions.items()},
}))
)"_s;

// The first row is an active collector with a password and a zero-led account; the second is
// terminated and has no identity number or password. Its name looks like a formula, holds a
// control character and is long enough to widen its column.
QList<Collector> sampleRows()
{
    Collector kept;
    kept.account = u"0427"_s;
    kept.name = u"张三"_s;
    kept.idNumber = u"110105194912310021"_s;
    kept.sex = u"M"_s;
    kept.sexIsNull = false;
    kept.password = u"0012"_s;
    Collector gone;
    gone.account = u"0003"_s;
    gone.name = u"=1+2 \u0001 李四的名字相当长的一位收费员"_s;
    gone.sex = u"F"_s;
    gone.sexIsNull = false;
    gone.terminated = true;
    gone.terminatedAt = QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5));
    gone.terminatedBy = u"王五"_s;
    return {kept, gone};
}

} // namespace

class TestRosterXlsx : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void readBackByOpenpyxl_data();
    void readBackByOpenpyxl();
    void failureLeavesNothingAndSaysWhy();

private:
    QJsonObject readBack(const QString &path);

    QString m_python;
};

void TestRosterXlsx::initTestCase()
{
    if (runningUnderWine())
        QSKIP("Wine: the host's Python, which has openpyxl, is not started from here (its files have other names)");
    // The first Python that has openpyxl: the one on the PATH, else Debian's
    // own (python3-openpyxl installs there).
    QStringList candidates{QStandardPaths::findExecutable(u"python3"_s), u"/usr/bin/python3"_s};
    // findExecutable returns an empty string when python3 is not on PATH, and that entry is
    // dropped here.
    candidates.removeAll(QString());
    if (candidates.isEmpty())
        QSKIP("python3 is not installed (scripts/install-deps.sh installs it)");
    for (const QString &candidate : std::as_const(candidates)) {
        QProcess probe;
        probe.start(candidate, {u"-c"_s, u"import openpyxl"_s});
        // A candidate is kept only if importing openpyxl exits normally with code 0.
        if (probe.waitForFinished(30000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0) {
            // readBack runs the first matching interpreter.
            m_python = candidate;
            return;
        }
    }
    QSKIP("openpyxl is not installed (python3-openpyxl; scripts/install-deps.sh installs it)");
}

QJsonObject TestRosterXlsx::readBack(const QString &path)
{
    QProcess python;
    // With -c, the script comes first and the path becomes sys.argv[1] inside it.
    python.start(m_python, {u"-c"_s, reader, path});
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        qWarning().noquote() << python.readAllStandardError();
        // On failure the Python error is printed and an empty object is returned, which the
        // caller's isEmpty check rejects.
        return {};
    }
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

void TestRosterXlsx::readBackByOpenpyxl_data()
{
    QTest::addColumn<bool>("withPassword");
    QTest::newRow("without 口令") << false;
    QTest::newRow("with 口令") << true;
}

void TestRosterXlsx::readBackByOpenpyxl()
{
    QFETCH(bool, withPassword);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"名单.xlsx"_s);
    QString error;
    QVERIFY2(RosterXlsx::write(path, u"东区管理处"_s, sampleRows(), withPassword, &error), qPrintable(error));

    const QJsonObject book = readBack(path);
    QVERIFY(!book.isEmpty());
    const QJsonArray cells = book[u"cells"_s].toArray();
    // One header row plus the two sample rows.
    QCOMPARE(cells.size(), 3);
    // Each cell comes back as [value, openpyxl data type, bold].
    const auto at = [&](int row, int column) { return cells.at(row).toArray().at(column).toArray(); };

    QStringList headings{u"管理处"_s, u"账号"_s, u"姓名"_s, u"身份证"_s, u"性别"_s};
    if (withPassword)
        headings << u"口令"_s;
    headings << u"状态"_s << u"终止日期"_s << u"终止人"_s;
    // The password heading appears only when withPassword is set, between sex and status.
    QCOMPARE(cells.at(0).toArray().size(), headings.size());
    for (int c = 0; c < int(headings.size()); ++c) {
        QCOMPARE(at(0, c).at(0).toString(), headings.at(c));
        QVERIFY(at(0, c).at(2).toBool()); // bold
    }
    // A freeze at A2 keeps the header row in place while scrolling.
    QCOMPARE(book[u"freeze"_s].toString(), u"A2"_s);

    // Every column after the sex column moves right by one when the password column is present, so
    // status is index 5 without it and 6 with it.
    const int shift = withPassword ? 1 : 0;
    // Texts stay texts: leading zeros and all 18 digits.
    QCOMPARE(at(1, 0).at(0).toString(), u"东区管理处"_s);
    QCOMPARE(at(1, 1).at(0).toString(), u"0427"_s);
    // The data type "s" means a string cell, so Excel keeps the leading zero instead of making a
    // number.
    QCOMPARE(at(1, 1).at(1).toString(), u"s"_s);
    QCOMPARE(at(1, 3).at(0).toString(), u"110105194912310021"_s);
    QCOMPARE(at(1, 3).at(1).toString(), u"s"_s);
    if (withPassword) {
        QCOMPARE(at(1, 5).at(0).toString(), u"0012"_s);
        QCOMPARE(at(1, 5).at(1).toString(), u"s"_s);
    }
    QCOMPARE(at(1, 5 + shift).at(0).toString(), u"在岗"_s);
    // An active collector's termination-date cell is empty, not an empty string.
    QVERIFY(at(1, 6 + shift).at(0).isNull());
    // A formula-looking name is a text, a control character cannot break the file.
    QCOMPARE(at(2, 2).at(1).toString(), u"s"_s);
    // Only the prefix before the control character is asserted.
    QVERIFY(at(2, 2).at(0).toString().startsWith(u"=1+2 "_s));
    QCOMPARE(at(2, 5 + shift).at(0).toString(), u"已终止"_s);
    // A termination moment is written as a real date cell ("d"), kept to the second.
    QCOMPARE(at(2, 6 + shift).at(1).toString(), u"d"_s);
    QCOMPARE(at(2, 6 + shift).at(0).toString(), u"2024-01-02T03:04:05"_s);
    QCOMPARE(at(2, 7 + shift).at(0).toString(), u"王五"_s);

    // Columns sized to their content: the long name's column is the widest.
    const QJsonObject widths = book[u"widths"_s].toObject();
    // Widths are keyed by column letter, and C holds the names.
    QVERIFY(widths[u"C"_s].toDouble() > widths[u"B"_s].toDouble());
    QVERIFY(widths[u"C"_s].toDouble() >= 30);
}

void TestRosterXlsx::failureLeavesNothingAndSaysWhy()
{
    QTemporaryDir dir;
    // The folder does not exist.
    const QString path = dir.filePath(u"没有的文件夹/名单.xlsx"_s);
    QString error;
    QVERIFY(!RosterXlsx::write(path, u"东区管理处"_s, sampleRows(), false, &error));
    // The error names the path and the reason.
    QCOMPARE(error, u"无法写入文件 "_s + path + u"：文件夹不存在"_s);
    // A failed write leaves no file behind.
    QVERIFY(!QFile::exists(path));
}

QTEST_MAIN(TestRosterXlsx)
#include "tst_rosterxlsx.moc"
