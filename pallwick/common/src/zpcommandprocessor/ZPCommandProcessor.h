// ZPCommandProcessor: a document's undo/redo history with nested transactions; wxCommandList,
// the composite command of one transaction; ZPCommand, the base of the system's undoable
// commands.
#pragma once

#include "pallwick/common/src/zpcommandprocessor/ZPCommandProcessorBase.h"

#include <cstdint>

class ZPDocument;

// The base of the system's undoable commands. `done` tells the first Do after construction
// (0) from a later one (a redo): commands whose change was already made when they were
// created only set it in their first Do.
class ZPCommand : public ZPCommandBase
{
public:
    explicit ZPCommand(bool can_undo) : ZPCommandBase(can_undo) {}

    std::int32_t done = 0;

private:
    wxDECLARE_ABSTRACT_CLASS(ZPCommand);
};

// The commands stored during one transaction, in order, owned by the list; one undo or redo
// step takes back or replays them all. `current` is the last command of the list that is
// done (null when none is).
class wxCommandList : public ZPCommandBase
{
public:
    // Nested in `parent` (null for an outermost transaction).
    explicit wxCommandList(wxCommandList* parent = nullptr);
    // Deletes every command of the list.
    ~wxCommandList() override;

    // Runs the commands from the first; each success makes the command current. At the first
    // failure the list undoes what it did and fails.
    bool Do() override;
    // Undoes from the current command backwards, moving current to the previous one (null
    // after the first). At the first failure it stops, current staying on the failed command.
    bool Undo() override;
    // True when every command can be undone (an empty list can).
    bool CanUndo() const override;

    bool is_nested() const { return parent != nullptr; }

    ZPCommandProcessorBase::CommandList commands;
    ZPCommandProcessorBase::Node* current = nullptr;
    wxCommandList* parent;

private:
    wxDECLARE_DYNAMIC_CLASS(wxCommandList);
};

// The toolkit-like history with an unlimited count, where every command stored between the
// start and the end of a transaction goes into that transaction's wxCommandList. An outermost
// list lies in the history, a nested one in its parent's commands. While any transaction is
// open the menu strings are not refreshed and the document is not told its dirty state.
// Misuse (commit or rollback without transaction, inconsistent nesting) is reported to the
// toolkit's assertion handler and changes nothing. Main thread only.
class ZPCommandProcessor : public ZPCommandProcessorBase
{
public:
    ZPCommandProcessor();

    // Into the innermost open transaction (as its current command), else the history.
    void Store(ZPCommandBase* command) override;
    // Commits every open transaction, then undoes the current command.
    bool Undo() override;
    // Nothing while a transaction is open; else the base, then the document's
    // `document_was_updated` (IsDirty) when a document is set.
    void SetMenuStrings() override;
    // Deletes the history and forgets the open transactions; then SetMenuStrings.
    void ClearCommands() override;

    // Opens a transaction nested in the innermost open one (or in the history).
    virtual void StartTransaction();
    // Closes the innermost transaction, keeping its commands as one step; an empty one is
    // rolled back instead so that it leaves no trace.
    virtual void CommitTransaction();
    // Closes the innermost transaction, undoing its commands and deleting its list.
    virtual void RollbackTransaction();
    virtual bool IsTransactionStarted() const { return transaction_level != 0; }
    // Commits the innermost open transaction, if any, then starts one.
    virtual void RestartTransaction();
    void MarkAsSaved() override { ZPCommandProcessorBase::MarkAsSaved(); }

    // ClearCommands; the documents call it when they reload or reset their content.
    void clear_all() { ClearCommands(); }

    // The document told by SetMenuStrings; not owned, null by default.
    ZPDocument* document = nullptr;
    std::int32_t transaction_level = 0;
    // The innermost open transaction; not owned (it lies in the history or its parent).
    wxCommandList* last_command_list = nullptr;

private:
    wxDECLARE_DYNAMIC_CLASS(ZPCommandProcessor);
};
