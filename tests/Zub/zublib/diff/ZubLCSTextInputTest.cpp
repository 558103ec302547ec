// The string input of the LCS engine: lines found as they are hashed, line ends of every
// kind, the final line without a line end, line texts and the engine run over it, and the
// keys, starts and equality against the line cursor.
#include "Zub/zublib/diff/ZubLCSTextInput.h"

#include "Zub/zublib/diff/STextDiffSideOptions.h"
#include "tests/support/LCSInputs.h"
#include "tests/support/Utf8Text.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace
{
using Change = ZubLCSDiff::SChange;
using SOptions = ZubLCSTextInput::SOptions;

ZubDescStr text(const std::string& s)
{
    return ZubDescStr(s.data(), s.size(), ZubEnc::utf8);
}

ZubSmartPtr<ZubLCSTextInput> input(const std::string& content, const SOptions& options = SOptions())
{
    ZubSmartPtr<ZubLCSTextInput> result(new ZubLCSTextInput);
    result->set_text(text(content), options);
    return result;
}

std::vector<uint32_t> keys(ZubLCSTextInput& in)
{
    std::vector<uint32_t> out;
    auto it = in.create_iterator();
    uint32_t key = 0;
    while (in.hash_key(*it, key))
    {
        out.push_back(key);
        ++*it;
    }
    return out;
}
} // namespace

TEST(ZubLCSTextInput, SplitsAtEveryKindOfLineEnd)
{
    auto in = input("a\rb\r\nc\nd");
    int32_t count = 0;
    EXPECT_FALSE(in->get_line_count(count)); // an estimate until the text is split
    const auto k = keys(*in);
    ASSERT_EQ(4u, k.size());
    EXPECT_TRUE(in->get_line_count(count));
    EXPECT_EQ(4, count);
    EXPECT_EQ(k[0] ^ uint32_t('a'), k[1] ^ uint32_t('b'));
    EXPECT_EQ(~uint32_t('d'), k[3]); // no line end: inverted

    const char* lines[] = {"a\r", "b\r\n", "c\n", "d"};
    const uint32_t ends[] = {1, 2, 1, 0};
    for (int32_t i = 0; i < 4; ++i)
    {
        ZubDescStr line;
        uint32_t end = 9;
        in->get_line(i, line, true, &end);
        EXPECT_EQ(lines[i], utf8_text(line));
        EXPECT_EQ(ends[i], end);
    }
    ZubDescStr cut;
    in->get_line(1, cut, false);
    EXPECT_EQ("b", utf8_text(cut));
    EXPECT_THROW(in->get_line(4, cut, true), ZubError);

    ZubDescStr joined;
    in->get_lines(1, 3, joined, true, true);
    EXPECT_EQ("b\r\nc\r\nd\r\n", utf8_text(joined)); // UTF-8's delimiter is CR LF
    in->get_lines(0, 2, joined, false, true);
    EXPECT_EQ("a\rb\r\n", utf8_text(joined));
}

TEST(ZubLCSTextInput, LastLineWithoutLineEndDiffers)
{
    auto a = input("x\ny");
    auto b = input("x\ny\n");
    const auto ka = keys(*a), kb = keys(*b);
    ASSERT_EQ(2u, ka.size());
    ASSERT_EQ(3u, kb.size()); // the empty line after the last line end
    EXPECT_EQ(ka[0], kb[0]);
    EXPECT_NE(ka[1], kb[1]);

    ZubLCSDiff engine;
    ZubLCSDiff::SComputeOptions options;
    options.forward_order = true;
    CombStorage<Change> list;
    auto c = input("one\ntwo  \nthree\n");
    auto d = input("one\r\ntwo\nfour\n");
    EXPECT_EQ(0, engine.compute_difference(*c, *d, list, nullptr, &options));
    EXPECT_EQ((vindle_test::ChangeList{Change{2, 2, 1, 1, 0}}), vindle_test::to_vector(list));
    SOptions loose;
    loose.match_whitespaces_at_end = false;
    auto e = input("one\ntwo  \nthree\n", loose);
    auto f = input("one\r\ntwo\nfour\n", loose);
    EXPECT_EQ(0, engine.compute_difference(*e, *f, list, nullptr, &options));
    EXPECT_EQ((vindle_test::ChangeList{Change{1, 1, 2, 2, 0}}), vindle_test::to_vector(list));
}

TEST(ZubLCSTextInput, EstimatesAndIteratorEnd)
{
    EXPECT_EQ(0, ZubLCSTextInput::estimate_line_count(text("")));
    EXPECT_EQ(2, ZubLCSTextInput::estimate_line_count(text("a\r\nb\n\rc")));
    std::string many;
    for (int i = 0; i < 1000; ++i)
        many += "line " + std::to_string(i % 10) + "\n";
    const int32_t estimate = ZubLCSTextInput::estimate_line_count(text(many));
    EXPECT_GT(estimate, 900);
    EXPECT_LT(estimate, 1100);

    auto in = input(many);
    auto it = in->create_iterator();
    in->seek_iterator(1000, *it);
    EXPECT_FALSE(it->is_end()); // the final empty line
    in->seek_iterator(1001, *it);
    EXPECT_TRUE(it->is_end());
    int32_t count = 0;
    EXPECT_TRUE(in->get_line_count(count));
    EXPECT_EQ(1001, count);
}

// The input's keys, line starts and line equality against their definition: the line
// cursor run from each line start (the key h, inverted without a line end; the next start
// where the cursor stopped) and the comparison of the line texts. Texts of ASCII lines,
// others that decode (UTF-8, single-byte, UTF-16), every line end, a last line without one,
// under the switches that take the in-place paths and those that do not.
TEST(ZubLCSTextInput, KeysStartsAndEqualityFollowTheCursor)
{
    struct SModel
    {
        std::vector<uint32_t> keys;
        std::vector<std::string> lines;
    };
    auto model = [](const ZubDescStr& all, const SOptions& options)
    {
        SModel out;
        const uint64_t unit = all.get_table()->code_unit_size;
        const STextDiffSideOptions none;
        uint64_t start = 0;
        for (;;)
        {
            ZubDescStr rest;
            rest.assign_from(all, start);
            ZubLCSTextInput::LineCursor cursor(rest, none, options);
            uint32_t h = 0, c = 0;
            bool text_end = false;
            while (cursor.next_char(c, text_end))
            {
                h = ((h << 7) | (h >> 25)) ^ c;
                if (cursor.at_end() || text_end)
                    break;
            }
            const uint64_t next = start + cursor.get_byte_position() / unit;
            ZubDescStr line;
            line.assign_range(all, start, next);
            out.keys.push_back(cursor.line_end_seen() ? h : ~h);
            out.lines.push_back(utf8_text(line));
            if (text_end)
                return out;
            start = next;
        }
    };
    // Lines of 0 to 70 characters, mostly plain, some with a tab, a control character, a CR
    // or a two-byte character at any place of a 16-byte block.
    std::string long_lines;
    std::mt19937 random(148);
    for (int line = 0; line < 40; ++line)
    {
        for (int n = int(random() % 71); n > 0; --n)
        {
            const unsigned pick = unsigned(random() % 200);
            if (pick == 0)
                long_lines += '\t';
            else if (pick == 1)
                long_lines += '\x01';
            else if (pick == 2)
                long_lines += '\r';
            else if (pick == 3)
                long_lines += "\xC3\xA9";
            else
                long_lines += char(32 + random() % 95);
        }
        long_lines += '\n';
    }
    const char* const contents[] = {
        long_lines.c_str(),
        "",
        "a",
        "ab\ncd\n",
        "one\r\ntwo\rthree\n\rfour",
        "the quick brown fox jumps over\r\n\r\nTHE LAZY DOG\n  \t \nx",
        "caf\xC3\xA9 au lait\nna\xC3\xAFve\r\n\xE2\x82\xAC 5\nplain line\n",
        "\xC3\xA9",
        "\xFF\xFE broken\nok\n",
    };
    SOptions any_case;
    any_case.match_case = false;
    SOptions endings;
    endings.match_line_endings = true;
    SOptions loose;
    loose.match_whitespaces_in_middle = false;
    loose.blank_lines_as_empty_lines = true;
    for (const char* content : contents)
        for (const EEncoding encoding : {ZubEnc::utf8, ZubEnc::windows_1252, ZubEnc::utf16_le})
            for (const SOptions& options : {SOptions(), any_case, endings, loose})
            {
                ZubDescStr all = text(content);
                if (encoding != ZubEnc::utf8)
                    all.convert_to(encoding, false);
                SCOPED_TRACE(std::string(content) + " in " + std::to_string(int(encoding)));
                const SModel want = model(all, options);
                ZubLCSTextInput in;
                in.set_text(all, options);
                EXPECT_EQ(want.keys, keys(in));
                int32_t count = 0;
                ASSERT_TRUE(in.get_line_count(count));
                ASSERT_EQ(want.lines.size(), size_t(count));
                for (int32_t i = 0; i < count; ++i)
                {
                    ZubDescStr line;
                    in.get_line(i, line, true);
                    EXPECT_EQ(want.lines[size_t(i)], utf8_text(line));
                }
                // Every pair of lines, also against the same lines in another encoding.
                ZubDescStr other_text = all;
                other_text.convert_to(encoding == ZubEnc::utf8 ? ZubEnc::windows_1252 : ZubEnc::utf8,
                                      false);
                ZubLCSTextInput other;
                other.set_text(other_text, options);
                keys(other);
                auto it = in.create_iterator(), jt = in.create_iterator(), kt = other.create_iterator();
                int32_t other_count = 0;
                other.get_line_count(other_count);
                for (int32_t i = 0; i < count; ++i)
                    for (int32_t j = 0; j < count; ++j)
                    {
                        in.seek_iterator(i, *it);
                        in.seek_iterator(j, *jt);
                        ZubDescStr a, b;
                        in.get_line(i, a, true);
                        in.get_line(j, b, true);
                        const STextDiffSideOptions none;
                        const bool equal =
                            ZubLCSTextInput::compare_lines(a, b, options, none, none) == 0;
                        EXPECT_EQ(equal, in.are_lines_equal(*it, in, *jt)) << i << " " << j;
                        if (j < other_count)
                        {
                            other.seek_iterator(j, *kt);
                            ZubDescStr c;
                            other.get_line(j, c, true);
                            in.get_line(i, a, true);
                            const bool across =
                                ZubLCSTextInput::compare_lines(a, c, options, none, none) == 0;
                            EXPECT_EQ(across, in.are_lines_equal(*it, other, *kt)) << i << " " << j;
                        }
                    }
            }
}
