// The recently-used part of the configuration: record lookup, deep copies, and the import of
// older recently-used elements (dates checked against python3's datetime).
#include "pallwick/vindle/src/config/SZPVindleConfigMRUs.h"

#include "pallwick/common/src/config/ZPXmlDictionary.h"
#include "tests/pallwick/common/src/config/ConfigTestSupport.h"
#include "pallwick/common/src/vfs/IZPFileSystemDCUrl.h"
#include "tests/pallwick/common/src/vfs/ZPTestPathPlugin.h"

#include <cstdio>
#include <gtest/gtest.h>

using namespace vindle_test;

namespace
{
// Joins the paths in list order with single spaces, so one string comparison checks both the
// entries and their order. The separator depends on whether anything has been written yet, and an
// empty list gives an empty string.
std::string paths(const ZPUrlMru& list)
{
    std::string out;
    for (auto it = list.Begin(); it != list.End(); ++it)
        out += (out.empty() ? "" : " ") + str(it->url->get_path());
    return out;
}

// Allocates a new URL object on each call and hands it to the returned pointer, so no two entries
// built by a test start from the same object.
ZPUrlPtr url(const std::string& path)
{
    return ZPUrlPtr(new IZPFileSystemDCUrl(u8(path)));
}

// Parses the text, finds its "configuration" element and returns the code of import_legacy_mrus.
// The checks are EXPECT because ASSERT macros need a void function, so after a parse error the
// import still runs and the failure is only recorded.
int import(SZPVindleConfigMRUs& mrus, const std::string& text)
{
    XmlSerializer xml;
    EXPECT_EQ(0, xml.Parse(u8(text)));
    XmlSerializer::Element root = nullptr;
    EXPECT_EQ(0, xml.GetElement(nullptr, u8("configuration"), root));
    return mrus.import_legacy_mrus(xml, root);
}

// For each day number: whether python3's datetime puts it k days (k = 1, 2 ...) before now,
// within five seconds.
std::string days_before_now(const ZPUrlMru& list)
{
    // Each date becomes one command-line argument with its own leading space, which is why args
    // can follow the script path directly.
    std::string args;
    for (auto it = list.Begin(); it != list.End(); ++it)
    {
        char number[64];
        // Dates are day counts, and one second is about 0.0000116 of a day, so twelve decimals
        // keep far more precision than the five-second tolerance needs.
        std::snprintf(number, sizeof number, " %.12f", it->date.to_double());
        args += number;
    }
    // Day 0 is 30 December 1899. enumerate starts k at 0, so the script subtracts k + 1 days: the
    // first argument is compared with yesterday, the second with two days ago. Three matching
    // dates print "1 1 1", and a date out of place prints 0 in its position.
    const char* program = "import sys, datetime as d\n"
                          "utc = d.timezone.utc\n"
                          "now = d.datetime.now(utc)\n"
                          "base = d.datetime(1899, 12, 30, tzinfo=utc)\n"
                          "print(' '.join(str(int(abs((now - d.timedelta(days=k + 1) - (base + "
                          "d.timedelta(days=float(a)))).total_seconds()) < 5)) for k, a in "
                          "enumerate(sys.argv[1:])))\n";
    // A named object rather than a temporary, so it still exists while run executes the script.
    TempFile script(program);
    return run("python3 " + script.path + args);
}

// The number in fileN picks the list: file1 goes to url1 and file2 to url2 of "texts", and the
// dirs element does the same for "folders". The edit_files_mru items go to url_single of "texts".
// Some numbers are left out on purpose to check that their lists stay empty, and /d3 is written as
// a file URL to check that form too.
const char* const legacy_texts = R"(<configuration>
  <most_recently_used>
    <file1><item>/a</item><item>/b</item><item>/c</item></file1>
    <file2><item>/r</item></file2>
  </most_recently_used>
  <edit_mode_configuration><edit_files_mru><item>/e1</item><item>/e2</item></edit_files_mru>
  </edit_mode_configuration>
  <most_recently_used_dirs><file0><item>/d0</item></file0><file3><item>file:///d3</item></file3>
  </most_recently_used_dirs>
</configuration>)";
} // namespace

TEST(SZPVindleConfigMRUs, Construction)
{
    const SZPVindleConfigMRUs m;
    EXPECT_EQ(11, m.mrus.bucket_count());
    EXPECT_TRUE(m.mrus.IsEmpty());
    EXPECT_EQ(16, m.patch_import_mru.capacity());
    EXPECT_EQ(16, m.crv_mru.capacity());
    EXPECT_TRUE(m.open_merge_dlg_lu.merge);
    EXPECT_EQ(0, m.open_merge_dlg_lu.last_nb_of_sources);
    EXPECT_TRUE(m.ignore_line_changes_matching_mru.is_empty());
    EXPECT_FALSE(m.layout.maximized);
    EXPECT_EQ(-1, m.layout.frame_x);
    EXPECT_TRUE(m.layout.per_doc_type_perspectives.IsEmpty());
}

// get_mru creates a record on first use and returns a reference to the stored one, so the later
// checks compare addresses rather than contents.
TEST(SZPVindleConfigMRUs, GetMru)
{
    SZPVindleConfigMRUs m;
    SZPVindleMRU& texts = m.get_mru(u8("texts"));
    for (const ZPUrlMru* list :
         {&texts.url0, &texts.url1, &texts.url2, &texts.url3, &texts.url_single})
    {
        EXPECT_TRUE(list->is_empty());
        EXPECT_EQ(16, list->capacity());
    }
    EXPECT_TRUE(texts.find_replace.find_mru.is_empty());
    EXPECT_TRUE(texts.find_replace.replace_mru.is_empty());
    const SFindReplaceMRU& f = texts.find_replace;
    EXPECT_TRUE(f.wrap);
    EXPECT_FALSE(f.match_whole_word || f.match_case || f.search_up || f.selection_only ||
                 f.within_diff);
    EXPECT_EQ(&texts, &m.get_mru(u8("texts")));
    // A key in another encoding reaches the same record.
    EXPECT_EQ(&texts, &m.get_mru(ZubDescStr("texts", ZUB_STR_END, ZubEnc::us_ascii)));
    EXPECT_EQ(&texts, &m.get_url_mru(ZubDescStr(wxString("texts"))));
    EXPECT_NE(&texts, &m.get_mru(u8("folders")));
    // Only "texts" and "folders" may exist here. A third record would mean that one of the other
    // spellings of "texts" had created its own.
    EXPECT_EQ(2, m.mrus.Count());
}

// Gives the source values that differ from the defaults, copies it, changes the copy and then
// checks that the source kept its own values.
TEST(SZPVindleConfigMRUs, CopyIsDeep)
{
    SZPVindleConfigMRUs source;
    SZPVindleMRU custom;
    custom.find_replace.wrap = false;
    // The dictionary's default value has wrap off, and new records start from it: "texts", created
    // on the next line, is later expected to have wrap off without being set directly.
    source.mrus = SZPVindleConfigMRUs::MRUDictionary(custom, 400);
    // Index 0 with true lands in url1, as the later check of "/l" shows. Index 1 with true means
    // url2, and false means url_single.
    source.get_mru(u8("texts")).add_url(0, true, url("/l"));
    source.get_mru(u8("texts")).find_replace.replace_mru.add(u8("r"));
    source.crv_mru.set_capacity(4);
    SNQUrlMruEntry entry;
    entry.url = url("/p");
    source.patch_import_mru.add(entry);
    source.file_types_last_dir = u8("/ft");
    source.open_merge_dlg_lu.last_nb_of_sources = 3;
    SZPVindleMRU::update_mru(source.filter_lines_mru, u8("^x"));
    source.layout.frame_x = 10;
    source.layout.per_doc_type_perspectives.initialisation(50);
    *source.layout.per_doc_type_perspectives.FindAlways(ZubDescStrE<65001>(u8("texts"))) = u8("p1");

    SZPVindleConfigMRUs copy;
    // A record that the source lacks. The count of 1 after the assignment shows that assigning
    // replaces the old records instead of merging them.
    copy.get_mru(u8("old"));
    copy = source;
    EXPECT_EQ(source.mrus.bucket_count(), copy.mrus.bucket_count());
    // Guards the line above: if both dictionaries had the default 11 buckets, their equality would
    // prove nothing about copying.
    EXPECT_NE(11, copy.mrus.bucket_count());
    EXPECT_FALSE(copy.mrus.default_value().find_replace.wrap);
    EXPECT_EQ(1, copy.mrus.Count());
    EXPECT_EQ(50, copy.layout.per_doc_type_perspectives.bucket_count());
    EXPECT_EQ(4, copy.crv_mru.capacity());
    EXPECT_EQ("/ft", str(copy.file_types_last_dir));
    EXPECT_EQ(3, copy.open_merge_dlg_lu.last_nb_of_sources);
    EXPECT_EQ(10, copy.layout.frame_x);

    // Change every kind of member of the copy.
    SZPVindleMRU& texts = copy.get_mru(u8("texts"));
    texts.add_url(0, true, url("/m"));
    texts.find_replace.replace_mru.add(u8("s"));
    texts.find_replace.wrap = true;
    copy.get_mru(u8("new"));
    copy.patch_import_mru.Empty();
    SZPVindleMRU::update_mru(copy.filter_lines_mru, u8("^y"));
    *copy.layout.per_doc_type_perspectives.FindAlways(ZubDescStrE<65001>(u8("texts"))) = u8("p2");

    // With shared storage the "new" record would make this 2, and "/m", "s" and "p2" would show up
    // in the checks below.
    EXPECT_EQ(1, source.mrus.Count());
    EXPECT_EQ("/l", paths(source.get_mru(u8("texts")).url1));
    EXPECT_EQ(1, source.get_mru(u8("texts")).find_replace.replace_mru.Count());
    EXPECT_FALSE(source.get_mru(u8("texts")).find_replace.wrap);
    EXPECT_EQ(1, source.patch_import_mru.Count());
    EXPECT_EQ(1, source.filter_lines_mru.Count());
    EXPECT_EQ("p1",
              str(*source.layout.per_doc_type_perspectives.Find(ZubDescStrE<65001>(u8("texts")))));
    // The copy constructor is checked separately from the assignment, after the first copy was
    // changed.
    SZPVindleConfigMRUs constructed(source);
    EXPECT_EQ(source.mrus.bucket_count(), constructed.mrus.bucket_count());
    EXPECT_EQ("/l", paths(constructed.get_mru(u8("texts")).url1));
}

TEST(SZPVindleConfigMRUs, LegacyImport)
{
    const ZPTestPathPluginScope local_paths;
    SZPVindleConfigMRUs m;
    ASSERT_EQ(0, import(m, legacy_texts));
    SZPVindleMRU& texts = m.get_mru(u8("texts"));
    EXPECT_EQ("/a /b /c", paths(texts.url1));
    // The import gives items falling dates by position: /a is one day old, /b two and /c three, so
    // the date order agrees with the list order.
    EXPECT_EQ("1 1 1", days_before_now(texts.url1));
    EXPECT_EQ("/r", paths(texts.url2));
    // The day count starts again for each list, so the first item of file2 is also one day old.
    EXPECT_EQ("1", days_before_now(texts.url2));
    EXPECT_TRUE(texts.url0.is_empty() && texts.url3.is_empty());
    EXPECT_EQ("/e1 /e2", paths(texts.url_single));
    EXPECT_EQ("1 1", days_before_now(texts.url_single));
    const SZPVindleMRU& folders = m.get_mru(u8("folders"));
    EXPECT_EQ("/d0", paths(folders.url0));
    EXPECT_EQ("/d3", paths(folders.url3));
    EXPECT_EQ(2, m.mrus.Count());

    // Records already read from "mrus" win; an empty url_single is still filled.
    SZPVindleConfigMRUs present;
    // Only url2 is filled, yet url1 must stay empty after the import. An existing record blocks
    // the numbered lists as a whole, not one by one.
    present.get_mru(u8("texts")).add_url(1, true, url("/kept"));
    present.get_mru(u8("folders")).add_url(0, false, url("/fk"));
    ASSERT_EQ(0, import(present, legacy_texts));
    EXPECT_TRUE(present.get_mru(u8("texts")).url1.is_empty());
    EXPECT_EQ("/kept", paths(present.get_mru(u8("texts")).url2));
    EXPECT_EQ("/e1 /e2", paths(present.get_mru(u8("texts")).url_single));
    EXPECT_TRUE(present.get_mru(u8("folders")).url0.is_empty());
    EXPECT_EQ("/fk", paths(present.get_mru(u8("folders")).url_single));

    SZPVindleConfigMRUs single;
    // Here url_single already has an entry, so /e1 and /e2 are neither added to it nor put in its
    // place.
    single.get_mru(u8("texts")).add_url(0, false, url("/own"));
    ASSERT_EQ(0, import(single, legacy_texts));
    EXPECT_EQ("/own", paths(single.get_mru(u8("texts")).url_single));

    SZPVindleConfigMRUs none;
    // A configuration without any of the old elements is a success and must not create empty
    // records.
    ASSERT_EQ(0, import(none, "<configuration/>"));
    EXPECT_TRUE(none.mrus.IsEmpty());
}

TEST(SZPVindleConfigMRUs, LegacyImportSkipsStaleTexts)
{
    const ZPTestPathPluginScope local_paths;
    SZPVindleConfigMRUs m;
    // The relative path, the sftp URL and the empty item are dropped one by one. The import still
    // returns 0, and the items after them are read.
    ASSERT_EQ(0, import(m, R"(<configuration><most_recently_used><file0>
        <item>/x</item><item>relative/path</item><item>sftp://host/y</item><item></item>
        <item>/z</item></file0></most_recently_used></configuration>)"));
    EXPECT_EQ("/x /z", paths(m.get_mru(u8("texts")).url0));
    // A rejected item must not leave its error text on the thread, where a later caller could take
    // it for its own.
    EXPECT_TRUE(ZubError::get_thread_description().message.is_empty());

    // More than 16 texts keep the first 16; repeated texts are merged.
    std::string many = "<configuration><most_recently_used_dirs><file1>";
    // The 20 items give 18 different paths, because i = 18 and 19 repeat /d0 and /d1. With room
    // for 16 the list must run from /d0 to /d15, so the repeats neither move /d0 nor push anything
    // out.
    for (int i = 0; i < 20; ++i)
        many += "<item>/d" + std::to_string(i % 18) + "</item>";
    many += "</file1></most_recently_used_dirs></configuration>";
    SZPVindleConfigMRUs dirs;
    ASSERT_EQ(0, import(dirs, many));
    const ZPUrlMru& list = dirs.get_mru(u8("folders")).url1;
    EXPECT_EQ(16, list.Count());
    EXPECT_EQ("/d0", str(list.Begin()->url->get_path()));
    EXPECT_EQ("/d15", str(list.Last()->url->get_path()));
}

TEST(SZPVindleConfigMRUs, RecordsInTheDictionaryForm)
{
    SZPVindleConfigMRUs m;
    m.get_mru(u8("texts")).add_url(0, true, url("/l"));
    m.get_mru(u8("texts")).find_replace.replace_mru.add(u8("r"));
    // Creates an empty record, to check that it is written and read back as well.
    m.get_mru(u8("folders"));
    // Report mode sorts the keys; storage mode is the one read back.
    XmlSerializer report;
    ASSERT_EQ(0, SaveDictionaryToXML(report, nullptr, u8("mrus"), m.mrus, 1,
                                     ZubDescStr::Comparator{}, u8("value"), u8("key")));
    const std::string dump = peer_dump(str(report.GetXML()));
    // Position 0 makes this a prefix check, so the dump after url1 is not compared. "folders"
    // comes first although it was added second, and its empty URL lists leave no element.
    EXPECT_EQ(0u, dump.find("mrus\n  item key=folders\n    value\n      find_replace\n"
                            "  item key=texts\n    value\n      url1\n"))
        << dump;

    XmlSerializer xml;
    ASSERT_EQ(0, SaveDictionaryToXML(xml, nullptr, u8("mrus"), m.mrus, 0, ZubDescStr::Comparator{},
                                     u8("value"), u8("key")));
    for (bool replace : {true, false})
    {
        SZPVindleConfigMRUs back;
        back.get_mru(u8("old"));
        ASSERT_EQ(0, LoadDictionaryFromXML(xml, nullptr, u8("mrus"), back.mrus, u8("value"),
                                           u8("key"), replace));
        // Replacing drops "old" and leaves 2 records, while merging keeps it for 3. The count must
        // come before the get_mru calls below, since those would create a missing record.
        EXPECT_EQ(replace ? 2 : 3, back.mrus.Count());
        EXPECT_EQ("/l", paths(back.get_mru(u8("texts")).url1));
        EXPECT_EQ(1, back.get_mru(u8("texts")).find_replace.replace_mru.Count());
        EXPECT_TRUE(back.get_mru(u8("folders")).url1.is_empty());
    }
}
