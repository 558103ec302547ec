// ZubUnixDiff: copying, moving and comparing patch records, and the format names.
#include "Zub/zublib/diff/ZubUnixDiff.h"

#include "Zub/zublib/core/ZubTranslate.h"

#include <cmath>
#include <utility>

namespace
{
// Treats patch records as values: it moves and copies them, extracts chosen items, compares two
// patches and maps format numbers 0 to 2 to names and back. Comparison runs from the header fields
// to each item's ranges and flags, then to its lines through same_lines, which tolerates unequal
// context lengths. Items carry continues_in_run, which write_patch follows to group neighbours
// into one run, so moving or selecting items has to keep that flag truthful.
ZubDescStr utf8(const char* text)
{
    return ZubDescStr(text, ZUB_STR_END, ZubEnc::utf8);
}

// Indexed by format number, like display_names and the headers table in write_patch, so the order
// of all three must stay the same.
const char* const script_names[] = {"unix-diff-normal", "unix-diff-context", "unix-diff-unified"};
const char* const display_names[] = {"normal", "context, both sides", "context, unified"};

// One millisecond in days.
constexpr double date_tolerance = 1.1574074074074074e-8;

bool same_date(const ZubDate& a, const ZubDate& b)
{
    // Nulls are settled before the subtraction: a null date equals only another null date.
    if (a.is_null() || b.is_null())
        return a.is_null() && b.is_null();
    return std::fabs(a - b) <= date_tolerance;
}

bool same_text(const ZubDescStr& a, const ZubDescStr& b)
{
    return a.compare(b) == 0;
}

// The lines of two lists compared pairwise over the shorter length, from the front or
// (backwards) from the back; `exact` compares texts, else lines under the options.
bool same_lines(const CZUBList<ZubDescStr>& a, const CZUBList<ZubDescStr>& b, bool backwards,
                bool exact, const ZubLCSTextInput::SOptions& options,
                const STextDiffSideOptions& side1, const STextDiffSideOptions& side2)
{
    // Surplus lines of the longer list are ignored, so an empty list matches any list.
    const int n = a.Count() < b.Count() ? a.Count() : b.Count();
    auto ia = a.Begin(), ib = b.Begin();
    if (backwards)
    {
        // Skips the surplus at the front so that both iterators finish on their last lines. With 5
        // and 3 lines, n is 3 and ia starts at its third line.
        for (int k = a.Count() - n; k > 0; --k)
            ++ia;
        for (int k = b.Count() - n; k > 0; --k)
            ++ib;
    }
    for (int k = 0; k < n; ++k, ++ia, ++ib)
    {
        if (exact)
        {
            if (!same_text(*ia, *ib))
                return false;
            continue;
        }
        ZubDescStr one(*ia), two(*ib);
        if (ZubLCSTextInput::compare_lines(one, two, options, side1, side2, false) != 0)
            return false;
    }
    return true;
}
} // namespace

void ZubUnixDiff::SPatchItem::move(SPatchItem& from)
{
    // Without this guard, the Empty calls below would wipe the item's own lists.
    if (&from == this)
        return;
    for (int s = 0; s < 2; ++s)
    {
        SSide& to = sides[s];
        SSide& side = from.sides[s];
        to.start = std::exchange(side.start, 0);
        to.count = std::exchange(side.count, 0);
        to.leading_context = std::move(side.leading_context);
        to.lines = std::move(side.lines);
        to.trailing_context = std::move(side.trailing_context);
        // Emptied explicitly, so the source ends as an empty item whatever the move assignment
        // leaves in it.
        side.leading_context.Empty();
        side.lines.Empty();
        side.trailing_context.Empty();
        to.leading_context_no_newline = std::exchange(side.leading_context_no_newline, false);
        to.lines_no_newline = std::exchange(side.lines_no_newline, false);
        to.trailing_context_no_newline = std::exchange(side.trailing_context_no_newline, false);
    }
    continues_in_run = std::exchange(from.continues_in_run, false);
}

bool ZubUnixDiff::SPatch::copy(const SPatch& other)
{
    if (&other == this)
        return true;
    encoding = other.encoding;
    left_name = other.left_name;
    right_name = other.right_name;
    left_date = other.left_date;
    right_date = other.right_date;
    // The header fields are already replaced at this point, whatever result the item copy returns.
    return items.copy(other.items);
}

bool ZubUnixDiff::SPatch::copy_selected_items(SPatch& destination,
                                              const CombStorage<unsigned long>& indices) const
{
    // Header fields are overwritten, but items are added through new_top without clearing those
    // the destination already holds.
    destination.encoding = encoding;
    destination.left_name = left_name;
    destination.right_name = right_name;
    destination.left_date = left_date;
    destination.right_date = right_date;
    const uint32_t n = indices.nb_elem();
    for (uint32_t k = 0; k < n; ++k)
    {
        const unsigned long index = indices[k];
        // Indices past the end are skipped without being reported.
        if (index >= items.nb_elem())
            continue;
        SPatchItem* copy = destination.items.new_top();
        if (!copy)
            return false;
        *copy = items[index];
        // An item may continue only into its direct successor. For indices 0, 1, 3, item 0 keeps
        // its flag and item 1 loses it, because 3 is not 2. The last copy keeps its flag, which
        // write_patch does not follow beyond the item count.
        if (k + 1 < n && indices[k + 1] != index + 1)
            copy->continues_in_run = false;
    }
    return true;
}

void ZubUnixDiff::SPatch::move(SPatch& from)
{
    if (&from == this)
        return;
    // The source stays usable, with encoding 65001, blank names and default dates.
    encoding = std::exchange(from.encoding, 65001);
    left_name = std::exchange(from.left_name, ZubDescStr());
    right_name = std::exchange(from.right_name, ZubDescStr());
    left_date = std::exchange(from.left_date, ZubDate());
    right_date = std::exchange(from.right_date, ZubDate());
    items.move_from(from.items);
}

bool ZubUnixDiff::SPatch::equals(const SPatch& a, const SPatch& b, bool ignore_names_and_dates,
                                 const ZubLCSTextInput::SOptions& options,
                                 const STextDiffSideOptions& side1, const STextDiffSideOptions& side2)
{
    // Equal counts also let the loop below index both patches with the same i.
    if (a.items.nb_elem() != b.items.nb_elem())
        return false;
    if (!ignore_names_and_dates &&
        (!same_text(a.left_name, b.left_name) || !same_text(a.right_name, b.right_name) ||
         !same_date(a.left_date, b.left_date) || !same_date(a.right_date, b.right_date)))
        return false;
    for (uint32_t i = 0; i < a.items.nb_elem(); ++i)
        for (int s = 0; s < 2; ++s)
        {
            const SPatchItem::SSide& x = a.items[i].sides[s];
            const SPatchItem::SSide& y = b.items[i].sides[s];
            if (x.start != y.start || x.count != y.count)
                return false;
            if (options.match_line_endings)
            {
                if (x.leading_context_no_newline != y.leading_context_no_newline)
                    return false;
                // The flag concerns the last trailing line. With 3 trailing lines against 2, the
                // last lines are different lines of the file, so their flags are not comparable.
                if (x.trailing_context.Count() == y.trailing_context.Count() &&
                    x.trailing_context_no_newline != y.trailing_context_no_newline)
                    return false;
            }
            // Leading context is aligned at its end, next to the change, and trailing context at
            // its start. Patches made with 3 and 5 context lines can therefore be equal. Context
            // follows the options, while changed lines must match exactly.
            if (!same_lines(x.leading_context, y.leading_context, true, false, options, side1, side2) ||
                !same_lines(x.lines, y.lines, false, true, options, side1, side2) ||
                !same_lines(x.trailing_context, y.trailing_context, false, false, options, side1,
                            side2))
                return false;
        }
    return true;
}

ZubDescStr ZubUnixDiff::get_format_script_name(int32_t format)
{
    // Keeps the index inside the table; an unknown format yields an empty text.
    if (format < 0 || format > 2)
        return utf8("");
    return utf8(script_names[format]);
}

// On false, format keeps the value the caller gave it.
bool ZubUnixDiff::find_format_by_script_name(const ZubDescStr& name, int32_t& format)
{
    for (int32_t k = 0; k < 3; ++k)
        if (name.compare(utf8(script_names[k])) == 0)
        {
            format = k;
            return true;
        }
    return false;
}

ZubDescStr ZubUnixDiff::get_format_display_name(int32_t format)
{
    if (format < 0 || format > 2)
        return utf8("");
    // The result passes through translation, so it is for display; find_format_by_script_name
    // searches only the script names.
    return zub_translate(display_names[format], "nordtafel-zub");
}
