// Parse observers: fault texts, line and column, and the recorded tag and attribute ranges.
#include "Zub/zublib/core/ZubDescriptiveError.h"
#include "tests/Zub/zublib/xml/XmlTestSupport.h"

#include <gtest/gtest.h>

using namespace vindle_test;
using XMLite::PositioningDump;
using XMLite::XNode;
using XMLite::XRange;

TEST(XMLiteParsingDump, BaseObserverTexts)
{
    XMLite::ParsingDump observer;
    EXPECT_EQ("position:812", str(observer.format_position(812)));
    const ZubError error = observer.non_well_formed(812, u8("item"), XMLite::PIE_NOT_CLOSED);
    EXPECT_EQ(1117, error.code());
    EXPECT_EQ("closing tag missing for item at position:812",
              str(ZubDescriptiveError(error).get_full_text()));
}

TEST(XMLiteParsingDump, LineAndColumnFromTheTextIndex)
{
    ZubTextArray lines;
    ASSERT_EQ(0, lines.set_text(u8("ab\ncd\nef")).code());
    PositioningDump observer(true, true, false, &lines);
    const struct
    {
        std::uint32_t position;
        const char* text;
    } cases[] = {
        {0, "position:0,line:1,column:1"}, {2, "position:2,line:1,column:3"},
        {3, "position:3,line:2,column:1"}, {7, "position:7,line:3,column:2"},
        {4, "position:4,line:2,column:2"}, // backwards after a later lookup
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.text, str(observer.format_position(c.position))) << c.position;
    PositioningDump plain(true, true, false);
    EXPECT_EQ("position:7", str(plain.format_position(7)));

    // A fault's text carries line and column.
    const std::string text = "<a>\n<b></c>";
    ASSERT_EQ(0, lines.set_text(u8(text)).code());
    PositioningDump located(false, false, false, &lines);
    auto p = parse(text, &located);
    EXPECT_EQ("closing tag encountered does not match open tag b at position:7,line:2,column:4",
              str(p->settings.error_text));
}

TEST(XMLiteParsingDump, ClosedElementsAreForgottenUnlessKept)
{
    const std::string text = "<a k=\"1\"><b>x</b></a>";
    PositioningDump forgetting(true, true, false);
    auto p = parse(text, &forgetting);
    ASSERT_FALSE(p->settings.error_occurred);
    EXPECT_EQ(0, forgetting.tag_count());
    EXPECT_EQ(0, forgetting.attribute_count());
    const XNode* a = p->document->child_at(0);
    EXPECT_EQ(PositioningDump::UNSET, forgetting.tag_start(a));
    EXPECT_EQ(PositioningDump::UNSET, forgetting.start_tag_range(a).length);
    EXPECT_EQ(PositioningDump::UNSET, forgetting.attribute_range(a, u8("k")).length);

    PositioningDump keeping(true, true, true);
    p = parse(text, &keeping);
    a = p->document->child_at(0);
    const XNode* b = a->child_at(0);
    EXPECT_EQ(0u, keeping.tag_start(a));
    EXPECT_EQ((XRange{0, 9}), keeping.start_tag_range(a));          // <a k="1">
    EXPECT_EQ((XRange{17, 4}), keeping.end_tag_range(a));           // </a>
    EXPECT_EQ((XRange{9, 3}), keeping.start_tag_range(b));          // <b>
    EXPECT_EQ((XRange{13, 4}), keeping.end_tag_range(b));           // </b>
    EXPECT_EQ((XRange{3, 5}), keeping.attribute_range(a, u8("k"))); // k="1"
    EXPECT_EQ("<a k=\"1\">", text.substr(0, 9));

    // An element left open stays recorded; an empty-element tag's range stops before ">".
    PositioningDump open(true, true, false);
    p = parse("<r v=x><e/>", &open);
    const XNode* r = p->document->child_at(0);
    EXPECT_EQ((XRange{0, 7}), open.start_tag_range(r));
    EXPECT_EQ(PositioningDump::UNSET, open.end_tag_range(r).length);
    EXPECT_EQ((XRange{3, 3}), open.attribute_range(r, u8("v")));
    EXPECT_EQ((XRange{7, 3}), open.start_tag_range(r->child_at(0)));
}
