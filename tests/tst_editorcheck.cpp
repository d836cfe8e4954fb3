#include "IdCardOracle.h"
#include "collectors/EditorCheck.h"

#include <QTest>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(EditorCheck::Field)

// The check character and its message from the shared oracle, worked out
// independently of the program.
using IdCardOracle::checkCharFor;
using IdCardOracle::withCheck;
using IdCardOracle::withWrongCheck;

class TestEditorCheck : public QObject
{
    Q_OBJECT

private slots:
    void checksInOrder_data();
    void checksInOrder();
};

void TestEditorCheck::checksInOrder_data()
{
    QTest::addColumn<QString>("chosenOffice"); // null: no office chosen
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("idNumber");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("officeCode");
    QTest::addColumn<int>("errorNumber"); // 0: no run-time error
    QTest::addColumn<QString>("message");
    QTest::addColumn<EditorCheck::Field>("focus");

    using F = EditorCheck::Field;
    const QString office = u"010201"_s;
    const QString validId = withCheck(u"11010519491231002"_s);
    const QString validIdInPositions = u"11010519491231002X"_s; // hand-computed check character

    // The office is examined first: none chosen is a run-time error even when
    // the name is blank too.
    QTest::newRow("no office entry") << QString() << u"张三"_s << QString() << false << QString() << 5 << QString()
                                     << F::None;
    QTest::newRow("no office entry, blank name")
        << QString() << u"   "_s << u"123"_s << false << QString() << 5 << QString() << F::None;
    // A code is taken whole, blanks and all: never cut at its first blank.
    QTest::newRow("office code with a blank")
        << u"010201 B"_s << u"张三"_s << QString() << true << u"010201 B"_s << 0 << QString() << F::None;

    QTest::newRow("empty name") << office << QString() << QString() << false << QString() << 0
                                << EditorMessages::nameRequired << F::Name;
    QTest::newRow("blank name") << office << u"    "_s << QString() << false << QString() << 0
                                << EditorMessages::nameRequired << F::Name;
    // Only blanks count: a name of ideographic spaces is a name.
    QTest::newRow("ideographic spaces are no blanks")
        << office << u"\u3000\u3000"_s << QString() << true << u"010201"_s << 0 << QString() << F::None;
    QTest::newRow("blank name before a bad identity number")
        << office << u"  "_s << u"123"_s << false << QString() << 0 << EditorMessages::nameRequired << F::Name;

    QTest::newRow("17-character identity number") << office << u"张三"_s << u"11010519491231002"_s << false << QString()
                                                  << 0 << EditorMessages::idLength << F::IdNumber;
    QTest::newRow("19-character identity number") << office << u"张三"_s << (validId + u'1') << false << QString() << 0
                                                  << EditorMessages::idLength << F::IdNumber;
    QTest::newRow("17 characters padded with blanks") << office << u"张三"_s << u"  11010519491231002 "_s << false
                                                      << QString() << 0 << EditorMessages::idLength << F::IdNumber;
    QTest::newRow("18 characters, wrong check character")
        << office << u"张三"_s << withWrongCheck(u"11010519491231002"_s) << false << QString() << 0
        << IdCardOracle::badCheckChar() << F::IdNumber;
    QTest::newRow("18 characters, bad month") << office << u"张三"_s << withCheck(u"11010519491331002"_s) << false
                                              << QString() << 0 << IdCardOracle::badMonth() << F::IdNumber;
    // The length is measured on the trimmed text, but the number is judged as
    // typed: a trailing blank is the last character the check compares.
    QTest::newRow("valid number with a trailing blank")
        << office << u"张三"_s << (validIdInPositions + u' ') << false << QString() << 0 << IdCardOracle::badCheckChar()
        << F::IdNumber;
    // With one leading blank every position is read one further on; this
    // text is right as typed (month 10, day 11, check over the shifted
    // digits), and trimmed it is 18 characters long.
    const QString shifted = u" 1101050101011234"_s;
    QTest::newRow("leading blank, number right as typed")
        << office << u"张三"_s << (shifted + u'5' + checkCharFor(shifted)) << true << u"010201"_s << 0 << QString()
        << F::None;

    QTest::newRow("empty identity number passes")
        << office << u"张三"_s << QString() << true << u"010201"_s << 0 << QString() << F::None;
    QTest::newRow("blank identity number passes")
        << office << u"张三"_s << u"     "_s << true << u"010201"_s << 0 << QString() << F::None;
    QTest::newRow("valid identity number")
        << office << u"张三"_s << validId << true << u"010201"_s << 0 << QString() << F::None;
    QTest::newRow("valid identity number ending in X")
        << office << u" 张三 "_s << validIdInPositions << true << u"010201"_s << 0 << QString() << F::None;

    QTest::newRow("office with an empty code")
        << u""_s << u"张三"_s << QString() << true << u""_s << 0 << QString() << F::None;
}

void TestEditorCheck::checksInOrder()
{
    QFETCH(QString, chosenOffice);
    QFETCH(QString, name);
    QFETCH(QString, idNumber);
    QFETCH(bool, ok);
    QFETCH(QString, officeCode);
    QFETCH(int, errorNumber);
    QFETCH(QString, message);
    QFETCH(EditorCheck::Field, focus);

    const EditorCheck check
        = EditorCheck::run(chosenOffice.isNull() ? std::nullopt : std::optional<QString>(chosenOffice), name, idNumber);

    QCOMPARE(check.ok, ok);
    QCOMPARE(check.officeCode, officeCode);
    QCOMPARE(check.message, message);
    QCOMPARE(check.focus, focus);
    QCOMPARE(check.error.isSet, errorNumber != 0);
    if (errorNumber != 0) {
        QCOMPARE(check.error.number, qint64(errorNumber));
        QVERIFY(!check.error.description.isEmpty());
    }
}

QTEST_GUILESS_MAIN(TestEditorCheck)
#include "tst_editorcheck.moc"
