// Indexes of a menu's or a menu bar's command items: the items themselves, or their paths of
// labels ("File / Save"), by command identifier.
#pragma once

#include "Zub/zublib/core/CZUBDictionary.h"

#include <wx/string.h>

class wxMenu;
class wxMenuBar;
class wxMenuItem;

// Items borrowed from their menus; label paths as shown (no mnemonic, no accelerator).
using NQMenuItemsById = CZUBDictionary<int, wxMenuItem*>;
using NQMenuPathsById = CZUBDictionary<int, wxString>;

// Every item of the menu in order, the items of submenus in place of the submenu items, and
// no separators, stored under its identifier; a later item of the same identifier replaces
// an earlier one.
void fnIndexMenuItems(wxMenu* menu, NQMenuItemsById& items);
// `fnIndexMenuItems` for each menu of the bar, first to last.
void fnIndexMenuBarItems(wxMenuBar* menu_bar, NQMenuItemsById& items);

// The same walk storing each item's path: `parent_path`, `separator` and the item's label;
// a submenu's path is the parent path of its items.
void fnIndexMenuPaths(const wxString& parent_path, wxMenu* menu, NQMenuPathsById& paths,
                      const wxString& separator);
// `fnIndexMenuPaths` for each menu of the bar with the menu's title as parent path.
void fnIndexMenuBarPaths(wxMenuBar* menu_bar, NQMenuPathsById& paths, const wxString& separator);
