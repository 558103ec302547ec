// The layout stack of the XML filter: closers, leaves and openers, and a closer with only
// the root left.
#include "Zub/zublib/text/ZubXmlPrettyPrintStack.h"

#include "tests/support/ZubTestText.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

// Applies `item` (kind 2 unless given) as the whole of its own text.
int apply(SXmlPrettyPrintStack& stack, const ZubDescStr& text, std::uint8_t kind = 2)
{
    ZubXmlPrettyPrint::Line line;
    line.start = 0;
    line.end = text.get_length();
    line.kind = kind;
    int delta = 7;
    stack.maintain_stack(line, text, delta);
    return delta;
}

TEST(ZubXmlPrettyPrintStackTest, ClassifiesMarkup)
{
    struct Case
    {
        std::string item;
        int delta;
    };
    const std::vector<Case> cases = {
        {"<a>", 1},
        {"<a b='1'>", 1},
        {"<a/>", 0},
        {"<?pi x?>", 0},
        {"<!ELEMENT e ANY>", 0},
        {"<!DOCTYPE r>", 0},
        {"<!DOCTYPE r [", 1},
        {"<![INCLUDE[", 1},
        {"</a>", -1},
        {"]>", -1},
        {"]]>", -1},
    };
    for (const Case& c : cases)
    {
        SXmlPrettyPrintStack stack(ZubEnc::utf8);
        apply(stack, vindle_test::utf8("<r>"));
        EXPECT_EQ(apply(stack, vindle_test::utf8(c.item)), c.delta) << c.item;
        EXPECT_EQ(stack.size(), std::uint32_t(2 + c.delta)) << c.item;
    }
}

TEST(ZubXmlPrettyPrintStackTest, CountsChildrenAndNames)
{
    SXmlPrettyPrintStack stack(ZubEnc::utf8);
    EXPECT_EQ(apply(stack, vindle_test::utf8("<abc\tx='1'>")), 1);
    EXPECT_EQ(vindle_test::utf8_of(stack.top().tag_name), "abc");
    apply(stack, vindle_test::utf8("text"), 0);
    apply(stack, vindle_test::utf8("<!-- c -->"), 3);
    apply(stack, vindle_test::utf8("<b/>"));
    EXPECT_EQ(stack.top().child_items, 3u);
    EXPECT_EQ(stack.top().child_tags, 1u);
    EXPECT_EQ(apply(stack, vindle_test::utf8("</abc>")), -1);
    EXPECT_EQ(stack.size(), 1u);
    EXPECT_EQ(stack.top().child_items, 1u);

    // A closer with only the root left leaves the stack unchanged.
    EXPECT_EQ(apply(stack, vindle_test::utf8("</zzz>")), -1);
    EXPECT_EQ(stack.size(), 1u);
    EXPECT_EQ(stack.top().child_items, 1u);
    EXPECT_TRUE(stack.top().tag_name.is_empty());
}

} // namespace
