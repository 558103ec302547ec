// Tests of ZubDescStr comparison: three-way compare by mode and encoding pair, equality,
// key equality, suffixes and the ordering functor, with python3 as a peer for the case
// folding of ASCII and Latin-1.
#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/text/ZubTabulatedCharacterProperties.h"
#include "tests/Zub/zublib/core/ZubDescStrPeer.h"

#include <gtest/gtest.h>
#include <string>

using str_peer::in;
using str_peer::raw;

namespace
{
struct CompareCase
{
    ZubDescStr s;
    ZubDescStr t;
    int mode;
    bool partial;
    int expected;
    std::uint64_t matched; // units of s
};
} // namespace

TEST(ZubDescStrCompare, ResultAndMatchedLengthByModeAndEncodings)
{
    const ZubDescStr e_acute = in("\xC3\xA9"); // U+00E9 in UTF-8
    const CompareCase cases[] = {
        // Case folding applies to the characters that differ, in each text's encoding.
        {in("abc"), in("ABD", ZubEnc::us_ascii), 1, false, -1, 2},
        {in("abc"), in("ABD", ZubEnc::us_ascii), 0, false, 1, 0},
        {in("abc"), in("ABC", ZubEnc::us_ascii), 1, false, 0, 3},
        // Prefixes: the partial flag accepts the other text as a prefix only.
        {in("abc"), in("ab"), 0, true, 0, 2},
        {in("abc"), in("ab"), 0, false, 1, 2},
        {in("ab"), in("abc"), 0, true, -1, 2},
        {in("ab"), in("abc"), 0, false, -1, 2},
        {in("abc"), in("AB", ZubEnc::utf16_le), 1, true, 0, 2},
        // Empty texts.
        {ZubDescStr(), ZubDescStr(), 0, false, 0, 0},
        {ZubDescStr(), in("a"), 0, false, -1, 0},
        {in("a"), ZubDescStr(), 0, false, 1, 0},
        {in("a"), ZubDescStr(), 0, true, 0, 0},
        // Mode 3 is the exact file-name mode here; unknown modes compare exactly.
        {in("a"), in("A"), 3, false, 1, 0},
        {in("a"), in("A"), 9, false, 1, 0},
        // Mode 2 also ignores accents; mode 1 does not.
        {e_acute, in("E", ZubEnc::us_ascii), 2, false, 0, 2},
        {e_acute, in("e", ZubEnc::us_ascii), 1, false, 1, 0},
        // Code points compare as unsigned numbers, beyond the BMP too.
        {in("a\xF0\x9D\x84\x9E"), in("a\xEF\xBF\xBD", ZubEnc::utf16_le), 0, false, 1, 1},
        // Walked texts report the unit position of the differing character; equal tags
        // in mode 0 compare bytes, so the position may fall inside a character.
        {in("a\xC3\xA9"
            "b"),
         in("A\xC3\x89"
            "C"),
         1, false, -1, 3},
        {in("abc", ZubEnc::utf16_le), in("abd"), 0, false, -1, 2},
        {e_acute, in("\xC3\xA8"), 0, false, 1, 1},
        {e_acute, in("\xC3\xA8", ZubEnc::utf16_le), 0, false, 1, 0},
        // Encodings whose code points differ are compared as UTF-16 LE copies.
        {raw("\xE9", 1252), raw("\xE9", 1251), 0, false, -1, 0},
        {raw("abc", 1252), raw("abc", 1251), 0, false, 0, 3},
        {raw("\x8A", 1252), in("\xC5\xA1"), 1, false, 0, 1}, // S caron against s caron
        {raw("\x8A", 1252), raw("\x9A", 1252), 1, false, 0, 1},
        // Texts in a multi-byte set without a decoder are walked as converted copies.
        {raw("AB\x82\xA0", 932), raw("ab\x82\xA0", 932), 1, false, 0, 3},
        {raw("AB\x82\xA0", 932), in("ab\xE3\x81\x82"), 1, false, 0, 3},
        {raw("AB\x82\xA0", 932), raw("AB\x82\xA1", 932), 0, false, -1, 3},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
    {
        const CompareCase& c = cases[i];
        std::uint64_t matched = 99;
        EXPECT_EQ(c.s.compare(c.t, c.mode, c.partial, &matched), c.expected) << "case " << i;
        EXPECT_EQ(matched, c.matched) << "case " << i;
        // The other text given as bytes in its encoding answers the same.
        EXPECT_EQ(c.s.compare(c.t.get_data(), c.t.get_byte_length(), c.t.get_encoding(), c.mode,
                              c.partial),
                  c.expected)
            << "case " << i;
    }
}

// The walks fold ASCII without a look-up for these properties: they must agree.
TEST(ZubDescStrCompare, StandardPropertiesFoldAsciiAsAscii)
{
    for (const IZubCharacterProperties* properties :
         {static_cast<const IZubCharacterProperties*>(zub_unicode_properties()),
          static_cast<const IZubCharacterProperties*>(zub_windows_1252_properties()),
          static_cast<const IZubCharacterProperties*>(zub_us_ascii_properties())})
    {
        for (std::uint32_t c = 0; c < 0x80; ++c)
        {
            const std::uint32_t lower = c >= 'A' && c <= 'Z' ? c + 0x20 : c;
            EXPECT_EQ(properties->to_lower(c), lower) << c;
            EXPECT_EQ(properties->to_lower_approximated(c), lower) << c;
        }
    }
}

TEST(ZubDescStrCompare, ByteFormMeasuresUpToAZeroUnit)
{
    const char16_t text[] = u"abc";
    EXPECT_EQ(in("abc").compare(text, ZUB_STR_END, ZubEnc::utf16_le), 0);
    EXPECT_EQ(in("abcd").compare(text, ZUB_STR_END, ZubEnc::utf16_le, 0, true), 0);
    EXPECT_EQ(in("ab").compare("abc", ZUB_STR_END, ZubEnc::utf8), -1);
}

TEST(ZubDescStrCompare, ModeResolution)
{
    EXPECT_EQ(ZubDescStr::resolve_compare_mode(3), 0);
    for (int mode : {0, 1, 2, 7, -1})
        EXPECT_EQ(ZubDescStr::resolve_compare_mode(mode), mode);
}

TEST(ZubDescStrCompare, FailedConversionIsThrownWithoutStaleDescription)
{
    // A text whose encoding is not chosen has no conversion to UTF-16 LE.
    const ZubDescStr unset = raw("abc", ZubEnc::unknown);
    const str_peer::Thrown thrown =
        str_peer::thrown_by([&] { (void)in("x", 1252).compare(unset); });
    EXPECT_EQ(thrown.code, 1097);
    EXPECT_EQ(thrown.message, "");
    // Two such texts in mode 0 compare their bytes and need no conversion.
    EXPECT_EQ(unset.compare(raw("abd", ZubEnc::unknown)), -1);
}

TEST(ZubDescStrCompare, CutCharactersAreNeverReadPastTheEnd)
{
    // A lead byte announcing more bytes than remain reads as one invalid character, then
    // the rest is walked unit by unit; equal cut texts stay equal.
    const ZubDescStr cut = raw(std::string("a\xE2\x82"), ZubEnc::utf8);
    EXPECT_EQ(cut.compare(raw(std::string("a\xE2\x82"), ZubEnc::utf8), 1), 0);
    EXPECT_EQ(cut.compare(raw(std::string("a\xE2\x83"), ZubEnc::utf8), 1), -1);
    EXPECT_EQ(cut.compare(in("a\xE2\x82\xAC"), 1), 1);
    EXPECT_EQ(raw(std::string("a\0\x3D", 3), ZubEnc::utf16_le).compare(in("a", ZubEnc::utf16_le)),
              1);
}

TEST(ZubDescStrCompare, EqualityKeyEqualityAndHashAcrossEncodings)
{
    struct EqualityCase
    {
        ZubDescStr a;
        ZubDescStr b;
        bool equal;
        bool same;
    };
    const EqualityCase cases[] = {
        {in("abc"), in("abc", ZubEnc::utf16_le), true, false},
        {in("abc"), in("abc", ZubEnc::us_ascii), true, false},
        {in("abc"), in("abc"), true, true},
        {in("abc", ZubEnc::utf16_le), in("abc", ZubEnc::utf16_le), true, true},
        {in("abc"), in("abd"), false, false},
        {in("abc"), in("ABC"), false, false},
        {in("abc", ZubEnc::utf32_le), in("ab", ZubEnc::utf32_le), false, false},
        {ZubDescStr(ZubEnc::utf8), ZubDescStr(ZubEnc::utf8), true, true},
        {ZubDescStr(ZubEnc::utf8), ZubDescStr(ZubEnc::utf16_le), true, false},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
    {
        const EqualityCase& c = cases[i];
        EXPECT_EQ(c.a == c.b, c.equal) << "case " << i;
        EXPECT_EQ(c.a != c.b, !c.equal) << "case " << i;
        EXPECT_EQ(c.b == c.a, c.equal) << "case " << i;
        EXPECT_EQ(c.a.is_same(c.b), c.same) << "case " << i;
        EXPECT_EQ(c.b.is_same(c.a), c.same) << "case " << i;
        if (c.same)
        {
            EXPECT_EQ(c.a.hash(), c.b.hash()) << "case " << i;
        }
    }
    // Equal texts in different encodings are different keys.
    EXPECT_NE(in("abc").hash(), in("abc", ZubEnc::utf16_le).hash());
    CZUBDictionaryEqual<ZubDescStr> equal;
    EXPECT_FALSE(equal(in("abc"), in("abc", ZubEnc::utf16_le)));
    EXPECT_TRUE(equal(in("abc"), raw("abc", ZubEnc::utf8)));
}

TEST(ZubDescStrCompare, EndsWith)
{
    struct EndsCase
    {
        ZubDescStr text;
        ZubDescStr suffix;
        int mode;
        bool expected;
    };
    const EndsCase cases[] = {
        {in("notes.TXT"), in(".txt", ZubEnc::us_ascii), 1, true},
        {in("notes.TXT"), in(".txt", ZubEnc::us_ascii), 0, false},
        {in("notes.TXT"), in(".TXT"), 0, true},
        {in("notes.txt"), in("notes.txt"), 0, true},
        {in("s.txt"), in("notes.txt"), 0, false},
        {in("notes"), ZubDescStr(), 0, true},
        {ZubDescStr(), ZubDescStr(), 0, true},
        {ZubDescStr(), in("x"), 0, false},
        // Suffixes in other encodings are converted to the text's first.
        {in("caf\xC3\xA9"), in("F\xC3\x89", ZubEnc::utf16_le), 1, true},
        {in("caf\xC3\xA9", ZubEnc::utf16_le), in("f\xC3\xA9"), 0, true},
        {in("caf\xC3\xA9", 1252), in("\xC3\xA9"), 0, true},
        {in("caf\xC3\xA9", ZubEnc::utf16_le), in("e", ZubEnc::us_ascii), 2, true},
        {in("caf\xC3\xA9", ZubEnc::utf16_le), in("e", ZubEnc::us_ascii), 1, false},
        // Lengths count units: the last unit of a UTF-8 text may be inside a character.
        {in("caf\xC3\xA9"), in("e"), 2, false},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(cases[i].text.ends_with(cases[i].suffix, cases[i].mode), cases[i].expected)
            << "case " << i;
    // A suffix that the text's encoding cannot hold is a thrown conversion failure.
    EXPECT_GE(str_peer::thrown_by([] { (void)in("abc", 1252).ends_with(in("\xCE\xA9")); }).code,
              1000);
}

TEST(ZubDescStrCompare, ComparatorOrdersByModeAndPrefix)
{
    const ZubDescStr::Comparator exact{0, false};
    const ZubDescStr::Comparator folding{1, false};
    const ZubDescStr::Comparator prefix{1, true};
    EXPECT_EQ(exact(in("B"), in("a")), -1);
    EXPECT_EQ(folding(in("B"), in("a")), 1);
    EXPECT_EQ(folding(in("Abc"), in("aB")), 1);
    EXPECT_EQ(prefix(in("Abc"), in("aB")), 0);
}

// Modes 0 and 1 over ASCII and Latin-1, against python3's str.lower and code-point order.
// The walk is taken for UTF-8 against UTF-8 (folding), and UTF-8 against UTF-16 LE.
TEST(ZubDescStrCompare, AgreesWithPythonOverLatin1)
{
    const char* script = R"PY(
import sys
for line in open(sys.argv[1], encoding='utf-8').read().split('\n'):
    if not line:
        continue
    s, t, mode, partial = line.split('\t')
    a, b = (s.lower(), t.lower()) if mode == '1' else (s, t)
    n = min(len(a), len(b))
    i = next((k for k in range(n) if a[k] != b[k]), n)
    if i < n:
        r = 1 if a[i] > b[i] else -1
    elif len(b) > len(a):
        r, i = -1, len(a)
    else:
        r = 0 if partial == '1' or len(a) == len(b) else 1
    print(r, len(s[:i].encode('utf-8')))
)PY";
    struct Trial
    {
        std::u32string s;
        std::u32string t;
        int mode;
        bool partial;
        EEncoding t_encoding;
    };
    str_peer::TextSource source(20240611);
    std::vector<Trial> trials;
    std::string input;
    for (int i = 0; i < 600; ++i)
    {
        Trial trial;
        trial.s = source.text(0, 12);
        trial.t = source.variant(trial.s.substr(0, source.pick(0, trial.s.size() + 1)));
        if (source.pick(0, 4) == 0)
            trial.t += source.text(1, 3);
        trial.mode = static_cast<int>(source.pick(0, 1));
        trial.partial = source.pick(0, 1) == 1;
        // Equal tags in mode 0 compare bytes (tested above); the peer checks the walks.
        trial.t_encoding = trial.mode == 1 && source.pick(0, 1) ? ZubEnc::utf8 : ZubEnc::utf16_le;
        input += str_peer::utf8_of(trial.s) + "\t" + str_peer::utf8_of(trial.t) + "\t" +
                 std::to_string(trial.mode) + "\t" + (trial.partial ? "1" : "0") + "\n";
        trials.push_back(trial);
    }
    const std::vector<std::string> expected = str_peer::run_python(script, input);
    ASSERT_EQ(expected.size(), trials.size()) << "python3 did not answer";
    for (std::size_t i = 0; i < trials.size(); ++i)
    {
        const Trial& trial = trials[i];
        const ZubDescStr s = in(str_peer::utf8_of(trial.s).c_str());
        const ZubDescStr t = in(str_peer::utf8_of(trial.t).c_str(), trial.t_encoding);
        std::uint64_t matched = 0;
        const int result = s.compare(t, trial.mode, trial.partial, &matched);
        EXPECT_EQ(std::to_string(result) + " " + std::to_string(matched), expected[i])
            << "trial " << i << ": '" << str_peer::utf8_of(trial.s) << "' against '"
            << str_peer::utf8_of(trial.t) << "' mode " << trial.mode << " partial "
            << trial.partial;
    }
}
