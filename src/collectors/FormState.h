#pragma once

#include <QString>

// The collector form's states and what each one enables. The form applies
// `controls()` after every transition, so the rules live here only.
class FormState
{
public:
    enum class Mode { Idle, Adding, Editing, Resetting };

    struct Controls
    {
        bool editorVisible = false;
        bool resetVisible = false;
        QString addCaption; // Command1
        bool addEnabled = false;
        bool gridEnabled = false;
        bool choicesEnabled = false; // Combo1 and List1
        bool operator==(const Controls &) const = default;
    };

    Mode mode() const { return m_mode; }
    Controls controls() const;
    bool isAdding() const { return m_mode == Mode::Adding; }

    void formLoaded();       // Idle, "新增" disabled
    void collectorsListed(); // "新增" becomes enabled; the mode stays
    void startAdding();      // the add action, or an office without collectors
    void cancelAdding();     // "取消新增" with collectors in the grid
    void startEditing();     // double click on a collector
    void startResetting();   // "重置口令" of an active collector
    void closeEditor();      // close image, "关闭", or a successful save
    void closeReset();       // close image, "关闭", or a successful reset

private:
    Mode m_mode = Mode::Idle;
    bool m_addEnabledWhenIdle = false;
};
