#pragma once

#include "collectors/Collector.h"

#include <QAbstractTableModel>
#include <QList>

// The rows of the collector search: department, office, account, name,
// identity number, sex and status. Terminated collectors are shown in grey.
class SearchResultModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { Department, Office, Account, Name, IdNumber, Sex, Status, ColumnCount };

    explicit SearchResultModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void setHits(QList<CollectorHit> hits);
    const CollectorHit &hit(int row) const { return m_hits.at(row); }
    const QList<CollectorHit> &hits() const { return m_hits; }
    QString cellText(int row, int column) const;

private:
    QList<CollectorHit> m_hits;
};
