// Roles of compared sources and couples of roles, with their persistent keys (XML files,
// saved comparisons, script arguments), the roles' translated labels and the conversions
// between roles and couples. Free functions without side effects, any thread.
#pragma once

#include "Zub/zublib/core/ZubDescStr.h"

#include <cstdint>

// A source's role; 4 is a placeholder never produced by parsing, 5 means no role.
enum E3WayDifferentiationRole : std::int32_t
{
    E3WayLeft = 0,
    E3WayRight = 1,
    E3WayAncestor = 2,
    E3WayResult = 3,
    E3WayUnused = 4,
    E3WayUndefined = 5
};

// An unordered pair of compared roles, named in its canonical order; 4 is no couple.
enum E3WayDifferentiationCouple : std::int32_t
{
    E3WayAncestorLeft = 0,
    E3WayAncestorRight = 1,
    E3WayLeftRight = 2,
    E3WayNoCouple = 4
};

// "left", "right", "ancestor", "result", "-unused-", "undefined" for 0 to 5 (static UTF-8
// texts, borrowed); empty for any other value.
ZubDescStr fnE3WayDifferentiationRole_to_name(std::int32_t role);
// True and `role` set when `text` equals the key of 0, 1, 2, 3 or 5 exactly (case-sensitive);
// "-unused-" is never accepted. False leaves `role` untouched.
bool fnE3WayDifferentiationRole_from_name(const ZubDescStr& text, E3WayDifferentiationRole& role);
// The translated "left", "right", "ancestor" or "result" (domain "nordtafel-zub"); empty for
// every other value.
ZubDescStr fnE3WayDifferentiationRole_to_label(std::int32_t role);
// "ancestor-left", "ancestor-right", "left-right" for 0, 1, 2; empty otherwise.
ZubDescStr fnE3WayDifferentiationCouple_to_name(std::int32_t couple);
// True and `couple` set when `text` equals "ancestor-left", "ancestor-right" or "left-right"
// exactly (case-sensitive); false leaves `couple` untouched.
bool fnE3WayDifferentiationCouple_from_name(const ZubDescStr& text, E3WayDifferentiationCouple& couple);
// The couple that two of left, right and ancestor form, with `reversed` set to whether
// (first, second) is the opposite of the couple's canonical order (the order of its key).
// Any other pair gives E3WayNoCouple and leaves `reversed` untouched.
E3WayDifferentiationCouple fnE3WayDifferentiationCouple_from_roles(std::int32_t first,
                                                                   std::int32_t second,
                                                                   bool& reversed);
// The role facing `role` in `couple`: the couple's other role when `role` is one of its
// roles; otherwise its second role (ancestor-left and ancestor-right) or left (left-right
// and any other couple value).
E3WayDifferentiationRole fnE3WayDifferentiationCouple_get_role(std::int32_t role, std::int32_t couple);
