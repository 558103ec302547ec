// Zub::RegularExpression: compiling (empty patterns, syntax errors, pattern encodings,
// engine limits), group ranges in code units, compile and match flags, the breaker, the
// backward search, escaping (with a seeded property), searches over ranges of a
// text-stream enumerator, and differential checks against python3 `re` and `grep -P`.
#include "Zub/zublib/text/ZubRegularExpression.h"

#include "Zub/zublib/core/CZUBIODesc.h"
#include "Zub/zublib/core/ZubByteStream.h"
#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/text/ZubDescStrTextEnumerator.h"
#include "Zub/zublib/text/ZubTextAutoAlignEnumerator.h"
#include "Zub/zublib/text/ZubTextEnumeratorIterationContext.h"
#include "Zub/zublib/text/ZubTextEnumeratorIterator.h"
#include "Zub/zublib/text/ZubTextStreamEnumerator.h"
#include "Zub/zublib/text/ZubTextStreamReader.h"
#include "tests/Zub/zublib/text/TextEnumeratorTestSupport.h"
#include "tests/support/TempFile.h"
#include "tests/support/TestProcess.h"
#include "tests/support/ZubTestText.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace
{
using vindle_test::in;
using vindle_test::raw;
using vindle_test::thrown_by;
using vindle_test::utf8;
using Zub::RegularExpression;
using Iterator = ZubTextEnumerator::Iterator;
using IterationContext = ZubTextEnumerator::IterationContext;
using Range = RegularExpression::Range;
using Ranges = RegularExpression::Ranges;

constexpr std::uint64_t ALL = ~std::uint64_t(0);

RegularExpression compiled(const ZubDescStr& pattern, unsigned flags = 0)
{
    RegularExpression re;
    const ZubError result = re.compile(pattern, flags);
    EXPECT_EQ(result.code(), 0) << utf8_text(pattern) << ": "
                                << utf8_text(ZubError::get_thread_description().message);
    return re;
}

RegularExpression compiled(const char* utf8_pattern, unsigned flags = 0)
{
    return compiled(utf8(utf8_pattern), flags);
}

// An iteration context over any enumerator with iterators placed on demand.
struct Walk
{
    explicit Walk(ZubTextEnumerator* enumerator) : keep(enumerator), context(enumerator, 4) {}
    Iterator at(std::uint64_t position)
    {
        Iterator it;
        context.get_buffer(position, it);
        return it;
    }
    ZubSmartPtr<ZubTextEnumerator> keep;
    IterationContext context;
};

// Answers as told and counts the questions.
struct CountingBreaker : CZUBIODesc::Breaker
{
    explicit CountingBreaker(bool answer) : answer(answer) {}
    bool viod_yield() override
    {
        ++calls;
        return answer;
    }
    bool answer;
    int calls = 0;
};

std::vector<Range> copy_of(const Ranges& ranges)
{
    std::vector<Range> out;
    for (std::uint32_t i = 0; i < ranges.nb_elem(); ++i)
        out.push_back(ranges[i]);
    return out;
}

// ---- Compiling ---------------------------------------------------------------------------

TEST(ZubRegularExpression, EmptyPatternMatchesEmptyTextEverywhere)
{
    const RegularExpression re = compiled(ZubDescStr());
    EXPECT_TRUE(re.match(utf8("")));
    const ZubDescStr text = utf8("abc");
    Walk walk(new ZubDescStrTextEnumerator(text));
    for (std::uint64_t p = 0; p <= 3; ++p)
    {
        Ranges ranges;
        ASSERT_TRUE(re.search(walk.at(p), walk.at(3), &ranges, RegularExpression::continuous)) << p;
        EXPECT_EQ(copy_of(ranges), (std::vector<Range>{{p, 0}})) << p;
    }
    // The backward search never tries the end itself: the last start is the last code point.
    Ranges ranges;
    ASSERT_TRUE(re.search_backward(text, &ranges));
    EXPECT_EQ(copy_of(ranges), (std::vector<Range>{{2, 0}}));
    EXPECT_FALSE(re.search_backward(utf8(""), &ranges));
}

TEST(ZubRegularExpression, SyntaxErrorGivesMessageAndPosition)
{
    struct Case
    {
        const char* pattern;
        unsigned position;
    };
    const Case cases[] = {{"a(", 2}, {"ab[c", 4}, {"x{2,1}", 4}, {"*a", 0}};
    for (const Case& c : cases)
    {
        ZubError::Description stale;
        stale.message = "stale";
        ZubError::set_thread_description(stale);
        RegularExpression re;
        EXPECT_EQ(re.compile(utf8(c.pattern)).code(), 1090) << c.pattern;
        const std::string message = utf8_text(ZubError::get_thread_description().message);
        const std::string prefix = "could not parse regular expression, because of error: ";
        const std::string suffix = " at position " + std::to_string(c.position);
        ASSERT_GT(message.size(), prefix.size() + suffix.size()) << message;
        EXPECT_EQ(message.substr(0, prefix.size()), prefix) << message;
        EXPECT_EQ(message.substr(message.size() - suffix.size()), suffix) << message;
    }
    // A failed compile keeps the previous expression.
    RegularExpression re = compiled("b");
    EXPECT_EQ(re.compile(utf8("a(")).code(), 1090);
    EXPECT_TRUE(re.search(utf8("abc")));
    // A never-compiled expression is refused with an error, not a crash.
    EXPECT_EQ(thrown_by([] { RegularExpression().search(utf8("abc")); }).code, 1007);
}

TEST(ZubRegularExpression, PatternEncodingsCompileTheSameExpression)
{
    const std::string pattern = "caf(\xC3\xA9)+|\xC3\x9C"; // "caf(é)+|Ü"
    const RegularExpression forms[] = {
        compiled(in(ZubEnc::utf8, pattern)),
        compiled(in(ZubEnc::utf16_le, pattern)),
        compiled(in(ZubEnc::windows_1252, pattern)),
    };
    const char* texts[] = {"un caf\xC3\xA9\xC3\xA9 noir", "cafe", "\xC3\x9C", "x\xC3\xBC"};
    for (const char* text : texts)
    {
        for (const EEncoding encoding : {ZubEnc::utf8, ZubEnc::utf32_le})
        {
            std::vector<std::vector<Range>> results;
            for (const RegularExpression& re : forms)
            {
                Ranges ranges;
                results.push_back(re.search(in(encoding, text), &ranges) ? copy_of(ranges)
                                                                         : std::vector<Range>{});
            }
            EXPECT_EQ(results[0], results[1]) << text;
            EXPECT_EQ(results[0], results[2]) << text;
        }
    }
    Ranges ranges;
    ASSERT_TRUE(forms[2].search(in(ZubEnc::utf32_le, texts[0]), &ranges));
    EXPECT_EQ(copy_of(ranges), (std::vector<Range>{{3, 5}, {7, 1}}));
}

TEST(ZubRegularExpression, EngineLimitsEndAsMappedErrors)
{
    const RegularExpression re = compiled("(a|aa)*c");
    const ZubDescStr text = utf8(std::string(50000, 'a'));
    const vindle_test::Thrown t = thrown_by([&] { re.search(text); });
    EXPECT_EQ(t.code, 1090);
    EXPECT_EQ(t.message.rfind("could not parse regular expression, because of error: ", 0), 0u)
        << t.message;
}

// The backward search stops with the engine's complexity error as the forward search
// does, instead of answering "not found" after every anchored attempt.
TEST(ZubRegularExpression, BackwardSearchReportsTheEngineLimitAsForward)
{
    const RegularExpression re = compiled("(a|aa)*c");
    const ZubDescStr text = utf8(std::string(50000, 'a'));
    const vindle_test::Thrown t = thrown_by([&] { re.search_backward(text); });
    EXPECT_EQ(t.code, 1090);
    EXPECT_EQ(t.message.rfind("could not parse regular expression, because of error: ", 0), 0u)
        << t.message;
}

// ---- Group ranges ------------------------------------------------------------------------

TEST(ZubRegularExpression, RangesCountCodeUnits)
{
    Ranges ranges;
    ASSERT_TRUE(compiled("b").search(utf8("abcabc"), &ranges));
    EXPECT_EQ(copy_of(ranges), (std::vector<Range>{{1, 1}}));
    ASSERT_TRUE(compiled("b").search_backward(utf8("abcabc"), &ranges));
    EXPECT_EQ(copy_of(ranges), (std::vector<Range>{{4, 1}}));

    // The second group does not take part.
    ASSERT_TRUE(compiled("(a)(x)?b").search(utf8("zab"), &ranges));
    ASSERT_EQ(ranges.nb_elem(), 3u);
    EXPECT_EQ(ranges[0], (Range{1, 2}));
    EXPECT_EQ(ranges[1], (Range{1, 1}));
    EXPECT_EQ(ranges[2].length, ALL);

    // No match: false, the array as it was.
    const std::vector<Range> before = copy_of(ranges);
    EXPECT_FALSE(compiled("q").search(utf8("abc"), &ranges));
    EXPECT_FALSE(compiled("q").match(utf8("abc"), &ranges));
    EXPECT_FALSE(compiled("q").search_backward(utf8("abc"), &ranges));
    EXPECT_EQ(copy_of(ranges), before);

    // "é" in "aéb": one unit in UTF-16 and UTF-32, two in UTF-8; a 4-byte character too.
    struct Case
    {
        EEncoding encoding;
        const char* pattern;
        Range expected;
    };
    const Case cases[] = {
        {ZubEnc::utf16_le, "\xC3\xA9", {1, 1}},
        {ZubEnc::utf8, "\xC3\xA9", {1, 2}},
        {ZubEnc::utf32_le, "\xC3\xA9", {1, 1}},
        {ZubEnc::utf16_be, "\xC3\xA9", {1, 1}},
        {ZubEnc::utf16_le,
         "\xF0\x9F\x98\x80"
         "b",
         {2, 3}},
        {ZubEnc::utf8,
         "\xF0\x9F\x98\x80"
         "b",
         {3, 5}},
    };
    for (const Case& c : cases)
    {
        const ZubDescStr text = in(c.encoding, "a\xC3\xA9\xF0\x9F\x98\x80"
                                               "b");
        ASSERT_TRUE(compiled(c.pattern).search(text, &ranges)) << c.encoding;
        EXPECT_EQ(copy_of(ranges), (std::vector<Range>{c.expected})) << c.encoding;
        ASSERT_TRUE(compiled(c.pattern).search_backward(text, &ranges)) << c.encoding;
        EXPECT_EQ(copy_of(ranges), (std::vector<Range>{c.expected})) << c.encoding;
    }
}

// ---- Flags -------------------------------------------------------------------------------

TEST(ZubRegularExpression, CompileAndMatchFlags)
{
    enum EAlgorithm
    {
        search,
        match
    };
    struct Case
    {
        const char* pattern;
        unsigned compile_flags;
        const char* text;
        std::uint16_t match_flags;
        EAlgorithm algorithm;
        bool expected;
    };
    const Case cases[] = {
        // 0x04 with 0x02: a case-sensitive literal.
        {"A.B", 0x06, "A.B", 0, match, true},
        {"A.B", 0x06, "a.b", 0, match, false},
        {"A.B", 0x06, "AxB", 0, match, false},
        {"a(b", 0x04, "xa(b", 0, search, true},
        // 0x01: ^ and $ at line breaks.
        {"^b", 0, "a\nb", 0, search, false},
        {"^b", 0x01, "a\nb", 0, search, true},
        {"a$", 0, "a\nb", 0, search, false},
        {"a$", 0x01, "a\nb", 0, search, true},
        // Match flag 0x01: the dot takes a line break.
        {"a.b", 0, "a\nb", 0, search, false},
        {"a.b", 0, "a\nb", 0x01, search, true},
        {"a.b", 0, "a\nb", 0x01, match, true},
        // 0x02 folds beyond ASCII.
        {"\xC3\x89", 0x02, "\xC3\xA9", 0, match, true},
        {"\xC3\xA9", 0x02, "\xC3\x89", 0, match, true},
        {"\xCE\xA3", 0x02, "\xCF\x83", 0, match, true},
        {"\xC3\x89", 0, "\xC3\xA9", 0, match, false},
        {"ABC", 0x02, "xabc", 0, search, true},
        // 0x04, 0x08, 0x10, 0x20: the range ends are not line or word ends (line ends
        // concern ^ and $ of multi-line expressions).
        {"^a", 0x01, "ab", 0x04, search, false},
        {"^a", 0x01, "ab", 0, search, true},
        {"b$", 0x01, "ab", 0x08, search, false},
        {"b$", 0x01, "ab", 0, search, true},
        {"\\<a", 0, "ab", 0x10, search, false},
        {"b\\>", 0, "ab", 0x20, search, false},
        // 0x80 anchors at the range start.
        {"b", 0, "ab", 0x80, search, false},
        {"b", 0, "ba", 0x80, search, true},
        // Only the low 8 bits of the compile flags are read.
        {"^b", 0x100, "a\nb", 0, search, false},
        // An empty literal pattern is the empty text, not the text of the empty group.
        {"", 0x04, "", 0, match, true},
        {"", 0x06, "abc", 0x80, search, true},
        {"", 0x04, "(?:)", 0, match, false},
    };
    for (const Case& c : cases)
    {
        const RegularExpression re = compiled(c.pattern, c.compile_flags);
        const ZubDescStr text = utf8(c.text);
        const bool found = c.algorithm == search ? re.search(text, nullptr, c.match_flags)
                                                 : re.match(text, nullptr, c.match_flags);
        EXPECT_EQ(found, c.expected) << c.pattern << " flags " << c.compile_flags << "/"
                                     << c.match_flags << " over " << c.text;
    }
    // 0x40: no sub-expressions recorded.
    Ranges ranges;
    ASSERT_TRUE(compiled("(a)(b)").search(utf8("xab"), &ranges, 0x40));
    ASSERT_GE(ranges.nb_elem(), 1u);
    EXPECT_EQ(ranges[0], (Range{1, 2}));
    // 0x100: the code point before the range start is looked at.
    const ZubDescStr text = utf8("xfoo");
    Walk walk(new ZubDescStrTextEnumerator(text));
    const RegularExpression word = compiled("\\bfoo");
    EXPECT_TRUE(word.search(walk.at(1), walk.at(4)));
    EXPECT_FALSE(word.search(walk.at(1), walk.at(4), nullptr, 0x100));
}

TEST(ZubRegularExpression, RefusingBreakerStopsBeforeTheEngine)
{
    const std::string bytes = vindle_test::encode({'a', 'b', 'c', 'a', 'b', 'c'}, ZubEnc::utf8);
    auto* enumerator = new vindle_test::BytesEnumerator(bytes, ZubEnc::utf8, 2, true);
    Walk walk(enumerator);
    const Iterator begin = walk.at(0);
    const Iterator end = walk.at(6);
    const int reads = enumerator->reads;
    const RegularExpression re = compiled("c");
    CountingBreaker refusing(false);
    EXPECT_EQ(thrown_by([&] { re.search(begin, end, nullptr, 0, &refusing); }).code, 1004);
    EXPECT_EQ(thrown_by([&] { re.match(begin, end, nullptr, 0, &refusing); }).code, 1004);
    EXPECT_EQ(thrown_by([&] { re.search(utf8("abc"), nullptr, 0, &refusing); }).code, 1004);
    EXPECT_EQ(enumerator->reads, reads); // nothing was read: the engine never ran
    // The backward search places its own iterators first, then asks before its attempt.
    EXPECT_EQ(thrown_by([&] { re.search_backward(begin, end, nullptr, 0, &refusing); }).code, 1004);
    EXPECT_EQ(refusing.calls, 4);
    // A willing breaker is asked once per search; the backward search asks before its
    // forward search and before every attempt above the first match that one finds.
    CountingBreaker willing(true);
    EXPECT_TRUE(re.search(begin, end, nullptr, 0, &willing));
    EXPECT_EQ(willing.calls, 1);
    willing.calls = 0;
    EXPECT_FALSE(compiled("z").search_backward(begin, end, nullptr, 0, &willing));
    EXPECT_EQ(willing.calls, 1);
    willing.calls = 0;
    EXPECT_TRUE(compiled("a").search_backward(begin, end, nullptr, 0, &willing));
    EXPECT_EQ(willing.calls, 4); // the forward search, then attempts at 5, 4 and 3
}

// ---- Backward search ---------------------------------------------------------------------

TEST(ZubRegularExpression, BackwardSearch)
{
    struct Case
    {
        const char* pattern;
        const char* text;
        bool found;
        Range expected;
    };
    const Case cases[] = {
        // The attempt at 1 sees the "x" before it.
        {"\\bfoo", "xfoo", false, {}},
        {"\\bfoo", "x foo", true, {2, 3}},
        // An empty match at the end itself is never tried.
        {"x*", "ab", true, {1, 0}},
        {"^a", "aba", true, {0, 1}},
        {"a+", "caab", true, {2, 1}},
        {"ab|b", "xab", true, {2, 1}},
    };
    Ranges ranges;
    for (const Case& c : cases)
    {
        const bool found = compiled(c.pattern).search_backward(utf8(c.text), &ranges);
        EXPECT_EQ(found, c.found) << c.pattern << " over " << c.text;
        if (found && c.found)
        {
            EXPECT_EQ(copy_of(ranges), (std::vector<Range>{c.expected}))
                << c.pattern << " over " << c.text;
        }
    }
    // Multi-line: ^ sees the line break before the cursor.
    ASSERT_TRUE(compiled("^b", 0x01).search_backward(utf8("a\nb\nab"), &ranges));
    EXPECT_EQ(copy_of(ranges), (std::vector<Range>{{2, 1}}));
    // Over a sub-range: starts outside it are not tried, and the range end is respected.
    const ZubDescStr text = utf8("abcabcabc");
    Walk walk(new ZubDescStrTextEnumerator(text));
    const RegularExpression re = compiled("abc");
    ASSERT_TRUE(re.search_backward(walk.at(1), walk.at(8), &ranges));
    EXPECT_EQ(copy_of(ranges), (std::vector<Range>{{3, 3}}));
    EXPECT_FALSE(re.search_backward(walk.at(4), walk.at(6), &ranges));
    EXPECT_FALSE(re.search_backward(walk.at(5), walk.at(5), &ranges));
    // Stepping back over an invalid UTF-8 sequence is refused as the iterator refuses it.
    EXPECT_EQ(thrown_by(
                  []
                  {
                      compiled("q").search_backward(raw("ab\x80"
                                                        "cd"));
                  })
                  .code,
              1023);
}

// ---- Escaping ----------------------------------------------------------------------------

TEST(ZubRegularExpression, Escape)
{
    struct Case
    {
        std::string text;
        std::string expected;
    };
    const Case cases[] = {
        {"a.b", "a\\.b"},
        {"\t", "\\x09"},
        {"\x1B", "\\x1B"},
        {"\x1F", "\\x1F"},
        {std::string(1, '\0'), "\\x00"},
        {".[]{}()\\*+?|^$", "\\.\\[\\]\\{\\}\\(\\)\\\\\\*\\+\\?\\|\\^\\$"},
        {"a-b #\xC3\xA9/", "a-b #\xC3\xA9/"},
        {"", ""},
    };
    for (const Case& c : cases)
    {
        for (const EEncoding encoding : {ZubEnc::utf8, ZubEnc::utf16_le, ZubEnc::utf32_be})
        {
            const ZubDescStr escaped = RegularExpression::escape(in(encoding, c.text));
            EXPECT_EQ(escaped.get_encoding(), encoding);
            EXPECT_EQ(vindle_test::utf8_of(escaped), c.expected) << vindle_test::hex_of(c.text);
        }
    }
    ZubDescStr text = utf8("x");
    RegularExpression::escape_pattern_code_point('+', text);
    RegularExpression::escape_pattern_code_point(10, text);
    RegularExpression::escape_pattern_code_point(0xE9, text);
    EXPECT_EQ(vindle_test::utf8_of(text), "x\\+\\x0A\xC3\xA9");
}

TEST(ZubRegularExpression, EscapeReadsNothingPastTheText)
{
    // Texts whose last character is cut by the end of the text while the bytes of the
    // whole character still follow in memory: the cut character decodes against zeros,
    // as the searches see it, and the escaped pattern matches the cut text.
    struct Case
    {
        EEncoding encoding;
        std::uint64_t kept_units;
        std::uint32_t cut_code_point;
    };
    const Case cases[] = {
        {ZubEnc::utf8, 2, 0x2000},      // "a" and the lead byte of the euro sign
        {ZubEnc::utf8, 3, 0x2080},      // and its first continuation byte
        {ZubEnc::utf16_le, 2, 0x1F400}, // "a" and the high surrogate of U+1F600
        {ZubEnc::utf16_be, 2, 0x1F400},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "encoding " << c.encoding << ", " << c.kept_units);
        const ZubDescStr whole =
            in(c.encoding, c.encoding == ZubEnc::utf8 ? "a\xE2\x82\xAC" : "a\xF0\x9F\x98\x80");
        ZubDescStr cut;
        cut.assign_left(whole, c.kept_units);
        ASSERT_EQ(cut.get_length(), c.kept_units);
        const ZubDescStr escaped = RegularExpression::escape(cut);
        EXPECT_EQ(vindle_test::utf8_of(escaped),
                  vindle_test::utf8_of(std::u32string{U'a', char32_t(c.cut_code_point)}));
        EXPECT_TRUE(compiled(escaped).match(cut));
    }
}

TEST(ZubRegularExpression, EscapedTextMatchesItself)
{
    const std::u32string alphabet = U".[]{}()\\*+?|^$\x01\t\n\r\x1B\x1F ab-#\u00E9\u4E2D\U0001F600";
    std::mt19937 random(20240516);
    for (int round = 0; round < 300; ++round)
    {
        std::u32string s(random() % 24, U'a');
        for (char32_t& c : s)
            c = alphabet[random() % alphabet.size()];
        for (const EEncoding encoding : {ZubEnc::utf8, ZubEnc::utf16_le, ZubEnc::utf32_le})
        {
            const ZubDescStr text = in(encoding, vindle_test::utf8_of(s));
            const RegularExpression re = compiled(RegularExpression::escape(text));
            EXPECT_TRUE(re.match(text)) << vindle_test::hex_of(vindle_test::utf8_of(s));
            EXPECT_TRUE(re.match(text, nullptr, RegularExpression::dot_matches_newline));
        }
    }
}

// ---- Text-stream enumerators -------------------------------------------------------------

std::string utf16le_of(const std::string& ascii)
{
    std::string out;
    for (char c : ascii)
    {
        out += c;
        out += '\0';
    }
    return out;
}

TEST(ZubRegularExpression, SearchInsideRangeOfTextStream)
{
    constexpr std::uint64_t B = 0x4000;
    std::string ascii(3 * B, 'x');
    const std::uint64_t at[] = {100, B - 3, 0x9000};
    for (std::uint64_t p : at)
        ascii.replace(p, 6, "needle");
    const std::string bytes = utf16le_of(ascii);
    ZubByteStream stream;
    stream.attach_memory(bytes.data(), bytes.size());
    ZubTextStreamReader reader(&stream, 0, ZubEnc::utf16_le, false);
    Walk walk(new ZubTextStreamEnumerator(reader, ZubEnc::utf16_le, B));
    const RegularExpression re = compiled("needle");

    struct Case
    {
        std::uint64_t start;
        std::uint64_t end;
        std::uint64_t forward;  // ALL: none
        std::uint64_t backward; // ALL: none
    };
    const Case cases[] = {
        {0, 3 * B, 100, 0x9000},
        {101, 3 * B, B - 3, 0x9000},  // across the edge of blocks 0 and 1
        {200, B + 2, ALL, ALL},       // the match would end after the range
        {B - 3, B + 3, B - 3, B - 3}, // exactly the match
        {B, 0xA000, 0x9000, 0x9000},  // starts before the range are not taken
        {0x9001, 3 * B, ALL, ALL},
    };
    for (const Case& c : cases)
    {
        Ranges ranges;
        const bool found = re.search(walk.at(c.start), walk.at(c.end), &ranges);
        EXPECT_EQ(found ? ranges[0].start : ALL, c.forward) << c.start << ".." << c.end;
        if (found)
        {
            EXPECT_EQ(ranges[0].length, 6u);
        }
        const bool found_back = re.search_backward(walk.at(c.start), walk.at(c.end), &ranges);
        EXPECT_EQ(found_back ? ranges[0].start : ALL, c.backward) << c.start << ".." << c.end;
    }
    // The buffers pinned by the searches were let go.
    walk.context.release_idle_buffers();
    EXPECT_EQ(walk.context.get_buffer_count(), 0u);
}

// A memory descriptor that refuses every read while `failing` is set.
class FailingDesc : public CZUBIODesc
{
public:
    explicit FailingDesc(std::string bytes) : m_bytes(std::move(bytes)) {}
    bool IsSeekable() const override { return true; }
    std::uint64_t Length() override { return m_bytes.size(); }
    ZubError Seek(std::int64_t offset, CFileSeekMode mode, std::uint64_t* new_position) override
    {
        const std::int64_t base = mode == CFileSeekFromCurrent ? std::int64_t(m_position)
                                  : mode == CFileSeekFromEnd   ? std::int64_t(m_bytes.size())
                                                               : 0;
        m_position = std::uint64_t(base + offset);
        if (new_position)
            *new_position = m_position;
        return 0;
    }
    ZubError Read(void* buffer, std::uint64_t count, std::uint64_t* read) override
    {
        if (read)
            *read = 0;
        if (failing)
            return ZubError(1025, "disk gone");
        const std::uint64_t n = m_position < m_bytes.size()
                                    ? std::min<std::uint64_t>(count, m_bytes.size() - m_position)
                                    : 0;
        std::memcpy(buffer, m_bytes.data() + m_position, n);
        m_position += n;
        if (read)
            *read = n;
        return n == 0 ? ZubError(1) : ZubError(0);
    }

    bool failing = false;

private:
    std::string m_bytes;
    std::uint64_t m_position = 0;
};

TEST(ZubRegularExpression, ReadingErrorPassesThrough)
{
    constexpr std::uint64_t B = 0x4000;
    const std::string bytes = utf16le_of(std::string(3 * B, 'x'));
    FailingDesc desc(bytes);
    ZubByteStream stream(&desc, false);
    ZubTextStreamReader reader(&stream, 0, ZubEnc::utf16_le, false);
    ZubSmartPtr<ZubTextEnumerator> enumerator(
        new ZubTextStreamEnumerator(reader, ZubEnc::utf16_le, B));
    Walk walk(enumerator.pointer());
    const RegularExpression re = compiled("y");
    const Iterator begin = walk.at(0);
    const Iterator end = walk.at(3 * B);
    EXPECT_FALSE(re.search(begin, walk.at(B - 1)));
    // Block 1 and after cannot be read any more.
    desc.failing = true;
    const vindle_test::Thrown t = thrown_by([&] { re.search(begin, end); });
    // What the enumerator itself raises for such a block.
    const vindle_test::Thrown direct = thrown_by([&] { enumerator->get_text(B, B + 10); });
    EXPECT_GE(direct.code, 1000);
    EXPECT_EQ(t.code, direct.code);
    EXPECT_EQ(t.message, direct.message);
}

// ---- Peers -------------------------------------------------------------------------------

struct PeerCase
{
    std::string pattern; // UTF-8
    std::string text;    // UTF-8
};

const std::vector<PeerCase>& peer_cases()
{
    static const std::vector<std::string> patterns = {
        "b",
        "a+",
        "ab*c",
        "(a|b)c",
        "[0-9]+",
        "\\bfoo",
        "foo\\b",
        "^abc",
        "abc$",
        "\\d{2,3}",
        "x*y",
        "(?:ab)+",
        "[^ ]+",
        "a.c",
        "(\\w+)@(\\w+)",
        "colou?r",
        "\\s+",
        "o(?=b)",
        "(?<=f)o+",
        "(\\w)\\1",
        "[a-c]{2}",
        "\xC3\xA9+",
        "[\xCE\xB1-\xCF\x89]+",
        "\xD0\x96[^ ]*",
        "a|\xC3\xA9",
    };
    static const std::vector<std::string> texts = {
        "abcabc",
        "xx foo foobar barfoo foo",
        "the colour and color 123 4567",
        "aac abc bc abab",
        "user@host and me@there",
        "a\nabc\nabc",
        "book  of foo",
        "caf\xC3\xA9 \xC3\xA9\xC3\xA9\xC3\xA9 a",
        "\xCE\xB1\xCE\xB2\xCE\xB3 abc \xCE\xB4 x1y",
        "\xD0\x96\xD1\x83\xD0\xBA zz \xD0\x96",
    };
    static std::vector<PeerCase> cases;
    if (cases.empty())
    {
        for (const std::string& p : patterns)
            for (const std::string& t : texts)
                cases.push_back({p, t});
    }
    return cases;
}

bool is_ascii(const std::string& s)
{
    return std::all_of(s.begin(), s.end(), [](char c) { return (unsigned char)c < 0x80; });
}

TEST(ZubRegularExpression, AgreesWithPythonRe)
{
    const std::string script = R"PY(
import re, sys
for line in open(sys.argv[1]):
    p, t = (bytes.fromhex(h).decode() for h in line.split())
    rx = re.compile(p)
    m = rx.search(t)
    first = "%d %d" % (m.start(), m.end()) if m else "-1 -1"
    last = "-1 -1"
    for s in range(len(t) - 1, -1, -1):
        m = rx.match(t, s)
        if m:
            last = "%d %d" % (m.start(), m.end())
            break
    print(first, last)
)PY";
    const std::vector<PeerCase>& cases = peer_cases();
    std::string input;
    for (const PeerCase& c : cases)
        input += vindle_test::hex_of(c.pattern) + " " + vindle_test::hex_of(c.text) + "\n";
    const vindle_test::TempFile script_file(script);
    const vindle_test::TempFile input_file(input);
    int status = -1;
    const std::string out =
        vindle_test::run_command("python3 " + script_file.path + " " + input_file.path, &status);
    if (status != 0 && out.empty())
        GTEST_SKIP() << "python3 is not available";
    std::istringstream lines(out);
    for (const PeerCase& c : cases)
    {
        long long f0 = 0, f1 = 0, l0 = 0, l1 = 0;
        ASSERT_TRUE(lines >> f0 >> f1 >> l0 >> l1) << "python3 did not answer";
        // UTF-32 positions are code points, as python's; ASCII texts also in UTF-8.
        std::vector<EEncoding> encodings{ZubEnc::utf32_le};
        if (is_ascii(c.text))
            encodings.push_back(ZubEnc::utf8);
        for (const EEncoding encoding : encodings)
        {
            const ZubDescStr text = in(encoding, c.text);
            const RegularExpression re = compiled(c.pattern.c_str());
            Ranges ranges;
            const std::string what = c.pattern + " over " + c.text;
            const bool found = re.search(text, &ranges);
            EXPECT_EQ(found, f0 >= 0) << what;
            if (found && f0 >= 0)
            {
                EXPECT_EQ(ranges[0], (Range{(unsigned long long)f0, (unsigned long long)(f1 - f0)}))
                    << what;
            }
            const bool found_back = re.search_backward(text, &ranges);
            EXPECT_EQ(found_back, l0 >= 0) << "backward: " << what;
            if (found_back && l0 >= 0)
            {
                EXPECT_EQ(ranges[0], (Range{(unsigned long long)l0, (unsigned long long)(l1 - l0)}))
                    << "backward: " << what;
            }
        }
    }
}

TEST(ZubRegularExpression, AgreesWithGrepP)
{
    int status = -1;
    vindle_test::run_command("printf 'ab' | grep -qP 'b' 2>/dev/null", &status);
    if (status != 0)
        GTEST_SKIP() << "grep -P is not available";
    int compared = 0;
    for (const PeerCase& c : peer_cases())
    {
        // One line of ASCII text: grep's byte offsets are code units, its lines the text.
        if (!is_ascii(c.text) || c.text.find('\n') != std::string::npos)
            continue;
        const vindle_test::TempFile file(c.text);
        // The first non-empty match as "offset:match".
        const std::string out =
            vindle_test::run_command("grep -oPb -m1 " + vindle_test::shell_quoted(c.pattern) + " " +
                                     file.path + " | head -n 1");
        Ranges ranges;
        const bool found = compiled(c.pattern.c_str()).search(utf8(c.text), &ranges);
        const std::string what = c.pattern + " over " + c.text;
        if (out.empty())
        {
            EXPECT_FALSE(found && ranges[0].length > 0) << what;
            continue;
        }
        const std::size_t colon = out.find(':');
        ASSERT_NE(colon, std::string::npos) << out;
        std::string match = out.substr(colon + 1);
        while (!match.empty() && match.back() == '\n')
            match.pop_back();
        ASSERT_TRUE(found) << what;
        EXPECT_EQ(ranges[0], (Range{std::stoull(out.substr(0, colon)), match.size()})) << what;
        ++compared;
    }
    EXPECT_GT(compared, 50);
}

// ---- Single-byte code pages and the paths over one block ----------------------------------

// The text of `bytes` as a multi-block enumerator (blocks of `block` units), so that a
// search over the whole text runs on the general iterator.
ZubTextEnumerator* blocks_of(const std::string& bytes, EEncoding encoding, std::uint32_t block)
{
    return new ZubTextAutoAlignEnumerator(
        new vindle_test::BytesEnumerator(bytes, encoding, 1, false), encoding, block);
}

// A pattern (always Unicode) finds the characters of a single-byte code page, whose bytes
// are read through the page's table while matching, on both paths and backwards.
TEST(ZubRegularExpression, SingleByteCodePagesMatchTheirCharacters)
{
    struct Case
    {
        EEncoding encoding;
        const char* pattern; // UTF-8
        unsigned flags;
        std::string bytes;
        std::uint64_t position;
    };
    const Case cases[] = {
        {1252, "\xE2\x82\xAC", 0, "price 10\x80 or 12\x80", 15},
        {1251, "\xD0\x90", 0, "x\xC0y\xC0", 3},
        {1251, "\xD0\xB0", RegularExpression::case_insensitive, "x\xC0y\xC0", 3},
        {28605, "\xE2\x82\xAC", 0, "5\xA4 6\xA4", 4},
        {28605, "[\xE2\x82\xAC]\\d", 0, "\xA4" "1 \xA4" "2 ", 3},
        {28591, "\xC3\xA9", 0, "caf\xE9 caf\xE9", 8},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pattern);
        const RegularExpression re = compiled(c.pattern, c.flags);
        const ZubDescStr text = raw(c.bytes, c.encoding);
        Ranges ranges;
        ASSERT_TRUE(re.search_backward(text, &ranges));
        EXPECT_EQ(ranges[0].start, c.position);
        ASSERT_TRUE(re.search(text, &ranges));
        const Range first = ranges[0];
        EXPECT_LT(first.start, c.position);

        Walk walk(blocks_of(c.bytes, c.encoding, 2));
        const std::uint64_t length = c.bytes.size();
        ASSERT_TRUE(re.search(walk.at(0), walk.at(length), &ranges));
        EXPECT_EQ(copy_of(ranges)[0], first);
        ASSERT_TRUE(re.search_backward(walk.at(0), walk.at(length), &ranges));
        EXPECT_EQ(ranges[0].start, c.position);
    }
    // The raw byte is no longer what a pattern finds.
    EXPECT_FALSE(compiled("\\x{80}").search(raw("10\x80", 1252)));
}

// Random patterns over random texts: the search over the bytes of one block (a string)
// answers as the general iterator over many small blocks, forwards, backwards, anchored
// and whole, in UTF-8 and in Windows-1252.
TEST(ZubRegularExpression, OneBlockPathAgreesWithTheIterator)
{
    const std::vector<std::uint32_t> alphabet = {'a', 'b', 'c', ' ', '\n', '1', 0xE9, 0xC9,
                                                 0x20AC, 0x4E2D, 0x1F600, 'x', '.'};
    const std::vector<std::string> atoms = {
        "a", "b", "c", "ab", "abc", "ba", " ", "\\n", "1", ".", "\xC3\xA9", "\xE2\x82\xAC",
        "\xE4\xB8\xAD", "\xF0\x9F\x98\x80", "[a-c]", "[^a]", "\\w", "\\W", "\\s", "\\d",
        "\\b", "\\B", "^", "$", "\\A", "\\z", "(?<=a)", "(?<!b)", "(?=c)", "x", "\\.",
    };
    const std::vector<std::string> quantifiers = {"", "", "", "*", "+", "?", "{1,2}", "*?"};
    std::mt19937 random(2512);
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };

    auto random_pattern = [&]
    {
        std::string pattern;
        const std::size_t pieces = 1 + pick(4);
        for (std::size_t i = 0; i < pieces; ++i)
        {
            const std::size_t kind = pick(10);
            if (kind == 0)
                pattern += "(" + atoms[pick(atoms.size())] + "|" + atoms[pick(atoms.size())] + ")";
            else if (kind == 1)
                pattern += "(" + atoms[pick(atoms.size())] + atoms[pick(atoms.size())] + ")";
            else
                pattern += atoms[pick(atoms.size())];
            pattern += quantifiers[pick(quantifiers.size())];
        }
        return pattern;
    };

    int compared = 0;
    for (int round = 0; round < 400; ++round)
    {
        const std::string pattern = random_pattern();
        const unsigned flags = static_cast<unsigned>(pick(4)); // multi-line, case-insensitive
        RegularExpression re;
        if (re.compile(utf8(pattern), flags) != 0)
            continue;
        const std::uint16_t match_flags =
            static_cast<std::uint16_t>(pick(2) | (pick(4) == 0 ? RegularExpression::not_bol : 0) |
                                       (pick(4) == 0 ? RegularExpression::not_eow : 0));
        std::vector<std::uint32_t> code_points(18 + pick(30));
        for (std::uint32_t& c : code_points)
            c = alphabet[pick(alphabet.size())];
        for (const EEncoding encoding : {ZubEnc::utf8, EEncoding(1252)})
        {
            std::vector<std::uint32_t> in_page = code_points;
            if (encoding == 1252)
            {
                // Windows-1252 holds é, É and €, each one byte.
                for (std::uint32_t& c : in_page)
                    c = c == 0x20AC ? 0x80 : c > 0xFF ? 'z' : c;
            }
            const std::string bytes = vindle_test::encode(in_page, encoding);
            SCOPED_TRACE(pattern + " flags " + std::to_string(flags) + "/" +
                         std::to_string(match_flags) + " over " + bytes);
            const ZubDescStr text = raw(bytes, encoding);
            Walk walk(blocks_of(bytes, encoding, 9));
            const std::uint64_t length = bytes.size();

            Ranges one;
            Ranges many;
            const bool found_one = re.search(text, &one, match_flags);
            const bool found_many = re.search(walk.at(0), walk.at(length), &many, match_flags);
            ASSERT_EQ(found_one, found_many);
            if (found_one)
            {
                EXPECT_EQ(copy_of(one), copy_of(many));
            }
            const bool back_one = re.search_backward(text, &one, match_flags);
            const bool back_many =
                re.search_backward(walk.at(0), walk.at(length), &many, match_flags);
            ASSERT_EQ(back_one, back_many);
            if (back_one)
            {
                EXPECT_EQ(copy_of(one), copy_of(many));
            }
            EXPECT_EQ(re.match(text, nullptr, match_flags),
                      re.match(walk.at(0), walk.at(length), nullptr, match_flags));
            // From inside the text, with the code point before the start in view.
            const std::uint64_t from = pick(static_cast<std::size_t>(length));
            Walk whole(new ZubDescStrTextEnumerator(text));
            Iterator start = whole.at(0);
            for (std::uint64_t p = 0; p < from; p = start.get_position())
                ++start;
            const std::uint64_t at = start.get_position();
            const std::uint16_t inside = match_flags | (at > 0 ? RegularExpression::previous_avail : 0);
            const bool inside_one = re.search(start, whole.at(length), &one, inside);
            const bool inside_many = re.search(walk.at(at), walk.at(length), &many, inside);
            ASSERT_EQ(inside_one, inside_many) << "from " << at;
            if (inside_one)
            {
                EXPECT_EQ(copy_of(one), copy_of(many)) << "from " << at;
            }
            ++compared;
        }
    }
    EXPECT_GT(compared, 400);
}

// A search that skips ahead to the pattern's literal start still sees the text before
// that start: look-behinds, \b, ^ and \A answer as at any other position.
TEST(ZubRegularExpression, LiteralStartKeepsTheContextBeforeIt)
{
    struct Case
    {
        const char* pattern;
        unsigned flags;
        const char* text;
        std::uint16_t match_flags;
        std::uint64_t position; // ALL: none
    };
    const Case cases[] = {
        {"foo(?<=xfoo)", 0, "afoo xfoo", 0, 6},
        {"foo(?<=^foo)", 0, "afoo foo", 0, ALL},
        {"foo(?<=^foo)", RegularExpression::multi_line, "afoo\nfoo", 0, 5},
        {"foo\\b", 0, "foox foo.", 0, 5},
        {"ab(?<=\\Aab)", 0, "ab ab", 0, 0},
        {"ab(?<=\\Aab)", 0, "x ab", 0, ALL},
        {"ab(?<=\\bab)", 0, "xab ab", RegularExpression::not_bow, 4},
        {"literal.text", RegularExpression::literal, "literal text literal.text", 0, 13},
        {"caf\xC3\xA9", 0, "cafe caf\xC3\xA9", 0, 5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.pattern) + " over " + c.text);
        const RegularExpression re = compiled(c.pattern, c.flags);
        Ranges ranges;
        const bool found = re.search(utf8(c.text), &ranges, c.match_flags);
        EXPECT_EQ(found ? ranges[0].start : ALL, c.position);
        // The same over many small blocks, on the general iterator.
        const std::string bytes = c.text;
        Walk walk(blocks_of(bytes, ZubEnc::utf8, 9));
        const bool found_many = re.search(walk.at(0), walk.at(bytes.size()), &ranges, c.match_flags);
        EXPECT_EQ(found_many ? ranges[0].start : ALL, c.position);
    }
}

// A range that starts inside the text, with the code point before it in view, does not
// start the text: "^" (outside multi-line mode) and "\\A" fail there, forwards and
// backwards; a line break before it still starts a line.
TEST(ZubRegularExpression, RangeStartWithPreviousCodePointIsNotTheTextStart)
{
    const std::string bytes = "aa\na";
    Walk walk(new ZubDescStrTextEnumerator(utf8(bytes.c_str())));
    Ranges ranges;
    const auto from = [&](const char* pattern, unsigned flags, std::uint64_t start)
    {
        const RegularExpression re = compiled(pattern, flags);
        const bool found = re.search(walk.at(start), walk.at(bytes.size()), &ranges,
                                     RegularExpression::previous_avail);
        return found ? ranges[0].start : ALL;
    };
    EXPECT_EQ(from("^a", 0, 1), ALL);
    EXPECT_EQ(from("\\Aa", 0, 1), ALL);
    EXPECT_EQ(from("^a", RegularExpression::multi_line, 1), 3u);
    EXPECT_EQ(from("^a", RegularExpression::multi_line, 3), 3u);
    const RegularExpression re = compiled("^a", 0);
    ASSERT_TRUE(re.search_backward(walk.at(0), walk.at(bytes.size()), &ranges));
    EXPECT_EQ(ranges[0].start, 0u);
}

// Text that is not well-formed UTF-8 is searched by the general iterator: the answers
// are those of a text whose bad bytes the iterator reads one by one.
TEST(ZubRegularExpression, MalformedUtf8FallsBackToTheIterator)
{
    Ranges ranges;
    ASSERT_TRUE(compiled("b").search(raw("a\x80 b"), &ranges));
    EXPECT_EQ(copy_of(ranges), (std::vector<Range>{{3, 1}}));
    ASSERT_TRUE(compiled("ab").search(raw("\xBF" "ab" "\xBF" "ab"), &ranges));
    EXPECT_EQ(copy_of(ranges), (std::vector<Range>{{1, 2}}));
    // A well-formed start is found before the bad byte is met.
    ASSERT_TRUE(compiled("a").search(raw("xa\xFF"), &ranges));
    EXPECT_EQ(copy_of(ranges), (std::vector<Range>{{1, 1}}));
}

// Found by fuzzing: over invalid UTF-8 the string and the blocks found different things.
// An invalid sequence is one invalid unit on both paths, forwards and backwards, whatever
// the block size.
TEST(ZubRegularExpression, InvalidUtf8SearchesTheSameInAStringAndInBlocks)
{
    struct Case
    {
        const char* pattern;
        std::string bytes;
    };
    const Case cases[] = {
        {"(\\w+)@(\\w+)egex_",
         "errorE\x82\xCF\x80\xB8\xD0\xB5\xD0\xB2\xD1\x82\xCF\xF0\xE8\xE2\xE5\xF2\\.commail bobm"},
        {"\\w+", "ab\xCF\xF0\xE8\xE2\xE5\xF2" "cd"},
        {"\\W", "ab\xCF\xF0" "cd"},
        {".", "\xE8\xE2"},
        {"\\w\\W\\w", "e\xCF\xF0x"},
    };
    // The failure thrown (0 none), whether a match was found, and its ranges.
    using Outcome = std::tuple<int, bool, std::vector<Range>>;
    auto outcome_of = [](const std::function<bool(Ranges&)>& search)
    {
        Ranges ranges;
        bool found = false;
        const int code = thrown_by([&] { found = search(ranges); }).code;
        return Outcome(code, found, code == 0 && found ? copy_of(ranges) : std::vector<Range>{});
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.pattern) + " over " + vindle_test::hex_of(c.bytes));
        RegularExpression re = compiled(c.pattern);
        const ZubDescStr text = raw(c.bytes);
        const std::uint64_t length = text.get_length();
        for (const bool backward : {false, true})
        {
            const Outcome in_string = outcome_of(
                [&](Ranges& r) { return backward ? re.search_backward(text, &r) : re.search(text, &r); });
            for (const std::uint32_t block : {9u, 10u, 13u, 25u, 64u})
            {
                SCOPED_TRACE(std::to_string(block) + (backward ? " backward" : " forward"));
                Walk walk(blocks_of(c.bytes, ZubEnc::utf8, block));
                EXPECT_EQ(in_string, outcome_of(
                                         [&](Ranges& r)
                                         {
                                             return backward ? re.search_backward(walk.at(0), walk.at(length), &r)
                                                             : re.search(walk.at(0), walk.at(length), &r);
                                         }));
            }
        }
    }
}
} // namespace

namespace
{
// A pattern whose matches lie inside one line is run only on the lines holding its literal;
// what it sees at a line's end and before its start stays that of the whole text.
TEST(ZubRegularExpression, LinesHoldingARequiredLiteral)
{
    struct Case
    {
        const char* pattern;
        unsigned flags;
        EEncoding encoding;
        const char* text;
        std::uint16_t match_flags;
        std::uint64_t position; // ALL: none
    };
    const std::uint16_t not_eow = RegularExpression::not_eow;
    const std::uint16_t dot_nl = RegularExpression::dot_matches_newline;
    const Case cases[] = {
        {"(ERROR|FATAL) [a-z]+ timeout after [0-9]+ ms", 0, ZubEnc::utf8,
         "ERROR Db timeout after 5 ms\nINFO db timeout after 5 ms\nFATAL db timeout after 12 ms\n",
         0, 55},
        {"[0-9]+ timeout after", 0, ZubEnc::utf8, "a timeout after\n7 timeout after", 0, 16},
        // A line end inside the text is no end of the range: \b sees the line feed.
        {"abc\\b", 0, ZubEnc::utf8, "abcd\nxabc\nabc", not_eow, 6},
        {"\\Babc\\b", 0, ZubEnc::utf8, "abc\nxabcd xabc", not_eow, ALL},
        {"(?:x|y)abc ", 0, ZubEnc::utf8, "abc \nyabc ", 0, 5},
        // Patterns that may hold a line feed, or are anchored, search the whole text.
        {"[a-z]+\\s+after", 0, ZubEnc::utf8, "x\nafter", 0, 0},
        {"abc.+xyz", 0, ZubEnc::utf8, "abc\nxyz", dot_nl, 0},
        {"abc.+xyz", 0, ZubEnc::utf8, "abc\nxyz", 0, ALL},
        {"[^ ]abc", 0, ZubEnc::utf8, "x\nabc", 0, 1},
        {"[a-z]+ ms$", 0, ZubEnc::utf8, "a ms\nb ms", 0, 5},
        {"[a-z]+ ms$", RegularExpression::multi_line, ZubEnc::utf8, "a ms\r\nb ms", 0, 0},
        // Letters of a case-insensitive pattern are no literal.
        {"[0-9] timeout", RegularExpression::case_insensitive, ZubEnc::utf8, "1 TIMEOUT", 0, 0},
        // Only a page that reads the literal's bytes as themselves is searched by bytes.
        {"[0-9]+ abc", 0, EEncoding(1252), "1 ab\n2 abc", 0, 5},
        {"[0-9]+ abc", 0, ZubEnc::symbol, "1 abc", 0, ALL},
        {"[0-9]+ \xCE\xB1\xCE\xB2\xCF\x87", 0, ZubEnc::symbol, "1 abc", 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.pattern) + " over " + c.text);
        const RegularExpression re = compiled(c.pattern, c.flags);
        Ranges ranges;
        const bool found = re.search(raw(c.text, c.encoding), &ranges, c.match_flags);
        EXPECT_EQ(found ? ranges[0].start : ALL, c.position);
        const std::string bytes = c.text;
        Walk walk(blocks_of(bytes, c.encoding, 9));
        const bool found_many = re.search(walk.at(0), walk.at(bytes.size()), &ranges, c.match_flags);
        EXPECT_EQ(found_many ? ranges[0].start : ALL, c.position);
    }
}

// Random patterns, half of them built only of items that never match a line feed around a
// literal every match holds, over random lines that hold that literal often: the search
// over one block (which runs the engine only on the lines holding the literal) answers as
// the general iterator over small blocks, from the start and from inside the text, with
// the match flags that look at the range's ends, in UTF-8, Windows-1252 and Symbol (whose
// letters are Greek, so their bytes are not the pattern's ASCII letters).
TEST(ZubRegularExpression, LinesHoldingARequiredLiteralAnswerAsThePlainSearch)
{
    const std::vector<std::string> literals = {" timeout after ", "abc", "ERROR", "x.y", "a ms"};
    const std::vector<std::string> line_safe = {
        "[a-z]+", "[0-9]+", "(ERROR|FATAL)", "\\d", "\\w+", "a", " ", ".", ".*", "\\b", "\\B",
        "[ -~]", "(?:ab|c)", "\\.", "\\t", "caf\xC3\xA9", "[\xC3\xA9\xE2\x82\xAC]", "x?", "b{1,3}",
    };
    const std::vector<std::string> other = {
        "\\s", "[^x]", "^", "$", "\\n", "\n", "\\A", "\\z", "(?=a)", "(?<=b)", "\\W", "(?i)",
        "\\x0a", "[\\s]", "\\S", "a|b", "(?s).", "[[:space:]]", "\\<", "(a)\\1",
    };
    const std::vector<std::string> tokens = {
        " timeout after ", "abc", "ERROR ", "FATAL ", "12", " ms", "\n", "\r\n", "a", "b", " ",
        "\xC3\xA9", "\xE2\x82\xAC", "x", ".", "\t", "y", "a ms", "x.y", "\n\n",
    };
    std::mt19937 random(109);
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };

    int compared = 0;
    for (int round = 0; round < 600; ++round)
    {
        const bool safe = pick(2) == 0;
        std::string pattern;
        const std::size_t pieces = 1 + pick(4);
        const std::size_t literal_at = pick(pieces + 1);
        for (std::size_t i = 0; i <= pieces; ++i)
        {
            if (i == literal_at)
                pattern += literals[pick(literals.size())];
            else if (safe || pick(3) != 0)
                pattern += line_safe[pick(line_safe.size())];
            else
                pattern += other[pick(other.size())];
        }
        const unsigned flags = static_cast<unsigned>(pick(4)); // multi-line, case-insensitive
        RegularExpression re;
        if (re.compile(utf8(pattern), flags) != 0)
            continue;
        const std::uint16_t match_flags = static_cast<std::uint16_t>(
            (pick(3) == 0 ? RegularExpression::dot_matches_newline : 0) |
            (pick(4) == 0 ? RegularExpression::not_eol : 0) |
            (pick(4) == 0 ? RegularExpression::not_eow : 0) |
            (pick(4) == 0 ? RegularExpression::not_bow : 0) |
            (pick(4) == 0 ? RegularExpression::no_subs : 0));
        std::string text_utf8;
        for (std::size_t n = 10 + pick(60); n > 0; --n)
            text_utf8 += tokens[pick(tokens.size())];
        for (const EEncoding encoding : {ZubEnc::utf8, EEncoding(1252), ZubEnc::symbol})
        {
            std::string bytes = text_utf8;
            if (encoding != ZubEnc::utf8)
            {
                // é is one byte of both pages, € the byte 80 of Windows-1252.
                std::string in_page;
                for (std::size_t i = 0; i < bytes.size(); ++i)
                {
                    if (bytes.compare(i, 2, "\xC3\xA9") == 0)
                        in_page += '\xE9', i += 1;
                    else if (bytes.compare(i, 3, "\xE2\x82\xAC") == 0)
                        in_page += '\x80', i += 2;
                    else
                        in_page += bytes[i];
                }
                bytes = in_page;
            }
            SCOPED_TRACE(pattern + " flags " + std::to_string(flags) + "/" +
                         std::to_string(match_flags) + " encoding " + std::to_string(encoding) +
                         " over " + vindle_test::hex_of(bytes));
            const ZubDescStr text = raw(bytes, encoding);
            const std::uint64_t length = bytes.size();
            Walk blocks(blocks_of(bytes, encoding, 9));
            Walk whole(new ZubDescStrTextEnumerator(text));
            for (const std::uint64_t from : {std::uint64_t(0), std::uint64_t(pick(length))})
            {
                Iterator start = whole.at(0);
                for (std::uint64_t p = 0; p < from; p = start.get_position())
                    ++start;
                const std::uint64_t at = start.get_position();
                const std::uint16_t inside =
                    match_flags | (at > 0 ? RegularExpression::previous_avail : 0);
                Ranges one;
                Ranges many;
                const bool found_one = re.search(start, whole.at(length), &one, inside);
                const bool found_many = re.search(blocks.at(at), blocks.at(length), &many, inside);
                ASSERT_EQ(found_one, found_many) << "from " << at;
                if (found_one)
                {
                    EXPECT_EQ(copy_of(one), copy_of(many)) << "from " << at;
                }
                EXPECT_EQ(re.search(start, whole.at(length), nullptr, inside), found_one);
                ++compared;
            }
        }
    }
    EXPECT_GT(compared, 2000);
}
} // namespace
