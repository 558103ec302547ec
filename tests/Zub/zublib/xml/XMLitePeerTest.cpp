// The model against real XML readers: xmllint accepts what we print, python's ElementTree
// reads the same elements, attributes and texts from the input and from our output, and
// python's html.unescape decodes references as we do.
#include "tests/Zub/zublib/xml/XmlTestSupport.h"
#include "tests/support/TempFile.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>

using namespace vindle_test;
using XMLite::XNode;

namespace
{
// One line per element in document order: tag, attributes in order, text and tail.
const char* const ET_DUMP = "python3 -c 'import sys, xml.etree.ElementTree as E\n"
                            "for e in E.parse(sys.argv[1]).getroot().iter():\n"
                            "    print(repr((e.tag, list(e.attrib.items()), e.text, e.tail)))' ";

std::string our_elements(const XNode& node)
{
    std::string out;
    if (node.is_element() && !node.name.is_empty())
    {
        out += str(node.name);
        for (auto it = node.attributes.Begin(); it != node.attributes.End(); ++it)
            out += " " + str((*it)->name) + "=" + str((*it)->value);
        out += "\n";
    }
    for (auto it = node.children.Begin(); it != node.children.End(); ++it)
        out += our_elements(**it);
    return out;
}

const char* const ET_ELEMENTS =
    "python3 -c 'import sys, xml.etree.ElementTree as E\n"
    "for e in E.parse(sys.argv[1]).getroot().iter():\n"
    "    print(\" \".join([e.tag] + [k + \"=\" + v for k, v in e.attrib.items()]))' ";
} // namespace

TEST(XMLitePeer, XmllintAndElementTreeReadWhatWePrint)
{
    const char* inputs[] = {
        "<r/>",
        "<r a=\"1\" b='two words'>text</r>",
        "<r>\n  <item id=\"1\">one</item>\n  <item id=\"2\"/>\n</r>",
        "<r q=\"&quot;&apos;&lt;&gt;&amp;\">&lt;tag&gt; &amp; &#65;&#x42; &#233;</r>",
        "<r><a><b><c>deep</c></b>tail b</a>tail a</r>",
        "<?xml version=\"1.0\" ?><doc x='&#x20AC;'>caf\xC3\xA9 \xE2\x82\xAC</doc>",
        "<r a=\"&lt;\" b=\"x y\">\tTab\r\nand CR LF</r>",
    };
    for (const char* input : inputs)
    {
        auto p = parse(input);
        ASSERT_FALSE(p->settings.error_occurred) << input;
        const std::string printed = compact(*p->document);
        TempFile original(input);
        TempFile ours(printed);
        int status = -1;
        run_command("xmllint --noout " + ours.path + " 2>&1", &status);
        EXPECT_EQ(0, status) << printed;
        EXPECT_EQ(run(ET_DUMP + original.path), run(ET_DUMP + ours.path)) << input << "\n"
                                                                          << printed;
        EXPECT_EQ(run(ET_ELEMENTS + original.path) + "\n", our_elements(*p->document)) << input;
    }
}

TEST(XMLitePeer, ReferenceDecodingMatchesHtmlUnescape)
{
    const char* inputs[] = {
        "&lt;&gt;&amp;&quot;&apos;",
        "&#65;&#066;&#x43;&#X44;",
        "&#233;&#x20AC;&#128512;&#x10FFFD;",
        "mixed &amp; text &#x41; end",
        "&#x7E;&#1114109;",
    };
    for (const char* input : inputs)
    {
        const std::string expected = run("python3 -c 'import sys, html; "
                                         "sys.stdout.buffer.write(html.unescape(sys.argv[1])."
                                         "encode(\"utf-8\", \"surrogatepass\"))' " +
                                         shell_quoted(input));
        EXPECT_EQ(expected, str(XMLite::ref_to_entity(input))) << input;
    }
}
