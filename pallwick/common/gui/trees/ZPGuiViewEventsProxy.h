// ZPGuiTemplatedObjectManagement::ViewEventsProxy: a view's events as calls of a tree
// controller: view nodes become iterators of the manager's tree, column indexes become
// column ids, and the usage context joins the manager in the controller's context.
#pragma once

#include "pallwick/common/gui/trees/ZPGuiViewEvents.h"
#include "pallwick/common/gui/trees/ZPTreeController.h"

// The controller and the manager outlive the proxy; neither is owned.
class ZPGuiTemplatedObjectManagement::ViewEventsProxy : public ZPGuiObjectManagement::ViewEvents
{
public:
    ViewEventsProxy(ZPTreeController* controller, ZPGuiTemplatedObjectManagement* manager)
        : controller(controller), manager(manager)
    {
    }

    wxMenu* get_popup_menu(const SUsageContext& usage, _CZUBTreeID_tag* node) const override;
    ZubVariant execute_command(const SUsageContext& usage, int command) override;
    bool is_command_available(const SUsageContext& usage, int command,
                              ZubTriState* check_state) const override;
    void on_item_expanded(const SUsageContext& usage, _CZUBTreeID_tag* node,
                          wxTreeItemId item) override;
    void on_item_collapsed(const SUsageContext& usage, _CZUBTreeID_tag* node,
                           wxTreeItemId item) override;
    void on_view_scrolled(const SUsageContext& usage, _CZUBTreeID_tag* node,
                          wxTreeItemId item) override;
    void on_item_selected(const SUsageContext& usage, _CZUBTreeID_tag* node,
                          wxTreeItemId item) override;
    void on_before_item_removed(const SUsageContext& usage, _CZUBTreeID_tag* node,
                                wxTreeItemId item) override;
    void on_get_tooltip(const SUsageContext& usage, _CZUBTreeID_tag* node,
                        const wxTreeItemId& item, int column, wxString& text, bool& use_text,
                        bool& show_clipped_text) override;
    void on_before_edit_label(const SUsageContext& usage, _CZUBTreeID_tag* node,
                              const wxTreeItemId& item, int column, bool& allow,
                              bool& default_processing) override;
    void on_edit_label(const SUsageContext& usage, _CZUBTreeID_tag* node, const wxTreeItemId& item,
                       int column, const wxString& label, bool& accept) override;
    void on_begin_drag(const SUsageContext& usage, _CZUBTreeID_tag* node, const wxTreeItemId& item,
                       bool right_button, bool& allow, bool& use_default) override;
    void on_end_drag(const SUsageContext& usage, _CZUBTreeID_tag* node, const wxTreeItemId& item,
                     bool& allow, bool& use_default) override;

private:
    ZPTreeController::SCContext context(const SUsageContext& usage) const
    {
        return ZPTreeController::SCContext{manager, &usage};
    }
    ItemIterator item(_CZUBTreeID_tag* node) const { return manager->make_iterator(node); }
    // The id of the column at the view's index; -1 stays -1.
    int column_id(const SUsageContext& usage, int index) const;

    ZPTreeController* controller;
    ZPGuiTemplatedObjectManagement* manager;
};
