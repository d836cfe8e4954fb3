#include "collectors/CollectorGridModel.h"

#include <QBrush>
#include <QColor>

using namespace Qt::StringLiterals;

const QString &CollectorGridModel::layoutString()
{
    static const QString layout =
        u"<序   |<账号        |<姓名            |<身份证                                  |<性别  |<口令                                                |^操作  |^操作        |"_s;
    return layout;
}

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

QString CollectorGridModel::cellText(int row, int column) const
{
    const Collector &c = m_rows.at(row);
    switch (column) {
    case Index:
        return QString::number(row + 1);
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

QVariant CollectorGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return cellText(index.row(), column);
    case Qt::ForegroundRole:
        if (column == StatusAction || column == ResetAction)
            return QBrush(QColor(0, 0, 255));
        return {};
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
    if (role == Qt::DisplayRole)
        return headings().value(section).trimmed();
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    return {};
}

void CollectorGridModel::setCollectors(QList<Collector> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void CollectorGridModel::clear()
{
    setCollectors({});
}

void CollectorGridModel::setTerminated(int row, bool terminated)
{
    m_rows[row].terminated = terminated;
    const QModelIndex cell = index(row, StatusAction);
    emit dataChanged(cell, cell);
}

void CollectorGridModel::setPassword(int row, const QString &password)
{
    m_rows[row].password = password;
    m_rows[row].passwordIsNull = password.isEmpty();
    const QModelIndex cell = index(row, Password);
    emit dataChanged(cell, cell);
}
