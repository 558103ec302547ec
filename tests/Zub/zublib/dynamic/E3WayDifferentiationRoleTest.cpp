// Role and couple keys, role labels and the conversions between roles and couples.
#include "Zub/zublib/dynamic/E3WayDifferentiationRole.h"

#include <gtest/gtest.h>
#include <string>

namespace
{
// Copies by byte length instead of looking for a terminator, so an embedded zero byte or surplus
// text would show up in the comparison.
std::string text(const ZubDescStr& s)
{
    return std::string(reinterpret_cast<const char*>(s.get_data()), s.get_byte_length());
}
ZubDescStr u8(const char* s)
{
    return ZubDescStr(s, ZUB_STR_END, ZubEnc::utf8);
}
} // namespace

TEST(E3WayDifferentiationRole, KeysAndLabels)
{
    // The position in this array is the numeric value of the role, 0 for left up to 5 for
    // undefined.
    const char* const keys[] = {"left", "right", "ancestor", "result", "-unused-", "undefined"};
    for (int role = 0; role <= 5; ++role)
    {
        EXPECT_EQ(keys[role], text(fnE3WayDifferentiationRole_to_name(role)));
        // Only the four real roles have a label, the same text as their key; 4 and 5 give an empty
        // one.
        EXPECT_EQ(role <= 3 ? keys[role] : "", text(fnE3WayDifferentiationRole_to_label(role)));
        E3WayDifferentiationRole back = E3WayResult;
        EXPECT_EQ(role != 4, fnE3WayDifferentiationRole_from_name(u8(keys[role]), back));
        // The key of role 4 can be written but not read back. The call returns false and leaves
        // the output at the 3 it was preset to.
        EXPECT_EQ(role != 4 ? role : 3, back);
    }
    E3WayDifferentiationRole kept = E3WayRight;
    // Matching is case-sensitive, and a failed lookup keeps the caller's value.
    EXPECT_FALSE(fnE3WayDifferentiationRole_from_name(u8("Left"), kept));
    EXPECT_EQ(E3WayRight, kept);
    EXPECT_EQ("", text(fnE3WayDifferentiationRole_to_name(6)));
    EXPECT_EQ("", text(fnE3WayDifferentiationRole_to_name(-1)));

    EXPECT_EQ("ancestor-left", text(fnE3WayDifferentiationCouple_to_name(0)));
    EXPECT_EQ("ancestor-right", text(fnE3WayDifferentiationCouple_to_name(1)));
    EXPECT_EQ("left-right", text(fnE3WayDifferentiationCouple_to_name(2)));
    EXPECT_EQ("", text(fnE3WayDifferentiationCouple_to_name(4)));
}

// Keys are the same static UTF-8 bytes at every call, never copies.
TEST(E3WayDifferentiationRole, KeysBorrowStaticUtf8)
{
    for (int role = 0; role <= 5; ++role)
    {
        const ZubDescStr a = fnE3WayDifferentiationRole_to_name(role);
        const ZubDescStr b = fnE3WayDifferentiationRole_to_name(role);
        EXPECT_TRUE(a.is_borrowed()) << role;
        // Equal addresses, not just equal text, show that both calls hand out the same storage.
        EXPECT_EQ(a.get_data(), b.get_data()) << role;
        EXPECT_EQ(a.get_encoding(), 65001) << role;
    }
    for (int couple = 0; couple <= 2; ++couple)
    {
        const ZubDescStr a = fnE3WayDifferentiationCouple_to_name(couple);
        EXPECT_TRUE(a.is_borrowed()) << couple;
        EXPECT_EQ(a.get_data(), fnE3WayDifferentiationCouple_to_name(couple).get_data());
        EXPECT_EQ(a.get_encoding(), 65001) << couple;
    }
    // An empty label still carries the UTF-8 code page, so callers need not treat it separately.
    EXPECT_EQ(fnE3WayDifferentiationRole_to_label(4).get_encoding(), 65001);
    EXPECT_EQ(fnE3WayDifferentiationRole_to_label(5).get_byte_length(), 0u);
}

TEST(E3WayDifferentiationRole, NamesThatAreNotKeysLeaveTheOutput)
{
    for (const char* name : {"-unused-", "Left", "LEFT", "left ", "", "undefined ", "ancestor-left"})
    {
        // Preset to a role that no accepted key yields, so a write during a failed lookup would be
        // noticed.
        E3WayDifferentiationRole role = E3WayUnused;
        EXPECT_FALSE(fnE3WayDifferentiationRole_from_name(u8(name), role)) << name;
        EXPECT_EQ(role, E3WayUnused) << name;
    }
}

TEST(E3WayDifferentiationCouple, Keys)
{
    const char* const keys[] = {"ancestor-left", "ancestor-right", "left-right"};
    for (int couple = 0; couple <= 2; ++couple)
    {
        // Starts as no couple, so the check on back passes only if the lookup really stored a
        // value.
        E3WayDifferentiationCouple back = E3WayNoCouple;
        EXPECT_TRUE(fnE3WayDifferentiationCouple_from_name(u8(keys[couple]), back));
        EXPECT_EQ(back, couple);
    }
    EXPECT_EQ("", text(fnE3WayDifferentiationCouple_to_name(3)));
    EXPECT_EQ("", text(fnE3WayDifferentiationCouple_to_name(-1)));
    // Swapped order, other letter case, a trailing blank and a single role name are all refused;
    // nothing is trimmed or normalised.
    for (const char* name : {"Left-Right", "left-right ", "right-left", "left", "", "ANCESTOR-LEFT"})
    {
        E3WayDifferentiationCouple couple = E3WayAncestorRight;
        EXPECT_FALSE(fnE3WayDifferentiationCouple_from_name(u8(name), couple)) << name;
        EXPECT_EQ(couple, E3WayAncestorRight) << name;
    }
}

TEST(E3WayDifferentiationCouple, FromRoles)
{
    // A couple is found from its two roles in either order. Reversed becomes true when they come
    // opposite to the order in the couple's key: left then ancestor gives ancestor-left, reversed.
    const struct
    {
        int first, second;
        E3WayDifferentiationCouple couple;
        bool reversed;
    } found[] = {
        {E3WayLeft, E3WayRight, E3WayLeftRight, false},
        {E3WayRight, E3WayLeft, E3WayLeftRight, true},
        {E3WayAncestor, E3WayLeft, E3WayAncestorLeft, false},
        {E3WayLeft, E3WayAncestor, E3WayAncestorLeft, true},
        {E3WayAncestor, E3WayRight, E3WayAncestorRight, false},
        {E3WayRight, E3WayAncestor, E3WayAncestorRight, true},
    };
    for (const auto& c : found)
        for (bool before : {false, true})
        {
            // Tried with both earlier values, because a found couple must overwrite the flag with
            // false as well as with true.
            bool reversed = before;
            EXPECT_EQ(fnE3WayDifferentiationCouple_from_roles(c.first, c.second, reversed), c.couple)
                << c.first << "," << c.second;
            EXPECT_EQ(reversed, c.reversed) << c.first << "," << c.second;
        }

    // A role paired with itself, roles that belong to no couple and numbers outside the
    // enumeration all give no couple.
    const int none[][2] = {{E3WayAncestor, E3WayAncestor}, {E3WayLeft, E3WayResult},
                           {E3WayRight, 4},               {E3WayLeft, 9},
                           {E3WayUndefined, E3WayLeft},    {-1, E3WayRight}};
    for (const auto& pair : none)
        for (bool before : {false, true})
        {
            bool reversed = before;
            EXPECT_EQ(fnE3WayDifferentiationCouple_from_roles(pair[0], pair[1], reversed), E3WayNoCouple)
                << pair[0] << "," << pair[1];
            // Without a couple the flag keeps what the caller had in it, whichever value that was.
            EXPECT_EQ(reversed, before) << pair[0] << "," << pair[1];
        }
}

TEST(E3WayDifferentiationCouple, FacingRole)
{
    // A member of the couple faces the other member. A role outside an ancestor couple gets the
    // side in it, so right against ancestor-left gives left, and the ancestor against left-right
    // gives left. Without a couple, left faces right and result gets left.
    const struct
    {
        int role, couple;
        E3WayDifferentiationRole facing;
    } cases[] = {
        {E3WayLeft, E3WayAncestorLeft, E3WayAncestor},
        {E3WayAncestor, E3WayAncestorLeft, E3WayLeft},
        {E3WayRight, E3WayAncestorLeft, E3WayLeft},
        {E3WayRight, E3WayAncestorRight, E3WayAncestor},
        {E3WayLeft, E3WayAncestorRight, E3WayRight},
        {E3WayAncestor, E3WayAncestorRight, E3WayRight},
        {E3WayLeft, E3WayLeftRight, E3WayRight},
        {E3WayRight, E3WayLeftRight, E3WayLeft},
        {E3WayAncestor, E3WayLeftRight, E3WayLeft},
        {E3WayLeft, E3WayNoCouple, E3WayRight},
        {E3WayResult, E3WayNoCouple, E3WayLeft},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fnE3WayDifferentiationCouple_get_role(c.role, c.couple), c.facing)
            << c.role << "," << c.couple;
}
