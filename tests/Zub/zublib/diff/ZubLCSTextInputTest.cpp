// The string input of the LCS engine: lines found as they are hashed, line ends of every
// kind, the final line without a line end, line texts and the engine run over it.
#include "Zub/zublib/diff/ZubLCSTextInput.h"

#include "tests/support/LCSInputs.h"
#include "tests/support/Utf8Text.h"

#include <gtest/gtest.h>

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
