// Menu accelerators, toolbar tooltips and accelerator tables from command defaults and the
// user's key bindings, on real wxGTK menus and AUI toolbars; the menu indexes.
#include "pallwick/common/gui/services/NQMenuAccelerators.h"

#include "Zub/zublib/core/ZubError.h"

#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>
#include <wx/aui/auibar.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

namespace
{

// The length is passed explicitly, so the text does not end at the first NUL.
ZubDescStr u8(const std::string& text)
{
    return ZubDescStr(text.data(), text.size(), ZubEnc::utf8);
}

// The converted string is held in a local, so its bytes stay alive while they are copied out.
std::string str(const ZubDescStr& text)
{
    const ZubDescStr bytes = text.to_system(false);
    return std::string(reinterpret_cast<const char*>(bytes.get_data()), bytes.get_byte_length());
}

// Builds one command default. shortcuts may hold several keys separated by semicolons, as in
// "F7;Alt+DOWN", and their order matters: the first usable one goes to the menu item.
SNQMacroCommandInfo command(int id, const char* name, const char* shortcuts)
{
    SNQMacroCommandInfo info;
    info.id = id;
    info.name = ZubDescStr(name);
    info.shortcuts = ZubDescStr(shortcuts);
    return info;
}

// Parses through the function under test. A text that does not parse is reported as a failure with
// the text itself, and the entry is returned all the same.
wxAcceleratorEntry accel(const char* text)
{
    wxAcceleratorEntry entry;
    EXPECT_TRUE(fnParseShortcut(text, entry)) << text;
    return entry;
}

// The localised text form of an accelerator, as tooltips show it.
std::string shown(const char* text)
{
    return accel(text).ToString().utf8_string();
}

// Makes the event that pressing the shortcut would produce, so a table can be queried without a
// keyboard or a shown window.
wxKeyEvent key_event(const char* text)
{
    const wxAcceleratorEntry entry = accel(text);
    wxKeyEvent event(wxEVT_KEY_DOWN);
    // The key code has no setter on wxKeyEvent, so the public member is written directly; the
    // modifiers do have setters.
    event.m_keyCode = entry.GetKeyCode();
    event.SetControlDown((entry.GetFlags() & wxACCEL_CTRL) != 0);
    event.SetAltDown((entry.GetFlags() & wxACCEL_ALT) != 0);
    event.SetShiftDown((entry.GetFlags() & wxACCEL_SHIFT) != 0);
    return event;
}

// The command the table gives the key: -2 when it holds no entry for it.
int table_command(const wxAcceleratorTable& table, const char* text)
{
    const wxAcceleratorEntry* entry = table.GetEntry(key_event(text));
    // -2 stays distinct from -1, the command that a table holds for a key deliberately bound to
    // nothing.
    return entry ? entry->GetCommand() : -2;
}

// The menu item's accelerator as text, "" for none.
std::string item_accel(wxMenuItem* item)
{
    // GetAccel returns a new entry that the caller owns, or null when the item has no accelerator;
    // hence the delete below.
    wxAcceleratorEntry* entry = item->GetAccel();
    if (!entry)
        return "";
    // The raw form is not localised and uses the toolkit's spelling: "Alt+DOWN" in a command
    // default reads back as "Alt+Down".
    const std::string text = entry->ToRawString().utf8_string();
    delete entry;
    return text;
}

enum : int
{
    id_open = 101,
    id_save = 102,
    id_recent = 103,
    id_next = 104,
    id_close = 105,
    // No menu item or tool has this identifier, so its keys can go only to the accelerator table.
    id_tidy_macro = 8400,
};

// A frame with a File menu (Open, Save, a separator, a submenu "Recent" holding "First"),
// an Edit menu (Next difference), a toolbar with Save and Next difference, and a panel that
// takes the keyboard focus.
class MenuFrame : public testing::Test
{
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "menus", wxPoint(0, 0), wxSize(400, 300));
        auto* file = new wxMenu;
        file->Append(id_open, "&Open...");
        // Save starts with an accelerator that no command default uses. Tests can then tell a
        // cleared item ("") from one never reached ("Ctrl+Q").
        file->Append(id_save, "&Save\tCtrl+Q");
        file->AppendSeparator();
        auto* recent = new wxMenu;
        recent->Append(id_recent, "First");
        file->AppendSubMenu(recent, "&Recent");
        file->Append(id_close, "Close");
        auto* edit = new wxMenu;
        edit->Append(id_next, "&Next difference");
        bar = new wxMenuBar;
        bar->Append(file, "&File");
        bar->Append(edit, "&Edit");
        // The frame takes ownership of the bar, and the bar of its menus, so destroying the frame
        // frees them all.
        frame->SetMenuBar(bar);

        toolbar = new wxAuiToolBar(frame, wxID_ANY);
        // The tooltip starts with an outdated suffix, which an update must replace or remove.
        toolbar->AddTool(id_save, "Save", wxBitmap(16, 16), "Save (Old+X)");
        toolbar->AddTool(id_next, "Next", wxBitmap(16, 16), "Next difference");
        toolbar->Realize();
        panel = new wxPanel(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS);

        // Comes last because the dictionaries store pointers to the finished menu items and tools.
        index();
    }

    void TearDown() override
    {
        // Destroy only queues a top-level window for deletion; yielding then handles pending
        // events before the next test builds its own frame.
        frame->Destroy();
        wxYield();
    }

    // Fills the item dictionaries again (the update consumes them).
    void index()
    {
        // An update removes only the entries it served, so the leftovers are cleared before
        // everything is indexed again.
        menu_items.Empty();
        toolbar_items.Empty();
        fnIndexMenuBarItems(bar, menu_items);
        for (int id : {id_save, id_next})
            toolbar_items[id] = SAuiToolBarItemInToolBar{toolbar->FindTool(id), toolbar};
    }

    // Turns plain vectors into the lists the update takes and keeps their order, which decides
    // results: an earlier dictionary wins a menu item, a later binding wins a key.
    void update(const std::vector<const NQMacroCommandDictionary*>& dictionaries,
                const std::vector<std::pair<std::string, std::string>>& bindings,
                const NQCommandIdsByName* names, wxAcceleratorTable* table)
    {
        CZUBList<const NQMacroCommandDictionary*> list;
        for (const NQMacroCommandDictionary* d : dictionaries)
            list.AddTail(d);
        CZUBList<SNQKeyboardShortcut> shortcuts;
        for (const auto& [name, keys] : bindings)
            shortcuts.AddTail(SNQKeyboardShortcut{u8(name), u8(keys)});
        fnUpdateMenuAcceletators(menu_items, toolbar_items, list, shortcuts, names, table);
    }

    wxMenuItem* item(int id) { return bar->FindItem(id); }
    std::string tooltip(int id) { return toolbar->FindTool(id)->GetShortHelp().utf8_string(); }

    wxFrame* frame = nullptr;
    wxMenuBar* bar = nullptr;
    wxAuiToolBar* toolbar = nullptr;
    wxPanel* panel = nullptr;
    // The null is the value given for identifiers that are not in the dictionary.
    NQMenuItemsById menu_items{nullptr};
    NQToolBarItemsById toolbar_items;
};

} // namespace

TEST(NQMenuAccelerators, AppendShortcutToLabel)
{
    // A suffix that starts with a space and a parenthesis is cut, closed or not, as are trailing
    // blanks; then the shortcut is added unless it is empty. "Save(x)" has no space before its
    // parenthesis, so it stays whole and becomes "Save(x) (F2)".
    struct Case
    {
        const char *label, *shortcut, *expected;
    } cases[] = {
        {"Save", "Ctrl+S", "Save (Ctrl+S)"},
        {"Save (Ctrl+S)", "", "Save"},
        {"Compare (old) ", "Ctrl+Shift+C", "Compare (Ctrl+Shift+C)"},
        {" (x", "Ctrl+Shift+C", " (Ctrl+Shift+C)"},
        {"Save  ", "", "Save"},
        {"Save(x)", "F2", "Save(x) (F2)"},
        {"", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, fnAppendShortcutToLabel(c.label, c.shortcut).utf8_string())
            << c.label << " + " << c.shortcut;
    // A NUL inside the label is kept.
    EXPECT_EQ(wxString("a\0b (F2)", 8), fnAppendShortcutToLabel(wxString("a\0b", 3), "F2"));
}

TEST(NQMenuAccelerators, ParseShortcut)
{
    struct Case
    {
        const char* text;
        int flags, key;
    } good[] = {
        {"Ctrl+S", wxACCEL_CTRL, 'S'},
        {"F12", 0, WXK_F12},
        {"Ctrl+Shift+S", wxACCEL_CTRL | wxACCEL_SHIFT, 'S'},
        {"Shift+F12", wxACCEL_SHIFT, WXK_F12},
        {"Alt+DOWN", wxACCEL_ALT, WXK_DOWN},
        {"Ctrl+KP_1", wxACCEL_CTRL, WXK_NUMPAD1},
        {"Ctrl+,", wxACCEL_CTRL, ','},
    };
    for (const Case& c : good)
    {
        // The command starts at 77 to show that parsing sets the flags and the key but leaves the
        // command alone.
        wxAcceleratorEntry entry(0, 0, 77);
        ASSERT_TRUE(fnParseShortcut(c.text, entry)) << c.text;
        EXPECT_EQ(c.flags, entry.GetFlags()) << c.text;
        EXPECT_EQ(c.key, entry.GetKeyCode()) << c.text;
        EXPECT_EQ(77, entry.GetCommand()) << c.text;
    }
    // Refused are an empty or blank text, an unknown key name with or without a modifier, and a
    // modifier with no key after it.
    for (const char* bad : {"", "Ctrl+Nonsense", "Ctrl+", "Nonsense", " "})
    {
        wxAcceleratorEntry entry;
        EXPECT_FALSE(fnParseShortcut(bad, entry)) << "'" << bad << "'";
    }
}

TEST_F(MenuFrame, IndexesSkipSeparatorsAndSubmenuItems)
{
    // The five are Open, Save, First, Next difference and Close. The separator and the "Recent"
    // item that opens the submenu are left out, while the item inside the submenu counts.
    EXPECT_EQ(5, menu_items.Count());
    for (int id : {id_open, id_save, id_recent, id_next, id_close})
        EXPECT_EQ(item(id), menu_items[id]) << id;

    NQMenuPathsById paths{wxString()};
    fnIndexMenuBarPaths(bar, paths, " / ");
    EXPECT_EQ(5, paths.Count());
    // Paths use the bare label: "&Save\tCtrl+Q" loses its mnemonic mark and its accelerator.
    EXPECT_EQ("File / Save", paths[id_save]);
    EXPECT_EQ("File / Open...", paths[id_open]);
    EXPECT_EQ("File / Recent / First", paths[id_recent]);
    EXPECT_EQ("Edit / Next difference", paths[id_next]);

    // A later item of the same identifier replaces an earlier one.
    wxMenu extra;
    extra.Append(id_open, "Open again");
    wxMenuItem* again = extra.FindItem(id_open);
    // Indexing adds to what the dictionary already holds, so menus can be indexed one after
    // another.
    fnIndexMenuItems(&extra, menu_items);
    EXPECT_EQ(again, menu_items[id_open]);
    fnIndexMenuPaths("Extra", &extra, paths, ">");
    EXPECT_EQ("Extra>Open again", paths[id_open]);
}

TEST_F(MenuFrame, DefaultsGoToMenuToolbarAndTable)
{
    // The first key, F7, becomes the menu item's accelerator; Alt+DOWN is left over and goes to
    // the table.
    const SNQMacroCommandInfo table_entries[] = {command(id_next, "goto_next_diff", "F7;Alt+DOWN")};
    NQMacroCommandDictionary commands(table_entries, 1);
    wxAcceleratorTable table;
    update({&commands}, {}, nullptr, &table);

    EXPECT_EQ("F7", item_accel(item(id_next)));
    EXPECT_EQ("Next difference (" + shown("F7") + ")", tooltip(id_next));
    EXPECT_EQ("Next difference (F7)", tooltip(id_next)); // the test locale's form
    EXPECT_EQ(id_next, table_command(table, "Alt+DOWN"));
    // A key given to a menu item is not repeated in the table.
    EXPECT_EQ(-2, table_command(table, "F7"));
    // Items nothing reached lose their accelerator and their tooltip's suffix.
    EXPECT_EQ("", item_accel(item(id_save)));
    EXPECT_EQ("Save", tooltip(id_save));
    // Served items left the dictionaries; the others stay.
    EXPECT_EQ(menu_items.End(), menu_items.Find(id_next));
    EXPECT_NE(menu_items.End(), menu_items.Find(id_save));
    // Only the Save tool is left, because the Next tool was served together with its menu item.
    EXPECT_EQ(1, toolbar_items.Count());
}

TEST_F(MenuFrame, FirstDictionaryWinsTheMenuItemAndTheRestGoToTheTable)
{
    const SNQMacroCommandInfo main_entries[] = {command(id_save, "file_save", "Ctrl+S")};
    const SNQMacroCommandInfo common_entries[] = {command(id_save, "file_save", "Ctrl+Shift+S")};
    NQMacroCommandDictionary main(main_entries, 1), common(common_entries, 1);
    wxAcceleratorTable table;
    // The first dictionary's Ctrl+S takes the item. When the second one comes, the item is already
    // served, so Ctrl+Shift+S goes to the table for the same command.
    update({&main, &common}, {}, nullptr, &table);
    EXPECT_EQ("Ctrl+S", item_accel(item(id_save)));
    EXPECT_EQ("Save (" + shown("Ctrl+S") + ")", tooltip(id_save));
    EXPECT_EQ(id_save, table_command(table, "Ctrl+Shift+S"));
}

TEST_F(MenuFrame, KeyBoundToNothingIsWithheldAndInertInTheTable)
{
    const SNQMacroCommandInfo entries[] = {command(id_next, "goto_next_diff", "F7;Alt+DOWN")};
    NQMacroCommandDictionary commands(entries, 1);
    // Names not found yield -1, the same number the table uses for a key that runs nothing.
    NQCommandIdsByName names(-1);
    names[u8("tidy")] = id_tidy_macro;
    // An empty name and an unknown one have the same effect: F7 is taken away from the command
    // that has it by default.
    for (const char* name : {"", "no_such_command"})
    {
        // The pass before removed the served item from the dictionaries, so they are filled again.
        index();
        wxAcceleratorTable table;
        update({&commands}, {{name, "F7"}}, &names, &table);
        EXPECT_EQ(-1, table_command(table, "F7")) << name;
        // The next default still reaches the menu item; F7 reaches nothing.
        EXPECT_EQ("Alt+Down", item_accel(item(id_next))) << name;
        EXPECT_EQ("Next difference (" + shown("Alt+DOWN") + ")", tooltip(id_next)) << name;
    }
}

TEST_F(MenuFrame, ConfiguredBindings)
{
    const SNQMacroCommandInfo no_default[] = {command(id_save, "file_save", ""),
                                              command(id_open, "file_open", "")};
    const SNQMacroCommandInfo with_default[] = {command(id_save, "file_save", "Ctrl+S"),
                                                command(id_open, "file_open", "")};
    NQMacroCommandDictionary plain(no_default, 2), defaulted(with_default, 2);

    // The binding reaches the menu item when no default did.
    wxAcceleratorTable table;
    update({&plain}, {{"file_save", "Ctrl+K"}}, nullptr, &table);
    EXPECT_EQ("Ctrl+K", item_accel(item(id_save)));
    // The menu item took Ctrl+K, so the table has no entry for it.
    EXPECT_EQ(-2, table_command(table, "Ctrl+K"));

    // Otherwise it goes to the table.
    index();
    update({&defaulted}, {{"file_save", "Ctrl+K"}}, nullptr, &table);
    EXPECT_EQ("Ctrl+S", item_accel(item(id_save)));
    // The default Ctrl+S already holds the menu item, and the user's key works beside it instead
    // of replacing it.
    EXPECT_EQ(id_save, table_command(table, "Ctrl+K"));

    // A name known only to the names dictionary; the later of two equal keys decides.
    NQCommandIdsByName names(-1);
    names[u8("tidy")] = id_tidy_macro;
    index();
    // F9 is bound first to file_open and then to file_save, so Save gets it and Open gets nothing.
    // The two keys of "tidy" differ, so both count, and both land in the table because it has no
    // menu item.
    update({&plain},
           {{"tidy", "Ctrl+T"}, {"file_open", "F9"}, {"file_save", "F9"}, {"tidy", "F10"}}, &names,
           &table);
    EXPECT_EQ(id_tidy_macro, table_command(table, "Ctrl+T"));
    EXPECT_EQ(id_tidy_macro, table_command(table, "F10"));
    EXPECT_EQ("F9", item_accel(item(id_save)));
    EXPECT_EQ("", item_accel(item(id_open)));
    EXPECT_EQ(-2, table_command(table, "F9"));
}

TEST_F(MenuFrame, BadTextsThrowAndKeepUnservedItemsAndTheTable)
{
    // An entry unrelated to any command here; finding it afterwards shows that a failed update
    // left the caller's table as it was.
    const wxAcceleratorEntry kept[] = {wxAcceleratorEntry(wxACCEL_CTRL, 'W', 42)};
    const SNQMacroCommandInfo good_then_bad[] = {command(id_next, "goto_next_diff", "F7")};
    const SNQMacroCommandInfo bad[] = {command(id_open, "file_open", "F2;Ctrl+Nonsense")};
    NQMacroCommandDictionary first(good_then_bad, 1), second(bad, 1);

    // One case fails on an empty key text in a user binding, the other on a bad piece in the
    // second dictionary. In both, the first dictionary has been served by then.
    struct Case
    {
        std::vector<std::pair<std::string, std::string>> bindings;
        const NQMacroCommandDictionary* second;
        std::string text;
    } cases[] = {
        {{{"file_save", ""}}, nullptr, ""},
        {{}, &second, "Ctrl+Nonsense"},
    };
    for (const Case& c : cases)
    {
        index();
        wxAcceleratorTable table(1, kept);
        std::vector<const NQMacroCommandDictionary*> dictionaries{&first};
        if (c.second)
            dictionaries.push_back(c.second);
        try
        {
            update(dictionaries, c.bindings, nullptr, &table);
            ADD_FAILURE() << "no error for '" << c.text << "'";
        }
        catch (const ZubError& error)
        {
            EXPECT_EQ(1090, error.code());
            // The message quotes the offending piece alone, not the whole "F2;Ctrl+Nonsense". For
            // the empty text, two spaces remain between "string" and "in".
            EXPECT_EQ("bad shortcut string " + c.text + " in fnUpdateMenuAcceletators",
                      str(ZubError::get_thread_description().message));
        }
        // Served before the failure: the new state; the rest: the previous one.
        EXPECT_EQ("F7", item_accel(item(id_next))) << c.text;
        EXPECT_EQ("Next difference (" + shown("F7") + ")", tooltip(id_next)) << c.text;
        // The step that clears items nothing reached does not run after a failure, so Save keeps
        // both its first accelerator and its outdated tooltip.
        EXPECT_EQ("Ctrl+Q", item_accel(item(id_save))) << c.text;
        EXPECT_EQ("Save (Old+X)", tooltip(id_save)) << c.text;
        EXPECT_EQ(42, table_command(table, "Ctrl+W")) << c.text;
        EXPECT_EQ(-2, table_command(table, "F7")) << c.text;
    }
    // The piece before the bad one was served.
    EXPECT_EQ("F2", item_accel(item(id_open)));
}

TEST_F(MenuFrame, ContextualMenuWithoutTable)
{
    wxMenu context;
    context.Append(id_next, "Next difference\tCtrl+J");
    context.Append(id_close, "Close\tCtrl+E");
    NQMenuItemsById items(nullptr);
    fnIndexMenuItems(&context, items);
    // A contextual menu has no tools and here no table either, so the update gets an empty
    // dictionary and a null table. Alt+DOWN, the second default, then has nowhere to go.
    NQToolBarItemsById no_toolbar;
    const SNQMacroCommandInfo entries[] = {command(id_next, "goto_next_diff", "F7;Alt+DOWN")};
    NQMacroCommandDictionary commands(entries, 1);
    CZUBList<const NQMacroCommandDictionary*> list;
    list.AddTail(&commands);
    fnUpdateMenuAcceletators(items, no_toolbar, list, CZUBList<SNQKeyboardShortcut>(), nullptr,
                             nullptr);
    EXPECT_EQ("F7", item_accel(context.FindItem(id_next)));
    // No default reaches Close, so its own Ctrl+E is removed while the label text stays.
    EXPECT_EQ("", item_accel(context.FindItem(id_close)));
    EXPECT_EQ("Close", context.FindItem(id_close)->GetItemLabel());
}

// Key presses through the toolkit: the frame's table and the menu's accelerators are two
// mechanisms on GTK; a table entry bound to -1 runs nothing.
class MenuFrameKeys : public MenuFrame
{
protected:
    void SetUp() override
    {
        MenuFrame::SetUp();
        // Menu commands arrive at the frame whether a menu accelerator or the table sent them, so
        // one handler records both.
        frame->Bind(wxEVT_MENU,
                    [this](wxCommandEvent& event) { commands.push_back(event.GetId()); });
        // Simulated keys go to the window that has the focus, so the frame must be shown and
        // raised and the panel focused before any press.
        frame->Show();
        frame->Raise();
        panel->SetFocus();
        settle();
    }

    // Lets the toolkit deliver what is pending.
    static void settle()
    {
        // Key and focus events pass through the display server and arrive late, so one yield is
        // not enough. Twenty rounds with a 10 ms pause wait at least 200 ms.
        for (int i = 0; i < 20; ++i)
        {
            wxYield();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    // Presses the key over the focused panel; the commands it ran.
    std::vector<int> press(int key, int modifiers)
    {
        // Drops the commands of earlier presses, so the result belongs to this key alone.
        commands.clear();
        wxUIActionSimulator simulator;
        // Moves the pointer 20 pixels inside the panel's corner, and settles before the key is
        // sent.
        simulator.MouseMove(panel->GetScreenRect().GetPosition() + wxPoint(20, 20));
        settle();
        simulator.Char(key, modifiers);
        settle();
        return commands;
    }

    std::vector<int> commands;
};

TEST_F(MenuFrameKeys, TableAndMenuAcceleratorsRunTheirCommandsAndUnboundKeysNothing)
{
    const SNQMacroCommandInfo entries[] = {command(id_next, "goto_next_diff", "F7;Alt+DOWN"),
                                           command(id_save, "file_save", "F8;F6")};
    NQMacroCommandDictionary dictionary(entries, 2);
    wxAcceleratorTable table;
    // F7 has an empty name and F6 an unknown one, with no names dictionary to look in. Both are
    // withheld: Next difference falls back to Alt+DOWN, and Save takes F8.
    update({&dictionary}, {{"", "F7"}, {"no_such_command", "F6"}}, nullptr, &table);
    // The update only fills the table object; its keys work once the frame has been given it.
    frame->SetAcceleratorTable(table);
    settle();

    // Alt+DOWN reaches the menu item, F8 too: the menu's own accelerators.
    EXPECT_EQ(std::vector<int>{id_next}, press(WXK_DOWN, wxMOD_ALT));
    EXPECT_EQ(std::vector<int>{id_save}, press(WXK_F8, wxMOD_NONE));
    // F7 and F6 are in the table with -1: no handler runs.
    EXPECT_EQ(std::vector<int>{}, press(WXK_F7, wxMOD_NONE));
    EXPECT_EQ(std::vector<int>{}, press(WXK_F6, wxMOD_NONE));
}

TEST_F(MenuFrameKeys, TableEntriesRunTheirCommands)
{
    // With no menu item for this command, F9 can reach the handler only through the frame's table.
    const SNQMacroCommandInfo entries[] = {command(id_tidy_macro, "tidy", "F9")};
    NQMacroCommandDictionary dictionary(entries, 1);
    wxAcceleratorTable table;
    update({&dictionary}, {}, nullptr, &table);
    frame->SetAcceleratorTable(table);
    settle();
    EXPECT_EQ(std::vector<int>{id_tidy_macro}, press(WXK_F9, wxMOD_NONE));
}
