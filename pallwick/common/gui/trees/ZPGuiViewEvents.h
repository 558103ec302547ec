// ZPGuiObjectManagement::ViewEvents: the user actions of a tree-list view (expanding,
// selecting, tooltips, label editing, dragging, popup menus, commands), answered by the
// owner of the tree. A view holds one, its own default instance until it is given another.
#pragma once

#include "Zub/zublib/core/ZubTriState.h"
#include "Zub/zublib/script/ZubVariant.h"
#include "pallwick/common/src/trees/ZPGuiObjectManagement.h"

#include <wx/string.h>
#include <wx/treebase.h>

class wxMenu;

// Every call comes on the main thread with the asking view's usage context; `node` is the
// view's node identifier (null: no item, for a menu the background menu).
class ZPGuiObjectManagement::ViewEvents
{
public:
    virtual ~ViewEvents() = default;

    // The menu to pop up, owned by the caller; null none (the default).
    virtual wxMenu* get_popup_menu(const SUsageContext& usage, _CZUBTreeID_tag* node) const;
    // The command's result value; the default the undefined value.
    virtual ZubVariant execute_command(const SUsageContext& usage, int command);
    // Whether the command can run; given a check state, it may receive the check mark. The
    // default: false, the check state untouched.
    virtual bool is_command_available(const SUsageContext& usage, int command,
                                      ZubTriState* check_state) const;
    virtual void on_item_expanded(const SUsageContext& usage, _CZUBTreeID_tag* node,
                                  wxTreeItemId item);
    virtual void on_item_collapsed(const SUsageContext& usage, _CZUBTreeID_tag* node,
                                   wxTreeItemId item);
    // `item` the first visible row.
    virtual void on_view_scrolled(const SUsageContext& usage, _CZUBTreeID_tag* node,
                                  wxTreeItemId item);
    virtual void on_item_selected(const SUsageContext& usage, _CZUBTreeID_tag* node,
                                  wxTreeItemId item);
    virtual void on_before_item_removed(const SUsageContext& usage, _CZUBTreeID_tag* node,
                                        wxTreeItemId item);
    // The view shows `text` when `use_text` and the text is not empty; else, with
    // `show_clipped_text`, a cell's full text that does not fit. Default: false, true.
    virtual void on_get_tooltip(const SUsageContext& usage, _CZUBTreeID_tag* node,
                                const wxTreeItemId& item, int column, wxString& text,
                                bool& use_text, bool& show_clipped_text);
    // `default_processing` lets the control go on; without it, `allow` false refuses the
    // edit. Default: allow false, default processing true.
    virtual void on_before_edit_label(const SUsageContext& usage, _CZUBTreeID_tag* node,
                                      const wxTreeItemId& item, int column, bool& allow,
                                      bool& default_processing);
    // `accept` false keeps the old label. Default: true.
    virtual void on_edit_label(const SUsageContext& usage, _CZUBTreeID_tag* node,
                               const wxTreeItemId& item, int column, const wxString& label,
                               bool& accept);
    // Default: allow false, use default true.
    virtual void on_begin_drag(const SUsageContext& usage, _CZUBTreeID_tag* node,
                               const wxTreeItemId& item, bool right_button, bool& allow,
                               bool& use_default);
    virtual void on_end_drag(const SUsageContext& usage, _CZUBTreeID_tag* node,
                             const wxTreeItemId& item, bool& allow, bool& use_default);
};
