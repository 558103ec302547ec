// The menus of actions read back from real wxGTK menus: kinds, labels, separators, check
// marks, enabled states, submenus, and the selection menu's calls of its controller.
#include "pallwick/common/gui/trees/ZPActionsMenu.h"

#include "tests/pallwick/common/src/trees/ManagedTreeTestSupport.h"

#include <gtest/gtest.h>
#include <wx/menu.h>

#include <memory>
#include <string>
#include <vector>

using namespace managed_test;

namespace
{
using Commands = ZPTreeController::Commands;

// Builds wxMenu objects from command trees and compares them as single lines of text. In the first
// test SEntry rows pass through add into a tree, build_actions_menu makes the menu, and describe
// flattens it for the comparison. In the second, a fake view supplies the selected nodes and a
// fake controller supplies the commands, while build_selection_menu asks both and merges the
// offers. The recorded controller calls show who was asked and in which order. Menus that the
// builders create belong to the caller and are held in unique_ptr.
struct SEntry
{
    int id;
    double order;
    const char* label;
    const char* second;
    bool check = false;
    bool radio = false;
    bool mark = false;
    bool enabled = true;
    const char* bitmap = "";
};

// Returns the iterator of the new node so that a caller can hang children below it, which is how
// the Copy submenu is made.
Commands::Iterator add(Commands& tree, const Commands::Iterator& parent, const SEntry& entry)
{
    SZPCommand command(entry.id, entry.order);
    command.label = ZubDescStr(entry.label);
    command.selection_label = ZubDescStr(entry.second);
    command.check_entry = entry.check;
    command.radio_entry = entry.radio;
    command.check_mark = entry.mark;
    command.enabled = entry.enabled;
    command.bitmap = ZubDescStr(entry.bitmap);
    return tree.AddNode(parent, command);
}

// One line per item: kind, label, marks; submenus indented in brackets.
std::string describe(const wxMenu& menu)
{
    std::string out;
    for (size_t i = 0; i < menu.GetMenuItemCount(); ++i)
    {
        const wxMenuItem* item = menu.FindItemByPosition(i);
        if (!out.empty())
            out += " | ";
        // Separators take no suffixes, so the loop moves on before the label and state checks.
        if (item->IsSeparator())
        {
            out += "---";
            continue;
        }
        out += item->GetItemLabelText().utf8_string();
        // A check item shows its state while a radio item shows only its kind. The Hide row, a
        // check entry that is unmarked and disabled, reads "Hide [ ] off".
        if (item->IsCheck())
            out += item->IsChecked() ? " [x]" : " [ ]";
        if (item->IsRadio())
            out += " (o)";
        if (!item->IsEnabled())
            out += " off";
        // No expected text contains "bmp" or "help", so an item that gained either would fail its
        // comparison. That includes Show and Left, whose rows do name a bitmap.
        if (item->GetBitmap().IsOk())
            out += " bmp";
        if (!item->GetHelp().empty())
            out += " help";
        // Recursion puts a submenu's own line in brackets, as in "Copy [Here | --- | There off]".
        if (item->GetSubMenu())
            out += " [" + describe(*item->GetSubMenu()) + "]";
    }
    return out;
}
} // namespace

TEST(ActionsMenu, CommandTreesBecomeMenus)
{
    // Childless rows with id -1 turn into separators, and the -1 row with children turns into a
    // submenu. The neighbouring separators of order 2 and 3 collapse into one while the leading
    // one stays, so eight top-level rows give seven items.
    Commands commands;
    add(commands, commands.Root(), {-1, 0, "", ""});
    add(commands, commands.Root(), {10, 1, "Open", "Open all"});
    add(commands, commands.Root(), {-1, 2, "", ""});
    add(commands, commands.Root(), {-1, 3, "", ""});
    add(commands, commands.Root(), {11, 4, "Show", "Show all", true, false, true, true, "x"});
    add(commands, commands.Root(), {12, 5, "Hide", "Hide all", true, false, false, false});
    add(commands, commands.Root(), {13, 6, "Left", "Left all", false, true, false, true, "x"});
    const auto sub = add(commands, commands.Root(), {-1, 7, "Copy", "Copy all"});
    add(commands, sub, {14, 1, "Here", "Here all"});
    add(commands, sub, {-1, 2, "", ""});
    add(commands, sub, {15, 3, "There", "There all", false, false, false, false});

    struct SCase
    {
        bool several;
        const char* menu;
    };
    const SCase cases[] = {
        {false, "--- | Open | --- | Show [x] | Hide [ ] off | Left (o) | Copy [Here | --- | "
                "There off]"},
        {true, "--- | Open all | --- | Show all [x] | Hide all [ ] off | Left all (o) | "
               "Copy all [Here all | --- | There all off]"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.several);
        std::unique_ptr<wxMenu> menu(build_actions_menu(commands, c.several));
        EXPECT_EQ(c.menu, describe(*menu));
        // Position 0 holds the leading separator, so Open is at 1 and must carry its command id
        // under either label.
        EXPECT_EQ(10, menu->FindItemByPosition(1)->GetId());
    }

    // A given menu is filled and returned.
    wxMenu given;
    given.Append(99, "First");
    // The result is the stack object itself, so it must not go into a unique_ptr like the others.
    // "First" plus the seven built items makes the eight counted next.
    EXPECT_EQ(&given, build_actions_menu(commands, false, &given));
    EXPECT_EQ(8u, given.GetMenuItemCount());

    Commands none;
    for (bool several : {false, true})
    {
        // An empty tree still gives one plain item, whose text depends on `several`. It counts as
        // enabled, since describe would otherwise add "off".
        std::unique_ptr<wxMenu> menu(build_actions_menu(none, several));
        EXPECT_EQ(several ? "No common action available" : "No action available",
                  describe(*menu));
        EXPECT_EQ(wxITEM_NORMAL, menu->FindItemByPosition(0)->GetKind());
    }
}

namespace
{
// Offers "Open" for every item, "Item <name>" for each, and "Compare" for the selection;
// records its calls.
class MenuController : public ZPTreeController
{
public:
    void get_item_popup_menu(const SCContext&, Item item, Commands& commands) const override
    {
        const std::string name = item.IsEnd() ? "null" : name_of(item->object);
        // The call is noted before the silent check, so a controller that offers nothing still
        // shows that it was asked.
        calls.push_back("item " + name);
        if (silent)
            return;
        add(commands, commands.Root(), {1, 1, "Open", "Open"});
        const std::string label = "Item " + name;
        add(commands, commands.Root(), {2, 2, label.c_str(), label.c_str()});
    }
    void get_selection_popup_menu(const SCContext&, const Selection& selection,
                                  Commands& commands) const override
    {
        calls.push_back("selection " + std::to_string(selection.Count()));
        if (!silent)
            add(commands, commands.Root(), {3, 3, "Compare", "Compare"});
    }
    bool silent = false;
    // Mutable because the overridden menu methods are const.
    mutable std::vector<std::string> calls;
};

class SelectedView : public ZPGuiObjectManagement::Events
{
public:
    void get_selection(CZUBList<SObjectListSelectionItem>& out) const override
    {
        for (_CZUBTreeID_tag* node : nodes)
            out.AddTail(SObjectListSelectionItem{node, false});
    }
    std::vector<_CZUBTreeID_tag*> nodes;
};
} // namespace

TEST_F(ManagedTree, SelectionMenuMergesWhatTheControllerOffers)
{
    child(top, "a", false);
    child(top, "b", false);
    configure();
    SelectedView view;
    // The selection lists b before a, and the controller is asked in that order, with the whole
    // selection last. In the menu the equal Open offers become one entry. The two Item entries
    // share id 2 and order 2 but differ in label, so both stay, with a before b.
    view.nodes = {Management::id_of(node("b")), Management::id_of(node("a"))};
    ZPGuiObjectManagement::SUsageContext usage;
    usage.listener = &view;
    MenuController controller;
    std::unique_ptr<wxMenu> menu(build_selection_menu(&management, &controller, usage));
    EXPECT_EQ((std::vector<std::string>{"item b", "item a", "selection 2"}), controller.calls);
    EXPECT_EQ("Open | Item a | Item b | Compare", describe(*menu));

    struct SCase
    {
        bool with_items;
        const char* menu;
    };
    // With nothing offered, the text depends on the selection: one selected item gives the
    // "common" wording, an empty selection the other.
    for (const SCase& c : {SCase{true, "No common action available"},
                           SCase{false, "No action available"}})
    {
        SCOPED_TRACE(c.menu);
        controller.silent = true;
        controller.calls.clear();
        view.nodes.clear();
        if (c.with_items)
            view.nodes.push_back(Management::id_of(node("a")));
        menu.reset(build_selection_menu(&management, &controller, usage));
        EXPECT_EQ(c.menu, describe(*menu));
        // One selected item means an item call plus the selection call, so 2. An empty selection
        // leaves only the selection call, so 1.
        EXPECT_EQ(c.with_items ? 2u : 1u, controller.calls.size());
    }

    // Without a listener the selection is empty.
    ZPGuiObjectManagement::SUsageContext no_view;
    controller.silent = false;
    controller.calls.clear();
    // The controller is still asked about the empty selection, and its Compare offer alone fills
    // the menu.
    menu.reset(build_selection_menu(&management, &controller, no_view));
    EXPECT_EQ((std::vector<std::string>{"selection 0"}), controller.calls);
    EXPECT_EQ("Compare", describe(*menu));
}
