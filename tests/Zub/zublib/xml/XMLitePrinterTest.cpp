// The printer and reference coding: escaping, tag forms, line breaks and node texts.
#include "Zub/zublib/core/ZubByteStream.h"
#include "tests/Zub/zublib/xml/XmlTestSupport.h"

#include <gtest/gtest.h>

using namespace vindle_test;
using XMLite::XNode;

// Pins down the exact text that XMLite reads and writes, first for references in bare strings and
// then for whole nodes. The printing tests build a tree by hand or through parse and compare
// complete output strings, so one changed space or line break fails them. The entity table in the
// print settings decides whether text is encoded on the way out.
TEST(XMLiteEntities, Decoding)
{
    // A reference is replaced only when it is complete and known. An unknown name, a missing
    // semicolon or a number without valid digits stays as written. Hex takes either case of x: 4a
    // is 74, the letter J.
    const struct
    {
        const char* in;
        const char* out;
    } cases[] = {
        {"&lt;&#65;&#x42;&foo;", "<AB&foo;"},
        {"&amp x", "&amp x"},
        {"&#;", "&#;"},
        {"&#xZ;", "&#xZ;"},
        {"a&#X4a;b", "aJb"},
        {"&quot;&apos;&gt;&amp;", "\"'>&"},
        {"&#233;&#x20AC;&#x1F600;", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
        // Code points that cannot be encoded keep the reference as written.
        {"&#0;&#xD800;&#x110000;&#99999999999;", "&#0;&#xD800;&#x110000;&#99999999999;"},
        {"no reference", "no reference"},
        {"&", "&"},
        {"&#12", "&#12"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.out, str(XMLite::ref_to_entity(c.in))) << c.in;
        EXPECT_EQ(c.out, str(XMLite::ref_to_entity(&XMLite::default_entities(), u8(c.in)))) << c.in;
    }
}

TEST(XMLiteEntities, Encoding)
{
    EXPECT_EQ("a&lt;b&amp;&quot;&apos;&gt;", str(XMLite::entity_to_ref("a<b&\"'>")));
    const ZubDescStr plain = u8("plain text");
    const ZubDescStr same = XMLite::entity_to_ref(&XMLite::default_entities(), plain);
    EXPECT_EQ(plain.get_data(), same.get_data()); // unchanged text is shared, not copied
}

TEST(XMLitePrinter, TagFormsAndEscaping)
{
    XNode document;
    XNode* text = document.append_text(u8("a<b"));
    // With a null entity table the raw text comes out.
    EXPECT_EQ("a<b", str(text->get_text(XMLite::SPrintSettings{false, false, nullptr, 0})));
    EXPECT_EQ("a&lt;b", compact(document, true));

    XNode empty;
    empty.name = u8("name");
    EXPECT_EQ("<name/>", compact(empty));
    empty.set_attribute(u8("a"), u8("1"));
    // The first attribute brings a space before the closing slash or bracket; a tag without
    // attributes has none.
    EXPECT_EQ("<name a=\"1\" />", compact(empty));
    empty.append_element(u8("c"));
    EXPECT_EQ("<name a=\"1\" ><c/></name>", compact(empty));
    EXPECT_EQ("<c/>", compact(empty, true));

    XNode quoted;
    quoted.name = u8("q<"); // names are never encoded
    quoted.set_attribute(u8("v"), u8("say \"hi\" & 'bye'"));
    EXPECT_EQ("<q< v=\"say &quot;hi&quot; &amp; &apos;bye&apos;\" />", compact(quoted));
}

TEST(XMLitePrinter, LineBreaksIndentOneTabPerLevel)
{
    auto p = parse("<a><b><c/>t</b></a>");
    XMLite::SPrintSettings settings = XMLite::default_print_settings();
    ASSERT_TRUE(settings.line_breaks);
    EXPECT_EQ("\r\n\r\n<a>\r\n\t<b>\r\n\t\t<c/>\r\n\t\tt\r\n\t</b>\r\n</a>\r\n",
              str(p->document->get_xml(settings)));
    // The depth must be back at 0, so that a second print with the same settings is not indented
    // further.
    EXPECT_EQ(0, settings.depth);
    EXPECT_EQ("<a><b><c/>t</b></a>", compact(*p->document));
}

TEST(XMLitePrinter, NodeTextConcatenatesDescendants)
{
    auto p = parse("<a>x<b>&lt;y</b><!-- c --><?pi?>z</a>");
    const XMLite::SPrintSettings plain{false, false, &XMLite::default_entities(), 0};
    // The comment and the processing instruction add nothing: x, the decoded <y and z remain.
    EXPECT_EQ("x<yz", str(p->document->child_at(0)->get_text(plain)));
    EXPECT_EQ("x&lt;yz", str(p->document->child_at(0)->get_text(XMLite::default_print_settings())));
}

TEST(XMLitePrinter, WritesToAByteStream)
{
    auto p = parse("<a k=\"v\" >text</a>");
    ZubByteStream stream;
    ZubByteStreamIter out(&stream);
    XMLite::SPrintSettings settings = XMLite::default_print_settings();
    settings.line_breaks = false;
    p->document->write_xml(out, settings);
    std::uint64_t length = 0;
    ASSERT_TRUE(stream.get_length(length));
    std::string bytes(length, '\0');
    ASSERT_TRUE(stream.read(0, bytes.data(), length));
    // The input already has the printed form, with its space before the bracket, so the bytes can
    // equal the source.
    EXPECT_EQ(p->text, bytes);
}
