#include "collectors/CollectorGrid.h"

#include "collectors/CollectorGridModel.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStyledItemDelegate>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
// While the grid is disabled (a panel is open) every cell takes the disabled
// text colour: active and terminated rows, and the blue action cells, all dim
// alike, so nothing looks clickable and no row stands out.
class DimmedWhenDisabledDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (!(option->state & QStyle::State_Enabled) && option->widget)
            option->palette.setBrush(QPalette::Text,
                                     option->widget->palette().brush(QPalette::Disabled, QPalette::Text));
    }
};

// Paints the index column like the heading row, as a fixed column.
class FixedColumnDelegate : public DimmedWhenDisabledDelegate
{
public:
    using DimmedWhenDisabledDelegate::DimmedWhenDisabledDelegate;
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        DimmedWhenDisabledDelegate::initStyleOption(option, index);
        option->backgroundBrush = option->palette.brush(QPalette::Button);
        option->state &= ~QStyle::State_Selected;
    }
};
} // namespace

CollectorGrid::CollectorGrid(CollectorGridModel *model, QWidget *parent)
    : QTableView(parent)
    , m_model(model)
{
    setObjectName(u"MSFlexGrid1"_s);
    setAccessibleName(u"收费员列表"_s);
    setModel(model);
    setEditTriggers(NoEditTriggers);
    setSelectionMode(NoSelection); // the form highlights rows itself
    setSelectionBehavior(SelectItems);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setHighlightSections(false);
    // Tab and Shift+Tab move between the form's controls, not cell by cell.
    setTabKeyNavigation(false);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setSortIndicatorShown(false);
    setItemDelegate(new DimmedWhenDisabledDelegate(this));
    setItemDelegateForColumn(CollectorGridModel::Index, new FixedColumnDelegate(this));
    setStyleSheet(u"QTableView { selection-background-color: #3875d7; selection-color: white; }"_s);
    sizeColumnsToHeadings();
    setColumnHidden(CollectorGridModel::Id, true); // width 0 for the life of the form

    // A click makes its row current from the first column; the grid must not
    // scroll for that under the pointer, or the second click of a double
    // click lands on another cell and is taken for a new press (Qt holds its
    // own scrolling back after a press for the same reason).
    connect(this, &QTableView::clicked, this, [this](const QModelIndex &index) {
        const bool scrolls = hasAutoScroll();
        setAutoScroll(false);
        emit cellClicked(index.row(), index.column());
        setAutoScroll(scrolls);
    });
    connect(this, &QTableView::doubleClicked, this,
            [this](const QModelIndex &index) { emit cellDoubleClicked(index.row(), index.column()); });
    // A press on a heading would make the top row current (a column
    // selection): the heading only sorts.
    disconnect(horizontalHeader(), SIGNAL(sectionPressed(int)), this, nullptr);
    disconnect(horizontalHeader(), SIGNAL(sectionEntered(int)), this, nullptr);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (!CollectorGridModel::isSortable(column))
            return;
        keepingCurrentCollector([&] { m_model->sortBy(column); });
        horizontalHeader()->setSortIndicatorShown(true);
        horizontalHeader()->setSortIndicator(column, m_model->sortOrder());
    });
    // The highlighted row is always the current row, however the current
    // row moved there (arrow, Home/End and page keys, a fill, a search).
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &current) {
        if (current.isValid())
            markRow(current.row());
        else
            selectionModel()->clearSelection();
    });
}

void CollectorGrid::keepingCurrentCollector(const std::function<void()> &change)
{
    const QModelIndex current = currentIndex();
    const qint64 id = current.isValid() ? m_model->collector(current.row()).id : 0;
    const int column = current.isValid() ? current.column() : 0;
    change();
    const int row = current.isValid() ? m_model->rowOf(id) : -1;
    if (row < 0)
        return;
    highlightRow(row, column);
    scrollTo(m_model->index(row, 0));
}

void CollectorGrid::markRow(int row)
{
    // The row's data cells are highlighted, its action cells keep their look.
    const QItemSelection range(m_model->index(row, CollectorGridModel::Index),
                               m_model->index(row, CollectorGridModel::lastDataColumn));
    selectionModel()->select(range, QItemSelectionModel::ClearAndSelect);
}

QString CollectorGrid::selectedText() const
{
    QModelIndexList cells = selectionModel()->selectedIndexes();
    if (cells.isEmpty() && currentIndex().isValid())
        cells << currentIndex();
    std::sort(cells.begin(), cells.end(), [](const QModelIndex &a, const QModelIndex &b) {
        return a.row() != b.row() ? a.row() < b.row() : a.column() < b.column();
    });
    QString text;
    int row = -1;
    for (const QModelIndex &cell : std::as_const(cells)) {
        if (isColumnHidden(cell.column()))
            continue;
        if (row >= 0)
            text += cell.row() == row ? u'\t' : u'\n';
        row = cell.row();
        text += cell.data().toString();
    }
    return text;
}

void CollectorGrid::sizeColumnsToHeadings()
{
    // Each column is as wide as its heading text, trailing blanks included.
    const QStringList headings = CollectorGridModel::headings();
    const QFontMetrics metrics(horizontalHeader()->font());
    for (int column = 0; column < headings.size(); ++column)
        setColumnWidth(column, metrics.horizontalAdvance(headings.at(column)) + 12);
}

int CollectorGrid::gridRowCount() const
{
    return m_model->rowCount() + 1;
}

void CollectorGrid::highlightRow(int row, int column)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    selectionModel()->setCurrentIndex(m_model->index(row, column), QItemSelectionModel::NoUpdate);
    markRow(row);
}

void CollectorGrid::keyPressEvent(QKeyEvent *event)
{
    const QModelIndex current = currentIndex();
    if (current.isValid()
        && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)) {
        emit cellClicked(current.row(), current.column());
        return;
    }
    if (event->matches(QKeySequence::Copy)) {
        QGuiApplication::clipboard()->setText(selectedText());
        return;
    }
    if (current.isValid() && event->key() == Qt::Key_F2) {
        // F2 edits the highlighted row from whichever cell is current.
        highlightRow(current.row(), CollectorGridModel::Index);
        emit cellDoubleClicked(current.row(), CollectorGridModel::Index);
        return;
    }
    QTableView::keyPressEvent(event);
}
