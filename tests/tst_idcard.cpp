/*
 * Tests CheckCIDC18, which judges an 18-character identity number and returns an empty string when
 * it passes or one message from the shared oracle when it fails. A data table pins each verdict,
 * including which message wins when several checks fail. A seeded random run compares the accepted
 * check character with the oracle's own computation. A list of malformed inputs must only ever
 * yield an empty string or a known message. Rows built with withCheck or withWrongCheck give a
 * 17-character body a right or wrong check character, so each row fails only where it is meant to.
 */
#include "IdCardOracle.h"
#include "collectors/IdCardCheck.h"

#include <QRandomGenerator>
#include <QStringList>
#include <QTest>

// The check character and the messages come from the shared oracle, worked
// out independently of the code under test.
using namespace IdCardOracle;

// Each slot ending in _data feeds rows to the slot of the same name, which reads them with QFETCH.
class TestIdCardCheck : public QObject
{
    Q_OBJECT

private slots:
    void judgesNumber_data();
    void judgesNumber();
    void generatedNumbersMatchIndependentCheckChar();
    void oddInputsNeverCrash_data();
    void oddInputsNeverCrash();
};

void TestIdCardCheck::judgesNumber_data()
{
    // expected is the exact string CheckCIDC18 must return; an empty QString means the number
    // passed every check.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // Hand-computed: 4·7+4·9+0·10+3·5+0·8+8·4+1·2+9·1+9·6+9·3+0·7+1·9+0·10+1·5+0·8+0·4+1·2
    // = 219, 219 mod 11 = 10 -> '2'.
    QTest::newRow("valid number accepted") << QStringLiteral("440308199901010012") << QString();
    // Hand-computed: 1·7+1·9+0·10+1·5+0·8+5·4+1·2+9·1+4·6+9·3+1·7+2·9+3·10+1·5+0·8+0·4+2·2
    // = 167, 167 mod 11 = 2 -> 'X'.
    QTest::newRow("valid number ending in X accepted") << QStringLiteral("11010519491231002X") << QString();
    // The check character is compared case-sensitively: the body that passes with 'X' fails with
    // 'x'.
    QTest::newRow("same number with lowercase x rejected") << QStringLiteral("11010519491231002x") << badCheckChar();
    QTest::newRow("wrong check digit rejected") << QStringLiteral("440308199901010013") << badCheckChar();
    // The 19th character is not trimmed away, and the verdict is a bad check character rather than
    // a numeric failure, so the numeric test reads only the first 17.
    QTest::newRow("trailing blank after 18 valid characters")
        << QStringLiteral("11010519491231002X ") << badCheckChar();

    // Numeric test on the first 17 characters.
    QTest::newRow("empty text") << QString() << badNumber();
    // Eighteen spaces fail the numeric test before any date is looked at.
    QTest::newRow("blanks only") << QStringLiteral("                  ") << badNumber();
    QTest::newRow("X within first 17") << withCheck(QStringLiteral("1101X519491231002")) << badNumber();
    QTest::newRow("Chinese character within first 17")
        << withCheck(QStringLiteral(u"110105194中1231002")) << badNumber();
    QTest::newRow("two decimal points within first 17")
        << withCheck(QStringLiteral("12345.789.1205001")) << badNumber();
    QTest::newRow("exponent marker without digits") << withCheck(QStringLiteral("123456789012050E+")) << badNumber();
    // Lenient forms that read as numbers get past the numeric test; '.' and
    // 'E' count 0 in the weighted sum.
    QTest::newRow("decimal point passes numeric test") << withCheck(QStringLiteral("123456789.1205001")) << QString();
    QTest::newRow("exponent passes numeric test") << withCheck(QStringLiteral("1234567E901205001")) << QString();

    // Month.
    QTest::newRow("month 00") << withCheck(QStringLiteral("11010519490031002")) << badMonth();
    QTest::newRow("month 13") << withCheck(QStringLiteral("11010519491331002")) << badMonth();
    QTest::newRow("month 01 accepted") << withCheck(QStringLiteral("11010519490131002")) << QString();
    QTest::newRow("month 12 accepted") << withCheck(QStringLiteral("11010519491231003")) << QString();

    // Day.
    QTest::newRow("day 00") << withCheck(QStringLiteral("11010519490500002")) << badDay();
    QTest::newRow("day 32") << withCheck(QStringLiteral("11010519490532002")) << badDay();

    // Month and day combination.
    QTest::newRow("April 31") << withCheck(QStringLiteral("11010519490431002")) << monthDayMismatch();
    QTest::newRow("June 31") << withCheck(QStringLiteral("11010519490631002")) << monthDayMismatch();
    QTest::newRow("September 31") << withCheck(QStringLiteral("11010519490931002")) << monthDayMismatch();
    QTest::newRow("November 31") << withCheck(QStringLiteral("11010519491131002")) << monthDayMismatch();
    QTest::newRow("April 30 accepted") << withCheck(QStringLiteral("11010519490430002")) << QString();
    // A wrong check character proves that April 30 gets past every date check and is stopped only
    // at the last one.
    QTest::newRow("April 30 reaches check character")
        << withWrongCheck(QStringLiteral("11010519490430002")) << badCheckChar();

    // February.
    QTest::newRow("February 30") << withCheck(QStringLiteral("11010519490230002")) << february(30);
    QTest::newRow("February 31") << withCheck(QStringLiteral("11010519490231002")) << february(31);
    // No leap-year rule is applied, so February 29 passes for any year, 2023 included.
    QTest::newRow("February 29 in non-leap year 2023") << withCheck(QStringLiteral("11010520230229002")) << QString();

    // The year is never judged.
    QTest::newRow("year 0000") << withCheck(QStringLiteral("11010500000615002")) << QString();
    QTest::newRow("year 2999") << withCheck(QStringLiteral("11010529990615002")) << QString();

    // Order of precedence: the earlier failing check decides.
    QTest::newRow("number beats month") << withWrongCheck(QStringLiteral(u"11010519中91332002")) << badNumber();
    QTest::newRow("month beats day and check") << withWrongCheck(QStringLiteral("11010519491332002")) << badMonth();
    QTest::newRow("day beats check") << withWrongCheck(QStringLiteral("11010519490532002")) << badDay();
    QTest::newRow("mismatch beats check") << withWrongCheck(QStringLiteral("11010519490931002")) << monthDayMismatch();
    QTest::newRow("February beats check") << withWrongCheck(QStringLiteral("11010519490231002")) << february(31);

    // A short text has no day digits to read.
    QTest::newRow("short text without day") << QStringLiteral("11010519491") << badDay();
}

void TestIdCardCheck::judgesNumber()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);

    const QString result = CheckCIDC18(text);
    QCOMPARE(result, expected);
}

void TestIdCardCheck::generatedNumbersMatchIndependentCheckChar()
{
    const QString checkChars = QStringLiteral("0123456789X");
    // A fixed seed makes the 3,000 bodies the same on every run, so a failing body printed by
    // QVERIFY2 can be reproduced.
    QRandomGenerator random(20240611u);
    int endingInX = 0;

    for (int n = 0; n < 3000; ++n) {
        const int month = random.bounded(1, 13);
        // February is allowed 29 days because the year is never judged; the other months get their
        // real lengths.
        int lastDay = 31;
        if (month == 2)
            lastDay = 29;
        else if (month == 4 || month == 6 || month == 9 || month == 11)
            lastDay = 30;
        // bounded excludes its upper bound, so month runs 1 to 12 and day runs 1 to lastDay.
        const int day = random.bounded(1, lastDay + 1);

        // Six digits, a year from 1900 to 2099, zero-padded month and day, and a zero-padded
        // three-digit sequence: 6+4+2+2+3 = 17 characters, which the next check confirms.
        const QString body = QStringLiteral("%1%2%3%4%5")
                                 .arg(random.bounded(100000, 1000000))
                                 .arg(random.bounded(1900, 2100))
                                 .arg(month, 2, 10, QLatin1Char('0'))
                                 .arg(day, 2, 10, QLatin1Char('0'))
                                 .arg(random.bounded(0, 1000), 3, 10, QLatin1Char('0'));
        QCOMPARE(body.size(), 17);

        // checkCharFor comes from the oracle, not from the code under test, so an agreement here
        // is an independent confirmation.
        const QChar right = checkCharFor(body);
        QVERIFY2(CheckCIDC18(body + right).isEmpty(), qPrintable(body + right));

        // Every one of the other ten characters in checkChars must be rejected as a bad check
        // character.
        for (const QChar wrong : checkChars) {
            if (wrong == right)
                continue;
            QVERIFY2(CheckCIDC18(body + wrong) == badCheckChar(), qPrintable(body + wrong));
        }
        // The lowercase form is tried only when the right character is 'X'. These cases also feed
        // the count checked below: about 3000/11 ≈ 273 are expected.
        if (right == u'X') {
            ++endingInX;
            QCOMPARE(CheckCIDC18(body + u'x'), badCheckChar());
        }
    }

    // Roughly one in eleven numbers ends in X; make sure that branch was exercised.
    QVERIFY(endingInX > 100);
}

void TestIdCardCheck::oddInputsNeverCrash_data()
{
    QTest::addColumn<QString>("text");

    // This is the valid number from judgesNumber; each row corrupts or extends it in one place.
    const QString valid = QStringLiteral("440308199901010012");
    const QString emoji = QStringLiteral(u"\U0001F600");

    // Only the returned string is checked; a crash or an out-of-range read would abort the run
    // instead.
    QTest::newRow("very long digits") << QString(100000, QLatin1Char('7'));
    QTest::newRow("valid number followed by long tail") << valid + QString(5000, QLatin1Char('1'));
    QTest::newRow("17 characters") << valid.left(17);
    QTest::newRow("19 characters") << valid + QLatin1Char('1');
    QTest::newRow("single character") << QStringLiteral("1");
    QTest::newRow("only NULs") << QString(18, QChar(0));
    QTest::newRow("NUL at start") << QChar(0) + valid.mid(1);
    QTest::newRow("NUL in month") << valid.left(10) + QChar(0) + valid.mid(11);
    QTest::newRow("NUL as last character") << valid.left(17) + QChar(0);
    // The emoji takes two UTF-16 units, so emoji + valid.mid(2) stays 18 units long. left(16) +
    // emoji likewise puts the surrogate pair at the 17th and 18th positions.
    QTest::newRow("emoji at start") << emoji + valid.mid(2);
    QTest::newRow("emoji over positions 17 and 18") << valid.left(16) + emoji;
    QTest::newRow("emoji after valid number") << valid + emoji;
    QTest::newRow("only emoji") << emoji.repeated(9);
    QTest::newRow("lone high surrogate last") << valid.left(17) + QChar(0xD83D);
    QTest::newRow("lone low surrogate in day") << valid.left(12) + QChar(0xDE00) + valid.mid(13);
    QTest::newRow("signs and points") << QStringLiteral("+-.eE+-.eE+-.eE+-.");
    QTest::newRow("huge exponent digits") << QStringLiteral("1E") + QString(40, QLatin1Char('9'));
}

void TestIdCardCheck::oddInputsNeverCrash()
{
    QFETCH(QString, text);

    // The empty string stands for a pass; together with every oracle message it forms the only
    // allowed results.
    const QStringList known = QStringList{QString()} + allMessages();
    const QString result = CheckCIDC18(text);
    QVERIFY2(known.contains(result), qPrintable(result));
}

// QTEST_APPLESS_MAIN creates no application object; CheckCIDC18 is called directly, without any
// event loop.
QTEST_APPLESS_MAIN(TestIdCardCheck)

#include "tst_idcard.moc"
