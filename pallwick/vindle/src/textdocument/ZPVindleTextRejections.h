// The rejections report: the plain text offered to the user when the saved work of a text
// merge could not be restored completely onto the current sources: the saved conflicts that
// found no place again, each with its saved line and resolution, around the rejected hunks of
// the saved work patch (unified, 3 lines of context). Free functions; any thread.
#pragma once

#include "Zub/zublib/core/CombStorage.h"
#include "Zub/zublib/diff/ZubUnixDiff.h"
#include "pallwick/vindle/src/textdocument/ZPVindleTextConflictState.h"

// Describes `conflicts` (in saved order, increasing inclusive start) and the hunks of
// `rejected` into `report` (UTF-8). Hunks print in groups (a hunk and the following ones that
// continue its run); before a group go the conflicts not yet described whose inclusive start
// is below the group's end in the default inclusive text, each followed by an empty line;
// conflicts left after the last group are described at the end. `offsets` (one per hunk,
// lines) may be null (offset 0). Nothing to report: 0 and `report` untouched. A failure of
// the hunk writer is returned and `report` is untouched.
int fnBuildRejectionsReport(const ZPTextConflictStates& conflicts,
                            const ZubUnixDiff::SPatch& rejected, ZubDescStr& report,
                            const CombStorage<int>* offsets = nullptr);

// "Conflict\noriginal line: $0, near actual line: $1\n" (1-based: saved start + 1 and saved
// start + offset + 1) followed by the status line of the conflict's level (1 solved, 2
// unresolved, none for another level).
ZubDescStr fnDescribeRejectedConflict(const STextConflictSavedState& conflict,
                                      std::int64_t offset);
