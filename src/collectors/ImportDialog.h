#pragma once

#include "collectors/CollectorStore.h"
#include "collectors/ImportRoster.h"

#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;
class QStandardItemModel;
class QTableView;

// "导入收费员": the clerk pastes rows or opens a file, fixes or leaves out
// rows, and imports them into the office it names. The rows, their checks
// and the import live in ImportRoster; this shows them.
class ImportDialog : public QDialog
{
    Q_OBJECT
public:
    // The grid's columns; 序 carries the row's check box.
    enum Column { Sequence, Name, IdNumber, Sex, Password, Result, Account, ColumnCount };

    ImportDialog(CollectorStore &store, const CodeAndName &office, QWidget *parent = nullptr);

    void pasteClicked();    // 粘贴, Ctrl+V
    void openFileClicked(); // 打开文件…
    void importClicked();   // 导入 N 名
    void exportClicked();   // 导出 (after the import)

    // Replaces the list with a paste's text or a file; a problem is shown.
    bool loadText(const QString &text);
    bool loadFile(const QString &path);

    // Where 打开文件… reads and 导出 writes: the user is asked unless a
    // chooser is set (tests).
    void setFileChooser(std::function<QString()> chooser) { m_chooseFile = std::move(chooser); }
    void setExportPathChooser(std::function<QString()> chooser) { m_chooseExportPath = std::move(chooser); }

    const ImportRoster &roster() const { return m_roster; }
    QStandardItemModel *model() const { return m_model; }
    QTableView *grid() const { return m_grid; }

signals:
    // Some collectors were added: the form lists the office again.
    void collectorsAdded();

private:
    bool load(const ImportTable &table);
    bool mayReplaceList() const;
    void fillGrid();
    void showVerdicts();
    void showOutcome();
    void cellChanged(int row, int column);
    void updateButtons();

    CollectorStore &m_store;
    CodeAndName m_office;
    ImportRoster m_roster;
    bool m_filling = false;
    std::function<QString()> m_chooseFile;
    std::function<QString()> m_chooseExportPath;

    QLabel *m_officeLabel = nullptr;
    QTableView *m_grid = nullptr;
    QStandardItemModel *m_model = nullptr;
    QPushButton *m_paste = nullptr;
    QPushButton *m_openFile = nullptr;
    QPushButton *m_import = nullptr;
    QPushButton *m_export = nullptr;
    QPushButton *m_close = nullptr;
};
