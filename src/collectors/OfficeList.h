#pragma once

#include "collectors/Collector.h"

#include <QListWidget>

#include <optional>

// The list of a department's offices. Each entry keeps its code and name as
// data; the caption ("code name") is for the eye only. It reports a choice
// once per gesture: a click (press and release, even when the press already
// moved the selection), or a keyboard move.
class OfficeList : public QListWidget
{
    Q_OBJECT
public:
    explicit OfficeList(QWidget *parent = nullptr);

    // Replaces the entries; none is chosen afterwards.
    void setOffices(const QList<CodeAndName> &offices);
    // The chosen office, none when nothing is chosen.
    std::optional<CodeAndName> chosenOffice() const;
    // The row of the office with this code; -1 when it is not listed.
    int rowOf(const QString &code) const;

signals:
    void officeChosen();

protected:
    bool viewportEvent(QEvent *event) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
                                                         const QEvent *event = nullptr) const override;

private:
    void selectionMoved();
    void clicked();

    static constexpr int CodeRole = Qt::UserRole;
    static constexpr int NameRole = Qt::UserRole + 1;

    bool m_filling = false;
    bool m_pressed = false;
    bool m_changedByPress = false;
    bool m_releasing = false;
    bool m_clickedInRelease = false;
};
