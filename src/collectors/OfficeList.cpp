#include "collectors/OfficeList.h"

#include "collectors/ListEntry.h"

#include <QEvent>

OfficeList::OfficeList(QWidget *parent)
    : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QListWidget::itemSelectionChanged, this, &OfficeList::selectionMoved);
    connect(this, &QListWidget::itemClicked, this, &OfficeList::clicked);
}

void OfficeList::setOffices(const QList<CodeAndName> &offices)
{
    m_filling = true;
    clear();
    for (const CodeAndName &office : offices) {
        auto *item = new QListWidgetItem(ListEntry::text(office.code, office.name), this);
        item->setData(CodeRole, office.code);
        item->setData(NameRole, office.name);
    }
    setCurrentRow(-1);
    m_filling = false;
}

std::optional<CodeAndName> OfficeList::chosenOffice() const
{
    const QListWidgetItem *item = currentItem();
    if (!item || !item->isSelected())
        return std::nullopt;
    return CodeAndName{item->data(CodeRole).toString(), item->data(NameRole).toString()};
}

int OfficeList::rowOf(const QString &code) const
{
    for (int row = 0; row < count(); ++row) {
        if (item(row)->data(CodeRole).toString() == code)
            return row;
    }
    return -1;
}

void OfficeList::selectionMoved()
{
    // A selection that went away (the list refilled, say) chooses nothing.
    if (m_filling || selectedItems().isEmpty())
        return;
    if (m_pressed) {
        m_changedByPress = true;
        return;
    }
    emit officeChosen();
}

void OfficeList::clicked()
{
    // A click is reported from inside the release that ends it: the release
    // decides, once, below.
    if (m_releasing) {
        m_clickedInRelease = true;
        return;
    }
    emit officeChosen();
}

bool OfficeList::viewportEvent(QEvent *event)
{
    // A mouse press changes the selection before the button is released; the
    // office is chosen once, when the release ends the gesture, whether the
    // press moved the selection, the release reported a click, or both.
    const bool press = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
    const bool release = event->type() == QEvent::MouseButtonRelease;
    if (press) {
        m_pressed = true;
        m_changedByPress = false;
    }
    if (release) {
        m_releasing = true;
        m_clickedInRelease = false;
    }
    const bool handled = QListWidget::viewportEvent(event);
    if (release) {
        m_releasing = false;
        m_pressed = false;
        const bool chosen = m_changedByPress || m_clickedInRelease;
        m_changedByPress = false;
        m_clickedInRelease = false;
        if (chosen)
            emit officeChosen();
    }
    return handled;
}

QItemSelectionModel::SelectionFlags OfficeList::selectionCommand(const QModelIndex &index, const QEvent *event) const
{
    QItemSelectionModel::SelectionFlags flags = QListWidget::selectionCommand(index, event);
    // A single-choice list cannot be emptied by a click: Ctrl+click on the
    // chosen office keeps it chosen, as a plain click would.
    if (flags.testFlag(QItemSelectionModel::Deselect) || flags.testFlag(QItemSelectionModel::Toggle))
        flags = QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
    return flags;
}
