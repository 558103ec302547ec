// The default answers of a view's user actions.
#include "pallwick/common/gui/trees/ZPGuiViewEvents.h"

using ViewEvents = ZPGuiObjectManagement::ViewEvents;

wxMenu* ViewEvents::get_popup_menu(const SUsageContext&, _CZUBTreeID_tag*) const
{
    return nullptr;
}

ZubVariant ViewEvents::execute_command(const SUsageContext&, int)
{
    ZubVariant result;
    result.set_undefined();
    return result;
}

bool ViewEvents::is_command_available(const SUsageContext&, int, ZubTriState*) const
{
    return false;
}

void ViewEvents::on_item_expanded(const SUsageContext&, _CZUBTreeID_tag*, wxTreeItemId) {}
void ViewEvents::on_item_collapsed(const SUsageContext&, _CZUBTreeID_tag*, wxTreeItemId) {}
void ViewEvents::on_view_scrolled(const SUsageContext&, _CZUBTreeID_tag*, wxTreeItemId) {}
void ViewEvents::on_item_selected(const SUsageContext&, _CZUBTreeID_tag*, wxTreeItemId) {}
void ViewEvents::on_before_item_removed(const SUsageContext&, _CZUBTreeID_tag*, wxTreeItemId) {}

void ViewEvents::on_get_tooltip(const SUsageContext&, _CZUBTreeID_tag*, const wxTreeItemId&, int,
                                wxString&, bool& use_text, bool& show_clipped_text)
{
    use_text = false;
    show_clipped_text = true;
}

void ViewEvents::on_before_edit_label(const SUsageContext&, _CZUBTreeID_tag*,
                                      const wxTreeItemId&, int, bool& allow,
                                      bool& default_processing)
{
    allow = false;
    default_processing = true;
}

void ViewEvents::on_edit_label(const SUsageContext&, _CZUBTreeID_tag*, const wxTreeItemId&, int,
                               const wxString&, bool& accept)
{
    accept = true;
}

void ViewEvents::on_begin_drag(const SUsageContext&, _CZUBTreeID_tag*, const wxTreeItemId&, bool,
                               bool& allow, bool& use_default)
{
    allow = false;
    use_default = true;
}

void ViewEvents::on_end_drag(const SUsageContext&, _CZUBTreeID_tag*, const wxTreeItemId&,
                             bool& allow, bool& use_default)
{
    allow = false;
    use_default = true;
}
