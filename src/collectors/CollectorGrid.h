#pragma once

#include <QTableView>

#include <functional>

class CollectorGridModel;

// The collector grid: a heading row, the index column drawn like a heading,
// blue action cells and the hidden ID column. Clicks and double clicks are
// reported with the cell; Enter acts as a click and F2 as a double click
// for keyboard users. Tab leaves the grid for the next control; the arrow
// keys move within it. A click on the heading of 账号, 姓名, 身份证 or 性别
// sorts by it; Ctrl+C copies.
class CollectorGrid : public QTableView
{
    Q_OBJECT
public:
    explicit CollectorGrid(CollectorGridModel *model, QWidget *parent = nullptr);

    // Rows including the heading row.
    int gridRowCount() const;

    // Makes a collector row current at `column` and highlights it from the
    // index column to the password column.
    void highlightRow(int row, int column = 0);

    // The selected cells (or the current one) as tab-separated text, rows on
    // lines of their own, as spreadsheets paste it.
    QString selectedText() const;

    // Runs a change that resets the rows (a sort, a filter) and keeps the
    // same collector current and highlighted when it is still listed.
    void keepingCurrentCollector(const std::function<void()> &change);

signals:
    void cellClicked(int row, int column);
    void cellDoubleClicked(int row, int column);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void sizeColumnsToHeadings();
    void markRow(int row);

    CollectorGridModel *m_model;
};
