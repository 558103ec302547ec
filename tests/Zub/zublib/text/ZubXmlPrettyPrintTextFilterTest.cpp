// The XML pretty-printing filter: worked layouts (pretty printing, compacting, DOCTYPE,
// untouched elements), the packet and edition protocols, and a property over a corpus of XML
// files checked with xmllint and python3's xml.dom.minidom.
#include "Zub/zublib/text/ZubXmlPrettyPrintTextFilter.h"

#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/core/ZubError.h"
#include "tests/support/TestData.h"
#include "tests/support/TestProcess.h"
#include "tests/support/ZubTestText.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

using vindle_test::bytes_of;
using vindle_test::utf8;
using vindle_test::utf8_of;

// Drives the XML filter through its two pull interfaces and checks that both lead to the same
// text. A set of options builds a filter, the input is handed over, and requests answer 1039 until
// the end of file is set, then 0 for each result and 1 when nothing is left. One helper joins the
// packets and compares them with the output built in one go; another applies the edition
// operations to the original bytes. The tests use these helpers on literal layouts, look at single
// packets and operations, and finally run a corpus through both and through outside XML tools.
struct Options
{
    // False selects compacting, which removes the white space between elements and ends without a
    // line break.
    bool pretty = true;
    // False turns off both the detection of elements with meaningful white space and the tag list,
    // as the last case of the Compacting test shows.
    bool honour = true;
    // Drops only the tabs; line breaks are still written.
    bool no_indent = false;
    // Comma-separated element names, compared without trimming, so a space after a comma becomes
    // part of the name.
    std::string tags;
};

ZubXmlPrettyPrintTextFilter make_filter(const Options& o, ZubDescStr* untouched = nullptr)
{
    return ZubXmlPrettyPrintTextFilter(o.pretty, o.honour, o.no_indent, utf8(o.tags), untouched);
}

// The filtered text by packets (UTF-8 bytes of the packets' texts); checks that the packets
// end with 1 and agree with `build_output`.
std::string filtered_text(const ZubDescStr& xml, const Options& o = {},
                          std::string* untouched = nullptr)
{
    // Declared before the filter, which is given its address, so that it is destroyed after it.
    ZubDescStr untouched_text;
    ZubXmlPrettyPrintTextFilter filter(o.pretty, o.honour, o.no_indent, utf8(o.tags),
                                       untouched ? &untouched_text : nullptr);
    // A copy, because the filter empties the text it is handed and the caller's is const.
    ZubDescStr input = xml;
    ZubDescStr piece;
    // No packet can come before the end is known, even with the whole document handed over: an
    // element found late can change the layout of earlier ones of the same name.
    EXPECT_EQ(filter.get_next_packet(piece, input, nullptr, nullptr, nullptr, nullptr, nullptr),
              1039);
    EXPECT_TRUE(input.is_empty());
    filter.set_end_of_file();
    std::string result;
    int code = 0;
    while ((code = filter.get_next_packet(piece, input, nullptr, nullptr, nullptr, nullptr,
                                          nullptr)) == 0)
        result += bytes_of(piece);
    EXPECT_EQ(code, 1);
    // The indent choice is passed again here and must match the option given to the constructor,
    // or the two texts would differ in their tabs.
    EXPECT_EQ(result, bytes_of(filter.build_output(!o.no_indent)));
    // Copied after the packets have been drained, when detection is over.
    if (untouched)
        *untouched = utf8_of(untouched_text);
    return result;
}

std::string filtered(const std::string& xml, const Options& o = {},
                     std::string* untouched = nullptr)
{
    return filtered_text(utf8(xml), o, untouched);
}

// The input bytes with the edition operations applied in order (positions in units of
// `xml`'s encoding); fails the test on a code other than 0 and 1.
std::string edited(const ZubDescStr& xml, const Options& o)
{
    ZubXmlPrettyPrintTextFilter filter = make_filter(o);
    // Operations count in units of the encoding while the string below holds bytes, so UTF-16
    // positions are doubled. An empty text has nothing to scale and uses 1.
    const std::uint64_t unit = xml.is_empty() ? 1 : xml.get_unit_size();
    std::string text = bytes_of(xml);
    ZubDescStr input = xml;
    std::uint64_t start = 0, end = 0;
    std::int64_t difference = 0;
    ZubDescStr replacement;
    int code = filter.get_next_edition_operation(start, end, replacement, input, difference);
    EXPECT_EQ(code, 1039);
    filter.set_end_of_file();
    std::int64_t expected_difference = 0;
    while ((code = filter.get_next_edition_operation(start, end, replacement, input, difference)) ==
           0)
    {
        // The reported difference is the total length removed minus the total inserted by the
        // operations before this one, so it is 0 for the first.
        EXPECT_EQ(difference, expected_difference);
        // Start and end refer to the original text, and subtracting the difference moves them to
        // the partly edited one. In "<a>\n\t<b/></a>" the first operation turns two characters
        // into three, so the difference is -1 and the next position 9 becomes 10.
        text.replace((start - difference) * unit, (end - start) * unit, bytes_of(replacement));
        expected_difference += std::int64_t(end - start) - std::int64_t(replacement.get_length());
    }
    EXPECT_EQ(code, 1);
    return text;
}

std::string without_white_space(std::string text)
{
    // Only the four XML white space characters are removed, so what remains must survive filtering
    // unchanged and in order.
    text.erase(std::remove_if(text.begin(), text.end(),
                              [](char c)
                              { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }),
               text.end());
    return text;
}

TEST(ZubXmlPrettyPrintTextFilterTest, PrettyPrintingLayouts)
{
    struct Case
    {
        std::string input;
        Options options;
        std::string output;
    };
    Options no_indent;
    no_indent.no_indent = true;
    Options pre;
    pre.tags = "x,pre";
    Options spaced;
    // Splits into "x" and " pre", so the pre element is laid out like any other.
    spaced.tags = "x, pre";
    Options all;
    all.honour = false;
    // An element whose only content is a text or a comment stays on one line. Otherwise each child
    // gets its own line with one tab per open element, and a closing tag returns to the depth of
    // its opener: in the nested case d has two tabs and the closing c has one.
    const std::vector<Case> cases = {
        {"<a><b/></a>", {}, "<a>\r\n\t<b/>\r\n</a>\r\n"},
        {"<a><b/></a>", no_indent, "<a>\r\n<b/>\r\n</a>\r\n"},
        {"<a>text</a>", {}, "<a>text</a>\r\n"},
        {"<a></a>", {}, "<a></a>\r\n"},
        {"<a>\n</a>\n", {}, "<a></a>\r\n"},
        {"<a><!--c--></a>", {}, "<a><!--c--></a>\r\n"},
        {"<a><b>x</b><c><d/></c></a>",
         {},
         "<a>\r\n\t<b>x</b>\r\n\t<c>\r\n\t\t<d/>\r\n\t</c>\r\n</a>\r\n"},
        // Separators are CR LF and tabs whatever the input used.
        {"<a>\n    <b/>\n</a>", no_indent, "<a>\r\n<b/>\r\n</a>\r\n"},
        // An element of the tag list keeps its content and closing tag byte for byte.
        {"<r><pre>  a\n   <i>b</i> </pre><x> y </x></r>", pre,
         "<r>\r\n\t<pre>  a\n   <i>b</i> </pre>\r\n\t<x> y </x>\r\n</r>\r\n"},
        // " pre" is not "pre".
        {"<r><pre><i>a</i></pre></r>", pre, "<r>\r\n\t<pre><i>a</i></pre>\r\n</r>\r\n"},
        {"<r><pre><i>a</i></pre></r>", spaced,
         "<r>\r\n\t<pre>\r\n\t\t<i>a</i>\r\n\t</pre>\r\n</r>\r\n"},
        // Without honouring, nothing is detected: the text is trimmed.
        {"<p> x <b>y</b></p>", all, "<p>\r\n\tx\r\n\t<b>y</b>\r\n</p>\r\n"},
        // Mixed content laid out when its first text has no white space around it.
        {"<p>a<b>y</b> c</p>", {}, "<p>\r\n\ta\r\n\t<b>y</b>\r\n\tc\r\n</p>\r\n"},
        {"<r/>\n", {}, "<r/>\r\n"},
        // White space before the first markup gives no leading line break.
        {"\n  <r/>", {}, "<r/>\r\n"},
        {"   ", {}, "\r\n"},
    };
    // The filtered helper also checks packets against the built output, so each layout is
    // confirmed by both routes.
    for (const Case& c : cases)
        EXPECT_EQ(filtered(c.input, c.options), c.output) << c.input;
}

TEST(ZubXmlPrettyPrintTextFilterTest, Doctype)
{
    EXPECT_EQ(filtered("<!DOCTYPE r>\n<r><a/></r>"), "<!DOCTYPE r>\r\n<r>\r\n\t<a/>\r\n</r>\r\n");
    // The open bracket starts a level and "]>" ends it, which gives the entity declaration one tab
    // and the closer none.
    EXPECT_EQ(filtered("<!DOCTYPE r [<!ENTITY e \"x\">]>"),
              "<!DOCTYPE r [\r\n\t<!ENTITY e \"x\">\r\n]>\r\n");
    EXPECT_EQ(filtered("<!DOCTYPE r [\n  <!ENTITY e \"x\">\n]>\n<r>&e;</r>"),
              "<!DOCTYPE r [\r\n\t<!ENTITY e \"x\">\r\n]>\r\n<r>&e;</r>\r\n");
}

TEST(ZubXmlPrettyPrintTextFilterTest, DetectionOfUntouchedElements)
{
    // Indentation alone marks nothing: both layouts give the same output.
    EXPECT_EQ(filtered("<r>\n  <a/>\n</r>"), "<r>\r\n\t<a/>\r\n</r>\r\n");
    EXPECT_EQ(filtered("<r><a/></r>"), "<r>\r\n\t<a/>\r\n</r>\r\n");

    std::string untouched;
    // The spaces around x mark p as an element whose white space matters, so its whole content is
    // kept, the b element included. Only the final line break is added.
    EXPECT_EQ(filtered("<p> x <b>y</b></p>", {}, &untouched), "<p> x <b>y</b></p>\r\n");
    EXPECT_EQ(untouched, "p");

    // A detected name applies to every element of that name, also before the detection;
    // names are matched case-sensitively.
    EXPECT_EQ(filtered("<r><p><i>z</i></p><q> y </q><p> x </p><P><i>w</i></P></r>", {}, &untouched),
              "<r>\r\n\t<p><i>z</i></p>\r\n\t<q> y </q>\r\n\t<p> x </p>\r\n\t<P>\r\n\t\t<i>w</i>"
              "\r\n\t</P>\r\n</r>\r\n");
    // Compared as a set, so the test does not depend on the order in which names are reported.
    std::set<std::string> names;
    std::stringstream list(untouched);
    for (std::string name; std::getline(list, name, ',');)
        names.insert(name);
    EXPECT_EQ(names, (std::set<std::string>{"p", "q"}));

    // Tag-list names are not reported as detected.
    Options pre;
    pre.tags = "pre";
    EXPECT_EQ(filtered("<r><pre> a </pre></r>", pre, &untouched),
              "<r>\r\n\t<pre> a </pre>\r\n</r>\r\n");
    // The helper overwrites the string on each call, so the names from the call before cannot
    // linger here.
    EXPECT_EQ(untouched, "");
}

TEST(ZubXmlPrettyPrintTextFilterTest, Compacting)
{
    Options compact;
    compact.pretty = false;
    // Detection does not protect the spaces when compacting: the text is trimmed although
    // honouring is on. Only a name in the tag list keeps its content, as the case with "a" shows.
    EXPECT_EQ(filtered("<a> x </a>", compact), "<a>x</a>");
    EXPECT_EQ(filtered("<r>\n  <a> 1 </a>\n  <b/>\n</r>\n", compact), "<r><a>1</a><b/></r>");
    compact.tags = "a";
    EXPECT_EQ(filtered("<r>\n  <a> 1 <c> 2 </c></a>\n</r>", compact),
              "<r><a> 1 <c> 2 </c></a></r>");
    // With honouring off the listed name no longer protects anything, and the same element is
    // trimmed.
    compact.honour = false;
    EXPECT_EQ(filtered("<r>\n  <a> 1 </a>\n</r>", compact), "<r><a>1</a></r>");
}

TEST(ZubXmlPrettyPrintTextFilterTest, PacketProtocol)
{
    // An empty input gives no packet.
    ZubXmlPrettyPrintTextFilter empty = make_filter({});
    ZubDescStr input, output;
    EXPECT_EQ(empty.get_next_packet(output, input, nullptr, nullptr, nullptr, nullptr, nullptr),
              1039);
    empty.set_end_of_file();
    // An empty document ends at once, unlike one of blanks only, which still yields a line break.
    EXPECT_EQ(empty.get_next_packet(output, input, nullptr, nullptr, nullptr, nullptr, nullptr), 1);

    // Input given in pieces before the end is kept; 1039 until the end.
    ZubXmlPrettyPrintTextFilter filter = make_filter({});
    // Sets the position of the first input character, so the packet positions below count from
    // 1000.
    filter.reset_filtering_state(1000);
    input = utf8("<a>");
    EXPECT_EQ(filter.get_next_packet(output, input, nullptr, nullptr, nullptr, nullptr, nullptr),
              1039);
    EXPECT_TRUE(input.is_empty());
    // The second piece continues the first, and positions run on across the join: this space is at
    // 1003.
    input = utf8(" <b/></a>");
    EXPECT_EQ(filter.get_next_packet(output, input, nullptr, nullptr, nullptr, nullptr, nullptr),
              1039);
    filter.set_end_of_file();

    // Lines: "<a>", " " made empty, "<b/>", "</a>", and the final empty line: 5 lines, 11
    // packets.
    struct Packet
    {
        std::string text;
        std::uint64_t start, end;
        bool identical;
    };
    std::vector<Packet> packets;
    for (;;)
    {
        std::uint64_t start = 0, end = 0;
        // The flag starts true so that finding it false proves the call wrote it.
        bool identical = false, again = true, produced = false;
        const int code =
            filter.get_next_packet(output, input, &start, &end, &produced, &identical, &again);
        if (code == 1)
            break;
        ASSERT_EQ(code, 0);
        EXPECT_FALSE(again);
        packets.push_back({bytes_of(output), start, end, identical});
    }
    ASSERT_EQ(filter.get_line_count(), 5u);
    ASSERT_EQ(packets.size(), 11u);
    // Each line gives a separator packet and then a text packet, and one closing packet follows
    // the last line. The blank at 1003 produces nothing itself; the separator before "<b/>" takes
    // over its span 1003 to 1004 and replaces it. The spans join without gaps from 1000 to 1012,
    // which is what lets a caller rebuild the output from the source.
    const std::vector<Packet> expected = {
        {"", 1000, 1000, true},        {"", 1000, 1003, true}, // "<a>": text not produced
        {"", 1003, 1003, true},        {"", 1003, 1003, true}, // " " made empty
        {"\r\n\t", 1003, 1004, false}, {"", 1004, 1008, true}, // "<b/>"
        {"\r\n", 1008, 1008, false},   {"", 1008, 1012, true}, // "</a>"
        {"\r\n", 1012, 1012, false},   {"", 1012, 1012, true}, // final line
        {"", 1012, 1012, true},
    };
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(packets[i].text, expected[i].text) << i;
        EXPECT_EQ(packets[i].start, expected[i].start) << i;
        EXPECT_EQ(packets[i].end, expected[i].end) << i;
        EXPECT_EQ(packets[i].identical, expected[i].identical) << i;
    }

    // Asking without the identical flag produces the line's text.
    ZubXmlPrettyPrintTextFilter texts = make_filter({});
    input = utf8("<a/>");
    // With the end set before the first request, the input is taken and answered in the same call,
    // so 1039 never appears.
    texts.set_end_of_file();
    std::uint64_t start = 0, end = 0;
    // This first packet is the empty separator before the line; the element's text comes with the
    // second request.
    ASSERT_EQ(texts.get_next_packet(output, input, &start, &end, nullptr, nullptr, nullptr), 0);
    ASSERT_EQ(texts.get_next_packet(output, input, &start, &end, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(bytes_of(output), "<a/>");
}

TEST(ZubXmlPrettyPrintTextFilterTest, SeparatorsAlreadyInPlaceNeedNoEdition)
{
    const std::string pretty = "<a>\r\n\t<b>x</b>\r\n</a>\r\n";
    // Output that is fed back must come out unchanged, so filtering a second time has no effect.
    EXPECT_EQ(filtered(pretty), pretty);
    EXPECT_EQ(edited(utf8(pretty), {}), pretty);

    // No operation at all: the first request answers 1.
    ZubXmlPrettyPrintTextFilter filter = make_filter({});
    ZubDescStr input = utf8(pretty), replacement;
    filter.set_end_of_file();
    std::uint64_t start = 0, end = 0;
    std::int64_t difference = 0;
    EXPECT_EQ(filter.get_next_edition_operation(start, end, replacement, input, difference), 1);

    // "\n" where "\r\n\t" belongs is not identical.
    ZubXmlPrettyPrintTextFilter other = make_filter({});
    input = utf8("<a>\n\t<b/></a>");
    other.set_end_of_file();
    ASSERT_EQ(other.get_next_edition_operation(start, end, replacement, input, difference), 0);
    // The span covers the whole old separator, "\n\t" at 3 to 5, and not just the missing carriage
    // return.
    EXPECT_EQ(start, 3u);
    EXPECT_EQ(end, 5u);
    EXPECT_EQ(bytes_of(replacement), "\r\n\t");
    EXPECT_EQ(difference, 0);
    ASSERT_EQ(other.get_next_edition_operation(start, end, replacement, input, difference), 0);
    // An empty span is a pure insertion: no white space stands between "<b/>" and the closing tag,
    // so a line break goes in at 9, still counted in the original text.
    EXPECT_EQ(start, 9u);
    EXPECT_EQ(end, 9u);
    // Two characters were replaced by three, hence 2 - 3.
    EXPECT_EQ(difference, -1);
}

TEST(ZubXmlPrettyPrintTextFilterTest, Utf16InputKeepsItsEncoding)
{
    // The emoji takes two UTF-16 units but four UTF-8 bytes, so positions counted in the wrong
    // unit would cut the text in the wrong place.
    const std::string xml = "<r>\n  <a>é 😀</a>\n  <b> x <c/></b>\n</r>\n";
    const ZubDescStr wide = vindle_test::in(ZubEnc::utf16_le, xml);
    for (bool pretty : {true, false})
    {
        Options o;
        o.pretty = pretty;
        ZubXmlPrettyPrintTextFilter filter = make_filter(o);
        ZubDescStr input = wide, output;
        filter.set_end_of_file();
        // One request is enough to hand the input over; the full output can be built without
        // draining the remaining packets.
        ASSERT_EQ(
            filter.get_next_packet(output, input, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
        const ZubDescStr built = filter.build_output(true);
        EXPECT_EQ(built.get_encoding(), ZubEnc::utf16_le);
        EXPECT_EQ(utf8_of(built), filtered(xml, o));
        // Compares raw bytes, so the inserted separators must be in UTF-16 as well.
        EXPECT_EQ(edited(wide, o), bytes_of(built));
    }
}

// Over the corpus, in both modes, with and without a tag list: the edition operations
// rebuild the output, the non-white-space characters are kept in order, and xmllint and
// minidom (trimmed text nodes) agree that input and output are the same document.
TEST(ZubXmlPrettyPrintTextFilterTest, CorpusProperty)
{
    // Variant 0 keeps the defaults: pretty printing with detection and no tag list.
    std::vector<Options> variants(6);
    variants[1].tags = "pre,item,para";
    variants[2].no_indent = true;
    variants[3].honour = false;
    variants[4].pretty = false;
    variants[4].tags = "pre,title";
    variants[5].pretty = false;
    variants[5].honour = false;

    const std::filesystem::path corpus = vindle_test::data_path("xml-corpus");
    // The process number in the name keeps test runs at the same time from writing to one
    // another's files.
    const std::filesystem::path work =
        std::filesystem::temp_directory_path() / ("vindle-xml-corpus-" + std::to_string(getpid()));
    std::filesystem::create_directories(work);
    std::string pairs;
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus))
    {
        // Binary mode keeps carriage returns as they are in the file, which matters because
        // separators are compared byte for byte.
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string xml((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
        ++files;
        for (std::size_t v = 0; v < variants.size(); ++v)
        {
            SCOPED_TRACE(entry.path().filename().string() + " variant " + std::to_string(v));
            const std::string output = filtered(xml, variants[v]);
            // Ties the edition operations to the packets: both have to reach the same bytes from
            // the same source.
            EXPECT_EQ(edited(utf8(xml), variants[v]), output);
            EXPECT_EQ(without_white_space(output), without_white_space(xml));
            // The variant number keeps the outputs of one source apart, so a source named a.xml
            // gives a-0.xml to a-5.xml.
            const std::filesystem::path out =
                work / (entry.path().stem().string() + "-" + std::to_string(v) + ".xml");
            // The temporary stream closes at the end of the statement, so the file is complete
            // before another program reads it.
            std::ofstream(out, std::ios::binary) << output;
            pairs += entry.path().string() + "\t" + out.string() + "\n";
        }
    }
    // An empty or misplaced corpus would make the loop pass without checking anything.
    ASSERT_GE(files, 6);

    if (vindle_test::run_command("command -v xmllint").empty())
        GTEST_SKIP() << "xmllint is not installed";
    int status = -1;
    // The wildcards stay outside the quoted directories, since the shell would not expand them
    // inside quotes.
    const std::string lint = vindle_test::run_command(
        "xmllint --noout " + vindle_test::shell_quoted(corpus.string()) + "/*.xml " +
            vindle_test::shell_quoted(work.string()) + "/*.xml 2>&1",
        &status);
    EXPECT_EQ(status, 0) << lint;

    if (vindle_test::run_command("command -v python3").empty())
        GTEST_SKIP() << "python3 is not installed";
    const std::filesystem::path list = work / "pairs.txt";
    std::ofstream(list) << pairs;
    // Reduces each document to nested lists and compares those. Adjacent text nodes are merged,
    // then text is stripped and dropped if empty, because the filter may change white space around
    // it; attributes are sorted so their order does not count. Element names, comments and
    // processing instructions must match exactly.
    const std::string script = R"PY(
import sys
from xml.dom import minidom
def canon(node):
    out = []
    for c in node.childNodes:
        if c.nodeType in (c.TEXT_NODE, c.CDATA_SECTION_NODE):
            t = c.data.strip(' \t\r\n')
            if t:
                out.append(('t', t))
        elif c.nodeType == c.ELEMENT_NODE:
            out.append(('e', c.tagName, sorted(c.attributes.items()), canon(c)))
        elif c.nodeType == c.COMMENT_NODE:
            out.append(('c', c.data))
        elif c.nodeType == c.PROCESSING_INSTRUCTION_NODE:
            out.append(('p', c.target, c.data))
    return out
def tree(path):
    doc = minidom.parse(path)
    doc.normalize()
    return canon(doc)
bad = 0
for line in open(sys.argv[1]):
    a, b = line.rstrip('\n').split('\t')
    if tree(a) != tree(b):
        print('differ:', a, b)
        bad += 1
print('checked' if bad == 0 else 'failed')
)PY";
    // With -c, the path after the script arrives as sys.argv[1]. Each line of that file names a
    // source and one of its outputs, separated by a tab.
    const std::string result =
        vindle_test::run_command("python3 -c " + vindle_test::shell_quoted(script) + " " +
                                     vindle_test::shell_quoted(list.string()) + " 2>&1",
                                 &status);
    // The exact text is required, so a parse error in any document, which prints a traceback
    // instead, fails as well.
    EXPECT_EQ(result, "checked\n");
    std::filesystem::remove_all(work);
}

} // namespace
