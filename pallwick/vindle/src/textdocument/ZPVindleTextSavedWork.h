// The saved work of a text merge: the work is stored as a patch from the current result text
// to the default inclusive result text (every conflict kept with all its sides) plus the
// state of every conflict; reopening replays the patch in reverse onto the default inclusive
// text computed again, and moves the saved conflicts to their new places. Lines are 0-based
// line tokens of the texts; ranges are (start, count). Main thread.
#pragma once

#include "Zub/zublib/core/CombStorage.h"
#include "Zub/zublib/diff/ZubLCSDiff.h"
#include "Zub/zublib/diff/ZubUnixDiff.h"
#include "pallwick/vindle/src/textdocument/ZPVindleTextConflictState.h"

// One point of correspondence between the saved and the replayed texts.
struct SConflictCoordinateMapping
{
    std::int32_t new_inclusive_line = 0; // in the newly computed default inclusive text
    std::int32_t old_inclusive_line = 0; // in the saved default inclusive text
    std::int32_t new_line = 0;           // in the replayed result text
    std::int32_t old_line = 0;           // in the saved result text
    bool is_start = false;               // start of an applied hunk or of a placed conflict

    // -1, 0 or 1 as the lines compare (compared, not subtracted: any two lines order).
    static int order_by_old_inclusive_line(const SConflictCoordinateMapping& a,
                                           const SConflictCoordinateMapping& b)
    {
        return (a.old_inclusive_line > b.old_inclusive_line) -
               (a.old_inclusive_line < b.old_inclusive_line);
    }
    static int order_by_new_inclusive_line(const SConflictCoordinateMapping& a,
                                           const SConflictCoordinateMapping& b)
    {
        return (a.new_inclusive_line > b.new_inclusive_line) -
               (a.new_inclusive_line < b.new_inclusive_line);
    }
};

// What a replay restored: the result text as runs of the default inclusive text (side 0)
// and of `texts` (side 1), the engine's conflicts moved to result-text lines, and the
// conflict states placed again.
struct STextRestoredWork
{
    CombStorage<ZubLCSDiff::SOutput> outputs;
    CombStorage<ZubDescStr> texts;
    CombStorage<ZubLCSDiff::SConflict> conflicts;

    void clear()
    {
        outputs.empty();
        texts.empty();
        conflicts.empty();
    }
};

// The pure part of the replay (steps 2 to 7): applies `patch` in reverse onto `inclusive`
// (the default inclusive text broken into lines), exactly (`forced` false: the first hunk that
// does not match fails with 1079) or with displacement up to 200 lines and fuzz 3; moves
// every state of `states` (unresolved ones are dropped, unmapped ones go to the report, and
// so do those whose saved lines are no line ranges of 32-bit line numbers or whose moved
// lines fall outside the texts or end before they start) and
// every conflict of `conflicts` (inclusive-text lines; moved into `restored`); a moved
// conflict outside the restored text fails with 1079 "could not synchronize conflict
// information, bailing out", and a hunk whose result-text lines end beyond 32-bit line
// numbers with 1090. On success `states` holds the placed states, `restored` the results
// and `report` the rejections report (untouched when nothing was lost). On failure
// `states` and `restored` are as they were.
int fnReplayCurrentWork(const ZubTextArray& inclusive, std::int32_t line_delimiter_kind,
                        const CombStorage<ZubLCSDiff::SConflict>& conflicts,
                        ZPTextConflictStates& states, const ZubUnixDiff::SPatch& patch,
                        bool forced, STextRestoredWork& restored, ZubDescStr& report);
