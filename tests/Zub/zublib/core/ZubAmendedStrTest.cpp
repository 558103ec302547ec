/*
 * Checks how per-unit values change what a text reads as, without changing the text itself. Most
 * tests set values on a short text and compare up to three views that must agree: the iterator
 * through read_all, the string from materialise, and the byte count from encoded_size. Others
 * cover refused input, value layers shared between copies and sub-strings, and 16-bit units. The
 * last test sends random cases through a python3 model and compares the results line by line.
 */
#include "Zub/zublib/core/ZubAmendedStr.h"

#include "tests/support/TempFile.h"
#include "tests/support/TestProcess.h"
#include "tests/support/Utf8Text.h"
#include "tests/support/ZubTestText.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <sstream>
#include <string>

using vindle_test::thrown_by;
using vindle_test::utf8;

namespace
{

// What the iterator reads, as UTF-8.
std::string read_all(const ZubAmendedStr& s)
{
    std::u32string out;
    for (ZubAmendedStr::ConstIterator it = s.begin(); !it.is_end(); ++it)
    {
        // Reading can itself move the iterator over hidden units up to the end, so the end is
        // tested again before the character is kept. Without this a text whose last units are
        // hidden would gain a bogus character.
        const std::uint32_t c = *it;
        if (it.is_end())
            break;
        out += char32_t(c);
    }
    return vindle_test::utf8_of(out);
}

TEST(ZubAmendedStr, WithoutAmendmentsReadsTheTextAndAllocatesNothing)
{
    ZubAmendedStr s(utf8("h\xC3\xA9llo"));
    EXPECT_EQ("h\xC3\xA9llo", read_all(s));
    // Value 0 means unchanged, so storing it on a text without amendments must not create a layer.
    s.set_value(1, 0);
    s.set_values(0, 3, 0);
    EXPECT_FALSE(s.get_amendments());
    EXPECT_EQ(0u, s.get_value(1));
    EXPECT_EQ("h\xC3\xA9llo", utf8_text(s.materialise()));
    // Bytes are counted, not characters: the five characters take 6 bytes because the accented one
    // needs two.
    EXPECT_EQ(6u, s.encoded_size());
}

TEST(ZubAmendedStr, ValuesChangeHowUnitsRead)
{
    ZubAmendedStr s(utf8("abcd"));
    s.set_bits(4);
    s.set_value(2, 1);
    EXPECT_EQ("abd", read_all(s));
    EXPECT_EQ("abd", utf8_text(s.materialise()));
    EXPECT_EQ(3u, s.encoded_size());

    struct Case
    {
        std::uint32_t value;
        std::string expected;
    };
    // Value 2 lowers case, 3 raises it and 5 lowers it and drops the accent. 6 and 7 read as the
    // code registered for them. The text has 4 units but 3 characters, so value 6 gives three
    // spaces: the two units of the last character yield one.
    for (const Case& c : {Case{0, "aB\xC3\x89"}, Case{2, "ab\xC3\xA9"}, Case{3, "AB\xC3\x89"},
                          Case{5, "abe"}, Case{6, "   "}, Case{7, "\n\n\n"}})
    {
        ZubAmendedStr t(utf8("aB\xC3\x89"));
        t.register_amendment(6, {6, 32});
        t.register_amendment(7, {6, 10});
        t.set_values(0, 4, c.value);
        EXPECT_EQ(c.expected, read_all(t)) << c.value;
        EXPECT_EQ(c.expected, utf8_text(t.materialise())) << c.value;
        EXPECT_EQ(c.expected.size(), t.encoded_size()) << c.value;
    }

    // A value 1 at the start and a registered skipping amendment.
    ZubAmendedStr h(utf8("abcde"));
    // Type 1 hides a unit just as the built-in value 1 does, so units 0 and 3 both vanish and
    // "abcde" reads "bce".
    h.register_amendment(9, {1, 0});
    h.set_value(0, 1);
    h.set_value(3, 9);
    EXPECT_EQ("bce", read_all(h));
    EXPECT_EQ(1, h.next_readable(0));
    // With true the search begins after the given index: from 2 it passes hidden unit 3 and finds
    // 4. From 4 nothing is left, which gives NO_UNIT.
    EXPECT_EQ(4, h.next_readable(2, true));
    EXPECT_EQ(2, h.previous_readable(3));
    EXPECT_EQ(ZubAmendedStr::NO_UNIT, h.previous_readable(0));
    EXPECT_EQ(ZubAmendedStr::NO_UNIT, h.next_readable(4, true));

    // Backwards over the hidden unit.
    ZubAmendedStr::ConstIterator it = h.end();
    --it;
    EXPECT_EQ(4u, it.get_index());
    --it;
    EXPECT_EQ(2u, it.get_index());
}

TEST(ZubAmendedStr, WideValuesAndInvalidValues)
{
    ZubAmendedStr s(utf8("abc"));
    s.set_bits(16);
    // 300 does not fit in one byte, so 16-bit values take 2 bytes each. The neighbours are read
    // back to show that the wide write did not spill over.
    s.set_value(1, 300);
    EXPECT_EQ(300u, s.get_value(1));
    EXPECT_EQ(2u, s.get_amendments()->get_value_size());
    EXPECT_EQ(0u, s.get_value(0));
    EXPECT_EQ(0u, s.get_value(2));

    // 300 lies beyond the registered values, while 6 lies below the registered 7 and has no type.
    // set_value accepts both; the error comes only when the text is read.
    for (std::uint32_t invalid : {300u, 6u})
    {
        ZubAmendedStr t(utf8("abc"));
        t.register_amendment(7, {6, 10}); // value 6 stays unregistered (type 0)
        t.set_bits(16);
        t.set_value(1, invalid);
        auto thrown = thrown_by([&] { (void)t.materialise(); });
        EXPECT_EQ(1003, thrown.code) << invalid;
        EXPECT_EQ("inconsistency in ZubAmendedStr::ConstIterator, invalid amemdment type",
                  thrown.message);
    }
    // Position 3 is one past the last unit of "abc", a width of 0 bits is refused, and 5 is a
    // built-in value that cannot be registered again.
    EXPECT_EQ(1003, thrown_by([&] { s.set_value(3, 1); }).code);
    EXPECT_EQ(1003, thrown_by([&] { s.set_bits(0); }).code);
    EXPECT_EQ(1003, thrown_by([&] { s.register_amendment(5, {6, 32}); }).code);
}

TEST(ZubAmendedStr, CharacterCutByTheEndReadsAsInvalid)
{
    // "a" then the first byte of a two-byte sequence, in an exact buffer: the last character
    // reads as invalid without reading past the text.
    const std::unique_ptr<std::uint8_t[]> bytes(new std::uint8_t[2]{'a', 0xC3});
    ZubDescStr text;
    text.set_static(bytes.get(), 2, ZubEnc::utf8);
    ZubAmendedStr s(text);
    // Gives the text an amendment layer, so the cut character is read with values present.
    // Lowering "a" leaves it as it is.
    s.set_value(0, 2);
    ZubAmendedStr::ConstIterator it = s.begin();
    EXPECT_EQ(*it, std::uint32_t('a'));
    ++it;
    EXPECT_EQ(*it, ZUB_INVALID_CP);
    ++it;
    EXPECT_TRUE(it.is_end());
}

TEST(ZubAmendedStr, LayersAreSharedAndClonedOnWrite)
{
    ZubAmendedStr a(utf8("abcdef"));
    a.set_value(1, 1);
    ZubAmendedStr b = a;
    // A copy shares the layer until one side writes. The write to b then gives b its own layer, so
    // a still shows its "c".
    EXPECT_EQ(a.get_amendments().pointer(), b.get_amendments().pointer());
    b.set_value(2, 1);
    EXPECT_NE(a.get_amendments().pointer(), b.get_amendments().pointer());
    EXPECT_EQ("acdef", read_all(a));
    EXPECT_EQ("adef", read_all(b));

    // A sub-string reads its parent's values from its offset on.
    a.set_value(3, 3);
    ZubAmendedStr sub;
    // The sub-string shares the layer and adds its offset to each index: its unit 1 is the
    // parent's unit 3, which holds value 3 and reads as "D".
    sub.assign_substring(a, 2, 3);
    EXPECT_EQ(a.get_amendments().pointer(), sub.get_amendments().pointer());
    EXPECT_EQ(2u, sub.get_offset());
    EXPECT_EQ(3u, sub.get_value(1));
    EXPECT_EQ("cDe", read_all(sub));
    // Writing through the sub-string leaves the parent alone.
    sub.set_value(0, 1);
    EXPECT_EQ("De", read_all(sub));
    EXPECT_EQ("acDef", read_all(a));
    ZubAmendedStr subsub;
    // A count beyond the end is cut: from unit 1 of a 3-unit sub-string only 2 units remain,
    // though 10 were asked for.
    subsub.assign_substring(sub, 1, 10);
    EXPECT_EQ(2u, subsub.get_length());
    EXPECT_EQ("De", read_all(subsub));

    // A new width clears every value.
    a.set_bits(4);
    EXPECT_EQ(0u, a.get_value(1));
    EXPECT_EQ(0u, a.get_value(3));
    EXPECT_EQ("abcdef", read_all(a));
}

TEST(ZubAmendedStr, SixteenBitTexts)
{
    ZubAmendedStr s(vindle_test::in(ZubEnc::utf16_le, "a\xF0\x9F\x98\x80"
                                                      "b"));
    // Lengths and indexes count 16-bit units: one for "a", two for the surrogate pair, one for
    // "b". The two characters left after hiding take 4 bytes.
    ASSERT_EQ(4u, s.get_length());
    s.set_value(1, 1); // the surrogate pair's first unit hides the whole character
    EXPECT_EQ("ab", read_all(s));
    EXPECT_EQ(4u, s.encoded_size());
    EXPECT_EQ("ab", utf8_text(s.materialise()));
    EXPECT_EQ(ZubEnc::utf16_le, s.materialise().get_encoding());
}

// Random ASCII texts, values and sub-strings against a python3 model of the reading rules.
TEST(ZubAmendedStr, AgreesWithAPythonModel)
{
    if (vindle_test::run_command("command -v python3").empty())
        GTEST_SKIP() << "python3 is not installed";
    // The fixed seed repeats the same 200 cases on each run, so a failing index can be reproduced.
    std::mt19937 random(21);
    std::ostringstream cases;
    std::vector<std::string> results;
    for (int round = 0; round < 200; ++round)
    {
        std::string text;
        const int n = 1 + int(random() % 30);
        for (int k = 0; k < n; ++k)
            text += char("aBcDxY z"[random() % 8]);
        std::vector<std::uint32_t> values(n);
        ZubAmendedStr s(utf8(text));
        s.set_bits(1 + random() % 32);
        s.register_amendment(6, {6, 32});
        s.register_amendment(7, {6, 10});
        s.register_amendment(8, {1, 0});
        for (int k = 0; k < n; ++k)
        {
            const std::uint32_t v = std::uint32_t(random() % 9);
            // Value 4 is left out because the model has no rule for it. Values up to 8 need 4
            // bits, so narrower widths get only 0 and 1. A skipped unit keeps 0 on both sides.
            if (v == 4 || (v > 1 && s.get_bits() < 4))
                continue;
            values[k] = v;
            s.set_value(k, v);
        }
        // Start may equal the length and start plus count may pass it, so empty and cut
        // sub-strings are covered too. The model clips them in the same way.
        const std::uint64_t start = random() % (n + 1);
        const std::uint64_t count = random() % (n + 1);
        ZubAmendedStr sub;
        sub.assign_substring(s, start, count);
        // Hex keeps each result on one line, since value 7 puts line breaks into the text.
        results.push_back(vindle_test::hex_of(read_all(sub)));
        cases << text << ' ' << start << ' ' << count;
        for (std::uint32_t v : values)
            cases << ' ' << v;
        cases << '\n';
    }
    vindle_test::TempFile input(cases.str());
    const std::string model = R"(
import sys
for line in open(sys.argv[1]):
    f = line.rstrip('\n').split(' ')
    # The text may hold spaces: the fields are counted from the end.
    n_values = None
    for cut in range(1, len(f)):
        text = ' '.join(f[:cut])
        if len(f) - cut - 2 == len(text):
            n_values = len(text); break
    start, count = int(f[cut]), int(f[cut + 1])
    values = [int(v) for v in f[cut + 2:]]
    end = min(len(text), start + count)
    out = ''
    for i in range(min(start, len(text)), end):
        c, v = text[i], values[i]
        out += {0: c, 1: '', 2: c.lower(), 3: c.upper(), 5: c.lower(), 6: ' ', 7: '\n', 8: ''}[v]
    print('=' + out.encode().hex())
)";
    std::istringstream expected(vindle_test::run("python3 -c " + vindle_test::shell_quoted(model) +
                                                 " " + vindle_test::shell_quoted(input.path)));
    std::string line;
    for (std::size_t k = 0; k < results.size(); ++k)
    {
        ASSERT_TRUE(std::getline(expected, line)) << k;
        EXPECT_EQ(line, "=" + results[k]) << k;
    }
}

} // namespace
