// ZPEditMenuHook: connects a command processor's undo and redo texts and states to the Undo
// and Redo items of an edit menu.
#pragma once

#include "pallwick/common/src/zpcommandprocessor/ZPCommandProcessorBase.h"

#include <wx/defs.h>

class wxMenu;

// Not owned by the processor; the menu (not owned) must outlive the connection, or be
// replaced (null: nothing updated). Items missing from the menu are skipped. Main thread.
class ZPEditMenuHook : public IZPEditMenuHook
{
public:
    explicit ZPEditMenuHook(wxMenu* menu = nullptr, int undo_id = wxID_UNDO,
                            int redo_id = wxID_REDO)
        : m_menu(menu), m_undo_id(undo_id), m_redo_id(redo_id)
    {
    }

    void set_menu(wxMenu* menu) { m_menu = menu; }
    wxMenu* get_menu() const { return m_menu; }

    // Sets the items' labels (accelerators included) and enables them as the states say.
    void update_undo_redo(const wxString& undo_label, bool can_undo, const wxString& redo_label,
                          bool can_redo) override;

private:
    wxMenu* m_menu;
    int m_undo_id;
    int m_redo_id;
};
