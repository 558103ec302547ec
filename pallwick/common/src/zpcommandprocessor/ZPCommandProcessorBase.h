// ZPCommandBase and ZPCommandProcessorBase: the undoable command and the undo/redo history,
// with the interface and the semantics of the toolkit's wxCommand and wxCommandProcessor.
// The toolkit keeps those two in its GUI library, and documents and command-line runs link
// wxWidgets base only, so the framework has its own headless pair.
#pragma once

#include "Zub/zublib/core/CZUBList.h"

#include <wx/object.h>
#include <wx/string.h>

// One command able to perform and take back itself. Subclasses give `Do` and `Undo`
// (true on success). Main thread only.
class ZPCommandBase : public wxObject
{
public:
    explicit ZPCommandBase(bool can_undo = false, const wxString& name = wxString());
    ~ZPCommandBase() override = default;

    virtual bool Do() = 0;
    virtual bool Undo() = 0;
    virtual bool CanUndo() const { return m_canUndo; }
    virtual wxString GetName() const { return m_commandName; }

protected:
    bool m_canUndo;
    wxString m_commandName;

private:
    wxDECLARE_ABSTRACT_CLASS(ZPCommandBase);
};

// What the GUI layer connects to keep the texts and states of its Undo and Redo menu items;
// not owned by the processor, it must outlive the connection.
class IZPEditMenuHook
{
public:
    // The labels come with the processor's accelerators appended.
    virtual void update_undo_redo(const wxString& undo_label, bool can_undo,
                                  const wxString& redo_label, bool can_redo) = 0;

protected:
    ~IZPEditMenuHook() = default;
};

// The history of commands: an ordered list that owns its commands, the current command (the
// last one done; none when everything was undone) and the command current at the last save.
// Storing a command drops every command after the current one first. With a maximum count
// (-1: unlimited) the oldest command goes when the list is full. Main thread only.
class ZPCommandProcessorBase : public wxObject
{
public:
    using CommandList = CZUBList<ZPCommandBase*>;
    using Node = CommandList::Node;

    explicit ZPCommandProcessorBase(int max_commands = -1);
    // Deletes the history's commands.
    ~ZPCommandProcessorBase() override;

    // Runs `command` (DoCommand) and, on success, stores it, or deletes it when `store` is
    // false. A failed command is deleted and false returned. The processor takes ownership
    // either way; a null command is refused (assertion) and false.
    virtual bool Submit(ZPCommandBase* command, bool store = true);
    // Appends `command` (owned from now on) as the current command without running it.
    virtual void Store(ZPCommandBase* command);
    // Takes back the current command when it can be undone; its predecessor becomes current.
    virtual bool Undo();
    // Runs the command after the current one (the first one when none is current) again.
    virtual bool Redo();
    virtual bool CanUndo() const;
    virtual bool CanRedo() const;
    // The last command becomes current; the menu strings are refreshed.
    virtual void Initialize();
    // Gives the edit-menu hook, when connected, the undo and redo labels and states.
    virtual void SetMenuStrings();
    // Deletes every command; no current and no saved command.
    virtual void ClearCommands();
    // True when the current command is not the one current at the last save.
    virtual bool IsDirty() const;
    // The current command becomes the command of the last save.
    virtual void MarkAsSaved() { m_lastSavedCommand = m_currentCommand; }

    // "&Undo <name>" (or "Can't &Undo <name>", or "&Undo" without current command) followed
    // by the undo accelerator; Redo likewise for the command that Redo would run.
    wxString GetUndoMenuLabel() const;
    wxString GetRedoMenuLabel() const;
    const wxString& GetUndoAccelerator() const { return m_undoAccelerator; }
    const wxString& GetRedoAccelerator() const { return m_redoAccelerator; }
    void SetUndoAccelerator(const wxString& accel) { m_undoAccelerator = accel; }
    void SetRedoAccelerator(const wxString& accel) { m_redoAccelerator = accel; }

    // Connects the GUI layer's edit menu (null disconnects).
    void set_edit_menu_hook(IZPEditMenuHook* hook) { m_editMenuHook = hook; }
    IZPEditMenuHook* get_edit_menu_hook() const { return m_editMenuHook; }

    CommandList& GetCommands() { return m_commands; }
    const CommandList& GetCommands() const { return m_commands; }
    ZPCommandBase* GetCurrentCommand() const
    {
        return m_currentCommand ? m_currentCommand->value : nullptr;
    }
    int GetMaxCommands() const { return m_maxNoCommands; }

protected:
    // The processor runs and takes back commands through these two, so that a subclass can
    // wrap them.
    virtual bool DoCommand(ZPCommandBase& command) { return command.Do(); }
    virtual bool UndoCommand(ZPCommandBase& command) { return command.Undo(); }

    // Deletes the commands after the current one (all of them when none is current).
    void drop_redo_part();
    // Unlinks and frees `node` (its command is not deleted), forgetting it as the saved one.
    void remove_history_node(Node* node);

    int m_maxNoCommands;
    CommandList m_commands;
    Node* m_currentCommand = nullptr;
    Node* m_lastSavedCommand = nullptr;
    wxString m_undoAccelerator;
    wxString m_redoAccelerator;
    IZPEditMenuHook* m_editMenuHook = nullptr;

private:
    ZPCommandProcessorBase(const ZPCommandProcessorBase&) = delete;
    ZPCommandProcessorBase& operator=(const ZPCommandProcessorBase&) = delete;

    wxDECLARE_DYNAMIC_CLASS(ZPCommandProcessorBase);
};
