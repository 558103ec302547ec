// Forwarding a view's events to its tree controller.
#include "pallwick/common/gui/trees/ZPGuiViewEventsProxy.h"

using Proxy = ZPGuiTemplatedObjectManagement::ViewEventsProxy;

int Proxy::column_id(const SUsageContext& usage, int index) const
{
    if (index < 0)
        return -1;
    const Columns& columns = manager->get_columns(usage);
    // An index beyond the columns names none.
    if (index >= static_cast<int>(columns.nb_elem()))
        return -1;
    return columns[index].id;
}

wxMenu* Proxy::get_popup_menu(const SUsageContext& usage, _CZUBTreeID_tag* node) const
{
    return controller->get_popup_menu(context(usage), item(node));
}

ZubVariant Proxy::execute_command(const SUsageContext& usage, int command)
{
    return controller->execute_command(context(usage), command);
}

bool Proxy::is_command_available(const SUsageContext& usage, int command,
                                 ZubTriState* check_state) const
{
    return controller->is_command_available(context(usage), command, check_state);
}

void Proxy::on_item_expanded(const SUsageContext& usage, _CZUBTreeID_tag* node, wxTreeItemId id)
{
    controller->on_item_expanded(context(usage), item(node), id);
}

void Proxy::on_item_collapsed(const SUsageContext& usage, _CZUBTreeID_tag* node, wxTreeItemId id)
{
    controller->on_item_collapsed(context(usage), item(node), id);
}

void Proxy::on_view_scrolled(const SUsageContext& usage, _CZUBTreeID_tag* node, wxTreeItemId id)
{
    controller->on_view_scrolled(context(usage), item(node), id);
}

void Proxy::on_item_selected(const SUsageContext& usage, _CZUBTreeID_tag* node, wxTreeItemId id)
{
    controller->on_item_selected(context(usage), item(node), id);
}

void Proxy::on_before_item_removed(const SUsageContext& usage, _CZUBTreeID_tag* node,
                                   wxTreeItemId id)
{
    controller->on_before_item_deleted(context(usage), item(node), id);
}

void Proxy::on_get_tooltip(const SUsageContext& usage, _CZUBTreeID_tag* node,
                           const wxTreeItemId& id, int column, wxString& text, bool& use_text,
                           bool& show_clipped_text)
{
    controller->on_get_tooltip(context(usage), item(node), id, column_id(usage, column), text,
                               use_text, show_clipped_text);
}

void Proxy::on_before_edit_label(const SUsageContext& usage, _CZUBTreeID_tag* node,
                                 const wxTreeItemId& id, int column, bool& allow,
                                 bool& default_processing)
{
    controller->on_before_edit_label(context(usage), item(node), id, column_id(usage, column),
                                     allow, default_processing);
}

void Proxy::on_edit_label(const SUsageContext& usage, _CZUBTreeID_tag* node,
                          const wxTreeItemId& id, int column, const wxString& label, bool& accept)
{
    controller->on_edit_label(context(usage), item(node), id, column_id(usage, column), label,
                              accept);
}

void Proxy::on_begin_drag(const SUsageContext& usage, _CZUBTreeID_tag* node,
                          const wxTreeItemId& id, bool right_button, bool& allow,
                          bool& use_default)
{
    controller->on_begin_drag(context(usage), item(node), id, right_button, allow, use_default);
}

void Proxy::on_end_drag(const SUsageContext& usage, _CZUBTreeID_tag* node, const wxTreeItemId& id,
                        bool& allow, bool& use_default)
{
    controller->on_end_drag(context(usage), item(node), id, allow, use_default);
}
