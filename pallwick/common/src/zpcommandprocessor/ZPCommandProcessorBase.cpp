/*
 * Keeps a linear undo/redo history as a list of owned commands with a pointer to the last one
 * done. Undo and redo run a command and move that pointer by one node, while storing cuts off
 * everything beyond it and appends. A null pointer stands for the place before the first command,
 * which is why redo then starts at the head of the list. Labels, menu states and the dirty state
 * are all worked out from this pointer, and each change of position ends in the virtual
 * SetMenuStrings, which a subclass can hold back.
 */
#include "pallwick/common/src/zpcommandprocessor/ZPCommandProcessorBase.h"

#include <wx/debug.h>
#include <wx/intl.h>

wxIMPLEMENT_ABSTRACT_CLASS(ZPCommandBase, wxObject);
wxIMPLEMENT_DYNAMIC_CLASS(ZPCommandProcessorBase, wxObject);

ZPCommandBase::ZPCommandBase(bool can_undo, const wxString& name)
    : m_canUndo(can_undo), m_commandName(name)
{
}

ZPCommandProcessorBase::ZPCommandProcessorBase(int max_commands)
    : m_maxNoCommands(max_commands), m_undoAccelerator("\tCtrl+Z"),
      m_redoAccelerator("\tCtrl+Y")
{
}

ZPCommandProcessorBase::~ZPCommandProcessorBase()
{
    // Not the virtual ClearCommands: a subclass is already gone here.
    ZPCommandProcessorBase::ClearCommands();
}

bool ZPCommandProcessorBase::Submit(ZPCommandBase* command, bool store)
{
    wxCHECK_MSG(command, false, "no command in ZPCommandProcessorBase::Submit");
    if (!DoCommand(*command))
    {
        // The caller must not touch the command after a false result, as it is already gone.
        delete command;
        return false;
    }
    if (store)
        Store(command);
    else
        delete command;
    return true;
}

void ZPCommandProcessorBase::remove_history_node(Node* node)
{
    // Both pointers are cleared before the node is freed so that neither dangles. With no saved
    // node left, the history counts as dirty as long as some command is current.
    if (m_lastSavedCommand == node)
        m_lastSavedCommand = nullptr;
    if (m_currentCommand == node)
        m_currentCommand = nullptr;
    m_commands.remove_node(node);
}

void ZPCommandProcessorBase::drop_redo_part()
{
    Node* node = m_currentCommand ? m_currentCommand->next : m_commands.Begin().node();
    while (node)
    {
        // The successor is read first because the node is freed before the loop moves on.
        Node* next = node->next;
        delete node->value;
        remove_history_node(node);
        node = next;
    }
}

void ZPCommandProcessorBase::Store(ZPCommandBase* command)
{
    wxCHECK_RET(command, "no command in ZPCommandProcessorBase::Store");
    drop_redo_part();
    // With a maximum of 3 and 3 commands stored, the oldest goes and the count stays 3. The check
    // for an empty list matters for a maximum of 0, where the newest command is still kept.
    if (m_maxNoCommands >= 0 && m_commands.Count() >= m_maxNoCommands && !m_commands.is_empty())
    {
        Node* first = m_commands.Begin().node();
        delete first->value;
        remove_history_node(first);
    }
    m_currentCommand = m_commands.AddTail(command);
    SetMenuStrings();
}

bool ZPCommandProcessorBase::Undo()
{
    ZPCommandBase* command = GetCurrentCommand();
    // A command that cannot be undone or whose undo fails leaves the position as it was, so the
    // same command stays current.
    if (!command || !command->CanUndo() || !UndoCommand(*command))
        return false;
    m_currentCommand = m_currentCommand->previous;
    SetMenuStrings();
    return true;
}

bool ZPCommandProcessorBase::Redo()
{
    Node* redo = m_currentCommand ? m_currentCommand->next : m_commands.Begin().node();
    // The position moves only after the command succeeded; a failed redo can be tried again from
    // the same place.
    if (!redo || !DoCommand(*redo->value))
        return false;
    m_currentCommand = redo;
    SetMenuStrings();
    return true;
}

bool ZPCommandProcessorBase::CanUndo() const
{
    ZPCommandBase* command = GetCurrentCommand();
    return command && command->CanUndo();
}

bool ZPCommandProcessorBase::CanRedo() const
{
    return m_currentCommand ? m_currentCommand->next != nullptr : !m_commands.is_empty();
}

void ZPCommandProcessorBase::Initialize()
{
    m_currentCommand = m_commands.Last().node();
    SetMenuStrings();
}

void ZPCommandProcessorBase::SetMenuStrings()
{
    if (m_editMenuHook)
        m_editMenuHook->update_undo_redo(GetUndoMenuLabel(), CanUndo(), GetRedoMenuLabel(),
                                         CanRedo());
}

void ZPCommandProcessorBase::ClearCommands()
{
    // The list holds bare pointers, so the commands are deleted here before the nodes are dropped.
    for (Node* node = m_commands.Begin().node(); node; node = node->next)
        delete node->value;
    m_commands.Empty();
    m_currentCommand = nullptr;
    m_lastSavedCommand = nullptr;
}

bool ZPCommandProcessorBase::IsDirty() const
{
    // Positions are compared, not contents: saving at command 2 and undoing to command 1 makes the
    // history dirty, and redoing command 2 makes it clean again. An empty history is never dirty.
    return !m_commands.is_empty() && m_lastSavedCommand != m_currentCommand;
}

static wxString command_label(const ZPCommandBase* command)
{
    wxString name = command->GetName();
    return name.empty() ? wxString(_("Unnamed command")) : name;
}

wxString ZPCommandProcessorBase::GetUndoMenuLabel() const
{
    const ZPCommandBase* command = GetCurrentCommand();
    if (!command)
        return _("&Undo") + m_undoAccelerator;
    if (command->CanUndo())
        return _("&Undo ") + command_label(command) + m_undoAccelerator;
    // Unlike a history without current command, this names the command that blocks the undo; a
    // command called Paste gives "Can't &Undo Paste" and the accelerator.
    return _("Can't &Undo ") + command_label(command) + m_undoAccelerator;
}

wxString ZPCommandProcessorBase::GetRedoMenuLabel() const
{
    // The same choice of node as in Redo, so the label names the command that Redo would run.
    Node* redo = m_currentCommand ? m_currentCommand->next : m_commands.Begin().node();
    if (!redo)
        return _("&Redo") + m_redoAccelerator;
    return _("&Redo ") + command_label(redo->value) + m_redoAccelerator;
}
