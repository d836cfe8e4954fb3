// Reading a list for the roster import (pasted rows, CSV in UTF-8 or GBK,
// .xlsx written by openpyxl and by libxlsxwriter) and checking its rows as
// the editor checks a collector.
#include "TestChecks.h"
#include "TestDatabase.h"
#include "WireModel.h"
#include "collectors/ImportColumns.h"
#include "collectors/ImportMessages.h"
#include "collectors/ImportReader.h"
#include "collectors/ImportRoster.h"
#include "db/Database.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#ifdef PARQUELL_HAVE_XLSXWRITER
#include <xlsxwriter.h>
#endif

#ifdef Q_OS_WIN
#include <qt_windows.h>
#endif

using namespace Qt::StringLiterals;

namespace {

// Picks how readList builds its ImportTable. Paste decodes data as UTF-8 text. CsvBytes hands the
// raw bytes to fromCsv. File writes the bytes under fileName. Openpyxl treats data as a Python
// script body. XlsxWriter treats it as the workbook kind.
enum class Source { Paste, CsvBytes, File, Openpyxl, XlsxWriter };

// A Python that has openpyxl (Debian's python3-openpyxl), empty when none.
QString pythonWithOpenpyxl()
{
    // /usr/bin/python3 is tried first, then whatever python3 is on the PATH; an empty result from
    // findExecutable is skipped.
    for (const QString &candidate : {u"/usr/bin/python3"_s, QStandardPaths::findExecutable(u"python3"_s)}) {
        if (candidate.isEmpty())
            continue;
        QProcess probe;
        probe.start(candidate, {u"-c"_s, u"import openpyxl"_s});
        // A timeout, a start failure or a nonzero exit from `import openpyxl` moves on to the next
        // candidate; an empty string is returned only when none works.
        if (probe.waitForFinished(30000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0)
            return candidate;
    }
    return {};
}

// Writes a workbook with openpyxl: `body` works on `wb` and `ws` (sheet 1).
QString writeWithOpenpyxl(const QString &python, const QString &path, const QString &body)
{
    // The body runs between creating the workbook and saving it. The path arrives as sys.argv[1],
    // so it is never quoted inside the script.
    const QString script
        = u"import sys, openpyxl\nwb = openpyxl.Workbook()\nws = wb.active\n"_s + body + u"\nwb.save(sys.argv[1])\n"_s;
    QProcess process;
    process.start(python, {u"-c"_s, script, path});
    // The error output is returned as the failure text; readList treats an empty result as success
    // and prints any other text through QVERIFY2.
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QString::fromUtf8(process.readAllStandardError());
    return {};
}

#ifdef PARQUELL_HAVE_XLSXWRITER
// Workbooks as libxlsxwriter writes them; `kind` picks one.
bool writeWithXlsxWriter(const QString &path, const QString &kind)
{
    // Row 0 is the heading. Row 1 writes the password 123456 as a number, and the reader must
    // return it as the text "123456". The 账号 column exists only to be ignored.
    lxw_workbook *workbook = workbook_new(path.toUtf8().constData());
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, nullptr);
    auto text
        = [&](int row, int column, const char *value) { worksheet_write_string(sheet, row, column, value, nullptr); };
    text(0, 0, "姓名");
    text(0, 1, "身份证");
    text(0, 2, "口令");
    text(0, 3, "账号");
    text(1, 0, "张三");
    text(1, 1, "110105199003071239");
    worksheet_write_number(sheet, 1, 2, 123456, nullptr);
    text(1, 3, "0001");
    // A formula's stored result is its value.
    worksheet_write_formula_str(sheet, 2, 0, "=\"李\"&\"四\"", nullptr, "李四");
    worksheet_write_formula_num(sheet, 2, 2, "=1+2", nullptr, 3);
    // "good" takes neither branch. Row index 2 is sheet row 3, the formula row. The merge on row
    // index 4, columns 0 to 1, is the range A5:B5 named in the expected message.
    if (kind == u"hidden row"_s) {
        lxw_row_col_options hidden{};
        hidden.hidden = 1;
        worksheet_set_row_opt(sheet, 2, LXW_DEF_ROW_HEIGHT, nullptr, &hidden);
    } else if (kind == u"merged"_s) {
        worksheet_merge_range(sheet, 4, 0, 4, 1, "合并", nullptr);
    }
    // Text on the second sheet must never reach the table, since only sheet 1 is read.
    lxw_worksheet *second = workbook_add_worksheet(workbook, nullptr);
    worksheet_write_string(second, 0, 0, "不读这一页", nullptr);
    // workbook_close writes the file, so its result is the only sign that writing succeeded.
    return workbook_close(workbook) == LXW_NO_ERROR;
}
#endif

// Joins name, idNumber, sex and password with '|', so an empty field shows as adjacent bars, e.g.
// "李四|||3" for a row with a name and a password only.
QStringList rowTexts(const QList<ImportRow> &rows)
{
    QStringList out;
    for (const ImportRow &row : rows)
        out << row.name + u'|' + row.idNumber + u'|' + row.sex + u'|' + row.password;
    return out;
}

QByteArray gbk(const QString &text)
{
#ifdef Q_OS_WIN
    // Qt has no GB18030 encoder on Windows without ICU: the system's GBK.
    const std::wstring wide = text.toStdWString();
    // The first call, with a null buffer, returns the byte count needed; the second call fills a
    // buffer of exactly that size.
    const int size = WideCharToMultiByte(936, 0, wide.c_str(), int(wide.size()), nullptr, 0, nullptr, nullptr);
    QByteArray bytes(size, Qt::Uninitialized);
    WideCharToMultiByte(936, 0, wide.c_str(), int(wide.size()), bytes.data(), size, nullptr, nullptr);
    return bytes;
#else
    // GB18030 extends GBK, so the common characters in these rows get GBK's two-byte codes.
    QStringEncoder encoder("GB18030");
    return encoder(text);
#endif
}

} // namespace

class TestImport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void readList_data();
    void readList();
    void rowVerdicts_data();
    void rowVerdicts();
    void checkingAgainFollowsTheList();
    void whatTheServerCannotHold();

private:
    // Filled once by initTestCase; when it is empty, every Openpyxl row is skipped.
    QString m_python;
};

void TestImport::initTestCase()
{
    // The interpreter is probed once for the whole run rather than once per row.
    m_python = pythonWithOpenpyxl();
}

void TestImport::readList_data()
{
    QTest::addColumn<Source>("source");
    QTest::addColumn<QByteArray>("data"); // text, bytes, script or workbook kind
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QStringList>("expected"); // name|idNumber|sex|password
    // An empty problem means the read succeeded. Otherwise the exact message must match and the
    // expected rows are empty.
    QTest::addColumn<QString>("problem");

    const QStringList twoRows{u"张三|110105199003071239|男|123456"_s, u"李四|110105199003071247|女|"_s};
    // The heading names the columns, so the leading 序 column and its numbers are dropped.
    const QString headed = u"序\t姓名\t身份证\t性别\t口令\r\n1\t张三\t110105199003071239\t男\t123456\r\n"
                           u"2\t李四\t110105199003071247\t女\t\r\n"_s;

    QTest::newRow("paste: headed, CRLF, 序 ignored")
        << Source::Paste << headed.toUtf8() << QString() << twoRows << QString();
    // Columns are matched by heading text, not by position.
    QTest::newRow("paste: columns in another order, 账号 ignored")
        << Source::Paste << u"口令\t账号\t性别\t姓名\t身份证\n123456\t9999\t男\t张三\t110105199003071239\n"_s.toUtf8()
        << QString() << QStringList{u"张三|110105199003071239|男|123456"_s} << QString();
    // Without a heading, columns are taken in the order name, number, sex, password. Rows that are
    // empty or hold only tabs are skipped.
    QTest::newRow("paste: no heading, columns in order, blank rows skipped")
        << Source::Paste << u"张三\t110105199003071239\t男\t123456\n\n\t\t\n李四\t110105199003071247\t女\n"_s.toUtf8()
        << QString() << twoRows << QString();
    // Pasted text keeps a quote in the middle of a cell as an ordinary character, while the same
    // shape in a CSV is rejected as a stray quote.
    QTest::newRow("paste: a quoted cell with a line break, a stray quote kept")
        << Source::Paste << u"姓名\t口令\n\"王\n五\"\t1\"2\n"_s.toUtf8() << QString() << QStringList{u"王\n五|||1\"2"_s}
        << QString();
    QTest::newRow("paste: nothing") << Source::Paste << QByteArray("\n\t\n") << QString() << QStringList()
                                    << ImportMessages::emptyPaste;
    QTest::newRow("paste: no 姓名 column") << Source::Paste << u"身份证\t性别\n110105199003071239\t男\n"_s.toUtf8()
                                           << QString() << QStringList() << ImportMessages::noNameColumn;

    const QString csv = u"姓名,身份证,性别,口令\r\n张三,110105199003071239,男,123456\r\n"
                        u"\"李四\",110105199003071247,女,\r\n"_s;
    // The three CSV encodings must give identical rows, so the reader itself tells UTF-8, with or
    // without a BOM, from GBK.
    QTest::newRow("csv: UTF-8 with BOM") << Source::CsvBytes << QByteArray("\xEF\xBB\xBF") + csv.toUtf8() << QString()
                                         << twoRows << QString();
    QTest::newRow("csv: UTF-8 without BOM") << Source::CsvBytes << csv.toUtf8() << QString() << twoRows << QString();
    QTest::newRow("csv: GBK as Excel writes it") << Source::CsvBytes << gbk(csv) << QString() << twoRows << QString();
    QTest::newRow("csv: quoted comma and doubled quote")
        << Source::CsvBytes << u"姓名,口令\n\"王,五\",\"a\"\"b\"\n"_s.toUtf8() << QString()
        << QStringList{u"王,五|||a\"b"_s} << QString();
    // Row numbers count the heading as row 1, so the first data row is 2.
    QTest::newRow("csv: stray quote") << Source::CsvBytes << u"姓名,口令\n张三,12\"3\n"_s.toUtf8() << QString()
                                      << QStringList() << ImportMessages::strayQuote(2);
    // An unclosed quote is reported at the row where it opened, row 3, not at the end of the file.
    QTest::newRow("csv: quote never closed") << Source::CsvBytes << u"姓名,口令\n张三,1\n\"李四,2\n"_s.toUtf8()
                                             << QString() << QStringList() << ImportMessages::strayQuote(3);
    QTest::newRow("csv: neither UTF-8 nor GBK") << Source::CsvBytes << QByteArray("\xff\xff\xff,\x81\x20\n")
                                                << QString() << QStringList() << ImportMessages::unknownEncoding;

    // 2,001 data rows after the heading are one over the 2,000 limit; tooManyRows gets both the
    // limit and the actual count.
    QByteArray tooMany = "姓名\n";
    for (int i = 0; i < 2001; ++i)
        tooMany += "收费员\n";
    QTest::newRow("file: 2,001 rows") << Source::File << tooMany << u"many.csv"_s << QStringList()
                                      << ImportMessages::tooManyRows(2000, 2001);
    QByteArray exactly = "姓名\n";
    for (int i = 0; i < 2000; ++i)
        exactly += "收费员\n";
    // With only a 姓名 heading, every row's other three fields are empty.
    QTest::newRow("file: 2,000 rows are fine")
        << Source::File << exactly << u"limit.csv"_s << QStringList(2000, u"收费员|||"_s) << QString();
    // The long cell sits in row 2, column 2, and the message also reports maxCellLength.
    QTest::newRow("file: a 2 MB cell") << Source::File
                                       << QByteArray("姓名,口令\n张三,") + QByteArray(2 * 1024 * 1024, 'a') + "\n"
                                       << u"big.csv"_s << QStringList()
                                       << ImportMessages::cellTooLong(2, 2, ImportReader::maxCellLength);
    // An empty file and a file with a heading but no rows both give emptyFile.
    QTest::newRow("file: empty") << Source::File << QByteArray() << u"empty.csv"_s << QStringList()
                                 << ImportMessages::emptyFile;
    QTest::newRow("file: heading only") << Source::File << QByteArray("姓名,身份证\r\n") << u"heading.csv"_s
                                        << QStringList() << ImportMessages::emptyFile;
    // The extension decides how a file is read. A .txt file is refused even though it holds valid
    // text, a .csv file with binary content is notText, and a .xlsx file with text is
    // notAWorkbook.
    QTest::newRow("file: neither CSV nor xlsx")
        << Source::File << QByteArray("姓名\n张三\n") << u"list.txt"_s << QStringList() << ImportMessages::notCsvOrXlsx;
    QTest::newRow("file: a picture named .csv") << Source::File << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)
                                                << u"picture.csv"_s << QStringList() << ImportMessages::notText;
    QTest::newRow("file: a text named .xlsx") << Source::File << QByteArray("姓名\n张三\n") << u"fake.xlsx"_s
                                              << QStringList() << ImportMessages::notAWorkbook;

    // Numbers such as 序 and the password 123456 are written as numbers and must come back as text;
    // None leaves the password empty.
    const QByteArray headedSheet = "ws.append(['序', '姓名', '身份证', '性别', '口令'])\n"
                                   "ws.append([1, '张三', '110105199003071239', '男', 123456])\n"
                                   "ws.append([2, '李四', '110105199003071247', '女', None])\n";
    // The second sheet also has a 姓名 heading, but it must not be read.
    QTest::newRow("openpyxl: sheet 1 only, numbers as text")
        << Source::Openpyxl << headedSheet + "wb.create_sheet('其他').append(['姓名'])\n"
        << QString() << twoRows << QString();
    // No heading row: empty rows 1, 2 and 4 are skipped, column C is taken as sex, and "M" is
    // passed through as written.
    QTest::newRow("openpyxl: no heading, gaps")
        << Source::Openpyxl << QByteArray("ws['A3'] = '张三'\nws['C3'] = 'M'\nws['A5'] = '李四'\n") << QString()
        << QStringList{u"张三||M|"_s, u"李四|||"_s} << QString();
    // Merged cells are refused, and the message names the merged range.
    QTest::newRow("openpyxl: merged cells") << Source::Openpyxl << headedSheet + "ws.merge_cells('D2:E2')\n"
                                            << QString() << QStringList() << ImportMessages::mergedCells(u"D2:E2"_s);
    // row_dimensions is 1-based, so row 3 is the 李四 row.
    QTest::newRow("openpyxl: hidden row") << Source::Openpyxl << headedSheet + "ws.row_dimensions[3].hidden = True\n"
                                          << QString() << QStringList() << ImportMessages::hiddenCells;
    QTest::newRow("openpyxl: hidden column")
        << Source::Openpyxl << headedSheet + "ws.column_dimensions['E'].hidden = True\n"
        << QString() << QStringList() << ImportMessages::hiddenCells;
    // Sheet 1 is hidden and another sheet made active, yet the reader still refuses with
    // hiddenSheet rather than reading the visible sheet.
    QTest::newRow("openpyxl: sheet 1 hidden")
        << Source::Openpyxl
        << headedSheet + "wb.create_sheet('可见').append(['姓名'])\nws.sheet_state = 'hidden'\nwb.active = 1\n"
        << QString() << QStringList() << ImportMessages::hiddenSheet;
    // openpyxl stores no computed result for a formula, so the cell has no value to read and its
    // reference B3 is reported.
    QTest::newRow("openpyxl: formula without a stored result")
        << Source::Openpyxl << headedSheet + "ws['B3'] = '=\"李\"&\"四\"'\n"
        << QString() << QStringList() << ImportMessages::formulaWithoutValue(u"B3"_s);
    QTest::newRow("openpyxl: no 姓名 column") << Source::Openpyxl << QByteArray("ws.append(['身份证', '性别'])\n")
                                              << QString() << QStringList() << ImportMessages::noNameColumn;

    const QStringList writerRows{u"张三|110105199003071239||123456"_s, u"李四|||3"_s};
    QTest::newRow("xlsxwriter: shared strings, formula results taken")
        << Source::XlsxWriter << QByteArray("good") << QString() << writerRows << QString();
    QTest::newRow("xlsxwriter: hidden row")
        << Source::XlsxWriter << QByteArray("hidden row") << QString() << QStringList() << ImportMessages::hiddenCells;
    QTest::newRow("xlsxwriter: merged cells") << Source::XlsxWriter << QByteArray("merged") << QString()
                                              << QStringList() << ImportMessages::mergedCells(u"A5:B5"_s);
}

void TestImport::readList()
{
    QFETCH(Source, source);
    QFETCH(QByteArray, data);
    QFETCH(QString, fileName);
    QFETCH(QStringList, expected);
    QFETCH(QString, problem);

    // The temporary directory holds the files written for File, Openpyxl and XlsxWriter and is
    // removed when the test returns.
    QTemporaryDir dir;
    ImportTable table;
    switch (source) {
    case Source::Paste:
        table = ImportReader::fromPaste(QString::fromUtf8(data));
        break;
    case Source::CsvBytes:
        table = ImportReader::fromCsv(data);
        break;
    case Source::File: {
        QFile file(dir.filePath(fileName));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(data);
        file.close();
        table = ImportReader::fromFile(file.fileName());
        break;
    }
    case Source::Openpyxl: {
        // Under Wine the skip reason is more specific than the plain "not installed".
        if (m_python.isEmpty() && runningUnderWine())
            QSKIP("Wine: the host's Python, which has openpyxl, is not started from here (its files have other names)");
        if (m_python.isEmpty())
            QSKIP("openpyxl is not installed (Debian: python3-openpyxl)");
        const QString path = dir.filePath(u"openpyxl.xlsx"_s);
        const QString failure = writeWithOpenpyxl(m_python, path, QString::fromUtf8(data));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        table = ImportReader::fromFile(path);
        break;
    }
    // Without PARQUELL_HAVE_XLSXWRITER these rows are skipped.
    case Source::XlsxWriter: {
#ifdef PARQUELL_HAVE_XLSXWRITER
        const QString path = dir.filePath(u"xlsxwriter.xlsx"_s);
        QVERIFY(writeWithXlsxWriter(path, QString::fromUtf8(data)));
        table = ImportReader::fromFile(path);
#else
        QSKIP("libxlsxwriter is not installed (Debian: libxlsxwriter-dev)");
#endif
        break;
    }
    }
    // Comparing both the problem and the rows makes sure a failed read also yields no rows.
    const ImportColumns::Result result = ImportColumns::take(table);
    QCOMPARE(result.problem, problem);
    QCOMPARE(rowTexts(result.rows), expected);
}

void TestImport::rowVerdicts_data()
{
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QStringList>("verdicts");
    QTest::addColumn<int>("importable");

    // Pasted rows have no heading, so columns are name, number, sex, password. importable is how
    // many rows may be imported.
    QTest::newRow("good, blank sex and number, password kept")
        << u"张三\t110105199003071239\t男\t123456\n李四\t\t\t\n"_s << QStringList{u"可以导入"_s, u"可以导入"_s} << 2;
    // One failure each: a name that is only a space, 17 digits, a wrong check character, and month
    // 13; no row is importable.
    QTest::newRow("the editor's messages")
        << u" \t\t男\t\n王五\t11010519900307123\t\t\n赵六\t110105199003071238\t\t\n孙七\t110105199013071239\t\t\n"_s
        << QStringList{u"收费员姓名是必填项！"_s, u"二代身份证号码长度必须是18位！"_s,
                       u"身份证号码输入有误！尾数检验码不正确！"_s, u"身份证号码输入有误！月份不正确！"_s}
        << 0;
    // The lowercase x is an error. The third row repeats the second row's number and is reported
    // against row 2, counting rows from 1, so only the middle row is importable.
    QTest::newRow("duplicate within the list, lower-case x")
        << u"甲\t11010519491231002x\t女\t\n乙\t440301198511205675\t男\t\n丙\t440301198511205675\t男\t\n"_s
        << QStringList{u"身份证号码输入有误！尾数检验码不正确！"_s, u"可以导入"_s, u"与第 2 行身份证号码重复"_s} << 1;
    // A number already held by an active collector only warns, and the warning names the 管理处 by
    // its name from 设置管理处.
    QTest::newRow("registered elsewhere: a warning, importable")
        << u"陈静\t11010519491231002X\t女\t\n"_s << QStringList{u"已登记为【一管理处】收费员【陈静】"_s} << 1;
    // 赵敏's record has a 终止日期, so no registration warning appears; only the sex mismatch with the
    // number remains.
    QTest::newRow("terminated holder only: no warning")
        << u"赵敏\t320102197704010018\t女\t\n"_s << QStringList{u"性别与身份证号码不符，应为男"_s} << 1;
    // F counts as a match for the second number, so that row is accepted outright.
    QTest::newRow("sex disagrees: a warning proposing the number's sex")
        << u"张三\t110105199003071239\t女\t\n李四\t110105199003071247\tF\t\n"_s
        << QStringList{u"性别与身份证号码不符，应为男"_s, u"可以导入"_s} << 2;
    // 男性 is not accepted as a sex, while m is, since that row fails only on its 31-character
    // password against the limit of 30.
    QTest::newRow("a sex that is no sex, a password too long")
        << u"张三\t\t男性\t\n李四\t\tm\t1234567890123456789012345678901\n"_s
        << QStringList{ImportMessages::badSex, ImportMessages::passwordTooLong(30)} << 0;
}

void TestImport::rowVerdicts()
{
    QFETCH(QString, pasted);
    QFETCH(QStringList, verdicts);
    QFETCH(int, importable);

    // The seeded collectors belong to 管理处 010201, while the roster below is loaded for 010202.
    const TestDatabase db(uR"(
INSERT INTO 设置管理处 (GYD_DH, Gyd_name, 对应部门代号) VALUES ('010201', '一管理处', '0102');
INSERT INTO 临停收费员 (管理处, 登录账号, 姓名, 身份证, 性别) VALUES ('010201', '0427', '陈静', '11010519491231002X', 'F');
INSERT INTO 临停收费员 (管理处, 登录账号, 姓名, 身份证, 性别, 终止日期) VALUES ('010201', '0420', '赵敏', '320102197704010018', 'F', '2025-05-06T09:30:00');
)"_s);
    QVERIFY(db.openShared());
    ImportRoster roster(Database::shared(), u"010202"_s);
    // load returns an empty string when the paste was read.
    QCOMPARE(roster.load(ImportReader::fromPaste(pasted)), QString());
    QStringList texts;
    for (int i = 0; i < roster.size(); ++i)
        texts << roster.verdict(i).text;
    QCOMPARE(texts, verdicts);
    QCOMPARE(roster.importableCount(), importable);
    // lookupError stays unset when the database lookup of the numbers succeeded.
    QVERIFY(!roster.lookupError().isSet);
}

// A fixed cell and a row left out are checked again at once, and a number
// typed in is looked up.
void TestImport::checkingAgainFollowsTheList()
{
    // 管理处 '9' has no row in 设置管理处, so the warning further on shows the code 9 itself.
    const TestDatabase db(
        u"INSERT INTO 临停收费员 (管理处, 登录账号, 姓名, 身份证) VALUES ('9', '0427', '陈静', '110105199003071247');"_s);
    QVERIFY(db.openShared());
    ImportRoster roster(Database::shared(), u"0101"_s);
    // The first two rows share a number, and the third has a four-digit number. Only row 0 is
    // importable at first, because the later copy is the duplicate and the short number fails.
    QCOMPARE(roster.load(ImportReader::fromPaste(u"甲\t440301198511205675\n乙\t440301198511205675\n丙\t4403\n"_s)),
             QString());
    QCOMPARE(roster.importableCount(), 1);
    QCOMPARE(roster.verdict(1).text, u"与第 1 行身份证号码重复"_s);

    // An unchecked row is left out of duplicate detection, so row 1 becomes importable at once.
    roster.setChecked(0, false); // the first is left out: the second keeps the number
    QCOMPARE(roster.verdict(1).text, u"可以导入"_s);
    // Setting a field re-checks the row and looks the new number up: it belongs to a registered
    // collector, which only warns, so two rows are importable.
    roster.setField(2, ImportRoster::Field::IdNumber, u"110105199003071247"_s);
    QCOMPARE(roster.verdict(2).text, u"已登记为【9】收费员【陈静】"_s);
    QCOMPARE(roster.importableCount(), 2);
    // The number is the one earlier judged female, so 男 gives a warning that proposes 女.
    roster.setField(2, ImportRoster::Field::Sex, u"男"_s);
    QCOMPARE(roster.verdict(2).kind, ImportVerdict::Kind::Warning);
    QCOMPARE(roster.verdict(2).proposedSex, u"女"_s);
    // Clearing the name turns row 1 into an error, and the count falls back to 1.
    roster.setField(1, ImportRoster::Field::Name, u""_s);
    QCOMPARE(roster.verdict(1).text, u"收费员姓名是必填项！"_s);
    QCOMPARE(roster.importableCount(), 1);
}

// On SQL Server a text must fit its column in the database's code page: one
// that does not would fail the whole insert it is sent in.
void TestImport::whatTheServerCannotHold()
{
    // WireModel serves the test database over a connection string, standing in for the server; if
    // it cannot listen, the test is skipped with its reason.
    const TestDatabase db(QString(), TestDatabase::Texts::BlanksIgnored);
    const WireModel model(db.path());
    if (!model.isListening())
        QSKIP(qPrintable(u"the wire model did not start: "_s + model.problem()));
    DbError error;
    QVERIFY(Database::shared().open(model.connectionString(), &error));
    ImportRoster roster(Database::shared(), u"0101"_s);
    // Requests are counted from here on, so only those made by load are measured.
    const qsizetype before = model.requestCount();
    // 欧阳娜娜 fits the 8-byte 姓名 column but 欧阳娜娜娜 does not, so each of these characters takes two
    // bytes. 김 cannot be stored at all, and a 20-character password fits while 21 characters is
    // over.
    QCOMPARE(roster.load(ImportReader::fromPaste(u"欧阳娜娜\t\t\tabcdefghij0123456789\n"
                                                 u"欧阳娜娜娜\n김민수\n李四\t\t\tabcdefghij01234567890\n"_s)),
             QString());
    QVERIFY(!roster.lookupError().isSet);
    // A single request fetches the column widths; no row has a number, so nothing is looked up.
    QCOMPARE(model.requestCount() - before, 1); // the widths; no number to look up
    QStringList texts;
    for (int i = 0; i < roster.size(); ++i)
        texts << roster.verdict(i).text;
    QCOMPARE(texts, (QStringList{u"可以导入"_s, ImportMessages::tooLong(u"姓名"_s, 8, false),
                                 u"姓名中有数据库无法保存的字符“김”，请修改后再保存！"_s,
                                 ImportMessages::tooLong(u"口令"_s, 20, false)}));
}

QTEST_GUILESS_MAIN(TestImport)
#include "tst_import.moc"
