// Roles of compared sources and couples of roles, with their persistent keys (XML files,
// saved comparisons, script arguments) and the roles' translated labels.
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
