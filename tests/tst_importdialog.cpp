// "导入收费员" on real widgets: from the form's 导入, paste rows, fix one,
// leave one out, import, and see the new accounts in the dialog, in its
// export and in the form's grid.
#include "ScriptedMessageBoxes.h"
#include "SessionValues.h"
#include "TestDatabase.h"
#include "collectors/CollectorForm.h"
#include "collectors/CollectorGridModel.h"
#include "collectors/ImportDialog.h"
#include "collectors/ImportMessages.h"
#include "collectors/ImportReader.h"
#include "db/Database.h"
#include "session/Session.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Department 01 with office 0101 (one collector) and office 0102 (none).
const QString fixture = uR"(
INSERT INTO 职能部门new (职能部门编号, 职能部门名称) VALUES ('01', '管理一部');
INSERT INTO 上级部门new (职能部门编号, 上级部门编号) VALUES ('01', '00');
INSERT INTO 设置管理处 (GYD_DH, Gyd_name, 对应部门代号) VALUES ('0101', '东区管理处', '01');
INSERT INTO 设置管理处 (GYD_DH, Gyd_name, 对应部门代号) VALUES ('0102', '西区管理处', '01');
INSERT INTO 临停收费员 (管理处, 登录账号, 姓名, 身份证, 性别) VALUES ('0101', '0001', '张三', '11010519491231002X', 'F');
)"_s;

// Three rows as Excel puts them on the clipboard: the second has a typo in
// its identity number, the third duplicates a number already registered.
const QString pasted = u"姓名\t身份证\t性别\t口令\r\n"
                       u"李四\t110105199003071239\t男\t123456\r\n"
                       u"王五\t110105199003071248\t女\t\r\n"
                       u"赵六\t11010519491231002X\t女\t\r\n"_s;

// Looks a child up by object name at any depth below parent. It stops the run with qFatal instead
// of returning null, so a renamed widget fails here rather than crashing on a null pointer later.
template <class T> T *find(const QObject *parent, const QString &name)
{
    T *child = parent->findChild<T *>(name);
    if (!child)
        qFatal("no child named %s", qPrintable(name));
    return child;
}

} // namespace

// Drives the collector form and its import dialog through real widget events, against a fresh
// fixture database for each test function.
class TestImportDialog : public QObject
{
    Q_OBJECT

private slots:
    // Builds state in this order: database, scripted message boxes, signed-in clerk, then the
    // form. The form is loaded and shown only once the rest exists, and the test waits until its
    // window is exposed so clicks reach it.
    void init();
    // Tears down in reverse. The dialog is a child of the form, so releasing the form destroys it.
    // The shared connection is closed before the test database it points at goes away.
    void cleanup();
    void pasteFixImport();
    void emptyOfficeImportsAndLists();
    void cancelWritesNothing();

private:
    // Chooses department 0 in Combo1 and clicks the given row of List1 at its centre, the way a
    // user lists an office. Row 0 is 东区管理处 and row 1 is 西区管理处.
    void listOffice(int row);
    // Returns null when CommandImport is disabled or the dialog never shows, so a QVERIFY on the
    // result fails instead of clicking into nothing.
    ImportDialog *openDialog();
    // Text of one cell in the dialog's model. The item must exist, because the result is not
    // checked.
    QString cell(int row, int column) const;

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<ScriptedMessageBoxes> m_boxes;
    std::unique_ptr<CollectorForm> m_form;
    // Not owned: the dialog lives under m_form and goes away with it.
    ImportDialog *m_dialog = nullptr;
};

void TestImportDialog::init()
{
    m_db = std::make_unique<TestDatabase>(fixture);
    QVERIFY(m_db->openShared());
    m_boxes = std::make_unique<ScriptedMessageBoxes>();
    SessionValues::signInClerk();
    m_form = std::make_unique<CollectorForm>();
    m_form->load();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void TestImportDialog::cleanup()
{
    m_dialog = nullptr;
    m_form.reset();
    m_boxes.reset();
    Database::shared().close();
    m_db.reset();
}

void TestImportDialog::listOffice(int row)
{
    auto *combo = find<QComboBox>(m_form.get(), u"Combo1"_s);
    combo->setCurrentIndex(0);
    // setCurrentIndex emits no change signal when the index is already 0, so the handler is called
    // directly to fill the office list.
    m_form->departmentChosen(0);
    auto *list = find<QListWidget>(m_form.get(), u"List1"_s);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
}

ImportDialog *TestImportDialog::openDialog()
{
    auto *button = find<QPushButton>(m_form.get(), u"CommandImport"_s);
    if (!button->isEnabled())
        return nullptr;
    QTest::mouseClick(button, Qt::LeftButton);
    // Takes the first ImportDialog under the form. It is valid only while the form keeps a single
    // dialog.
    m_dialog = m_form->findChild<ImportDialog *>();
    if (m_dialog && !QTest::qWaitForWindowExposed(m_dialog))
        return nullptr;
    return m_dialog;
}

QString TestImportDialog::cell(int row, int column) const
{
    return m_dialog->model()->item(row, column)->text();
}

// Pastes three rows, fixes the bad identity number, toggles a row out and back, then imports and
// exports the new accounts.
void TestImportDialog::pasteFixImport()
{
    QVERIFY(!find<QPushButton>(m_form.get(), u"CommandImport"_s)->isEnabled()); // no office listed yet
    listOffice(0);
    QVERIFY(openDialog());
    QCOMPARE(m_dialog->windowTitle(), u"导入收费员"_s);
    QVERIFY(find<QLabel>(m_dialog, u"LabelImportOffice"_s)->text().contains(u"东区管理处"_s));
    auto *importButton = find<QPushButton>(m_dialog, u"CommandImportRows"_s);
    QVERIFY(!importButton->isEnabled());

    QApplication::clipboard()->setText(pasted);
    m_dialog->grid()->setFocus();
    // Four pasted lines become three rows, so the header line is not kept as a row.
    QTest::keyClick(m_dialog->grid(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(m_dialog->model()->rowCount(), 3);
    QCOMPARE(cell(1, ImportDialog::Result), u"身份证号码输入有误！尾数检验码不正确！"_s);
    QCOMPARE(cell(2, ImportDialog::Result), u"已登记为【东区管理处】收费员【张三】"_s);
    // Only row 1 is blocked. The 已登记 note on row 2 does not stop it, so the count of 2 covers rows
    // 0 and 2.
    QCOMPARE(importButton->text(), u"导入 2 名"_s);

    // Fixed in place, checked again at once.
    QStandardItemModel *model = m_dialog->model();
    // A valid number written straight into the model is checked again at once. That clears row 1
    // and brings the count to 3.
    QVERIFY(model->setData(model->index(1, ImportDialog::IdNumber), u"110105199003071247"_s));
    QCOMPARE(cell(1, ImportDialog::Result), u"可以导入"_s);
    QCOMPARE(importButton->text(), u"导入 3 名"_s);
    // Left out, then back in.
    QVERIFY(model->setData(model->index(2, ImportDialog::Sequence), Qt::Unchecked, Qt::CheckStateRole));
    QCOMPARE(importButton->text(), u"导入 2 名"_s);
    QVERIFY(model->setData(model->index(2, ImportDialog::Sequence), Qt::Checked, Qt::CheckStateRole));
    QCOMPARE(importButton->text(), u"导入 3 名"_s);
    // Pasting again asks before the fixed list goes; No keeps it.
    m_boxes->answers = {false};
    QTest::mouseClick(find<QPushButton>(m_dialog, u"CommandPaste"_s), Qt::LeftButton);
    QCOMPARE(m_boxes->texts(), QStringList{ImportMessages::askReplace});
    QCOMPARE(cell(1, ImportDialog::IdNumber), u"110105199003071247"_s);
    m_boxes->clear();

    QTest::mouseClick(importButton, Qt::LeftButton);
    QCOMPARE(m_boxes->texts(), QStringList{u"已导入3名收费员。"_s});
    // The Account column shows once accounts have been given out.
    QVERIFY(!m_dialog->grid()->isColumnHidden(ImportDialog::Account));
    const QStringList names{u"李四"_s, u"王五"_s, u"赵六"_s};
    for (int row = 0; row < 3; ++row) {
        QCOMPARE(cell(row, ImportDialog::Result), u"已导入"_s);
        const QString account = cell(row, ImportDialog::Account);
        QCOMPARE(account.size(), 4);
        QCOMPARE(m_db->scalar(u"SELECT 姓名 FROM 临停收费员 WHERE 管理处 = '0101' AND 登录账号 = '%1'"_s.arg(account))
                     .toString(),
                 names.at(row));
    }
    // After a finished import the button stays disabled, so the same rows cannot be imported
    // twice.
    QVERIFY(!importButton->isEnabled());
    // The form lists the office with the new collectors.
    QCOMPARE(m_form->gridModel()->rowCount(), 4);

    // 导出 hands the list of accounts out.
    QTemporaryDir dir;
    const QString path = dir.filePath(u"accounts.csv"_s);
    // Replaces the file chooser with a fixed path. The two exports differ only in the extension of
    // the chosen path.
    m_dialog->setExportPathChooser([&] { return path; });
    QTest::mouseClick(find<QPushButton>(m_dialog, u"CommandExportImported"_s), Qt::LeftButton);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString exported = QString::fromUtf8(file.readAll());
    for (int row = 0; row < 3; ++row)
        QVERIFY(exported.contains(cell(row, ImportDialog::Account) + u',' + names.at(row)));
    QVERIFY(!exported.contains(u"123456"_s)); // no passwords
    // The workbook, read back by the import's own reader.
    const QString workbook = dir.filePath(u"accounts.xlsx"_s);
    m_dialog->setExportPathChooser([&] { return workbook; });
    QTest::mouseClick(find<QPushButton>(m_dialog, u"CommandExportImported"_s), Qt::LeftButton);
    const ImportTable table = ImportReader::fromFile(workbook);
    QVERIFY2(table.problem.isEmpty(), qPrintable(table.problem));
    // Four rows are the header plus the three imported collectors, hence the row + 1 below.
    QCOMPARE(table.rows.size(), 4);
    for (int row = 0; row < 3; ++row) {
        QVERIFY(table.rows.at(row + 1).contains(cell(row, ImportDialog::Account)));
        QVERIFY(table.rows.at(row + 1).contains(names.at(row)));
        QVERIFY(table.rows.at(row + 1).contains(u"东区管理处"_s));
    }
}

// An office without collectors opens the add panel; an import there closes
// it and lists the office.
void TestImportDialog::emptyOfficeImportsAndLists()
{
    // Office 0102 has no collectors, so listing it puts the form into its adding state.
    listOffice(1);
    QVERIFY(m_form->state().isAdding());
    QVERIFY(openDialog());
    QVERIFY(find<QLabel>(m_dialog, u"LabelImportOffice"_s)->text().contains(u"西区管理处"_s));
    // Two name-only lines, loaded without the clipboard, become two rows.
    QVERIFY(m_dialog->loadText(u"钱七\n孙八\n"_s));
    QTest::mouseClick(find<QPushButton>(m_dialog, u"CommandImportRows"_s), Qt::LeftButton);
    QCOMPARE(m_boxes->texts(), QStringList{u"已导入2名收费员。"_s});
    // A successful import leaves the adding state and lists the office with its two new
    // collectors.
    QVERIFY(!m_form->state().isAdding());
    QCOMPARE(m_form->gridModel()->rowCount(), 2);
    QVERIFY(find<QPushButton>(m_form.get(), u"Command1"_s)->isEnabled());
}

void TestImportDialog::cancelWritesNothing()
{
    listOffice(0);
    // Database contents are taken before the dialog opens, so anything written through it would
    // show up as a difference.
    const QStringList before = m_db->snapshot();
    QVERIFY(openDialog());
    QVERIFY(m_dialog->loadText(pasted));
    QPointer<ImportDialog> dialog = m_dialog;
    QTest::mouseClick(find<QPushButton>(m_dialog, u"CommandCloseImport"_s), Qt::LeftButton);
    // Waits, turning the event loop, until the dialog object is destroyed and the QPointer reads
    // null.
    QTRY_VERIFY(dialog.isNull()); // closed and gone
    QCOMPARE(m_db->snapshot(), before);
    // Closing with loaded rows shows no message box at all.
    QVERIFY(m_boxes->texts().isEmpty());
}

// QTEST_MAIN creates a QApplication, which the widgets and the clipboard need.
QTEST_MAIN(TestImportDialog)
#include "tst_importdialog.moc"
