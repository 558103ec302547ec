/*
 * Distributes keyboard shortcuts over menu items, toolbar tips and an optional accelerator table.
 * The user's bindings are first resolved to command identifiers, then the dictionaries' default
 * keys are assigned except those the user bound, and then the user's own keys follow. An item that
 * receives a shortcut is removed from the caller's map, so what is left at the end has none and is
 * cleared. The maps are therefore used up by a call and must be filled anew for the next one.
 */
#include "pallwick/common/gui/services/NQMenuAccelerators.h"

#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/core/ZubTranslate.h"

#include <new>
#include <vector>
#include <wx/aui/auibar.h>
#include <wx/log.h>
#include <wx/menuitem.h>

namespace
{

const char bad_shortcut_message[] = "bad shortcut string $0 in fnUpdateMenuAcceletators";

// A text in UTF-8, the encoding of dictionary keys and of the toolkit's conversion.
ZubDescStr utf8(const ZubDescStr& text)
{
    return text.to_system(false);
}

wxString wx_from_utf8(const ZubDescStr& text)
{
    return wxString::FromUTF8(reinterpret_cast<const char*>(text.get_data()),
                              text.get_byte_length());
}

// Hands each accelerator to the toolbar, then to the menu, else to the table's entries
// (null when no table is wanted).
class AcceleratorAssigner
{
public:
    AcceleratorAssigner(NQMenuItemsById& menu_items, NQToolBarItemsById& toolbar_items,
                        std::vector<wxAcceleratorEntry>* entries)
        : m_menu_items(menu_items), m_toolbar_items(toolbar_items), m_entries(entries)
    {
    }

    // `text` in UTF-8; throws 1090 when it is not an accelerator.
    void assign(int id, const ZubDescStr& text)
    {
        // The entry starts with the command identifier only; parsing fills in the modifier flags
        // and the key.
        wxAcceleratorEntry entry(0, 0, id);
        if (!fnParseShortcut(wx_from_utf8(text), entry))
            throw ZubError(1090, zub_translate(bad_shortcut_message), text);
        fnApplyShortcutToToolBarItem(id, entry, m_toolbar_items);
        // A key goes to the table only when no menu item takes it. With "Ctrl+S;F2" for one
        // command, the menu item gets Ctrl+S and leaves the map, so F2 finds no item and becomes a
        // table entry, or is dropped when no table is wanted.
        if (fnApplyShortcutToMenuItem(id, entry, m_menu_items) || !m_entries)
            return;
        try
        {
            m_entries->push_back(entry);
        }
        catch (const std::bad_alloc&)
        {
            ZubError::clear_thread_description();
            throw ZubError(1024);
        }
    }

private:
    NQMenuItemsById& m_menu_items;
    NQToolBarItemsById& m_toolbar_items;
    std::vector<wxAcceleratorEntry>* m_entries;
};

// The identifier the user's binding names: the first dictionary that knows the name, then
// `names`; -1 for none and for an empty name.
int bound_command(const SNQKeyboardShortcut& shortcut,
                  const CZUBList<const NQMacroCommandDictionary*>& dictionaries,
                  const NQCommandIdsByName* names)
{
    if (shortcut.macro_name.is_empty())
        return -1;
    const ZubDescStr name = utf8(shortcut.macro_name);
    for (auto it = dictionaries.Begin(); it != dictionaries.End(); ++it)
    {
        const int id = (*it)->get_command_id(name);
        // A dictionary that does not know the name answers -1, and the search goes on with the
        // next one.
        if (id != -1)
            return id;
    }
    if (names)
    {
        const auto found = names->Find(name);
        if (found != names->End())
            return *found;
    }
    return -1;
}

// The non-empty pieces of a ";"-separated list, each a UTF-8 text of its own.
template <class Visit>
void for_each_piece(const ZubDescStr& list, Visit visit)
{
    const ZubDescStr bytes = utf8(list);
    const char* data = reinterpret_cast<const char*>(bytes.get_data());
    const std::size_t size = bytes.get_byte_length();
    std::size_t start = 0;
    // For "F5;;Ctrl+R" (10 bytes) the pieces are bytes 0 to 1 and 4 to 9; the empty one at 3 is
    // passed over, and start = 11 ends the loop. Scanning bytes is enough, as ";" never occurs
    // inside a multi-byte UTF-8 character. Blanks around a piece are kept.
    while (start <= size)
    {
        std::size_t end = start;
        while (end < size && data[end] != ';')
            ++end;
        if (end > start)
            visit(ZubDescStr(data + start, end - start, ZubEnc::utf8));
        start = end + 1;
    }
}

} // namespace

bool fnParseShortcut(const wxString& text, wxAcceleratorEntry& entry)
{
    // The parser's complaints are the caller's error to report.
    wxLogNull quiet;
    // The tab puts the text where a menu label carries its accelerator, as in "Save\tCtrl+S",
    // which is the form the parser reads.
    return entry.FromString(wxS("\t") + text);
}

wxString fnAppendShortcutToLabel(const wxString& label, const wxString& shortcut)
{
    wxString shown = shortcut;
#ifdef __WXOSX__
    // "Ctrl" is the Command key there.
    shown.Replace(wxS("Ctrl"), wxS("Cmd"));
#endif
    // Everything from the first " (" on counts as an earlier suffix, so repeated calls replace it:
    // "Save (Ctrl+S)" with F2 becomes "Save (F2)". An empty shortcut just removes it.
    const int suffix = label.Find(wxS(" ("));
    wxString base = suffix == wxNOT_FOUND ? label : label.Left(static_cast<size_t>(suffix));
    base.Trim(true);
    if (shown.empty())
        return base;
    // Joined rather than formatted: "%s" would stop at a NUL inside the label.
    return base + wxS(" (") + shown + wxS(")");
}

void fnSetToolBarItemShortcut(wxAuiToolBarItem* item, const wxString& shortcut)
{
    if (!item)
        return;
    item->SetShortHelp(fnAppendShortcutToLabel(item->GetShortHelp(), shortcut));
}

void fnApplyShortcutToToolBarItem(int id, const wxAcceleratorEntry& entry,
                                  NQToolBarItemsById& toolbar_items)
{
    const auto it = toolbar_items.Find(id);
    if (it == toolbar_items.End())
        return;
    fnSetToolBarItemShortcut(it->first, entry.ToString());
    // With the entry gone, a second shortcut of the same command cannot replace the one shown in
    // the tip.
    toolbar_items.Remove(id);
}

bool fnApplyShortcutToMenuItem(int id, const wxAcceleratorEntry& entry, NQMenuItemsById& menu_items)
{
    const auto it = menu_items.Find(id);
    // A null item counts as no item, so the caller puts the key in the table instead.
    if (it == menu_items.End() || !*it)
        return false;
    // SetAccel takes a pointer to a non-const entry, hence the copy.
    wxAcceleratorEntry copy(entry);
    (*it)->SetAccel(&copy);
    menu_items.Remove(id);
    return true;
}

void fnUpdateMenuAcceletators(NQMenuItemsById& menu_items, NQToolBarItemsById& toolbar_items,
                              const CZUBList<const NQMacroCommandDictionary*>& dictionaries,
                              const CZUBList<SNQKeyboardShortcut>& shortcuts,
                              const NQCommandIdsByName* names, wxAcceleratorTable* table)
{
    std::vector<wxAcceleratorEntry> entries;
    if (table)
    {
        // This is an estimate, one key per user binding and per command. A command with several
        // keys can exceed it, so adding an entry may still allocate and has its own handling of
        // that failure.
        std::size_t expected = static_cast<std::size_t>(shortcuts.Count());
        for (auto it = dictionaries.Begin(); it != dictionaries.End(); ++it)
            expected += static_cast<std::size_t>((*it)->by_id().Count());
        try
        {
            entries.reserve(expected);
        }
        catch (const std::bad_alloc&)
        {
            ZubError::clear_thread_description();
            throw ZubError(1024);
        }
    }
    AcceleratorAssigner assigner(menu_items, toolbar_items, table ? &entries : nullptr);

    // Key text -> bound command; every key the user bound is withheld from the defaults.
    NQCommandIdsByName bound(-1);
    for (auto it = shortcuts.Begin(); it != shortcuts.End(); ++it)
    {
        const int id = bound_command(*it, dictionaries, names);
        // An identifier of -1 is stored too, so a key bound to an unknown name is still withheld
        // from the defaults. When the user lists the same key twice, the later binding wins.
        bound[utf8(it->keys)] = id;
    }

    for (auto dictionary = dictionaries.Begin(); dictionary != dictionaries.End(); ++dictionary)
    {
        const NQMacroCommandDictionary::ById& commands = (*dictionary)->by_id();
        for (auto command = commands.Begin(); command != commands.End(); ++command)
        {
            for_each_piece(command->shortcuts,
                           [&](const ZubDescStr& piece)
                           {
                               // Both sides are UTF-8 texts here: the piece was cut from one, and
                               // the keys were converted before they were stored.
                               if (bound.Find(piece) == bound.End())
                                   assigner.assign(command->id, piece);
                           });
        }
    }
    // Runs after the defaults, so a menu item that already took a default key is gone from the
    // map, and the user's key for that command goes to the table.
    for (auto it = bound.Begin(); it != bound.End(); ++it)
        assigner.assign(*it, it.GetKey());

    // Must come after both rounds of assignment, since only then do the maps hold just the items
    // without a shortcut.
    for (auto it = menu_items.Begin(); it != menu_items.End(); ++it)
    {
        if (*it)
            (*it)->SetAccel(nullptr);
    }
    for (auto it = toolbar_items.Begin(); it != toolbar_items.End(); ++it)
        fnSetToolBarItemShortcut(it->first, wxString());

    // Written last, so an error thrown for a bad shortcut leaves the caller's table as it was,
    // although items served before it have already changed. The table copies the entries, so the
    // local vector may go.
    if (table)
        *table = wxAcceleratorTable(static_cast<int>(entries.size()), entries.data());
}
