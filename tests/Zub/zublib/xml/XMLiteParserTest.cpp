// The lenient parser: tree shapes, attributes, the faults, declarations and hostile input.
#include "tests/Zub/zublib/xml/XmlTestSupport.h"

#include <gtest/gtest.h>

using namespace vindle_test;
using XMLite::XNode;

namespace
{
std::string child_names(const XNode& node)
{
    std::string out;
    for (auto it = node.children.Begin(); it != node.children.End(); ++it)
        out += (out.empty() ? "" : "|") + str((*it)->name);
    return out;
}
} // namespace

TEST(XMLiteParser, ElementLeftOpenAtTheEndIsAccepted)
{
    auto p = parse("<a><b>x</b>");
    EXPECT_FALSE(p->settings.error_occurred);
    ASSERT_EQ("a", child_names(*p->document));
    const XNode* a = p->document->child_at(0);
    ASSERT_EQ("b", child_names(*a));
    EXPECT_EQ("#x", child_names(*a->child_at(0)));
    EXPECT_EQ(a, a->child_at(0)->parent);
    EXPECT_EQ(p->text.c_str() + p->text.size(), p->result);
}

TEST(XMLiteParser, WhiteSpaceBetweenElementsIsKeptAsText)
{
    auto p = parse("  <a/>\n");
    EXPECT_FALSE(p->settings.error_occurred);
    EXPECT_EQ("#  |a|#\n", child_names(*p->document));
}

TEST(XMLiteParser, Attributes)
{
    // A name runs to the next space or "=", so a valueless attribute is followed by a space.
    auto p = parse("<a b >");
    ASSERT_FALSE(p->settings.error_occurred);
    const XNode* a = p->document->child_at(0);
    ASSERT_EQ(1, a->attributes.Count());
    EXPECT_EQ("b", str(a->attribute_at(0)->name));
    EXPECT_EQ("", str(a->attribute_at(0)->value));
    EXPECT_EQ(a, a->attribute_at(0)->owner);

    p = parse("<a b=c d='e' f=\"g h\"></a>");
    ASSERT_FALSE(p->settings.error_occurred);
    a = p->document->child_at(0);
    EXPECT_EQ("c", str(*a->attribute_value(u8("b"))));
    EXPECT_EQ("e", str(*a->attribute_value(u8("d"))));
    EXPECT_EQ("g h", str(*a->attribute_value(u8("f"))));

    // A quoted value whose closing mark never comes runs to the end of the text.
    p = parse("<a b='never closed>text");
    EXPECT_FALSE(p->settings.error_occurred);
    EXPECT_EQ(nullptr, p->result);
    EXPECT_EQ("never closed>text", str(*p->document->child_at(0)->attribute_value(u8("b"))));

    // References are decoded in values.
    p = parse("<a v=\"&lt;&amp;&#65;\"/>");
    EXPECT_EQ("<&A", str(*p->document->child_at(0)->attribute_value(u8("v"))));
}

TEST(XMLiteParser, FaultsKeepTheFirstAndTheNodesBefore)
{
    struct
    {
        const char* text;
        XMLite::PCODE code;
        std::size_t position;
        const char* message;
        const char* tree;
    } cases[] = {
        {"<a/ >", XMLite::PIE_ALONE_NOT_CLOSED, 3,
         "auto-closing tag misses '>' for a at position:3", "a"},
        {"<a></b>", XMLite::PIE_NOT_NESTED, 3,
         "closing tag encountered does not match open tag a at position:3", "a"},
        {"</b>", XMLite::PIE_NOT_NESTED, 0,
         "closing tag encountered does not match open tag  at position:0", ""},
        {"<a x>", XMLite::PIE_ATTR_NO_VALUE, 3, "unexpected attribute name a at position:3", "a"},
        {"<r><a></a></b", XMLite::PIE_NOT_CLOSED, 12, "closing tag missing for r at position:12",
         "r"},
        {"<r><a></b><c></d>", XMLite::PIE_NOT_NESTED, 6,
         "closing tag encountered does not match open tag a at position:6", "r"},
    };
    for (const auto& c : cases)
    {
        XMLite::ParsingDump observer;
        auto p = parse(c.text, &observer);
        EXPECT_TRUE(p->settings.error_occurred) << c.text;
        EXPECT_EQ(nullptr, p->result) << c.text;
        EXPECT_EQ(c.code, p->settings.error_code) << c.text;
        EXPECT_EQ(p->text.c_str() + c.position, p->settings.error_position) << c.text;
        EXPECT_EQ(c.message, str(p->settings.error_text)) << c.text;
        EXPECT_EQ(c.tree, child_names(*p->document)) << c.text;

        // Without an observer only the flag, position and code are set.
        auto quiet = parse(c.text);
        EXPECT_TRUE(quiet->settings.error_occurred);
        EXPECT_EQ(c.code, quiet->settings.error_code);
        EXPECT_TRUE(quiet->settings.error_text.is_empty());
    }
}

TEST(XMLiteParser, CommentsDeclarationsAndProcessingInstructions)
{
    auto p = parse("<!-- note -->");
    ASSERT_FALSE(p->settings.error_occurred);
    const XNode* comment = p->document->child_at(0);
    EXPECT_EQ("!-- note -", str(comment->name));
    EXPECT_EQ(0, comment->child_count());
    EXPECT_EQ("<!-- note -->", compact(*p->document, true));

    // CDATA is not recognised: it is an element that needs an end tag.
    p = parse("<a><![CDATA[x]]></a>");
    EXPECT_TRUE(p->settings.error_occurred);
    EXPECT_EQ(XMLite::PIE_NOT_NESTED, p->settings.error_code);
    EXPECT_EQ("![CDATA[x]]", str(p->document->child_at(0)->child_at(0)->name));

    const std::string declaration = "<?xml version=\"1.0\" ?>";
    p = parse(declaration);
    ASSERT_FALSE(p->settings.error_occurred);
    const XNode* xml = p->document->child_at(0);
    EXPECT_EQ("?xml", str(xml->name));
    ASSERT_EQ(1, xml->attributes.Count());
    EXPECT_EQ("1.0", str(*xml->attribute_value(u8("version"))));
    EXPECT_EQ(declaration, compact(*p->document, true));

    for (const char* pi : {"<?pi?>", "<?pi ?>"})
    {
        p = parse(std::string(pi) + "<a/>");
        EXPECT_FALSE(p->settings.error_occurred) << pi;
        EXPECT_EQ("?pi|a", child_names(*p->document)) << pi;
        EXPECT_EQ(0, p->document->child_at(0)->attributes.Count()) << pi;
        EXPECT_EQ("<?pi?><a/>", compact(*p->document, true)) << pi;
    }

    // Before the first attribute a "?" not followed by ">" starts an attribute name.
    p = parse("<?pi ?x='1'?>");
    EXPECT_FALSE(p->settings.error_occurred);
    EXPECT_EQ("1", str(*p->document->child_at(0)->attribute_value(u8("?x"))));
}

TEST(XMLiteParser, EndTagWithSpaceBeforeItsBracket)
{
    auto p = parse("<a>x</a >y");
    EXPECT_FALSE(p->settings.error_occurred);
    EXPECT_EQ("a|#y", child_names(*p->document));
}

TEST(XMLiteParser, TabDoesNotEndATagName)
{
    auto p = parse("<a\tb/>");
    EXPECT_FALSE(p->settings.error_occurred);
    EXPECT_EQ("a\tb", child_names(*p->document));
}

TEST(XMLiteParser, UnterminatedCommentAndNameEndWithoutFault)
{
    for (const char* text : {"<!-- x", "<abc", "<r><abc", "<r a='1' ", "<!--"})
    {
        // A copy exactly as long as the text, so ASan sees any read past the zero byte.
        const std::string copy(text);
        auto p = parse(copy);
        EXPECT_FALSE(p->settings.error_occurred) << text;
        EXPECT_EQ(nullptr, p->result) << text;
    }
    // An unterminated comment is kept as a closed one ("-" before its ">"), so that the
    // printed document reads back the same.
    auto p = parse("<!-- x");
    EXPECT_EQ("!-- x-", str(p->document->child_at(0)->name));
    p = parse("<r><abc");
    EXPECT_EQ("abc", str(p->document->child_at(0)->child_at(0)->name));
}

// Names the printer could not write back: tabs around a name (the end tag is matched
// without them), an unterminated comment, two texts on either side of a dropped nameless
// element, and a name with the "#" of text nodes (read as nameless). Each prints as a
// document that reads back to the same tree.
TEST(XMLiteParser, WhatIsReadPrintsBackTheSame)
{
    struct Case
    {
        const char* text;
        const char* printed;
    };
    const Case cases[] = {
        {"<\tc><d>", "<c><d/></c>"},
        {"<c\t>x</c\t>", "<c>x</c>"},
        {"<a\tb/>", "<a\tb/>"},
        {"<a><--><!--", "<a><--><!----></--></a>"},
        {"<r><!-- x-", "<r><!-- x---></r>"},
        {"<r><!-- x", "<r><!-- x--></r>"},
        {"x< />y", "xy"},
        {"<a><#b/>c</a>", "<a>c</a>"},
    };
    for (const Case& c : cases)
    {
        auto p = parse(c.text);
        ASSERT_FALSE(p->settings.error_occurred) << c.text;
        const std::string printed = compact(*p->document);
        EXPECT_EQ(c.printed, printed) << c.text;
        auto again = parse(printed);
        EXPECT_FALSE(again->settings.error_occurred) << c.text;
        EXPECT_EQ(printed, compact(*again->document)) << c.text;
        EXPECT_EQ(child_names(*p->document), child_names(*again->document)) << c.text;
    }
}

TEST(XMLiteParser, TrimAndEscapeCharacter)
{
    XNode document;
    XMLite::SParseSettings settings;
    settings.trim = true;
    settings.escape = '\\';
    settings.entities = &XMLite::default_entities();
    const std::string text = "<a v=' x\\y\\\\z '>  t\\\\ </a>";
    document.load_content(text.c_str(), settings);
    const XNode* a = document.child_at(0);
    EXPECT_EQ("xy\\z", str(*a->attribute_value(u8("v"))));
    EXPECT_EQ("#t\\", str(a->child_at(0)->name));
}

TEST(XMLiteParser, LoadReadsOneNodeAndItsContent)
{
    XNode node;
    XMLite::SParseSettings settings;
    settings.entities = &XMLite::default_entities();
    const std::string text = "  <a k=\"1\"><b/>t</a><next/>";
    const char* after = node.load(text.c_str(), settings);
    EXPECT_FALSE(settings.error_occurred);
    EXPECT_EQ("a", str(node.name));
    EXPECT_EQ("b|#t", child_names(node));
    EXPECT_STREQ("<next/>", after);
}

TEST(XMLiteParser, HostileNestingEndsWithTheDepthFault)
{
    const int levels = 100000;
    std::string text;
    text.reserve(levels * 3);
    for (int i = 0; i < levels; ++i)
        text += "<a>";
    XMLite::ParsingDump observer;
    auto p = parse(text, &observer);
    EXPECT_TRUE(p->settings.error_occurred);
    EXPECT_EQ(XMLite::PIE_NESTING_TOO_DEEP, p->settings.error_code);
    EXPECT_EQ(p->text.c_str() + 3 * XMLite::MAX_NESTING, p->settings.error_position);
    EXPECT_EQ("nesting too deep for a at position:" + std::to_string(3 * XMLite::MAX_NESTING),
              str(p->settings.error_text));

    // Exactly the cap is accepted.
    text.clear();
    for (int i = 0; i < XMLite::MAX_NESTING; ++i)
        text += "<a>";
    p = parse(text);
    EXPECT_FALSE(p->settings.error_occurred);
}
