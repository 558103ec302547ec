// SControlWithItemLine: one line for a choice, combo or list box (a label and an untyped
// client-data value), built by headless code and shown by the GUI's item containers.
#pragma once

#include <wx/string.h>

// Copyable.
struct SControlWithItemLine
{
    // Orders two lines: negative when the first goes first, 0 when they are equal, positive
    // otherwise. `data` is the caller's, passed through unchanged.
    using Comparator = int (*)(const SControlWithItemLine& first,
                               const SControlWithItemLine& second, void* data);

    wxString text;
    // Stored with the item as it is: a small integer code cast to a pointer, or a pointer
    // the caller owns.
    void* client_data = nullptr;
};
