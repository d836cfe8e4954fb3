/*
 * Keeps one office's collectors twice: m_all holds the whole list in sort order and m_rows holds
 * the rows the grid shows, derived from m_all by the filter. Every fill or sort reorders m_all
 * first and refilters after, so the shown rows keep the sort order. Edits to one row (terminate,
 * restore, password) are written to both lists, matched by ID, because a write to m_rows detaches
 * it from m_all once they were shared. Cell text comes from columnText, so display, tooltips and
 * sort keys agree.
 */
#include "collectors/CollectorGridModel.h"

#include "collectors/CollectorQueries.h"

#include <QBrush>
#include <QCollator>
#include <QColor>
#include <QLocale>

#include <algorithm>

using namespace Qt::StringLiterals;

const QString &CollectorGridModel::layoutString()
{
    static const QString layout
        = u"<序   |<账号        |<姓名            |<身份证                                  |<性别  |<口令                                                |^操作  |^操作        |"_s;
    return layout;
}

// Each '|'-separated part drops its first character, the alignment mark. The trailing '|' leaves
// an empty ninth part, so the hidden Id column gets an empty heading, and mid(0, ColumnCount)
// keeps exactly nine.
QStringList CollectorGridModel::headings()
{
    static const QStringList headings = [] {
        QStringList out;
        const QStringList parts = layoutString().split(u'|');
        for (const QString &part : parts)
            out << (part.isEmpty() ? QString() : part.mid(1));
        return out.mid(0, ColumnCount);
    }();
    return headings;
}

CollectorGridModel::CollectorGridModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

int CollectorGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int CollectorGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

// The text a collector shows in a column: the cell's text and the sort key
// both come from here.
QString CollectorGridModel::columnText(const Collector &c, int column)
{
    switch (column) {
    case Account:
        return c.account;
    case Name:
        return c.name;
    case IdNumber:
        return c.idNumber;
    case Sex:
        return c.sexText();
    case Password:
        return c.password;
    case StatusAction:
        return c.terminated ? u"恢复"_s : u"终止"_s;
    case ResetAction:
        return u"重置口令"_s;
    case Id:
        return QString::number(c.id);
    default:
        return {};
    }
}

QString CollectorGridModel::cellText(int row, int column) const
{
    // 序 numbers the rows from the top, whatever the order.
    if (column == Index)
        return QString::number(row + 1);
    return columnText(m_rows.at(row), column);
}

QVariant CollectorGridModel::data(const QModelIndex &index, int role) const
{
    // Guards against an index that outlives a shrink of m_rows.
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return cellText(index.row(), column);
    case Qt::ForegroundRole:
        // Action cells stay blue even on a terminated row, so they still look clickable.
        if (column == StatusAction || column == ResetAction)
            return QBrush(QColor(0, 0, 255));
        // A terminated collector's row is grey, apart from its action cells.
        if (m_rows.at(index.row()).terminated)
            return QBrush(QColor(128, 128, 128));
        return {};
    case Qt::ToolTipRole: {
        // A text longer than its column shows whole; a terminated row also
        // says since when and by whom.
        QStringList tip;
        // Only the text columns get their own text as a tooltip; sex and the action cells add only
        // the termination note.
        if (column == Name || column == IdNumber || column == Account || column == Password) {
            const QString text = cellText(index.row(), column);
            if (!text.isEmpty())
                tip << text;
        }
        const QString note = terminationNote(index.row());
        if (!note.isEmpty())
            tip << note;
        return tip.isEmpty() ? QVariant() : QVariant(tip.join(u'\n'));
    }
    case Qt::TextAlignmentRole:
        if (column == StatusAction || column == ResetAction)
            return int(Qt::AlignCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant CollectorGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical)
        return role == Qt::DisplayRole ? QVariant(QString::number(section + 1)) : QVariant();
    if (section < 0 || section >= ColumnCount)
        return {};
    // The stored headings carry trailing blanks that set the column widths; the shown text is
    // trimmed.
    if (role == Qt::DisplayRole)
        return headings().value(section).trimmed();
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    return {};
}

// Sort comes before filter so that m_rows is taken from an already ordered m_all; the model reset
// happens once for both steps.
void CollectorGridModel::setCollectors(QList<Collector> rows)
{
    beginResetModel();
    m_all = std::move(rows);
    applySort();
    applyFilter();
    endResetModel();
    emit totalsChanged();
}

// Counts the whole office, not the filtered rows, so the totals ignore the grid's filter.
int CollectorGridModel::activeCount() const
{
    return int(std::count_if(m_all.cbegin(), m_all.cend(), [](const Collector &c) { return !c.terminated; }));
}

void CollectorGridModel::setFilter(bool onlyActive, const QString &text)
{
    // An unchanged filter skips the model reset, which would otherwise drop the view's current
    // index.
    if (onlyActive == m_onlyActive && text == m_filterText)
        return;
    beginResetModel();
    m_onlyActive = onlyActive;
    m_filterText = text;
    applyFilter();
    endResetModel();
}

void CollectorGridModel::refilter()
{
    beginResetModel();
    applyFilter();
    endResetModel();
}

bool CollectorGridModel::passesFilter(const Collector &c) const
{
    if (m_onlyActive && c.terminated)
        return false;
    if (m_filterText.isEmpty())
        return true;
    // Sex and password are never searched; with an empty text only the active-only rule applies.
    return c.account.contains(m_filterText, Qt::CaseInsensitive) || c.name.contains(m_filterText, Qt::CaseInsensitive)
           || c.idNumber.contains(m_filterText, Qt::CaseInsensitive);
}

void CollectorGridModel::applyFilter()
{
    if (!m_onlyActive && m_filterText.isEmpty()) {
        m_rows = m_all; // shared, not copied
        return;
    }
    m_rows.clear();
    for (const Collector &c : std::as_const(m_all)) {
        if (passesFilter(c))
            m_rows.append(c);
    }
}

Collector *CollectorGridModel::inAll(qint64 id)
{
    // Linear search by ID; returns null when the collector is not in the office list.
    for (Collector &c : m_all) {
        if (c.id == id)
            return &c;
    }
    return nullptr;
}

bool CollectorGridModel::isSortable(int column)
{
    return column == Account || column == Name || column == IdNumber || column == Sex;
}

void CollectorGridModel::sortBy(int column)
{
    if (!isSortable(column))
        return;
    // The first click on a column sorts ascending, a second click on it descending, a third
    // ascending again; another column starts ascending.
    if (column == m_sortColumn) {
        m_sortOrder = m_sortOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    } else {
        m_sortColumn = column;
        m_sortOrder = Qt::AscendingOrder;
    }
    beginResetModel();
    applySort();
    applyFilter();
    endResetModel();
}

void CollectorGridModel::applySort()
{
    // With no sort column chosen, rows keep the order they were filled in.
    if (m_sortColumn < 0)
        return;
    // Chinese names in the order people expect (pinyin), numbers by value.
    QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
    collator.setNumericMode(true);
    const int column = m_sortColumn;
    const bool ascending = m_sortOrder == Qt::AscendingOrder;
    // A stable sort keeps rows with equal keys (for example two collectors of the same sex) in
    // their previous relative order.
    std::stable_sort(m_all.begin(), m_all.end(), [&](const Collector &a, const Collector &b) {
        const int order = collator.compare(columnText(a, column), columnText(b, column));
        return ascending ? order < 0 : order > 0;
    });
}

int CollectorGridModel::rowOf(qint64 id) const
{
    // Searches the shown rows, so a collector hidden by the filter gives -1.
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).id == id)
            return int(i);
    }
    return -1;
}

QString CollectorGridModel::terminationNote(int row) const
{
    const Collector &c = m_rows.at(row);
    return c.terminated ? terminationText(c.terminatedAt, c.terminatedBy) : QString();
}

void CollectorGridModel::clear()
{
    setCollectors({});
}

void CollectorGridModel::setTerminated(int row, bool terminated, const QDateTime &when, const QString &byWhom)
{
    // Restoring clears the moment and operator, so terminationNote has nothing to show for an
    // active row.
    const auto apply = [&](Collector &c) {
        c.terminated = terminated;
        c.terminatedAt = terminated ? when : QDateTime();
        c.terminatedBy = terminated ? byWhom : QString();
    };
    // The row is not refiltered here: under an active-only filter a terminated row stays shown
    // until refilter() is called.
    apply(m_rows[row]);
    if (Collector *whole = inAll(m_rows.at(row).id))
        apply(*whole);
    // The whole row changes colour, not only its action cell.
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
    emit totalsChanged();
}

void CollectorGridModel::setPassword(int row, const QString &password)
{
    for (Collector *c : {&m_rows[row], inAll(m_rows.at(row).id)}) {
        if (!c)
            continue;
        c->password = password;
        // An empty password is stored as null as well.
        c->passwordIsNull = password.isEmpty();
    }
    const QModelIndex cell = index(row, Password);
    emit dataChanged(cell, cell);
}
