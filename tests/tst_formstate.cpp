/*
 * Checks the form's state machine by replaying named transitions and comparing the result with a
 * table of expected outcomes. transitions_data builds one row per scenario: a list of step names,
 * the expected mode, then the six Controls fields in the same order as controls() takes them.
 * transitions starts a fresh FormState for each row and feeds it the steps through step(). It then
 * compares mode(), isAdding() and the whole Controls value, and on a mismatch prints both sides
 * with describe().
 */
#include "collectors/FormState.h"

#include <QStringList>
#include <QTest>

using namespace Qt::StringLiterals;

// Needed so that QTest::addColumn<FormState::Mode> and QFETCH can store and read the enum in the
// data table.
Q_DECLARE_METATYPE(FormState::Mode)

namespace {

// Runs one named transition on the state.
void step(FormState &state, const QString &name)
{
    // Each name maps to exactly one FormState call. An unknown name makes QFAIL record the failure
    // and return from step only, so the caller's loop goes on with a row that has already failed.
    if (name == u"load")
        state.formLoaded();
    else if (name == u"listed")
        state.collectorsListed();
    else if (name == u"add")
        state.startAdding();
    else if (name == u"cancel")
        state.cancelAdding();
    else if (name == u"edit")
        state.startEditing();
    else if (name == u"reset")
        state.startResetting();
    else if (name == u"closeEditor")
        state.closeEditor();
    else if (name == u"closeReset")
        state.closeReset();
    else
        QFAIL(qPrintable(u"unknown step "_s + name));
}

// The parameters follow the table's column order, so transitions can pass the fetched values
// straight through.
FormState::Controls controls(bool editor, bool reset, const QString &caption, bool add, bool grid, bool choices)
{
    FormState::Controls c;
    c.editorVisible = editor;
    c.resetVisible = reset;
    c.addCaption = caption;
    c.addEnabled = add;
    c.gridEnabled = grid;
    c.choicesEnabled = choices;
    return c;
}

// Puts all six fields on one line, so a failed comparison shows which control differs, not just
// that the structs are unequal.
QString describe(const FormState::Controls &c)
{
    return u"editor=%1 reset=%2 caption=%3 add=%4 grid=%5 choices=%6"_s.arg(c.editorVisible)
        .arg(c.resetVisible)
        .arg(c.addCaption)
        .arg(c.addEnabled)
        .arg(c.gridEnabled)
        .arg(c.choicesEnabled);
}

} // namespace

class TestFormState : public QObject
{
    Q_OBJECT

private slots:
    void transitions_data();
    void transitions();
};

void TestFormState::transitions_data()
{
    QTest::addColumn<QStringList>("steps");
    // This column relies on the Q_DECLARE_METATYPE above.
    QTest::addColumn<FormState::Mode>("mode");
    QTest::addColumn<bool>("editorVisible");
    QTest::addColumn<bool>("resetVisible");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("addEnabled");
    QTest::addColumn<bool>("gridEnabled");
    QTest::addColumn<bool>("choicesEnabled");

    using M = FormState::Mode;
    // The two captions the add button switches between; only Adding shows cancelAdd.
    const QString add = u"新增"_s;
    const QString cancelAdd = u"取消新增"_s;

    // After the load "新增" stays disabled until an office's collectors are listed.
    QTest::newRow("load") << QStringList{u"load"_s} << M::Idle << false << false << add << false << true << true;
    // The "listed" step alone turns the add button on; the mode stays Idle.
    QTest::newRow("load+listed") << QStringList{u"load"_s, u"listed"_s} << M::Idle << false << false << add << true
                                 << true << true;
    // Adding: the editor shows, the grid is disabled, department and office stay usable.
    QTest::newRow("add") << QStringList{u"load"_s, u"listed"_s, u"add"_s} << M::Adding << true << false << cancelAdd
                         << true << false << true;
    // Cancelling and closing the editor (next row) must both end in the same Idle controls.
    QTest::newRow("add+cancel") << QStringList{u"load"_s, u"listed"_s, u"add"_s, u"cancel"_s} << M::Idle << false
                                << false << add << true << true << true;
    QTest::newRow("add+close") << QStringList{u"load"_s, u"listed"_s, u"add"_s, u"closeEditor"_s} << M::Idle << false
                               << false << add << true << true << true;
    // Listing another office while adding keeps the editor open in add mode.
    QTest::newRow("add+listed") << QStringList{u"load"_s, u"add"_s, u"listed"_s} << M::Adding << true << false
                                << cancelAdd << true << false << true;
    // Editing: everything but the panel is disabled and the caption stays "新增".
    QTest::newRow("edit") << QStringList{u"load"_s, u"listed"_s, u"edit"_s} << M::Editing << true << false << add
                          << false << false << false;
    // After editing, closing restores the Idle controls, with add still enabled from the earlier
    // listing.
    QTest::newRow("edit+close") << QStringList{u"load"_s, u"listed"_s, u"edit"_s, u"closeEditor"_s} << M::Idle << false
                                << false << add << true << true << true;
    // Resetting: the reset panel shows, all else disabled; the caption does not change.
    QTest::newRow("reset") << QStringList{u"load"_s, u"listed"_s, u"reset"_s} << M::Resetting << false << true << add
                           << false << false << false;
    QTest::newRow("reset+close") << QStringList{u"load"_s, u"listed"_s, u"reset"_s, u"closeReset"_s} << M::Idle << false
                                 << false << add << true << true << true;
    // An office without collectors opens the add editor straight after the
    // load; closing it leaves "新增" enabled.
    QTest::newRow("empty office add+close") << QStringList{u"load"_s, u"add"_s, u"closeEditor"_s} << M::Idle << false
                                            << false << add << true << true << true;
    // Adding is allowed before any listing, and while adding, add stays enabled so it can serve as
    // cancel.
    QTest::newRow("empty office add") << QStringList{u"load"_s, u"add"_s} << M::Adding << true << false << cancelAdd
                                      << true << false << true;
    // Reopening the form starts over: "新增" disabled again.
    QTest::newRow("listed+load again") << QStringList{u"load"_s, u"listed"_s, u"edit"_s, u"closeEditor"_s, u"load"_s}
                                       << M::Idle << false << false << add << false << true << true;
}

void TestFormState::transitions()
{
    QFETCH(QStringList, steps);
    QFETCH(FormState::Mode, mode);
    QFETCH(bool, editorVisible);
    QFETCH(bool, resetVisible);
    QFETCH(QString, caption);
    QFETCH(bool, addEnabled);
    QFETCH(bool, gridEnabled);
    QFETCH(bool, choicesEnabled);

    // Every row starts from a default-constructed state, so no row depends on another.
    FormState state;
    for (const QString &name : steps)
        step(state, name);

    const FormState::Controls expected
        = controls(editorVisible, resetVisible, caption, addEnabled, gridEnabled, choicesEnabled);
    const FormState::Controls actual = state.controls();
    QCOMPARE(state.mode(), mode);
    // isAdding must agree with mode and is checked separately from it.
    QCOMPARE(state.isAdding(), mode == FormState::Mode::Adding);
    // QVERIFY2 is used because Controls is compared only with ==; describe supplies both sides for
    // the failure message.
    QVERIFY2(actual == expected, qPrintable(u"got "_s + describe(actual) + u"\nwant "_s + describe(expected)));
}

// Only non-widget code is exercised here, so no QApplication is created.
QTEST_GUILESS_MAIN(TestFormState)
#include "tst_formstate.moc"
