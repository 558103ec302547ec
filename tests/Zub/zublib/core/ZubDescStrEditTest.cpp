// Tests of the ZubDescStr editing operations (append, insert, join, split, replace, trims,
// case mapping, mirror, reverse, removal, padding), with python3, glibc iconv and the
// Unicode data files as peers.
#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/text/ZubTabulatedCharacterProperties.h"
#include "Zub/zublib/text/ZubUnicode.h"
#include "tests/support/TempFile.h"
#include "tests/support/TestProcess.h"
#include "tests/support/Utf8Text.h"
#include "tests/support/ZubTestText.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
// Checks the edits of ZubDescStr by building a text from raw bytes and an encoding tag, applying
// one edit, and comparing the resulting bytes and tag with what is expected. Most tests walk a
// table of small cases; a few take their answers from python3, iconv or a Unicode data file and
// skip or relax when that peer is missing. Block pointers are compared to tell whether an edit
// shared, kept or replaced its storage. Failures arrive in two ways: as false from the edit, or as
// a thrown error whose code and message thrown_by captures. The tests share no state, so they can
// run in any order.
constexpr EEncoding kUtf8 = ZubEnc::utf8;
constexpr EEncoding kUtf16 = ZubEnc::utf16_le;
constexpr EEncoding kUtf32 = ZubEnc::utf32_le;
constexpr EEncoding kAscii = ZubEnc::us_ascii;
constexpr EEncoding k1252 = ZubEnc::windows_1252;

using vindle_test::bytes_of;
using vindle_test::raw;
using vindle_test::TempFile;
using vindle_test::Thrown;
using vindle_test::thrown_by;

// The constructor takes a byte count, so the unit count is doubled: u"ab" passes 4 bytes, without
// the closing zero. The units are passed in host order under a little-endian tag, so the helper
// holds only on a little-endian machine.
ZubDescStr str16(const std::u16string& text)
{
    return ZubDescStr(reinterpret_cast<const std::uint8_t*>(text.data()), text.size() * 2, kUtf16);
}
ZubDescStr str32(const std::u32string& text)
{
    // Four bytes for each unit: U"xyz" passes 12 bytes.
    return ZubDescStr(reinterpret_cast<const std::uint8_t*>(text.data()), text.size() * 4, kUtf32);
}

// Reads the text back by reinterpreting its bytes and does not look at the tag, so tests check the
// encoding separately. The division drops an odd last byte: 5 bytes would read as 2 units.
std::u16string text16(const ZubDesc& d)
{
    const std::string b = bytes_of(d);
    return std::u16string(reinterpret_cast<const char16_t*>(b.data()), b.size() / 2);
}
std::u32string text32(const ZubDesc& d)
{
    const std::string b = bytes_of(d);
    return std::u32string(reinterpret_cast<const char32_t*>(b.data()), b.size() / 4);
}

// Flattens a list into byte strings in list order. Empty elements stay as empty strings, so the
// position and number of empty parts are compared too.
std::vector<std::string> texts_of(const CZUBList<ZubDescStr>& list)
{
    std::vector<std::string> out;
    for (auto it = list.Begin(); it != list.End(); ++it)
        out.push_back(bytes_of(*it));
    return out;
}

// Runs a python3 program that does nothing. The result is 0 only if the shell found python3 and it
// ended normally; a missing interpreter gives a non-zero status, and the callers then skip their
// test.
bool have_python()
{
    return std::system("python3 -c 'pass' >/dev/null 2>&1") == 0;
}
} // namespace

// ---- Appending -------------------------------------------------------------------------

TEST(ZubDescStrEdit, AppendingToAnEmptyStringAdoptsOnlyThroughOperatorPlusEquals)
{
    const ZubDescStr wide = str16(u"h\u00e9");

    // A default-constructed string is empty and has no encoding; the next check fixes that
    // starting point, as the adoption below depends on it.
    ZubDescStr adopted;
    ASSERT_EQ(adopted.get_encoding(), ZubEnc::unknown);
    EXPECT_TRUE(adopted += wide);
    EXPECT_EQ(adopted.get_encoding(), kUtf16);
    EXPECT_EQ(text16(adopted), u"h\u00e9");

    // concatc_converted does not adopt: converting into "no encoding" fails.
    ZubDescStr untagged;
    EXPECT_FALSE(untagged.concatc_converted(wide.get_data(), wide.get_byte_length(), kUtf16));
    EXPECT_TRUE(untagged.is_empty());
    EXPECT_EQ(untagged.get_encoding(), ZubEnc::unknown);

    // operator+ on an empty string: the copy takes the other's tag.
    const ZubDescStr sum = ZubDescStr() + wide;
    EXPECT_EQ(sum.get_encoding(), kUtf16);
    EXPECT_EQ(text16(sum), u"h\u00e9");
}

TEST(ZubDescStrEdit, AppendConvertsOtherEncodingsStrictly)
{
    // Windows-1252 bytes into UTF-8: the bytes glibc iconv gives for CP1252 -> UTF-8.
    const std::string latin = "\xE9\x80\x8B";
    // The status of a shell pipeline is that of its last command, so this receives the result of
    // iconv and not that of printf.
    int status = 0;
    const std::string peer = vindle_test::run_command(
        "printf '\\351\\200\\213' | iconv -f CP1252 -t UTF-8 2>/dev/null", &status);
    ZubDescStr s = raw("x");
    ASSERT_TRUE(s += raw(latin, k1252));
    EXPECT_EQ(s.get_encoding(), kUtf8);
    // The peer is optional: without iconv the comparison is left out, and the literal bytes below
    // still fix the result. 0xE9 becomes C3 A9, 0x80 is U+20AC and becomes E2 82 AC, 0x8B is
    // U+2039 and becomes E2 80 B9.
    if (status == 0 && !peer.empty())
    {
        EXPECT_EQ(bytes_of(s), "x" + peer);
    }
    EXPECT_EQ(bytes_of(s), "x\xC3\xA9\xE2\x82\xAC\xE2\x80\xB9");

    // A character the target cannot hold fails (strict) and leaves the string as it was.
    ZubDescStr latin_text = raw("caf", k1252);
    // The block address is noted before the two failing appends, so that the later check catches a
    // failure that had already moved the text to new storage.
    const ZubDesc::Block* block = latin_text.get_block();
    EXPECT_FALSE(latin_text += raw("\xE2\x98\xBA")); // U+263A
    EXPECT_FALSE(latin_text.concatc_char(0x263A, kUtf32));
    EXPECT_EQ(bytes_of(latin_text), "caf");
    EXPECT_EQ(latin_text.get_block(), block);
    // The same call with a character that 1252 does hold: the number is a UTF-32 code point, and
    // the text receives the single byte 0xE9.
    EXPECT_TRUE(latin_text.concatc_char(0xE9, kUtf32));
    EXPECT_EQ(bytes_of(latin_text), "caf\xE9");

    // operator+ turns the failure into 1001.
    const Thrown t = thrown_by([&] { (void)(raw("a", k1252) + raw("\xE2\x98\xBA")); });
    EXPECT_EQ(t.code, 1001);
    EXPECT_EQ(t.message, "in ZubDescStr::operator +");
}

TEST(ZubDescStrEdit, AppendCountsRangesAndCharacters)
{
    // Each edit starts from "ab" in UTF-16. The last number repeats the piece, and 0 appends
    // nothing yet succeeds. Range positions count units of the source: 1, 2 on "0123" picks "12",
    // and twice gives "1212"; on the UTF-8 text the same numbers pick the bytes C3 A9, which
    // become one UTF-16 unit. A range reaching past the end is cut: from 3 only "3" remains, and
    // twice gives "33".
    const struct
    {
        const char* name;
        std::function<bool(ZubDescStr&)> edit;
        std::u16string expected;
    } cases[] = {
        {"concatc x3", [](ZubDescStr& s) { return s.concatc(str16(u"-"), 3); }, u"ab---"},
        {"concatc x0", [](ZubDescStr& s) { return s.concatc(str16(u"-"), 0); }, u"ab"},
        {"range in units", [](ZubDescStr& s) { return s.concatc_range(str16(u"0123"), 1, 2, 2); },
         u"ab1212"},
        {"range to the end",
         [](ZubDescStr& s) { return s.concatc_range(str16(u"0123"), 2, ZUB_STR_END); }, u"ab23"},
        {"range of UTF-8 converted",
         [](ZubDescStr& s) { return s.concatc_range(raw("x\xC3\xA9y"), 1, 2); }, u"ab\u00e9"},
        {"self", [](ZubDescStr& s) { return s += s; }, u"abab"},
        {"self x3", [](ZubDescStr& s) { return s.concatc(s, 3); }, u"abababab"},
        {"own substring",
         [](ZubDescStr& s)
         {
             // The appended piece is taken from the very text being edited, so the append must not
             // lose its source while it grows the target. "b" twice behind "ab" gives "abbb".
             ZubDescStr tail;
             tail.assign_from(s, 1);
             return s.concatc(tail, 2);
         },
         u"abbb"},
        {"char in UTF-32", [](ZubDescStr& s) { return s.concatc_char(0x1F600, kUtf32, 2); },
         u"ab\U0001F600\U0001F600"},
        {"char as 1252 byte", [](ZubDescStr& s) { return s.concatc_char(0x80, k1252); },
         u"ab\u20ac"},
        {"units raw", [](ZubDescStr& s) { return s.concatc_units(str16(u"0123"), 3, 5, 2); },
         u"ab33"},
        {"whole raw", [](ZubDescStr& s) { return s.concatc_whole(str16(u"z")); }, u"abz"},
    };
    for (const auto& c : cases)
    {
        ZubDescStr s = str16(u"ab");
        // The copy is made before the edit, so the edit meets a text that has a second holder; a
        // write into common storage would show in the last check of the loop.
        const ZubDescStr before = s;
        EXPECT_TRUE(c.edit(s)) << c.name;
        EXPECT_EQ(text16(s), c.expected) << c.name;
        EXPECT_EQ(s.get_encoding(), kUtf16) << c.name;
        EXPECT_EQ(text16(before), u"ab") << c.name; // a copy shared before is untouched
    }
}

// These two calls leave it to the caller that the bytes fit the target's encoding. Here 0xE9 ends
// up as a UTF-8 lead byte with nothing behind it, while the tag still says UTF-8.
TEST(ZubDescStrEdit, RawAppendsCopyBytesWithoutConversion)
{
    // concatc_units / concatc_whole never convert: 1252 bytes land in UTF-8 as they are.
    ZubDescStr s = raw("a");
    ASSERT_TRUE(s.concatc_whole(raw("\xE9", k1252)));
    EXPECT_EQ(bytes_of(s), "a\xE9");
    EXPECT_EQ(s.get_encoding(), kUtf8);
    // An empty string adopts the other's tag.
    ZubDescStr empty(kUtf8);
    ASSERT_TRUE(empty.concatc_units(str16(u"xyz"), 1, ZUB_STR_END));
    EXPECT_EQ(empty.get_encoding(), kUtf16);
    EXPECT_EQ(text16(empty), u"yz");
}

// ---- Inserting -------------------------------------------------------------------------

TEST(ZubDescStrEdit, InsertCountsUnitsAndConverts)
{
    // The position counts units of the target, while the length that follows counts bytes of the
    // inserted text, so u"XY" is given as 4. The optional last number repeats the piece. Position
    // 3 equals the length of "abc" and is still valid. U+1F600 takes two units in the target, and
    // a length of 0 succeeds without a change.
    const struct
    {
        const char* name;
        std::function<bool(ZubDescStr&)> edit;
        std::u16string expected;
    } cases[] = {
        {"UTF-16 units", [](ZubDescStr& s) { return s.insertc(1, u"XY", 4, kUtf16); }, u"aXYbc"},
        {"at start x3", [](ZubDescStr& s) { return s.insertc(0, u"-", 2, kUtf16, 3); }, u"---abc"},
        {"at the length appends", [](ZubDescStr& s) { return s.insertc(3, u"!", 2, kUtf16); },
         u"abc!"},
        {"UTF-8 converted x2", [](ZubDescStr& s) { return s.insertc(2, "\xC3\xA9", 2, kUtf8, 2); },
         u"ab\u00e9\u00e9c"},
        {"1252 byte converted", [](ZubDescStr& s) { return s.insertc(1, "\x80", 1, k1252); },
         u"a\u20acbc"},
        {"nothing", [](ZubDescStr& s) { return s.insertc(1, u"", 0, kUtf16); }, u"abc"},
        {"char", [](ZubDescStr& s) { return s.insertc_char(1, 0x1F600, kUtf32); },
         u"a\U0001F600bc"},
        {"range of self", [](ZubDescStr& s) { return s.insertc_range(1, s, 0, ZUB_STR_END); },
         u"aabcbc"},
        {"range of own tail x2",
         [](ZubDescStr& s)
         {
             // The inserted text is a part of the target, and inserting at 0 shifts the very units
             // it is read from. "bc" twice before "abc" must give "bcbcabc".
             ZubDescStr tail;
             tail.assign_from(s, 1);
             return s.insertc_range(0, tail, 0, ZUB_STR_END, 2);
         },
         u"bcbcabc"},
    };
    for (const auto& c : cases)
    {
        ZubDescStr s = str16(u"abc");
        const ZubDescStr before = s;
        EXPECT_TRUE(c.edit(s)) << c.name;
        EXPECT_EQ(text16(s), c.expected) << c.name;
        EXPECT_EQ(text16(before), u"abc") << c.name;
    }

    // US-ASCII into UTF-8 is a byte copy; an empty string inserting at 0 adopts the tag.
    ZubDescStr u8 = raw("\xC3\xA9!");
    // Position 2 counts bytes in a UTF-8 text: it lies just behind the two bytes of U+00E9.
    ASSERT_TRUE(u8.insertc(2, "ab", 2, kAscii));
    EXPECT_EQ(bytes_of(u8), "\xC3\xA9"
                            "ab!");
    EXPECT_EQ(u8.get_encoding(), kUtf8);
    // This string has neither text nor tag, yet position 0 is valid because it equals the length.
    ZubDescStr empty;
    ASSERT_TRUE(empty.insertc(0, u"q", 2, kUtf16));
    EXPECT_EQ(empty.get_encoding(), kUtf16);
    EXPECT_EQ(text16(empty), u"q");

    // Inserting converts without the strict flag (appending uses it): a character 1252
    // cannot hold is approximated instead of failing.
    ZubDescStr latin = raw("ab", k1252);
    EXPECT_TRUE(latin.insertc(1, "\xE2\x98\xBA", 3, kUtf8));
    EXPECT_EQ(bytes_of(latin), "a?b");
}

// The highest valid position is the length itself, so 4 on a text of 3 units is the first one
// refused. The text must be unchanged after the throw.
TEST(ZubDescStrEdit, InsertAfterTheEndThrows1023)
{
    ZubDescStr s = str16(u"abc");
    const Thrown t = thrown_by([&] { s.insertc(4, u"x", 2, kUtf16); });
    EXPECT_EQ(t.code, 1023);
    EXPECT_EQ(t.message, "in ZubDescStr::insertc, inserting after end of string");
    EXPECT_EQ(text16(s), u"abc");
    // Also with nothing to insert: the position is checked first.
    EXPECT_EQ(thrown_by([&] { s.insertc(7, "", 0, kUtf16); }).code, 1023);
}

// ---- Joining ---------------------------------------------------------------------------

TEST(ZubDescStrEdit, JoinChoosesTheEncodingAndShares)
{
    CZUBList<ZubDescStr> none;
    // Without elements the tag of the separator plays no part: the result is empty and has no
    // encoding, although the separator is UTF-8.
    const ZubDescStr empty = ZubDescStr::join(none, raw(","));
    EXPECT_TRUE(empty.is_empty());
    EXPECT_EQ(empty.get_encoding(), ZubEnc::unknown);

    // One element already in the encoding: that element, sharing its block.
    CZUBList<ZubDescStr> one;
    one.AddTail(raw("solo"));
    // With a single element no separator is placed, so the UTF-16 comma does not force a
    // conversion, and the element can be returned as it is.
    const ZubDescStr shared = ZubDescStr::join(one, str16(u","), kUtf8);
    EXPECT_EQ(shared.get_block(), one.Begin()->get_block());
    // In another encoding it is converted.
    EXPECT_EQ(text16(ZubDescStr::join(one, raw(","), kUtf16)), u"solo");

    // An unknown encoding lets join choose: first from the elements, then from the separator, and
    // finally UTF-32. An empty element is passed over even when it has a tag, which is why the
    // leading empty UTF-8 element does not decide in "chosen from elements". Its two empty
    // elements still get their separators, so the text is ",,x,y", 10 bytes. Expected texts with
    // zero bytes are given with their length, as a plain literal would end at the first zero.
    const struct
    {
        const char* name;
        std::vector<ZubDescStr> elements;
        ZubDescStr separator;
        EEncoding encoding;
        EEncoding expected_encoding;
        std::string expected_bytes;
    } cases[] = {
        {"plain", {raw("a"), raw("b"), raw("c")}, raw(", "), ZubEnc::unknown, kUtf8, "a, b, c"},
        {"empty elements kept",
         {raw(""), raw("b"), raw("")},
         raw("-"),
         ZubEnc::unknown,
         kUtf8,
         "-b-"},
        // First element neither empty nor untagged decides: UTF-16.
        {"chosen from elements",
         {ZubDescStr(kUtf8), ZubDescStr(), str16(u"x"), raw("y")},
         raw(","),
         ZubEnc::unknown,
         kUtf16,
         std::string(",\0,\0x\0,\0y\0", 10)},
        {"separator decides",
         {ZubDescStr(), ZubDescStr()},
         str16(u";"),
         ZubEnc::unknown,
         kUtf16,
         std::string(";\x00", 2)},
        {"wide by default",
         {ZubDescStr(), ZubDescStr()},
         ZubDescStr(),
         ZubEnc::unknown,
         kUtf32,
         ""},
        {"mixed converted",
         {raw("\xC3\xA9"), raw("\xE9", k1252)},
         raw("-", kAscii),
         kUtf8,
         kUtf8,
         "\xC3\xA9-\xC3\xA9"},
        {"given encoding", {raw("a"), raw("b")}, raw("+"), k1252, k1252, "a+b"},
    };
    for (const auto& c : cases)
    {
        CZUBList<ZubDescStr> list;
        for (const ZubDescStr& e : c.elements)
            list.AddTail(e);
        const ZubDescStr joined = ZubDescStr::join(list, c.separator, c.encoding);
        EXPECT_EQ(joined.get_encoding(), c.expected_encoding) << c.name;
        EXPECT_EQ(bytes_of(joined), c.expected_bytes) << c.name;
    }
}

// Guards the cost of joining: the capacity reveals whether the result was sized once in advance or
// grew with each element.
TEST(ZubDescStrEdit, JoinReservesTheWholeResultOnce)
{
    CZUBList<ZubDescStr> list;
    for (int i = 0; i < 100; ++i)
        list.AddTail(str16(u"abc"));
    const ZubDescStr joined = ZubDescStr::join(list, str16(u","));
    // 100 elements of 3 units and 99 separators of 1 unit make 300 + 99 = 399 units.
    ASSERT_EQ(joined.get_length(), 399u);
    // One reservation of (399 + 2) units, rounded to 8 bytes; growing append by append
    // would have ended at a smaller capacity.
    EXPECT_EQ(joined.get_capacity(), (401u * 2 + 7) / 8 * 8);
}

// The two failures are reported differently. A separator that cannot be converted throws the code
// of the conversion with no message, while an element that cannot be appended throws 1001 with a
// message naming join.
TEST(ZubDescStrEdit, JoinFailuresThrow)
{
    CZUBList<ZubDescStr> list;
    list.AddTail(raw("a"));
    list.AddTail(raw("b"));
    // The separator cannot be held by 1252: its conversion code is thrown, the pending
    // description cleared.
    const Thrown separator = thrown_by([&] { ZubDescStr::join(list, raw("\xE2\x98\xBA"), k1252); });
    EXPECT_GE(separator.code, 1000);
    EXPECT_EQ(separator.message, "");

    list.AddTail(raw("\xE2\x98\xBA"));
    // The comma converts to 1252 without trouble, so this call gets as far as the third element
    // before it fails.
    const Thrown element = thrown_by([&] { ZubDescStr::join(list, raw(","), k1252); });
    EXPECT_EQ(element.code, 1001);
    EXPECT_EQ(element.message, "in ZubDescStr::join, while concatenating list element");
}

// ---- Splitting -------------------------------------------------------------------------

TEST(ZubDescStrEdit, SplitGivesEveryPartSharingTheBytes)
{
    // A text with n matches gives n + 1 parts, so a separator at either end yields an empty part
    // there. "::::" matches at 0 and 2 and gives three empty parts. The empty text is the
    // exception and gives no part. Mode 1 ignores case, so "x" also cuts at "X"; mode 0 does not.
    const struct
    {
        std::string text;
        std::string separator;
        int mode;
        std::vector<std::string> parts;
    } cases[] = {
        {"a,b,,c", ",", 0, {"a", "b", "", "c"}},
        {"", ",", 0, {}},
        {",", ",", 0, {"", ""}},
        {"abc", ",", 0, {"abc"}},
        {"a::b::", "::", 0, {"a", "b", ""}},
        {"::::", "::", 0, {"", "", ""}},
        {"aXbxc", "x", 1, {"a", "b", "c"}},
        {"aXbxc", "x", 0, {"aXb", "c"}},
        {"a\xC3\xA9"
         "b\xC3\xA9",
         "\xC3\xA9",
         0,
         {"a", "b", ""}},
    };
    for (const auto& c : cases)
    {
        const ZubDescStr s = raw(c.text);
        CZUBList<ZubDescStr> list;
        // An element left from earlier use: the comparison of parts fails if split adds to the
        // list and does not empty it first.
        list.AddTail(raw("stale"));
        s.split(list, raw(c.separator), c.mode);
        EXPECT_EQ(texts_of(list), c.parts) << c.text;
        for (auto it = list.Begin(); it != list.End(); ++it)
        {
            EXPECT_EQ(it->get_encoding(), kUtf8) << c.text;
            // The tag is checked for empty parts too, but the block only for parts with text, as
            // an empty part has no bytes to share.
            if (!it->is_empty())
            {
                EXPECT_EQ(it->get_block(), s.get_block()) << c.text;
            }
        }
    }
}

TEST(ZubDescStrEdit, SplitConvertsTheSeparatorAndRejectsAnEmptyOne)
{
    // UTF-16 text, UTF-8 separator: code points compatible, found as they are.
    CZUBList<ZubDescStr> list;
    // The text being split is a temporary and is gone when the list is read, so the parts must
    // keep the bytes alive themselves.
    str16(u"x\u00e9y\u00e9z").split(list, raw("\xC3\xA9"));
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(text16(*list.Begin()), u"x");
    EXPECT_EQ(text16(*list.Last()), u"z");
    // 1252 text, UTF-8 separator: converted to 1252 first.
    raw("a\xE9"
        "b",
        k1252)
        .split(list, raw("\xC3\xA9"));
    EXPECT_EQ(texts_of(list), (std::vector<std::string>{"a", "b"}));
    // A separator 1252 cannot hold: its code is thrown, the pending description cleared.
    const Thrown bad = thrown_by([&] { raw("ab", k1252).split(list, raw("\xE2\x98\xBA")); });
    EXPECT_GE(bad.code, 1000);
    EXPECT_EQ(bad.message, "");

    const Thrown empty = thrown_by([&] { raw("a,b").split(list, ZubDescStr(kUtf8)); });
    EXPECT_EQ(empty.code, 1003);
    EXPECT_EQ(empty.message, "in ZubDescStr::split, trying to split with empty separator string");
    // The list held two parts after the last successful split and is empty after the failed calls:
    // a caller cannot count on its old contents once split has thrown.
    EXPECT_TRUE(list.is_empty());
}

// The separators are single code points given as an array with its count, and a match with any one
// of them cuts the text. The optional second list records which one was found at each cut.
TEST(ZubDescStrEdit, SplitOnCharsListsPartsAndSeparators)
{
    const std::uint32_t semicolon[] = {';'};
    const std::uint32_t marks[] = {';', ',', 0x3001};
    CZUBList<ZubDescStr> parts;
    CZUBList<ZubDescStr> separators;

    raw("a;b").split_on_chars(parts, semicolon, 1, &separators);
    EXPECT_EQ(texts_of(parts), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(texts_of(separators), (std::vector<std::string>{";"}));

    // Three cuts give four parts, the last one empty. Separator i stands between parts i and i +
    // 1, so the two lists together hold the full text in order.
    raw("a;b,c;").split_on_chars(parts, marks, 3, &separators);
    EXPECT_EQ(texts_of(parts), (std::vector<std::string>{"a", "b", "c", ""}));
    EXPECT_EQ(texts_of(separators), (std::vector<std::string>{";", ",", ";"}));

    // UTF-16 with a separator beyond ASCII; without a separators list.
    str16(u"x\u3001y").split_on_chars(parts, marks, 3);
    ASSERT_EQ(parts.Count(), 2);
    EXPECT_EQ(text16(*parts.Begin()), u"x");
    EXPECT_EQ(text16(*parts.Last()), u"y");

    // Both lists still hold the results of earlier calls, so this also shows that an empty text
    // clears them.
    ZubDescStr(kUtf8).split_on_chars(parts, marks, 3, &separators);
    EXPECT_TRUE(parts.is_empty());
    EXPECT_TRUE(separators.is_empty());
}

// ---- Replacing -------------------------------------------------------------------------

TEST(ZubDescStrEdit, ReplaceHonoursMaximumRangeAndMode)
{
    // Start and end count units, and a match must lie wholly between them, the end itself
    // excluded. In "a.b.c.d" the dots are at 1, 3 and 5, so the range 2 to 5 replaces only the one
    // at 3. Matches do not overlap: "xx" in "xxxxx" is found at 0 and 2, and the last x stays,
    // giving "yyx". A maximum of 1 stops after the first match inside the range, and 0 replaces
    // nothing.
    const struct
    {
        std::string text, search, replacement;
        int mode;
        std::uint64_t maximum, start, end;
        std::string expected;
    } cases[] = {
        {"a.b.c", ".", "-", 0, ZUB_STR_END, 0, ZUB_STR_END, "a-b-c"},
        {"a.b.c", ".", "-", 0, 1, 0, ZUB_STR_END, "a-b.c"},
        {"a.b.c", ".", "-", 0, 0, 0, ZUB_STR_END, "a.b.c"},
        {"a.b.c.d", ".", "-", 0, ZUB_STR_END, 2, 5, "a.b-c.d"},
        {"a.b.c.d", "b.", "-", 0, ZUB_STR_END, 2, 3, "a.b.c.d"}, // match would pass the end
        {"xxxxx", "xx", "y", 0, ZUB_STR_END, 0, ZUB_STR_END, "yyx"},
        {"a.b", ".", "", 0, ZUB_STR_END, 0, ZUB_STR_END, "ab"},
        {"...", ".", "", 0, ZUB_STR_END, 0, ZUB_STR_END, ""},
        {"a.b", ".", "<->", 0, ZUB_STR_END, 0, ZUB_STR_END, "a<->b"},
        {"aXbxc", "x", "-", 1, ZUB_STR_END, 0, ZUB_STR_END, "a-b-c"},
        {"aXbxc", "x", "-", 1, 1, 0, ZUB_STR_END, "a-bxc"},
        {"aXbxc", "x", "-", 1, ZUB_STR_END, 2, ZUB_STR_END, "aXb-c"},
        {"aXbxc", "x", "-", 3, ZUB_STR_END, 0, ZUB_STR_END, "aXb-c"}, // mode 3 is exact
        {"xx", "x", "", 1, ZUB_STR_END, 0, ZUB_STR_END, ""},
        {"\xC3\xA9t\xC3\xA9", "\xC3\xA9", "e", 0, ZUB_STR_END, 0, ZUB_STR_END, "ete"},
    };
    for (const auto& c : cases)
    {
        ZubDescStr s = raw(c.text);
        // True means that nothing failed, not that something was replaced: the cases with a
        // maximum of 0 or a match cut off by the end return true as well.
        EXPECT_TRUE(s.replace(raw(c.search), raw(c.replacement), c.mode, c.maximum, c.start, c.end))
            << c.text << " / " << c.search;
        EXPECT_EQ(bytes_of(s), c.expected) << c.text << " / " << c.search << " mode " << c.mode;
        EXPECT_EQ(s.get_encoding(), kUtf8) << c.text;
    }
}

TEST(ZubDescStrEdit, ReplaceAcrossEncodings)
{
    // UTF-16 text, UTF-8 search and replacement: converted, replaced on code points.
    ZubDescStr wide = str16(u"a\u00e9b\u00e9");
    ASSERT_TRUE(wide.replace(raw("\xC3\xA9"), raw("\xE2\x82\xAC")));
    EXPECT_EQ(text16(wide), u"a\u20acb\u20ac");
    EXPECT_EQ(wide.get_encoding(), kUtf16);
    // 1252 text, UTF-8 search: converted to 1252 first.
    ZubDescStr latin = raw("caf\xE9", k1252);
    ASSERT_TRUE(latin.replace(raw("\xC3\xA9"), raw("e", kAscii)));
    EXPECT_EQ(bytes_of(latin), "cafe");
    // A replacement 1252 cannot hold: false, unchanged.
    latin = raw("caf\xE9", k1252);
    // The search text fits 1252 and does occur, so it is the replacement alone that makes the call
    // fail.
    EXPECT_FALSE(latin.replace(raw("\xC3\xA9"), raw("\xE2\x98\xBA")));
    EXPECT_EQ(bytes_of(latin), "caf\xE9");
    // The byte form.
    ZubDescStr s = raw("one two");
    // Both lengths are in bytes: 1 for the ASCII space and 2 for the UTF-16 underscore, which
    // becomes one byte in the UTF-8 text.
    ASSERT_TRUE(s.replace(" ", 1, kAscii, u"_", 2, kUtf16));
    EXPECT_EQ(bytes_of(s), "one_two");
}

TEST(ZubDescStrEdit, ReplaceWithoutMatchKeepsTheBlockAndEmptySearchThrows)
{
    ZubDescStr s = raw("a.b");
    // This second holder makes the reference count 2. If a search without a match detached the
    // text before looking, the count below would be 1 and the block a different one.
    const ZubDescStr copy = s;
    const ZubDesc::Block* block = s.get_block();
    EXPECT_TRUE(s.replace(raw(","), raw("-")));
    EXPECT_TRUE(s.replace(raw("X"), raw("-"), 1));
    EXPECT_EQ(s.get_block(), block);
    EXPECT_EQ(s.get_ref_count(), 2);
    EXPECT_EQ(bytes_of(s), "a.b");

    // With a real match the text must leave the common block before it changes, so the copy still
    // reads "a.b".
    ASSERT_TRUE(s.replace(raw("."), raw("-")));
    EXPECT_EQ(bytes_of(s), "a-b");
    EXPECT_EQ(bytes_of(copy), "a.b");

    // An empty search text is refused with 1023, whereas split refuses an empty separator with
    // 1003. An empty text to search in, tested below, is no error.
    const Thrown t = thrown_by([&] { s.replace(ZubDescStr(kUtf8), raw("-")); });
    EXPECT_EQ(t.code, 1023);
    EXPECT_EQ(t.message, "in ZubDescStr::replace, searching empty string");

    ZubDescStr empty(kUtf8);
    EXPECT_TRUE(empty.replace(raw("x"), raw("y")));
    EXPECT_TRUE(empty.is_empty());
}

// split and replace against python3's str.split and str.replace on random texts.
TEST(ZubDescStrEdit, SplitAndReplaceAgreeWithPython)
{
    if (!have_python())
        GTEST_SKIP() << "python3 is not available";
    // The fixed seed gives the same 300 texts on each run, so a reported difference can be
    // repeated.
    std::mt19937 rng(105);
    // With only three characters, ",", "ab" and "a," turn up often in texts of 0 to 11 characters.
    // The remainder by 3 below keeps the literal's closing zero out of the texts.
    const char alphabet[] = "ab,";
    std::ostringstream input;
    std::vector<std::string> texts;
    for (int i = 0; i < 300; ++i)
    {
        std::string t;
        const int n = int(rng() % 12);
        for (int k = 0; k < n; ++k)
            t += alphabet[rng() % 3];
        texts.push_back(t);
        input << t << '\n';
    }
    TempFile file(input.str());
    // Prints one line of four tab-separated fields for each text: two splits joined with '|', then
    // two replacements. No text contains a tab or '|', so the fields cannot be confused. The input
    // ends with a newline, so the script drops the last, empty piece but keeps the empty texts in
    // between.
    const std::string script =
        "import sys\n"
        "for line in open(sys.argv[1]).read().split('\\n')[:-1]:\n"
        "    print('|'.join(line.split(',')), '|'.join(line.split('ab')),\n"
        "          line.replace('a,', 'XY'), line.replace('b', '', 2), sep='\\t')\n";
    TempFile program(script);
    int status = 0;
    const std::string out =
        vindle_test::run_command("python3 " + program.path + " " + file.path, &status);
    ASSERT_EQ(status, 0);

    // Joins the parts the way the script does, with '|' before each part except the first, so that
    // empty parts remain visible: "a,,b" becomes "a||b".
    auto joined = [](const CZUBList<ZubDescStr>& list)
    {
        std::string s;
        for (auto it = list.Begin(); it != list.End(); ++it)
            s += (it == list.Begin() ? "" : "|") + bytes_of(*it);
        return s;
    };
    std::istringstream lines(out);
    for (const std::string& t : texts)
    {
        std::string expected;
        // The answers are matched to the texts by line order alone, so a missing line ends the
        // test at once.
        ASSERT_TRUE(std::getline(lines, expected));
        const ZubDescStr s = raw(t);
        CZUBList<ZubDescStr> list;
        std::string mine;
        // python splits an empty text into one empty part; ours gives none.
        s.split(list, raw(","));
        mine += t.empty() ? "" : joined(list);
        s.split(list, raw("ab"));
        mine += "\t" + (t.empty() ? "" : joined(list));
        ZubDescStr r = s;
        ASSERT_TRUE(r.replace(raw("a,"), raw("XY")));
        mine += "\t" + bytes_of(r);
        r = s;
        // The 0 is the mode and the 2 the maximum, the counterpart of the count 2 in python's
        // replace: "bbb" keeps its last b.
        ASSERT_TRUE(r.replace(raw("b"), ZubDescStr(kUtf8), 0, 2));
        mine += "\t" + bytes_of(r);
        EXPECT_EQ(mine, expected) << '"' << t << '"';
    }
}

// ---- Trimming --------------------------------------------------------------------------

TEST(ZubDescStrEdit, TrimSpacesUsesTheSpaceSetOfTheEncoding)
{
    // In the Unicode forms with wider units the set goes beyond ASCII, while in UTF-8 and 1252
    // only the ASCII spaces go. U+3000 is therefore trimmed from UTF-16 but stays in UTF-8 as E3
    // 80 80. Trimming stops at the first character outside the set, so the 0xA0 in front protects
    // the space behind it.
    const struct
    {
        const char* name;
        ZubDescStr text;
        bool leading, trailing;
        ZubDescStr expected;
    } cases[] = {
        {"U+3000 in UTF-16", str16(u"\u3000x \u3000"), true, true, str16(u"x")},
        {"U+3000 not in UTF-8", raw("\xE3\x80\x80x"), true, true, raw("\xE3\x80\x80x")},
        {"U+00A0 kept, UTF-16", str16(u"\u00a0x\u00a0"), true, true, str16(u"\u00a0x\u00a0")},
        {"U+00A0 kept, UTF-8", raw("\xC2\xA0x "), true, true, raw("\xC2\xA0x")},
        {"0xA0 kept, 1252", raw("\xA0 x\t\r\n\v\f", k1252), true, true, raw("\xA0 x", k1252)},
        {"ASCII set in UTF-8", raw("\t\n\v\f\r x \r\n"), true, true, raw("x")},
        {"leading only", str16(u"\u2003 x \u2003"), true, false, str16(u"x \u2003")},
        {"trailing only", str16(u"\u2003 x \u2003"), false, true, str16(u"\u2003 x")},
        {"others kept", str16(u"\u2028\u200b\ufeff\u0085"), true, true,
         str16(u"\u2028\u200b\ufeff\u0085")},
        {"all spaces", str32(U" \u205f\u202f\u3000"), true, true, ZubDescStr(kUtf32)},
    };
    for (const auto& c : cases)
    {
        ZubDescStr s = c.text;
        // The return value tells whether anything was removed, so the expected answer follows from
        // comparing the byte lengths before and after.
        const bool shorter = s.get_byte_length() != c.expected.get_byte_length();
        EXPECT_EQ(s.trim_spaces(c.leading, c.trailing), shorter) << c.name;
        EXPECT_EQ(bytes_of(s), bytes_of(c.expected)) << c.name;
        EXPECT_EQ(s.get_encoding(), c.text.get_encoding()) << c.name;
        if (!s.is_empty())
        {
            EXPECT_EQ(s.get_block(), c.text.get_block()) << c.name; // shares the bytes
        }
    }

    // Exactly the 22 members go, in every Unicode form.
    const char32_t members[] = {0x0D,   0x0A,   0x09,   0x20,   0x0C,   0x0B,   0x1680, 0x180E,
                                0x2000, 0x2001, 0x2002, 0x2003, 0x2004, 0x2005, 0x2006, 0x2007,
                                0x2008, 0x2009, 0x200A, 0x202F, 0x205F, 0x3000};
    for (char32_t m : members)
    {
        // The character stands on both sides of the x, so a member honoured at only one end would
        // be noticed.
        ZubDescStr s = str32(std::u32string(1, m) + U"x" + std::u32string(1, m));
        EXPECT_TRUE(s.trim_spaces()) << std::hex << std::uint32_t(m);
        EXPECT_EQ(text32(s), U"x") << std::hex << std::uint32_t(m);
    }
    // The range passes the highest member, U+3000, and starts at 0, so a text consisting of a zero
    // character is covered as well.
    for (char32_t c = 0; c < 0x3100; ++c)
    {
        if (std::find(std::begin(members), std::end(members), c) != std::end(members))
            continue;
        ZubDescStr s = str32(std::u32string(1, c));
        EXPECT_FALSE(s.trim_spaces()) << std::hex << std::uint32_t(c);
    }
}

TEST(ZubDescStrEdit, TrimLineEndSetAndCharsOnBorrowedText)
{
    // Both line ends go in one call, the leading spaces are left alone, and a second call returns
    // false because nothing remains to trim.
    ZubDescStr s = raw("  ab\r\n\r\n");
    EXPECT_TRUE(s.trim_line_end());
    EXPECT_EQ(bytes_of(s), "  ab");
    EXPECT_FALSE(s.trim_line_end());

    // A borrowed literal stays borrowed: the trim is a substring.
    static const char literal[] = "--x--";
    ZubDescStr borrowed;
    // ZUB_STR_END has the length measured up to the literal's closing zero. The bytes are used
    // where they are, which the pointer check below confirms, so the array must outlive the
    // string; it is static.
    borrowed.set_static(literal, ZUB_STR_END, kUtf8);
    const std::uint32_t dash[] = {'-'};
    EXPECT_TRUE(borrowed.trim_chars(true, true, dash, 1));
    EXPECT_TRUE(borrowed.is_borrowed());
    EXPECT_EQ(borrowed.get_data(), reinterpret_cast<const std::uint8_t*>(literal + 2));
    EXPECT_EQ(bytes_of(borrowed), "x");

    // Set strings: decoded, or taken directly from UTF-32, or converted when long.
    ZubDescStr wide = str16(u"\u00e9xa\u00e9x");
    // The string is a set of characters, not a sequence: x and U+00E9 come off each end in
    // whatever order they occur, down to the "a".
    EXPECT_TRUE(wide.trim_set(true, true, raw("x\xC3\xA9")));
    EXPECT_EQ(text16(wide), u"a");
    wide = str16(u"\u00e9xa\u00e9x");
    EXPECT_TRUE(wide.trim_set(false, true, str32(U"x\u00e9")));
    EXPECT_EQ(text16(wide), u"\u00e9xa");
    wide = str16(u"\u00e9xa\u00e9x");
    EXPECT_TRUE(wide.trim_set(true, false, raw(std::string(600, 'x') + "\xC3\xA9")));
    EXPECT_EQ(text16(wide), u"a\u00e9x");
    // Texts of one-byte units compare bytes with the members below 256 only.
    ZubDescStr narrow = raw("\xC3\xA9"
                            "a");
    // In UTF-8 the character is the two bytes C3 and A9, and neither equals the member 0xE9, so
    // nothing is trimmed. In the 1252 text below it is the single byte E9, which does match.
    EXPECT_FALSE(narrow.trim_set(true, true, str32(U"\u00e9")));
    ZubDescStr latin = raw("\xE9"
                           "a\xE9",
                           k1252);
    EXPECT_TRUE(latin.trim_set(true, true, str32(U"\u00e9")));
    EXPECT_EQ(bytes_of(latin), "a");
}

// ---- Case mapping ----------------------------------------------------------------------

TEST(ZubDescStrEdit, CaseMappingPerEncoding)
{
    // The lower column is reached from the upper-case result and not from the original text, so
    // these cases test the way back as well: "Z1" stays in the first step and becomes "z1" in the
    // second. In 1252 the byte 0x9A maps to 0x8A, while a byte above 0x7F in a US-ASCII text is
    // left alone.
    const struct
    {
        const char* name;
        ZubDescStr text, upper, lower;
    } cases[] = {
        {"UTF-8", raw("ab\xC3\xA9Z1"), raw("AB\xC3\x89Z1"), raw("ab\xC3\xA9z1")},
        {"UTF-16", str16(u"\u00e9\u03c3\U00010428"), str16(u"\u00c9\u03a3\U00010400"),
         str16(u"\u00e9\u03c3\U00010428")},
        {"1252",
         raw("\xE9\x9A"
             "a",
             k1252),
         raw("\xC9\x8A"
             "A",
             k1252),
         raw("\xE9\x9A"
             "a",
             k1252)},
        {"US-ASCII leaves 8-bit bytes", raw("a\xE9", kAscii), raw("A\xE9", kAscii),
         raw("a\xE9", kAscii)},
    };
    for (const auto& c : cases)
    {
        ZubDescStr s = c.text;
        EXPECT_TRUE(s.to_upper()) << c.name;
        EXPECT_EQ(bytes_of(s), bytes_of(c.upper)) << c.name;
        EXPECT_TRUE(s.to_lower()) << c.name;
        EXPECT_EQ(bytes_of(s), bytes_of(c.lower)) << c.name;
        EXPECT_EQ(s.get_encoding(), c.text.get_encoding()) << c.name;
    }

    // Nothing to change: same block, no copy.
    ZubDescStr upper = raw("ABC 123");
    const ZubDesc::Block* block = upper.get_block();
    EXPECT_TRUE(upper.to_upper());
    // Modes 0 and 3 fold nothing, so the block stays even though the text has capitals; mode 1
    // below changes them to lower case.
    EXPECT_TRUE(upper.fold_case(0));
    EXPECT_TRUE(upper.fold_case(3));
    EXPECT_EQ(upper.get_block(), block);
    EXPECT_TRUE(upper.fold_case(1));
    EXPECT_EQ(bytes_of(upper), "abc 123");
    // The address is read again because the fold has changed the text, and its block may be a new
    // one.
    block = upper.get_block();
    EXPECT_TRUE(upper.to_lower());
    EXPECT_EQ(upper.get_block(), block);

    // Mode 2 has no folding here and is refused with an error, not treated as mode 1.
    const Thrown t = thrown_by([&] { upper.fold_case(2); });
    EXPECT_EQ(t.code, 1002);
    EXPECT_EQ(t.message, "");
}

// A long text whose upper case needs more bytes than it (U+0250 -> U+2C6F in UTF-8 grows
// from 2 to 3 bytes) matches the character properties character by character.
TEST(ZubDescStrEdit, CaseMappingThatGrowsTheText)
{
    const IZubCharacterProperties* properties = zub_unicode_properties();
    // Without this mapping the text would not grow and the test would prove nothing.
    ASSERT_EQ(properties->to_upper(0x250), 0x2C6Fu);
    std::u32string text;
    for (int i = 0; i < 3000; ++i)
        text += char32_t(i % 3 == 0 ? 0x250 : (i % 3 == 1 ? 'a' : 0x1F600));
    // The 3000 characters take 2 + 1 + 4 bytes for each group of three, 7000 in UTF-8. In upper
    // case a group takes 3 + 1 + 4, 8000 in all, so storage sized from the source is too small.
    ZubDescStr s = str32(text);
    ASSERT_EQ(s.convert_to(kUtf8, true), 0);
    ASSERT_TRUE(s.to_upper());
    ASSERT_EQ(s.convert_to(kUtf32, true), 0);
    std::u32string expected;
    for (char32_t c : text)
        expected += char32_t(properties->to_upper(c));
    EXPECT_EQ(text32(s), expected);
}

// to_upper and to_lower against python3 over Latin-1 and Latin Extended-A, where every
// simple mapping is stable since Unicode 5.1 (characters with a multi-character python
// mapping excluded).
TEST(ZubDescStrEdit, CaseMappingAgreesWithPython)
{
    if (!have_python())
        GTEST_SKIP() << "python3 is not available";
    int status = 0;
    // The script prints the source, its upper case and its lower case, separated by tabs. The
    // range begins at U+0020, so no tab occurs in the characters themselves. The length filter
    // removes characters such as U+00DF, whose upper case in python is "SS".
    const std::string out = vindle_test::run_command(
        "python3 -c \"import sys\n"
        "cs = [c for c in map(chr, range(0x20, 0x180)) if len(c.upper()) == 1 and "
        "len(c.lower()) == 1]\n"
        "s = ''.join(cs)\n"
        "sys.stdout.buffer.write((s + '\\t' + ''.join(c.upper() for c in cs) + '\\t' + "
        "''.join(c.lower() for c in cs)).encode('utf-8'))\"",
        &status);
    ASSERT_EQ(status, 0);
    const std::size_t tab1 = out.find('\t');
    const std::size_t tab2 = out.find('\t', tab1 + 1);
    ASSERT_NE(tab2, std::string::npos);
    ZubDescStr upper = raw(out.substr(0, tab1));
    ZubDescStr lower = upper;
    ASSERT_TRUE(upper.to_upper());
    ASSERT_TRUE(lower.to_lower());
    EXPECT_EQ(bytes_of(upper), out.substr(tab1 + 1, tab2 - tab1 - 1));
    EXPECT_EQ(bytes_of(lower), out.substr(tab2 + 1));
}

// ---- Mirror, reverse, removal, mapping -------------------------------------------------

TEST(ZubDescStrEdit, MirrorSwapsPairsInEveryEncoding)
{
    // Each character is exchanged for its partner where it stands and the order is kept, so "(a)"
    // becomes ")a(". A character without a partner in the tables, like U+1D6DB, passes unchanged.
    const struct
    {
        const char* name;
        ZubDescStr text, expected;
    } cases[] = {
        {"ASCII in UTF-8", raw("(a)"), raw(")a(")},
        {"brackets", raw("[<{\xC2\xAB"), raw("]>}\xC2\xBB")},
        {"UTF-16", str16(u"\u2039x\u3008\U0001D6DB"), str16(u"\u203ax\u3009\U0001D6DB")},
        {"US-ASCII", raw("(a]", kAscii), raw(")a[", kAscii)},
        // 1252 is mirrored through Unicode: 0x8B/0x9B are U+2039/U+203A.
        {"1252", raw("\x8B(\xAB", k1252), raw("\x9B)\xBB", k1252)},
    };
    for (const auto& c : cases)
    {
        ZubDescStr s = c.text;
        s.mirror();
        EXPECT_EQ(bytes_of(s), bytes_of(c.expected)) << c.name;
        EXPECT_EQ(s.get_encoding(), c.text.get_encoding()) << c.name;
    }

    // With nothing to mirror the block must stay the same, also for the 1252 text, which takes the
    // way through Unicode.
    for (ZubDescStr plain : {raw("abc"), raw("abc", k1252)})
    {
        const ZubDesc::Block* block = plain.get_block();
        plain.mirror();
        EXPECT_EQ(plain.get_block(), block);
        EXPECT_EQ(bytes_of(plain), "abc");
    }
    // A text that cannot be brought to Unicode: the conversion's code is thrown.
    ZubDescStr untagged = raw("(x)", ZubEnc::unknown);
    const Thrown t = thrown_by([&] { untagged.mirror(); });
    EXPECT_GE(t.code, 1000);
    EXPECT_EQ(t.message, "");
    EXPECT_EQ(bytes_of(untagged), "(x)");
}

// Every pair the character tables keep is a pair of Unicode's BidiMirroring.txt.
TEST(ZubDescStrEdit, MirrorAgreesWithBidiMirroring)
{
    std::ifstream file("/usr/share/unicode/BidiMirroring.txt");
    if (!file)
        GTEST_SKIP() << "unicode-data's BidiMirroring.txt is not installed";
    std::u32string sources, partners;
    std::string line;
    while (std::getline(file, line))
    {
        unsigned source = 0, partner = 0;
        // Comment lines and lines without two hexadecimal numbers are passed over. "0028; 0029 #
        // ..." gives 0x28 and 0x29, as reading stops after the second number.
        if (line.empty() || line[0] == '#' ||
            std::sscanf(line.c_str(), "%x; %x", &source, &partner) != 2)
            continue;
        // Only sources below U+10000 are kept, the same range that the search for unlisted
        // characters below runs through.
        if (source < 0x10000)
        {
            sources += char32_t(source);
            partners += char32_t(partner);
        }
    }
    ASSERT_GT(sources.size(), 300u);

    ZubDescStr s = str32(sources);
    s.mirror();
    const std::u32string mirrored = text32(s);
    // The comparison goes by index, so it makes sense only if mirroring kept one character for
    // each source character.
    ASSERT_EQ(mirrored.size(), sources.size());
    std::size_t kept = 0;
    for (std::size_t i = 0; i < sources.size(); ++i)
    {
        // A pair newer than the tables leaves the character alone.
        if (mirrored[i] == sources[i])
            continue;
        ++kept;
        EXPECT_EQ(mirrored[i], partners[i]) << std::hex << std::uint32_t(sources[i]);
    }
    // Unchanged characters are skipped above, so without this count a mirror that did nothing
    // would pass.
    EXPECT_GT(kept, 300u);
    // And nothing outside the file is mirrored.
    std::u32string others;
    for (char32_t c = 0; c < 0x10000; ++c)
    {
        // Surrogates are left out because they are not characters on their own.
        if ((c < 0xD800 || c > 0xDFFF) && sources.find(c) == std::u32string::npos)
            others += c;
    }
    ZubDescStr rest = str32(others);
    const ZubDesc::Block* block = rest.get_block();
    rest.mirror();
    // An unchanged block stands for the whole range: a single mirrored character would have
    // required a write.
    EXPECT_EQ(rest.get_block(), block);
}

// The characters change places but the units inside each one keep their order: 61 C3 A9 becomes C3
// A9 61. Reversing plain units would give A9 C3 61, which is not UTF-8, and would turn a surrogate
// pair round.
TEST(ZubDescStrEdit, ReverseTakesCodePoints)
{
    const struct
    {
        const char* name;
        ZubDescStr text, expected;
    } cases[] = {
        {"UTF-8", raw("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"),
         raw("\xF0\x9F\x98\x80\xE2\x82\xAC\xC3\xA9"
             "a")},
        {"UTF-16 pair kept", str16(u"a\U0001F600b"), str16(u"b\U0001F600a")},
        {"UTF-32", str32(U"xyz"), str32(U"zyx")},
        {"1252", raw("ab\xE9", k1252),
         raw("\xE9"
             "ba",
             k1252)},
        {"one", raw("q"), raw("q")},
    };
    for (const auto& c : cases)
    {
        ZubDescStr s = c.text;
        EXPECT_TRUE(s.reverse()) << c.name;
        EXPECT_EQ(bytes_of(s), bytes_of(c.expected)) << c.name;
        EXPECT_EQ(s.get_encoding(), c.text.get_encoding()) << c.name;
    }
    ZubDescStr empty(kUtf16);
    EXPECT_TRUE(empty.reverse());
    EXPECT_TRUE(empty.is_empty());
    EXPECT_EQ(empty.get_encoding(), kUtf16);
}

TEST(ZubDescStrEdit, RemoveAndMapCharacters)
{
    // The predicates receive whole code points, whatever the encoding: a surrogate pair arrives as
    // one value of at least 0x10000, and both its units go. The second argument passes on the
    // caller's pointer, unused here and therefore null.
    auto is_digit = [](std::uint32_t c, void*) { return c >= '0' && c <= '9'; };
    auto is_astral = [](std::uint32_t c, void*) { return c >= 0x10000; };
    const struct
    {
        const char* name;
        ZubDescStr text;
        bool (*predicate)(std::uint32_t, void*);
        ZubDescStr expected;
    } cases[] = {
        {"digits", raw("1a22b3c"), is_digit, raw("abc")},
        {"all", raw("123"), is_digit, ZubDescStr(kUtf8)},
        {"astral UTF-16", str16(u"\U0001F600a\U0001F600b"), is_astral, str16(u"ab")},
        {"astral UTF-8", raw("x\xF0\x9F\x98\x80y"), is_astral, raw("xy")},
    };
    for (const auto& c : cases)
    {
        ZubDescStr s = c.text;
        EXPECT_TRUE(s.remove_chars_if(c.predicate, nullptr)) << c.name;
        EXPECT_EQ(bytes_of(s), bytes_of(c.expected)) << c.name;
        EXPECT_EQ(s.get_encoding(), c.text.get_encoding()) << c.name;
    }
    ZubDescStr none = raw("abc");
    const ZubDesc::Block* block = none.get_block();
    // Finding nothing to remove also returns true; only the unchanged block shows that the text
    // was left alone.
    EXPECT_TRUE(none.remove_chars_if(is_digit, nullptr));
    EXPECT_EQ(none.get_block(), block);

    // map_chars with a user value; each 'a' becomes a three-byte euro sign, growing the
    // text well past its first reservation.
    std::uint32_t replacement = 0x20AC;
    // 1001 bytes become 3 * 1000 + 1 = 3001. The new character reaches the function through the
    // user pointer, so the variable must live until the call returns.
    ZubDescStr many = raw(std::string(1000, 'a') + "b");
    ASSERT_TRUE(many.map_chars([](std::uint32_t c, void* user)
                               { return c == 'a' ? *static_cast<std::uint32_t*>(user) : c; },
                               &replacement));
    std::string expected;
    for (int i = 0; i < 1000; ++i)
        expected += "\xE2\x82\xAC";
    EXPECT_EQ(bytes_of(many), expected + "b");
}

// ---- Padding ---------------------------------------------------------------------------

TEST(ZubDescStrEdit, PaddedFillsToTheWidth)
{
    // The width counts units of the text, and the pattern starts from its beginning and is cut at
    // its end. "x" to width 6 needs 5 units, so "abc" gives "abcab" in front of the x. Padding
    // never shortens: "abc" with width 2 stays whole. An empty pattern returns the text as it is,
    // even below the width.
    const struct
    {
        const char* name;
        ZubDescStr text, fill;
        std::uint64_t width;
        bool before;
        ZubDescStr expected;
    } cases[] = {
        {"zeros before", raw("7"), raw("0"), 3, true, raw("007")},
        {"pattern after", raw("x"), raw("ab"), 5, false, raw("xabab")},
        {"pattern cut", raw("x"), raw("ab"), 4, false, raw("xaba")},
        {"pattern before cut", raw("x"), raw("abc"), 6, true, raw("abcabx")},
        {"already wide enough", raw("abc"), raw("0"), 2, true, raw("abc")},
        {"empty fill", raw("x"), ZubDescStr(kUtf8), 5, true, raw("x")},
        {"UTF-16 units", str16(u"\u00e9"), str16(u"\u00b7"), 3, false,
         str16(u"\u00e9\u00b7\u00b7")},
        {"fill converted", str16(u"1"), raw(" "), 3, true, str16(u"  1")},
        {"empty untagged takes the fill's", ZubDescStr(), str16(u"-"), 2, false, str16(u"--")},
    };
    for (const auto& c : cases)
    {
        const ZubDescStr p = c.text.padded(c.fill, c.width, c.before);
        EXPECT_EQ(bytes_of(p), bytes_of(c.expected)) << c.name;
        EXPECT_EQ(p.get_encoding(), c.expected.get_encoding()) << c.name;
    }
    // A text as long as the width is a copy sharing its block.
    const ZubDescStr text = raw("abc");
    EXPECT_EQ(text.padded(raw("0"), 3, true).get_block(), text.get_block());
}
