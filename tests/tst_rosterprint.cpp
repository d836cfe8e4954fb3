/*
 * Renders collector rosters to PDF and to a print preview through RosterPrint, then checks the
 * output by reading the PDF back with the external pdftotext tool. bigRoster builds synthetic
 * rosters of any size, in which every tenth collector is terminated and every collector has a
 * password. pdfPages splits the extracted text into pages, so each page can be checked for the
 * office, date, page footer and heading row. The checks also cover rows loaded from the fixture
 * database, the preview page count against the PDF, and the error text when the file cannot be
 * written.
 */
#include "RosterFixture.h"
#include "TestChecks.h"
#include "TestDatabase.h"
#include "collectors/CollectorQueries.h"
#include "collectors/RosterPrint.h"
#include "db/Database.h"

#include <QApplication>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A text without its white space: pdftotext guesses blanks from the gaps
// between glyphs, so the tests compare texts without them.
QString squeezed(QString text)
{
    text.remove(QRegularExpression(u"\\s"_s));
    return text;
}

// The text of a PDF file as pdftotext reads it, one string per page.
QStringList pdfPages(const QString &path)
{
    QProcess process;
    // The "-" output argument sends the text to standard output, and -layout keeps the table's
    // columns on their own lines.
    process.start(u"pdftotext"_s, {u"-enc"_s, u"UTF-8"_s, u"-layout"_s, path, u"-"_s});
    // A timeout or a nonzero exit gives an empty list, which the callers' isEmpty checks turn into
    // a failure.
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    // pdftotext ends every page with a form feed, so the split leaves an empty piece after the
    // last page, which is dropped next.
    QStringList pages = QString::fromUtf8(process.readAllStandardOutput()).split(u'\f');
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// Row i gets account i padded to four digits, alternating sex and a password; i % 10 == 0 marks it
// terminated, so 3 rows hold no terminated collector and 120 rows hold twelve.
RosterPrint::Roster bigRoster(int count)
{
    RosterPrint::Roster roster;
    roster.officeName = u"一管理处 · 翠湖花园"_s;
    roster.date = QDate(2025, 6, 1);
    for (int i = 1; i <= count; ++i) {
        Collector line;
        line.account = QString::asprintf("%04d", i);
        line.name = u"收费员%1"_s.arg(i);
        line.idNumber = u"11010519491231002X"_s;
        line.sex = i % 2 ? u"M"_s : u"F"_s;
        line.sexIsNull = false;
        line.password = u"secret%1"_s.arg(i);
        line.terminated = i % 10 == 0;
        if (line.terminated) {
            line.terminatedAt = QDateTime(QDate(2025, 5, 6), QTime(9, 30));
            line.terminatedBy = u"张伟"_s;
        }
        roster.rows << line;
    }
    return roster;
}

} // namespace

class TestRosterPrint : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pdfHoldsTheRoster_data();
    void pdfHoldsTheRoster();
    void officeFromDatabase();
    void previewPaintsThePages();
    void unwritablePdfReportsError();
};

void TestRosterPrint::initTestCase()
{
    // Skipped under Wine, like a missing pdftotext, so that neither case is reported as a failure.
    if (runningUnderWine())
        QSKIP("Wine: the host's pdftotext is not started from here (its files have other names)");
    if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
}

void TestRosterPrint::pdfHoldsTheRoster_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("severalPages");

    // An empty office still renders one page, which keeps its header, footer and signature line.
    QTest::newRow("empty office") << 0 << false;
    QTest::newRow("a few collectors") << 3 << false;
    QTest::newRow("a long roster") << 120 << true;
}

void TestRosterPrint::pdfHoldsTheRoster()
{
    QFETCH(int, count);
    QFETCH(bool, severalPages);

    QTemporaryDir dir;
    const QString path = dir.filePath(u"roster.pdf"_s);
    const RosterPrint::Roster roster = bigRoster(count);
    QString error;
    QVERIFY(RosterPrint::renderPdf(path, roster, &error));

    const QStringList pages = pdfPages(path);
    QVERIFY(!pages.isEmpty());
    // Only whether the PDF runs past one page is asserted, not an exact page count.
    QCOMPARE(pages.size() > 1, severalPages);
    const int total = int(pages.size());
    for (int page = 0; page < total; ++page) {
        const QString text = pages.at(page);
        // Both sides are squeezed because pdftotext may add or drop blanks inside the CJK office
        // name.
        QVERIFY2(squeezed(text).contains(squeezed(roster.officeName)), qPrintable(text));
        QVERIFY(text.contains(u"2025-06-01"_s));
        // The footer numbers pages from 1, so page index 0 of an N-page file must read 第1页/共N页
        // once blanks are removed.
        QVERIFY2(squeezed(text).contains(squeezed(u"第 %1 页 / 共 %2 页"_s.arg(page + 1).arg(total))),
                 qPrintable(text));
        // Every page repeats the heading row.
        QVERIFY(text.contains(u"身份证"_s));
        // Neither the password heading nor any secret%1 value may reach the print.
        QVERIFY(!text.contains(u"口令"_s));
        QVERIFY(!text.contains(u"secret"_s));
    }
    // Names and accounts are looked up in all pages joined, because a row may fall on any page.
    const QString all = pages.join(u'\n');
    for (const Collector &line : roster.rows) {
        QVERIFY2(all.contains(line.name), qPrintable(line.name));
        QVERIFY(all.contains(line.account));
    }
    if (count > 0)
        QVERIFY(all.contains(u"已终止"_s) == (count >= 10));
    // The signature line closes the last page, after the last collector.
    const QString last = pages.last();
    QVERIFY(squeezed(last).contains(u"管理处负责人签字：________日期：________"_s));
    if (count > 0)
        QVERIFY(last.indexOf(roster.rows.last().name) < last.indexOf(u"管理处负责人签字"_s));
}

void TestRosterPrint::officeFromDatabase()
{
    TestDatabase db(rosterFixture());
    QVERIFY(db.openShared());
    CollectorQueries queries(Database::shared());
    RosterPrint::Roster roster;
    roster.officeName = u"一管理处"_s;
    roster.date = QDate(2025, 1, 2);
    DbError error;
    // Rows of office 010201 come from the fixture through the real query, so database values such
    // as the termination moment are printed as loaded.
    QCOMPARE(queries.loadCollectors(u"010201"_s, false, &roster.rows, &error), ReadOutcome::Complete);

    QTemporaryDir dir;
    const QString path = dir.filePath(u"office.pdf"_s);
    QString failure;
    QVERIFY(RosterPrint::renderPdf(path, roster, &failure));
    const QString text = pdfPages(path).join(u'\n');
    QVERIFY2(text.contains(u"陈静"_s), qPrintable(text));
    QVERIFY(text.contains(u"赵敏"_s));
    // The termination moment is printed to the minute.
    QVERIFY(text.contains(u"2025-05-06 09:30"_s));
    QVERIFY(squeezed(text).contains(u"第1页/共1页"_s));
    QVERIFY(!text.contains(u"8888"_s)); // 陈静's password
}

void TestRosterPrint::previewPaintsThePages()
{
    const RosterPrint::Roster roster = bigRoster(120);
    // The caller owns the dialog that createPreview returns, and unique_ptr deletes it when the
    // test ends.
    std::unique_ptr<QPrintPreviewDialog> dialog(RosterPrint::createPreview(roster, nullptr));
    // The preview widget sits inside the dialog, and reaching it lets the test trigger and count
    // pages without showing the dialog.
    auto *preview = dialog->findChild<QPrintPreviewWidget *>();
    QVERIFY(preview);
    int painted = 0;
    connect(dialog.get(), &QPrintPreviewDialog::paintRequested, this, [&] { ++painted; });
    // The paintRequested count is checked right after this call, so the repaint must reach the
    // lambda before updatePreview returns.
    preview->updatePreview();
    QVERIFY(painted > 0);
    QVERIFY(preview->pageCount() > 1);

    // The same number of pages as the PDF of the same roster.
    QTemporaryDir dir;
    QString error;
    QVERIFY(RosterPrint::renderPdf(dir.filePath(u"p.pdf"_s), roster, &error));
    // The preview and the PDF must paginate the same roster identically.
    QCOMPARE(preview->pageCount(), pdfPages(dir.filePath(u"p.pdf"_s)).size());
}

void TestRosterPrint::unwritablePdfReportsError()
{
    QTemporaryDir dir;
    // The subdirectory does not exist, so the PDF file cannot be created.
    const QString path = dir.filePath(u"missing/roster.pdf"_s);
    QString error;
    // ignoreMessage also makes the test fail if this warning is never emitted.
    QTest::ignoreMessage(QtWarningMsg, "QPainter::begin(): Returned false");
    QVERIFY(!RosterPrint::renderPdf(path, bigRoster(2), &error));
    // The error names the path but, unlike the Excel export, gives no reason.
    QCOMPARE(error, u"无法写入文件 "_s + path);
}

QTEST_MAIN(TestRosterPrint)
#include "tst_rosterprint.moc"
