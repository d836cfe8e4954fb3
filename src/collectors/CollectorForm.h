#pragma once

#include "collectors/CollectorQueries.h"
#include "collectors/CollectorStore.h"
#include "collectors/FormState.h"

#include <QWidget>

#include <functional>
#include <optional>

class QCheckBox;
class QLineEdit;
class QComboBox;
class QLabel;
class QPushButton;
class CollectorGrid;
class CollectorGridModel;
class EditorPanel;
class FormStatusBar;
class OfficeList;
class ResetPanel;

// The collector form: choose a department and an office, then list, add,
// edit, terminate, restore and reset the password of its fee collectors.
class CollectorForm : public QWidget
{
    Q_OBJECT
public:
    explicit CollectorForm(QWidget *parent = nullptr);

    // The load steps: status bar, special right, departments.
    void load();

    // User actions (the widgets' signals call these; tests may too).
    void departmentChosen(int index);      // Combo1
    void officeClicked();                  // List1
    void addClicked();                     // Command1
    void gridClicked(int row, int column); // a collector row's cell
    void gridDoubleClicked(int row, int column);
    void saveClicked();  // Command2
    void resetClicked(); // Command4
    void closeEditor();  // Image1, Command3
    void closeReset();   // Image2, Command6
    void exitClicked();  // Command5

    void exportClicked(); // 导出
    void importClicked(); // 导入: opens "导入收费员"
    void printClicked();  // 打印

    // Refills the grid for the selected office in ID order.
    void reloadCollectors();

    // Lists an office and makes a collector current, as a search result
    // asks; false (with a notice) when the department is not in the list.
    bool showCollector(const QString &deptCode, const QString &officeCode, qint64 collectorId);
    // The form opens on the department and office listed last (the main
    // window's form does; a bare form starts empty).
    void setRemembersPlace(bool remembers) { m_remembersPlace = remembers; }
    // Where 导出 writes: asks the user unless a chooser is set (tests).
    void setExportPathChooser(std::function<QString()> chooser) { m_exportPath = std::move(chooser); }
    // Opens the folder an export went to: the desktop's file manager unless
    // an opener is set (tests).
    void setFolderOpener(std::function<void(const QString &)> opener) { m_openFolder = std::move(opener); }

    bool allDepartments() const { return m_allDepartments; }
    const FormState &state() const { return m_state; }
    CollectorGridModel *gridModel() const { return m_model; }
    CollectorGrid *grid() const { return m_grid; }
    EditorPanel *editor() const { return m_editor; }
    ResetPanel *resetPanel() const { return m_reset; }
    FormStatusBar *statusBar() const { return m_statusBar; }
    CollectorStore &store() { return m_store; }

signals:
    void closeRequested();

private:
    void buildHeadingAndChoices();
    void buildGridAndButtons();
    void buildStatusBar();
    void buildPanels();
    void connectSignals();

    void applyState();
    void fillGrid(QList<Collector> rows);
    void showPanel(QWidget *panel);
    bool refuseUnstorable(const CollectorInput &input);
    bool confirmDuplicateIdNumber(const CollectorInput &input);
    void makeCurrent(int row);
    void showRowNote();
    bool chooseDepartment(const QString &code);
    bool chooseOffice(const QString &code);
    void restorePlace();
    void listOffice(const CodeAndName &office);
    // The add panel closes for another office or a search result; typed
    // input is dropped only when the user agrees. False: stay as it is.
    bool dropAddPanel();
    void selectListedOffice();
    void filterChanged();
    void updateTotals();
    bool confirmSexMatchesIdNumber(const CollectorInput &input);
    QString exportOffice(const CodeAndName &office, const QString &path);
    void listImported();
    bool writeEditor(const CollectorInput &input);
    bool relistAfterLostAnswer(qint64 currentId);
    // The code of the office chosen in the list, none when nothing is chosen.
    std::optional<QString> selectedOfficeCode() const;

    CollectorStore m_store;
    CollectorQueries m_queries;
    FormState m_state;
    bool m_allDepartments = false;
    Collector m_editing; // the row as the editor found it
    int m_resetRow = -1;
    bool m_lastWriteUncertain = false; // the last add or edit may or may not have happened
    bool m_remembersPlace = false;
    bool m_restoringPlace = false; // an empty remembered office opens no panel
    int m_listedDepartment = -1;   // the department whose offices are listed
    QString m_listedOffice;        // the office whose collectors are listed
    std::function<QString()> m_exportPath;
    std::function<void(const QString &)> m_openFolder;

    QComboBox *m_departments = nullptr;
    OfficeList *m_offices = nullptr;
    QLabel *m_officeName = nullptr;
    QLineEdit *m_filter = nullptr;
    QCheckBox *m_onlyActive = nullptr;
    CollectorGridModel *m_model = nullptr;
    CollectorGrid *m_grid = nullptr;
    QPushButton *m_add = nullptr;
    QPushButton *m_export = nullptr;
    QPushButton *m_import = nullptr;
    QPushButton *m_print = nullptr;
    QCheckBox *m_exportPassword = nullptr;
    QPushButton *m_exit = nullptr;
    FormStatusBar *m_statusBar = nullptr;
    EditorPanel *m_editor = nullptr;
    ResetPanel *m_reset = nullptr;
};
