// Dictionaries in XML: sorted keys in report mode, table order otherwise, filters,
// replace and merge loads, repeated and missing keys; checked with xmllint and ElementTree.
#include "pallwick/common/src/config/ZPXmlDictionary.h"
#include "tests/pallwick/common/src/config/ZPTestRecord.h"

#include <gtest/gtest.h>
#include <set>

using namespace vindle_test;

namespace
{
using TextDictionary = CZUBDictionary<ZubDescStr, ZubDescStr>;

// Each value is its key with a "v" in front, so a value attached to the wrong key shows. The keys
// go in unsorted, and "10" beside "2" tells text order from numeric order: as text, "10" comes
// first.
void fill(TextDictionary& d)
{
    for (const char* key : {"b", "a", "10", "2"})
        d.Add(u8(key), u8(std::string("v") + key));
}

// Comparing the counts first makes the one-way walk enough: with unique keys, equal sizes and each
// key of a found in b, b cannot hold an extra entry. Table order plays no part.
bool equal(const TextDictionary& a, const TextDictionary& b)
{
    if (a.Count() != b.Count())
        return false;
    for (auto it = a.Begin(); it != a.End(); ++it)
    {
        auto other = b.Find(it.GetKey());
        if (other == b.End() || other->compare(*it) != 0)
            return false;
    }
    return true;
}

// Each call uses a fresh serializer and a null parent, so "dict" becomes the root of its own
// document. A failing save is recorded by EXPECT_EQ, and whatever text exists is still returned.
std::string save(const TextDictionary& d, int mode,
                 bool (*filter)(const TextDictionary&, const ZubDescStr&, void*) = nullptr)
{
    XmlSerializer xml;
    EXPECT_EQ(0, SaveDictionaryToXML(xml, nullptr, u8("dict"), d, mode, ZubDescStr::Comparator{},
                                     u8("value"), u8("key"), filter, nullptr));
    return str(xml.GetXML());
}
} // namespace

TEST(ZPXmlDictionary, ReportModeSortsKeysAndBothModesLoadBackEqual)
{
    TextDictionary d;
    fill(d);
    const std::string report = save(d, 1);
    EXPECT_EQ("dict\n  item key=10 value=v10\n  item key=2 value=v2\n  item key=a value=va\n"
              "  item key=b value=vb",
              peer_dump(report));

    const std::string storage = save(d, 0);
    // Mode 0 follows the dictionary's own iteration order, so the expected text is built by
    // walking d instead of being fixed as a literal.
    std::string expected = "dict";
    for (auto it = d.Begin(); it != d.End(); ++it)
        expected += "\n  item key=" + str(it.GetKey()) + " value=" + str(*it);
    EXPECT_EQ(expected, peer_dump(storage));

    for (const std::string& text : {report, storage})
    {
        XmlSerializer xml;
        ASSERT_EQ(0, xml.Parse(u8(text)));
        TextDictionary back;
        // The replacing load must drop this entry; if it stayed, back would count 5 against the 4
        // of d and equal() would return false.
        back.Add(u8("stale"), u8("x"));
        ASSERT_EQ(0, LoadDictionaryFromXML(xml, nullptr, u8("dict"), back, u8("value"), u8("key"),
                                           true));
        EXPECT_TRUE(equal(d, back));
    }
}

TEST(ZPXmlDictionary, RepeatedKeys)
{
    XmlSerializer xml;
    ASSERT_EQ(0, xml.Parse(u8("<dict><item key=\"k\" value=\"1\" /><item key=\"j\" value=\"0\" />"
                              "<item key=\"k\" value=\"2\" /></dict>")));
    TextDictionary replaced;
    // A replacing load reports the second "k" as an error but keeps what it had read by then: "k"
    // with its first value "1", and "j", hence the count of 2.
    EXPECT_EQ(1003, LoadDictionaryFromXML(xml, nullptr, u8("dict"), replaced, u8("value"),
                                          u8("key"), true));
    EXPECT_EQ("duplicated key while loading dictionary from xml",
              str(ZubError::get_thread_description().message));
    ASSERT_EQ(2, replaced.Count());
    EXPECT_EQ("1", str(*replaced.Find(u8("k"))));

    // When merging, a repeated key is no error and the later value wins. The entry held before the
    // load survives, so "other", "k" and "j" make 3.
    TextDictionary merged;
    merged.Add(u8("other"), u8("kept"));
    ASSERT_EQ(0, LoadDictionaryFromXML(xml, nullptr, u8("dict"), merged, u8("value"), u8("key"),
                                       false));
    EXPECT_EQ(3, merged.Count());
    EXPECT_EQ("2", str(*merged.Find(u8("k"))));
}

TEST(ZPXmlDictionary, FilterRefusingEverythingWritesAnEmptyElement)
{
    TextDictionary d;
    fill(d);
    // Refusing each key still writes the enclosing element, in both modes. That differs from
    // saving an empty dictionary, which gives no text. Loading the bare element with replacement
    // succeeds and clears the four entries that fill() put into back.
    for (int mode : {0, 1})
    {
        const std::string text =
            save(d, mode, [](const TextDictionary&, const ZubDescStr&, void*) { return false; });
        EXPECT_EQ("<dict/>", text);
        XmlSerializer xml;
        ASSERT_EQ(0, xml.Parse(u8(text)));
        TextDictionary back;
        fill(back);
        ASSERT_EQ(0, LoadDictionaryFromXML(xml, nullptr, u8("dict"), back, u8("value"), u8("key"),
                                           true));
        EXPECT_EQ(0, back.Count());
    }
    // A filter choosing keys in report mode; an empty dictionary writes nothing at all.
    EXPECT_EQ("<dict><item key=\"a\" value=\"va\" /><item key=\"b\" value=\"vb\" /></dict>",
              save(d, 1, [](const TextDictionary&, const ZubDescStr& key, void*)
                   { return str(key) >= "a"; }));
    EXPECT_EQ("", save(TextDictionary(), 1));
}

TEST(ZPXmlDictionary, MissingKeyOrValueEndsTheLoad)
{
    // The first item of the document is complete; the second lacks its key in one round and its
    // value in the other. Both end the load with 1116, and the entry for "a" read before it stays,
    // so the count is 1.
    for (const char* item : {"<item value=\"1\" />", "<item key=\"k\" />"})
    {
        XmlSerializer xml;
        ASSERT_EQ(0, xml.Parse(u8(std::string("<dict><item key=\"a\" value=\"0\" />") + item +
                                  "</dict>")));
        TextDictionary back;
        EXPECT_EQ(1116, LoadDictionaryFromXML(xml, nullptr, u8("dict"), back, u8("value"),
                                              u8("key"), true))
            << item;
        EXPECT_EQ(1, back.Count());
    }
    // Nothing was parsed into this serializer, so there is no "dict" element to find. A merging
    // load takes that as success with nothing to add and leaves the existing entry alone.
    XmlSerializer none;
    TextDictionary kept;
    kept.Add(u8("a"), u8("b"));
    EXPECT_EQ(0, LoadDictionaryFromXML(none, nullptr, u8("dict"), kept, u8("value"), u8("key"),
                                       false));
    EXPECT_EQ(1, kept.Count());
}

// Object values under the value name; keys of a fixed encoding.
TEST(ZPXmlDictionary, ObjectValuesAndEncodedKeys)
{
    CZUBDictionary<ZubDescStrE<ZubEnc::wide>, ZPConfigurationObjectPtr> d;
    // The raw pointer stays usable after being wrapped, because the counted pointer stored in d
    // keeps the record alive until the comparison at the end.
    auto* r = new ZPTestRecord;
    r->value = 5;
    d.Add(ZubDescStrE<ZubEnc::wide>(u8("é")), ZPConfigurationObjectPtr(r));
    XmlSerializer xml;
    ASSERT_EQ(0, SaveDictionaryToXML(xml, nullptr, u8("members"), d, 1, ZubDescStr::Comparator{},
                                     u8("value"), u8("key")));
    // The object goes into a child element named "value", while the key stays an attribute of the
    // item. The class attribute names the run-time class that the load has to create.
    EXPECT_EQ("members\n  item key=é\n    value class=ZPTestRecord value=5 label=",
              peer_dump(str(xml.GetXML())));
    CZUBDictionary<ZubDescStrE<ZubEnc::wide>, ZPConfigurationObjectPtr> back;
    ASSERT_EQ(0, LoadDictionaryFromXML(xml, nullptr, u8("members"), back, u8("value"), u8("key"),
                                       true));
    auto it = back.Find(ZubDescStrE<ZubEnc::wide>(u8("é")));
    ASSERT_TRUE(it != back.End());
    // A loaded key takes the encoding fixed by the dictionary's key type, whatever encoding the
    // document text had.
    EXPECT_EQ(ZubEnc::wide, it.GetKey().get_encoding());
    // The first star gives the stored pointer and the second the record, so the two objects are
    // compared by value and label, not by address.
    EXPECT_TRUE(**it == *r);
}

// A key attribute without a value reads as the empty key, found as any other "".
TEST(ZPXmlDictionary, ValuelessKeyAttributeIsTheEmptyKey)
{
    XmlSerializer xml;
    // Standard XML demands a value for each attribute, but this parser accepts the bare name. The
    // result is a present, empty key, unlike an absent one, which ends a load with 1116.
    ASSERT_EQ(0, xml.Parse(u8("<dict><item key value=\"x\"/></dict>")));
    TextDictionary d;
    ASSERT_EQ(0, LoadDictionaryFromXML(xml, nullptr, u8("dict"), d, u8("value"), u8("key"), true));
    auto it = d.Find(u8(""));
    ASSERT_TRUE(it != d.End());
    EXPECT_EQ("x", str(*it));
}
