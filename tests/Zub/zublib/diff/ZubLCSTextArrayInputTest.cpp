// Text arrays as inputs of the LCS engine: lines under the matching switches, flag bytes of
// word tokens, character mode, and the case comparator.
#include "Zub/zublib/diff/ZubLCSTextArrayInput.h"

#include "Zub/zublib/diff/ZubTextBreakingDefaultWordAlgorithm.h"
#include "tests/support/LCSInputs.h"

#include <gtest/gtest.h>

#include <memory>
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
