// SAuiToolBarItemInToolBar: a toolbar item together with the toolbar that holds it; the value
// of the main window's dictionary of toolbar items by command identifier.
#pragma once

class wxAuiToolBar;
class wxAuiToolBarItem;

// Borrowed pointers into the toolbar: valid while the toolbar lives and no tool is added to
// or removed from it (it keeps its items in an array).
struct SAuiToolBarItemInToolBar
{
    wxAuiToolBarItem* first = nullptr;
    wxAuiToolBar* second = nullptr;
};
