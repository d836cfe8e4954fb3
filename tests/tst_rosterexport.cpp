/*
 * These tests check RosterExport, which writes the collector roster as CSV. field() quotes a cell
 * when it holds a comma, quote or line break, and puts an apostrophe in front of a leading =, +,
 * -, @, tab or carriage return. csv() emits a BOM and a header, then numbered rows ending in CRLF,
 * with an optional password column. write() puts those bytes on disk and on failure reports a
 * message and leaves no file behind. The last test feeds rows loaded through CollectorQueries from
 * a fixture database into csv().
 */
#include "RosterFixture.h"
#include "TestChecks.h"
#include "TestDatabase.h"
#include "collectors/CollectorQueries.h"
#include "collectors/RosterExport.h"
#include "db/Database.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Builds a Collector from grid-style text. "男" is stored as "M", any other text as "F", and empty
// text marks the sex as NULL. The row counts as terminated only when terminatedAt is a valid date
// and time.
Collector line(const QString &account, const QString &name, const QString &idNumber, const QString &sexText,
               const QString &password, const QDateTime &terminatedAt = {}, const QString &terminatedBy = {})
{
    Collector l;
    l.account = account;
    l.name = name;
    l.idNumber = idNumber;
    // The file shows 性别 as the grid does: 男 for "M", 女 otherwise, empty for NULL.
    l.sex = sexText == u"男"_s ? u"M"_s : u"F"_s;
    l.sexIsNull = sexText.isEmpty();
    l.password = password;
    l.terminated = terminatedAt.isValid();
    l.terminatedAt = terminatedAt;
    l.terminatedBy = terminatedBy;
    return l;
}

// The UTF-8 byte order mark at the start of every csv() result; tests drop these bytes before
// splitting lines.
const QByteArray bom("\xEF\xBB\xBF");

// Returns an empty array when the file cannot be opened, so a missing file fails a comparison with
// any non-empty expected content.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestRosterExport : public QObject
{
    Q_OBJECT

private slots:
    void field_data();
    void field();
    void wholeFileBytes_data();
    void wholeFileBytes();
    void sexAsTheGridShowsIt_data();
    void sexAsTheGridShowsIt();
    void writesTheFile();
    void failedWriteLeavesNoFile_data();
    void failedWriteLeavesNoFile();
    void officeFromDatabase();
};

// Quotes inside a quoted cell are doubled. A sign or = later in the text is left alone, and so is
// a leading apostrophe.
void TestRosterExport::field_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("plain Chinese") << u"陈静"_s << u"陈静"_s;
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("comma") << u"a,b"_s << u"\"a,b\""_s;
    QTest::newRow("quote") << u"say \"hi\""_s << u"\"say \"\"hi\"\"\""_s;
    QTest::newRow("line feed") << u"a\nb"_s << u"\"a\nb\""_s;
    QTest::newRow("carriage return inside") << u"a\rb"_s << u"\"a\rb\""_s;
    QTest::newRow("formula") << u"=1+1"_s << u"'=1+1"_s;
    QTest::newRow("plus") << u"+86"_s << u"'+86"_s;
    QTest::newRow("minus") << u"-5"_s << u"'-5"_s;
    QTest::newRow("at") << u"@SUM(A1)"_s << u"'@SUM(A1)"_s;
    QTest::newRow("tab") << u"\tx"_s << u"'\tx"_s;
    // A leading carriage return gets the apostrophe, and since the cell then still contains a
    // carriage return, it is also quoted, with the apostrophe inside the quotes.
    QTest::newRow("leading carriage return") << u"\r=1"_s << u"\"'\r=1\""_s;
    QTest::newRow("formula with comma and quote") << u"=HYPERLINK(\"x\",1)"_s << u"\"'=HYPERLINK(\"\"x\"\",1)\""_s;
    QTest::newRow("sign later in the text") << u"a=b-c"_s << u"a=b-c"_s;
    QTest::newRow("apostrophe") << u"'quoted"_s << u"'quoted"_s;
}

void TestRosterExport::field()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(RosterExport::field(text), expected);
}

// The password column appears only when includePassword is set. A terminated row shows its date as
// yyyy-MM-dd HH:mm:ss and its terminator. An active row leaves those two cells empty. The first
// column counts rows from 1.
void TestRosterExport::wholeFileBytes_data()
{
    QTest::addColumn<bool>("includePassword");
    QTest::addColumn<QByteArray>("expected");

    // UTF-8 bytes of the expected texts, written out so the test does not
    // lean on the code it checks.
    const QByteArray header = "\xE5\xBA\x8F,\xE8\xB4\xA6\xE5\x8F\xB7,\xE5\xA7\x93\xE5\x90\x8D,"
                              "\xE8\xBA\xAB\xE4\xBB\xBD\xE8\xAF\x81,\xE6\x80\xA7\xE5\x88\xAB,";
    const QByteArray password = "\xE5\x8F\xA3\xE4\xBB\xA4,";
    const QByteArray tail = "\xE7\x8A\xB6\xE6\x80\x81,\xE7\xBB\x88\xE6\xAD\xA2\xE6\x97\xA5\xE6\x9C\x9F,"
                            "\xE7\xBB\x88\xE6\xAD\xA2\xE4\xBA\xBA\r\n";
    const QByteArray active = "\xE5\x9C\xA8\xE5\xB2\x97";              // 在岗
    const QByteArray stopped = "\xE5\xB7\xB2\xE7\xBB\x88\xE6\xAD\xA2"; // 已终止
    const QByteArray chen = "\xE9\x99\x88\xE9\x9D\x99";                // 陈静
    const QByteArray female = "\xE5\xA5\xB3";                          // 女
    const QByteArray male = "\xE7\x94\xB7";                            // 男
    const QByteArray zhangwei = "\xE5\xBC\xA0\xE4\xBC\x9F";            // 张伟

    QTest::newRow("without password") << false
                                      << bom + header + tail + "1,0427," + chen + ",11010519491231002X," + female + ","
                                             + active + ",,\r\n" + "2,\"a,b\",\"x\"\"y\",'=cmd()," + male + ","
                                             + stopped + ",2025-05-06 09:30:00," + zhangwei + "\r\n"
                                             + "3,'-1,\"l1\nl2\",,," + active + ",,\r\n";
    // Here "+1" as a password becomes "'+1", and row 3's empty password adds one more empty cell,
    // giving ",,,,".
    QTest::newRow("with password") << true
                                   << bom + header + password + tail + "1,0427," + chen + ",11010519491231002X,"
                                          + female + ",8888," + active + ",,\r\n" + "2,\"a,b\",\"x\"\"y\",'=cmd(),"
                                          + male + ",'+1," + stopped + ",2025-05-06 09:30:00," + zhangwei + "\r\n"
                                          + "3,'-1,\"l1\nl2\",,,," + active + ",,\r\n";
}

void TestRosterExport::wholeFileBytes()
{
    QFETCH(bool, includePassword);
    QFETCH(QByteArray, expected);

    // The three rows cover an active plain row, a terminated row whose every text needs escaping,
    // and a row with NULL sex and empty text.
    const QList<Collector> rows{
        line(u"0427"_s, u"陈静"_s, u"11010519491231002X"_s, u"女"_s, u"8888"_s),
        line(u"a,b"_s, u"x\"y"_s, u"=cmd()"_s, u"男"_s, u"+1"_s, QDateTime(QDate(2025, 5, 6), QTime(9, 30)), u"张伟"_s),
        line(u"-1"_s, u"l1\nl2"_s, QString(), QString(), QString()),
    };
    QCOMPARE(RosterExport::csv(rows, includePassword), expected);
}

// Only exactly "M" shows as 男. Any other non-NULL value, even "m" or empty text, shows as 女, and
// NULL shows as an empty cell.
void TestRosterExport::sexAsTheGridShowsIt_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("isNull");
    QTest::addColumn<QString>("expected");

    QTest::newRow("M") << u"M"_s << false << u"男"_s;
    QTest::newRow("F") << u"F"_s << false << u"女"_s;
    QTest::newRow("lower-case m") << u"m"_s << false << u"女"_s;
    QTest::newRow("empty text") << QString() << false << u"女"_s;
    QTest::newRow("NULL") << QString() << true << QString();
}

void TestRosterExport::sexAsTheGridShowsIt()
{
    QFETCH(QString, stored);
    QFETCH(bool, isNull);
    QFETCH(QString, expected);

    Collector c;
    c.account = u"0001"_s;
    c.sex = stored;
    c.sexIsNull = isNull;
    const QByteArray bytes = RosterExport::csv({c});
    const QList<QByteArray> lines = bytes.mid(bom.size()).split('\n');
    // value(1) yields an empty array when the line is missing, so a short output fails the
    // comparison instead of reading out of range.
    QCOMPARE(lines.value(1), (u"1,0001,,,"_s + expected + u",在岗,,\r"_s).toUtf8());
}

// The first write leaves out the password, so "8888" must not appear. The second write adds it and
// must replace the file whole. Listing hidden entries as well catches a leftover temporary file
// whose name starts with a dot.
void TestRosterExport::writesTheFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"名册.csv"_s);
    const QList<Collector> rows{line(u"0427"_s, u"陈静"_s, QString(), u"女"_s, u"8888"_s)};
    QString error;
    QVERIFY(RosterExport::write(path, rows, false, &error));
    QVERIFY(error.isEmpty());
    QCOMPARE(readAll(path), RosterExport::csv(rows, false));
    QVERIFY(!readAll(path).contains("8888"));

    // Written again: replaced whole, no temporary file left beside it.
    QVERIFY(RosterExport::write(path, rows, true, &error));
    QCOMPARE(readAll(path), RosterExport::csv(rows, true));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"名册.csv"_s});
}

// An empty reason means only the message prefix is checked, since the system supplies its own
// wording there.
void TestRosterExport::failedWriteLeavesNoFile_data()
{
    QTest::addColumn<QString>("target"); // inside the temporary folder, or absolute
    QTest::addColumn<QString>("reason"); // what the user is told, after the path

    QTest::newRow("folder missing") << u"missing/名册.csv"_s << u"文件夹不存在"_s;
    QTest::newRow("target is a folder") << u"folder"_s << QString();
#ifdef Q_OS_WIN
    // Windows refuses a device's name as a file name (with its own words).
    QTest::newRow("a device is not replaced") << u"NUL"_s << QString();
    QTest::newRow("no permission") << u"C:\\Windows\\名册.csv"_s << u"没有写入该位置的权限"_s;
#else
    QTest::newRow("a device is not replaced") << u"/dev/null"_s << u"所选位置不是普通文件"_s;
    // Not even root may create files there.
    QTest::newRow("no permission") << u"/sys/名册.csv"_s << u"没有写入该位置的权限"_s;
#endif
}

void TestRosterExport::failedWriteLeavesNoFile()
{
    QFETCH(QString, target);
    QFETCH(QString, reason);
#ifdef Q_OS_WIN
    // Skips only the "no permission" row under Wine.
    if (runningUnderWine() && QTest::currentDataTag() == QByteArray("no permission"))
        QSKIP("Wine lets every user write C:\\Windows (it keeps no access lists)");
#endif

    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(u"folder"_s));
    // The listing before the write includes "folder". The same listing must hold afterwards, and
    // "folder" must stay empty, so a failed write leaves nothing in either place.
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    const QString path = QDir::isAbsolutePath(target) ? target : dir.filePath(target);
    QString error;
    QVERIFY(!RosterExport::write(path, {line(u"0427"_s, u"陈静"_s, QString(), u"女"_s, QString())}, false, &error));
    QVERIFY2(error.startsWith(u"无法写入文件 "_s + path + u"："_s), qPrintable(error));
    QVERIFY2(!error.contains(u"Unknown error"_s), qPrintable(error));
    if (!reason.isEmpty())
        QCOMPARE(error, u"无法写入文件 "_s + path + u"："_s + reason);
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
    QVERIFY(QDir(dir.filePath(u"folder"_s)).isEmpty());
}

void TestRosterExport::officeFromDatabase()
{
    TestDatabase db(rosterFixture());
    QVERIFY(db.openShared());
    CollectorQueries queries(Database::shared());
    QList<Collector> rows;
    DbError error;
    QCOMPARE(queries.loadCollectors(u"010201"_s, true, &rows, &error), ReadOutcome::Complete);

    // The file ends with CRLF, so splitting leaves an empty last element, which the expected list
    // includes as QString().
    const QStringList lines = QString::fromUtf8(RosterExport::csv(rows).mid(bom.size())).split(u"\r\n"_s);
    // Rows appear in the order loadCollectors returned them. The terminated row shows 已终止 with its
    // date and terminator, and no password column appears, since csv() is called with only the
    // rows.
    QCOMPARE(lines,
             (QStringList{u"序,账号,姓名,身份证,性别,状态,终止日期,终止人"_s,
                          u"1,0427,陈静,11010519491231002X,女,在岗,,"_s, u"2,1358,刘洋,440524188001010014,男,在岗,,"_s,
                          u"3,0420,赵敏,320102198001010011,女,已终止,2025-05-06 09:30:00,张伟"_s, QString()}));
}

QTEST_GUILESS_MAIN(TestRosterExport)
#include "tst_rosterexport.moc"
