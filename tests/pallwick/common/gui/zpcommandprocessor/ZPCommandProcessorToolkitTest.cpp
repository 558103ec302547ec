// ZPCommandProcessor against the toolkit's wxCommandProcessor: the same sequence without
// transactions gives the same CanUndo, CanRedo and IsDirty after every step.
#include "pallwick/common/gui/zpcommandprocessor/ZPEditMenuHook.h"
#include "pallwick/common/src/zpcommandprocessor/ZPCommandProcessor.h"

#include <gtest/gtest.h>
#include <string>
#include <wx/cmdproc.h>
#include <wx/menu.h>

namespace
{
// Command for the toolkit's processor. Do and Undo both succeed, so differences between the two
// processors can come only from how they keep their history.
template <class Base>
class CountingCommand : public Base
{
public:
    CountingCommand(bool can_undo, const char* name) : Base(can_undo, name) {}
    bool Do() override { return true; }
    bool Undo() override { return true; }
};

// Counterpart for the processor under test, with the same constant results.
class OwnCommand : public ZPCommandBase
{
public:
    OwnCommand(bool can_undo, const char* name) : ZPCommandBase(can_undo, name) {}
    bool Do() override { return true; }
    bool Undo() override { return true; }
};

// The three answers taken from a processor after a step.
struct Observed
{
    bool can_undo, can_redo, dirty;
    bool operator==(const Observed&) const = default;
};

// Upper case stands for true: undo possible, no redo, dirty gives "UrD". A failed comparison then
// shows at once which of the three differs.
std::string describe(const Observed& o)
{
    return std::string(o.can_undo ? "U" : "u") + (o.can_redo ? "R" : "r") + (o.dirty ? "D" : "d");
}
} // namespace

// Drives both processors through the same letters and compares them after each one, so a failure
// names the sequence and the first step at which they part.
TEST(ZPCommandProcessorToolkitTest, SameStatesAsTheToolkitProcessor)
{
    // s submit, n submit a command that cannot be undone, u undo, r redo, m mark as saved,
    // c clear, i initialize.
    const char* sequences[] = {
        "sssuurrr", "msumsr", "ssmuurr", "sumus", "snuusr", "ssucsm", "suui", "mssuusms",
        "uurr", "ssuuuusrrr",
    };
    for (const char* sequence : sequences)
    {
        SCOPED_TRACE(sequence);
        // A fresh pair for each sequence, so no history carries over.
        wxCommandProcessor toolkit;
        ZPCommandProcessor own;
        int step = 0;
        for (const char* p = sequence; *p; ++p, ++step)
        {
            switch (*p)
            {
            case 's':
            case 'n':
                // Each processor gets its own command object, as the toolkit's takes ownership of
                // what is submitted. The letter decides can_undo: 's' passes true, 'n' false.
                toolkit.Submit(new CountingCommand<wxCommand>(*p == 's', "c"));
                own.Submit(new OwnCommand(*p == 's', "c"));
                break;
            case 'u':
                // The return values are compared as well, which covers undoing with nothing to
                // undo, as in "uurr".
                EXPECT_EQ(toolkit.Undo(), own.Undo()) << step;
                break;
            case 'r':
                EXPECT_EQ(toolkit.Redo(), own.Redo()) << step;
                break;
            case 'm':
                toolkit.MarkAsSaved();
                own.MarkAsSaved();
                break;
            case 'c':
                toolkit.ClearCommands();
                own.ClearCommands();
                break;
            case 'i':
                toolkit.Initialize();
                own.Initialize();
                break;
            }
            // Read after every letter, also after those that only mark, clear or initialize.
            const Observed expected{toolkit.CanUndo(), toolkit.CanRedo(), toolkit.IsDirty()};
            const Observed got{own.CanUndo(), own.CanRedo(), own.IsDirty()};
            EXPECT_EQ(describe(got), describe(expected)) << "after step " << step;
            // The labels contain the command's name, so this also checks which command each
            // processor considers next.
            EXPECT_EQ(own.GetUndoMenuLabel(), toolkit.GetUndoMenuLabel()) << step;
            EXPECT_EQ(own.GetRedoMenuLabel(), toolkit.GetRedoMenuLabel()) << step;
        }
    }
}

// Follows the labels and enabled states of the Undo and Redo items through a submit, a transaction
// and an undo.
TEST(ZPCommandProcessorToolkitTest, EditMenuFollowsTheHistory)
{
    // Declared before the hook and the processor, so it is destroyed after both.
    wxMenu menu;
    menu.Append(wxID_UNDO, "Undo");
    menu.Append(wxID_REDO, "Redo");
    ZPEditMenuHook hook(&menu);
    ZPCommandProcessor processor;
    processor.set_edit_menu_hook(&hook);

    processor.Submit(new OwnCommand(true, "Type"));
    // The hook replaces the whole label: command name and shortcut are added to the plain "Undo".
    EXPECT_EQ(menu.FindItem(wxID_UNDO)->GetItemLabel(), "&Undo Type\tCtrl+Z");
    EXPECT_TRUE(menu.IsEnabled(wxID_UNDO));
    EXPECT_FALSE(menu.IsEnabled(wxID_REDO));

    // The transaction's list is stored before the transaction opens; then the menu stays
    // silent until the outermost commit.
    processor.StartTransaction();
    EXPECT_EQ(menu.FindItem(wxID_UNDO)->GetItemLabel(), "&Undo Unnamed command\tCtrl+Z");
    // A label that no update would produce. If it is still there after the submit, the menu was
    // not touched inside the transaction.
    menu.FindItem(wxID_UNDO)->SetItemLabel("marker");
    processor.Submit(new OwnCommand(true, "Paste"));
    EXPECT_EQ(menu.FindItem(wxID_UNDO)->GetItemLabel(), "marker");
    processor.CommitTransaction();
    // The label names the transaction as a whole, not the "Paste" inside it.
    EXPECT_EQ(menu.FindItem(wxID_UNDO)->GetItemLabel(), "&Undo Unnamed command\tCtrl+Z");

    // A single undo takes back the transaction as one entry, which then appears under Redo with
    // the same name.
    processor.Undo();
    EXPECT_TRUE(menu.IsEnabled(wxID_REDO));
    EXPECT_EQ(menu.FindItem(wxID_REDO)->GetItemLabel(), "&Redo Unnamed command\tCtrl+Y");
    // Detaches the hook before the locals are destroyed.
    processor.set_edit_menu_hook(nullptr);
}
