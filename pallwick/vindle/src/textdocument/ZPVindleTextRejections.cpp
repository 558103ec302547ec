/*
 * Turns what could not be restored of a saved text merge into one readable text. Fragments are
 * collected in a list of pieces and joined once at the end, so a failure on the way leaves the
 * caller's text alone. A single cursor moves forward through the saved conflicts while the
 * rejected hunks are walked group by group, which places a conflict before the group it lies in or
 * precedes. This depends on the conflicts being sorted by inclusive start.
 */
#include "pallwick/vindle/src/textdocument/ZPVindleTextRejections.h"

#include "Zub/zublib/core/ZubTranslate.h"
#include "Zub/zublib/dynamic/E3WayDifferentiationRole.h"
#include "pallwick/common/src/config/ZPXmlValues.h"

#include <limits>

using ZPXmlItem::utf8;

namespace
{
ZubDescStr decimal(std::int64_t value)
{
    ZubDescStr text = utf8("");
    text.concat_signed(value, 10);
    return text;
}

// The 1-based number of `line` moved by `offset`; a saved state's line is the file's and
// may be any value, so the sum saturates instead of overflowing.
ZubDescStr line_number(std::int64_t line, std::int64_t offset)
{
    std::int64_t value = 0;
    // A sum can overflow only when both operands have the same sign, and the final +1 only when
    // line is not negative, so the sign of line alone tells which limit to use.
    if (__builtin_add_overflow(line, offset, &value) || __builtin_add_overflow(value, 1, &value))
        value = line < 0 ? std::numeric_limits<std::int64_t>::min()
                         : std::numeric_limits<std::int64_t>::max();
    return decimal(value);
}

void describe_into(CZUBList<ZubDescStr>& pieces, const STextConflictSavedState& conflict,
                   std::int64_t offset)
{
    pieces.AddTail(fnDescribeRejectedConflict(conflict, offset));
    pieces.AddTail(utf8("\n\n"));
}
} // namespace

ZubDescStr fnDescribeRejectedConflict(const STextConflictSavedState& conflict,
                                      std::int64_t offset)
{
    CZUBList<ZubDescStr> pieces;
    pieces.AddTail(zub_translate("Conflict\noriginal line: $0, near actual line: $1\n")
                       .parameterize(2, line_number(conflict.start, 0),
                                     line_number(conflict.start, offset)));
    if (conflict.conflict_level == 1)
    {
        ZubDescStr roles[2];
        std::uint32_t count = 0;
        // Defined roles are packed to the front, so count picks the matching format. With only
        // resolved_by_second set, its label lands in $0 and the second format is used.
        for (const std::int32_t role : {conflict.resolved_by, conflict.resolved_by_second})
            if (role != E3WayUndefined)
                roles[count++] = fnE3WayDifferentiationRole_to_label(role);
        static const char* const formats[] = {
            "Status: solved, with $2 lines, modified by hand: $3\n",
            "Status: solved with $0, with $2 lines, modified by hand: $3\n",
            "Status: solved with $0 and $1, with $2 lines, modified by hand: $3\n"};
        pieces.AddTail(zub_translate(formats[count]).parameterize(
            4, roles[0], roles[1], decimal(conflict.length),
            zub_translate(conflict.hand_edited ? "yes" : "no")));
    }
    else if (conflict.conflict_level == 2)
        pieces.AddTail(zub_translate("Status: unresolved\n"));
    return ZubDescStr::join(pieces, ZubDescStr(), ZubEnc::utf8);
}

int fnBuildRejectionsReport(const ZPTextConflictStates& conflicts,
                            const ZubUnixDiff::SPatch& rejected, ZubDescStr& report,
                            const CombStorage<int>* offsets)
{
    const std::uint32_t hunk_count = rejected.items.nb_elem();
    if (conflicts.is_empty() && hunk_count == 0)
        return 0;
    CZUBList<ZubDescStr> pieces;
    pieces.AddTail(zub_translate(
        "Rejections descriptions\n\n(conflicts and hand typed portions in their context)\n"));
    pieces.AddTail(utf8("\n"));
    auto next = conflicts.Begin();
    ZubUnixDiff::SWriterOptions options;
    options.format = ZubUnixDiff::format_unified;
    options.context_lines = 3;
    for (std::uint32_t first = 0; first < hunk_count;)
    {
        std::uint32_t end = first + 1;
        // The flag sits on the earlier hunk and speaks of the next one: flags true, true, false
        // make one group of three hunks.
        while (end < hunk_count && rejected.items[end - 1].continues_in_run)
            ++end;
        const auto& last_side = rejected.items[end - 1].sides[1];
        // Widened before adding so that start plus count cannot overflow. The end is exclusive:
        // start 10 and count 5 give 15, so a conflict starting at 14 is described before this
        // group and one at 15 waits.
        const std::int64_t group_end = std::int64_t(last_side.start) + last_side.count;
        const std::int64_t offset =
            offsets != nullptr && first < offsets->nb_elem() ? (*offsets)[first] : 0;
        for (; next != conflicts.End() && next->inclusive_start < group_end; ++next)
            describe_into(pieces, *next, offset);
        const int code = ZubUnixDiff::write_patch_items(options, rejected, first, end, pieces);
        if (code >= 1000)
            return code;
        pieces.AddTail(utf8("\n\n"));
        first = end;
    }
    // Conflicts beyond every rejected group are lost work too: list them at the end.
    for (; next != conflicts.End(); ++next)
        describe_into(pieces, *next, 0);
    report = ZubDescStr::join(pieces, ZubDescStr(), ZubEnc::utf8);
    return 0;
}
