// Role and couple keys and role labels.
#include "Zub/zublib/dynamic/E3WayDifferentiationRole.h"

#include "Zub/zublib/core/ZubTranslate.h"

namespace
{
// Converts roles and couples to and from their text keys, and between pairs of roles and couples.
// The two tables are indexed directly by the enum values, so their order must match the enums, and
// both the writing and the parsing functions read them. Lookups check the range first, since
// callers pass plain integers.
const char* const role_keys[] = {"left", "right", "ancestor", "result", "-unused-", "undefined"};
const char* const couple_keys[] = {"ancestor-left", "ancestor-right", "left-right"};

// The text is not meant to be owned by the result, so pass only strings with static lifetime, such
// as the table entries.
ZubDescStr borrowed(const char* text)
{
    ZubDescStr out(ZubEnc::utf8);
    out.set_static(text, ZUB_STR_END, ZubEnc::utf8);
    return out;
}
} // namespace

ZubDescStr fnE3WayDifferentiationRole_to_name(std::int32_t role)
{
    if (role < 0 || role > E3WayUndefined)
        return ZubDescStr(ZubEnc::utf8);
    return borrowed(role_keys[role]);
}

bool fnE3WayDifferentiationRole_from_name(const ZubDescStr& text, E3WayDifferentiationRole& role)
{
    for (std::int32_t value = 0; value <= E3WayUndefined; ++value)
    {
        // Skipped so that the placeholder's key never parses, although the function above does
        // write it.
        if (value == E3WayUnused)
            continue;
        if (text.compare(borrowed(role_keys[value]), 0, false) == 0)
        {
            role = static_cast<E3WayDifferentiationRole>(value);
            return true;
        }
    }
    return false;
}

ZubDescStr fnE3WayDifferentiationRole_to_label(std::int32_t role)
{
    // The bound is lower than for names: the placeholder and the undefined role have keys but no
    // label.
    if (role < 0 || role > E3WayResult)
        return ZubDescStr(ZubEnc::utf8);
    return zub_translate(role_keys[role], zub_catalog_domain);
}

ZubDescStr fnE3WayDifferentiationCouple_to_name(std::int32_t couple)
{
    // E3WayNoCouple is 4 while the table ends at 2, so this test keeps it from reading past the
    // end.
    if (couple < 0 || couple > E3WayLeftRight)
        return ZubDescStr(ZubEnc::utf8);
    return borrowed(couple_keys[couple]);
}

bool fnE3WayDifferentiationCouple_from_name(const ZubDescStr& text, E3WayDifferentiationCouple& couple)
{
    for (std::int32_t value = 0; value <= E3WayLeftRight; ++value)
    {
        if (text.compare(borrowed(couple_keys[value]), 0, false) == 0)
        {
            couple = static_cast<E3WayDifferentiationCouple>(value);
            return true;
        }
    }
    return false;
}

E3WayDifferentiationCouple fnE3WayDifferentiationCouple_from_roles(std::int32_t first,
                                                                   std::int32_t second,
                                                                   bool& reversed)
{
    // Each couple in its canonical order: first role, then second role.
    static const struct
    {
        std::int32_t first, second;
        E3WayDifferentiationCouple couple;
    } couples[] = {
        {E3WayAncestor, E3WayLeft, E3WayAncestorLeft},
        {E3WayAncestor, E3WayRight, E3WayAncestorRight},
        {E3WayLeft, E3WayRight, E3WayLeftRight},
    };
    // Tries each couple in both orders. For left and ancestor, the first row matches with its
    // roles swapped, giving E3WayAncestorLeft with reversed true; left with left matches no row.
    for (const auto& c : couples)
    {
        if (first == c.first && second == c.second)
        {
            reversed = false;
            return c.couple;
        }
        if (first == c.second && second == c.first)
        {
            reversed = true;
            return c.couple;
        }
    }
    return E3WayNoCouple;
}

E3WayDifferentiationRole fnE3WayDifferentiationCouple_get_role(std::int32_t role, std::int32_t couple)
{
    switch (couple)
    {
    case E3WayAncestorLeft:
        // Only left faces the ancestor here; any other role, the ancestor included, gets left.
        return role == E3WayLeft ? E3WayAncestor : E3WayLeft;
    case E3WayAncestorRight:
        return role == E3WayRight ? E3WayAncestor : E3WayRight;
    // Also taken by E3WayNoCouple and unknown values, which are therefore treated as left-right:
    // left gives right, and any other role gives left.
    default:
        return role == E3WayLeft ? E3WayRight : E3WayLeft;
    }
}
