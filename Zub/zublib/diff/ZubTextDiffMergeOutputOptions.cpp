// ZubTextDiffMerge::SInclusiveLookNFeelOutputOptions: the conflict marker defaults and
// equality.
#include "Zub/zublib/diff/ZubTextDiffMerge.h"

#include "Zub/zublib/text/EEncoding.h"

#include <cstring>

namespace
{
// Supplies the default marker texts of the conflict output options and decides when two sets of
// options are equal. The constructor passes string literals, which live as long as the program,
// through set_ascii, which measures them and labels them US-ASCII. Equality then compares the
// marker texts first and the two marker flag values last.
void set_ascii(ZubDescStr& text, const char* value)
{
    text.set_static(value, std::strlen(value), ZubEnc::us_ascii);
}
} // namespace

ZubTextDiffMerge::SInclusiveLookNFeelOutputOptions::SInclusiveLookNFeelOutputOptions()
{
    static const char* const left = "<<<<<<<<<<<<<<<<";
    static const char* const ancestor = "----------------";
    static const char* const right = ">>>>>>>>>>>>>>>>";
    // Before and after markers of a side share one text, so a reader tells the sides apart by
    // character and not where a side begins or ends.
    set_ascii(conflict_after_left, left);
    set_ascii(conflict_after_ancestor, ancestor);
    set_ascii(conflict_after_right, right);
    set_ascii(conflict_before_left, left);
    set_ascii(conflict_before_ancestor, ancestor);
    set_ascii(conflict_before_right, right);
    // Inline markers sit within a line, hence the short form with a space at both ends.
    set_ascii(inline_conflict_after_left, " <<< ");
    set_ascii(inline_conflict_after_ancestor, " ||| ");
    set_ascii(inline_conflict_after_right, " >>> ");
    set_ascii(inline_conflict_before_left, " <<< ");
    set_ascii(inline_conflict_before_ancestor, " ||| ");
    set_ascii(inline_conflict_before_right, " >>> ");
}

bool ZubTextDiffMerge::SInclusiveLookNFeelOutputOptions::operator==(
    const SInclusiveLookNFeelOutputOptions& other) const
{
    // A table of member pointers lets one loop compare all the texts. A marker text added to the
    // options must be listed here too, or sets that differ only in it compare equal.
    const ZubDescStr SInclusiveLookNFeelOutputOptions::*const strings[] = {
        &SInclusiveLookNFeelOutputOptions::conflict_after_left,
        &SInclusiveLookNFeelOutputOptions::conflict_after_ancestor,
        &SInclusiveLookNFeelOutputOptions::conflict_after_right,
        &SInclusiveLookNFeelOutputOptions::inline_conflict_after_left,
        &SInclusiveLookNFeelOutputOptions::inline_conflict_after_ancestor,
        &SInclusiveLookNFeelOutputOptions::inline_conflict_after_right,
        &SInclusiveLookNFeelOutputOptions::conflict_before_left,
        &SInclusiveLookNFeelOutputOptions::conflict_before_ancestor,
        &SInclusiveLookNFeelOutputOptions::conflict_before_right,
        &SInclusiveLookNFeelOutputOptions::inline_conflict_before_left,
        &SInclusiveLookNFeelOutputOptions::inline_conflict_before_ancestor,
        &SInclusiveLookNFeelOutputOptions::inline_conflict_before_right,
    };
    for (auto member : strings)
        if (!(this->*member == other.*member))
            return false;
    return conflict_markers2 == other.conflict_markers2 &&
           conflict_markers3 == other.conflict_markers3;
}
