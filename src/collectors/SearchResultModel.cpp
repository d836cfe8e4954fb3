/*
 * A table model over a list of CollectorHit values that setHits replaces whole. The text of every
 * cell comes from cellText, which the display, accessible-text and tooltip roles share. A
 * terminated collector's row gets a grey foreground, and the horizontal headings follow the Column
 * order.
 */
#include "collectors/SearchResultModel.h"

#include <QBrush>
#include <QColor>

using namespace Qt::StringLiterals;

SearchResultModel::SearchResultModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

int SearchResultModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: only the invisible root has rows or columns.
    return parent.isValid() ? 0 : int(m_hits.size());
}

int SearchResultModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString SearchResultModel::cellText(int row, int column) const
{
    const CollectorHit &hit = m_hits.at(row);
    switch (column) {
    case Department:
        // A department or office without a name is known by its code.
        return hit.deptName.isEmpty() ? hit.deptCode : hit.deptName;
    case Office:
        return hit.officeName.isEmpty() ? hit.collector.office : hit.officeName;
    case Account:
        return hit.collector.account;
    case Name:
        return hit.collector.name;
    case IdNumber:
        return hit.collector.idNumber;
    case Sex:
        return hit.collector.sexText();
    case Status:
        return hit.statusText();
    default:
        return {};
    }
}

QVariant SearchResultModel::data(const QModelIndex &index, int role) const
{
    // Guards a stale index whose row is past the current list.
    if (!index.isValid() || index.row() >= m_hits.size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
    case Qt::ToolTipRole:
        return cellText(index.row(), index.column());
    case Qt::ForegroundRole:
        // Grey text marks the whole row of a terminated collector, in every column.
        if (m_hits.at(index.row()).collector.terminated)
            return QBrush(QColor(128, 128, 128));
        return {};
    default:
        return {};
    }
}

QVariant SearchResultModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const QStringList headings{u"部门"_s, u"管理处"_s, u"账号"_s, u"姓名"_s, u"身份证"_s, u"性别"_s, u"状态"_s};
    // value() gives an empty string for a section past the headings.
    return headings.value(section);
}

void SearchResultModel::setHits(QList<CollectorHit> hits)
{
    // A reset fits the replacement of the whole list. Attached views drop their current index and
    // selection.
    beginResetModel();
    m_hits = std::move(hits);
    endResetModel();
}
