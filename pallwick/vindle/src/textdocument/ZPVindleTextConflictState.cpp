/*
 * Converts a conflict's resolution fields to a single summary value and back, and stores lists of
 * these states as XML. set_state fills the fields for a chosen value and get_state derives the
 * value from them again; the XML holds only the fields, never the summary. Loading runs from
 * fnLoadConflictStates through read_item to read_role, and error codes of 1000 or more from the
 * item readers travel back up that path. An absent role attribute is not an error, and an absent
 * "merged-inclusively" marks the item as legacy.
 */
#include "pallwick/vindle/src/textdocument/ZPVindleTextConflictState.h"

#include "Zub/zublib/dynamic/E3WayDifferentiationRole.h"
#include "pallwick/common/src/config/ZPXmlValues.h"

#include <cstring>

using ZPXmlItem::utf8;

namespace
{
// Indexed by the numeric value of ETextConflictState, so the order must match the enum: entry 4 is
// "hand-typed", as ETextConflictHandTyped is 4. A new state needs its name at the same position
// and a higher state_count.
const char* const state_names[] = {
    "unresolved",          "line-auto",          "inline-auto",
    "none",                "hand-typed",         "line-left",
    "line-right",          "line-ancestor",      "line-left-then-right",
    "line-right-then-left", "line-inclusive",    "inline-inclusive",
    "inline-favor-left",   "inline-favor-right", "inline-left-then-right",
    "inline-right-then-left"};
constexpr std::int32_t state_count = 16;

constexpr std::int32_t role_left = 0;
constexpr std::int32_t role_right = 1;
constexpr std::int32_t role_ancestor = 2;
// Must equal the default of resolved_by and resolved_by_second in the header, since comparisons
// with it decide whether a role was taken.
constexpr std::int32_t role_undefined = 5;

// The roles of a file: the five names; "-unused-" and anything else is 1090.
int read_role(XmlSerializer& serializer, XmlSerializer::Element item, const char* name,
              bool& present, std::int32_t& role)
{
    present = false;
    ZubDescStr text;
    // Any failure to get the attribute counts as absent: the result is 0 and `role` keeps the
    // value it had, which is undefined for a fresh state.
    if (serializer.GetAttribute(item, utf8(name), text) >= 1000)
        return 0;
    // The name is converted into a local first, so a bad name leaves the caller's role unchanged.
    E3WayDifferentiationRole value = E3WayUndefined;
    if (!fnE3WayDifferentiationRole_from_name(text, value))
        return ZubError(1090);
    present = true;
    role = value;
    return 0;
}

// Fills one state from its attributes, stopping at the first error. Fields read before the error
// keep their new values, so after a failure the state may be half filled.
int read_item(XmlSerializer& serializer, XmlSerializer::Element item,
              STextConflictSavedState& state)
{
    int code;
    if ((code = serializer.ReadInt64(item, utf8("start"), state.start)) >= 1000 ||
        (code = serializer.ReadInt64(item, utf8("length"), state.length)) >= 1000 ||
        (code = serializer.ReadInt64(item, utf8("inclusive-start"), state.inclusive_start)) >=
            1000 ||
        (code = serializer.ReadInt64(item, utf8("inclusive-length"), state.inclusive_length)) >=
            1000 ||
        (code = serializer.ReadBool(item, utf8("hand-edited"), state.hand_edited)) >= 1000 ||
        (code = serializer.ReadBool(item, utf8("merged-inline"), state.merged_inline)) >= 1000)
        return code;
    // Code 1116, a missing attribute, is accepted for this one flag and only remembered; the other
    // flags and numbers remain mandatory.
    bool legacy = false;
    code = serializer.ReadBool(item, utf8("merged-inclusively"), state.merged_inclusively);
    if (code == 1116)
        legacy = true;
    else if (code >= 1000)
        return code;
    if ((code = serializer.ReadInt(item, utf8("conflict-level"), state.conflict_level)) >= 1000)
        return code;
    if (state.conflict_level < 0 || state.conflict_level > 3)
        return ZubError(1090);
    bool first = false, second = false;
    if ((code = read_role(serializer, item, "conflict-resolved-by", first, state.resolved_by)) >=
        1000)
        return code;
    if ((code = read_role(serializer, item, "conflict-resolved-by-second", second,
                          state.resolved_by_second)) >= 1000)
        return code;
    // A second role only has meaning after a first: "right" as second with no first would not say
    // what comes before it.
    if (second && state.resolved_by == role_undefined)
        return ZubError(1090);
    // In a legacy item, inline with left then right stands for the inclusive inline merge. Without
    // this step get_state would give value 14 instead of 11. set_state also clears both roles and
    // sets the level to 1, whatever level was read, but the line positions survive because its
    // reset assigns only the base part.
    if (legacy && state.merged_inline && state.resolved_by == role_left &&
        state.resolved_by_second == role_right)
        state.set_state(ETextConflictInlineInclusive);
    return 0;
}
} // namespace

ZubDescStr fnETextConflictState_to_name(std::int32_t state)
{
    // The range test guards the array access, as the parameter is a plain integer that may hold
    // any value.
    if (state < 0 || state >= state_count)
        return ZubDescStr();
    return utf8(state_names[state]);
}

bool fnETextConflictState_from_name(const ZubDescStr& text, ETextConflictState& state)
{
    for (std::int32_t i = 0; i < state_count; ++i)
        if (text == utf8(state_names[i]))
        {
            state = static_cast<ETextConflictState>(i);
            return true;
        }
    return false;
}

void SConflictResolutionState::set_state(std::int32_t state)
{
    // Starting from the defaults keeps flags and roles of an earlier state from mixing with the
    // new one. Going from 14 to 5, for instance, must drop both merged_inline and the second role.
    reset();
    // Values 0 to 3 have no fields of their own, so they end at level 2 and get_state reports them
    // all as unresolved: setting 1 reads back as 0.
    if (state < ETextConflictHandTyped || state >= state_count)
        return;
    // Without level 1 the fields set below would be hidden, because get_state answers unresolved
    // for level 2 before it looks at them.
    conflict_level = 1;
    switch (state)
    {
    case ETextConflictHandTyped: hand_edited = true; break;
    case ETextConflictLineLeft: resolved_by = role_left; break;
    case ETextConflictLineRight: resolved_by = role_right; break;
    case ETextConflictLineAncestor: resolved_by = role_ancestor; break;
    // Two roles record an order, the first field naming the side that comes first. The same pair
    // with merged_inline set gives the inline variants below.
    case ETextConflictLineLeftThenRight:
        resolved_by = role_left;
        resolved_by_second = role_right;
        break;
    case ETextConflictLineRightThenLeft:
        resolved_by = role_right;
        resolved_by_second = role_left;
        break;
    case ETextConflictLineInclusive: merged_inclusively = true; break;
    case ETextConflictInlineInclusive:
        merged_inline = true;
        merged_inclusively = true;
        break;
    case ETextConflictInlineFavorLeft:
        merged_inline = true;
        resolved_by = role_left;
        break;
    case ETextConflictInlineFavorRight:
        merged_inline = true;
        resolved_by = role_right;
        break;
    case ETextConflictInlineLeftThenRight:
        merged_inline = true;
        resolved_by = role_left;
        resolved_by_second = role_right;
        break;
    case ETextConflictInlineRightThenLeft:
        merged_inline = true;
        resolved_by = role_right;
        resolved_by_second = role_left;
        break;
    default: break;
    }
}

// Derives the summary by testing fields in order of precedence: level, hand edit, inline merge,
// inclusive merge, then roles. For level 1, resolved_by 1 and resolved_by_second 0 without flags,
// it passes the first tests, finds a second role and returns line-right-then-left. It never
// returns values 1, 2 or 3.
ETextConflictState SConflictResolutionState::get_state() const
{
    if (conflict_level == 2)
        return ETextConflictUnresolved;
    // A hand edit outranks the merge flags and roles, so these may still be set beside it without
    // changing the answer.
    if (hand_edited)
        return ETextConflictHandTyped;
    if (merged_inline)
    {
        if (merged_inclusively)
            return ETextConflictInlineInclusive;
        // An undefined second role means that one side was favoured; a defined one means that both
        // were taken, in the order given by resolved_by.
        if (resolved_by_second == role_undefined)
            return resolved_by == role_left ? ETextConflictInlineFavorLeft
                                            : ETextConflictInlineFavorRight;
        return resolved_by == role_left ? ETextConflictInlineLeftThenRight
                                        : ETextConflictInlineRightThenLeft;
    }
    if (merged_inclusively)
        return ETextConflictLineInclusive;
    // Must precede the single-role tests below, which look at resolved_by alone and would report
    // left then right as plain line-left.
    if (resolved_by_second != role_undefined)
        return resolved_by == role_left ? ETextConflictLineLeftThenRight
                                        : ETextConflictLineRightThenLeft;
    if (resolved_by == role_left)
        return ETextConflictLineLeft;
    if (resolved_by == role_ancestor)
        return ETextConflictLineAncestor;
    return ETextConflictLineRight;
}

int fnSaveConflictStates(XmlSerializer& serializer, XmlSerializer::Element parent,
                         const ZubDescStr& list_name, const ZPTextConflictStates& states,
                         int mode, const ZubDescStr& item_name)
{
    if (states.is_empty())
        return 0;
    XmlSerializer::Element list = nullptr;
    int code = serializer.AddElement(parent, list_name, list);
    if (code >= 1000)
        return code;
    for (auto it = states.Begin(); it != states.End(); ++it)
    {
        const STextConflictSavedState& state = *it;
        XmlSerializer::Element item = nullptr;
        // The && and || chain stops at the first failing write, so `code` holds that error. The
        // flags and the level are written even at their default values, because read_item requires
        // them, apart from "merged-inclusively".
        if ((code = serializer.AddElement(list, item_name, item)) >= 1000 ||
            (code = serializer.WriteInt64(item, utf8("start"), state.start, mode)) >= 1000 ||
            (code = serializer.WriteInt64(item, utf8("length"), state.length, mode)) >= 1000 ||
            (code = serializer.WriteInt64(item, utf8("inclusive-start"), state.inclusive_start,
                                          mode)) >= 1000 ||
            (code = serializer.WriteInt64(item, utf8("inclusive-length"),
                                          state.inclusive_length, mode)) >= 1000 ||
            (code = serializer.WriteBool(item, utf8("hand-edited"), state.hand_edited, mode)) >=
                1000 ||
            (code = serializer.WriteBool(item, utf8("merged-inline"), state.merged_inline,
                                         mode)) >= 1000 ||
            (code = serializer.WriteBool(item, utf8("merged-inclusively"),
                                         state.merged_inclusively, mode)) >= 1000 ||
            (code = serializer.WriteInt(item, utf8("conflict-level"), state.conflict_level,
                                        mode)) >= 1000)
            return code;
        // Undefined roles are left out instead of being written by name; read_role takes the
        // absence as undefined, which restores the same value.
        if (state.resolved_by != role_undefined &&
            (code = serializer.WriteString(item, utf8("conflict-resolved-by"),
                                           fnE3WayDifferentiationRole_to_name(state.resolved_by),
                                           mode)) >= 1000)
            return code;
        if (state.resolved_by_second != role_undefined &&
            (code = serializer.WriteString(
                 item, utf8("conflict-resolved-by-second"),
                 fnE3WayDifferentiationRole_to_name(state.resolved_by_second), mode)) >= 1000)
            return code;
        serializer.CloseElement(item);
    }
    serializer.CloseElement(list);
    return 0;
}

int fnLoadConflictStates(XmlSerializer& serializer, XmlSerializer::Element parent,
                         const ZubDescStr& list_name, ZPTextConflictStates& states,
                         const ZubDescStr& item_name)
{
    states.Empty();
    XmlSerializer::Element list = nullptr;
    if (serializer.FindElement(parent, list_name, list) >= 1000 || list == nullptr)
        return 0;
    // The cursor carries the position from one FindElement call to the next. It has to live
    // outside the loop, or the search would begin at the first item again.
    XmlSerializer::Cursor cursor = nullptr;
    for (;;)
    {
        XmlSerializer::Element item = nullptr;
        if (serializer.FindElement(list, item_name, item, &cursor) >= 1000 || item == nullptr)
            return 0;
        // The state is filled in place in the list, so a successful item needs no further copy.
        STextConflictSavedState& state = states.NewEmptyTail()->value;
        const int code = read_item(serializer, item, state);
        if (code >= 1000)
            return code;
    }
}
