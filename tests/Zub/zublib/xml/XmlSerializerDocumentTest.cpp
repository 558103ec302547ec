// XmlSerializer documents, elements, paths and queries.
#include "Zub/zublib/xml/XmlSerializer.h"
#include "tests/Zub/zublib/xml/XmlTestSupport.h"

#include <gtest/gtest.h>

using namespace vindle_test;
using Element = XmlSerializer::Element;

namespace
{
// Exercises XmlSerializer as a document held in memory: parsing, looking up children, moving and
// copying nodes, resolving paths and running queries. Calls return a code, and the tests treat 0
// as success. On a failure the details wait in the thread's error description, which the two
// pending helpers read, so they must be called before another failure replaces it. Most results
// are checked by printing the tree again, which also shows that a refused call changed nothing.
std::string pending_item()
{
    return str(ZubError::get_thread_description().item);
}
std::uint32_t pending_sub_code()
{
    return ZubError::get_thread_description().sub_code;
}
// Returns a marker for a missing attribute, so a test can tell it from one that is present but
// empty.
std::string attr(XmlSerializer& xml, Element e, const char* name)
{
    ZubDescStr value;
    return xml.GetAttribute(e, u8(name), value) == 0 ? str(value) : "<absent>";
}
} // namespace

TEST(XmlSerializerDocument, ParseClearAndPrint)
{
    XmlSerializer xml;
    EXPECT_EQ(1039, xml.Parse(ZubDescStr()));
    EXPECT_EQ(1117, xml.Parse(u8("<a></b>")));
    // A failed parse keeps the nodes it had built before the fault, so the unclosed a is still in
    // the document and shows up in the prints below.
    EXPECT_EQ("<a/>", str(xml.GetXML()));
    EXPECT_EQ("", str(ZubError::get_thread_description().message)); // no observer, no text
    XMLite::ParsingDump observer;
    EXPECT_EQ(1117, xml.Parse(u8("<c></d>"), &observer));
    // The position counts from 0 and points at the start of the faulty tag: <c> takes up 0 to 2,
    // so </d> begins at 3.
    EXPECT_EQ("closing tag encountered does not match open tag c at position:3",
              str(ZubError::get_thread_description().message));
    // A second parse appends after the nodes already held.
    EXPECT_EQ(0, xml.Parse(u8("<e k=\"&lt;\"/>")));
    EXPECT_EQ("<a/><c/><e k=\"&lt;\" />", str(xml.GetXML()));

    // Hostile nesting ends with the depth fault, reported as 1117.
    std::string deep;
    for (int i = 0; i < 10000; ++i)
        deep += "<d>";
    XmlSerializer nested;
    EXPECT_EQ(1117, nested.Parse(u8(deep), &observer));
    // Each <d> is three characters long, so after MAX_NESTING accepted tags the refused one starts
    // at three times that number.
    EXPECT_EQ("nesting too deep for d at position:" + std::to_string(3 * XMLite::MAX_NESTING),
              str(ZubError::get_thread_description().message));

    // Clear(true) leaves a document that starts with the XML declaration, while Clear(false)
    // leaves it entirely empty.
    EXPECT_EQ(0, xml.Clear(true));
    Element root = nullptr;
    xml.AddElement(nullptr, u8("root"), root);
    EXPECT_EQ("<?xml version=\"1.0\" ?><root/>", str(xml.GetXML()));
    xml.Clear(false);
    EXPECT_EQ("", str(xml.GetXML()));
}

TEST(XmlSerializerDocument, ElementsByNameAndCursor)
{
    XmlSerializer xml;
    // The output starts as a non-null dummy, so the null check proves that the call wrote to it.
    // An empty name means the parent itself: null for the document here, and r further down.
    Element out = reinterpret_cast<Element>(1);
    EXPECT_EQ(0, xml.GetElement(nullptr, ZubDescStr(), out));
    EXPECT_EQ(nullptr, out);
    EXPECT_EQ(0, xml.CreateElement(nullptr, ZubDescStr(), out));
    EXPECT_EQ(nullptr, out);
    Element r = nullptr, first = nullptr, second = nullptr;
    xml.AddElement(nullptr, u8("r"), r);
    EXPECT_EQ(0, xml.CreateElement(r, ZubDescStr(), out));
    EXPECT_EQ(r, out);
    xml.AddElement(r, u8("x"), first);
    xml.AddText(r, u8("text"));
    xml.AddElement(r, u8("x"), second);
    EXPECT_NE(first, second);
    // A null cursor starts at the first child, and each call goes on behind the previous match.
    // The text between the two x elements is passed over, and the third call finds nothing more.
    XmlSerializer::Cursor cursor = nullptr;
    EXPECT_EQ(0, xml.FindElement(r, u8("x"), out, &cursor));
    EXPECT_EQ(first, out);
    EXPECT_EQ(0, xml.FindElement(r, u8("x"), out, &cursor));
    EXPECT_EQ(second, out);
    EXPECT_EQ(1116, xml.FindElement(r, u8("x"), out, &cursor));
    // Sub-code 2 goes with a missing element and the item holds its name; the Paths test shows
    // sub-code 1 for a missing attribute.
    EXPECT_EQ(2u, pending_sub_code());
    EXPECT_EQ("x", pending_item());
    // Without a cursor the search begins at the front again, so the first x is returned.
    EXPECT_EQ(0, xml.GetElement(r, u8("x"), out));
    EXPECT_EQ(first, out);

    cursor = nullptr;
    EXPECT_EQ(0, xml.FindNextChildElement(r, false, out, cursor));
    EXPECT_EQ(first, out);
    EXPECT_EQ(0, xml.FindNextChildElement(r, false, out, cursor));
    EXPECT_EQ(second, out);
    EXPECT_EQ(1116, xml.FindNextChildElement(r, false, out, cursor));

    ZubDescStr text;
    xml.GetElementText(r, text);
    EXPECT_EQ("text", str(text));
    EXPECT_EQ("x", str(xml.GetNodeName(first)));
    EXPECT_EQ("", str(xml.GetNodeName(r->child_at(1))));
    // This changes the node itself, not its content: the second x loses its tag and prints as the
    // bare text a&lt;b.
    xml.SetNodeText(second, u8("a<b"));
    EXPECT_EQ("<r><x/>texta&lt;b</r>", str(xml.GetXML(r, false)));
    // With true the tag of r is left out and only its content is printed.
    EXPECT_EQ("<x/>texta&lt;b", str(xml.GetXML(r, true)));

    EXPECT_EQ(1116, xml.RemoveAttribute(r, u8("k")));
    xml.SetAttribute(r, u8("k"), u8("v"));
    EXPECT_EQ("v", attr(xml, r, "k"));
    EXPECT_EQ(0, xml.RemoveAttribute(r, u8("k")));
    EXPECT_EQ("<absent>", attr(xml, r, "k"));
}

TEST(XmlSerializerDocument, RemoveMoveAndCopy)
{
    XmlSerializer xml;
    ASSERT_EQ(0, xml.Parse(u8("<r><a/><b><c/></b><d/></r>")));
    Element r = nullptr, a = nullptr, b = nullptr, d = nullptr, out = nullptr;
    xml.GetElement(nullptr, u8("r"), r);
    xml.GetElement(r, u8("a"), a);
    xml.GetElement(r, u8("b"), b);
    xml.GetElement(r, u8("d"), d);
    // The end mark means "append". It is a value of its own, because null as the position is
    // refused below.
    const Element end = XmlSerializer::element_end();

    EXPECT_EQ(1003, xml.RemoveElement(nullptr, false));
    EXPECT_EQ(1003, xml.MoveElement(r, nullptr, end));
    EXPECT_EQ(1003, xml.MoveElement(r, a, b->child_at(0))); // not a child of r
    EXPECT_EQ(1003, xml.MoveElement(r, a, nullptr));
    EXPECT_EQ(1003, xml.CopyElement(nullptr, r, end, true, out));
    EXPECT_EQ(end, out);
    // Reset, since the refused copy above already left the end mark here; otherwise the next check
    // would pass even if the second call wrote nothing.
    out = nullptr;
    EXPECT_EQ(1003, xml.CopyElement(a, r, b->child_at(0), true, out));
    EXPECT_EQ(end, out);

    EXPECT_EQ(0, xml.MoveElement(r, a, end));
    EXPECT_EQ("<r><b><c/></b><d/><a/></r>", str(xml.GetXML()));
    // Moving a node to the place it already has counts as success.
    EXPECT_EQ(0, xml.MoveElement(r, a, end)); // already there
    EXPECT_EQ(0, xml.MoveElement(r, a, b));
    EXPECT_EQ("<r><a/><b><c/></b><d/></r>", str(xml.GetXML()));
    // The first argument is the new parent, so d leaves r and becomes the last child of b.
    EXPECT_EQ(0, xml.MoveElement(b, d, end));
    EXPECT_EQ("<r><a/><b><c/><d/></b></r>", str(xml.GetXML()));
    // With true the copy takes the children along and goes in front of a. The later copy with
    // false takes the bare b, and its null parent puts it at document level.
    EXPECT_EQ(0, xml.CopyElement(b, r, a, true, out));
    EXPECT_EQ("<r><b><c/><d/></b><a/><b><c/><d/></b></r>", str(xml.GetXML()));
    EXPECT_EQ(r, out->parent);
    EXPECT_EQ(0, xml.CopyElement(b, nullptr, end, false, out));
    EXPECT_EQ("<r><b><c/><d/></b><a/><b><c/><d/></b></r><b/>", str(xml.GetXML()));
    // With true the children outlive their parent: c and d move up into the place of b, right
    // after a. The copy of b at the front keeps its own children.
    EXPECT_EQ(0, xml.RemoveElement(b, true));
    EXPECT_EQ("<r><b><c/><d/></b><a/><c/><d/></r><b/>", str(xml.GetXML()));
}

TEST(XmlSerializerDocument, MoveContentAndAttributes)
{
    XmlSerializer xml;
    ASSERT_EQ(0, xml.Parse(u8("<r><old k=\"1\"><x/>t</old><new z=\"0\"><y/></new></r>")));
    Element r = nullptr;
    xml.GetElement(nullptr, u8("r"), r);
    // The destination gives up what it had, so z and y are gone, and takes over the attributes and
    // children of old. The emptied source element disappears.
    EXPECT_EQ(0, xml.MoveContent(r, u8("old"), u8("new"), XmlSerializer::element_end()));
    EXPECT_EQ("<r><new k=\"1\" ><x/>t</new></r>", str(xml.GetXML()));
    // Only the attribute moves, under its new name m. The element moved is created for it, and new
    // stays behind with its children.
    EXPECT_EQ(0, xml.MoveAttribute(r, u8("new/@k"), u8("moved/@m"), XmlSerializer::element_end()));
    EXPECT_EQ("<r><new><x/>t</new><moved m=\"1\" /></r>", str(xml.GetXML()));
    // Both ends have to name an attribute; leaving it out on either side gives 1003.
    EXPECT_EQ(1003, xml.MoveAttribute(r, u8("new"), u8("moved/@m"), XmlSerializer::element_end()));
    EXPECT_EQ(1003, xml.MoveAttribute(r, u8("moved/@m"), u8("new"), XmlSerializer::element_end()));
    EXPECT_EQ(1116, xml.MoveContent(r, u8("missing"), u8("new"), XmlSerializer::element_end()));
}

// One end inside the other (existing, or to be created below the source, or reached
// back with ".." after a created step): 1003 and the document as it was; disjoint ends
// still move, a destination created elsewhere too.
TEST(XmlSerializerDocument, MoveContentRefusesEndsInsideEachOther)
{
    const std::string text = "<a k=\"1\"><b><c/></b><d/></a>";
    // A null result stands for an unchanged document. For a/b to x/../a the path would create x,
    // step back to the document and reach a, which contains b; the move is refused and no x may be
    // left behind. By contrast a/d/../e ends beside b, so e is created and receives c.
    const struct
    {
        const char* source;
        const char* destination;
        int code;
        const char* after;
    } cases[] = {
        {"a/b", "a", 1003, nullptr},
        {"a", "a/b", 1003, nullptr},
        {"a", "a/b/c", 1003, nullptr},
        {"a", "a/new", 1003, nullptr},
        {"a/b", "a/b/new/deeper", 1003, nullptr},
        {"a/b", "x/../a", 1003, nullptr},
        {"a", "a/new/../..", 1003, nullptr},
        {"a/b", "a/b/new/../..", 1003, nullptr},
        {"a", "a", 0, "<a k=\"1\" ><b><c/></b><d/></a>"},
        {"a/b", "a/d", 0, "<a k=\"1\" ><d><c/></d></a>"},
        {"a/b", "a/d/../e", 0, "<a k=\"1\" ><d/><e><c/></e></a>"},
        {"a/b", "z", 0, "<a k=\"1\" ><d/></a><z><c/></z>"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.source) + " to " + c.destination);
        XmlSerializer xml;
        ASSERT_EQ(0, xml.Parse(u8(text)));
        // Taken from a print and not from the text above, because printing adds a space before the
        // bracket of a tag with attributes.
        const std::string before = str(xml.GetXML());
        EXPECT_EQ(c.code,
                  xml.MoveContent(nullptr, u8(c.source), u8(c.destination), XmlSerializer::element_end()));
        EXPECT_EQ(c.after ? std::string(c.after) : before, str(xml.GetXML()));
    }
}

TEST(XmlSerializerDocument, Paths)
{
    XmlSerializer xml;
    Element out = nullptr;
    ZubDescStr attribute;
    // With true the path must exist already. Nothing is created, and the item names the first step
    // that failed.
    EXPECT_EQ(1116, xml.ResolvePath(nullptr, u8("a/b[@k='1']/@v"), true, out, attribute));
    EXPECT_EQ(2u, pending_sub_code());
    EXPECT_EQ("a", pending_item());
    // With false the missing steps are created, and the predicate is made true by setting k to 1
    // on the new b. The final @v is only handed back as a name; the print below shows that it is
    // not written.
    EXPECT_EQ(0, xml.ResolvePath(nullptr, u8("a/b[@k='1']/@v"), false, out, attribute));
    EXPECT_EQ("v", str(attribute));
    EXPECT_EQ("b", str(xml.GetNodeName(out)));
    EXPECT_EQ("<a><b k=\"1\" /></a>", str(xml.GetXML()));
    Element again = nullptr;
    EXPECT_EQ(0, xml.ResolvePath(nullptr, u8("a/b[@k='1']/@v"), false, again, attribute));
    EXPECT_EQ(out, again); // found, not created twice
    // Here b is found but has no v, so the failure is about an attribute and the sub-code is 1.
    EXPECT_EQ(1116, xml.ResolvePath(nullptr, u8("a/b/@v"), true, again, attribute));
    EXPECT_EQ(1u, pending_sub_code());
    EXPECT_EQ("v", pending_item());

    // Text behind a closed predicate is ignored, as in a/b[@k]x. Malformed steps give 1023, an
    // attribute before the last step gives 1035, and a step that matches nothing gives 1116. The
    // parent of the document counts as the last kind.
    const struct
    {
        const char* path;
        int code;
        const char* element;
        const char* attribute;
    } cases[] = {
        {"", 0, "", ""},
        {"a", 0, "a", ""},
        {"a/b[@k]x", 0, "b", ""},
        {"a/b[@k]", 0, "b", ""},
        {"a/b[@k='2']", 1116, "", ""},
        {"a/b/..", 0, "a", ""},
        {"a/./b", 0, "b", ""},
        {"a/*", 0, "b", ""},
        {"a@k", 1023, "", ""},
        {"a[k]", 1023, "", ""},
        {"a[@k=1]", 1023, "", ""},
        {"@v/b", 1035, "", ""},
        {"a//b", 1023, "", ""},
        {"a/", 1023, "", ""},
        {"..", 1116, "", ""},
    };
    for (const auto& c : cases)
    {
        // A non-null dummy again: the empty path has to reset it to null, which the comparison
        // below turns into an empty name.
        Element e = reinterpret_cast<Element>(1);
        ZubDescStr name;
        const int code = xml.ResolvePath(nullptr, u8(c.path), true, e, name);
        EXPECT_EQ(c.code, code) << c.path;
        if (code == 0)
        {
            EXPECT_EQ(c.element, e ? str(xml.GetNodeName(e)) : std::string()) << c.path;
            EXPECT_EQ(c.attribute, str(name)) << c.path;
        }
    }
    EXPECT_EQ(1116, xml.ResolvePath(nullptr, u8(".."), true, out, attribute));
    EXPECT_EQ(2u, pending_sub_code());
    EXPECT_EQ("..", pending_item());

    // A cursor walks the matches of a predicate step.
    ASSERT_EQ(0, xml.Parse(u8("<l><i k='1'/><i/><i k='2'/></l>")));
    Element l = nullptr;
    xml.GetElement(nullptr, u8("l"), l);
    XmlSerializer::Cursor cursor = nullptr;
    EXPECT_EQ(0, xml.ResolvePathStep(l, u8("i[@k]"), true, &cursor, out, attribute));
    EXPECT_EQ("1", attr(xml, out, "k"));
    EXPECT_EQ(0, xml.ResolvePathStep(l, u8("i[@k]"), true, &cursor, out, attribute));
    EXPECT_EQ("2", attr(xml, out, "k"));
    // The end mark is set together with the last match. A null cursor would start the walk over,
    // so the next call can report 1116 only because the two values differ.
    EXPECT_EQ(XmlSerializer::cursor_end(), cursor);
    EXPECT_EQ(1116, xml.ResolvePathStep(l, u8("i[@k]"), true, &cursor, out, attribute));
}

TEST(XmlSerializerDocument, Queries)
{
    XmlSerializer xml;
    ASSERT_EQ(0, xml.Parse(u8("<r><item id=\"1\"><item id=\"2\"/></item>t<item id=\"3\"/></r>")));
    // One list serves all queries, so each Query has to replace the earlier matches; otherwise the
    // ids would pile up from call to call.
    CZUBList<XmlSerializer::SQueryMatch> matches;
    auto ids = [&](const char* path)
    {
        std::string out;
        EXPECT_EQ(0, xml.Query(nullptr, u8(path), matches)) << path;
        for (auto it = matches.Begin(); it != matches.End(); ++it)
            out +=
                it->attribute.is_empty() ? attr(xml, it->element, "id") : "@" + str(it->attribute);
        return out;
    };
    // Matches come level by level and not in document order: items 1 and 3 are children of r, and
    // item 2 lies one level deeper, hence 132.
    EXPECT_EQ("132", ids("//item"));
    EXPECT_EQ("132", ids("/r//item"));
    EXPECT_EQ("13", ids("r/item"));
    EXPECT_EQ("2", ids("r/item/item"));
    EXPECT_EQ("@id@id@id", ids("//item/@id"));
    EXPECT_EQ("13", ids("r/*"));
    EXPECT_EQ("@id", ids("r/item[@id='3']/@*"));
    EXPECT_EQ("", ids("r/none"));
    EXPECT_EQ("3", ids("r/item[@id='3']/."));
    // An attribute can only be the last step. A wildcard in front of another step gives 1091, a
    // named attribute 1035.
    EXPECT_EQ(1091, xml.Query(nullptr, u8("r/@*/x"), matches));
    EXPECT_EQ(1035, xml.Query(nullptr, u8("r/@a/x"), matches));

    Element out = nullptr;
    ZubDescStr attribute;
    // The path selects an attribute, but the call offers no place for its name, so it is refused.
    // The next call passes one and succeeds.
    EXPECT_EQ(1023, xml.QueryFirst(nullptr, u8("//item/@id"), out));
    EXPECT_EQ(0, xml.QueryFirst(nullptr, u8("//item/@id"), out, &attribute));
    EXPECT_EQ("id", str(attribute));
    EXPECT_EQ("1", attr(xml, out, "id"));
    EXPECT_EQ(1116, xml.QueryFirst(nullptr, u8("//missing"), out));
    // A query that finds nothing reports sub-code 0 and the whole path, where ResolvePath names
    // the single step that failed.
    EXPECT_EQ(0u, pending_sub_code());
    EXPECT_EQ("//missing", pending_item());
    CZUBList<Element> elements;
    EXPECT_EQ(1023, xml.QueryElements(nullptr, u8("//@*"), elements));
    EXPECT_EQ(0, xml.QueryElements(nullptr, u8("//item"), elements));
    EXPECT_EQ(3, elements.Count());
}
