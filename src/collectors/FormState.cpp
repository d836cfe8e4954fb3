/*
 * Keeps the form's mode and whether 新增 is enabled while idle, and derives the whole Controls value
 * from those two fields. Transitions only set the fields, so the form can rebuild every caption
 * and enabled flag from controls() alone.
 */
#include "collectors/FormState.h"

using namespace Qt::StringLiterals;

FormState::Controls FormState::controls() const
{
    Controls c;
    c.editorVisible = m_mode == Mode::Adding || m_mode == Mode::Editing;
    c.resetVisible = m_mode == Mode::Resetting;
    c.addCaption = m_mode == Mode::Adding ? u"取消新增"_s : u"新增"_s;
    switch (m_mode) {
    case Mode::Idle:
        // After formLoaded, add stays disabled here until collectorsListed, startAdding or a
        // closed panel sets the flag.
        c.addEnabled = m_addEnabledWhenIdle;
        c.gridEnabled = true;
        c.choicesEnabled = true;
        break;
    case Mode::Adding:
        c.addEnabled = true;
        c.choicesEnabled = true;
        break;
    case Mode::Editing:
    // Both keep the Controls defaults, so add, grid and choices are disabled while a panel is
    // open.
    case Mode::Resetting:
        break;
    }
    return c;
}

void FormState::formLoaded()
{
    m_mode = Mode::Idle;
    m_addEnabledWhenIdle = false;
}

void FormState::collectorsListed()
{
    m_addEnabledWhenIdle = true;
}

void FormState::startAdding()
{
    m_mode = Mode::Adding;
    m_addEnabledWhenIdle = true;
}

void FormState::cancelAdding()
{
    m_mode = Mode::Idle;
}

void FormState::startEditing()
{
    m_mode = Mode::Editing;
}

void FormState::startResetting()
{
    m_mode = Mode::Resetting;
}

void FormState::closeEditor()
{
    m_mode = Mode::Idle;
    m_addEnabledWhenIdle = true;
}

void FormState::closeReset()
{
    m_mode = Mode::Idle;
    m_addEnabledWhenIdle = true;
}
