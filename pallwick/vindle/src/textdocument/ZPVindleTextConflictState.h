// The resolution state of text conflicts as the coordinator keeps it and as saved comparisons
// store it: SConflictResolutionState (six fields), its sixteen-valued summary
// ETextConflictState with the script names, and STextConflictSavedState (a state with its
// lines in the saved result text and in the default inclusive result text) with the XML form
// of its list ("conflicts" / "item" elements). Plain records; any thread.
#pragma once

#include "Zub/zublib/core/CZUBList.h"
#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/xml/XmlSerializer.h"

#include <cstdint>

// How one conflict was resolved, as a single value.
enum ETextConflictState : std::int32_t
{
    ETextConflictUnresolved = 0,
    ETextConflictLineAuto = 1,
    ETextConflictInlineAuto = 2,
    ETextConflictNone = 3,
    ETextConflictHandTyped = 4,
    ETextConflictLineLeft = 5,
    ETextConflictLineRight = 6,
    ETextConflictLineAncestor = 7,
    ETextConflictLineLeftThenRight = 8,
    ETextConflictLineRightThenLeft = 9,
    ETextConflictLineInclusive = 10,
    ETextConflictInlineInclusive = 11,
    ETextConflictInlineFavorLeft = 12,
    ETextConflictInlineFavorRight = 13,
    ETextConflictInlineLeftThenRight = 14,
    ETextConflictInlineRightThenLeft = 15
};

// "unresolved", "line-auto", ... "inline-right-then-left" for 0 to 15 (static UTF-8 texts);
// empty for any other value.
ZubDescStr fnETextConflictState_to_name(std::int32_t state);
// True and `state` set when `text` is one of the sixteen names exactly; false leaves it.
bool fnETextConflictState_from_name(const ZubDescStr& text, ETextConflictState& state);

struct SConflictResolutionState
{
    bool hand_edited = false;
    bool merged_inline = false;
    bool merged_inclusively = false;
    // 1 resolved, 2 unresolved (the coordinator's conflict level); files accept 0 to 3.
    std::int32_t conflict_level = 2;
    // E3WayDifferentiationRole values; 5 (undefined) when no role was taken.
    std::int32_t resolved_by = 5;
    std::int32_t resolved_by_second = 5;

    void reset() { *this = SConflictResolutionState(); }
    // Resets, then for 4 to 15 sets level 1 and the fields of that state; 0 to 3 (and any
    // other value) keep the defaults.
    void set_state(std::int32_t state);
    ETextConflictState get_state() const;
    bool operator==(const SConflictResolutionState&) const = default;
};

struct STextConflictSavedState : SConflictResolutionState
{
    // Lines (0-based start, count) in the result text when saved and in the default
    // inclusive result text of that time.
    std::int64_t start = -1;
    std::int64_t length = -1;
    std::int64_t inclusive_start = -1;
    std::int64_t inclusive_length = -1;

    bool operator==(const STextConflictSavedState&) const = default;
};

using ZPTextConflictStates = CZUBList<STextConflictSavedState>;

// Writes nothing for an empty list; else element `list_name` under `parent` with one
// `item_name` element per state (attributes "start", "length", "inclusive-start",
// "inclusive-length", "hand-edited", "merged-inline", "merged-inclusively", "conflict-level",
// then "conflict-resolved-by" / "conflict-resolved-by-second" only when not undefined). The
// first write error.
int fnSaveConflictStates(XmlSerializer& serializer, XmlSerializer::Element parent,
                         const ZubDescStr& list_name, const ZPTextConflictStates& states,
                         int mode, const ZubDescStr& item_name);
// Empties `states`, then reads the items of `list_name` (absent: 0, empty list). A state is
// appended before it is read, so a failing item stays in the list; the error (1116 for a
// missing mandatory attribute, 1090 for a malformed value, a level outside 0..3, a role name
// that is not one of the five, or a second role without a first) ends the reading. An item
// without "merged-inclusively" that reads inline with left then right becomes
// "inline-inclusive".
int fnLoadConflictStates(XmlSerializer& serializer, XmlSerializer::Element parent,
                         const ZubDescStr& list_name, ZPTextConflictStates& states,
                         const ZubDescStr& item_name);
