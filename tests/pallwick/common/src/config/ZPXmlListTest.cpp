// Lists in XML: empty lists, lists written into their parent, skipped children, text, int,
// object and value items, and item failures; documents checked by xmllint and ElementTree.
#include "pallwick/common/src/config/ZPXmlList.h"
#include "pallwick/common/src/config/ZPXmlValues.h"
#include "tests/pallwick/common/src/config/ZPTestRecord.h"

#include <gtest/gtest.h>
#include <vector>

using namespace vindle_test;

namespace
{
// With blue at 7 and not 1, the saved text shows that the enumerator's number is written, not its
// position.
enum ETestColour
{
    red = 0,
    blue = 7
};

// Items are appended in the order given, so the list's order can be compared directly with the
// vector's.
template <class T>
CZUBList<T> list_of(const std::vector<T>& items)
{
    CZUBList<T> list;
    for (const T& item : items)
        list.AddTail(item);
    return list;
}

// Copying into standard strings lets one EXPECT_EQ check length, order and content together and
// print both sides when they differ.
std::vector<std::string> texts(const CZUBList<ZubDescStr>& list)
{
    std::vector<std::string> out;
    for (auto it = list.Begin(); it != list.End(); ++it)
        out.push_back(str(*it));
    return out;
}

// A null parent makes the lookup start at the document itself. If the lookup fails, the EXPECT_EQ
// records it and the caller still gets e, which starts out null. The element belongs to the given
// serializer and must be used with it.
XmlSerializer::Element root(XmlSerializer& xml, const char* name)
{
    XmlSerializer::Element e = nullptr;
    EXPECT_EQ(0, xml.GetElement(nullptr, u8(name), e));
    return e;
}
} // namespace

TEST(ZPXmlList, TextListLayoutAndRoundTrip)
{
    XmlSerializer xml;
    XmlSerializer::Element parent = nullptr;
    ASSERT_EQ(0, xml.CreateElement(nullptr, u8("mru"), parent));
    const CZUBList<ZubDescStr> list = list_of<ZubDescStr>({u8("a"), u8("b"), u8(""), u8("<&>")});
    ASSERT_EQ(0, SaveToXMLObject(xml, parent, u8("replace_mru"), list, 0, u8("item")));
    const std::string text = str(xml.GetXML());
    // Markup characters in an item are escaped. An empty text still gets its own item element, so
    // the number and the order of the items survive the round trip.
    EXPECT_EQ("<mru><replace_mru><item>a</item><item>b</item><item></item>"
              "<item>&lt;&amp;&gt;</item></replace_mru></mru>",
              text);
    EXPECT_EQ("mru\n  replace_mru\n    item \"a\"\n    item \"b\"\n    item\n    item \"<&>\"",
              peer_dump(text));

    CZUBList<ZubDescStr> back = list_of<ZubDescStr>({u8("old")});
    // The load runs on the tree that was just built, without parsing the text again. It replaces
    // the list's content, so "old" must be gone.
    ASSERT_EQ(0, LoadFromXMLObject(xml, parent, u8("replace_mru"), back, u8("item")));
    EXPECT_EQ((std::vector<std::string>{"a", "b", "", "<&>"}), texts(back));
}

TEST(ZPXmlList, EmptyListWritesNothingAndLoadsEmpty)
{
    XmlSerializer xml;
    XmlSerializer::Element parent = nullptr;
    ASSERT_EQ(0, xml.CreateElement(nullptr, u8("record"), parent));
    // Even in mode 1 an empty list leaves no "list" element behind, only the parent that was
    // created before.
    ASSERT_EQ(0, SaveToXMLObject(xml, parent, u8("list"), CZUBList<ZubDescStr>(), 1, u8("item")));
    EXPECT_EQ("<record/>", str(xml.GetXML()));
    CZUBList<ZubDescStr> back = list_of<ZubDescStr>({u8("x"), u8("y")});
    // The absent element stands for an empty list, so the load returns 0 and also removes the two
    // items that back held.
    EXPECT_EQ(0, LoadFromXMLObject(xml, parent, u8("list"), back, u8("item")));
    EXPECT_TRUE(back.is_empty());
}

// Under an empty list name the items are the parent's own children; other children are
// skipped on load, and order is document order.
TEST(ZPXmlList, EmptyListNameUsesTheParent)
{
    XmlSerializer xml;
    XmlSerializer::Element parent = nullptr;
    ASSERT_EQ(0, xml.CreateElement(nullptr, u8("lexer"), parent));
    ASSERT_EQ(0, SaveToXMLObject(xml, parent, ZubDescStr(), list_of<std::int32_t>({3, -4}), 0,
                                 u8("style")));
    EXPECT_EQ("lexer\n  style \"3\"\n  style \"-4\"", peer_dump(str(xml.GetXML())));

    XmlSerializer doc;
    // Only direct children named "style" count as items: "keywords" has another name, and the 8
    // sits one level deeper inside "other". That leaves 1, 2 and 3.
    ASSERT_EQ(0, doc.Parse(u8("<lexer><style>1</style><keywords>9</keywords><style>2</style>"
                              "<other><style>8</style></other><style>3</style></lexer>")));
    CZUBList<std::int32_t> back;
    ASSERT_EQ(0, LoadFromXMLObject(doc, root(doc, "lexer"), ZubDescStr(), back, u8("style")));
    std::vector<std::int32_t> values;
    for (auto it = back.Begin(); it != back.End(); ++it)
        values.push_back(*it);
    EXPECT_EQ((std::vector<std::int32_t>{1, 2, 3}), values);
}

TEST(ZPXmlList, IntAndEnumerationItems)
{
    XmlSerializer xml;
    // Enumerators are written as their numbers, 7 and 0, in list order and not sorted.
    ASSERT_EQ(0, SaveToXMLObject(xml, nullptr, u8("colours"), list_of<ETestColour>({blue, red}), 0,
                                 u8("item")));
    EXPECT_EQ("<colours><item>7</item><item>0</item></colours>", str(xml.GetXML()));
    CZUBList<ETestColour> back;
    ASSERT_EQ(0, LoadFromXMLObject(xml, nullptr, u8("colours"), back, u8("item")));
    ASSERT_EQ(2, back.Count());
    EXPECT_EQ(blue, *back.Begin());

    // Empty or non-numeric content: 1090, the items before stay.
    for (const char* bad : {"<item />", "<item>x1</item>"})
    {
        XmlSerializer doc;
        // The bad item stands between two good ones. The load stores 5, stops at the bad item and
        // does not reach 6. The count of 2 is made up of the 5 and the entry left by the failing
        // item.
        ASSERT_EQ(0, doc.Parse(u8(std::string("<l><item>5</item>") + bad + "<item>6</item></l>")));
        CZUBList<std::int32_t> ints;
        EXPECT_EQ(1090, LoadFromXMLObject(doc, nullptr, u8("l"), ints, u8("item"))) << bad;
        ASSERT_EQ(2, ints.Count()) << bad;
        EXPECT_EQ(5, *ints.Begin());
    }
}

TEST(ZPXmlList, ObjectItemsAndTheirFailures)
{
    CZUBList<ZPConfigurationObjectPtr> list;
    for (int i = 1; i <= 2; ++i)
    {
        // The counted pointer placed in the list keeps the record alive, so r must not be deleted
        // here.
        auto* r = new ZPTestRecord;
        r->value = i;
        list.AddTail(ZPConfigurationObjectPtr(r));
    }
    XmlSerializer xml;
    ASSERT_EQ(0, SaveToXMLObject(xml, nullptr, u8("objects"), list, 0, u8("item")));
    EXPECT_EQ("objects\n  item class=ZPTestRecord value=1 label=\n"
              "  item class=ZPTestRecord value=2 label=",
              peer_dump(str(xml.GetXML())));
    CZUBList<ZPConfigurationObjectPtr> back;
    ASSERT_EQ(0, LoadFromXMLObject(xml, nullptr, u8("objects"), back, u8("item")));
    ASSERT_EQ(2, back.Count());
    EXPECT_TRUE(**back.Last() == **list.Last());

    // An item whose own load reports an absent member (1116) fails the list with 1090;
    // the items before it and the failing one stay.
    XmlSerializer doc;
    // The second item has no "value". ZPTestRecord reads "label" before "value", so "x" is already
    // stored when the missing number ends its load. This is why the last record below still
    // carries that label.
    ASSERT_EQ(0, doc.Parse(u8("<records><item value=\"1\" /><item label=\"x\" />"
                              "<item value=\"3\" /></records>")));
    // The items are records held by value, so their type is known and the elements need no class
    // attribute, unlike the pointer items above.
    CZUBList<ZPTestRecord> records;
    EXPECT_EQ(1090, LoadFromXMLObject(doc, nullptr, u8("records"), records, u8("item")));
    ASSERT_EQ(2, records.Count());
    EXPECT_EQ(1, records.Begin()->value);
    EXPECT_EQ("x", str(records.Last()->label));

    // An unknown class is 1090 from the item itself.
    XmlSerializer unknown;
    ASSERT_EQ(0, unknown.Parse(u8("<objects><item class=\"Nope\" /></objects>")));
    EXPECT_EQ(1090, LoadFromXMLObject(unknown, nullptr, u8("objects"), back, u8("item")));
    // The two objects from the earlier load are gone, since loading starts from an empty list. The
    // one entry left belongs to the item that failed.
    EXPECT_EQ(1, back.Count());
}

// Value items: the value form written onto the item element.
TEST(ZPXmlList, ValueItems)
{
    XmlSerializer xml;
    // A size needs no element of its own below the item: x and y become attributes of the item
    // element.
    ASSERT_EQ(0, SaveToXMLObject(xml, nullptr, u8("sizes"),
                                 list_of<wxSize>({wxSize(1, 2), wxSize(-3, 4)}), 0, u8("item")));
    EXPECT_EQ("<sizes><item x=\"1\" y=\"2\" /><item x=\"-3\" y=\"4\" /></sizes>",
              str(xml.GetXML()));
    CZUBList<wxSize> back;
    ASSERT_EQ(0, LoadFromXMLObject(xml, nullptr, u8("sizes"), back, u8("item")));
    ASSERT_EQ(2, back.Count());
    EXPECT_EQ(wxSize(-3, 4), *back.Last());

    // A descriptive error without "code" is absent (1116), which the list reports as 1090.
    XmlSerializer doc;
    // The first item is complete with "code" alone because 3 is below 1000. The second fails, yet
    // its entry stays in the list, which gives the count of 2.
    ASSERT_EQ(0, doc.Parse(u8("<errors><item code=\"3\" /><item /></errors>")));
    CZUBList<ZubDescriptiveError> errors;
    EXPECT_EQ(1090, LoadFromXMLObject(doc, nullptr, u8("errors"), errors, u8("item")));
    EXPECT_EQ(2, errors.Count());
}
