// The engine inputs a text comparison builds from its options (the multi-level and the
// per-side file addenda) and the comparison statistics it derives from the engine's change
// lists: block and line counts per pair of roles, inside conflicts and for the whole
// document, stored by member id in a ZubDataSet of the text type's statistics profile.
//
// Ids: group base + item; pair p (0 ancestor/left, 1 ancestor/right, 2 left/right) has the
// base p x 10000, the whole document 100000, the conflicts of pairs 0 and 1 the bases
// 100000 and 110000. Lines are line tokens of the engine (0-based, half-open ranges).
// Free functions and plain records; any thread.
#pragma once

#include "Zub/zublib/core/CombStorage.h"
#include "Zub/zublib/core/ZubDataSet.h"
#include "Zub/zublib/core/ZubSmartPtr.h"
#include "Zub/zublib/diff/ZubLCSDiff.h"
#include "Zub/zublib/diff/ZubTextDiffMerge.h"
#include "Zub/zublib/text/ZubTextArray.h"

#include <cstdint>

struct SZPVindleTextComparisonOptions;
class ZPVDTextFileTypeOptions;

// Member ids of the statistics.
namespace text_statistics
{
constexpr std::uint32_t pair_base = 10000;
constexpr std::uint32_t document_base = 100000;
constexpr std::uint32_t conflicts_pair1_base = 110000;
constexpr std::uint32_t files_changed = 1;
constexpr std::uint32_t files_conflicting = 2;
constexpr std::uint32_t files_unchanged = 3;
constexpr std::uint32_t files_in_error = 6;
constexpr std::uint32_t files_text_changed = 1000;
constexpr std::uint32_t blocks_first = 1030; // changed, inserted, deleted, unchanged, ignored
constexpr std::uint32_t blocks_conflict = 1035;
constexpr std::uint32_t lines_first = 1036; // changed, inserted, deleted, unchanged, ignored
constexpr std::uint32_t pair_summary = 9900;
constexpr std::uint32_t conflicts_count = 9901;
} // namespace text_statistics

// Five counts of blocks or of lines.
struct SChangeCounts
{
    std::int32_t changed = 0;
    std::int32_t inserted = 0;
    std::int32_t deleted = 0;
    std::int32_t unchanged = 0;
    std::int32_t ignored = 0;
};

// Counts the changes [first, end) of `changes` (first side: `deleted` lines from `line0`)
// into `blocks` and `lines`, the first side walked from line `start` to line `stop` and each
// change cut at `stop` and at `second_stop` on the second side (a change left with no line
// counts nothing): an
// ignored change counts as ignored (both lengths); one with lines on both sides as changed
// (both lengths); one without first-side lines as inserted (second-side length); one
// without second-side lines as deleted (first-side length); each gap of first-side lines
// before a change, and the lines left before `stop` after the last change, as one
// unchanged block. An empty range counts nothing.
void fnCountTextChanges(const CombStorage<ZubLCSDiff::SChange>& changes, std::uint32_t first,
                        std::uint32_t end, std::int32_t start, std::int32_t stop,
                        SChangeCounts& blocks, SChangeCounts& lines,
                        std::int32_t second_stop = INT32_MAX);

// Stores a pair of count records at `base` + 1030..1034 (blocks) and `base` + 1036..1040
// (lines).
void fnStoreChangeCounts(ZubDataSet& summary, std::uint32_t base, const SChangeCounts& blocks,
                         const SChangeCounts& lines);

// The statistics of pair `pair` (0, 1 or 2) over its change list, the sides holding
// `first_side_lines` and `second_side_lines` lines: the whole-list counts; for pairs 0 and 1 with `conflicts`, the
// counts of the changes each conflict covers (from the conflict's first ancestor line to its
// end) in the "conflicts/" group; and, when `roles_present` (both roles there and loaded),
// with D = changed + inserted + deleted blocks: items 1 and 1000 set to 1 when D > 0, item 3
// set to 1 when D = 0 (the others stay unset), item 9900 = D.
void fnStorePairStatistics(ZubDataSet& summary, int pair,
                           const CombStorage<ZubLCSDiff::SChange>& changes,
                           std::int32_t first_side_lines, std::int32_t second_side_lines,
                           const CombStorage<ZubLCSDiff::SConflict>* conflicts,
                           bool roles_present);

// The lines of a text as a user sees them (`wc -l`, plus one for an unterminated last
// line): its line tokens less the empty one that follows a final line end. Counts and
// report rows stop there.
std::int32_t fnShownLineCount(const ZubTextArray& text);

// The multi-level addendum of a computation: levels lines = `line_level`, words =
// `word_level`, characters = `char_level` or on when neither lines nor words are; the word
// level's terminators "\r" (0), "\n" (0), " " (-1), copied to the character level; the
// joining threshold `join_if_nb_less`; everything else at the addendum's defaults.
ZubSmartPtr<ZubTextDiffMerge::SMultiLevelAddendum>
fnMakeMultiLevelAddendum(const SZPVindleTextComparisonOptions& options);
// The file addendum of one side: with `ignore_ignorable_lines` the ignorable-text settings
// of the side's file-type options (may be null: defaults); else empty texts, 2 and false.
ZubSmartPtr<ZubTextDiffMerge::SFileAddendum>
fnMakeFileAddendum(const SZPVindleTextComparisonOptions& options,
                   const ZPVDTextFileTypeOptions* file_type);
