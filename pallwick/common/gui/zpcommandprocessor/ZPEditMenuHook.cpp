/*
 * Looks up both items by identifier on each call, so no item pointer is kept, and updates each one
 * independently of whether the other exists.
 */
#include "pallwick/common/gui/zpcommandprocessor/ZPEditMenuHook.h"

#include <wx/menu.h>

void ZPEditMenuHook::update_undo_redo(const wxString& undo_label, bool can_undo,
                                      const wxString& redo_label, bool can_redo)
{
    if (!m_menu)
        return;
    if (wxMenuItem* undo = m_menu->FindItem(m_undo_id))
    {
        undo->SetItemLabel(undo_label);
        undo->Enable(can_undo);
    }
    if (wxMenuItem* redo = m_menu->FindItem(m_redo_id))
    {
        redo->SetItemLabel(redo_label);
        redo->Enable(can_redo);
    }
}
