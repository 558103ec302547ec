/*
 * Carries out the documents' menu edits on a borrowed wxMenu, finding items by zero-based position
 * except for check marks, which go by command identifier.
 */
#include "pallwick/vindle/gui/document/ZPVindleWxMenu.h"

#include <wx/menu.h>

int ZPVindleWxMenu::item_count() const
{
    return static_cast<int>(m_menu.GetMenuItemCount());
}

// The position must be below item_count(): the lookup gives null beyond it.
bool ZPVindleWxMenu::is_separator(int position) const
{
    return m_menu.FindItemByPosition(static_cast<size_t>(position))->IsSeparator();
}

void ZPVindleWxMenu::remove(int position)
{
    // Destroy deletes the item as well as detaching it, so pointers to it become invalid and later
    // items move up by one.
    m_menu.Destroy(m_menu.FindItemByPosition(static_cast<size_t>(position)));
}

void ZPVindleWxMenu::insert_check_item(int position, int id, const wxString& label)
{
    m_menu.InsertCheckItem(static_cast<size_t>(position), id, label, wxString());
}

void ZPVindleWxMenu::insert_separator(int position)
{
    m_menu.InsertSeparator(static_cast<size_t>(position));
}

void ZPVindleWxMenu::check(int id, bool checked)
{
    // Unknown identifiers and items that cannot be checked are ignored.
    if (wxMenuItem* item = m_menu.FindItem(id))
        if (item->IsCheckable())
            item->Check(checked);
}
