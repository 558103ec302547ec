// Text arrays as inputs of the LCS engine: lines under the matching switches, flag bytes of
// word tokens, character mode, and the case comparator.
#include "Zub/zublib/diff/ZubLCSTextArrayInput.h"

#include "Zub/zublib/diff/ZubTextBreakingDefaultWordAlgorithm.h"
#include "tests/support/LCSInputs.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

namespace
{
using Change = ZubLCSDiff::SChange;
using SOptions = ZubLCSTextInput::SOptions;

ZubDescStr text(const std::string& s)
{
    return ZubDescStr(s.data(), s.size(), ZubEnc::utf8);
}

// An input over a new array holding `content`, broken by `algorithm` (lines when null).
ZubSmartPtr<ZubLCSTextArrayInput> input(const std::string& content,
                                        ZubLCSTextArrayInput::Comparator* comparator,
                                        bool character_mode = false,
                                        ZubTextBreaking::Algorithm* algorithm = nullptr)
{
    auto* array = new ZubTextArray;
    if (algorithm)
        array->set_algorithm(ZubSmartPtr<ZubTextBreaking::Algorithm>(algorithm));
    EXPECT_EQ(0, array->set_text(text(content)).code());
    ZubSmartPtr<ZubLCSTextArrayInput> result(new ZubLCSTextArrayInput);
    result->set_array(array, true, character_mode);
    result->comparator = comparator;
    result->side_options.prepare();
    return result;
}

vindle_test::ChangeList compare(ZubLCSDiff::Input& a, ZubLCSDiff::Input& b)
{
    ZubLCSDiff engine;
    ZubLCSDiff::SComputeOptions options;
    options.forward_order = true;
    CombStorage<Change> list;
    EXPECT_EQ(0, engine.compute_difference(a, b, list, nullptr, &options));
    return vindle_test::to_vector(list);
}
} // namespace

TEST(ZubLCSTextArrayInput, LinesUnderTheMatchingSwitches)
{
    const std::string left = "a\nb  c\nd\ne";
    const std::string right = "a\nb c\nD\ne\n";
    ZubSmartPtr<ZubLCSTextArrayInput::Comparator> exact(new ZubLineComparator(SOptions()));
    auto a = input(left, exact.pointer());
    auto b = input(right, exact.pointer());
    int32_t count = 0;
    EXPECT_TRUE(a->get_line_count(count));
    EXPECT_EQ(4, count);
    // The last lines differ too: one has a line end, the other not; the right text ends
    // with the empty token that follows its last line end.
    EXPECT_EQ((vindle_test::ChangeList{Change{4, 3, 1, 1, 0}}), compare(*a, *b));

    SOptions loose;
    loose.match_whitespaces_in_middle = false;
    loose.match_case = false;
    ZubSmartPtr<ZubLCSTextArrayInput::Comparator> relaxed(new ZubLineComparator(loose));
    auto c = input(left, relaxed.pointer());
    auto d = input(right, relaxed.pointer());
    EXPECT_EQ((vindle_test::ChangeList{Change{2, 1, 3, 3, 0}}), compare(*c, *d));
}

TEST(ZubLCSTextArrayInput, FlagBytesMustAgree)
{
    ZubSmartPtr<ZubLCSTextArrayInput::Comparator> words(
        new ZubLCSTextArrayInput::CaseComparator(true));
    auto lines = input("a", words.pointer());
    auto typed = input("a", words.pointer(), false, new ZubTextBreaking::DefaultWordAlgorithm);
    auto typed_too = input("a", words.pointer(), false, new ZubTextBreaking::DefaultWordAlgorithm);
    ASSERT_TRUE(typed->get_array()->are_types_significant());
    auto i1 = lines->create_iterator(), i2 = typed->create_iterator(),
         i3 = typed_too->create_iterator();
    EXPECT_FALSE(lines->are_lines_equal(*i1, *typed, *i2)); // letter class against no flag
    EXPECT_TRUE(typed->are_lines_equal(*i2, *typed_too, *i3));
    uint32_t k1 = 0, k2 = 0;
    EXPECT_TRUE(lines->hash_key(*i1, k1));
    EXPECT_TRUE(typed->hash_key(*i2, k2));
    EXPECT_NE(k1, k2);
}

TEST(ZubLCSTextArrayInput, CharacterModeAndCaseComparator)
{
    auto a = input("abc\nx", nullptr, true);
    auto b = input("abd\nx", nullptr, true);
    int32_t count = 0;
    EXPECT_TRUE(a->get_line_count(count));
    EXPECT_EQ(5, count);
    auto it = a->create_iterator();
    uint32_t key = 0;
    EXPECT_TRUE(a->hash_key(*it, key));
    EXPECT_EQ(uint32_t('a'), key);
    a->seek_iterator(3, *it);
    EXPECT_TRUE(a->hash_key(*it, key));
    EXPECT_EQ(10u, key);
    a->seek_iterator(5, *it);
    EXPECT_FALSE(a->hash_key(*it, key));
    EXPECT_EQ((vindle_test::ChangeList{Change{1, 1, 2, 2, 0}}), compare(*a, *b));

    ZubLCSTextArrayInput::CaseComparator no_case(false);
    STextDiffSideOptions side;
    EXPECT_TRUE(no_case.compare(text("Word"), side, text("wORD"), side));
    EXPECT_EQ(no_case.hash(text("Word"), side), no_case.hash(text("wORD"), side));
    EXPECT_FALSE(no_case.compare(text("word "), side, text("word"), side));
    ZubLCSTextArrayInput::CaseComparator with_case(true);
    EXPECT_FALSE(with_case.compare(text("Word"), side, text("word"), side));
}

// Each side's lines join the classes through their own side's members: identical texts,
// texts equal only under the switches, and texts equal only under one side's filters
// (columns left out on the left side) all land in the class of their counterpart.
TEST(ZubLCSTextArrayInput, RepeatedLinesUnderEachSidesFilters)
{
    SOptions loose;
    loose.match_whitespaces_in_middle = false;
    ZubSmartPtr<ZubLCSTextArrayInput::Comparator> relaxed(new ZubLineComparator(loose));
    std::string left, right;
    for (int i = 0; i < 300; ++i)
    {
        left += i % 7 == 3 ? "##a  b\n" : "##a b\n";
        right += i == 150 ? "c\n" : "a b\n";
    }
    auto a = input(left, relaxed.pointer());
    auto b = input(right, relaxed.pointer());
    a->side_options.columns_to_ignore = text("1-2");
    a->side_options.prepare();
    EXPECT_EQ((vindle_test::ChangeList{Change{1, 1, 150, 150, 0}}), compare(*a, *b));
    // Without the left side's filter no left line has a counterpart; with it, the right
    // side's same bytes are not the same lines.
    auto plain = input(left, relaxed.pointer());
    EXPECT_EQ((vindle_test::ChangeList{Change{300, 300, 0, 0, 0}}), compare(*plain, *b));
    EXPECT_EQ((vindle_test::ChangeList{Change{300, 300, 0, 0, 0}}), compare(*a, *plain));
}

namespace
{
// A comparator that only forwards `compare` and `hash`: the input takes its general path,
// making each token's text.
class TextOnlyComparator : public ZubLCSTextArrayInput::Comparator
{
public:
    explicit TextOnlyComparator(ZubLCSTextArrayInput::Comparator* inner) : m_inner(inner) {}
    bool compare(const ZubDescStr& line1, const STextDiffSideOptions& side1,
                 const ZubDescStr& line2, const STextDiffSideOptions& side2) override
    {
        return m_inner->compare(line1, side1, line2, side2);
    }
    std::uint32_t hash(const ZubDescStr& line, const STextDiffSideOptions& side) override
    {
        return m_inner->hash(line, side);
    }

private:
    ZubSmartPtr<ZubLCSTextArrayInput::Comparator> m_inner;
};
} // namespace

// Tokens hashed and compared in place give the keys and answers of their texts: random
// lines of ASCII letters, spaces, tabs, CR, LF and non-ASCII characters, in UTF-8 and
// windows-1252, under every switch, with word tokens (flag bytes) too, and with a side that
// leaves columns out.
TEST(ZubLCSTextArrayInput, TokensReadInPlaceAsTheirTexts)
{
    std::mt19937 random(41);
    const char* pieces[] = {"a", "B", "b", " ", "\t", "\r", "\n", "\r\n", "\xC3\xA9", "x y"};
    for (int round = 0; round < 160; ++round)
    {
        SOptions options;
        options.match_whitespaces_at_start = random() % 2;
        options.match_whitespaces_in_middle = random() % 2;
        options.match_whitespaces_at_end = random() % 2;
        options.blank_lines_as_empty_lines = random() % 4 == 0;
        options.match_case = random() % 2;
        options.match_line_endings = random() % 2;
        const bool words = round % 4 == 3;
        const bool columns = round % 5 == 4;
        const EEncoding encoding = round % 3 == 2 ? ZubEnc::windows_1252 : ZubEnc::utf8;
        ZubLCSTextArrayInput::Comparator* line_comparator =
            words ? static_cast<ZubLCSTextArrayInput::Comparator*>(
                        new ZubLCSTextArrayInput::CaseComparator(options.match_case))
                  : new ZubLineComparator(options);
        ZubSmartPtr<ZubLCSTextArrayInput::Comparator> in_place(line_comparator);
        ZubSmartPtr<ZubLCSTextArrayInput::Comparator> by_text(
            new TextOnlyComparator(line_comparator));
        std::string sides[2];
        for (std::string& side : sides)
            for (int i = 0; i < 60; ++i)
                side += pieces[random() % 10];
        ZubSmartPtr<ZubLCSTextArrayInput> fast[2], slow[2];
        for (int s = 0; s < 2; ++s)
        {
            for (auto* made : {&fast[s], &slow[s]})
            {
                auto* array = new ZubTextArray;
                if (words)
                    array->set_algorithm(ZubSmartPtr<ZubTextBreaking::Algorithm>(
                        new ZubTextBreaking::DefaultWordAlgorithm()));
                ASSERT_EQ(0, array->set_text(ZubDescStr(sides[s].data(), sides[s].size(),
                                                        encoding)).code());
                *made = new ZubLCSTextArrayInput;
                (*made)->set_array(array, true, false);
                (*made)->comparator = made == &fast[s] ? in_place : by_text;
                if (columns && s == 0)
                    (*made)->side_options.columns_to_ignore = text("2-3");
                (*made)->side_options.prepare();
            }
        }
        SCOPED_TRACE(round);
        int32_t counts[2] = {0, 0};
        for (int s = 0; s < 2; ++s)
        {
            ASSERT_TRUE(fast[s]->get_line_count(counts[s]));
            auto f = fast[s]->create_iterator();
            auto w = slow[s]->create_iterator();
            for (int32_t i = 0; i < counts[s]; ++i)
            {
                fast[s]->seek_iterator(i, *f);
                slow[s]->seek_iterator(i, *w);
                std::uint32_t k1 = 0, k2 = 0;
                ASSERT_TRUE(fast[s]->hash_key(*f, k1));
                ASSERT_TRUE(slow[s]->hash_key(*w, k2));
                EXPECT_EQ(k2, k1) << s << ":" << i;
            }
        }
        auto f1 = fast[0]->create_iterator(), f2 = fast[1]->create_iterator();
        auto w1 = slow[0]->create_iterator(), w2 = slow[1]->create_iterator();
        for (int32_t i = 0; i < counts[0]; ++i)
            for (int32_t j = 0; j < counts[1]; ++j)
            {
                fast[0]->seek_iterator(i, *f1);
                fast[1]->seek_iterator(j, *f2);
                slow[0]->seek_iterator(i, *w1);
                slow[1]->seek_iterator(j, *w2);
                EXPECT_EQ(slow[0]->are_lines_equal(*w1, *slow[1], *w2),
                          fast[0]->are_lines_equal(*f1, *fast[1], *f2))
                    << i << "," << j;
            }
    }
}
