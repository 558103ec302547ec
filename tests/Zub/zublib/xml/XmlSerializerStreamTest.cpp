// Streamed output: what goes out when, bounded memory, equality with the printed document,
// and xmllint on the streamed files.
#include "Zub/zublib/xml/XmlSerializer.h"
#include "tests/Zub/zublib/xml/XmlTestSupport.h"
#include "tests/support/TempFile.h"
#include "tests/support/TestProcess.h"

#include <functional>
#include <gtest/gtest.h>

using namespace vindle_test;
using Element = XmlSerializer::Element;

namespace
{
// Covers XmlSerializer when it writes to a stream while the document is still being built.
// Elements added under the innermost open element join a stack; starting one commits its tag and
// attributes, and closing it writes the rest and drops it from memory. What cannot go out yet,
// because something before it is unfinished, waits in the tree. The tests look at the bytes
// between single steps, then compare whole streams with the printed document and have xmllint read
// them.
const std::string BOM = "\xEF\xBB\xBF";
const std::string DECLARATION = "<?xml version=\"1.0\" ?>";

// A serializer streaming into a memory stream, and the bytes written so far.
struct Streamed
{
    // The order of these members matters: position points at stream and xml writes through
    // position, so each is built after, and destroyed before, what it depends on.
    ZubByteStream stream;
    ZubByteStreamIter position{&stream};
    XmlSerializer xml;
    explicit Streamed(bool declaration) { EXPECT_EQ(0, xml.StreamOutputTo(position, declaration)); }
    std::string bytes()
    {
        // The serializer moves this position as it writes, so it equals the number of bytes sent
        // so far.
        const std::uint64_t length = position.get_position();
        std::string out(length, '\0');
        if (length)
        {
            EXPECT_TRUE(stream.read(0, out.data(), length));
        }
        return out;
    }
};

// Counts the node itself and everything below it, so an empty document gives 1.
int count_nodes(const XMLite::XNode* n)
{
    int count = 1;
    for (auto it = n->children.Begin(); it != n->children.End(); ++it)
        count += count_nodes(*it);
    return count;
}
} // namespace

TEST(XmlSerializerStream, DeclarationElementAndChild)
{
    Streamed s(true);
    EXPECT_EQ(BOM + DECLARATION, s.bytes());
    Element configuration = nullptr, a = nullptr;
    s.xml.AddElement(nullptr, u8("configuration"), configuration);
    s.xml.SetAttribute(configuration, u8("version"), u8("6"));
    s.xml.AddElement(configuration, u8("a"), a);
    s.xml.CloseElement(a);
    EXPECT_EQ(BOM + DECLARATION, s.bytes()); // "configuration" was never started
    s.xml.CloseElement(configuration);
    EXPECT_EQ(BOM + DECLARATION + "<configuration version=\"6\" ><a/></configuration>", s.bytes());
    EXPECT_EQ(0, s.xml.child_count());
    EXPECT_EQ(0u, s.xml.open_element_count());
}

TEST(XmlSerializerStream, StartedListWritesEachItemAtOnce)
{
    Streamed s(false);
    Element list = nullptr;
    s.xml.AddElement(nullptr, u8("list"), list);
    s.xml.WriteElementStart(list);
    // The start writes the name and the attributes but leaves the bracket off, since the element
    // may yet turn out empty and end in a slash.
    EXPECT_EQ("<list", s.bytes());
    s.xml.SetAttribute(list, u8("late"), u8("x")); // after the start: not written
    for (int i = 1; i <= 3; ++i)
    {
        Element item = nullptr;
        s.xml.AddElement(list, u8("item"), item);
        s.xml.SetAttribute(item, u8("n"), u8(std::to_string(i)));
        if (i == 1)
        {
            // The item is still open, so nothing of it is out and the list still lacks its
            // bracket. Closing the item writes both.
            EXPECT_EQ("<list", s.bytes());
        }
        s.xml.CloseElement(item);
        // A written item is removed from its parent, which keeps a long list from growing in
        // memory.
        EXPECT_EQ(0, list->child_count());
    }
    EXPECT_EQ("<list><item n=\"1\" /><item n=\"2\" /><item n=\"3\" />", s.bytes());
    s.xml.CloseElement(list);
    EXPECT_EQ("<list><item n=\"1\" /><item n=\"2\" /><item n=\"3\" /></list>", s.bytes());
    EXPECT_EQ(0, s.xml.child_count());
}

TEST(XmlSerializerStream, OpeningWritesTheBracketAndEmptyElementsCloseShort)
{
    Streamed s(false);
    Element root = nullptr, empty = nullptr, with = nullptr;
    s.xml.AddElement(nullptr, u8("root"), root);
    // In contrast to the start alone, this writes the bracket at once, so the element can no
    // longer close in the short form.
    s.xml.WriteElementOpening(root);
    EXPECT_EQ("<root>", s.bytes());
    s.xml.AddElement(root, u8("empty"), empty);
    s.xml.CloseElement(empty);
    s.xml.AddElement(root, u8("with"), with);
    s.xml.SetAttribute(with, u8("a"), u8("1"));
    s.xml.CloseElement(with);
    s.xml.AddText(root, u8("a<b"));
    s.xml.CloseElement(nullptr); // the document: everything still held goes out
    EXPECT_EQ("<root><empty/><with a=\"1\" />a&lt;b</root>", s.bytes());
    EXPECT_EQ(0, s.xml.child_count());
}

TEST(XmlSerializerStream, ClosingAnElementOffTheStackOnlyMarksIt)
{
    Streamed s(false);
    Element r = nullptr, a = nullptr, b = nullptr;
    s.xml.AddElement(nullptr, u8("r"), r);
    s.xml.WriteElementStart(r);
    s.xml.AddElement(r, u8("a"), a); // innermost now
    s.xml.AddElement(r, u8("b"), b); // r is not innermost: b is not pushed
    s.xml.CloseElement(b);
    EXPECT_EQ(std::uint32_t(XMLite::flag_closed), b->flags & XMLite::flag_closed);
    // b is complete, but a stands before it and is still open. Writing b now would put it out of
    // order.
    EXPECT_EQ("<r", s.bytes());
    // The two entries are r and a.
    EXPECT_EQ(2u, s.xml.open_element_count());
    // Closing "a" writes it, then its entry moves on to "b", which is closed and goes out
    // with "r".
    s.xml.CloseElement(a);
    EXPECT_EQ("<r><a/>", s.bytes());
    s.xml.CloseElement(r);
    EXPECT_EQ("<r><a/><b/></r>", s.bytes());
}

TEST(XmlSerializerStream, ClosingAnElementWritesItsOpenDescendants)
{
    Streamed s(false);
    Element r = nullptr, a = nullptr, b = nullptr;
    s.xml.AddElement(nullptr, u8("r"), r);
    s.xml.WriteElementStart(r);
    s.xml.AddElement(r, u8("a"), a);
    s.xml.WriteElementStart(a);
    s.xml.AddElement(a, u8("b"), b);
    s.xml.WriteElementStart(b);
    EXPECT_EQ(3u, s.xml.open_element_count());
    // Closing the outermost element finishes those inside it first, innermost to outermost. b was
    // started but got no content, so it still ends in the short form.
    s.xml.CloseElement(r);
    EXPECT_EQ("<r><a><b/></a></r>", s.bytes());
    EXPECT_EQ(0u, s.xml.open_element_count());
    EXPECT_EQ(0, s.xml.child_count());
}

TEST(XmlSerializerStream, ClearWhileStreamingForgetsTheOpenElements)
{
    Streamed s(false);
    Element a = nullptr, b = nullptr;
    s.xml.AddElement(nullptr, u8("a"), a);
    EXPECT_EQ(1u, s.xml.open_element_count());
    // The nodes are gone after this, so entries left on the stack would refer to elements that are
    // no longer in the document. With the stack empty, b is written as a fresh first element.
    s.xml.Clear(false);
    EXPECT_EQ(0u, s.xml.open_element_count());
    s.xml.AddElement(nullptr, u8("b"), b);
    s.xml.CloseElement(b);
    EXPECT_EQ("<b/>", s.bytes());
}

TEST(XmlSerializerStream, SecondStreamAndAlternativeModeAreRefused)
{
    Streamed s(false);
    ZubByteStream other;
    EXPECT_EQ(1002, s.xml.StreamOutputTo(other, false, false, 0));
    XmlSerializer fresh;
    EXPECT_EQ(1002, fresh.StreamOutputTo(other, true, true, 0));
    // The refused call must not leave the serializer half switched over; the next call can then
    // succeed on the same object.
    EXPECT_FALSE(fresh.is_streaming());
    EXPECT_EQ(0, fresh.StreamOutputTo(other, false, true, 5));
    // The position is counted from the start of the stream: the 5 passed in, 3 bytes of byte order
    // mark and the declaration.
    EXPECT_EQ(5u + 3u + DECLARATION.size(), fresh.GetOutputPosition());
}

namespace
{
// Builds a document through the saver operations, closing every element; `start` decides
// which elements are announced first.
using Builder = std::function<void(XmlSerializer&)>;

void element(XmlSerializer& xml, Element parent, const char* name, bool start,
             const std::function<void(Element)>& body)
{
    Element e = nullptr;
    xml.AddElement(parent, u8(name), e);
    // The body runs before the start because attributes set after it would not be written.
    // Children added by the body are therefore already closed when their parent is announced.
    body(e);
    if (start)
        xml.WriteElementStart(e);
    xml.CloseElement(e);
}
} // namespace

TEST(XmlSerializerStream, StreamedEqualsPrinted)
{
    const Builder builders[] = {
        [](XmlSerializer& xml) { element(xml, nullptr, "a", false, [](Element) {}); },
        [](XmlSerializer& xml)
        {
            element(xml, nullptr, "r", false,
                    [&](Element r)
                    {
                        xml.SetAttribute(r, u8("q"), u8("\"'<>&"));
                        xml.AddText(r, u8("text & more"));
                        element(xml, r, "c", false,
                                [&](Element c) { xml.SetAttribute(c, u8("k"), u8("v")); });
                        xml.AddText(r, u8("tail"));
                    });
        },
        [](XmlSerializer& xml)
        {
            // Written out by hand, because r has to be started before its items are added; the
            // helper would start it only after its body. This way each item can go out as soon as
            // it closes.
            Element r = nullptr;
            xml.AddElement(nullptr, u8("r"), r);
            xml.SetAttribute(r, u8("version"), u8("6"));
            xml.WriteElementStart(r);
            for (int i = 0; i < 3; ++i)
                element(xml, r, "item", true,
                        [&](Element item)
                        {
                            xml.SetAttribute(item, u8("i"), u8(std::to_string(i)));
                            element(xml, item, "sub", false,
                                    [&](Element sub) { xml.AddText(sub, u8("x")); });
                        });
            xml.CloseElement(r);
        },
        [](XmlSerializer& xml)
        {
            element(xml, nullptr, "deep", true,
                    [&](Element a)
                    {
                        element(xml, a, "b", true,
                                [&](Element b) {
                                    element(xml, b, "c", false,
                                            [&](Element c) { xml.AddText(c, u8("é€")); });
                                });
                    });
        },
    };
    for (std::size_t i = 0; i < std::size(builders); ++i)
    {
        XmlSerializer printed;
        // Puts the declaration into the printed document, to match the one the stream writes. The
        // byte order mark is not part of GetXML and is added separately.
        printed.Clear(true);
        builders[i](printed);
        const std::string expected = BOM + str(printed.GetXML());

        Streamed s(true);
        builders[i](s.xml);
        // The builders have closed their elements already, so closing the document must not add
        // any bytes.
        s.xml.CloseElement(nullptr);
        const std::string streamed = s.bytes();
        EXPECT_EQ(expected, streamed) << i;

        TempFile file(streamed);
        // Starts at -1, so a command that never sets the status fails the check.
        int status = -1;
        run_command("xmllint --noout " + file.path + " 2>&1", &status);
        EXPECT_EQ(0, status) << streamed;
        // The 17 characters are the eight-digit offset, a colon, a space and the three mark bytes
        // as xxd groups them.
        EXPECT_EQ("00000000: efbb bf", run("xxd -l 3 " + file.path).substr(0, 17)) << i;
    }
}

TEST(XmlSerializerStream, MemoryStaysBoundedWhileStreaming)
{
    Streamed s(true);
    Element configuration = nullptr, list = nullptr;
    s.xml.AddElement(nullptr, u8("configuration"), configuration);
    s.xml.WriteElementStart(configuration);
    s.xml.AddElement(configuration, u8("list"), list);
    s.xml.WriteElementStart(list);
    int most = 0;
    for (int i = 0; i < 10000; ++i)
    {
        Element item = nullptr;
        s.xml.AddElement(list, u8("item"), item);
        s.xml.SetAttribute(item, u8("n"), u8(std::to_string(i)));
        // Measured while the item is still open, which is the peak. If closed items stayed in the
        // tree, the last count would be 10003 instead of 4.
        most = std::max(most, count_nodes(&s.xml));
        s.xml.CloseElement(item);
    }
    s.xml.CloseElement(list);
    s.xml.CloseElement(configuration);
    // The document node, the two open elements and the item being built.
    EXPECT_EQ(4, most);
    const std::string bytes = s.bytes();
    // The end of the stream shows that the last items arrived in order and that both open elements
    // were closed, inner before outer.
    EXPECT_TRUE(bytes.ends_with("<item n=\"9998\" /><item n=\"9999\" /></list></configuration>"));
    TempFile file(bytes);
    int status = -1;
    run_command("xmllint --noout " + file.path + " 2>&1", &status);
    EXPECT_EQ(0, status);
}
