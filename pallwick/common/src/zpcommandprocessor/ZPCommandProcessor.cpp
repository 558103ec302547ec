/*
 * Lets a group of stored commands be undone and redone as one step by placing composite command
 * lists in the undo history. Starting a transaction stores a new list the way any command is
 * stored, so the outermost list lands in the history and a nested one in its parent; from then on
 * the level and the innermost-list pointer must move together. Committing steps out to the parent
 * and keeps the list, while a rollback undoes, unlinks and deletes it. Once a transaction is open,
 * menu and document updates wait until the level is back at zero.
 */
#include "pallwick/common/src/zpcommandprocessor/ZPCommandProcessor.h"

#include "pallwick/common/src/zpcommandprocessor/ZPDocument.h"

#include <wx/debug.h>

wxIMPLEMENT_ABSTRACT_CLASS(ZPCommand, ZPCommandBase);
wxIMPLEMENT_DYNAMIC_CLASS(wxCommandList, ZPCommandBase);
wxIMPLEMENT_DYNAMIC_CLASS(ZPCommandProcessor, ZPCommandProcessorBase);

// --- wxCommandList ---

wxCommandList::wxCommandList(wxCommandList* parent_list)
    : ZPCommandBase(true), parent(parent_list)
{
}

wxCommandList::~wxCommandList()
{
    for (auto* node = commands.Begin().node(); node; node = node->next)
        delete node->value;
}

bool wxCommandList::Do()
{
    for (auto* node = commands.Begin().node(); node; node = node->next)
    {
        if (!node->value->Do())
        {
            // `current` still marks the last success here, so the failed command itself is not
            // undone. With A and B done and C failing, B is undone first, then A.
            Undo();
            return false;
        }
        current = node;
    }
    return true;
}

bool wxCommandList::Undo()
{
    while (current)
    {
        if (!current->value->Undo())
            return false;
        current = current->previous;
    }
    return true;
}

bool wxCommandList::CanUndo() const
{
    for (auto* node = commands.Begin().node(); node; node = node->next)
        if (!node->value->CanUndo())
            return false;
    return true;
}

// --- ZPCommandProcessor ---

namespace
{
// The misuse reports go to the toolkit's assertion handler with these exact texts.
void report_no_transaction()
{
    wxOnAssert(__FILE__, __LINE__, __func__, "transaction_level!=0", "No transaction opened");
}

// The node of `list` holding `command`, searched from the end (where transactions lie).
ZPCommandProcessorBase::Node* find_from_end(const ZPCommandProcessorBase::CommandList& list,
                                            const ZPCommandBase* command)
{
    for (auto* node = list.Last().node(); node; node = node->previous)
        if (node->value == command)
            return node;
    return nullptr;
}
} // namespace

ZPCommandProcessor::ZPCommandProcessor() : ZPCommandProcessorBase(-1) {}

void ZPCommandProcessor::Store(ZPCommandBase* command)
{
    if (transaction_level == 0)
    {
        // The outermost transaction list also takes this way, because its level is raised only
        // after it is stored; the base then drops the redo part.
        ZPCommandProcessorBase::Store(command);
        return;
    }
    wxCHECK_RET(command, "no command in ZPCommandProcessor::Store");
    // The command counts as already done, so a later undo of the list begins with it.
    last_command_list->current = last_command_list->commands.AddTail(command);
}

bool ZPCommandProcessor::Undo()
{
    // An undo during open transactions closes them all first, so that the base takes back the
    // whole outermost list rather than part of it.
    while (transaction_level != 0)
    {
        const std::int32_t before = transaction_level;
        CommitTransaction();
        if (transaction_level == before)
            break; // an inconsistency was reported; do not spin
    }
    return ZPCommandProcessorBase::Undo();
}

void ZPCommandProcessor::SetMenuStrings()
{
    if (transaction_level != 0)
        return;
    ZPCommandProcessorBase::SetMenuStrings();
    if (document)
        document->document_was_updated(IsDirty());
}

void ZPCommandProcessor::ClearCommands()
{
    ZPCommandProcessorBase::ClearCommands();
    last_command_list = nullptr;
    // The lists were just deleted with the history, so the pointer to them must go too, and
    // SetMenuStrings would return at once if the level were not zero.
    transaction_level = 0;
    SetMenuStrings();
}

void ZPCommandProcessor::StartTransaction()
{
    auto* list = new wxCommandList(last_command_list);
    // Storing must come before the two updates below: Store still has to see the old level and the
    // parent as the innermost list, or the new list would be added to itself.
    Store(list);
    ++transaction_level;
    last_command_list = list;
}

void ZPCommandProcessor::CommitTransaction()
{
    if (transaction_level == 0)
    {
        report_no_transaction();
        return;
    }
    if (last_command_list->commands.is_empty())
    {
        // The rollback lowers the level itself, so this branch must not do it as well.
        RollbackTransaction();
        return;
    }
    --transaction_level;
    last_command_list = last_command_list->parent;
    SetMenuStrings();
}

void ZPCommandProcessor::RollbackTransaction()
{
    if (transaction_level == 0)
    {
        report_no_transaction();
        return;
    }
    wxCommandList* list = last_command_list;
    // Level 1 has to go with a list without parent, and a higher level with a nested one; a
    // mismatch returns before anything is touched.
    if ((transaction_level == 1) != !list->is_nested())
    {
        wxOnAssert(__FILE__, __LINE__, __func__,
                   "(transaction_level==1) == !last_command_list->is_nested()",
                   "inconsistency between nesting and transaction level");
        return;
    }
    --transaction_level;
    // A failed undo leaves the rest done; the list goes all the same.
    list->Undo();
    if (wxCommandList* parent = list->parent)
    {
        if (Node* node = find_from_end(parent->commands, list))
        {
            if (parent->current == node)
                parent->current = node->previous;
            parent->commands.remove_node(node);
        }
        parent->current = parent->commands.Last().node();
        last_command_list = parent;
    }
    else
    {
        if (Node* node = find_from_end(m_commands, list))
            remove_history_node(node);
        // Storing the list had cut off the redo part, so the last command left is the one that was
        // current before the transaction, or null in an empty history.
        m_currentCommand = m_commands.Last().node();
        last_command_list = nullptr;
    }
    // The list goes only after it is unlinked, since its destructor also deletes the commands it
    // holds.
    delete list;
    SetMenuStrings();
}

void ZPCommandProcessor::RestartTransaction()
{
    if (transaction_level != 0)
        CommitTransaction();
    StartTransaction();
}
