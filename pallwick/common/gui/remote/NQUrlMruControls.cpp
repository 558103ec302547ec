// Item controls filled from recently-used URL lists.
#include "pallwick/common/gui/remote/NQUrlMruControls.h"

#include "pallwick/common/gui/widgets/NQItemContainers.h"

// Converts a recently-used list into item lines and passes them on without a comparator, which
// keeps list order; the list must outlive the items, whose client data points into it.
void fnFillUrlMruControl(const CZUBList<SNQUrlMruEntry>& list, wxWindow* control)
{
    CZUBList<SControlWithItemLine> lines;
    fnGetUrlMruLines(list, lines);
    fnFillUrlMruLines(control, lines, nullptr);
}

void fnFillUrlMruLines(wxWindow* control, const CZUBList<SControlWithItemLine>& lines,
                       SControlWithItemLine::Comparator comparator)
{
    fnFillItemContainer(control, lines, comparator, nullptr, true);
}
