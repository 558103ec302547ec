// Role and couple keys and role labels.
#include "Zub/zublib/dynamic/E3WayDifferentiationRole.h"

#include <gtest/gtest.h>
#include <string>

namespace
{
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
    const char* const keys[] = {"left", "right", "ancestor", "result", "-unused-", "undefined"};
    for (int role = 0; role <= 5; ++role)
    {
        EXPECT_EQ(keys[role], text(fnE3WayDifferentiationRole_to_name(role)));
        EXPECT_EQ(role <= 3 ? keys[role] : "", text(fnE3WayDifferentiationRole_to_label(role)));
        E3WayDifferentiationRole back = E3WayResult;
        EXPECT_EQ(role != 4, fnE3WayDifferentiationRole_from_name(u8(keys[role]), back));
        EXPECT_EQ(role != 4 ? role : 3, back);
    }
    E3WayDifferentiationRole kept = E3WayRight;
    EXPECT_FALSE(fnE3WayDifferentiationRole_from_name(u8("Left"), kept));
    EXPECT_EQ(E3WayRight, kept);
    EXPECT_EQ("", text(fnE3WayDifferentiationRole_to_name(6)));
    EXPECT_EQ("", text(fnE3WayDifferentiationRole_to_name(-1)));

    EXPECT_EQ("ancestor-left", text(fnE3WayDifferentiationCouple_to_name(0)));
    EXPECT_EQ("ancestor-right", text(fnE3WayDifferentiationCouple_to_name(1)));
    EXPECT_EQ("left-right", text(fnE3WayDifferentiationCouple_to_name(2)));
    EXPECT_EQ("", text(fnE3WayDifferentiationCouple_to_name(4)));
}
