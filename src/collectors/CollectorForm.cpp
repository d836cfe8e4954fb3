/*
 * Runs the collector setup form. The user picks a department, which lists its offices; picking an
 * office reads its collectors into the grid model. Clicks in the grid terminate, restore or reset
 * a password, and a double click opens the editor. Reads go through m_queries and writes through
 * m_store, both on the shared database. m_state, a FormState, decides which controls and panels
 * are usable, and applyState copies that onto the widgets after each change of state. When a write
 * loses its answer, the office is read again so that the grid shows what is stored.
 */
#include "collectors/CollectorForm.h"

#include "collectors/CollectorGrid.h"
#include "collectors/CollectorGridModel.h"
#include "collectors/EditorCheck.h"
#include "collectors/EditorPanel.h"
#include "collectors/FormMessages.h"
#include "collectors/FormStatusBar.h"
#include "collectors/ImportDialog.h"
#include "collectors/ListEntry.h"
#include "collectors/OfficeList.h"
#include "collectors/OutcomeReport.h"
#include "collectors/ResetPanel.h"
#include "db/Database.h"
#include "session/Session.h"
#include "session/TrimBlanks.h"
#include "ui/BusyFeedback.h"
#include "ui/CentredTopLeft.h"
#include "ui/Resources.h"
#include "ui/Twips.h"
#include "ui/UiFont.h"

#include "collectors/CollectorQueries.h"
#include "collectors/RosterExport.h"
#include "collectors/RosterPrint.h"
#include "collectors/RosterXlsx.h"
#include "session/MessageBoxes.h"
#include "session/ProgramSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
// The office heading before an office is listed.
const QString noOfficeCaption = u"管理处"_s;
} // namespace

// Builds every widget at a fixed twip geometry; connectSignals runs last, after every widget it
// wires up exists.
CollectorForm::CollectorForm(QWidget *parent)
    : QWidget(parent)
    , m_store(Database::shared())
    , m_queries(Database::shared())
{
    initResources();
    setObjectName(u"frmParquell"_s);
    setWindowTitle(u"临停收费员设置"_s);
    setFont(uiFont());
    // The fixed size keeps all the absolute twip rectangles below in place; the status bar also
    // reads this size.
    setFixedSize(twipsToPixels(15765), twipsToPixels(8445));
    buildHeadingAndChoices();
    buildGridAndButtons();
    buildStatusBar();
    buildPanels();
    connectSignals();
}

void CollectorForm::buildHeadingAndChoices()
{
    auto *heading = new QLabel(u"临停费Parquell"_s, this);
    heading->setObjectName(u"Label1(1)"_s);
    heading->setGeometry(twipsRect(8700, 150, 6900, 400));
    heading->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    heading->setFont(uiFont(14));
    heading->setStyleSheet(u"color: #1f4e79; font-weight: bold;"_s);

    auto *departmentCaption = new QLabel(u"请选择部门"_s, this);
    departmentCaption->setObjectName(u"Label1(2)"_s);
    departmentCaption->setGeometry(twipsRect(60, 180, 1020, 300));
    m_departments = new QComboBox(this);
    m_departments->setObjectName(u"Combo1"_s);
    m_departments->setAccessibleName(u"请选择部门"_s);
    m_departments->setGeometry(twipsRect(1095, 135, 3375, 360));

    auto *officesCaption = new QLabel(u"部门所辖管理处"_s, this);
    officesCaption->setObjectName(u"Label1(0)"_s);
    officesCaption->setGeometry(twipsRect(60, 540, 2400, 285));
    m_offices = new OfficeList(this);
    m_offices->setObjectName(u"List1"_s);
    m_offices->setAccessibleName(u"部门所辖管理处"_s);
    m_offices->setGeometry(twipsRect(60, 825, 4410, 7200));

    // Shows noOfficeCaption until an office is listed; as plain text, an office name is never read
    // as markup.
    m_officeName = new QLabel(noOfficeCaption, this);
    m_officeName->setObjectName(u"Label1(3)"_s);
    m_officeName->setGeometry(twipsRect(4770, 270, 3900, 300));
    m_officeName->setTextFormat(Qt::PlainText);
    m_officeName->setStyleSheet(u"color: #1f4e79; font-weight: bold;"_s);
}

void CollectorForm::buildGridAndButtons()
{
    // The grid's own tools above it: a filter box and 只看在岗.
    m_filter = new QLineEdit(this);
    m_filter->setObjectName(u"TextFilter"_s);
    m_filter->setAccessibleName(FormMessages::filterName);
    m_filter->setPlaceholderText(FormMessages::filterHint);
    m_filter->setClearButtonEnabled(true);
    m_filter->setGeometry(twipsRect(4575, 600, 3600, 330));
    m_onlyActive = new QCheckBox(FormMessages::onlyActive, this);
    m_onlyActive->setObjectName(u"CheckOnlyActive"_s);
    m_onlyActive->setGeometry(twipsRect(8325, 615, 1500, 300));

    m_model = new CollectorGridModel(this);
    m_grid = new CollectorGrid(m_model, this);
    m_grid->setGeometry(twipsRect(4575, 990, 11070, 6540));

    m_add = new QPushButton(u"新增"_s, this);
    m_add->setObjectName(u"Command1"_s);
    m_add->setGeometry(twipsRect(5280, 7695, 1365, 345));
    m_import = new QPushButton(u"导入"_s, this);
    m_import->setObjectName(u"CommandImport"_s);
    m_import->setGeometry(twipsRect(6800, 7695, 1365, 345));
    m_export = new QPushButton(u"导出"_s, this);
    m_export->setObjectName(u"CommandExport"_s);
    m_export->setGeometry(twipsRect(8250, 7695, 1365, 345));
    m_exportPassword = new QCheckBox(u"含口令"_s, this);
    m_exportPassword->setObjectName(u"CheckExportPassword"_s);
    m_exportPassword->setGeometry(twipsRect(9700, 7710, 1200, 315));
    m_print = new QPushButton(u"打印"_s, this);
    m_print->setObjectName(u"CommandPrint"_s);
    m_print->setGeometry(twipsRect(11000, 7695, 1365, 345));
    m_exit = new QPushButton(u"退出"_s, this);
    m_exit->setObjectName(u"Command5"_s);
    m_exit->setGeometry(twipsRect(13605, 7680, 1365, 345));
    // Enter on a focused button presses it, as Space does.
    for (QPushButton *button : {m_add, m_import, m_export, m_print, m_exit})
        button->setAutoDefault(true);
}

void CollectorForm::buildStatusBar()
{
    m_statusBar = new FormStatusBar(this);
    const int barHeight = twipsToPixels(330);
    // Placed along the bottom edge using the fixed size set in the constructor, so this must run
    // after setFixedSize.
    m_statusBar->setGeometry(0, height() - barHeight, width(), barHeight);
}

void CollectorForm::buildPanels()
{
    m_editor = new EditorPanel(this);
    // Both panels are hidden children of the form; showPanel centres and raises them, and
    // applyState hides them again.
    m_editor->hide();
    m_reset = new ResetPanel(this);
    m_reset->hide();
}

void CollectorForm::connectSignals()
{
    connect(m_departments, &QComboBox::activated, this, &CollectorForm::departmentChosen);
    connect(m_offices, &OfficeList::officeChosen, this, &CollectorForm::officeClicked);
    connect(m_grid, &CollectorGrid::cellClicked, this, &CollectorForm::gridClicked);
    connect(m_grid, &CollectorGrid::cellDoubleClicked, this, &CollectorForm::gridDoubleClicked);
    connect(m_add, &QPushButton::clicked, this, &CollectorForm::addClicked);
    connect(m_exit, &QPushButton::clicked, this, &CollectorForm::exitClicked);
    connect(m_export, &QPushButton::clicked, this, &CollectorForm::exportClicked);
    connect(m_print, &QPushButton::clicked, this, &CollectorForm::printClicked);
    connect(m_import, &QPushButton::clicked, this, &CollectorForm::importClicked);
    // The status bar follows the current grid row with that row's termination note.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentChanged, this, &CollectorForm::showRowNote);
    // The status bar describes the current row as it is now: after a
    // terminate or restore too, not only when the current row moves.
    connect(m_model, &QAbstractItemModel::dataChanged, this, &CollectorForm::showRowNote);
    connect(m_model, &QAbstractItemModel::modelReset, this, &CollectorForm::showRowNote);
    connect(m_model, &CollectorGridModel::totalsChanged, this, &CollectorForm::updateTotals);
    connect(m_filter, &QLineEdit::textChanged, this, &CollectorForm::filterChanged);
    connect(m_onlyActive, &QCheckBox::toggled, this, &CollectorForm::filterChanged);
    // A statement that waits (a lock, a slow network) says so in the status
    // bar, painted before the wait.
    connect(&BusyFeedback::instance(), &BusyFeedback::busyChanged, this, [this](bool busy) {
        // A form that is not shown leaves the status bar alone.
        if (!isVisible())
            return;
        if (busy)
            m_statusBar->setMessage(BusyFeedback::instance().text());
        else
            showRowNote();
        // repaint, not update: the bar is drawn at once, before the statement blocks the event
        // loop.
        m_statusBar->repaint();
    });
    connect(m_editor, &EditorPanel::saveRequested, this, &CollectorForm::saveClicked);
    connect(m_editor, &PanelFrame::closeRequested, this, &CollectorForm::closeEditor);
    connect(m_reset, &ResetPanel::resetRequested, this, &CollectorForm::resetClicked);
    connect(m_reset, &PanelFrame::closeRequested, this, &CollectorForm::closeReset);
}

// Puts the form back to no department listed and no office, then reads the user's special right
// and the departments the user may see.
void CollectorForm::load()
{
    const Session &session = currentSession();
    m_statusBar->setSession(session.EmployeeName, session.DeptName, session.PostName);
    m_editor->chooseMale();
    // -1 means no department listed; departmentChosen puts the combo back to this index when it
    // cannot switch.
    m_listedDepartment = -1;
    m_listedOffice.clear();
    m_model->clear();
    m_state.formLoaded();
    applyState();

    DbError error;
    QList<CodeAndName> departments;
    // m_allDepartments, filled by the first read, is passed to the second; || stops at the first
    // read that does not complete, so error holds that read's error.
    if (m_queries.checkSpecialRight(session.DeptCode, session.PostCode, &m_allDepartments, &error)
            != ReadOutcome::Complete
        || m_queries.loadDepartments(m_allDepartments, session.DeptCode, &departments, &error)
               != ReadOutcome::Complete) {
        // A failed read leaves the combo empty, so nothing can be chosen.
        m_departments->clear();
        FormReport::reportError(error);
        return;
    }
    m_departments->clear();
    for (const CodeAndName &department : std::as_const(departments))
        m_departments->addItem(ListEntry::text(department.code, department.name), department.code);
    // No department is chosen until the user or restorePlace chooses one.
    m_departments->setCurrentIndex(-1);
    if (m_remembersPlace)
        restorePlace();
}

void CollectorForm::restorePlace()
{
    // Only where the department and office still exist and the user may
    // still see them: both are looked up in what was just listed.
    const ProgramSettings::Place place = ProgramSettings::lastPlace();
    // A null department code means no place was remembered.
    if (place.deptCode.isNull() || m_departments->findData(place.deptCode) < 0)
        return;
    if (!chooseDepartment(place.deptCode))
        return;
    // Tells listOffice not to open the add panel for an empty office while the place is being
    // restored; it is reset right after.
    m_restoringPlace = true;
    chooseOffice(place.officeCode);
    m_restoringPlace = false;
}

bool CollectorForm::chooseDepartment(const QString &code)
{
    const int index = m_departments->findData(code);
    if (index < 0)
        return false;
    m_departments->setCurrentIndex(index);
    departmentChosen(index);
    return true;
}

bool CollectorForm::chooseOffice(const QString &code)
{
    const int row = m_offices->rowOf(code);
    if (row < 0)
        return false;
    m_offices->setCurrentRow(row); // lists it, as a keyboard move does
    return true;
}

// Lists the department and office and makes the collector current; returns true only when the
// collector's row could be made current.
bool CollectorForm::showCollector(const QString &deptCode, const QString &officeCode, qint64 collectorId)
{
    // An open panel disables the choices, and the lists are not switched under it.
    if (!m_state.controls().choicesEnabled) {
        FormReport::inform(FormMessages::closePanelFirst);
        return false;
    }
    // An add panel with typed input asks first; a refusal stops here.
    if (!dropAddPanel())
        return false;
    if (!chooseDepartment(deptCode) || !chooseOffice(officeCode)) {
        FormReport::inform(FormMessages::notInLists);
        return false;
    }
    int row = m_model->rowOf(collectorId);
    // The filter is cleared only when it is hiding something; the row is then looked up again in
    // the unfiltered grid.
    if (row < 0 && (m_onlyActive->isChecked() || !m_filter->text().isEmpty())) {
        // Hidden by the grid's filter: shown again, as asked for.
        m_onlyActive->setChecked(false);
        m_filter->clear();
        row = m_model->rowOf(collectorId);
    }
    if (row >= 0)
        makeCurrent(row);
    return row >= 0;
}

void CollectorForm::applyState()
{
    // Each flag of the current state goes to its widgets; panels are only hidden here, never
    // shown.
    const FormState::Controls c = m_state.controls();
    m_add->setText(c.addCaption);
    m_add->setEnabled(c.addEnabled);
    // Export and print need a listed office, and no panel in the way.
    const bool listed = m_offices->chosenOffice().has_value() && !m_model->allCollectors().isEmpty() && c.gridEnabled;
    m_export->setEnabled(listed);
    m_exportPassword->setEnabled(listed);
    m_print->setEnabled(listed);
    // Importing adds to the listed office, as 新增 does.
    m_import->setEnabled(c.addEnabled && m_offices->chosenOffice().has_value());
    m_grid->setEnabled(c.gridEnabled);
    m_filter->setEnabled(c.gridEnabled);
    m_onlyActive->setEnabled(c.gridEnabled);
    m_departments->setEnabled(c.choicesEnabled);
    m_offices->setEnabled(c.choicesEnabled);
    if (!c.editorVisible)
        m_editor->hide();
    if (!c.resetVisible)
        m_reset->hide();
}

void CollectorForm::showPanel(QWidget *panel)
{
    // centredTopLeft gives the panel's top-left corner for a centred panel; the fractions are
    // truncated to whole pixels.
    const QPointF topLeft = centredTopLeft(panel->size(), size());
    panel->move(int(topLeft.x()), int(topLeft.y()));
    panel->show();
    // Raised so that it sits above the grid and the lists.
    panel->raise();
}

void CollectorForm::departmentChosen(int index)
{
    // A negative index chooses nothing.
    if (index < 0)
        return;
    const QString departmentCode = m_departments->itemData(index).toString();
    DbError error;
    QList<CodeAndName> offices;
    const ReadOutcome outcome = m_queries.loadOffices(departmentCode, &offices, &error);
    // A read that did not complete keeps the form as it was: the department
    // listed before, its offices, the grid and any open panel.
    if (outcome != ReadOutcome::Complete) {
        // Goes back to the department listed before; with -1 the combo shows no department.
        m_departments->setCurrentIndex(m_listedDepartment);
        FormReport::reportError(error);
        return;
    }
    // The offices are read before the user is asked about typed input, so a failed read never
    // asks; a refusal also puts the combo back.
    if (!dropAddPanel()) {
        m_departments->setCurrentIndex(m_listedDepartment);
        return;
    }
    m_listedDepartment = index;
    m_offices->setOffices(offices);
    // Back to "no office chosen": no heading, an empty grid, nothing to add to.
    m_officeName->setText(noOfficeCaption);
    m_listedOffice.clear();
    m_model->clear();
    // The state as after load: no office listed, so 新增 and import have nothing to add to.
    m_state.formLoaded();
    applyState();
}

// Returns false only when an add panel holds typed input and the user keeps it; an edit or reset
// panel is not affected.
bool CollectorForm::dropAddPanel()
{
    if (!m_state.isAdding())
        return true;
    if (m_editor->hasTypedInput() && !FormReport::confirm(FormMessages::askDropTypedInput))
        return false;
    closeEditor();
    return true;
}

void CollectorForm::selectListedOffice()
{
    // Back to the office the panel adds to, without listing it again.
    const QSignalBlocker quiet(m_offices);
    const int row = m_offices->rowOf(m_listedOffice);
    if (row >= 0)
        m_offices->setCurrentRow(row);
}

std::optional<QString> CollectorForm::selectedOfficeCode() const
{
    const std::optional<CodeAndName> office = m_offices->chosenOffice();
    if (!office)
        return std::nullopt;
    return office->code;
}

void CollectorForm::officeClicked()
{
    // An empty list has nothing to choose.
    if (m_offices->count() == 0)
        return;
    const std::optional<CodeAndName> office = m_offices->chosenOffice();
    if (!office) {
        FormReport::inform(FormMessages::chooseOffice);
        return;
    }
    if (m_state.isAdding()) {
        // The add panel stays with its office: a click on that office changes
        // nothing; another office asks first when something is typed.
        if (office->code == m_listedOffice)
            return;
        if (!dropAddPanel()) {
            selectListedOffice();
            return;
        }
    }
    listOffice(*office);
}

// The heading and m_listedOffice are set before the read, so a failed read still leaves this
// office as the listed one.
void CollectorForm::listOffice(const CodeAndName &office)
{
    m_officeName->setText(office.name);
    m_listedOffice = office.code;
    m_model->clear();

    DbError error;
    QList<Collector> rows;
    const ReadOutcome outcome = m_queries.loadCollectors(office.code, false, &rows, &error);
    if (outcome != ReadOutcome::Complete) {
        // The rows read before the failure, possibly none, are shown, and the state is left
        // unchanged.
        fillGrid(std::move(rows));
        FormReport::reportError(error);
        return;
    }
    if (m_remembersPlace)
        ProgramSettings::setLastPlace({m_departments->currentData().toString(), office.code});
    // An office without collectors opens the add panel when the user lists
    // it, not when the form only comes back to where it was left.
    if (rows.isEmpty() && !m_restoringPlace) {
        // An empty office goes straight to adding; the state stays as it was, not
        // collectorsListed.
        addClicked();
        return;
    }
    fillGrid(std::move(rows));
    m_state.collectorsListed();
    applyState();
}

// Replaces the model's rows with repainting off; the last row becomes current in the ResetAction
// column without selecting anything. With 5 rows, row 4 becomes current.
void CollectorForm::fillGrid(QList<Collector> rows)
{
    m_grid->setUpdatesEnabled(false);
    m_model->setCollectors(std::move(rows));
    const int last = m_model->rowCount() - 1;
    if (last >= 0)
        m_grid->selectionModel()->setCurrentIndex(m_model->index(last, CollectorGridModel::ResetAction),
                                                  QItemSelectionModel::NoUpdate);
    m_grid->setUpdatesEnabled(true);
}

// Reads the selected office's collectors again and reports how the read went.
void CollectorForm::reloadCollectors()
{
    const std::optional<QString> office = selectedOfficeCode();
    if (!office) {
        // No office in the list is chosen, so there is nothing to read again.
        FormReport::reportError(RuntimeErrors::invalidArgument());
        return;
    }
    DbError error;
    QList<Collector> rows;
    const ReadOutcome outcome = m_queries.loadCollectors(*office, true, &rows, &error);
    // A query that failed leaves the grid as it was; a read that failed
    // keeps the rows read before it.
    if (outcome != ReadOutcome::Failed)
        fillGrid(std::move(rows));
    FormReport::reportRead(outcome, error);
}

// Toggles the add panel: opens it when not adding, otherwise cancels.
void CollectorForm::addClicked()
{
    // 取消新增 always closes the panel, also over an office without
    // collectors: it does not open again by itself.
    if (!m_state.isAdding()) {
        m_editor->startAdding();
        const std::optional<CodeAndName> office = m_offices->chosenOffice();
        // The panel's office caption is the name, or the code when the name is empty, or empty
        // when no office is chosen.
        m_editor->setOffice(!office ? QString() : office->name.isEmpty() ? office->code : office->name);
        m_state.startAdding();
        applyState();
        showPanel(m_editor);
        m_editor->focusField(EditorPanel::Field::Name);
        return;
    }
    // cancelAdding makes the state hide the editor, and applyState then hides the panel.
    m_state.cancelAdding();
    applyState();
}

void CollectorForm::gridClicked(int row, int column)
{
    // Guards against clicks outside the rows, including on an empty grid.
    if (m_model->rowCount() == 0 || row < 0 || row >= m_model->rowCount())
        return;
    // A copy, because the model row changes below while collector is still needed.
    const Collector collector = m_model->collector(row);

    // The row a question is about is current before the question shows.
    m_grid->highlightRow(row, 0);
    if (column == CollectorGridModel::StatusAction) {
        DbError error;
        if (!collector.terminated) {
            // The moment is taken once, so the store and the grid get the same value.
            const QDateTime now = QDateTime::currentDateTime();
            const QString byWhom = currentSession().EmployeeName;
            // The store is written only after a yes, and the grid is changed only when reportWrite
            // says the write happened.
            if (FormReport::confirm(FormMessages::askTerminate(collector.name))
                && FormReport::reportWrite(m_store.terminate(collector, byWhom, now, &error), error,
                                           FormMessages::terminated)) {
                m_model->setTerminated(row, true, now, byWhom);
                if (m_onlyActive->isChecked()) {
                    // 只看在岗: the terminated collector leaves the list; the
                    // row that takes its place is current.
                    m_model->refilter();
                    if (m_model->rowCount() > 0)
                        makeCurrent(std::min(row, m_model->rowCount() - 1));
                    return;
                }
            }
        } else if (FormReport::confirm(FormMessages::askRestore(collector.name))
                   && FormReport::reportWrite(m_store.restore(collector, &error), error, FormMessages::restored)) {
            m_model->setTerminated(row, false);
        }
        // Also reached after a refusal or a failed write; it relists only when the store's last
        // write lost its answer.
        relistAfterLostAnswer(collector.id);
    } else if (column == CollectorGridModel::ResetAction) {
        if (collector.terminated) {
            FormReport::inform(FormMessages::alreadyTerminated(collector.account, collector.name));
        } else {
            // resetClicked reads the collector back from this row.
            m_resetRow = row;
            m_state.startResetting();
            applyState();
            m_reset->showCollector(collector);
            showPanel(m_reset);
            m_reset->focusNewPassword();
        }
    }
    // Highlights the clicked row again after the questions and writes.
    m_grid->highlightRow(row, 0);
}

// Opens the editor only when the current cell is in the Index column; it edits the current row,
// which highlightRow set from the click.
void CollectorForm::gridDoubleClicked(int row, int)
{
    if (m_model->rowCount() == 0 || row < 0 || row >= m_model->rowCount())
        return;
    if (m_grid->currentIndex().column() != CollectorGridModel::Index)
        return;
    const int current = m_grid->currentIndex().row();
    const Collector &collector = m_model->collector(current);
    // m_editing keeps the row as it was opened: the edit is matched against it, and the sex and
    // duplicate checks compare with it.
    m_editing = collector;
    m_state.startEditing();
    applyState();
    showPanel(m_editor);
    m_editor->showCollector(collector);
    m_editor->focusField(EditorPanel::Field::Name);
}

// Returns true after telling the user and focusing the field when a value holds a character the
// store cannot keep; a field that is neither Name nor IdNumber is taken as the password.
bool CollectorForm::refuseUnstorable(const CollectorInput &input)
{
    const auto unstorable = m_store.findUnstorable(input);
    if (!unstorable)
        return false;
    using Field = CollectorStore::Unstorable::Field;
    const QString caption = unstorable->field == Field::Name       ? u"姓名"_s
                            : unstorable->field == Field::IdNumber ? u"身份证"_s
                                                                   : u"口令"_s;
    FormReport::inform(EditorMessages::unstorable(caption, unstorable->character));
    m_editor->focusField(unstorable->field == Field::Name       ? EditorPanel::Field::Name
                         : unstorable->field == Field::IdNumber ? EditorPanel::Field::IdNumber
                                                                : EditorPanel::Field::Password);
    return true;
}

// The add or the edit; tells the user when it did not happen.
bool CollectorForm::writeEditor(const CollectorInput &input)
{
    DbError error;
    // Cleared first, so that a write that fails outright never keeps an earlier uncertain flag.
    m_lastWriteUncertain = false;
    if (!m_state.isAdding()) {
        const WriteOutcome outcome = m_store.edit(m_editing, input, &error);
        m_lastWriteUncertain = outcome == WriteOutcome::Uncertain;
        return FormReport::reportWrite(outcome, error);
    }
    QString account;
    const CollectorStore::AddOutcome outcome = m_store.add(input, &account, &error);
    m_lastWriteUncertain = outcome == CollectorStore::AddOutcome::Uncertain;
    switch (outcome) {
    case CollectorStore::AddOutcome::Added:
        return true;
    // No account could be made, so nothing was written.
    case CollectorStore::AddOutcome::AccountsExhausted:
        FormReport::inform(EditorMessages::accountsExhausted);
        return false;
    case CollectorStore::AddOutcome::Failed:
    case CollectorStore::AddOutcome::Uncertain:
        FormReport::reportError(error);
        return false;
    }
    // Reached only for a value outside the enum.
    return false;
}

// A write whose answer was lost was settled by reading back; the office is
// listed again either way, so that what the grid shows is what is stored.
bool CollectorForm::relistAfterLostAnswer(qint64 currentId)
{
    // Returns true only when the last write lost its answer; a currentId of -1 matches no row, so
    // then nothing is made current.
    if (!m_store.lastWriteLostItsAnswer())
        return false;
    reloadCollectors();
    const int row = m_model->rowOf(currentId);
    if (row >= 0)
        makeCurrent(row);
    return true;
}

void CollectorForm::saveClicked()
{
    // The checks run in order, and each one can stop the save: the form check, characters the
    // store cannot keep, sex against identity number, then a duplicate identity number.
    CollectorInput input = m_editor->input();
    // check.error is a read that failed during the check, and it is reported as an error, not as a
    // hint.
    const EditorCheck check = EditorCheck::run(selectedOfficeCode(), input.name, input.idNumber);
    if (check.error.isSet) {
        FormReport::reportError(check.error);
        return;
    }
    if (!check.ok) {
        FormReport::inform(check.message);
        m_editor->focusField(check.focus == EditorCheck::Field::Name ? EditorPanel::Field::Name
                                                                     : EditorPanel::Field::IdNumber);
        return;
    }
    // The office code the check settled on is the one written.
    input.officeCode = check.officeCode;
    // With ||, a check that refuses stops the later ones, so the duplicate check's database read
    // runs only when all else passed.
    if (refuseUnstorable(input) || !confirmSexMatchesIdNumber(input) || !confirmDuplicateIdNumber(input))
        return;

    // Read once before the write and used after the reload to decide which row to show.
    const bool adding = m_state.isAdding();
    if (!writeEditor(input)) {
        // Whether a lost add or edit happened could not be told: the editor
        // closes, so that a second save cannot store it twice.
        if (relistAfterLostAnswer(adding ? -1 : m_editing.id) && m_lastWriteUncertain)
            closeEditor();
        return;
    }
    FormReport::inform(EditorMessages::saved);
    reloadCollectors();
    if (adding && m_model->rowCount() > 0) {
        // The new collector has the highest ID: last unless sorted otherwise.
        int row = m_model->rowCount() - 1;
        // Finds the highest ID; with IDs 7, 12 and 9 in rows 0 to 2, row 1 is picked.
        for (int r = 0; r < m_model->rowCount(); ++r) {
            if (m_model->collector(r).id > m_model->collector(row).id)
                row = r;
        }
        // The new row is highlighted in the ResetAction column, unlike makeCurrent, which uses
        // Index.
        m_grid->highlightRow(row, CollectorGridModel::ResetAction);
        m_grid->scrollTo(m_model->index(row, 0));
    } else if (!adding) {
        // The edited collector stays current and in view.
        const int row = m_model->rowOf(m_editing.id);
        if (row >= 0)
            makeCurrent(row);
    }
    closeEditor();
}

// A non-empty identity number already held by another active collector
// anywhere: the user decides. One statement, only when there is a number.
bool CollectorForm::confirmSexMatchesIdNumber(const CollectorInput &input)
{
    // An edit that keeps both the number and the sex it was opened with is
    // not asked about again.
    if (!m_state.isAdding() && trimBlanks(input.idNumber) == trimBlanks(m_editing.idNumber)
        && input.sexChosen == !m_editing.sexIsNull
        && (!input.sexChosen || input.male == (m_editing.sexText() == EditorMessages::male)))
        return true;
    const QString question = sexMismatchQuestion(input);
    if (question.isEmpty() || FormReport::confirm(question))
        return true;
    m_editor->focusField(EditorPanel::Field::IdNumber);
    return false;
}

bool CollectorForm::confirmDuplicateIdNumber(const CollectorInput &input)
{
    // Blanks are trimmed, so a number of only blanks is not checked.
    const QString number = trimBlanks(input.idNumber);
    if (number.isEmpty())
        return true;
    // An edit that keeps the number it had was asked about when the number
    // was entered.
    if (!m_state.isAdding() && number == trimBlanks(m_editing.idNumber))
        return true;
    // A separate CollectorQueries on the shared database, not m_queries.
    CollectorQueries queries(Database::shared());
    std::optional<CollectorHit> holder;
    DbError error;
    // When editing, the collector's own row is left out of the search.
    const std::optional<qint64> self = m_state.isAdding() ? std::nullopt : std::optional<qint64>(m_editing.id);
    // A read that did not complete lets the user decide whether to save anyway.
    if (queries.findActiveWithIdNumber(number, self, &holder, &error) != ReadOutcome::Complete) {
        // The check could not run; it does not stand in the way of the save.
        if (FormReport::confirm(EditorMessages::duplicateCheckFailed))
            return true;
        m_editor->focusField(EditorPanel::Field::IdNumber);
        return false;
    }
    if (holder && !FormReport::confirm(duplicateIdNumberQuestion(number, *holder))) {
        m_editor->focusField(EditorPanel::Field::IdNumber);
        return false;
    }
    return true;
}

// Makes the row current in the Index column and scrolls it into view.
void CollectorForm::makeCurrent(int row)
{
    m_grid->highlightRow(row, CollectorGridModel::Index);
    m_grid->scrollTo(m_model->index(row, 0));
}

void CollectorForm::showRowNote()
{
    const QModelIndex current = m_grid->currentIndex();
    // No current row clears the message.
    m_statusBar->setMessage(current.isValid() ? m_model->terminationNote(current.row()) : QString());
}

// Saves the listed rows to a file the user picks, then offers to open its folder.
void CollectorForm::exportClicked()
{
    const std::optional<CodeAndName> office = m_offices->chosenOffice();
    if (!office || m_model->rowCount() == 0)
        return;
    const QString officeName = office->name.isEmpty() ? office->code : office->name;
    // Documents is suggested, or the home folder when that location is missing.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    const QString suggested = QDir(folder).filePath(FormMessages::exportFileName(officeName, QDate::currentDate()));
    QString filter = FormMessages::xlsxFilter;
    // m_exportPath, when set, stands in for the save dialog; m_openFolder does the same for
    // opening the folder.
    QString path
        = m_exportPath
              ? m_exportPath()
              : QFileDialog::getSaveFileName(this, FormMessages::exportCaption, suggested,
                                             FormMessages::xlsxFilter + u";;"_s + FormMessages::csvFilter, &filter);
    if (path.isEmpty())
        return;
    // A name typed without an ending gets the one of the chosen file type.
    if (QFileInfo(path).suffix().isEmpty())
        path += filter == FormMessages::csvFilter ? u".csv"_s : u".xlsx"_s;
    // A null problem means the file was written.
    const QString problem = exportOffice({office->code, officeName}, path);
    if (!problem.isNull()) {
        FormReport::inform(FormMessages::exportFailed(problem));
        return;
    }
    // rowCount counts the rows the grid shows, filtered ones excluded.
    const int count = int(m_model->rowCount());
    if (messageBoxes().informWithButton(MessageTitles::system, FormMessages::exportedCollectors(count, path),
                                        FormMessages::openFolder)) {
        const QString where = QFileInfo(path).absolutePath();
        if (m_openFolder)
            m_openFolder(where);
        else
            QDesktopServices::openUrl(QUrl::fromLocalFile(where));
    }
}

// Writes the listed rows as .csv when the name says so, otherwise as .xlsx;
// returns the problem, null when the file was written.
QString CollectorForm::exportOffice(const CodeAndName &office, const QString &path)
{
    const QList<Collector> &lines = m_model->collectors();
    QString problem;
    // Case-insensitive; every other ending, including one the user typed, gives an .xlsx file.
    const bool csv = path.endsWith(u".csv"_s, Qt::CaseInsensitive);
    const bool written = csv ? RosterExport::write(path, lines, m_exportPassword->isChecked(), &problem)
                             : RosterXlsx::write(path, office.name, lines, m_exportPassword->isChecked(), &problem);
    if (written)
        return QString();
    // A writer that fails without a reason still gets a message.
    return problem.isEmpty() ? u"无法写入文件"_s : problem;
}

void CollectorForm::importClicked()
{
    const std::optional<CodeAndName> office = m_offices->chosenOffice();
    // No import while another panel holds the form.
    if (!office || !m_state.controls().addEnabled)
        return;
    // open returns at once; the dialog deletes itself on close, and listImported runs each time it
    // adds collectors.
    auto *dialog = new ImportDialog(m_store, *office, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &ImportDialog::collectorsAdded, this, &CollectorForm::listImported);
    dialog->open();
}

// The office again, with the collectors just imported.
void CollectorForm::listImported()
{
    // An add panel with nothing typed in it (an empty office opens one) has
    // done its job; one with typed text stays for the clerk.
    const CollectorInput typed = m_editor->input();
    if (m_state.isAdding() && typed.name.isEmpty() && typed.idNumber.isEmpty() && typed.password.isEmpty())
        closeEditor();
    reloadCollectors();
    // The grid counts as listed only when the office now has rows; an office still empty keeps its
    // state.
    if (m_model->rowCount() > 0)
        m_state.collectorsListed();
    applyState();
}

void CollectorForm::printClicked()
{
    const std::optional<CodeAndName> office = m_offices->chosenOffice();
    if (!office || m_model->rowCount() == 0)
        return;
    RosterPrint::Roster roster;
    roster.officeName = office->name.isEmpty() ? office->code : office->name;
    roster.date = QDate::currentDate();
    roster.rows = m_model->collectors();
    // showPreview returns a PDF path when the roster went to a PDF file, otherwise an empty one.
    const QString pdf = RosterPrint::showPreview(roster, this);
    if (!pdf.isEmpty())
        FormReport::inform(FormMessages::printedToPdf(pdf));
}

void CollectorForm::filterChanged()
{
    // The filter is applied inside keepingCurrentCollector, which is handed the change to make.
    m_grid->keepingCurrentCollector([this] { m_model->setFilter(m_onlyActive->isChecked(), m_filter->text()); });
    showRowNote();
}

void CollectorForm::updateTotals()
{
    const QList<Collector> &all = m_model->allCollectors();
    // Empty totals when no office is listed and there are no rows; 10 collectors with 7 active
    // give totals(10, 7).
    m_statusBar->setTotals(m_listedOffice.isEmpty() && all.isEmpty()
                               ? QString()
                               : FormMessages::totals(int(all.size()), m_model->activeCount()));
}

void CollectorForm::resetClicked()
{
    if (!FormReport::confirm(FormMessages::askReset))
        return;
    // The confirmation comes first; a reset row out of range then writes nothing.
    if (m_resetRow < 0 || m_resetRow >= m_model->rowCount())
        return;
    const QString typed = m_reset->newPassword();
    // The typed password is checked before any write, and the panel stays open with the focus on
    // it.
    if (QString missing; !m_store.canStorePassword(typed, &missing)) {
        FormReport::inform(EditorMessages::unstorable(u"新口令"_s, missing));
        m_reset->focusNewPassword();
        return;
    }
    DbError error;
    QString stored;
    // Taken before the write, because relistAfterLostAnswer needs it after the model may have been
    // reloaded.
    const qint64 id = m_model->collector(m_resetRow).id;
    if (FormReport::reportWrite(m_store.resetPassword(m_model->collector(m_resetRow), typed, &stored, &error), error,
                                FormMessages::resetDone)) {
        // The grid gets the value the store reports as written, not the typed text.
        m_model->setPassword(m_resetRow, stored);
        closeReset();
    }
    // A lost answer closes the panel even when reportWrite counted the write as failed.
    if (relistAfterLostAnswer(id))
        closeReset();
}

void CollectorForm::closeEditor()
{
    m_state.closeEditor();
    applyState();
}

void CollectorForm::closeReset()
{
    m_state.closeReset();
    applyState();
}

void CollectorForm::exitClicked()
{
    // The form does not close itself; the owner that receives closeRequested decides.
    emit closeRequested();
}
