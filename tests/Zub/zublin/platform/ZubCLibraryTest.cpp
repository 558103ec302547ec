// The C-library wrappers keep C's results, and the character classes never misread a
// byte with the high bit set.
#include "Zub/zublin/platform/ZubCLibrary.h"

#include <gtest/gtest.h>

// The copying wrappers return the destination, as in C, which lets these checks use the result
// directly.
TEST(ZubCLibrary, StringsFollowTheCLibrary)
{
    char buffer[8];
    EXPECT_STREQ(fnStrCopy(buffer, "abc"), "abc");
    EXPECT_EQ(fnStrNCopy(buffer, "xy", 4)[3], '\0'); // padded with zeros
    wchar_t wide[4];
    EXPECT_STREQ(fnWcsCopy(wide, L"ab"), L"ab");
    EXPECT_EQ(fnWcsNCopy(wide, L"z", 3)[2], L'\0');

    EXPECT_LT(fnStrCompare("abc", "abd"), 0);
    // Only "ab" is compared on both sides, so the differing third letter does not count.
    EXPECT_EQ(fnStrNCompare("abc", "abd", 2), 0);
    EXPECT_EQ(fnStrCaseCompare("ABC", "abc"), 0);
    // Letter case is ignored, and the third letter decides: d comes after c.
    EXPECT_GT(fnStrNCaseCompare("abD", "ABC", 3), 0);
    EXPECT_EQ(fnStrLength("abcd"), 4u);
}

// Where char is signed, 0xE9 is -23, which C's own class functions must not be given. The wrappers
// have to accept such bytes and put them in no class.
TEST(ZubCLibrary, CharacterClasses)
{
    struct Case
    {
        char c;
        bool upper, lower, alpha, alnum, digit, xdigit;
    };
    const Case cases[] = {
        {'A', true, false, true, true, false, true},
        {'f', false, true, true, true, false, true},
        {'g', false, true, true, true, false, false},
        {'7', false, false, false, true, true, true},
        {' ', false, false, false, false, false, false},
        {static_cast<char>(0xE9), false, false, false, false, false, false},
        {static_cast<char>(0xB2), false, false, false, false, false, false}, // superscript 2
    };
    for (const Case& k : cases)
    {
        // The cast shows a high byte as 233 in the trace and not as -23.
        SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(k.c)));
        EXPECT_EQ(fnCharIsUpper(k.c), k.upper);
        EXPECT_EQ(fnCharIsLower(k.c), k.lower);
        EXPECT_EQ(fnCharIsAlpha(k.c), k.alpha);
        EXPECT_EQ(fnCharIsAlnum(k.c), k.alnum);
        EXPECT_EQ(fnCharIsDigit(k.c), k.digit);
        EXPECT_EQ(fnCharIsXDigit(k.c), k.xdigit);
    }
    EXPECT_EQ(fnCharToLower('Q'), 'q');
    EXPECT_EQ(fnCharToUpper('q'), 'Q');
    // A byte outside ASCII comes back unchanged and is not mapped as a Latin-1 letter.
    EXPECT_EQ(fnCharToUpper(static_cast<char>(0xE9)), static_cast<char>(0xE9));
}
