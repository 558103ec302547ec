// Item containers filled from lists of lines.
#include "pallwick/common/gui/widgets/NQItemContainers.h"

#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/listbox.h>

#include <algorithm>
#include <vector>

wxItemContainer* fnGetItemContainer(wxWindow* window)
{
    // Each cast gives null for a null window or another class, so both fall through to the null
    // return.
    if (auto* combo = wxDynamicCast(window, wxComboBox))
        return combo;
    if (auto* choice = wxDynamicCast(window, wxChoice))
        return choice;
    if (auto* list = wxDynamicCast(window, wxListBox))
        return list;
    return nullptr;
}

namespace
{
// The lines in the comparator's ascending order, later lines equal to a placed one dropped.
std::vector<const SControlWithItemLine*> ordered_lines(const CZUBList<SControlWithItemLine>& lines,
                                                       SControlWithItemLine::Comparator comparator,
                                                       void* data)
{
    // Pointers to the caller's lines, not copies, so the lines must outlive the result.
    std::vector<const SControlWithItemLine*> placed;
    for (auto it = lines.Begin(); it != lines.End(); ++it) {
        const SControlWithItemLine& line = *it;
        // First placed line not before `line`; each placed pair differs, so this is exact.
        const auto at = std::lower_bound(placed.begin(), placed.end(), &line,
                                         [&](const SControlWithItemLine* a, const SControlWithItemLine* b) {
                                             return comparator(*a, *b, data) < 0;
                                         });
        // Lines b1, a, b2, where b1 and b2 compare equal: b1 is placed, a goes before it, then b2
        // finds b1 at index 1 and is dropped, leaving a, b1.
        if (at != placed.end() && comparator(**at, line, data) == 0)
            continue;
        placed.insert(at, &line);
    }
    return placed;
}
} // namespace

void fnFillItemContainer(wxWindow* control, const CZUBList<SControlWithItemLine>& lines,
                         SControlWithItemLine::Comparator comparator, void* comparator_data,
                         bool clear)
{
    wxItemContainer* items = fnGetItemContainer(control);
    if (!items)
        return;
    // Must be matched by the Thaw at the end, so a return added between them would leave the
    // control frozen.
    control->Freeze();
    if (clear)
        items->Clear();
    // Ordering and dropping of equal lines cover the new lines only: without `clear`, items
    // already in the control are neither compared nor moved.
    if (comparator) {
        for (const SControlWithItemLine* line : ordered_lines(lines, comparator, comparator_data))
            items->Append(line->text, line->client_data);
    } else {
        for (auto it = lines.Begin(); it != lines.End(); ++it)
            items->Append(it->text, it->client_data);
    }
    control->Thaw();
}
