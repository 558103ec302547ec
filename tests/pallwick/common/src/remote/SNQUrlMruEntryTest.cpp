// Recently-used URL entries: their XML form in both modes, entries without URL, required
// dates, refused URL classes, and the list rule for URLs that may not be stored.
#include "pallwick/common/src/remote/SNQUrlMruEntry.h"
#include "tests/pallwick/common/src/config/ConfigTestSupport.h"
#include "pallwick/common/src/vfs/IZPFileSystemDCUrl.h"

#include <gtest/gtest.h>

using namespace vindle_test;

namespace
{
// A temporary local URL: lists may not keep it.
class ZPTestTemporaryUrl : public IZPFileSystemDCUrl
{
public:
    using IZPFileSystemDCUrl::IZPFileSystemDCUrl;
    bool is_temporary() const override { return true; }
};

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

TEST(SNQUrlMruEntry, ListKeepsOnlyStorableUrls)
{
    ZPUrlMru mru(2);
    EXPECT_NE(nullptr, mru.add(entry("/a", 1)));
    EXPECT_NE(nullptr, mru.add(entry("/b", 2)));
    SNQUrlMruEntry temporary;
    temporary.url = new ZPTestTemporaryUrl(u8("/t"));
    EXPECT_EQ(nullptr, mru.add(temporary));
    EXPECT_EQ(2, mru.Count());
    EXPECT_EQ("/b", str(mru.Begin()->url->get_path()));
    mru.add(entry("/a", 3)); // equal entry moves to the front
    EXPECT_EQ(2, mru.Count());
    EXPECT_EQ("/a", str(mru.Begin()->url->get_path()));
    mru.add(entry("/c", 4)); // capacity drops the oldest
    EXPECT_EQ("/a", str(mru.Last()->url->get_path()));
}
