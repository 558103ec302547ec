// Choice, combo and list boxes filled from recently-used URL lists. Main thread only.
#pragma once

#include "pallwick/common/src/remote/SNQUrlMruEntry.h"

class wxWindow;

// Empties `control` and fills it with the editable paths of the list's URLs in list order,
// most recent first, each item carrying its entry (borrowed from the list) as client data.
void fnFillUrlMruControl(const CZUBList<SNQUrlMruEntry>& list, wxWindow* control);

// Empties `control` and fills it with `lines`: in list order without a comparator, else in
// the comparator's ascending order keeping the first of lines it finds equal (with
// `fnCompareUrlMruLinesByDate`, newest first and one item per date).
void fnFillUrlMruLines(wxWindow* control, const CZUBList<SControlWithItemLine>& lines,
                       SControlWithItemLine::Comparator comparator);
