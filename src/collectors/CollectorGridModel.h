#pragma once

#include "collectors/Collector.h"

#include <QAbstractTableModel>
#include <QList>

// The collector grid's rows: index, account, name, identity number, sex,
// password, the two blue action cells and the hidden ID. The heading row is
// the view's header; the model holds only collector rows, so the grid's row
// count (heading included) is rowCount() + 1. Cells are made when painted,
// so a long roster costs one small record per collector.
class CollectorGridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { Index, Account, Name, IdNumber, Sex, Password, StatusAction, ResetAction, Id, ColumnCount };
    static constexpr Column lastDataColumn = Password; // the action cells follow

    // The grid's stored column layout: heading texts and alignment marks.
    static const QString &layoutString();
    static QStringList headings();

    explicit CollectorGridModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void setCollectors(QList<Collector> rows);
    void clear();
    const Collector &collector(int row) const { return m_rows.at(row); }
    // The rows as the grid shows them: filtered and sorted.
    const QList<Collector> &collectors() const { return m_rows; }
    // Every collector of the listed office, whatever the filter hides.
    const QList<Collector> &allCollectors() const { return m_all; }
    int activeCount() const;

    // The grid's own filter: only active collectors, and only those whose
    // account, name or identity number contains `text`. Empty shows all.
    void setFilter(bool onlyActive, const QString &text);
    bool onlyActive() const { return m_onlyActive; }
    // Applies the filter again, after a row changed (a terminate hides it).
    void refilter();
    QString filterText() const { return m_filterText; }

    // The text of a cell as the grid shows it.
    QString cellText(int row, int column) const;
    static QString columnText(const Collector &collector, int column);

    // A terminate (with its moment and operator) or a restore of one row.
    void setTerminated(int row, bool terminated, const QDateTime &when = {}, const QString &byWhom = {});
    void setPassword(int row, const QString &password);

    // Sorting by 账号, 姓名, 身份证 or 性别: a second call on the same column
    // reverses the order. Later fills keep it; 序 numbers rows top to bottom.
    static bool isSortable(int column);
    void sortBy(int column);
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }
    // The row of a collector by ID, -1 when not listed.
    int rowOf(qint64 id) const;

    // Why a terminated collector is: "已终止：yyyy-MM-dd HH:mm，操作员 name";
    // empty for an active one.
    QString terminationNote(int row) const;

signals:
    // The office's totals may have changed (a fill, a terminate, a restore).
    void totalsChanged();

private:
    void applySort();
    void applyFilter();
    bool passesFilter(const Collector &c) const;
    Collector *inAll(qint64 id);

    QList<Collector> m_all;  // the listed office, sorted
    QList<Collector> m_rows; // what the grid shows
    bool m_onlyActive = false;
    QString m_filterText;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};
