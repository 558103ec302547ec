// ZPTreeController: the owner of a managed tree as its views' events reach it, item by item:
// notifications, tooltips, label editing, dragging, commands and the popup menus of actions.
// Every operation but the two menu fillers has a default, so a controller overrides only
// what it handles. Main thread only.
#pragma once

#include "Zub/zublib/core/CZUBList.h"
#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/core/ZubTree.h"
#include "Zub/zublib/core/ZubTriState.h"
#include "Zub/zublib/script/ZubVariant.h"
#include "pallwick/common/src/trees/SZPCommand.h"
#include "pallwick/common/src/trees/ZPGuiTemplatedObjectManagement.h"

#include <wx/string.h>
#include <wx/treebase.h>

class wxMenu;

class ZPTreeController
{
public:
    using Item = ZPGuiTemplatedObjectManagement::ItemIterator;
    using Commands = ZubSortedTree<SZPCommand, SZPCommand::Comparator>;
    using Selection = CZUBList<SObjectListSelectionItem>;

    // Who raised the event.
    struct SCContext
    {
        ZPGuiTemplatedObjectManagement* manager = nullptr;
        // The raising view's usage context (its role first); null when no view raised it.
        const ZPGuiObjectManagement::SUsageContext* usage = nullptr;
    };

    // What a command acts on; every controller so far reports 0.
    enum ECommandScope
    {
        cs_default = 0
    };

    virtual ~ZPTreeController() = default;

    // Items are null when the event concerns none; `column` is a column id, -1 none.
    virtual void on_item_expanded(const SCContext& context, Item item, wxTreeItemId id);
    virtual void on_item_collapsed(const SCContext& context, Item item, wxTreeItemId id);
    // `item` the first visible one.
    virtual void on_view_scrolled(const SCContext& context, Item item, wxTreeItemId id);
    virtual void on_item_selected(const SCContext& context, Item item, wxTreeItemId id);
    virtual void on_before_item_deleted(const SCContext& context, Item item, wxTreeItemId id);
    // Default: provided false, use default true.
    virtual void on_get_tooltip(const SCContext& context, Item item, const wxTreeItemId& id,
                                int column, wxString& tooltip, bool& provided, bool& use_default);
    // Default: use default true, allow untouched.
    virtual void on_before_edit_label(const SCContext& context, Item item, const wxTreeItemId& id,
                                      int column, bool& allow, bool& use_default);
    // Default: accept true. A controller that renames by itself answers false.
    virtual void on_edit_label(const SCContext& context, Item item, const wxTreeItemId& id,
                               int column, const wxString& label, bool& accept);
    // Default: allow false, use default true.
    virtual void on_begin_drag(const SCContext& context, Item item, const wxTreeItemId& id,
                               bool right_button, bool& allow, bool& use_default);
    virtual void on_end_drag(const SCContext& context, Item item, const wxTreeItemId& id,
                             bool& allow, bool& use_default);
    // Owned by the caller; null none (the default).
    virtual wxMenu* get_popup_menu(const SCContext& context, Item item) const;
    // Default: the undefined value.
    virtual ZubVariant execute_command(const SCContext& context, int command);
    // Writes the check state only when given: 2 not a check command, else 1 or 0. Default:
    // false, untouched.
    virtual bool is_command_available(const SCContext& context, int command,
                                      ZubTriState* check_state) const;
    // Default: scope 0, the flags false.
    virtual void get_command_nature(const SCContext& context, int command, ECommandScope& scope,
                                    bool& first, bool& second, bool& third);
    // Default: 1091 with no pending description.
    virtual ZubError execute_item_command(const SCContext& context, Item item, int command,
                                          bool first, bool second);
    virtual void prepare_item_command_execution(const SCContext& context, Item item, int command,
                                                bool flag);
    // Default: 0.
    virtual ZubError command_execution_bracket(const SCContext& context, int command, bool first,
                                               bool second);
    // The commands offered for one selected item, and for the selection as a whole.
    virtual void get_item_popup_menu(const SCContext& context, Item item,
                                     Commands& commands) const = 0;
    virtual void get_selection_popup_menu(const SCContext& context, const Selection& selection,
                                          Commands& commands) const = 0;
};
