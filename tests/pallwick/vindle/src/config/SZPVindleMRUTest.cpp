// Recently-used records: the role-to-list mapping, adding URLs and texts, the history tree,
// the open/merge dialog's memory, find entries and the record's XML, checked by xmllint and
// ElementTree.
#include "pallwick/vindle/src/config/SZPVindleMRU.h"

#include "tests/pallwick/common/src/config/ConfigTestSupport.h"
#include "pallwick/common/src/vfs/IZPFileSystemDCUrl.h"

#include <gtest/gtest.h>
#include <vector>

using namespace vindle_test;

namespace
{
// Each call builds a new URL object, so two entries for the same path share no pointer, and lists
// that treat them as equal must compare the contents.
ZPUrlPtr url(const std::string& path)
{
    return ZPUrlPtr(new IZPFileSystemDCUrl(u8(path)));
}

// Joins the paths front to back, most recent first, and shows an entry whose url is null as "-".
// An empty list gives an empty string.
std::string paths(const ZPUrlMru& list)
{
    std::string out;
    for (auto it = list.Begin(); it != list.End(); ++it)
        out += (out.empty() ? "" : " ") + (it->url ? str(it->url->get_path()) : "-");
    return out;
}

std::string texts(const CZUBList<ZubDescStr>& list)
{
    std::string out;
    for (auto it = list.Begin(); it != list.End(); ++it)
        out += (out.empty() ? "" : " ") + str(*it);
    return out;
}

// Hands back the code from Parse unchecked, so callers wrap it in ASSERT_EQ(0, ...) to stop before
// they load from a document that was not parsed.
int parse_and(XmlSerializer& xml, const std::string& text)
{
    return xml.Parse(u8(text));
}

// Saves under a root element named "value" with no parent, then returns the indented dump, so
// expectations compare structure and not raw XML text.
std::string saved_mru(const SZPVindleMRU& record)
{
    XmlSerializer xml;
    EXPECT_EQ(0, record.save_to_xml(xml, u8("value"), nullptr, 0));
    return peer_dump(str(xml.GetXML()));
}
} // namespace

TEST(SZPVindleMRU, RolesAndAdding)
{
    SZPVindleMRU mru;
    // Roles 0, 1 and 2 map to url1, url2 and url0, so the role number is not the list number. With
    // per_role false the role is not checked at all: even 7 gives url_single. Addresses are
    // compared because the lists are all empty and would look alike.
    const struct
    {
        int role;
        bool per_role;
        ZPUrlMru* list;
    } cases[] = {
        {0, true, &mru.url1}, {1, true, &mru.url2},        {2, true, &mru.url0},
        {3, true, &mru.url3}, {3, false, &mru.url_single}, {7, false, &mru.url_single},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.list, &mru.get_url_list(c.role, c.per_role)) << c.role << c.per_role;
    // These roles lie just outside the valid range 0 to 3. ADD_FAILURE runs only if the call
    // returns without throwing.
    for (int role : {-1, 4, 5})
    {
        try
        {
            mru.get_url_list(role, true);
            ADD_FAILURE() << role;
        }
        catch (const ZubError& e)
        {
            EXPECT_EQ(1003, e.code());
            // The message comes from the thread's error description, not from the caught
            // exception, so it has to be read before another error replaces it.
            EXPECT_EQ("unhandled role in SZPVindleMRU",
                      str(ZubError::get_thread_description().message));
        }
    }

    // Taken before the adds, so the date that add_url stamps on an entry cannot be earlier. The
    // check below uses "greater or equal" because both readings may fall on the same instant.
    const ZubDate before = ZubDate::now();
    mru.add_url(3, false, url("/s"));
    mru.add_url(2, true, url("/anc"));
    mru.add_url(0, true, ZPUrlPtr());
    EXPECT_EQ("/s", paths(mru.url_single));
    EXPECT_EQ("/anc", paths(mru.url0));
    EXPECT_TRUE(mru.url1.is_empty());
    EXPECT_GE(mru.url0.Begin()->date.to_double(), before.to_double());
    EXPECT_THROW(mru.add_url(4, true, url("/x")), ZubError);
    // The same bad role that threw above is accepted with a null URL, so the null check has to
    // come before the role lookup.
    mru.add_url(4, true, ZPUrlPtr());

    // 17 distinct URLs keep the 16 most recent; an equal URL moves to the front.
    for (int i = 1; i <= 17; ++i)
        mru.add_url(0, true, url("/f" + std::to_string(i)));
    // Adding /f1 to /f17 pushes out only /f1, which leaves /f17 in front and /f2 last.
    EXPECT_EQ(16, mru.url1.Count());
    EXPECT_EQ("/f17", str(mru.url1.Begin()->url->get_path()));
    EXPECT_EQ("/f2", str(mru.url1.Last()->url->get_path()));
    // /f9 is already in the full list. Its old entry goes away as the new one comes in, so the
    // count stays at 16 and /f2 is not pushed out.
    mru.add_url(0, true, url("/f9"));
    EXPECT_EQ(16, mru.url1.Count());
    EXPECT_EQ("/f9", str(mru.url1.Begin()->url->get_path()));
    EXPECT_EQ("/f2", str(mru.url1.Last()->url->get_path()));
}

TEST(SZPVindleMRU, TextListsAndFindTexts)
{
    CZUBList<ZubDescStr> list;
    // Traced from here: "a", then the empty text is ignored, then "b a", then "a b" as the
    // repeated text moves to the front, then "A a b" because case matters.
    SZPVindleMRU::update_mru(list, u8("a"));
    SZPVindleMRU::update_mru(list, u8(""));
    SZPVindleMRU::update_mru(list, u8("b"));
    SZPVindleMRU::update_mru(list, u8("a"));
    SZPVindleMRU::update_mru(list, u8("A"));
    EXPECT_EQ("A a b", texts(list));
    // Twenty new texts against a limit of 16 push out the three earlier ones and t0 to t3, so t4
    // is the oldest left.
    for (int i = 0; i < 20; ++i)
        SZPVindleMRU::update_mru(list, u8("t" + std::to_string(i)));
    EXPECT_EQ(16, list.Count());
    EXPECT_EQ("t19", str(*list.Begin()));
    EXPECT_EQ("t4", str(*list.Last()));
    EXPECT_LT(SZPVindleMRU::sys_file_name_compare(u8("a"), u8("b")), 0);
    EXPECT_EQ(0, SZPVindleMRU::sys_file_name_compare(u8("x/y"), u8("x/y")));

    SFindReplaceMRU find;
    // Find entries are matched by text alone. The second "one" replaces the first although its
    // type differs, so two entries remain and the front one carries the newer type.
    find.find_mru.add(SFindMRUEntry{u8("one"), fpt_text});
    find.find_mru.add(SFindMRUEntry{u8("two"), fpt_regular_expression});
    find.find_mru.add(SFindMRUEntry{u8("one"), fpt_regular_expression});
    EXPECT_EQ(2, find.find_mru.Count());
    EXPECT_EQ(fpt_regular_expression, find.find_mru.Begin()->find_type);
    find.replace_mru.add(u8("r"));
    find.replace_mru.add(u8("R"));
    // Both calls append to the array and keep what it holds: "first", two find texts and two
    // replace texts make five. "r" and "R" both stay because replace texts are case-sensitive.
    wxArrayString shown;
    shown.Add("first");
    SZPVindleMRU::get_find_texts(find.find_mru, shown);
    SZPVindleMRU::get_replace_texts(find.replace_mru, shown);
    ASSERT_EQ(5u, shown.GetCount());
    EXPECT_EQ("first one two R r",
              (shown[0] + " " + shown[1] + " " + shown[2] + " " + shown[3] + " " + shown[4])
                  .ToStdString());
}

TEST(SZPVindleMRU, CollectUrls)
{
    SZPVindleMRU mru;
    // Adds straight to a list instead of through add_url, which would stamp the current time and
    // leave the order by date untestable.
    auto add = [](ZPUrlMru& list, const char* path, double day)
    {
        SNQUrlMruEntry e;
        e.url = url(path);
        e.date = ZubDate(day);
        list.add(e);
    };
    add(mru.url0, "/a", 45003);
    add(mru.url1, "/b", 45001);
    add(mru.url_single, "/c", 45002);
    // The same path and date as the entry in url1. The tree keeps one of them, so five additions
    // give four results.
    add(mru.url_single, "/b", 45001);
    SNQTypedUrlMruTree tree;
    add(mru.url3, "/d", 45000);
    mru.collect_urls(tree, u8("texts"));
    std::vector<std::string> order;
    for (auto it = tree.Begin(); it != tree.End(); ++it)
        order.push_back(str(it->url->get_path()) + "@" + std::to_string(int(it->date.to_double())) +
                        ":" + str(it->type));
    // The tree runs from the oldest date to the newest, the reverse of a list's order, and each
    // entry carries the type text passed to collect_urls.
    EXPECT_EQ((std::vector<std::string>{"/d@45000:texts", "/b@45001:texts", "/c@45002:texts",
                                        "/a@45003:texts"}),
              order);
}

TEST(SZPVindleMRU, CopyIsDeep)
{
    SZPVindleMRU source;
    source.add_url(0, true, url("/l"));
    source.find_replace.find_mru.add(SFindMRUEntry{u8("f"), fpt_text});
    source.find_replace.replace_mru.add(u8("r"));
    source.find_replace.wrap = false;
    // A capacity other than the default 16 shows that the copy takes over each list's limit as
    // well as its entries.
    source.url2.set_capacity(3);
    SZPVindleMRU copy(source);
    EXPECT_EQ(3, copy.url2.capacity());
    EXPECT_FALSE(copy.find_replace.wrap);
    copy.add_url(0, true, url("/m"));
    copy.find_replace.find_mru.Empty();
    copy.find_replace.replace_mru.add(u8("s"));
    EXPECT_EQ("/l", paths(source.url1));
    EXPECT_EQ(1, source.find_replace.find_mru.Count());
    EXPECT_EQ("r", texts(source.find_replace.replace_mru));
    // Only the lists and their entries are duplicated. The URL objects stay shared between source
    // and copy, so changing one in place would show in both records.
    EXPECT_EQ(source.url1.Begin()->url.pointer(), SZPVindleMRU(source).url1.Begin()->url.pointer());
}

TEST(SZPVindleMRU, OpenMergeDialogMemory)
{
    SZPOpenMergeDialogLU fresh;
    EXPECT_TRUE(fresh.merge);
    {
        XmlSerializer xml;
        ASSERT_EQ(0, SaveOpenMergeDialogLUToXML(xml, nullptr, u8("open_merge_dlg_lu"), fresh, 0));
        // A last_nb_of_sources of 0 is left out of the XML, while the four outputs are written
        // even when they are all "no".
        EXPECT_EQ("open_merge_dlg_lu merge=yes\n"
                  "  three_way_output output0=no output1=no output2=no output3=no",
                  peer_dump(str(xml.GetXML())));
        SZPOpenMergeDialogLU back;
        // A value the XML does not mention: loading must reset it to 0 and not leave the 5 in
        // place.
        back.last_nb_of_sources = 5;
        ASSERT_EQ(0, LoadOpenMergeDialogLUFromXML(xml, nullptr, u8("open_merge_dlg_lu"), back));
        EXPECT_EQ(0, back.last_nb_of_sources);
    }
    SZPOpenMergeDialogLU r;
    r.merge = false;
    // Setting outputs 1 and 3 but not 0 and 2 makes an index shifted by one visible after the
    // round trip.
    r.three_way_output.outputs[1] = true;
    r.three_way_output.outputs[3] = true;
    r.last_nb_of_sources = 3;
    XmlSerializer xml;
    ASSERT_EQ(0, SaveOpenMergeDialogLUToXML(xml, nullptr, u8("d"), r, 0));
    SZPOpenMergeDialogLU back;
    ASSERT_EQ(0, LoadOpenMergeDialogLUFromXML(xml, nullptr, u8("d"), back));
    EXPECT_FALSE(back.merge);
    EXPECT_EQ(3, back.last_nb_of_sources);
    EXPECT_TRUE(back.three_way_output.outputs[1] && back.three_way_output.outputs[3]);
    EXPECT_FALSE(back.three_way_output.outputs[0] || back.three_way_output.outputs[2]);

    // The element has no three_way_output child, so loading fails with 1090. By then merge has
    // been applied, while last_nb_of_sources ends at 0 and not 2: a failed load can leave the
    // record partly updated.
    SZPOpenMergeDialogLU o;
    XmlSerializer a;
    ASSERT_EQ(0, parse_and(a, R"(<d merge="no" last_nb_of_sources="2"/>)"));
    EXPECT_EQ(1090, LoadOpenMergeDialogLUFromXML(a, nullptr, u8("d"), o));
    EXPECT_FALSE(o.merge);
    EXPECT_EQ(0, o.last_nb_of_sources);

    // output2 is missing. Outputs 0 and 1 are stored before the failure, and output3 is never
    // reached although the XML says "yes".
    SZPOpenMergeDialogLU p;
    XmlSerializer b;
    ASSERT_EQ(0, parse_and(b, R"(<d merge="no"><three_way_output output0="yes" output1="yes" )"
                              R"(output3="yes"/></d>)"));
    EXPECT_EQ(1090, LoadOpenMergeDialogLUFromXML(b, nullptr, u8("d"), p));
    EXPECT_TRUE(p.three_way_output.outputs[0] && p.three_way_output.outputs[1]);
    EXPECT_FALSE(p.three_way_output.outputs[3]);

    // Here the outputs are complete but merge is missing, which is also an error. An element that
    // cannot be found by name gives 1116 instead of 1090.
    XmlSerializer c;
    ASSERT_EQ(0, parse_and(c, R"(<d><three_way_output output0="yes" output1="yes" output2="no" )"
                              R"(output3="no"/></d>)"));
    EXPECT_EQ(1090, LoadOpenMergeDialogLUFromXML(c, nullptr, u8("d"), p));
    EXPECT_EQ(1116, LoadOpenMergeDialogLUFromXML(c, nullptr, u8("missing"), p));
}

TEST(SZPVindleMRU, FindEntries)
{
    // Each case starts from text "old" and kind 1, so untouched fields can be seen. Empty text is
    // valid but missing text fails, and find_type is then not read: kind stays 1 although the XML
    // says 0. With "regex" the text is already stored when the number fails to parse.
    const struct
    {
        const char* xml;
        int code;
        const char* text;
        int kind;
    } cases[] = {
        {R"(<e text="abc" find_type="1"/>)", 0, "abc", 1},
        {R"(<e text="abc"/>)", 0, "abc", 1},
        {R"(<e text="" find_type="0"/>)", 0, "", 0},
        {R"(<e find_type="0"/>)", 1090, "old", 1},
        {R"(<e text="new" find_type="regex"/>)", 1090, "new", 1},
    };
    for (const auto& c : cases)
    {
        SFindMRUEntry entry{u8("old"), fpt_regular_expression};
        XmlSerializer xml;
        ASSERT_EQ(0, parse_and(xml, c.xml));
        EXPECT_EQ(c.code, LoadFindMRUEntryFromXML(xml, nullptr, u8("e"), entry)) << c.xml;
        EXPECT_EQ(c.text, str(entry.text)) << c.xml;
        EXPECT_EQ(c.kind, entry.find_type) << c.xml;
    }
    XmlSerializer xml;
    ASSERT_EQ(0,
              SaveFindMRUEntryToXML(xml, nullptr, u8("e"), SFindMRUEntry{u8("a<b"), fpt_text}, 0));
    // The dump shows the text after a parser has read it back, so "a<b" appears only if saving
    // escaped the "<".
    EXPECT_EQ("e text=a<b find_type=0", peer_dump(str(xml.GetXML())));
}

TEST(SZPVindleMRU, RecordXml)
{
    const SZPVindleMRU empty;
    // Empty lists are left out, but find_replace is written even when it holds nothing.
    EXPECT_EQ("value\n  find_replace", saved_mru(empty));

    SZPVindleMRU r;
    r.find_replace.replace_mru.add(u8("b"));
    r.find_replace.replace_mru.add(u8("a"));
    // Items are saved front first, so "a", added last, comes before "b".
    EXPECT_EQ("value\n  find_replace\n    replace_mru\n      item \"a\"\n      item \"b\"",
              saved_mru(r));

    SZPVindleMRU full;
    SNQUrlMruEntry e;
    e.url = url("/l");
    // A quarter of a day has an exact binary form, so the date can be compared for equality after
    // the round trip.
    e.date = ZubDate(45000.25);
    full.url1.add(e);
    e.url = url("/s");
    full.url_single.add(e);
    full.find_replace.find_mru.add(SFindMRUEntry{u8("x"), fpt_regular_expression});
    full.find_replace.replace_mru.add(u8("y"));
    XmlSerializer xml;
    ASSERT_EQ(0, full.save_to_xml(xml, u8("value"), nullptr, 0));
    EXPECT_EQ(
        "value\n"
        "  url1\n    item date=0000000008F9E540\n      url class=IZPFileSystemDCUrl url=/l\n        flags\n"
        "  url_single\n    item date=0000000008F9E540\n      url class=IZPFileSystemDCUrl url=/s\n        flags\n"
        "  find_replace\n    find_mru\n      item text=x find_type=1\n"
        "    replace_mru\n      item \"y\"",
        peer_dump(str(xml.GetXML())));
    SZPVindleMRU back;
    // The XML has no url0, so this entry must be gone after loading. match_case is not in the XML
    // either, yet it keeps its value.
    back.url0.add(e);
    back.find_replace.match_case = true;
    ASSERT_EQ(0, back.load_from_xml(xml, u8("value"), nullptr));
    EXPECT_EQ("", paths(back.url0));
    EXPECT_EQ("/l", paths(back.url1));
    EXPECT_EQ("/s", paths(back.url_single));
    EXPECT_EQ(45000.25, back.url1.Begin()->date.to_double());
    EXPECT_EQ("x", str(back.find_replace.find_mru.Begin()->text));
    EXPECT_EQ(fpt_regular_expression, back.find_replace.find_mru.Begin()->find_type);
    EXPECT_EQ("y", texts(back.find_replace.replace_mru));
    EXPECT_TRUE(back.find_replace.match_case);

    // Without "find_replace" the find record stays; a find item without text fails.
    XmlSerializer keep;
    ASSERT_EQ(0, parse_and(keep, "<value><url2/></value>"));
    ASSERT_EQ(0, back.load_from_xml(keep, u8("value"), nullptr));
    // A URL list missing from the XML is emptied, unlike the find record, which is only touched
    // when its element is there.
    EXPECT_EQ("", paths(back.url1));
    EXPECT_EQ("x", str(back.find_replace.find_mru.Begin()->text));
    XmlSerializer bad;
    ASSERT_EQ(0, parse_and(bad, R"(<value><find_replace><find_mru><item text="k"/>)"
                                R"(<item find_type="1"/></find_mru></find_replace></value>)"));
    // One bad item in a nested list fails the whole load, even though the item before it was
    // valid.
    EXPECT_EQ(1090, back.load_from_xml(bad, u8("value"), nullptr));
    EXPECT_EQ(1116, back.load_from_xml(bad, u8("missing"), nullptr));
}
