#include "CollectorForm.h"

#include "CollectorGrid.h"
#include "CollectorGridModel.h"
#include "EditorPanel.h"
#include "EditorRules.h"
#include "ListEntry.h"
#include "ResetPanel.h"
#include "../mainwindow/Resources.h"
#include "../mainwindow/Twips.h"
#include "../mainwindow/UiFont.h"
#include "../session/Database.h"
#include "../session/MessageBoxes.h"
#include "../session/MessageText.h"
#include "../session/Session.h"
#include "../session/WindowCentring.h"

#include <QComboBox>
#include <QDateTime>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {
const QString terminateText = u"终止"_s;
const QString restoreText = u"恢复"_s;
const QString resetText = u"重置口令"_s;

void inform(const QString &text)
{
    messageBoxes().inform(MessageTitles::system, text);
}
} // namespace

CollectorForm::CollectorForm(QWidget *parent)
    : QWidget(parent)
    , m_store(Database::shared())
{
    initResources();
    setObjectName(u"frmParquell"_s);
    setWindowTitle(u"临停收费员设置"_s);
    setFont(uiFont());
    setFixedSize(twipsToPixels(15765), twipsToPixels(8445));
    buildControls();
}

void CollectorForm::buildControls()
{
    auto label = [this](const QString &name, const QString &caption, const QRect &geometry) {
        auto *l = new QLabel(caption, this);
        l->setObjectName(name);
        l->setGeometry(geometry);
        return l;
    };

    auto *heading = label(u"Label1(1)"_s, u"临停费Parquell"_s, twipsRect(8700, 150, 6900, 400));
    heading->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    heading->setFont(uiFont(14));
    heading->setStyleSheet(u"color: #1f4e79; font-weight: bold;"_s);

    label(u"Label1(2)"_s, u"请选择部门"_s, twipsRect(60, 180, 1020, 300));
    m_departments = new QComboBox(this);
    m_departments->setObjectName(u"Combo1"_s);
    m_departments->setAccessibleName(u"请选择部门"_s);
    m_departments->setGeometry(twipsRect(1095, 135, 3375, 360));

    label(u"Label1(0)"_s, u"部门所辖管理处"_s, twipsRect(60, 540, 2400, 285));
    m_offices = new QListWidget(this);
    m_offices->setObjectName(u"List1"_s);
    m_offices->setAccessibleName(u"部门所辖管理处"_s);
    m_offices->setGeometry(twipsRect(60, 825, 4410, 7200));
    m_officesViewport = m_offices->viewport();
    m_officesViewport->installEventFilter(this);

    m_officeName = label(u"Label1(3)"_s, u"管理处"_s, twipsRect(4770, 270, 3900, 300));
    m_officeName->setTextFormat(Qt::PlainText);
    m_officeName->setStyleSheet(u"color: #1f4e79; font-weight: bold;"_s);

    m_model = new CollectorGridModel(this);
    m_grid = new CollectorGrid(m_model, this);
    m_grid->setGeometry(twipsRect(4575, 570, 11070, 6960));

    m_add = new QPushButton(u"新增"_s, this);
    m_add->setObjectName(u"Command1"_s);
    m_add->setGeometry(twipsRect(5280, 7695, 1365, 345));
    m_exit = new QPushButton(u"退出"_s, this);
    m_exit->setObjectName(u"Command5"_s);
    m_exit->setGeometry(twipsRect(13605, 7680, 1365, 345));

    m_statusBar = new QStatusBar(this);
    m_statusBar->setObjectName(u"StatusBar1"_s);
    m_statusBar->setSizeGripEnabled(false);
    const int barHeight = twipsToPixels(330);
    m_statusBar->setGeometry(0, height() - barHeight, width(), barHeight);
    const QString fixedTexts[9] = {u"操作员"_s, {}, u"部门"_s, {}, u"岗位"_s, {}, {}, {}, {}};
    for (int i = 0; i < 9; ++i) {
        m_panels[i] = new QLabel(fixedTexts[i], m_statusBar);
        m_panels[i]->setObjectName(u"StatusBar1.Panel%1"_s.arg(i + 1));
        m_panels[i]->setTextFormat(Qt::PlainText); // names from the database, never markup
        m_panels[i]->setFrameShape(QFrame::Panel);
        m_panels[i]->setFrameShadow(QFrame::Sunken);
        m_panels[i]->setContentsMargins(4, 0, 4, 0);
        m_statusBar->addWidget(m_panels[i], (i == 1 || i == 3 || i == 5 || i == 6) ? 1 : 0);
    }
    m_clock = new QTimer(this);
    m_clock->setInterval(1000);
    connect(m_clock, &QTimer::timeout, this, &CollectorForm::updateClock);
    m_clock->start();
    updateClock();

    m_editor = new EditorPanel(this);
    m_editor->hide();
    m_reset = new ResetPanel(this);
    m_reset->hide();

    connect(m_departments, &QComboBox::activated, this, &CollectorForm::departmentChosen);
    // The office list reacts like a click whenever its selection changes
    // (keyboard or mouse) and when an entry is clicked, once per gesture.
    connect(m_offices, &QListWidget::itemSelectionChanged, this, [this] {
        // A selection that went away (the list refilled, say) lists nothing.
        if (m_fillingOffices || m_offices->selectedItems().isEmpty())
            return;
        if (m_officePressed) {
            m_officeChangedByPress = true;
            return;
        }
        officeClicked();
    });
    connect(m_offices, &QListWidget::itemClicked, this, [this] {
        if (m_skipOfficeClick) {
            m_skipOfficeClick = false;
            return;
        }
        officeClicked();
    });
    connect(m_grid, &CollectorGrid::cellClicked, this, &CollectorForm::gridClicked);
    connect(m_grid, &CollectorGrid::cellDoubleClicked, this, &CollectorForm::gridDoubleClicked);
    connect(m_add, &QPushButton::clicked, this, &CollectorForm::addClicked);
    connect(m_exit, &QPushButton::clicked, this, &CollectorForm::exitClicked);
    connect(m_editor->save, &QPushButton::clicked, this, &CollectorForm::saveClicked);
    connect(m_editor, &PanelFrame::closeRequested, this, &CollectorForm::closeEditor);
    connect(m_reset->reset, &QPushButton::clicked, this, &CollectorForm::resetClicked);
    connect(m_reset, &PanelFrame::closeRequested, this, &CollectorForm::closeReset);
}

bool CollectorForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_officesViewport) {
        if (event->type() == QEvent::MouseButtonPress) {
            m_officePressed = true;
            m_officeChangedByPress = false;
            m_skipOfficeClick = false;
        } else if (event->type() == QEvent::MouseButtonRelease) {
            m_officePressed = false;
            if (m_officeChangedByPress) {
                // The selection moved under the mouse: list the office now and
                // ignore the click that the release may still report.
                m_officeChangedByPress = false;
                m_skipOfficeClick = true;
                officeClicked();
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CollectorForm::updateClock()
{
    const QDateTime now = QDateTime::currentDateTime();
    m_panels[7]->setText(now.toString(u"yyyy-MM-dd"_s));
    m_panels[8]->setText(now.toString(u"HH:mm:ss"_s));
}

void CollectorForm::load()
{
    const Session &session = currentSession();
    m_panels[1]->setText(session.EmployeeName);
    m_panels[3]->setText(session.DeptName);
    m_panels[5]->setText(session.PostName);
    m_editor->male->setChecked(true);
    m_model->clear();
    m_state.formLoaded();
    applyState();

    DbError error;
    QList<CodeAndName> departments;
    if (m_store.checkSpecialRight(session.DeptCode, session.PostCode, &m_allDepartments, &error) != ReadOutcome::Complete
        || m_store.loadDepartments(m_allDepartments, session.DeptCode, &departments, &error) != ReadOutcome::Complete) {
        m_departments->clear();
        showError(error);
        return;
    }
    m_departments->clear();
    for (const CodeAndName &department : std::as_const(departments))
        m_departments->addItem(ListEntry::text(department.code, department.name), department.code);
    m_departments->setCurrentIndex(-1);
}

void CollectorForm::showError(const DbError &error)
{
    inform(u"错误号: "_s + QString::number(error.number) + u" 错误描述: "_s + elideForMessage(error.description));
}

void CollectorForm::applyState()
{
    const FormState::Controls c = m_state.controls();
    m_add->setText(c.addCaption);
    m_add->setEnabled(c.addEnabled);
    m_grid->setEnabled(c.gridEnabled);
    m_departments->setEnabled(c.choicesEnabled);
    m_offices->setEnabled(c.choicesEnabled);
    if (!c.editorVisible)
        m_editor->hide();
    if (!c.resetVisible)
        m_reset->hide();
}

void CollectorForm::showPanel(QWidget *panel)
{
    const QPointF topLeft = centredTopLeft(panel->size(), size());
    panel->move(int(topLeft.x()), int(topLeft.y()));
    panel->show();
    panel->raise();
}

void CollectorForm::departmentChosen(int index)
{
    if (index < 0)
        return;
    const QString departmentCode = m_departments->itemData(index).toString();
    DbError error;
    QList<CodeAndName> offices;
    const ReadOutcome outcome = m_store.loadOffices(departmentCode, &offices, &error);
    // A query that failed keeps the previous offices; a read that failed
    // keeps the offices read before it.
    if (outcome != ReadOutcome::Failed) {
        m_fillingOffices = true;
        m_offices->clear();
        for (const CodeAndName &office : std::as_const(offices)) {
            auto *item = new QListWidgetItem(ListEntry::text(office.code, office.name), m_offices);
            item->setData(OfficeCodeRole, office.code);
            item->setData(OfficeNameRole, office.name);
        }
        m_offices->setCurrentRow(-1);
        m_fillingOffices = false;
    }
    if (outcome != ReadOutcome::Complete) {
        showError(error);
        return;
    }
    m_model->clear();
}

std::optional<QString> CollectorForm::selectedOfficeCode() const
{
    const QListWidgetItem *item = m_offices->currentItem();
    if (!item || !item->isSelected())
        return std::nullopt;
    return item->data(OfficeCodeRole).toString();
}

void CollectorForm::officeClicked()
{
    if (m_offices->count() == 0)
        return;
    const QListWidgetItem *item = m_offices->currentItem();
    if (!item || !item->isSelected()) {
        inform(u"请选择管理处！"_s);
        return;
    }
    m_officeName->setText(item->data(OfficeNameRole).toString());
    m_model->clear();

    DbError error;
    QList<Collector> rows;
    if (m_store.loadCollectors(item->data(OfficeCodeRole).toString(), false, &rows, &error) != ReadOutcome::Complete) {
        fillGrid(std::move(rows));
        showError(error);
        return;
    }
    if (rows.isEmpty()) {
        addClicked();
        return;
    }
    fillGrid(std::move(rows));
    m_state.collectorsListed();
    applyState();
}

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

void CollectorForm::reloadCollectors()
{
    const std::optional<QString> office = selectedOfficeCode();
    if (!office) {
        showError(RuntimeErrors::invalidArgument());
        return;
    }
    DbError error;
    QList<Collector> rows;
    const ReadOutcome outcome = m_store.loadCollectors(*office, true, &rows, &error);
    // A query that failed leaves the grid as it was; a read that failed
    // keeps the rows read before it.
    if (outcome != ReadOutcome::Failed)
        fillGrid(std::move(rows));
    if (outcome != ReadOutcome::Complete)
        showError(error);
}

void CollectorForm::addClicked()
{
    const bool gridEmpty = m_model->rowCount() == 0;
    if (gridEmpty || !m_state.isAdding()) {
        m_editor->clearFields();
        m_editor->title->setText(EditorPanel::addTitle);
        m_editor->account->setText(EditorPanel::generatedAccount);
        m_state.startAdding();
        applyState();
        showPanel(m_editor);
        m_editor->name->setFocus();
        return;
    }
    m_state.cancelAdding();
    applyState();
}

void CollectorForm::gridClicked(int row, int column)
{
    if (m_model->rowCount() == 0 || row < 0 || row >= m_model->rowCount())
        return;
    const Collector collector = m_model->collector(row);

    if (column == CollectorGridModel::StatusAction) {
        DbError error;
        if (!collector.terminated) {
            if (messageBoxes().ask(MessageTitles::system, u"您确定要终止【"_s + elideForMessage(collector.name) + u"】的POS机收费资格吗？"_s)) {
                switch (m_store.terminate(collector, currentSession().EmployeeName, QDateTime::currentDateTime(), &error)) {
                case WriteOutcome::Written:
                    inform(u"终止收费人员成功！"_s);
                    m_model->setTerminated(row, true);
                    break;
                case WriteOutcome::NotWritten:
                    inform(EditorMessages::notApplied);
                    break;
                case WriteOutcome::Failed:
                    showError(error);
                    break;
                }
            }
        } else if (messageBoxes().ask(MessageTitles::system,
                                      u"您确定要恢复【"_s + elideForMessage(collector.name) + u"】的POS机收费资格吗？"_s)) {
            switch (m_store.restore(collector, &error)) {
            case WriteOutcome::Written:
                inform(u"恢复收费人员成功！"_s);
                m_model->setTerminated(row, false);
                break;
            case WriteOutcome::NotWritten:
                inform(EditorMessages::notApplied);
                break;
            case WriteOutcome::Failed:
                showError(error);
                break;
            }
        }
    } else if (column == CollectorGridModel::ResetAction) {
        if (collector.terminated) {
            inform(u"账号【"_s + elideForMessage(collector.account) + u' ' + elideForMessage(collector.name) + u"】已被终止，无需重置口令！"_s);
        } else {
            m_resetRow = row;
            m_state.startResetting();
            applyState();
            m_reset->account->setText(collector.account);
            m_reset->name->setText(collector.name);
            m_reset->oldPassword->setText(collector.password);
            m_reset->newPassword->clear();
            showPanel(m_reset);
            m_reset->newPassword->setFocus();
        }
    }
    m_grid->highlightRow(row, 0);
}

void CollectorForm::gridDoubleClicked(int row, int)
{
    if (m_model->rowCount() == 0 || row < 0 || row >= m_model->rowCount())
        return;
    if (m_grid->currentIndex().column() != CollectorGridModel::Index)
        return;
    const int current = m_grid->currentIndex().row();
    const Collector &collector = m_model->collector(current);
    m_editing = collector;
    m_editor->title->setText(EditorPanel::editTitle);
    m_state.startEditing();
    applyState();
    showPanel(m_editor);
    m_editor->showStored(m_model->cellText(current, CollectorGridModel::Account),
                         m_model->cellText(current, CollectorGridModel::Name),
                         m_model->cellText(current, CollectorGridModel::IdNumber),
                         m_model->cellText(current, CollectorGridModel::Password));
    if (m_model->cellText(current, CollectorGridModel::Sex) == u"男"_s)
        m_editor->male->setChecked(true);
    else
        m_editor->female->setChecked(true);
    m_editor->name->setFocus();
}

void CollectorForm::saveClicked()
{
    const EditorCheck check =
        EditorCheck::run(selectedOfficeCode(), m_editor->name->text(), m_editor->idNumber->text());
    if (check.error.isSet) {
        showError(check.error);
        return;
    }
    if (!check.ok) {
        inform(check.message);
        (check.focus == EditorCheck::Field::Name ? m_editor->name : m_editor->idNumber)->setFocus();
        return;
    }

    CollectorInput input;
    input.officeCode = check.officeCode;
    input.name = m_editor->name->text();
    input.idNumber = m_editor->idNumber->text();
    input.male = m_editor->male->isChecked();
    input.password = m_editor->password->text();
    if (const auto unstorable = m_store.findUnstorable(input)) {
        using Field = CollectorStore::Unstorable::Field;
        QLineEdit *field = unstorable->field == Field::Name       ? m_editor->name
                           : unstorable->field == Field::IdNumber ? m_editor->idNumber
                                                                  : m_editor->password;
        const QString caption = unstorable->field == Field::Name       ? u"姓名"_s
                                : unstorable->field == Field::IdNumber ? u"身份证"_s
                                                                       : u"口令"_s;
        inform(EditorMessages::unstorable(caption, unstorable->character));
        field->setFocus();
        return;
    }

    DbError error;
    const bool adding = m_state.isAdding();
    if (adding) {
        QString account;
        switch (m_store.add(input, &account, &error)) {
        case CollectorStore::AddOutcome::Added:
            break;
        case CollectorStore::AddOutcome::AccountsExhausted:
            inform(EditorMessages::accountsExhausted);
            return;
        case CollectorStore::AddOutcome::Failed:
            showError(error);
            return;
        }
    } else {
        switch (m_store.edit(m_editing, input, &error)) {
        case WriteOutcome::Written:
            break;
        case WriteOutcome::NotWritten:
            inform(EditorMessages::notApplied);
            return;
        case WriteOutcome::Failed:
            showError(error);
            return;
        }
    }

    inform(EditorMessages::saved);
    reloadCollectors();
    if (adding && m_model->rowCount() > 0) {
        const int last = m_model->rowCount() - 1;
        m_grid->highlightRow(last, CollectorGridModel::ResetAction);
        m_grid->scrollTo(m_model->index(last, 0));
    }
    closeEditor();
}

void CollectorForm::resetClicked()
{
    if (!messageBoxes().ask(MessageTitles::system, u"您确定要重置口令吗？"_s))
        return;
    if (m_resetRow < 0 || m_resetRow >= m_model->rowCount())
        return;
    DbError error;
    QString stored;
    const QString typed = m_reset->newPassword->text();
    if (QString missing; !m_store.canStore(typed, &missing)) {
        inform(EditorMessages::unstorable(u"新口令"_s, missing));
        m_reset->newPassword->setFocus();
        return;
    }
    switch (m_store.resetPassword(m_model->collector(m_resetRow), typed, &stored, &error)) {
    case WriteOutcome::Written:
        inform(u"口令重置成功！"_s);
        m_model->setPassword(m_resetRow, stored);
        closeReset();
        break;
    case WriteOutcome::NotWritten:
        inform(EditorMessages::notApplied);
        break;
    case WriteOutcome::Failed:
        showError(error);
        break;
    }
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
    emit closeRequested();
}
