/*
 * Walks menus depth first and fills the caller's dictionary with items or label paths. The bar
 * functions run the menu walk once per menu, and the menu walks call themselves for submenus. The
 * dictionary is not cleared here, so results add to what it already holds.
 */
#include "pallwick/common/gui/services/NQMenuIndexes.h"

#include <wx/menu.h>

void fnIndexMenuItems(wxMenu* menu, NQMenuItemsById& items)
{
    for (wxMenuItem* item : menu->GetMenuItems())
    {
        if (wxMenu* submenu = item->GetSubMenu())
            fnIndexMenuItems(submenu, items);
        else if (!item->IsSeparator())
            items[item->GetId()] = item;
    }
}

void fnIndexMenuBarItems(wxMenuBar* menu_bar, NQMenuItemsById& items)
{
    for (size_t i = 0; i < menu_bar->GetMenuCount(); ++i)
        fnIndexMenuItems(menu_bar->GetMenu(i), items);
}

void fnIndexMenuPaths(const wxString& parent_path, wxMenu* menu, NQMenuPathsById& paths,
                      const wxString& separator)
{
    for (wxMenuItem* item : menu->GetMenuItems())
    {
        if (item->IsSeparator())
            continue;
        // Built before the submenu test because both branches use it: "File / Export" is stored
        // for a plain item, or becomes the parent of "File / Export / Image".
        const wxString path = parent_path + separator + item->GetItemLabelText();
        if (wxMenu* submenu = item->GetSubMenu())
            fnIndexMenuPaths(path, submenu, paths, separator);
        else
            paths[item->GetId()] = path;
    }
}

void fnIndexMenuBarPaths(wxMenuBar* menu_bar, NQMenuPathsById& paths, const wxString& separator)
{
    for (size_t i = 0; i < menu_bar->GetMenuCount(); ++i)
        fnIndexMenuPaths(menu_bar->GetMenuLabelText(i), menu_bar->GetMenu(i), paths, separator);
}
