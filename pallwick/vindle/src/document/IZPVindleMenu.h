// IZPVindleMenu: the menu operations documents need to keep their menus (the languages
// menu) up to date; the GUI layer wraps its menus in it. Positions are 0-based from the top.
#pragma once

#include <wx/string.h>

// Main thread. Positions outside the menu are the caller's error.
class IZPVindleMenu
{
public:
    virtual int item_count() const = 0;
    virtual bool is_separator(int position) const = 0;
    virtual void remove(int position) = 0;
    virtual void insert_check_item(int position, int id, const wxString& label) = 0;
    virtual void insert_separator(int position) = 0;
    // Nothing when no item has the id.
    virtual void check(int id, bool checked) = 0;

protected:
    ~IZPVindleMenu() = default;
};
