/*
 * Shows an ImportRoster in an editable QStandardItemModel and passes the clerk's edits, checks and
 * import back to it. A paste or file is loaded into the roster, then fillGrid rebuilds the model
 * and showVerdicts writes and colours each row's result. Every cell edit goes to the roster and
 * the verdicts are redrawn. After an import that added rows, the grid turns read-only and shows
 * each row's outcome and account. m_filling marks the dialog's own model writes so that
 * itemChanged does not feed them back.
 */
#include "collectors/ImportDialog.h"

#include "collectors/FormMessages.h"
#include "collectors/ImportMessages.h"
#include "collectors/ImportReader.h"
#include "collectors/ImportedExport.h"
#include "collectors/OutcomeReport.h"
#include "db/Database.h"
#include "ui/UiFont.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
const QColor errorColour(0xb0, 0x00, 0x20);
const QColor warningColour(0x9a, 0x60, 0x00);
const QColor addedColour(0x1b, 0x6e, 0x20);
} // namespace

ImportDialog::ImportDialog(CollectorStore &store, const CodeAndName &office, QWidget *parent)
    : QDialog(parent)
    , m_store(store)
    , m_office(office)
    , m_roster(Database::shared(), office.code)
{
    setObjectName(u"ImportDialog"_s);
    setWindowTitle(ImportMessages::dialogTitle);
    setFont(uiFont());
    resize(860, 520);

    // An office without a name is shown by its code; exportClicked uses the same rule for the file
    // name.
    m_officeLabel = new QLabel(ImportMessages::office(office.name.isEmpty() ? office.code : office.name), this);
    m_officeLabel->setObjectName(u"LabelImportOffice"_s);
    m_officeLabel->setTextFormat(Qt::PlainText);
    m_officeLabel->setStyleSheet(u"color: #1f4e79; font-weight: bold;"_s);
    auto *hint = new QLabel(u"从 Excel 复制整张名单后粘贴（Ctrl+V），或打开 CSV / Excel 文件。"
                            u"列按表头“姓名”“身份证”“性别”“口令”读取；没有表头时按此顺序。账号由程序生成。"_s,
                            this);
    hint->setWordWrap(true);

    m_model = new QStandardItemModel(0, ColumnCount, this);
    m_model->setHorizontalHeaderLabels({u"序"_s, u"姓名"_s, u"身份证"_s, u"性别"_s, u"口令"_s, u"结果"_s, u"账号"_s});
    m_grid = new QTableView(this);
    m_grid->setObjectName(u"GridImport"_s);
    m_grid->setModel(m_model);
    m_grid->verticalHeader()->hide();
    m_grid->setColumnHidden(Account, true);
    m_grid->horizontalHeader()->setSectionResizeMode(Result, QHeaderView::Stretch);
    m_grid->setColumnWidth(Sequence, 64);
    m_grid->setColumnWidth(Name, 100);
    m_grid->setColumnWidth(IdNumber, 170);
    m_grid->setColumnWidth(Sex, 48);
    m_grid->setColumnWidth(Password, 90);

    m_paste = new QPushButton(u"粘贴"_s, this);
    m_paste->setObjectName(u"CommandPaste"_s);
    m_openFile = new QPushButton(u"打开文件…"_s, this);
    m_openFile->setObjectName(u"CommandOpenFile"_s);
    m_import = new QPushButton(ImportMessages::importButton(0), this);
    m_import->setObjectName(u"CommandImportRows"_s);
    m_export = new QPushButton(u"导出"_s, this);
    m_export->setObjectName(u"CommandExportImported"_s);
    m_close = new QPushButton(u"取消"_s, this);
    m_close->setObjectName(u"CommandCloseImport"_s);
    // Enter in the grid ends a cell's edit; it never imports or closes.
    for (QPushButton *button : {m_paste, m_openFile, m_import, m_export, m_close})
        button->setAutoDefault(false);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_paste);
    buttons->addWidget(m_openFile);
    buttons->addStretch();
    buttons->addWidget(m_import);
    buttons->addWidget(m_export);
    buttons->addWidget(m_close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_officeLabel);
    layout->addWidget(hint);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);

    // Ctrl+V in a cell being edited stays the cell's own paste.
    auto *paste = new QShortcut(QKeySequence::Paste, this);
    connect(paste, &QShortcut::activated, this, &ImportDialog::pasteClicked);
    connect(m_paste, &QPushButton::clicked, this, &ImportDialog::pasteClicked);
    connect(m_openFile, &QPushButton::clicked, this, &ImportDialog::openFileClicked);
    connect(m_import, &QPushButton::clicked, this, &ImportDialog::importClicked);
    connect(m_export, &QPushButton::clicked, this, &ImportDialog::exportClicked);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    // Every item change, including a toggled 序 check box, arrives here with its row and column;
    // cellChanged filters out the dialog's own writes.
    connect(m_model, &QStandardItemModel::itemChanged, this,
            [this](QStandardItem *item) { cellChanged(item->row(), item->column()); });
    // With an empty roster the import button shows the text for 0 rows and is disabled, and export
    // is off until an import.
    updateButtons();
}

// A list already shown (and perhaps fixed) is replaced only when the clerk
// says so.
bool ImportDialog::mayReplaceList() const
{
    return m_roster.size() == 0 || FormReport::confirm(ImportMessages::askReplace);
}

void ImportDialog::pasteClicked()
{
    // The Ctrl+V shortcut is never disabled by updateButtons, so this check is what keeps an
    // imported list from being replaced.
    if (m_roster.imported() || !mayReplaceList())
        return;
    loadText(QApplication::clipboard()->text());
}

void ImportDialog::openFileClicked()
{
    if (m_roster.imported() || !mayReplaceList())
        return;
    // A set chooser replaces the file dialog. An empty path from either one means cancel and
    // leaves the list as it is.
    const QString path = m_chooseFile ? m_chooseFile()
                                      : QFileDialog::getOpenFileName(this, u"打开文件"_s, QDir::homePath(),
                                                                     u"收费员名单 (*.csv *.xlsx);;所有文件 (*)"_s);
    if (!path.isEmpty())
        loadFile(path);
}

bool ImportDialog::loadText(const QString &text)
{
    return load(ImportReader::fromPaste(text));
}

bool ImportDialog::loadFile(const QString &path)
{
    return load(ImportReader::fromFile(path));
}

bool ImportDialog::load(const ImportTable &table)
{
    const QString problem = m_roster.load(table);
    if (!problem.isEmpty()) {
        FormReport::inform(problem);
        return false;
    }
    fillGrid();
    // A lookup error does not stop the load: the grid is filled first, the error is reported
    // after, and load still returns true.
    if (m_roster.lookupError().isSet)
        FormReport::reportError(m_roster.lookupError());
    return true;
}

void ImportDialog::fillGrid()
{
    // m_filling stays set while items are created, so the itemChanged signals from setItem are
    // ignored.
    m_filling = true;
    m_model->removeRows(0, m_model->rowCount());
    m_model->setRowCount(m_roster.size());
    for (int i = 0; i < m_roster.size(); ++i) {
        const ImportRow &row = m_roster.row(i);
        auto *sequence = new QStandardItem(QString::number(i + 1));
        // The check box sits on the read-only 序 item, so toggling it is the only change that
        // column takes.
        sequence->setCheckable(true);
        sequence->setEditable(false);
        sequence->setCheckState(row.checked ? Qt::Checked : Qt::Unchecked);
        m_model->setItem(i, Sequence, sequence);
        m_model->setItem(i, Name, new QStandardItem(row.name));
        m_model->setItem(i, IdNumber, new QStandardItem(row.idNumber));
        m_model->setItem(i, Sex, new QStandardItem(row.sex));
        m_model->setItem(i, Password, new QStandardItem(row.password));
        auto *result = new QStandardItem;
        result->setEditable(false);
        m_model->setItem(i, Result, result);
        auto *account = new QStandardItem;
        account->setEditable(false);
        m_model->setItem(i, Account, account);
    }
    m_filling = false;
    showVerdicts();
}

void ImportDialog::showVerdicts()
{
    m_filling = true;
    for (int i = 0; i < m_roster.size(); ++i) {
        const ImportVerdict &verdict = m_roster.verdict(i);
        QStandardItem *result = m_model->item(i, Result);
        const bool checked = m_roster.row(i).checked;
        // An unchecked row reads 不导入 whatever its verdict, while its tooltip still carries the
        // verdict text.
        result->setText(checked ? verdict.text : u"不导入"_s);
        // A verdict that proposes a sex adds a hint to the tooltip pointing at the 性别 column.
        result->setToolTip(verdict.proposedSex.isEmpty() ? verdict.text : verdict.text + u"（可在“性别”列改正）"_s);
        QColor colour = palette().color(QPalette::Text);
        // Only checked rows are coloured by their verdict: Error and Warning get their own colours
        // and other kinds keep the normal text colour. Unchecked rows use the disabled text
        // colour.
        if (checked && verdict.kind == ImportVerdict::Kind::Error)
            colour = errorColour;
        else if (checked && verdict.kind == ImportVerdict::Kind::Warning)
            colour = warningColour;
        else if (!checked)
            colour = palette().color(QPalette::Disabled, QPalette::Text);
        result->setForeground(colour);
    }
    m_filling = false;
    // The importable count on the import button depends on the checks and verdicts just shown, so
    // the buttons are refreshed after every redraw.
    updateButtons();
}

void ImportDialog::cellChanged(int row, int column)
{
    // Ignores the dialog's own writes, any change after the import, and rows the roster does not
    // have.
    if (m_filling || m_roster.imported() || row < 0 || row >= m_roster.size())
        return;
    const QStandardItem *item = m_model->item(row, column);
    switch (column) {
    case Sequence:
        m_roster.setChecked(row, item->checkState() == Qt::Checked);
        break;
    case Name:
        m_roster.setField(row, ImportRoster::Field::Name, item->text());
        break;
    case IdNumber:
        m_roster.setField(row, ImportRoster::Field::IdNumber, item->text());
        // The lookup error is checked only after an identity-number edit, and it is reported
        // before the verdicts are redrawn.
        if (m_roster.lookupError().isSet)
            FormReport::reportError(m_roster.lookupError());
        break;
    case Sex:
        m_roster.setField(row, ImportRoster::Field::Sex, item->text());
        break;
    case Password:
        m_roster.setField(row, ImportRoster::Field::Password, item->text());
        break;
    default:
        return;
    }
    showVerdicts();
}

void ImportDialog::updateButtons()
{
    const bool done = m_roster.imported();
    // Once imported, the count is forced to 0, which disables import; before that, 5 importable
    // rows give the text for 5 and an enabled button.
    const int count = done ? 0 : m_roster.importableCount();
    m_import->setText(ImportMessages::importButton(count));
    m_import->setEnabled(count > 0);
    m_paste->setEnabled(!done);
    m_openFile->setEnabled(!done);
    m_export->setEnabled(done);
    m_close->setText(done ? u"关闭"_s : u"取消"_s);
}

void ImportDialog::importClicked()
{
    // Repeats updateButtons' conditions, so a direct call cannot import twice or import nothing.
    if (m_roster.imported() || m_roster.importableCount() == 0)
        return;
    // Taken before importChecked, so that not-added is wanted minus added; for example, 10 wanted
    // and 7 added reports 3 not added.
    const int wanted = m_roster.importableCount();
    const BatchAddResult result = m_roster.importChecked(m_store);
    const int added = result.addedCount();
    // The grid switches to outcomes and the form is told to list again only when at least one row
    // was added; otherwise the grid is left as it was.
    if (added > 0) {
        showOutcome();
        emit collectorsAdded();
    }
    switch (result.outcome) {
    case BatchAddResult::Outcome::Added:
        FormReport::inform(ImportMessages::done(added));
        break;
    // Running out of accounts or a failed write can still leave some rows added, so the message
    // gives both counts, or says that nothing was added.
    case BatchAddResult::Outcome::AccountsExhausted:
        FormReport::inform(
            ImportMessages::exhausted(result.freeAccounts, wanted)
            + (added > 0 ? ImportMessages::partly(added, wanted - added) : ImportMessages::nothingAdded));
        break;
    case BatchAddResult::Outcome::Failed:
        FormReport::inform(
            FormMessages::error(result.error) + u"\n"_s
            + (added > 0 ? ImportMessages::partly(added, wanted - added) : ImportMessages::nothingAdded));
        break;
    }
}

void ImportDialog::showOutcome()
{
    m_filling = true;
    m_grid->setColumnHidden(Account, false);
    for (int i = 0; i < m_roster.size(); ++i) {
        QStandardItem *result = m_model->item(i, Result);
        switch (m_roster.status(i)) {
        case ImportRoster::Status::Added:
            result->setText(ImportMessages::added);
            result->setForeground(addedColour);
            break;
        case ImportRoster::Status::Uncertain:
            result->setText(ImportMessages::uncertain);
            result->setForeground(warningColour);
            break;
        case ImportRoster::Status::NotAdded:
        case ImportRoster::Status::Pending:
            // A checked row that failed its own checks gives the reason; an unchecked row, or a
            // row that passed but was not added, reads just as not added.
            result->setText(m_roster.row(i).checked && !m_roster.verdict(i).importable()
                                ? ImportMessages::notAdded + u"："_s + m_roster.verdict(i).text
                                : ImportMessages::notAdded);
            result->setForeground(errorColour);
            break;
        }
        m_model->item(i, Account)->setText(m_roster.account(i));
        // Every cell, the 序 check box included, becomes read-only, so the finished list can no
        // longer be changed.
        for (int column = Sequence; column < ColumnCount; ++column) {
            QStandardItem *item = m_model->item(i, column);
            item->setEditable(false);
            item->setCheckable(false);
        }
    }
    m_filling = false;
    updateButtons();
}

void ImportDialog::exportClicked()
{
    const QList<Collector> lines = m_roster.addedLines();
    if (lines.isEmpty())
        return;
    const QString officeName = m_office.name.isEmpty() ? m_office.code : m_office.name;
    const QString suggested = QDir::home().filePath(importedAccountsFileName(officeName));
    // The filter starts on the .xlsx type, and getSaveFileName writes back the type the user
    // picked, which decides the ending added below.
    QString filter = FormMessages::xlsxFilter;
    QString path = m_chooseExportPath ? m_chooseExportPath()
                                      : QFileDialog::getSaveFileName(this, FormMessages::exportCaption, suggested,
                                                                     importedAccountsFilter(), &filter);
    if (path.isEmpty())
        return;
    // A name typed without an ending gets the one of the chosen file type.
    if (QFileInfo(path).suffix().isEmpty())
        path += filter == FormMessages::csvFilter ? u".csv"_s : u".xlsx"_s;
    QString problem;
    // Success reports the number of lines and the path; a failure shows the problem text returned
    // through the pointer.
    if (exportImportedAccounts(path, officeName, lines, &problem))
        FormReport::inform(FormMessages::exportedCollectors(int(lines.size()), path));
    else
        FormReport::inform(FormMessages::exportFailed(problem));
}
