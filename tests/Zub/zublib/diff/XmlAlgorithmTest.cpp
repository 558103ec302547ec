// The XML breaker: a table of item kinds, the worked cases (quoted ">", comments, CDATA,
// DOCTYPE with and without an internal subset), chunked feeding against whole-text
// breaking, UTF-16 positions, clones and the breaking-level failure.
#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/diff/ZubTextBreakingXmlAlgorithm.h"
#include "tests/support/ZubTestText.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

using vindle_test::utf8;
using ZubTextBreaking::Algorithm;
using ZubTextBreaking::XmlAlgorithm;

// Pulls items from the XML breaker one at a time and compares their text and kind with written-out
// lists. The shared helper feeds a whole text, pulls until the code is 1 and checks that the
// positions join up; later cases drive the breaker by hand to reach its other codes, its depth and
// its state. The order of calls is always the same: set_text, or reset followed by chunks, comes
// before the first pull. Positions count from the value given there, so cutting an item out of the
// source text means subtracting that value.
struct Item
{
    std::string text;
    int kind;
    bool operator==(const Item& other) const { return text == other.text && kind == other.kind; }
};

// gtest finds this operator when a comparison of item lists fails, and so prints text and kind
// instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Item& item)
{
    return out << "{\"" << item.text << "\", " << item.kind << "}";
}

// The items of a whole UTF-8 text, checking contiguity, coverage and the final 1.
std::vector<Item> items_of(const std::string& text, XmlAlgorithm* breaker_out = nullptr)
{
    XmlAlgorithm local;
    // A caller that passes its own breaker can look at the depth it has after the last item;
    // otherwise the local one serves.
    XmlAlgorithm& breaker = breaker_out ? *breaker_out : local;
    breaker.set_text(utf8(text), 0);
    std::vector<Item> items;
    std::uint64_t expected_start = 0;
    for (;;)
    {
        std::uint64_t start = 0;
        std::uint64_t end = 0;
        std::uint8_t type = 0;
        const int code = breaker.get_next_item(start, end, type);
        if (code == 1)
            break;
        EXPECT_EQ(code, 0);
        // EXPECT_EQ records a failure but does not leave the loop, so without this break an
        // unexpected code could repeat forever.
        if (code != 0)
            break;
        EXPECT_EQ(start, expected_start);
        // An empty item would pass the contiguity check, so it is ruled out separately.
        EXPECT_LT(start, end);
        expected_start = end;
        // Positions are used directly as byte offsets, which holds because the text is UTF-8 and
        // set_text started at 0.
        items.push_back({text.substr(start, end - start), type});
    }
    EXPECT_EQ(expected_start, text.size());
    return items;
}

TEST(XmlAlgorithmTest, ItemKinds)
{
    struct Case
    {
        std::string text;
        std::vector<Item> items;
    };
    const std::vector<Case> cases = {
        {"<a>x</a>", {{"<a>", 2}, {"x", 0}, {"</a>", 2}}},
        // White space between markup is an item of its own.
        {"<a>\n  <b/>\n</a>", {{"<a>", 2}, {"\n  ", 0}, {"<b/>", 2}, {"\n", 0}, {"</a>", 2}}},
        {"<?xml version=\"1.0\"?><r/>", {{"<?xml version=\"1.0\"?>", 2}, {"<r/>", 2}}},
        {"<r><![CDATA[a<b>]]></r>", {{"<r>", 2}, {"<![CDATA[a<b>]]>", 1}, {"</r>", 2}}},
        // "]]]>" ends a CDATA section too (its content ends with "]").
        {"<r><![CDATA[x]]]></r>", {{"<r>", 2}, {"<![CDATA[x]]]>", 1}, {"</r>", 2}}},
        {"<!-- c -->x", {{"<!-- c -->", 3}, {"x", 0}}},
        // A DOCTYPE without an internal subset is one markup item.
        {"<!DOCTYPE r SYSTEM \"r.dtd\">\n<r/>",
         {{"<!DOCTYPE r SYSTEM \"r.dtd\">", 2}, {"\n", 0}, {"<r/>", 2}}},
        {"<!ELEMENT r ANY>", {{"<!ELEMENT r ANY>", 2}}},
        // Single quotes hold ">" too; text after the last markup.
        {"<a b='>'>tail", {{"<a b='>'>", 2}, {"tail", 0}}},
        // Pending markup at the end of the text is delivered as text.
        {"x<a", {{"x", 0}, {"<a", 0}}},
        {"<>", {{"<>", 2}}},
        {"a > b", {{"a > b", 0}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(items_of(c.text), c.items) << c.text;
}

TEST(XmlAlgorithmTest, QuotedGreaterThanCommentDashesAndCdata)
{
    const std::string text = "<a href=\"x>y\">text</a><!-- a -- b --><![CDATA[ ]] ]]>";
    // Three near misses must not end an item: the ">" inside the quoted value, the "--" in the
    // middle of the comment, and the "]]" that is followed by a space instead of ">".
    const std::vector<Item> expected = {{"<a href=\"x>y\">", 2},
                                        {"text", 0},
                                        {"</a>", 2},
                                        {"<!-- a -- b -->", 3},
                                        {"<![CDATA[ ]] ]]>", 1}};
    EXPECT_EQ(items_of(text), expected);
}

TEST(XmlAlgorithmTest, DoctypeWithInternalSubsetOpensAndClosesALevel)
{
    XmlAlgorithm breaker;
    // The entity value holds "]>" inside quotes, which must not close the subset; the "]>" after
    // the declaration does, and brings the depth back to 0.
    const std::string text = "<!DOCTYPE r [<!ENTITY e \"x]>\">]>text";
    const std::vector<Item> expected = {
        {"<!DOCTYPE r [", 2}, {"<!ENTITY e \"x]>\">", 2}, {"]>", 2}, {"text", 0}};
    EXPECT_EQ(items_of(text, &breaker), expected);
    EXPECT_EQ(breaker.get_depth(), 0u);

    // Inside the subset the depth is 1.
    breaker.set_text(utf8("<!DOCTYPE r ["), 0);
    std::uint64_t s, e;
    std::uint8_t t;
    // Stops after the opening item, while the subset is still open, because the depth is 0 again
    // once it closes.
    ASSERT_EQ(breaker.get_next_item(s, e, t), 0);
    EXPECT_EQ(breaker.get_depth(), 1u);
}

// A complete DOCTYPE declaration opens no level: a later "]" (even "]>") in character data
// stays text.
TEST(XmlAlgorithmTest, BracketInTextAfterCompleteDoctypeStaysText)
{
    XmlAlgorithm breaker;
    const std::vector<Item> expected = {
        {"<!DOCTYPE r>", 2}, {"<r>", 2}, {"a]b]>c", 0}, {"</r>", 2}};
    // The "]>" sits in character data at depth 0, so "a]b]>c" stays one text item instead of being
    // cut at the bracket.
    EXPECT_EQ(items_of("<!DOCTYPE r><r>a]b]>c</r>", &breaker), expected);
    EXPECT_EQ(breaker.get_depth(), 0u);
}

TEST(XmlAlgorithmTest, ChunkedFeedingGivesTheItemsOfTheWholeText)
{
    const std::string text =
        "<?xml version='1.0'?>\n<!DOCTYPE r [\n<!ENTITY e 'v'>\n]>\n<r a=\"1>2\">"
        "t<!-- c -- d --><![CDATA[x]]]></r>\n";
    const std::vector<Item> whole = items_of(text);
    // Size 1 splits each delimiter over several chunks; the larger sizes move the cuts to other
    // places in the same text.
    for (std::size_t size : {1u, 2u, 3u, 7u})
    {
        XmlAlgorithm breaker;
        // A start position other than 0 shows that reported positions include it; 100 is taken off
        // again where the item text is cut.
        breaker.reset(100);
        std::vector<Item> items;
        std::size_t fed = 0;
        for (;;)
        {
            std::uint64_t start = 0, end = 0;
            std::uint8_t type = 0;
            const int code = breaker.get_next_item(start, end, type);
            // Code 1039 asks for more input. The loop then feeds the next piece, or calls add_end
            // once the text is used up, and pulls again; without add_end the breaker would keep
            // asking.
            if (code == 1039)
            {
                if (fed < text.size())
                {
                    breaker.continue_with_chunk(utf8(text.substr(fed, size)));
                    // This may step past the end of the text, which does no harm: substr shortened
                    // the last piece, and the test above compares with "<".
                    fed += size;
                }
                else
                    breaker.add_end();
                continue;
            }
            if (code == 1)
                break;
            ASSERT_EQ(code, 0);
            items.push_back({text.substr(start - 100, end - start), type});
        }
        EXPECT_EQ(items, whole) << "chunk size " << size;
    }
}

TEST(XmlAlgorithmTest, Utf16PositionsCountUnits)
{
    XmlAlgorithm breaker;
    // Starting at 5, the three units of the first tag end at 8, the emoji takes a surrogate pair
    // and ends at 10, and the four units of the closing tag end at 14.
    breaker.set_text(vindle_test::in(ZubEnc::utf16_le, "<\xC3\xA9>\xF0\x9F\x98\x80</\xC3\xA9>"), 5);
    std::vector<std::uint64_t> bounds;
    std::uint64_t s, e;
    std::uint8_t t;
    while (breaker.get_next_item(s, e, t) == 0)
        bounds.push_back(e);
    EXPECT_EQ(bounds, (std::vector<std::uint64_t>{8, 10, 14}));
}

TEST(XmlAlgorithmTest, CloneContinuesWhereTheSourceStands)
{
    XmlAlgorithm breaker;
    breaker.set_text(utf8("<a>x</a><b/>"), 0);
    std::uint64_t s, e;
    std::uint8_t t;
    ASSERT_EQ(breaker.get_next_item(s, e, t), 0);
    // Cloned after "<a>" has been delivered, so both breakers still have "x", "</a>" and "<b/>" to
    // give; the fourth pull compares their end codes.
    ZubSmartPtr<Algorithm> copy = breaker.clone();
    for (int i = 0; i < 4; ++i)
    {
        std::uint64_t s2, e2;
        std::uint8_t t2;
        const int a = breaker.get_next_item(s, e, t);
        const int b = copy->get_next_item(s2, e2, t2);
        ASSERT_EQ(a, b);
        // The outputs are compared for delivered items alone, since they are uninitialized before
        // the first pull.
        if (a == 0)
        {
            EXPECT_EQ(s, s2);
            EXPECT_EQ(e, e2);
            EXPECT_EQ(t, t2);
        }
    }
    EXPECT_EQ(breaker.get_state_transition_text_max_length(), 10);
    EXPECT_TRUE(breaker.is_item_type_significant());
    EXPECT_TRUE(breaker.are_items_contigute());
}

TEST(XmlAlgorithmTest, WithoutEndTheBreakerWaitsAndOtherLevelsFail)
{
    XmlAlgorithm breaker;
    breaker.reset(0);
    breaker.continue_with_chunk(utf8("<a>te"));
    std::uint64_t s, e;
    std::uint8_t t;
    ASSERT_EQ(breaker.get_next_item(s, e, t), 0);
    // "te" could still grow with the next chunk, so it is held back and the breaker asks for input
    // instead of delivering it.
    EXPECT_EQ(breaker.get_next_item(s, e, t), 1039);
    EXPECT_THROW(breaker.count_items(), ZubError);

    XmlAlgorithm level1(1);
    level1.set_text(utf8("<a/>"), 0);
    // Constructed for level 1, the breaker refuses the first pull with 1002 even though the text
    // is complete markup, and its state is still Text afterwards.
    EXPECT_EQ(level1.get_next_item(s, e, t), 1002);
    EXPECT_EQ(level1.get_state(), XmlAlgorithm::Text);
    EXPECT_EQ(level1.get_level(), 1u);
}

} // namespace
