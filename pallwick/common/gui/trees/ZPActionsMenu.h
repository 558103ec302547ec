// The popup menus of actions: a command tree as a wxMenu, and the menu of a view's
// selection merged from what a tree controller offers for each item and for the whole.
#pragma once

#include "pallwick/common/gui/trees/ZPTreeController.h"

class wxMenu;

// Appends the commands' first level to `menu` (a new one when null; the caller owns it) and
// returns it: a command with children becomes a submenu, consecutive empty labels one
// separator; `several` shows the selection labels. An empty tree gives the one item "No
// action available" ("No common action available" when several).
wxMenu* build_actions_menu(const ZPTreeController::Commands& commands, bool several,
                           wxMenu* menu = nullptr);

// The menu for the selection of the view that `usage` names (an empty selection without a
// listener): the controller's commands for each selected item, in order, then for the whole
// selection, merged. The caller owns it.
wxMenu* build_selection_menu(ZPGuiTemplatedObjectManagement* manager,
                             const ZPTreeController* controller,
                             const ZPGuiObjectManagement::SUsageContext& usage);
