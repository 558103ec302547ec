// Recently-used URL entries: their XML form in both modes (local and remote URLs), entries
// without URL, required dates, refused URL classes, the order by editable path, the list
// rule (moves, capacity, URLs that may not be stored), the most recent folder and the lines
// for item controls.
#include "pallwick/common/src/remote/SNQUrlMruEntry.h"
#include "tests/pallwick/common/src/config/ConfigTestSupport.h"
#include "tests/pallwick/common/src/remote/UrlMruTestSupport.h"
#include "pallwick/common/src/remote/ZPFSCUrlUrl.h"

#include <gtest/gtest.h>
#include <typeinfo>

using namespace vindle_test;

namespace
{
SNQUrlMruEntry entry(const char* path, double days)
{
    SNQUrlMruEntry e;
    if (path)
        e.url = new IZPFileSystemDCUrl(u8(path));
    e.date = ZubDate(days);
    return e;
}
} // namespace

TEST(SNQUrlMruEntry, FormInBothModes)
{
    EXPECT_TRUE(SNQUrlMruEntry().date.is_null());
    CZUBList<SNQUrlMruEntry> list;
    list.AddTail(entry("/a", 45000.5));
    list.AddTail(entry(nullptr, 45001.0));

    XmlSerializer storage;
    ASSERT_EQ(0, SaveToXMLObject(storage, nullptr, u8("crv_mru"), list, 0, u8("item")));
    const std::string text = str(storage.GetXML());
    EXPECT_EQ("<crv_mru><item date=\"0000000010F9E540\" ><url class=\"IZPFileSystemDCUrl\" "
              "url=\"/a\" ><flags/></url></item><item date=\"0000000020F9E540\" /></crv_mru>",
              text);
    EXPECT_EQ("crv_mru\n  item date=0000000010F9E540\n    url class=IZPFileSystemDCUrl url=/a\n      flags\n"
              "  item date=0000000020F9E540",
              peer_dump(text));
    CZUBList<SNQUrlMruEntry> back;
    ASSERT_EQ(0, LoadFromXMLObject(storage, nullptr, u8("crv_mru"), back, u8("item")));
    ASSERT_EQ(2, back.Count());
    EXPECT_EQ("/a", str(back.Begin()->url->get_path()));
    EXPECT_EQ(45000.5, back.Begin()->date.to_double());
    EXPECT_FALSE(back.Last()->url);

    XmlSerializer report;
    ASSERT_EQ(0, SaveUrlMruEntryToXML(report, nullptr, u8("item"), entry(nullptr, 45000.5), 1));
    EXPECT_EQ("<item date=\"2023-03-15 12:00:00.000 +0000\" />", str(report.GetXML()));
}

TEST(SNQUrlMruEntry, RequiredDateAndRefusedUrlClasses)
{
    struct SCase
    {
        const char* item;
        int code;
    };
    const SCase cases[] = {
        {"<item><url class=\"IZPFileSystemDCUrl\" url=\"/b\" /></item>", 1090},
        {"<item date=\"0000000010F9E540\"><url class=\"ZPNoUrl\" /></item>", 1090},
        {"<item date=\"zz\" />", 1090},
    };
    for (const SCase& c : cases)
    {
        XmlSerializer xml;
        ASSERT_EQ(0, xml.Parse(u8(std::string("<l>") + c.item + "</l>")));
        CZUBList<SNQUrlMruEntry> back;
        EXPECT_EQ(c.code, LoadFromXMLObject(xml, nullptr, u8("l"), back, u8("item"))) << c.item;
    }
    XmlSerializer none;
    SNQUrlMruEntry e;
    EXPECT_EQ(1116, LoadUrlMruEntryFromXML(none, nullptr, u8("item"), e));
}

using UrlMru = UrlMruFixture;

TEST_F(UrlMru, ComparatorByEditablePath)
{
    const ZPUrlPtr none;
    const struct
    {
        ZPUrlPtr a;
        ZPUrlPtr b;
        int sign;
    } cases[] = {
        {local_url("/a/b"), local_url("/a/b"), 0},
        {local_url("/a/B"), local_url("/a/b"), -1}, // exact on this platform
        {local_url("/a/b"), local_url("/a/B"), 1},
        {local_url("/a/b"), local_url("/a/c"), -1},
        {none, none, 0},
        {none, local_url("/a"), 1},
        {local_url("/a"), none, 1},
        // Two parses of one text make unequal URLs (two sites) with one editable path.
        {remote_url("ftp://h/a"), remote_url("ftp://h/a"), 0},
        {remote_url("ftp://h/a"), remote_url("ftp://h/A"), 1},
        {remote_url("ftp://h/a"), local_url("/a"), 1},
    };
    for (const auto& c : cases)
    {
        const std::string where = (c.a ? str(c.a->get_editable_path()) : "-") + " | " +
                                  (c.b ? str(c.b->get_editable_path()) : "-");
        // Dates take no part.
        const int got = SNQUrlMruEntry::Comparator()(mru_entry(c.a, 1), mru_entry(c.b, 2));
        EXPECT_EQ(c.sign, (got > 0) - (got < 0)) << where;
    }
}

TEST_F(UrlMru, AddMovesRefusesAndDropsTheOldest)
{
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    const ZPUrlPtr temporary = local_url(dir.path + "/t", IZPDCVFSUrl::auto_delete);
    ZPUrlPtr inside;
    ASSERT_EQ(0, static_cast<IZPFileSystemDCUrl&>(*temporary).compose(u8("x"), inside));
    ASSERT_TRUE(inside->is_inside_temporary_object());

    ZPUrlMru mru(3);
    const struct
    {
        ZPUrlPtr url;
        double day;
        bool added;
        const char* after;
    } steps[] = {
        {local_url("/a"), 1, true, "/a"},
        {remote_url("ftp://h/x"), 2, true, "ftp://h/x /a"},
        {local_url("/b"), 3, true, "/b ftp://h/x /a"},
        // Another URL object of the same path moves to the front; the count stays.
        {local_url("/a"), 4, true, "/a /b ftp://h/x"},
        {remote_url("ftp://h/x"), 5, true, "ftp://h/x /a /b"},
        // A fourth distinct URL drops the oldest.
        {local_url("/c"), 6, true, "/c ftp://h/x /a"},
        // Refused: nothing changes, not even the equal entry's place.
        {ZPUrlPtr(), 7, false, "/c ftp://h/x /a"},
        {temporary, 8, false, "/c ftp://h/x /a"},
        {inside, 9, false, "/c ftp://h/x /a"},
        {local_url("/a", IZPDCVFSUrl::no_mru), 10, false, "/c ftp://h/x /a"},
    };
    for (const auto& step : steps)
    {
        const auto* node = mru.add(mru_entry(step.url, step.day));
        EXPECT_EQ(step.added, node != nullptr) << step.after;
        EXPECT_EQ(step.after, mru_paths(mru)) << step.day;
    }
    // The moved entries carry their new dates.
    auto it = mru.Begin();
    EXPECT_EQ(6.0, it->date.to_double());
    ++it;
    EXPECT_EQ(5.0, it->date.to_double());
    ++it;
    EXPECT_EQ(4.0, it->date.to_double());
    EXPECT_EQ(3, mru.Count());
}

TEST_F(UrlMru, MostRecentFolder)
{
    const struct
    {
        ZPUrlPtr front;
        bool empty_list;
        const char* folder; // null: no folder
    } cases[] = {
        {ZPUrlPtr(), true, nullptr},
        {ZPUrlPtr(), false, nullptr},
        {local_url("/a/b"), false, "/a"},
        {local_url("/"), false, nullptr},
        {remote_url("ftp://h/a/b"), false, "ftp://h/a"},
        {remote_url("ftp://h/"), false, nullptr},
    };
    for (const auto& c : cases)
    {
        CZUBList<SNQUrlMruEntry> list;
        if (!c.empty_list)
        {
            list.AddTail(mru_entry(c.front, 2));
            list.AddTail(mru_entry(local_url("/z/y"), 1));
        }
        const ZPUrlPtr folder = fnGetMostRecentUrlFolder(list);
        const std::string where = c.front ? str(c.front->get_editable_path()) : "-";
        EXPECT_EQ(c.folder ? c.folder : "-", folder ? str(folder->get_editable_path()) : "-")
            << where;
    }
}

TEST_F(UrlMru, LinesOfTheEntriesWithUrls)
{
    CZUBList<SNQUrlMruEntry> list;
    list.AddTail(mru_entry(local_url("/a"), 3));
    list.AddTail(mru_entry(ZPUrlPtr(), 2));
    list.AddTail(mru_entry(remote_url("ftp://user:secret@h/x"), 1));
    CZUBList<SControlWithItemLine> lines;
    lines.AddTail({"kept", nullptr});
    fnGetUrlMruLines(list, lines);
    ASSERT_EQ(3, lines.Count());
    auto line = lines.Begin();
    EXPECT_EQ("kept", line->text);
    ++line;
    auto entry = list.Begin();
    EXPECT_EQ("/a", line->text.utf8_string());
    EXPECT_EQ(static_cast<const void*>(&*entry), line->client_data);
    ++line;
    ++entry;
    ++entry;
    // The editable path carries no user information.
    EXPECT_EQ("ftp://h/x", line->text.utf8_string());
    EXPECT_EQ(static_cast<const void*>(&*entry), line->client_data);
}

TEST_F(UrlMru, LocalAndRemoteListSavesAndLoadsBack)
{
    CZUBList<SNQUrlMruEntry> list;
    list.AddTail(mru_entry(local_url("/home/u/a b.txt"), 45000.123456789));
    list.AddTail(mru_entry(remote_url("ftp://u@h:2121/x/y"), 45001.987654321));
    XmlSerializer storage;
    ASSERT_EQ(0, SaveToXMLObject(storage, nullptr, u8("mrus"), list, 0, u8("item")));
    const std::string text = str(storage.GetXML());
    EXPECT_NE(std::string::npos, text.find("class=\"ZPFSCUrlUrl\"")) << text;
    EXPECT_NE(std::string::npos, text.find("<site_definition")) << text;
    CZUBList<SNQUrlMruEntry> back;
    ASSERT_EQ(0, LoadFromXMLObject(storage, nullptr, u8("mrus"), back, u8("item"))) << text;
    ASSERT_EQ(2, back.Count());
    EXPECT_EQ(mru_paths(list), mru_paths(back));
    auto a = list.Begin();
    for (auto b = back.Begin(); b != back.End(); ++a, ++b)
    {
        EXPECT_EQ(0, SNQUrlMruEntry::Comparator()(*a, *b));
        EXPECT_TRUE(typeid(*a->url) == typeid(*b->url));
        // The stored form keeps every bit of the date.
        EXPECT_EQ(a->date.to_double(), b->date.to_double());
    }
    const auto* remote = dynamic_cast<const ZPFSCUrlUrl*>(back.Last()->url.pointer());
    ASSERT_NE(nullptr, remote);
    EXPECT_EQ("ftp://u@h:2121/x/y", str(remote->get_url_text()));
}
