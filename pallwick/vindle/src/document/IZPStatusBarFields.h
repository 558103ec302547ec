// IZPStatusBarFields: the fields of the main window's status bar as a document fills them.
// The panel status bar of the GUI implements it; headless documents and tests see only this.
//
// Fields are numbered from 0. Main thread only; borrowed for one call.
#pragma once

#include <wx/string.h>

class IZPStatusBarFields
{
public:
    virtual ~IZPStatusBarFields() = default;

    virtual int get_field_count() const = 0;
    // Replaces fields [start, end) by `count` new fields (no widths, no styles, empty
    // texts), moving the later fields along.
    virtual void splice_fields(int start, int end, int count) = 0;
    // The field shows `text` as it is.
    virtual void set_field_text(int field, const wxString& text) = 0;
    // The field shows `markup` through its markup label (made when missing).
    virtual void set_field_markup(int field, const wxString& markup) = 0;
    // Lays the fields out again after their texts changed.
    virtual void layout() = 0;
};
