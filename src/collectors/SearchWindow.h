#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;
class QTableView;
class CollectorQueries;
class SearchResultModel;

// 查找收费员: finds collectors by account, name or identity number over the
// offices the user may see, and hands the chosen one on. Meant as a child
// window of the main window's workspace.
class SearchWindow : public QWidget
{
    Q_OBJECT
public:
    // `allDepartments`: the user holds the special right and may see every
    // department; otherwise only `deptCode`'s offices are searched.
    SearchWindow(CollectorQueries *queries, bool allDepartments, const QString &deptCode, QWidget *parent = nullptr);

    // A different user or post: the next search runs afresh.
    void setScope(bool allDepartments, const QString &deptCode);

    QLineEdit *searchEdit() const { return m_edit; }
    QTableView *resultView() const { return m_view; }
    SearchResultModel *results() const { return m_model; }
    QLabel *statusLine() const { return m_status; }

    // A text this long starts a search while typing; a shorter one on Enter.
    static constexpr int charactersToSearch = 3;

public slots:
    // Searches for the text in the box unless that text was the last one
    // searched for.
    void search();

signals:
    void collectorChosen(const QString &deptCode, const QString &officeCode, qint64 collectorId);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void textChanged(const QString &text);
    void choose(int row);

    CollectorQueries *m_queries;
    bool m_allDepartments;
    QString m_deptCode;
    QString m_lastSearched; // trimmed; null when nothing is shown
    QString m_lastStatus;   // what the status line said of it
    QLineEdit *m_edit;
    QTableView *m_view;
    SearchResultModel *m_model;
    QLabel *m_status;
};
