// Conformance of the list templates, the recently-used record with its find and replace
// history, and the class-tagged URL holder: one row per case, each an XML fragment, the
// record before, the code and the record after; written documents checked with xmllint.
#include "pallwick/common/src/config/ZPXmlList.h"
#include "pallwick/common/src/vfs/IZPFileSystemDCUrl.h"
#include "pallwick/common/src/vfs/IZPDCVFSUrl.h"
#include "pallwick/vindle/src/config/SZPVindleMRU.h"
#include "tests/pallwick/common/src/config/ConfigTestSupport.h"

#include <gtest/gtest.h>
#include <wx/object.h>

using namespace vindle_test;

namespace
{
// Creatable, but no URL: a load naming it must construct nothing.
class CountingNotAUrl : public wxObject
{
public:
    static inline int constructed = 0;
    CountingNotAUrl() { ++constructed; }
    wxDECLARE_DYNAMIC_CLASS(CountingNotAUrl);
};
wxIMPLEMENT_DYNAMIC_CLASS(CountingNotAUrl, wxObject);

std::string texts(const CZUBList<ZubDescStr>& list)
{
    std::string out;
    for (auto it = list.Begin(); it != list.End(); ++it)
        out += (it == list.Begin() ? "" : "|") + str(*it);
    return out;
}

std::string finds(const CZUBList<SFindMRUEntry>& list)
{
    std::string out;
    for (auto it = list.Begin(); it != list.End(); ++it)
        out += (it == list.Begin() ? "" : "|") + str(it->text) + ":" +
               std::to_string(static_cast<int>(it->find_type));
    return out;
}

void fill(CZUBList<ZubDescStr>& list, const char* joined)
{
    list.Empty();
    std::string rest = joined;
    while (!rest.empty())
    {
        const auto bar = rest.find('|');
        list.AddTail(u8(rest.substr(0, bar)));
        rest = bar == std::string::npos ? "" : rest.substr(bar + 1);
    }
}

std::string xpath(const std::string& document, const std::string& expression)
{
    TempFile file(document);
    return run("xmllint --xpath " + shell_quoted(expression) + " " + file.path);
}

int load_text_list(const std::string& fragment, CZUBList<ZubDescStr>& list)
{
    XmlSerializer xml;
    EXPECT_EQ(0, xml.Parse(u8(fragment)));
    XmlSerializer::Element root = nullptr;
    EXPECT_EQ(0, xml.GetElement(nullptr, u8("r"), root));
    return LoadFromXMLObject(xml, root, u8("l"), list, u8("item"));
}
} // namespace

TEST(ListPersistence, LoadRows)
{
    struct Row
    {
        const char* fragment; // the parent "r"
        const char* before;
        int code;
        const char* after;
    } rows[] = {
        {"<r><l><item>a</item><item>b</item></l></r>", "x", 0, "a|b"},
        {"<r/>", "x|y", 0, ""},
        {"<r><l/></r>", "x", 0, ""},
        {"<r><l><other>o</other></l></r>", "x", 0, ""},
        {"<r><l><other>o</other><item>a</item>t<x/><item>b</item><other/></l></r>", "", 0, "a|b"},
        {"<r><l><item/><item>c</item></l></r>", "x", 0, "|c"},
    };
    for (const Row& row : rows)
    {
        CZUBList<ZubDescStr> list;
        fill(list, row.before);
        EXPECT_EQ(row.code, load_text_list(row.fragment, list)) << row.fragment;
        EXPECT_EQ(row.after, texts(list)) << row.fragment;
    }

    // An item loader's 1116 is the list's 1090, the description cleared; the items before
    // it stay.
    XmlSerializer xml;
    ASSERT_EQ(
        0, xml.Parse(u8(R"(<r><l><item text="a"/><item find_type="1"/><item text="c"/></l></r>)")));
    CZUBList<SFindMRUEntry> found;
    ZubError(1234, "stale");
    XmlSerializer::Element root = nullptr;
    ASSERT_EQ(0, xml.GetElement(nullptr, u8("r"), root));
    EXPECT_EQ(1090, LoadFromXMLObject(xml, root, u8("l"), found, u8("item")));
    EXPECT_TRUE(ZubError::get_thread_description().message.is_empty());
    EXPECT_EQ("a:0|:0", finds(found));
}

TEST(ListPersistence, SaveRows)
{
    CZUBList<ZubDescStr> empty;
    XmlSerializer none;
    ASSERT_EQ(0, SaveToXMLObject(none, nullptr, u8("l"), empty, 0, u8("item")));
    EXPECT_TRUE(none.GetXML().is_empty());

    SFindReplaceMRU record;
    record.replace_mru.AddTail(u8("a"));
    record.replace_mru.AddTail(u8("b"));
    XmlSerializer xml;
    ASSERT_EQ(0, SaveFindReplaceMRUToXML(xml, nullptr, u8("find_replace"), record, 0));
    const std::string document = str(xml.GetXML());
    EXPECT_NE(std::string::npos,
              document.find("<replace_mru><item>a</item><item>b</item></replace_mru>"))
        << document;
    EXPECT_EQ("2", xpath(document, "count(//replace_mru/item)"));
    EXPECT_EQ("0", xpath(document, "count(//find_mru)"));
}

TEST(MRUPersistence, Rows)
{
    // An empty record: its element with one empty "find_replace" and nothing else.
    SZPVindleMRU empty;
    XmlSerializer written;
    ASSERT_EQ(0, empty.save_to_xml(written, u8("m"), nullptr, 0));
    const std::string document = str(written.GetXML());
    EXPECT_EQ("1", xpath(document, "count(/m/*)"));
    EXPECT_EQ("1", xpath(document, "count(/m/find_replace[not(node()) and not(@*)])"));
    EXPECT_EQ("0", xpath(document, "count(/m/@*)"));

    struct Row
    {
        const char* fragment;
        int code; // of LoadMRUUrlListsFromXML on "m"
        const char* finds_after;
        const char* replaces_after;
        bool url0_empty_after;
    } rows[] = {
        {"<m><find_replace><find_mru><item text='t'/></find_mru></find_replace></m>", 0, "t:0", "",
         true},
        {"<m><find_replace><find_mru><item text='t' find_type='2'/></find_mru></find_replace></m>",
         0, "t:2", "", true},
        // The failing item stays, read as far as it was.
        {"<m><find_replace><find_mru><item find_type='2'/></find_mru></find_replace></m>", 1090,
         ":0", "kept", true},
        {"<m><find_replace><find_mru><item text='t' find_type='x'/></find_mru></find_replace></m>",
         1090, "t:0", "kept", true},
        // No "find_replace": the history stays; the URL lists are emptied.
        {"<m/>", 0, "old:1", "kept", true},
        {"<m><url0><item/></url0></m>", 1090, "old:1", "kept", false},
    };
    for (const Row& row : rows)
    {
        SZPVindleMRU record;
        record.url0.AddTail(SNQUrlMruEntry());
        record.find_replace.find_mru.AddTail(
            SFindMRUEntry{u8("old"), static_cast<EFindPatternType>(1)});
        record.find_replace.replace_mru.AddTail(u8("kept"));
        XmlSerializer xml;
        ASSERT_EQ(0, xml.Parse(u8(row.fragment)));
        EXPECT_EQ(row.code, LoadMRUUrlListsFromXML(xml, nullptr, u8("m"), record)) << row.fragment;
        EXPECT_EQ(row.finds_after, finds(record.find_replace.find_mru)) << row.fragment;
        EXPECT_EQ(row.replaces_after, texts(record.find_replace.replace_mru)) << row.fragment;
        EXPECT_EQ(row.url0_empty_after, record.url0.is_empty()) << row.fragment;
    }

    // The record's own load: 1116 for an absent element, and the record kept.
    SZPVindleMRU record;
    record.find_replace.replace_mru.AddTail(u8("kept"));
    XmlSerializer xml;
    ASSERT_EQ(0, xml.Parse(u8("<x/>")));
    EXPECT_EQ(1116, record.load_from_xml(xml, u8("m"), nullptr));
    EXPECT_EQ("kept", texts(record.find_replace.replace_mru));
    EXPECT_EQ(1116, LoadMRUUrlListsFromXML(xml, nullptr, u8("m"), record));
}

TEST(UrlPersistence, Rows)
{
    const ZPUrlPtr previous(new IZPFileSystemDCUrl(u8("/old")));
    struct Row
    {
        const char* fragment;
        int code;
        const char* path_after; // null: no URL
    } rows[] = {
        {"<r/>", 0, nullptr},
        {"<r><u path='/x'/></r>", 0, nullptr},
        {"<r><u class='IZPFileSystemDCUrl' url='/new'/></r>", 0, "/new"},
        {"<r><u class='NoSuchClass' path='/new'/></r>", 1090, "/old"},
        {"<r><u class='CountingNotAUrl' path='/new'/></r>", 1090, "/old"},
        {"<r><u class='IZPDCVFSUrl' path='/new'/></r>", 1090, "/old"},
    };
    for (const Row& row : rows)
    {
        CountingNotAUrl::constructed = 0;
        ZPUrlPtr holder = previous;
        XmlSerializer xml;
        ASSERT_EQ(0, xml.Parse(u8(row.fragment)));
        XmlSerializer::Element root = nullptr;
        ASSERT_EQ(0, xml.GetElement(nullptr, u8("r"), root));
        EXPECT_EQ(row.code, holder.load_from_xml(xml, u8("u"), root)) << row.fragment;
        if (row.path_after)
        {
            ASSERT_TRUE(holder) << row.fragment;
            EXPECT_EQ(row.path_after, str(holder->get_path())) << row.fragment;
        }
        else
            EXPECT_FALSE(holder) << row.fragment;
        EXPECT_EQ(0, CountingNotAUrl::constructed) << row.fragment;
        // The URL shared with this holder keeps its values.
        EXPECT_EQ("/old", str(previous->get_path()));
    }

    // Writing: nothing for an empty holder; "class" in every mode.
    for (int mode : {0, 1, 2})
    {
        XmlSerializer none;
        ASSERT_EQ(0, ZPUrlPtr().save_to_xml(none, u8("u"), nullptr, mode));
        EXPECT_TRUE(none.GetXML().is_empty());
        XmlSerializer xml;
        ASSERT_EQ(0, previous.save_to_xml(xml, u8("u"), nullptr, mode));
        EXPECT_EQ("IZPFileSystemDCUrl", xpath(str(xml.GetXML()), "string(/u/@class)")) << mode;
    }
}
