// The default answers of a tree controller.
#include "pallwick/common/gui/trees/ZPTreeController.h"

void ZPTreeController::on_item_expanded(const SCContext&, Item, wxTreeItemId) {}
void ZPTreeController::on_item_collapsed(const SCContext&, Item, wxTreeItemId) {}
void ZPTreeController::on_view_scrolled(const SCContext&, Item, wxTreeItemId) {}
void ZPTreeController::on_item_selected(const SCContext&, Item, wxTreeItemId) {}
void ZPTreeController::on_before_item_deleted(const SCContext&, Item, wxTreeItemId) {}

void ZPTreeController::on_get_tooltip(const SCContext&, Item, const wxTreeItemId&, int,
                                      wxString&, bool& provided, bool& use_default)
{
    provided = false;
    use_default = true;
}

void ZPTreeController::on_before_edit_label(const SCContext&, Item, const wxTreeItemId&, int,
                                            bool&, bool& use_default)
{
    use_default = true;
}

void ZPTreeController::on_edit_label(const SCContext&, Item, const wxTreeItemId&, int,
                                     const wxString&, bool& accept)
{
    accept = true;
}

void ZPTreeController::on_begin_drag(const SCContext&, Item, const wxTreeItemId&, bool,
                                     bool& allow, bool& use_default)
{
    allow = false;
    use_default = true;
}

void ZPTreeController::on_end_drag(const SCContext&, Item, const wxTreeItemId&, bool& allow,
                                   bool& use_default)
{
    allow = false;
    use_default = true;
}

wxMenu* ZPTreeController::get_popup_menu(const SCContext&, Item) const
{
    return nullptr;
}

ZubVariant ZPTreeController::execute_command(const SCContext&, int)
{
    ZubVariant result;
    result.set_undefined();
    return result;
}

bool ZPTreeController::is_command_available(const SCContext&, int, ZubTriState*) const
{
    return false;
}

void ZPTreeController::get_command_nature(const SCContext&, int, ECommandScope& scope,
                                          bool& first, bool& second, bool& third)
{
    scope = cs_default;
    first = second = third = false;
}

ZubError ZPTreeController::execute_item_command(const SCContext&, Item, int, bool, bool)
{
    ZubError::clear_thread_description();
    return ZubError(1091);
}

void ZPTreeController::prepare_item_command_execution(const SCContext&, Item, int, bool) {}

ZubError ZPTreeController::command_execution_bracket(const SCContext&, int, bool, bool)
{
    return ZubError(0);
}
