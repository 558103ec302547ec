// Tests of ZubDescStr searches: substrings forwards and backwards on the byte, code-point
// and converting paths, code points and sets, counts, and characters at unit positions,
// with python3's str.find/rfind/count as a peer over Latin-1.
#include "Zub/zublib/core/ZubDescStr.h"
#include "tests/Zub/zublib/core/ZubDescStrPeer.h"

#include <gtest/gtest.h>
#include <string>

using str_peer::in;
using str_peer::raw;

namespace
{
// As a range end it means the end of the text; as the maximum of count it means no limit.
constexpr std::uint64_t END = ZUB_STR_END;

// A needle as given by a case, and the encodings it is tried in: UTF-8 takes the byte path
// in mode 0 against a UTF-8 text, UTF-16 LE always walks code points.
const EEncoding needle_encodings[] = {ZubEnc::utf8, ZubEnc::utf16_le};

// position and matched count units of the text, not of the needle, and mean something only when
// found is true.
struct FindCase
{
    const char* text; // UTF-8
    const char* needle;
    int mode;
    std::uint64_t start; // find: start; rfind: end
    std::uint64_t end;   // find: end; rfind: lower bound
    bool found;
    std::uint64_t position;
    std::uint64_t matched;
};
} // namespace

TEST(ZubDescStrSearch, FindOnBothPaths)
{
    // In "abcb" the needle "cb" covers units 2 to 4, so end 3 cuts it off, end 4 just admits it
    // and end 10 acts like the end of the text. With mode 2 "EY" matches an accented capital of
    // two bytes plus "y", hence a length of 3. The four-byte character followed by "b" gives 4 + 1
    // = 5, whatever the needle's encoding.
    const FindCase cases[] = {
        {"abcb", "b", 0, 2, END, true, 3, 1},
        {"abcb", "b", 0, 0, END, true, 1, 1},
        {"abcb", "cb", 0, 0, END, true, 2, 2},
        // A match stays inside [start, end).
        {"abcb", "cb", 0, 0, 3, false, 0, 0},
        {"abcb", "cb", 0, 0, 4, true, 2, 2},
        {"abcb", "cb", 0, 0, 10, true, 2, 2},
        {"abcb", "a", 0, 1, END, false, 0, 0},
        {"abcb", "b", 0, 5, END, false, 0, 0},
        {"abcb", "bcbx", 0, 0, END, false, 0, 0},
        // An empty needle is found at start while start is before end.
        {"abcb", "", 0, 1, END, true, 1, 0},
        {"abcb", "", 0, 4, END, false, 0, 0},
        {"abcb", "", 0, 2, 2, false, 0, 0},
        // Case and accent folding; positions and lengths in units of the text.
        {"abcb", "CB", 1, 0, END, true, 2, 2},
        {"abcb", "CB", 0, 0, END, false, 0, 0},
        {"x\xC3\x89y\xC3\xA9", "\xC3\xA9", 1, 0, END, true, 1, 2},
        {"x\xC3\x89y\xC3\xA9", "\xC3\xA9", 0, 0, END, true, 4, 2},
        {"x\xC3\x89y\xC3\xA9", "EY", 2, 0, END, true, 1, 3},
        {"a\xF0\x9D\x84\x9E"
         "b",
         "\xF0\x9D\x84\x9E"
         "B",
         1, 0, END, true, 1, 5},
        {"aAaA", "aa", 1, 1, END, true, 1, 2},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
    {
        const FindCase& c = cases[i];
        const ZubDescStr text = in(c.text);
        for (EEncoding encoding : needle_encodings)
        {
            const ZubDescStr needle = in(c.needle, encoding);
            // 77 is no position or length in the table, so an output that was never written cannot
            // pass for a correct one.
            std::uint64_t position = 77;
            std::uint64_t matched = 77;
            const bool found = text.find(needle, position, c.mode, c.start, c.end, &matched);
            EXPECT_EQ(found, c.found) << "case " << i << " needle encoding " << encoding;
            // Outputs are compared only when both sides report a match; a wrong result has already
            // failed above and its position would add noise.
            if (found && c.found)
            {
                EXPECT_EQ(position, c.position) << "case " << i << " encoding " << encoding;
                EXPECT_EQ(matched, c.matched) << "case " << i << " encoding " << encoding;
            }
            std::uint64_t by_bytes = 77;
            // This form takes the needle's length in bytes, so a UTF-16 needle passes twice its
            // unit count. It must agree with the string form on the same range.
            EXPECT_EQ(text.find(needle.get_data(), needle.get_byte_length(), encoding, by_bytes,
                                c.mode, c.start, c.end),
                      c.found)
                << "case " << i;
            if (c.found)
            {
                EXPECT_EQ(by_bytes, c.position) << "case " << i;
            }
        }
    }
}

// The end argument limits where a match may start, not where it stops. "bc" with end 2 is found at
// 1 although it runs to 3. With end 3 and lower bound 2 the only start left is unit 2, a "c", so
// "b" is not found. In the accented text the second match starts at 3, so end 3 leaves the one at
// 0.
TEST(ZubDescStrSearch, RfindOnBothPaths)
{
    // start: the end argument; end: the lower bound.
    const FindCase cases[] = {
        {"abcb", "b", 0, 3, 0, true, 1, 1},
        {"abcb", "b", 0, END, 0, true, 3, 1},
        {"abcb", "cb", 0, END, 0, true, 2, 2},
        // The match starts before end but may reach past it, never past the text.
        {"abcb", "bc", 0, 2, 0, true, 1, 2},
        {"abcb", "ba", 0, END, 0, false, 0, 0},
        {"abcb", "b", 0, END, 2, true, 3, 1},
        {"abcb", "b", 0, 3, 2, false, 0, 0},
        {"abcb", "a", 0, END, 1, false, 0, 0},
        {"abcb", "a", 0, 0, 0, false, 0, 0},
        {"abcb", "a", 0, 99, 0, true, 0, 1},
        {"abcb", "B", 1, END, 0, true, 3, 1},
        {"\xC3\xA9x\xC3\xA9", "\xC3\x89", 1, END, 0, true, 3, 2},
        {"\xC3\xA9x\xC3\xA9", "\xC3\x89", 1, 3, 0, true, 0, 2},
        {"\xC3\xA9x\xC3\xA9", "\xC3\xA9", 0, 3, 1, false, 0, 0},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
    {
        const FindCase& c = cases[i];
        const ZubDescStr text = in(c.text);
        for (EEncoding encoding : needle_encodings)
        {
            const ZubDescStr needle = in(c.needle, encoding);
            std::uint64_t position = 77;
            std::uint64_t matched = 77;
            // rfind takes the end before the lower bound, which is why the start and end fields of
            // the row trade meanings here.
            const bool found = text.rfind(needle, position, c.mode, c.start, c.end, &matched);
            EXPECT_EQ(found, c.found) << "case " << i << " needle encoding " << encoding;
            if (found && c.found)
            {
                EXPECT_EQ(position, c.position) << "case " << i << " encoding " << encoding;
                EXPECT_EQ(matched, c.matched) << "case " << i << " encoding " << encoding;
            }
            std::uint64_t by_bytes = 77;
            EXPECT_EQ(text.rfind(needle.get_data(), needle.get_byte_length(), encoding, by_bytes,
                                 c.mode, c.start, c.end),
                      c.found)
                << "case " << i;
        }
    }
}

TEST(ZubDescStrSearch, PositionOutputOnAMiss)
{
    // The byte path leaves the position alone; the code-point path sets 0.
    std::uint64_t position = 77;
    // A caller may not read the position after a false result: whether it was touched depends on
    // the encodings and the mode, as the pairs below show.
    EXPECT_FALSE(in("abcb").find(in("x"), position));
    EXPECT_EQ(position, 77u);
    EXPECT_FALSE(in("abcb").find(in("x", ZubEnc::utf16_le), position));
    EXPECT_EQ(position, 0u);
    // The miss before this one has set the variable to 0, so it is planted again to show that the
    // byte path leaves it alone.
    position = 77;
    EXPECT_FALSE(in("abcb").rfind(in("x"), position));
    EXPECT_EQ(position, 77u);
    // Mode 1 alone is enough to leave the byte path, though text and needle are both UTF-8.
    EXPECT_FALSE(in("abcb").rfind(in("x"), position, 1));
    EXPECT_EQ(position, 0u);
}

TEST(ZubDescStrSearch, WideTextsAndConvertedNeedles)
{
    std::uint64_t position = 0;
    std::uint64_t matched = 0;
    // UTF-16 and UTF-32 texts count units; the byte path keeps unit alignment.
    const ZubDescStr wide = in("a\xF0\x9D\x84\x9E"
                               "bab",
                               ZubEnc::utf16_le);
    // The units are a at 0, a surrogate pair at 1 and 2, then b, a, b at 3, 4 and 5. The pair
    // counts as two, so the first "b" is at 3 and the last at 5.
    ASSERT_TRUE(wide.find(in("b", ZubEnc::utf16_le), position, 0, 0, END, &matched));
    EXPECT_EQ(position, 3u);
    EXPECT_EQ(matched, 1u);
    ASSERT_TRUE(wide.rfind(in("b"), position));
    EXPECT_EQ(position, 5u);
    // The needle has five UTF-8 bytes, but the match length is given in the text's units: two for
    // the pair and one for "b".
    ASSERT_TRUE(wide.find(in("\xF0\x9D\x84\x9E"
                             "B"),
                          position, 1, 0, END, &matched));
    EXPECT_EQ(position, 1u);
    EXPECT_EQ(matched, 3u);
    // Units 0061 0062 6200: the bytes 00 62 at byte 1 are no unit-aligned match of U+6200.
    const ZubDescStr misaligned = raw(std::string("a\0b\0\0\x62", 6), ZubEnc::utf16_le);
    // The length is passed explicitly because these bytes contain zeros, at which a plain C string
    // would end.
    const ZubDescStr u6200 = raw(std::string("\0\x62", 2), ZubEnc::utf16_le);
    ASSERT_TRUE(misaligned.find(u6200, position));
    EXPECT_EQ(position, 2u);
    // Unit 2 holds the sole aligned match, so a range ending at 2 must fail. A byte-wise hit at
    // byte 1 would lie inside the range and show up here.
    EXPECT_FALSE(misaligned.find(u6200, position, 0, 0, 2));
    ASSERT_TRUE(misaligned.rfind(u6200, position));
    EXPECT_EQ(position, 2u);
    EXPECT_FALSE(misaligned.rfind(u6200, position, 0, 2));
    // Each character is one unit in UTF-32, so the accented letter moves the position of "y" by
    // one only.
    const ZubDescStr utf32 = in("x\xC3\xA9y", ZubEnc::utf32_le);
    ASSERT_TRUE(utf32.find(in("Y"), position, 1));
    EXPECT_EQ(position, 2u);

    // Needles in encodings whose code points differ are converted (strict) to the text's.
    const ZubDescStr latin = in("caf\xC3\xA9", 1252);
    // The two-byte UTF-8 needle becomes the single byte E9 in 1252, so the match length is 1.
    ASSERT_TRUE(latin.find(in("\xC3\xA9"), position, 0, 0, END, &matched));
    EXPECT_EQ(position, 3u);
    EXPECT_EQ(matched, 1u);
    ASSERT_TRUE(latin.rfind(in("\xC3\x89"), position, 1));
    EXPECT_EQ(position, 3u);
    // The strict conversion of the needle fails here, and that failure is turned into a plain
    // miss, or a count of 0, not passed on as an error.
    EXPECT_FALSE(latin.find(in("\xCE\xA9"), position)); // no omega in 1252: not found
    EXPECT_FALSE(latin.rfind(in("\xCE\xA9"), position));
    EXPECT_EQ(latin.count(in("\xCE\xA9")), 0u);
    // A needle that cannot be walked in its own encoding (UTF-7) is converted as well.
    ASSERT_TRUE(in("x\xC3\xA9y").find(raw("+AOk-", ZubEnc::utf7), position, 1));
    EXPECT_EQ(position, 1u);
    // US-ASCII needles in UCS-2 texts (which cannot be walked) are found by their UCS-2
    // bytes: the byte 41 inside U+4100 is no "A".
    const ZubDescStr ucs2 = raw(std::string("\0\x41\x42\0\x41\0", 6), ZubEnc::ucs2_le);
    // The units are 4100, 0042 and 0041. Positions in this encoding count bytes: "A" is the third
    // unit and is reported at 4, "B" the second and at 2.
    ASSERT_TRUE(ucs2.find(raw("A", ZubEnc::us_ascii), position));
    EXPECT_EQ(position, 4u);
    ASSERT_TRUE(ucs2.find(raw("B", ZubEnc::us_ascii), position));
    EXPECT_EQ(position, 2u);
}

TEST(ZubDescStrSearch, FindCharByEncoding)
{
    // Each row describes one range that is searched forwards, backwards and by counting. Where
    // first equals last the count is 1.
    struct CharCase
    {
        ZubDescStr text;
        std::uint32_t code_point;
        std::uint64_t start;
        std::uint64_t end;
        bool found;
        std::uint64_t first;
        std::uint64_t last; // rfind_char over the same range
        std::uint64_t count;
    };
    // Shift-JIS: 81 5C is one character whose trail byte is 5C.
    const ZubDescStr sjis = raw("\x81\x5C,\x5C,", 932);
    // The Shift-JIS bytes are 81 5C 2C 5C 2C. The commas are found at 2 and 4, but 5C is refused
    // although a real one stands at 3, since a byte search could not tell it from the trail byte
    // at 1. In the UTF-8 text the accented letters start at 1 and 4: start 2 falls inside the
    // first and finds only the second, and end 4 shuts the second out. In 1252 the euro sign is
    // found by its byte 0x80, not by 0x20AC.
    const CharCase cases[] = {
        // Below 0x40 the bytes of a multi-byte set are searched; from 0x40 up, never.
        {sjis, 0x2C, 0, END, true, 2, 4, 2},
        {sjis, 0x5C, 0, END, false, 0, 0, 0},
        {in("a\xC3\xA9,\xC3\xA9"), 0xE9, 0, END, true, 1, 4, 2},
        {in("a\xC3\xA9,\xC3\xA9"), ',', 0, END, true, 3, 3, 1},
        {in("a\xC3\xA9,\xC3\xA9"), 0xE9, 2, END, true, 4, 4, 1},
        {in("a\xC3\xA9,\xC3\xA9"), 0xE9, 0, 4, true, 1, 1, 1},
        {in("a\xC3\xA9\xF0\x9D\x84\x9E"
            "b",
            ZubEnc::utf16_le),
         0x1D11E, 0, END, true, 2, 2, 1},
        {in("a\xC3\xA9\xF0\x9D\x84\x9E"
            "b",
            ZubEnc::utf16_be),
         'b', 0, END, true, 4, 4, 1},
        {in("ab\xC3\xA9"
            "b",
            ZubEnc::utf32_le),
         'b', 0, END, true, 1, 3, 2},
        // Single-byte sets: the code point is the byte.
        {in("caf\xC3\xA9\xE2\x82\xAC", 1252), 0xE9, 0, END, true, 3, 3, 1},
        {in("caf\xC3\xA9\xE2\x82\xAC", 1252), 0x80, 0, END, true, 4, 4, 1},
        {in("caf\xC3\xA9\xE2\x82\xAC", 1252), 0x20AC, 0, END, false, 0, 0, 0},
        // Ranges.
        {in("abcb"), 'b', 0, 3, true, 1, 1, 1},
        {in("abcb"), 'b', 2, 3, false, 0, 0, 0},
        {in("abcb"), 'b', 2, END, true, 3, 3, 1},
        {in("abcb"), 'b', 9, END, false, 0, 0, 0},
        {ZubDescStr(), 'b', 0, END, false, 0, 0, 0},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
    {
        const CharCase& c = cases[i];
        std::uint64_t position = 77;
        EXPECT_EQ(c.text.find_char(c.code_point, position, c.start, c.end), c.found)
            << "case " << i;
        if (c.found)
        {
            EXPECT_EQ(position, c.first) << "case " << i;
        }
        position = 77;
        // The backward search takes its end first, so the bounds are swapped to cover the same
        // range as the forward one.
        EXPECT_EQ(c.text.rfind_char(c.code_point, position, c.end, c.start), c.found)
            << "case " << i;
        if (c.found)
        {
            EXPECT_EQ(position, c.last) << "case " << i;
        }
        EXPECT_EQ(c.text.count_char(c.code_point, c.start, c.end), c.count) << "case " << i;
    }
}

TEST(ZubDescStrSearch, FindFirstAndLastOfASet)
{
    // The order matters: the member output is an index into this array, so 0 is the comma, 1 the
    // semicolon and 2 the character that needs a surrogate pair.
    const std::uint32_t set[] = {',', ';', 0x1D11E};
    const ZubDescStr text = in("a;b,\xF0\x9D\x84\x9E"
                               "c",
                               ZubEnc::utf16_le);
    std::uint64_t position = 0;
    std::uint64_t after = 0;
    // 9 lies outside the set, so a search that forgets to report the member is noticed.
    std::size_t member = 9;
    ASSERT_TRUE(text.find_first_of(set, 3, position, 0, END, &after, &member));
    EXPECT_EQ(position, 1u);
    EXPECT_EQ(after, 2u);
    EXPECT_EQ(member, 1u);
    // Starting at 2 passes over the semicolon at 1; an end of 99, past the text's seven units, is
    // accepted and acts as its end.
    ASSERT_TRUE(text.find_first_of(set, 3, position, 2, 99, &after, &member));
    EXPECT_EQ(position, 3u);
    EXPECT_EQ(member, 0u);
    ASSERT_TRUE(text.find_first_of(set, 3, position, 4, END, &after, &member));
    EXPECT_EQ(position, 4u);
    // after is the unit behind the whole character: the pair fills 4 and 5, so a scan that
    // continues from 6 does not land inside it.
    EXPECT_EQ(after, 6u);
    EXPECT_EQ(member, 2u);
    EXPECT_FALSE(text.find_first_of(set, 3, position, 0, 1));
    // An empty set matches nothing.
    EXPECT_FALSE(text.find_first_of(set, 0, position));

    ASSERT_TRUE(text.find_last_of(set, 3, position, END, 0, &member));
    EXPECT_EQ(position, 4u);
    EXPECT_EQ(member, 2u);
    // Passing 2 as the set's size hides its third member, so the answer moves back from the pair
    // at 4 to the comma at 3.
    ASSERT_TRUE(text.find_last_of(set, 2, position, END, 0, &member));
    EXPECT_EQ(position, 3u);
    // End 3 excludes the comma that starts at 3, leaving the semicolon at 1. With the lower bound
    // 2 below, only the "b" remains and the search fails.
    ASSERT_TRUE(text.find_last_of(set, 3, position, 3, 0, &member));
    EXPECT_EQ(position, 1u);
    EXPECT_FALSE(text.find_last_of(set, 3, position, 3, 2));

    // The first matching member of a set with repeats is reported.
    const std::uint32_t repeated[] = {'x', ';', ';'};
    // The semicolon is at 1 and 2 in this set, and the lower index wins. The after output may be
    // left out by passing null.
    ASSERT_TRUE(in("a;").find_first_of(repeated, 3, position, 0, END, nullptr, &member));
    EXPECT_EQ(member, 1u);
}

// The backward searches step over an invalid sequence as one unit, as the forward ones
// do: a lead byte without its trail bytes, trail bytes without their lead (at position 0
// too), a lone surrogate. File names in Latin-1 read as UTF-8 are the everyday case.
TEST(ZubDescStrSearch, BackwardSearchesStepOverInvalidSequences)
{
    // bytes is a std::string, not a C string, because the UTF-16 rows contain zero bytes.
    struct Case
    {
        std::string bytes;
        EEncoding encoding;
        std::uint32_t wanted;
        bool found;
        std::uint64_t position;
    };
    // In "caf\xE9.txt" the byte E9 announces a three-byte character that never follows. Walking
    // back from the end must take it as a single unit, so that "." is found at 4 and "f" at 2. The
    // row with two valid accented letters guards the opposite mistake: a whole character must not
    // be split, so the last one is reported at its lead byte, 2.
    const Case cases[] = {
        {"a\xC5.", ZubEnc::utf8, '.', true, 2},
        {"a\xC5.", ZubEnc::utf8, 'a', true, 0},
        {"\xC5", ZubEnc::utf8, '/', false, 0},
        {"\x80", ZubEnc::utf8, '/', false, 0},
        {"\x80\x80/", ZubEnc::utf8, '/', true, 2},
        {"/\x80\x80", ZubEnc::utf8, '/', true, 0},
        {"/\xE2\x82x", ZubEnc::utf8, '/', true, 0},
        {"caf\xE9.txt", ZubEnc::utf8, '.', true, 4},
        {"caf\xE9.txt", ZubEnc::utf8, 'f', true, 2},
        {"\xC3\xA9\xC3\xA9/", ZubEnc::utf8, 0xE9, true, 2},
        {std::string("a\0\0\xDC/\0", 6), ZubEnc::utf16_le, 'a', true, 0},
        {std::string("\0\xDC", 2), ZubEnc::utf16_le, 'a', false, 0},
        {std::string("\0a\xDC\0", 4), ZubEnc::utf16_be, 'a', true, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.bytes);
        const ZubDescStr text = raw(c.bytes, c.encoding);
        // A set of one member makes find_last_of answer the same question as rfind_char, so both
        // are held to the same expected result.
        const std::uint32_t set[] = {c.wanted};
        std::uint64_t position = 99;
        const auto thrown = str_peer::thrown_by(
            [&]
            {
                EXPECT_EQ(text.find_last_of(set, 1, position), c.found);
                if (c.found)
                {
                    EXPECT_EQ(position, c.position);
                }
                EXPECT_EQ(text.rfind_char(c.wanted, position), c.found);
                if (c.found)
                {
                    EXPECT_EQ(position, c.position);
                }
            });
        // A throw would leave the lambda early and skip the checks after it, so the code has to be
        // tested as well.
        EXPECT_EQ(thrown.code, 0);
    }
}

TEST(ZubDescStrSearch, Count)
{
    struct CountCase
    {
        ZubDescStr text;
        ZubDescStr needle;
        bool overlapping;
        std::uint64_t maximum;
        int mode;
        std::uint64_t start;
        std::uint64_t end;
        std::uint64_t expected;
    };
    // "aa" starts at 0, 1 and 2 in "aaaa": three overlapping matches, but two when each search
    // goes on after the last match. A maximum of 2 stops early and a maximum of 0 gives 0. Start 1
    // leaves the matches at 1 and 2; end 3 leaves those at 0 and 1. The accented pair overlaps at
    // bytes 0 and 2, so the step from one match to the next is a character, not a byte.
    const CountCase cases[] = {
        {in("aaaa"), in("aa"), false, END, 0, 0, END, 2},
        {in("aaaa"), in("aa"), true, END, 0, 0, END, 3},
        {in("aaaa"), in("aa"), true, 2, 0, 0, END, 2},
        {in("aaaa"), in("aa"), true, 0, 0, 0, END, 0},
        {in("aaaa"), in("aa"), true, END, 0, 1, END, 2},
        {in("aaaa"), in("aa"), true, END, 0, 0, 3, 2},
        {in("AaAa"), in("aa"), false, END, 1, 0, END, 2},
        {in("AaAa"), in("aa"), false, END, 0, 0, END, 0},
        {in("\xC3\xA9\xC3\xA9\xC3\xA9"), in("\xC3\x89\xC3\x89", ZubEnc::utf16_le), true, END, 1, 0,
         END, 2},
        {in("aaaa", 1252), in("aa", ZubEnc::utf16_le), false, END, 0, 0, END, 2},
        {ZubDescStr(), in("aa"), false, END, 0, 0, END, 0},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
    {
        const CountCase& c = cases[i];
        EXPECT_EQ(c.text.count(c.needle, c.overlapping, c.maximum, c.mode, c.start, c.end),
                  c.expected)
            << "case " << i;
        // The form taking raw bytes has to give the same count for the same needle, with its
        // length in bytes.
        EXPECT_EQ(c.text.count(c.needle.get_data(), c.needle.get_byte_length(),
                               c.needle.get_encoding(), c.overlapping, c.maximum, c.mode, c.start,
                               c.end),
                  c.expected)
            << "case " << i;
    }
    // An empty needle is an error for count, whereas find reports it at the start position with
    // length 0.
    const str_peer::Thrown thrown = str_peer::thrown_by([] { (void)in("aa").count(in("")); });
    EXPECT_EQ(thrown.code, 1003);
    EXPECT_EQ(thrown.message,
              "in ZubDescStr::count, trying to count number of occurrences of empty string");
}

TEST(ZubDescStrSearch, CharAtAndUnitOfChar)
{
    // A failed read gives code point 0 and width -1. The width is what tells it apart from a zero
    // character in the text.
    struct CharAtCase
    {
        ZubDescStr text;
        std::uint64_t index;
        std::uint32_t code_point;
        std::int32_t width;
    };
    // The index counts units and the width tells how many to move on: the accented letter at 1 is
    // 2 wide in UTF-8, and the character beyond U+FFFF is 2 wide in UTF-16 but 1 in UTF-32. An
    // index equal to the length is already outside. The three-byte UTF-16 text has only half a
    // unit at index 1, which counts as cut.
    const CharAtCase cases[] = {
        {in("a\xC3\xA9"), 0, 'a', 1},
        {in("a\xC3\xA9"), 1, 0xE9, 2},
        {in("a\xC3\xA9"), 3, 0, -1},
        {in("a\xC3\xA9"), END, 0, -1},
        // A character cut by the end of the text.
        {raw("a\xC3", ZubEnc::utf8), 1, 0, -1},
        {raw("\xF0\x9D\x84", ZubEnc::utf8), 0, 0, -1},
        {raw(std::string("\x34\xD8", 2), ZubEnc::utf16_le), 0, 0, -1},
        {raw(std::string("\xD8\x34", 2), ZubEnc::utf16_be), 0, 0, -1},
        {raw(std::string("a\0\x62", 3), ZubEnc::utf16_le), 1, 0, -1},
        {in("a\xF0\x9D\x84\x9E", ZubEnc::utf16_le), 1, 0x1D11E, 2},
        {in("a\xF0\x9D\x84\x9E", ZubEnc::utf32_be), 1, 0x1D11E, 1},
        {in("caf\xC3\xA9", 1252), 3, 0xE9, 1},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
    {
        std::int32_t width = 77;
        EXPECT_EQ(cases[i].text.get_char_at(cases[i].index, &width), cases[i].code_point)
            << "case " << i;
        EXPECT_EQ(width, cases[i].width) << "case " << i;
    }

    struct UnitCase
    {
        ZubDescStr text;
        std::uint64_t n;
        bool ok;
        std::uint64_t position;
    };
    const char* mixed = "a\xC3\xA9\xF0\x9D\x84\x9E"
                        "b";
    // The characters of mixed take 1, 2, 4 and 1 bytes in UTF-8, so they end at 1, 3, 7 and 8. In
    // UTF-16 they take 1, 1, 2 and 1 units, which puts the third end at 4. Asking for a fifth
    // character fails but still sets the position to the end of the text.
    const UnitCase units[] = {
        {in(mixed), 0, true, 0},
        {in(mixed), 1, true, 1},
        {in(mixed), 2, true, 3},
        {in(mixed), 3, true, 7},
        {in(mixed), 4, true, 8},
        {in(mixed), 5, false, 8},
        {in(mixed, ZubEnc::utf16_le), 3, true, 4},
        {in(mixed, ZubEnc::utf16_le), 4, true, 5},
        {in(mixed, ZubEnc::utf32_le), 4, true, 4},
        {in(mixed, ZubEnc::utf32_le), 5, false, 4},
        {in("caf\xC3\xA9", 1252), 4, true, 4},
        {ZubDescStr(), 0, true, 0},
        {ZubDescStr(), 1, false, 0},
    };
    for (std::size_t i = 0; i < std::size(units); ++i)
    {
        std::uint64_t position = 77;
        EXPECT_EQ(units[i].text.get_unit_of_char(units[i].n, position), units[i].ok)
            << "case " << i;
        // Checked on failure too: unlike a missed find, this call writes the position in either
        // case.
        EXPECT_EQ(position, units[i].position) << "case " << i;
    }
}

// Texts ending inside a character, borrowed without any byte after them: every read
// operation stays inside (checked under the address sanitizer) and treats the cut
// character as one it cannot match. Walking back over a malformed end is the iterator's
// step back, which reports the invalid sequence (1023).
TEST(ZubDescStrSearch, CutTextsAreNeverReadPastTheirEnd)
{
    // Each text points into the heap copy held by the same element, so the array has to live as
    // long as the strings are used.
    const str_peer::Borrowed cases[] = {
        {"ab\xE2\x82", ZubEnc::utf8},
        {"ab\xF0", ZubEnc::utf8},
        {std::string("a\0\x3D\xD8", 4), ZubEnc::utf16_le},
        {std::string("\0a\xD8", 3), ZubEnc::utf16_be},
        {std::string("a\0\0\0\x62\0", 6), ZubEnc::utf32_le},
    };
    // The first text ends in E2 82, the first two bytes of the euro sign in UTF-8. Searching for
    // that sign shows that a matching beginning is not taken for a match.
    const std::uint32_t set[] = {0x20AC, 0x1D11E, 'z'};
    const ZubDescStr euro = in("\xE2\x82\xAC", ZubEnc::utf16_le);
    for (std::size_t i = 0; i < std::size(cases); ++i)
    {
        const ZubDescStr& text = cases[i].text;
        const std::string what = "text " + std::to_string(i);
        std::uint64_t position = 0;
        EXPECT_FALSE(text.find_char(0x20AC, position)) << what;
        EXPECT_EQ(text.count_char(0x20AC), 0u) << what;
        EXPECT_FALSE(text.find_first_of(set, 3, position)) << what;
        EXPECT_FALSE(text.find(euro, position, 1)) << what;
        EXPECT_EQ(text.count(euro, true, END, 1), 0u) << what;
        // The intact start of each text must still be searchable: the cut at the end does not make
        // the whole text unusable.
        ASSERT_TRUE(text.find(in("A"), position, 1)) << what;
        EXPECT_EQ(position, 0u) << what;
        std::int32_t width = 0;
        // The loop includes the index equal to the length. The reads before it are there for the
        // address sanitizer; only the width of that last one is checked below.
        for (std::uint64_t k = 0; k <= text.get_length(); ++k)
            (void)text.get_char_at(k, &width);
        EXPECT_EQ(width, -1) << what;
        EXPECT_EQ(text.compare(text, 1), 0) << what;
        // With true as the last argument the longer text still compares equal to "a", so only its
        // beginning is looked at and the cut end does no harm.
        EXPECT_EQ(text.compare(in("a"), 1, true), 0) << what;
        EXPECT_TRUE(text.get_unit_of_char(1, position)) << what;
        EXPECT_FALSE(text.ends_with(in("\xE2\x82\xAC"), 1)) << what;

        // Backward searches step over the cut character one unit at a time, as the
        // forward ones do, instead of throwing.
        const int expected = 0;
        EXPECT_EQ(
            str_peer::thrown_by([&] { EXPECT_FALSE(text.rfind_char(0x1D11E, position)); }).code,
            expected)
            << what;
        // The inner expectation checks the miss and the outer one the absence of a throw; without
        // thrown_by an error would end the test before the other texts were tried.
        EXPECT_EQ(str_peer::thrown_by([&] { EXPECT_FALSE(text.rfind(euro, position, 1)); }).code,
                  expected)
            << what;
        EXPECT_EQ(
            str_peer::thrown_by([&] { EXPECT_FALSE(text.find_last_of(set, 3, position)); }).code,
            expected)
            << what;
    }
}

// find, rfind and count in modes 0 and 1 over Latin-1, against python3 on the (lowered)
// texts; UTF-8 texts take the byte path in mode 0, UTF-16 LE texts the code-point path.
TEST(ZubDescStrSearch, AgreesWithPythonOverLatin1)
{
    // Python limits where a match ends, rfind here where it starts, so the script widens the end
    // to b - 1 + len(n), capped at the text's length. For "abcb", "bc" and b = 2 that is 3, and
    // the match at 1 is found. str.count does not count overlaps, so a loop restarts one character
    // after each hit. Tabs and newlines can separate the fields because the random letters include
    // neither.
    const char* script = R"PY(
import sys
for line in open(sys.argv[1], encoding='utf-8').read().split('\n'):
    if not line:
        continue
    h, n, mode, a, b = line.split('\t')
    a, b = int(a), int(b)
    if mode == '1':
        h, n = h.lower(), n.lower()
    found = h.find(n, a, b)
    last = h.rfind(n, a, min(len(h), b - 1 + len(n)))
    overlapping, i = 0, h.find(n, a, b)
    while i >= 0:
        overlapping, i = overlapping + 1, h.find(n, i + 1, b)
    print(found, last, h.count(n, a, b), overlapping)
)PY";
    struct Trial
    {
        std::u32string text;
        std::u32string needle;
        int mode;
        std::size_t start;
        std::size_t end;
    };
    // The fixed seed repeats the same trials on each run with the same standard library, so a
    // failing trial number can be looked up again.
    str_peer::TextSource source(777);
    std::vector<Trial> trials;
    std::string input;
    for (int i = 0; i < 400; ++i)
    {
        Trial trial;
        trial.text = source.text(1, 24);
        const std::size_t from = source.pick(0, trial.text.size() - 1);
        // The needle is cut from the text itself and then slightly changed, so hits and near
        // misses are both frequent. As from is below the size, it has at least one character; an
        // empty one would make count throw.
        trial.needle = source.variant(trial.text.substr(from, source.pick(1, 3)));
        trial.mode = static_cast<int>(source.pick(0, 1));
        trial.start = source.pick(0, trial.text.size() - 1);
        // start is at most size - 1, so the bounds given to pick are in order and the range holds
        // at least one character.
        trial.end = source.pick(trial.start + 1, trial.text.size());
        input += str_peer::utf8_of(trial.text) + "\t" + str_peer::utf8_of(trial.needle) + "\t" +
                 std::to_string(trial.mode) + "\t" + std::to_string(trial.start) + "\t" +
                 std::to_string(trial.end) + "\n";
        trials.push_back(trial);
    }
    const std::vector<std::string> expected = str_peer::run_python(script, input);
    // The loop below indexes expected by trial, so a short answer has to stop the test before an
    // element that is not there is read.
    ASSERT_EQ(expected.size(), trials.size()) << "python3 did not answer";
    for (std::size_t i = 0; i < trials.size(); ++i)
    {
        const Trial& t = trials[i];
        const std::string needle_utf8 = str_peer::utf8_of(t.needle);
        const ZubDescStr needle = in(needle_utf8.c_str());
        // Signed, because Python reports a miss as -1.
        long found = 0, last = 0, count = 0, overlapping = 0;
        std::istringstream(expected[i]) >> found >> last >> count >> overlapping;
        for (EEncoding encoding : needle_encodings)
        {
            const ZubDescStr text = in(str_peer::utf8_of(t.text).c_str(), encoding);
            // Python counts characters and the strings count units. An accented letter is two
            // units in UTF-8, so in "a" + accented + "b" character 2 is unit 3; in UTF-16 the
            // numbers stay equal.
            auto unit = [&](std::size_t chars)
            { return str_peer::units_of(t.text, chars, encoding); };
            const std::uint64_t start = unit(t.start);
            const std::uint64_t end = unit(t.end);
            std::uint64_t position = 0;
            std::uint64_t matched = 0;
            const std::string what = "trial " + std::to_string(i) + " text '" +
                                     str_peer::utf8_of(t.text) + "' needle '" + needle_utf8 +
                                     "' mode " + std::to_string(t.mode) + " range " +
                                     std::to_string(t.start) + ".." + std::to_string(t.end) +
                                     " encoding " + std::to_string(encoding);
            const bool has = text.find(needle, position, t.mode, start, end, &matched);
            EXPECT_EQ(has, found >= 0) << what;
            // Also keeps a -1 away from unit(), where it would turn into a huge count and run past
            // the end of the text.
            if (has && found >= 0)
            {
                EXPECT_EQ(position, unit(found)) << what;
                // The length is measured as the distance between two converted positions, because
                // in UTF-8 it depends on how many accented letters the match covers.
                EXPECT_EQ(matched, unit(found + t.needle.size()) - unit(found)) << what;
            }
            const bool has_last = text.rfind(needle, position, t.mode, end, start, &matched);
            EXPECT_EQ(has_last, last >= 0) << what;
            if (has_last && last >= 0)
            {
                EXPECT_EQ(position, unit(last)) << what;
            }
            EXPECT_EQ(text.count(needle, false, END, t.mode, start, end),
                      static_cast<std::uint64_t>(count))
                << what;
            EXPECT_EQ(text.count(needle, true, END, t.mode, start, end),
                      static_cast<std::uint64_t>(overlapping))
                << what;
        }
    }
}
