#include "pallwick/vindle/src/textdocument/ZPVindleTextSavedWork.h"

#include "Zub/zublib/core/ZubRBTree.h"
#include "Zub/zublib/core/ZubTranslate.h"
#include "Zub/zublib/text/ZubTextArray.h"
#include "pallwick/vindle/src/textdocument/ZPVindleTextRejections.h"

#include <limits>

namespace
{
using Mapping = SConflictCoordinateMapping;

struct ByOldInclusive
{
    int operator()(const Mapping& a, const Mapping& b) const
    {
        return Mapping::order_by_old_inclusive_line(a, b);
    }
};
struct ByNewInclusive
{
    int operator()(const Mapping& a, const Mapping& b) const
    {
        return Mapping::order_by_new_inclusive_line(a, b);
    }
};
using HunkTree = ZubRBTree<Mapping, ByOldInclusive>;
using ConflictTree = ZubRBTree<Mapping, ByNewInclusive>;

constexpr std::int32_t replay_window = 200;
constexpr std::int32_t replay_fuzz = 3;

constexpr std::int64_t largest_line = std::numeric_limits<std::int32_t>::max();

// A range of 32-bit line numbers: start and count not negative, the end representable.
bool is_line_range(std::int64_t start, std::int64_t count)
{
    return start >= 0 && count >= 0 && start <= largest_line && count <= largest_line - start;
}

// Maps one point (a line of the saved default inclusive text, and the saved result text's
// line there; both checked 32-bit lines) through the hunk tree: the first mapping at or
// after it, when that is an end mapping or exactly the point, and when the moved lines lie
// in the new inclusive text (`inclusive_lines`) and the replayed result text (`result_lines`).
bool map_point(const HunkTree& hunks, std::int64_t point, std::int64_t saved_line,
               std::int64_t inclusive_lines, std::int64_t result_lines, Mapping& mapped)
{
    Mapping key;
    key.old_inclusive_line = std::int32_t(point);
    bool found = false;
    auto it = hunks.find_equal_or_next(key, found);
    if (it.is_end() || (!found && it->is_start))
        return false;
    // Among equal mappings an end one or the origin is as good as a start.
    const std::int64_t new_inclusive =
        point + (std::int64_t(it->new_inclusive_line) - it->old_inclusive_line);
    const std::int64_t new_line = saved_line - it->old_line + it->new_line;
    if (new_inclusive < 0 || new_inclusive > inclusive_lines || new_line < 0 ||
        new_line > result_lines)
        return false;
    mapped.old_inclusive_line = std::int32_t(point);
    mapped.new_inclusive_line = std::int32_t(new_inclusive);
    mapped.old_line = std::int32_t(saved_line);
    mapped.new_line = std::int32_t(new_line);
    return true;
}

// A line of the new default inclusive text moved into the replayed result text.
std::int64_t move_line(const HunkTree& hunks, const ConflictTree& placed, std::int32_t line)
{
    Mapping key;
    key.new_inclusive_line = line;
    bool found = false;
    auto exact = placed.find_equal_or_next(key, found);
    if (found)
        return std::int64_t(line) - exact->new_inclusive_line + exact->new_line;
    auto next = hunks.find_equal_or_next(key, found, ByNewInclusive());
    auto at = next;
    if (!found)
    {
        if (next.is_end())
            at = hunks.Last();
        else
            --at;
    }
    if (at.is_end())
        return line;
    return std::int64_t(line) - at->new_inclusive_line + at->new_line;
}
} // namespace

int fnReplayCurrentWork(const ZubTextArray& inclusive, std::int32_t line_delimiter_kind,
                        const CombStorage<ZubLCSDiff::SConflict>& conflicts,
                        ZPTextConflictStates& states, const ZubUnixDiff::SPatch& patch,
                        bool forced, STextRestoredWork& restored, ZubDescStr& report)
{
    // Every difference of text counts, line ends too.
    ZubLCSTextInput::SOptions options;
    options.match_whitespaces_at_start = true;
    options.match_whitespaces_in_middle = true;
    options.match_whitespaces_at_end = true;
    options.match_case = true;
    options.match_line_endings = true;
    options.blank_lines_as_empty_lines = false;
    STextRestoredWork work;
    CombStorage<unsigned long> rejected;
    CombStorage<int> offsets;
    int code = ZubUnixDiff::apply_patch(inclusive, patch.items, work.outputs, work.texts,
                                        line_delimiter_kind, true, false,
                                        forced ? replay_window : 0, forced ? replay_fuzz : 0,
                                        forced ? &rejected : nullptr, &options, nullptr,
                                        nullptr, &offsets);
    if (code >= 1000)
        return code;

    // Hunk tree: where each applied hunk starts and ends in the four texts.
    HunkTree hunks;
    std::int64_t offset = 0;
    unsigned long next_rejected = 0;
    for (std::uint32_t i = 0; i < patch.items.nb_elem(); ++i)
    {
        const auto& result_side = patch.items[i].sides[0];
        const auto& inclusive_side = patch.items[i].sides[1];
        if (next_rejected < rejected.nb_elem() && rejected[next_rejected] == i)
        {
            ++next_rejected;
            offset += std::int64_t(result_side.count) - inclusive_side.count;
            continue;
        }
        // An applied hunk lies in the inclusive text; its result-text lines are the file's.
        const std::int32_t d = i < offsets.nb_elem() ? offsets[i] : 0;
        const std::int32_t s = inclusive_side.start, c = inclusive_side.count;
        const std::int32_t f = result_side.start, n = result_side.count;
        const std::int64_t new_start = f - offset + d, new_end = new_start + n;
        if (!is_line_range(f, n) || new_start < 0 || new_end > largest_line)
            return ZubError(1090);
        hunks.insertnu(Mapping{s + d, s, std::int32_t(new_start), f, true});
        hunks.insertnu(Mapping{s + c + d, s + c, std::int32_t(new_end), f + n, false});
    }
    hunks.insertnu(Mapping{0, 0, 0, 0, false});

    std::int64_t total = 0;
    for (std::uint32_t i = 0; i < work.outputs.nb_elem(); ++i)
        total += work.outputs[i].count;
    const std::int64_t inclusive_lines = inclusive.get_token_count();

    // The saved states: placed again, dropped (unresolved) or lost.
    ConflictTree placed;
    ZPTextConflictStates kept, unplaced;
    for (auto it = states.Begin(); it != states.End(); ++it)
    {
        STextConflictSavedState state = *it;
        // Lines that are no line ranges are not placed (and not computed with).
        if (!is_line_range(state.start, state.length) ||
            !is_line_range(state.inclusive_start, state.inclusive_length))
        {
            if (state.conflict_level != 2)
                unplaced.AddTail(*it);
            continue;
        }
        Mapping start_point, end_point;
        bool start_mapped = map_point(hunks, state.inclusive_start, state.start,
                                      inclusive_lines, total, start_point);
        bool end_mapped =
            map_point(hunks, state.inclusive_start + state.inclusive_length,
                      state.start + state.length, inclusive_lines, total, end_point);
        // Ends that move before their starts (saved lines that disagree with the patch)
        // are no range either.
        if (start_mapped && end_mapped && end_point.new_line < start_point.new_line)
            start_mapped = end_mapped = false;
        if (start_mapped)
        {
            start_point.is_start = true;
            placed.insertnu(start_point);
        }
        if (end_mapped)
            placed.insertnu(end_point);
        if (start_mapped)
            state.start = start_point.new_line;
        if (end_mapped)
            state.length = std::int64_t(end_point.new_line) - (start_mapped ? state.start : it->start);
        if (state.conflict_level == 2)
            continue;
        if (!start_mapped || !end_mapped)
            unplaced.AddTail(*it);
        else
            kept.AddTail(state);
    }

    // The engine's conflicts moved from the default inclusive text to the result text.
    if (!work.conflicts.copy(conflicts))
        return ZubError(1024);
    for (std::uint32_t i = 0; i < work.conflicts.nb_elem(); ++i)
    {
        ZubLCSDiff::SConflict& conflict = work.conflicts[i];
        const std::int64_t start = move_line(hunks, placed, conflict.output_start);
        const std::int64_t end =
            move_line(hunks, placed, conflict.output_start + conflict.output_count);
        if (start < 0 || end > total || end < start)
            return ZubError(1079, zub_translate("could not synchronize conflict information, bailing out"));
        conflict.output_start = std::int32_t(start);
        conflict.output_count = std::int32_t(end - start);
    }

    ZubUnixDiff::SPatch lost;
    if (!patch.copy_selected_items(lost, rejected))
        return ZubError(1024);
    ZubDescStr text = report;
    code = fnBuildRejectionsReport(unplaced, lost, text);
    if (code >= 1000)
        return code;
    report = text;
    states = std::move(kept);
    restored.outputs.move_from(work.outputs);
    restored.texts.move_from(work.texts);
    restored.conflicts.move_from(work.conflicts);
    return 0;
}
