// ZPVindleWxMenu: a toolkit menu seen through the documents' menu interface.
#pragma once

#include "pallwick/vindle/src/document/IZPVindleMenu.h"

class wxMenu;

// Borrows the menu, which must outlive the wrapper. Main thread.
class ZPVindleWxMenu : public IZPVindleMenu
{
public:
    explicit ZPVindleWxMenu(wxMenu& menu) : m_menu(menu) {}

    int item_count() const override;
    bool is_separator(int position) const override;
    void remove(int position) override;
    void insert_check_item(int position, int id, const wxString& label) override;
    void insert_separator(int position) override;
    void check(int id, bool checked) override;

private:
    wxMenu& m_menu;
};
