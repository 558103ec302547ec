// Item containers (choices, combo boxes, list boxes) filled from lists of lines, each line a
// label and an untyped client-data value. Main thread only.
#pragma once

#include "Zub/zublib/core/CZUBList.h"
#include "pallwick/common/src/services/SControlWithItemLine.h"

class wxItemContainer;
class wxWindow;

// The item-container interface of `window` when it is a wxComboBox, wxChoice or wxListBox
// (tested in that order); null for any other window and for null.
wxItemContainer* fnGetItemContainer(wxWindow* window);

// Adds the lines to `control`'s items, each with its text and client data, while the control
// is frozen; with `clear` the items there are removed first, otherwise the lines follow them.
// Without a comparator the lines keep the list's order. With one they are added in its
// ascending order, and a line it finds equal (0) to one already placed is dropped: the first
// of equal lines wins. A window that is not an item container is left alone.
void fnFillItemContainer(wxWindow* control, const CZUBList<SControlWithItemLine>& lines,
                         SControlWithItemLine::Comparator comparator, void* comparator_data,
                         bool clear);
