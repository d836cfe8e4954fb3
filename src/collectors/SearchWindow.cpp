/*
 * Joins a search box, a result table and a status line. Typing runs a search once the trimmed text
 * has charactersToSearch characters, while Enter runs one for any non-blank text. search asks
 * CollectorQueries for up to shownResults hits within the window's scope, fills the model, selects
 * the first row, and remembers the text and status line so a repeat of the same text only restores
 * the line. A double-click, or Enter on a row, emits collectorChosen, and setScope drops the
 * results and the remembered text.
 */
#include "collectors/SearchWindow.h"

#include "collectors/CollectorQueries.h"
#include "collectors/SearchMessages.h"
#include "collectors/SearchResultModel.h"
#include "session/MessageText.h"
#include "session/TrimBlanks.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

SearchWindow::SearchWindow(CollectorQueries *queries, bool allDepartments, const QString &deptCode, QWidget *parent)
    : QWidget(parent)
    , m_queries(queries)
    , m_allDepartments(allDepartments)
    , m_deptCode(deptCode)
    , m_edit(new QLineEdit(this))
    , m_view(new QTableView(this))
    , m_model(new SearchResultModel(this))
    , m_status(new QLabel(this))
{
    setWindowTitle(u"查找收费员"_s);
    setObjectName(u"查找收费员"_s);

    m_edit->setObjectName(u"查找"_s);
    m_edit->setAccessibleName(u"查找"_s);
    m_edit->setPlaceholderText(u"账号、姓名或身份证号码"_s);
    m_edit->setClearButtonEnabled(true);

    m_view->setObjectName(u"查找结果"_s);
    m_view->setAccessibleName(u"查找结果"_s);
    m_view->setModel(m_model);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->verticalHeader()->hide();
    m_view->horizontalHeader()->setStretchLastSection(true);
    // Both filters feed eventFilter: the box for Down and PageDown, the view for Enter.
    m_view->installEventFilter(this);
    m_edit->installEventFilter(this);

    m_status->setObjectName(u"查找说明"_s);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_edit);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_status);
    resize(760, 440);

    connect(m_edit, &QLineEdit::textChanged, this, &SearchWindow::textChanged);
    connect(m_edit, &QLineEdit::returnPressed, this, &SearchWindow::search);
    // Only the row matters; whichever column was clicked picks the same collector.
    connect(m_view, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) { choose(index.row()); });
}

void SearchWindow::setScope(bool allDepartments, const QString &deptCode)
{
    m_allDepartments = allDepartments;
    m_deptCode = deptCode;
    // A null text makes the next search run a statement even for the same text.
    m_lastSearched = QString();
    m_model->setHits({});
    m_status->clear();
}

void SearchWindow::textChanged(const QString &text)
{
    // Blanks around the text do not count. For example, "  zh " is 2 characters, too short to
    // search while typing.
    const QString wanted = trimBlanks(text);
    if (wanted.isEmpty()) {
        m_lastSearched = QString();
        m_model->setHits({});
        m_status->clear();
        return;
    }
    // Each edit at or above the threshold calls search, which itself skips a text equal to the
    // last one searched.
    if (wanted.size() >= charactersToSearch) {
        search();
        return;
    }
    // Too short to search while typing: what the line said of the last
    // search no longer describes the text in the box.
    m_status->clear();
}

void SearchWindow::keyPressEvent(QKeyEvent *event)
{
    // Esc closes the window, the sub-window frame around it included.
    if (event->key() == Qt::Key_Escape) {
        // Inside a workspace frame, closing only this widget would leave an empty frame behind.
        if (auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget()))
            frame->close();
        else
            close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SearchWindow::search()
{
    const QString wanted = trimBlanks(m_edit->text());
    if (wanted.isEmpty())
        return;
    // The check against null keeps a failed or cleared search from counting as already done.
    if (!m_lastSearched.isNull() && wanted == m_lastSearched) {
        // The results shown are this text's: the line says so again.
        m_status->setText(m_lastStatus);
        return;
    }

    QList<CollectorHit> hits;
    bool more = false;
    DbError error;
    const ReadOutcome outcome
        = m_queries->search(wanted, m_allDepartments, m_deptCode, CollectorQueries::shownResults, &hits, &more, &error);
    // The model takes whatever the query placed in `hits`, even when the read was not complete.
    m_model->setHits(std::move(hits));
    // Selecting the first row lets Down and then Enter reach it.
    if (m_model->rowCount() > 0)
        m_view->selectRow(0);
    if (outcome != ReadOutcome::Complete) {
        // A failed search is tried again when asked for the same text.
        m_lastSearched = QString();
        m_status->setText(SearchMessages::failed(error.description));
        return;
    }
    m_lastSearched = wanted;
    // When more exist, the table holds exactly shownResults rows.
    if (more)
        m_status->setText(SearchMessages::onlyFirst(CollectorQueries::shownResults));
    else if (m_model->rowCount() == 0)
        m_status->setText(SearchMessages::nothingFound);
    else
        m_status->setText(SearchMessages::found(m_model->rowCount()));
    // Kept for restoring. For example, "zha" is searched; a backspace to "zh" clears the line;
    // retyping "a" calls search with "zha", which restores this text without a statement.
    m_lastStatus = m_status->text();
}

bool SearchWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Down from the box goes to the results, on the row already chosen, so
    // that the keys alone reach a collector: type, Down, Enter.
    if (watched == m_edit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if ((key == Qt::Key_Down || key == Qt::Key_PageDown) && m_model->rowCount() > 0) {
            // Down keeps a row the user already chose and picks the first row only when none is
            // current.
            if (!m_view->currentIndex().isValid())
                m_view->selectRow(0);
            m_view->setFocus(Qt::TabFocusReason);
            // Consuming the key keeps the line edit from acting on it too.
            return true;
        }
    }
    if (watched == m_view && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Enter without a current row passes on to the view.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_view->currentIndex().isValid()) {
            choose(m_view->currentIndex().row());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SearchWindow::choose(int row)
{
    // Ignores a row outside the model, for example an index from before a reset.
    if (row < 0 || row >= m_model->rowCount())
        return;
    const CollectorHit &hit = m_model->hit(row);
    emit collectorChosen(hit.deptCode, hit.collector.office, hit.collector.id);
}
