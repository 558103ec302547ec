// Keyboard shortcuts made visible and usable: command defaults and the user's key bindings
// become menu accelerators, the shortcut shown in toolbar tooltips, and a window's
// accelerator table.
//
// Accelerator texts use the toolkit's syntax: modifiers joined by "+" before a key ("Ctrl+S",
// "Shift+F12", "Alt+DOWN", "Ctrl+KP_1", "Ctrl+,"). A command's defaults are a list of them
// separated by ";" (empty pieces ignored); a user's binding is one text, never split.
//
// Main thread only: menus and toolbars are windows.
#pragma once

#include "Zub/zublib/core/CZUBDictionary.h"
#include "Zub/zublib/core/CZUBList.h"
#include "Zub/zublib/core/ZubDescStr.h"
#include "pallwick/common/gui/services/NQMenuIndexes.h"
#include "pallwick/common/gui/services/SAuiToolBarItemInToolBar.h"
#include "pallwick/common/src/services/NQMacroCommandDictionary.h"
#include "pallwick/common/src/services/SNQKeyboardShortcut.h"

#include <wx/accel.h>
#include <wx/string.h>

class wxAuiToolBarItem;

// Toolbar items by command identifier.
using NQToolBarItemsById = CZUBDictionary<int, SAuiToolBarItemInToolBar>;
// Command identifiers by name (UTF-8 keys, tagged 65001).
using NQCommandIdsByName = CZUBDictionary<ZubDescStr, int>;

// Reads one accelerator text into `entry`'s flags and key code (its command untouched), as a
// menu label's accelerator part (a TAB in front). False for a bad text, `entry` then
// unspecified. The toolkit's parser complaints are not logged.
bool fnParseShortcut(const wxString& text, wxAcceleratorEntry& entry);

// The label to show: the label up to its first " (" (all of it when there is none), white
// space trimmed from its end, followed by " (shortcut)" unless the shortcut is empty.
// "Save" with "Ctrl+S" gives "Save (Ctrl+S)", and that with "" gives "Save" again. The Mac
// build shows "Cmd" where the text says "Ctrl".
wxString fnAppendShortcutToLabel(const wxString& label, const wxString& shortcut);

// The item's tooltip (short help) with its shortcut suffix replaced by `shortcut` (removed
// when empty). A null item is left alone.
void fnSetToolBarItemShortcut(wxAuiToolBarItem* item, const wxString& shortcut);
// When `id` has a toolbar item: shows the entry's text (the toolkit's localised form) in its
// tooltip and removes `id` from the dictionary.
void fnApplyShortcutToToolBarItem(int id, const wxAcceleratorEntry& entry,
                                  NQToolBarItemsById& toolbar_items);
// When `id` has a menu item: gives it a copy of the entry as its accelerator, removes `id`
// from the dictionary and returns true; false otherwise.
bool fnApplyShortcutToMenuItem(int id, const wxAcceleratorEntry& entry,
                               NQMenuItemsById& menu_items);

// Applies every shortcut:
// - the user's bindings, in list order, map each key text to the identifier of the command
//   they name (asked of `dictionaries` in order with the name in UTF-8, then of `names` when
//   given; -1 for an empty or unknown name); a later binding of the same text wins;
// - each command's defaults (dictionaries in priority order, each in its own iteration
//   order) that no binding names, then the bound texts: each goes to the command's toolbar
//   item, then to its menu item; when no menu item takes it, to the table;
// - menu items no accelerator reached lose theirs, toolbar items their tooltip suffix;
// - `table` (optional) becomes the table of the collected entries in the order collected.
// Served items leave the dictionaries. So a key the user bound, to anything or to nothing,
// is taken from every default; an entry bound to -1 makes the key do nothing.
//
// Failure: a bad text, in defaults or bindings (an empty binding included), throws ZubError
// 1090 "bad shortcut string $0 in fnUpdateMenuAcceletators" with $0 the text; items served
// before keep their new state, the others their previous one, and `table` is unchanged. When
// the entries cannot be allocated, ZubError 1024 (nothing applied when the first reservation
// fails). Name conversions may throw their ZubError.
void fnUpdateMenuAcceletators(NQMenuItemsById& menu_items, NQToolBarItemsById& toolbar_items,
                              const CZUBList<const NQMacroCommandDictionary*>& dictionaries,
                              const CZUBList<SNQKeyboardShortcut>& shortcuts,
                              const NQCommandIdsByName* names, wxAcceleratorTable* table);
