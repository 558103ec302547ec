// The workspaces-and-sessions store through a fake document: session keys against md5sum,
// recording under holds, workspaces, the cleaning of the sessions folder (files dated by
// touch -d), and the file's layout checked by xmllint and ElementTree.
#include "pallwick/vindle/src/config/ZPVindleWorkspacesSessions.h"

#include "pallwick/vindle/src/document/ZPVDDocument.h"
#include "pallwick/vindle/src/document/ZPVindleGuiType.h"
#include "tests/pallwick/common/src/config/ConfigTestSupport.h"
#include "pallwick/common/src/vfs/IZPFileSystemDCUrl.h"
#include "tests/pallwick/vindle/src/config/WorkspacesTestSupport.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

using namespace vindle_test;
namespace fs = std::filesystem;

namespace
{
// The buffer has room for the digits alone and no terminator, so the string is built with an
// explicit length. The digits come out in upper case, the form in which the tests write their
// keys.
std::string hex(const ZubGuid& guid)
{
    char digits[ZubGuid::digit_count];
    guid.to_hex(digits);
    return std::string(digits, sizeof digits);
}

// The way back from hex(), letting tests give keys as readable digits.
ZubGuid guid_of(const std::string& digits)
{
    ZubGuid guid;
    guid.from_hex(digits.c_str());
    return guid;
}

// A URL that vanishes with the run.
class TemporaryUrl : public IZPFileSystemDCUrl
{
public:
    using IZPFileSystemDCUrl::IZPFileSystemDCUrl;
    // compute_session_key treats such a URL as missing; the merge2 case below shows its place left
    // empty.
    bool is_temporary() const override { return true; }
};

// A URL that may be kept in recently-used lists only by its own choice.
class UnrememberedUrl : public IZPFileSystemDCUrl
{
public:
    using IZPFileSystemDCUrl::IZPFileSystemDCUrl;
    // NotRecorded puts such a URL on one role to show that a single one keeps the whole comparison
    // out of the sessions.
    bool may_be_stored_in_mrus() const override { return false; }
};

// Every test gets a fresh store with its own configuration folder. The folder is declared before
// the store, so it is destroyed after it.
struct Store : testing::Test
{
    TempDir dir;
    ZPVindleWorkspacesSessions store;
    std::vector<int> reported; // codes of the reported failures
    // Runs parallel to reported: element i tells whether failure i asked for a message box.
    std::vector<bool> boxes;

    Store()
    {
        store.set_configuration_folder(u8(dir.path));
        // Collects the reports for the tests to examine. The callback refers to this fixture,
        // which owns the store as well.
        store.set_error_report(
            [this](const ZubDescriptiveError& error, bool box, const ZubDescStr&)
            {
                reported.push_back(error.code());
                boxes.push_back(box);
            });
    }

    std::string sessions_folder() const { return dir.file("sessions"); }
    std::string file() const { return dir.file("mergeworkspacesnsessions.xml"); }

    // Records a comparison of two numbered files.
    bool record(int n)
    {
        // The number goes into both URLs, so different numbers give different session keys and the
        // same number gives the same key again.
        FakeDocument doc("/x/a" + std::to_string(n), "/x/b" + std::to_string(n));
        return store.record_session(doc);
    }

    // The saved file, checked by xmllint and dumped by ElementTree.
    std::string saved_dump()
    {
        // An ASSERT cannot be used in a function that returns a value, so a failed save is noted
        // here and the file is still dumped.
        EXPECT_EQ(0, store.save().code());
        return peer_dump(read_file(file()));
    }
};
} // namespace

TEST(WorkspacesSessionsKey, GuiTypeNames)
{
    const char* const names[] = {"none",  "show",   "edit",   "diff2",
                                 "diff3", "merge2", "merge3", "open"};
    // The position in the list is the enumeration value, so reordering either side fails here. The
    // values just outside, 8 and -1, fall back to "none".
    for (int type = 0; type < 8; ++type)
        EXPECT_STREQ(names[type], fnGetGuiTypeName(type));
    EXPECT_STREQ("none", fnGetGuiTypeName(8));
    EXPECT_STREQ("none", fnGetGuiTypeName(-1));
}

TEST(WorkspacesSessionsKey, IsTheMd5OfTheGuiTypeAndTheUrls)
{
    FakeDocument doc("/x/a.txt", "/x/b.txt");
    // A fixed digest pins the key apart from the md5sum comparison below. A change to the digested
    // text would also stop existing session keys from matching.
    EXPECT_EQ("0EC2BA682BC5C11EC9FA911ECF7DFE92",
              hex(ZPVindleWorkspacesSessions::compute_session_key(doc)));

    struct Case
    {
        std::int32_t gui;
        const char* urls[4]; // null: no source
        bool temporary_right;
        const char* text; // what md5sum digests
    };
    // The text is the type name followed by the URLs of roles 0 to 3, with a semicolon between
    // neighbours and a missing URL leaving its place empty. So "show" without sources becomes
    // "show;;;;", and diff3 ends in a semicolon because it has no result. Accented letters and
    // blanks are digested as they are, without escaping.
    const Case cases[] = {
        {gui_type_diff3,
         {"/x/a", "/x/b", "/x/c", nullptr},
         false,
         "diff3;file:///x/a;file:///x/b;file:///x/c;"},
        {gui_type_merge3,
         {"/x/a", "/x/b", "/x/c", "/x/r"},
         false,
         "merge3;file:///x/a;file:///x/b;file:///x/c;file:///x/r"},
        {gui_type_merge2,
         {"/x/a", "/x/t", nullptr, "/x/r"},
         true,
         "merge2;file:///x/a;;;file:///x/r"},
        {gui_type_show, {nullptr, nullptr, nullptr, nullptr}, false, "show;;;;"},
        {gui_type_diff2,
         {"/x/\xC3\xA9t\xC3\xA9 a.txt", "/x/b", nullptr, nullptr},
         false,
         "diff2;file:///x/\xC3\xA9t\xC3\xA9 a.txt;file:///x/b;;"},
    };
    for (const Case& c : cases)
    {
        FakeDocument d;
        d.gui = c.gui;
        for (int role = 0; role < 4; ++role)
            if (c.urls[role])
                d.sources[role].url = local(c.urls[role]);
        if (c.temporary_right)
            d.sources[1].url = ZPUrlPtr(new TemporaryUrl(u8(c.urls[1])));
        // printf is used because echo would add a line feed and change the digest. tr matches the
        // upper case of hex(), and the cut to 32 characters drops the file name column that md5sum
        // prints after the digits.
        std::string expected =
            run("printf '%s' " + shell_quoted(c.text) + " | md5sum | tr a-f A-F");
        expected = expected.substr(0, 32);
        EXPECT_EQ(expected, hex(ZPVindleWorkspacesSessions::compute_session_key(d))) << c.text;
    }
}

TEST_F(Store, SameComparisonOnOneDayIsOneEntryAndNextDayAnother)
{
    FakeDocument doc("/x/a.txt", "/x/b.txt");
    ASSERT_TRUE(record(1));
    ASSERT_TRUE(store.record_session(doc));
    // The newest entry comes first, so Begin() is the one just recorded.
    const ZubGuid first_file = store.sessions.Begin()->file_key;
    ASSERT_TRUE(record(2));
    ASSERT_TRUE(store.record_session(doc));
    // Four recordings but three entries: 1, 2 and the comparison of a.txt and b.txt, whose second
    // recording of the day took the place of its first and moved to the front.
    ASSERT_EQ(3, store.sessions.Count());
    EXPECT_EQ("0EC2BA682BC5C11EC9FA911ECF7DFE92", hex(store.sessions.Begin()->session_key));
    // The session key stays the same while the file key changes, because the second recording
    // saved its template under a new name.
    EXPECT_NE(first_file, store.sessions.Begin()->file_key);
    EXPECT_EQ(2u, doc.saved.size());
    EXPECT_EQ(str(store.get_session_file_path(store.sessions.Begin()->file_key)), doc.saved.back());
    EXPECT_EQ(dir.file("sessions/" + hex(store.sessions.Begin()->file_key) + ".crvt"),
              doc.saved.back());

    // The entry dates from the day before: a new recording is another entry.
    store.sessions.Begin()->last_use = store.sessions.Begin()->last_use + (-1.0);
    ASSERT_TRUE(store.record_session(doc));
    EXPECT_EQ(4, store.sessions.Count());

    // Comparator: the whole day number, then the key.
    SZPVindleSessionMetadata a, b;
    a.session_key = b.session_key = guid_of("0EC2BA682BC5C11EC9FA911ECF7DFE92");
    a.last_use = ZubDate(41000.01);
    b.last_use = ZubDate(41000.99);
    // 41000.01 and 41000.99 both fall on day 41000 and compare as equal, although nearly a whole
    // day lies between them.
    EXPECT_EQ(0, SZPVindleSessionMetadata::KeyComparator()(a, b));
    b.last_use = ZubDate(41001.0);
    // The expected value stands first, so this asks for a negative result: day 41000 sorts before
    // day 41001.
    EXPECT_GT(0, SZPVindleSessionMetadata::KeyComparator()(a, b));
}

TEST_F(Store, TrimsOutsideHoldsOnly)
{
    // Entries recorded before a hold are dated a day back, so they are older than it.
    const auto age = [this]
    {
        // Moves the existing entries back by one day, which puts them before the start of a hold
        // opened afterwards.
        for (auto it = store.sessions.Begin(); it != store.sessions.End(); ++it)
            it->last_use = it->last_use + (-1.0);
    };
    store.set_session_limit(3);
    for (int n = 0; n < 4; ++n)
        ASSERT_TRUE(record(n));
    // Four recordings against a limit of three: number 0 is dropped and number 1 is now the last.
    EXPECT_EQ(3, store.sessions.Count());
    // The oldest went.
    EXPECT_EQ(ZPVindleWorkspacesSessions::compute_session_key(FakeDocument("/x/a1", "/x/b1")),
              store.sessions.Last()->session_key);

    // Under a hold the entries older than it still give way, then the list grows.
    age();
    store.set_session_limit(5);
    {
        ZPVindleWorkspacesHold hold(store);
        for (int n = 10; n < 40; ++n)
            ASSERT_TRUE(record(n));
        // The three aged entries gave way once the limit of 5 was passed. The 30 recorded under
        // the hold, 10 to 39, are not older than it and stay, six times the limit.
        EXPECT_EQ(30, store.sessions.Count());
    }
    // The next recording outside a hold trims.
    ASSERT_TRUE(record(99));
    // One recording without a hold brings the list from 30 entries straight down to the limit.
    EXPECT_EQ(5, store.sessions.Count());

    // A list whose entries all date from the hold is never trimmed under it.
    {
        ZPVindleWorkspacesHold hold(store);
        store.sessions.Empty();
        for (int n = 100; n < 130; ++n)
            ASSERT_TRUE(record(n));
        EXPECT_EQ(30, store.sessions.Count());
        // A limit of 0 is raised to 1. Setting the limit also trims at once, even though the hold
        // is still open, unlike recording.
        store.set_session_limit(0);
        EXPECT_EQ(1, store.get_session_limit());
        EXPECT_EQ(1, store.sessions.Count());
    }
}

TEST_F(Store, NestedHoldsStampOnceAndEnsureTheFolderOncePerHold)
{
    EXPECT_EQ(0, store.get_hold_count());
    fnHoldWorkspacesStore(store, true);
    // The start time is what separates old entries, which may be trimmed, from those recorded
    // under the hold.
    const ZubDate start = store.get_hold_start();
    EXPECT_FALSE(start.is_null());
    {
        ZPVindleWorkspacesHold inner(store);
        EXPECT_EQ(2, store.get_hold_count());
        // The inner hold raises the count and keeps the outer start time. A new stamp would make
        // entries recorded earlier under the outer hold look old enough to trim.
        EXPECT_EQ(0, ZubDate::compare(start, store.get_hold_start()));

        // The first recording under a hold makes the folder and marks it ready; later ones under
        // the same hold rely on that mark.
        ASSERT_TRUE(record(1));
        EXPECT_TRUE(store.is_sessions_folder_ready());
        fs::remove_all(sessions_folder());
        // Not made again within the hold: the template cannot be written.
        EXPECT_FALSE(record(2));
        // The failed template is reported once, as 1064 and without a message box, and the
        // recording returns false.
        EXPECT_EQ(std::vector<int>{1064}, reported);
        EXPECT_EQ(std::vector<bool>{false}, boxes);
    }
    fnHoldWorkspacesStore(store, false);
    EXPECT_EQ(0, store.get_hold_count());
    // One release too many leaves the count at 0. A count of -1 would make the next hold look like
    // none.
    fnHoldWorkspacesStore(store, false);
    EXPECT_EQ(0, store.get_hold_count());

    // Outside a hold the folder is made for every session.
    EXPECT_TRUE(record(3));
    // The folder was just made, yet it is not marked ready: the mark lasts for a hold, and here
    // there is none.
    EXPECT_FALSE(store.is_sessions_folder_ready());
    fs::remove_all(sessions_folder());
    EXPECT_TRUE(record(4));
    // Still the one report from inside the hold, so making the folder again went without a
    // failure.
    EXPECT_EQ(1u, reported.size());
    // The sessions folder is private to the user.
    EXPECT_EQ("700", run("stat -c %a " + sessions_folder()));

    // An exception leaves no hold behind.
    try
    {
        ZPVindleWorkspacesHold hold(store);
        // The hold's destructor runs while the exception leaves the block and releases the count,
        // which a plain pair of fnHoldWorkspacesStore calls would not do.
        throw ZubError(1004);
    }
    catch (const ZubError&)
    {
    }
    EXPECT_EQ(0, store.get_hold_count());
}

TEST_F(Store, NotRecorded)
{
    struct Case
    {
        const char* what;
        // The lambdas capture nothing, so they convert to plain function pointers. Each one spoils
        // a document that could otherwise be recorded.
        void (*prepare)(FakeDocument&);
    };
    const Case cases[] = {
        {"single file", [](FakeDocument& d) { d.mono = true; }},
        {"no URL on roles 0 to 2",
         [](FakeDocument& d)
         {
             // Role 3 still has a URL here, so a result alone does not make a comparison worth
             // recording.
             d.sources[0].url = ZPUrlPtr();
             d.sources[1].url = ZPUrlPtr();
             d.sources[3].url = local("/x/r");
         }},
        {"result location", [](FakeDocument& d) { d.output = local("/x/out.crv"); }},
        {"URL not for recently-used lists",
         [](FakeDocument& d) { d.sources[3].url = ZPUrlPtr(new UnrememberedUrl(u8("/x/r"))); }},
    };
    for (const Case& c : cases)
    {
        FakeDocument doc("/x/a", "/x/b");
        c.prepare(doc);
        EXPECT_FALSE(store.record_session(doc)) << c.what;
        // The refusal comes before the template is written, so no file is left behind without an
        // entry.
        EXPECT_TRUE(doc.saved.empty()) << c.what;
    }
    // Being unsuitable is not a failure: these four cases return false without a report.
    EXPECT_TRUE(reported.empty());

    FakeDocument failing("/x/a", "/x/b");
    // Here the document qualifies but its template cannot be saved. The document's own error code
    // is reported, without a message box, and no entry is added that would point to a missing
    // file.
    failing.save_result = ZubError(1040, "disk full");
    EXPECT_FALSE(store.record_session(failing));
    EXPECT_EQ(std::vector<int>{1040}, reported);
    EXPECT_EQ(std::vector<bool>{false}, boxes);
    EXPECT_TRUE(store.sessions.is_empty());
}

TEST_F(Store, CleaningDeletesOldUnreferencedTemplatesAndForgetsVanishedOnes)
{
    ASSERT_TRUE(record(1));
    ASSERT_TRUE(record(2));
    // The newest comes first, so kept_key belongs to recording 2 and gone_key to recording 1,
    // whose template is deleted next.
    const ZubGuid kept_key = store.sessions.Begin()->file_key;
    const ZubGuid gone_key = store.sessions.Last()->file_key;
    fs::remove(str(store.get_session_file_path(gone_key)));

    // Both names have the form of a template, 32 upper-case hexadecimal digits and ".crvt", and no
    // entry refers to them. They differ just in age.
    const std::string old_file = sessions_folder() + "/0123456789ABCDEF0123456789ABCDEF.crvt";
    const std::string young_file = sessions_folder() + "/FEDCBA9876543210FEDCBA9876543210.crvt";
    // Each of these breaks the name form in one way: another extension, lower-case digits, 31
    // digits, or no digits at all.
    const std::string others[] = {sessions_folder() + "/0123456789ABCDEF0123456789ABCDEF.txt",
                                  sessions_folder() + "/0123456789abcdef0123456789abcdef.crvt",
                                  sessions_folder() + "/0123456789ABCDEF0123456789ABCDE.crvt",
                                  sessions_folder() + "/notes.crvt"};
    write_file(old_file, "x");
    write_file(young_file, "x");
    for (const std::string& other : others)
        write_file(other, "x");
    // The ages lie on either side of the limit, 31 days for what may go and 29 for what must stay.
    // The four other files are made old too, so that nothing but their names protects them.
    run("touch -d '31 days ago' " + old_file + " " + others[0] + " " + others[1] + " " + others[2] +
        " " + others[3] + " && touch -d '29 days ago' " + young_file + " " +
        str(store.get_session_file_path(kept_key)));

    store.clean_sessions_folder();
    EXPECT_FALSE(fs::exists(old_file));
    EXPECT_TRUE(fs::exists(young_file));
    for (const std::string& other : others)
        EXPECT_TRUE(fs::exists(other)) << other;
    // The entry whose template was removed by hand is forgotten, and the one with its file
    // remains.
    ASSERT_EQ(1, store.sessions.Count());
    EXPECT_EQ(kept_key, store.sessions.Begin()->file_key);
    // Referenced templates stay whatever their age.
    run("touch -d '300 days ago' " + str(store.get_session_file_path(kept_key)));
    store.clean_sessions_folder();
    EXPECT_TRUE(fs::exists(str(store.get_session_file_path(kept_key))));
}

TEST_F(Store, CleaningRemovesNothingWhenTheListingFails)
{
    // A store whose sessions folder exists but cannot be listed.
    struct Unlistable : ZPVindleWorkspacesSessions
    {
        // The folder itself stays real and can be written to; the listing alone fails.
        ZubError list_sessions_folder(std::vector<SFolderItem>&) const override
        {
            return ZubError(1040, "cannot list");
        }
    } unlistable;
    unlistable.set_configuration_folder(u8(dir.path));
    FakeDocument doc("/x/a", "/x/b");
    ASSERT_TRUE(unlistable.record_session(doc));
    // With the template gone and an old stray file present, a normal cleaning would have something
    // to do on both sides: an entry to forget and a file to delete.
    fs::remove(doc.saved.back());
    const std::string old_file = sessions_folder() + "/0123456789ABCDEF0123456789ABCDEF.crvt";
    write_file(old_file, "x");
    run("touch -d '31 days ago' " + old_file);

    unlistable.clean_sessions_folder();
    EXPECT_TRUE(fs::exists(old_file));
    // A failed listing must not be taken for an empty folder. Otherwise the sessions would be
    // forgotten because none of their templates was seen.
    EXPECT_EQ(1, unlistable.sessions.Count());

    // The sessions folder cannot be made: nothing happens either.
    ASSERT_TRUE(record(1));
    fs::remove_all(sessions_folder());
    // A plain file under the folder's name keeps the folder from being made. The entry survives
    // although its template is gone.
    write_file(sessions_folder(), "not a folder");
    store.clean_sessions_folder();
    EXPECT_EQ(1, store.sessions.Count());
}

TEST_F(Store, FindSessionAndWorkspaces)
{
    FakeDocument doc("/x/a.txt", "/x/b.txt");
    ASSERT_TRUE(store.record_session(doc));
    // Two days back, the first recording is not replaced by the second, so the list holds number
    // 5, then the comparison of today, then the old one.
    store.sessions.Begin()->last_use = store.sessions.Begin()->last_use + (-2.0);
    ASSERT_TRUE(store.record_session(doc));
    ASSERT_TRUE(record(5));
    const ZubGuid key = ZPVindleWorkspacesSessions::compute_session_key(doc);
    // A null date asks for the newest entry with the key. That is the second in the list, since
    // number 5 was recorded later under another key.
    auto newest = store.find_session(key, ZubDate());
    ASSERT_NE(store.sessions.End(), newest);
    EXPECT_EQ(0, ZubDate::compare(newest->last_use, (++store.sessions.Begin())->last_use));
    const ZubDate older = store.sessions.Last()->last_use;
    EXPECT_EQ(store.sessions.Last(), store.find_session(key, older));
    // A given date has to match the entry's own: half a day later finds nothing, even though the
    // key exists.
    EXPECT_EQ(store.sessions.End(), store.find_session(key, older + 0.5));
    store.remove_session(key, older);
    // Key and date together pick the entry, so today's recording of the same comparison stays.
    EXPECT_EQ(2, store.sessions.Count());

    // Names that differ in case are separate workspaces when added, while an exact repeat is
    // refused.
    EXPECT_TRUE(store.add_workspace(u8("w")));
    EXPECT_TRUE(store.add_workspace(u8("W")));
    EXPECT_FALSE(store.add_workspace(u8("w")));
    EXPECT_EQ(2, store.workspaces.Count());

    store.current_workspace = u8("w");
    store.last_saved_workspace = u8("w");
    // Renaming is refused for another workspace's name and for the workspace's own present one,
    // both with 1001.
    for (const char* taken : {"w", "W"})
    {
        const ZubError error = store.rename_workspace(u8("w"), u8(taken));
        EXPECT_EQ(1001, error.code());
        EXPECT_EQ("Workspace name already in use", str(ZubDescriptiveError(error).get_full_text()));
    }
    EXPECT_EQ(0, store.rename_workspace(u8("w"), u8("review")).code());
    // The workspace keeps its place in the list. The current and last saved names follow the
    // rename, so they don't point to a name that is gone.
    EXPECT_EQ("review", str(store.workspaces.Begin()->name));
    EXPECT_EQ("review", str(store.current_workspace));
    EXPECT_EQ("review", str(store.last_saved_workspace));

    // Removing a workspace that is not the current one leaves the current name alone; removing the
    // current one below clears it.
    store.remove_workspace(u8("W"));
    EXPECT_EQ("review", str(store.current_workspace));
    store.remove_workspace(u8("review"));
    EXPECT_TRUE(store.current_workspace.is_empty());
    EXPECT_TRUE(store.workspaces.is_empty());
}

TEST_F(Store, SaveWorkspace)
{
    FakeDocument single;
    single.mono = true;
    single.sources[0].url = local("/x/one.txt");
    single.sources[0].title = u8("one");
    single.options_set = "strict";
    FakeDocument saved("/x/a", "/x/b");
    saved.output = local("/x/result.crv");
    FakeDocument compared("/x/a", "/x/b");
    FakeDocument failing("/x/c", "/x/d");
    failing.save_result = ZubError(1040, "disk full");
    // The entries of the workspace follow this order, which the checks below walk through one by
    // one.
    const std::vector<ZPVDDocument*> open = {&single, &saved, &compared, &failing};

    // No name: the sessions are recorded, the entries discarded.
    store.save_workspace(ZubDescStr(), open);
    // Of the four documents just one becomes a session: single is one file, saved has a result
    // location, and failing cannot write its template.
    EXPECT_EQ(1, store.sessions.Count());
    EXPECT_EQ(0, store.get_hold_count());
    EXPECT_TRUE(store.last_saved_workspace.is_empty());

    ASSERT_TRUE(store.add_workspace(u8("review")));
    store.save_workspace(u8("review"), open);
    EXPECT_EQ(0, store.get_hold_count());
    EXPECT_EQ("review", str(store.last_saved_workspace));
    const auto& entries = store.find_workspace(u8("review"))->entries;
    // One entry per open document, including the one whose template failed, so the count of
    // entries matches the count of windows passed in.
    ASSERT_EQ(4, entries.Count());
    auto it = entries.Begin();
    EXPECT_EQ("/x/one.txt", str(it->source->url->get_path()));
    EXPECT_EQ("one", str(it->source->title));
    EXPECT_EQ("texts", str(it->document_type_id));
    EXPECT_EQ("strict", str(it->options_set));
    // A default key marks an entry without a session. The single file is described by its source,
    // type and options set instead.
    EXPECT_EQ(ZubGuid(), it->session_key);
    ++it;
    // A comparison with a result location is kept by that file's URL and needs no session.
    EXPECT_EQ("/x/result.crv", str(it->crv->get_path()));
    EXPECT_EQ(ZubGuid(), it->session_key);
    ++it;
    EXPECT_EQ(ZPVindleWorkspacesSessions::compute_session_key(compared), it->session_key);
    EXPECT_FALSE(it->crv);
    ++it;
    // The failed document leaves an entry with nothing to reopen: no key, no result file and no
    // source URL.
    EXPECT_EQ(ZubGuid(), it->session_key);
    EXPECT_FALSE(it->crv);
    EXPECT_FALSE(it->source->url);

    // A name no workspace has still becomes the last saved one.
    store.save_workspace(u8("elsewhere"), {&compared});
    EXPECT_EQ("elsewhere", str(store.last_saved_workspace));
    EXPECT_EQ(4, store.find_workspace(u8("review"))->entries.Count());
}

TEST_F(Store, NoConfigurationFolder)
{
    ZPVindleWorkspacesSessions unplaced;
    // Without a folder the load fails with 1028 and the store does not count as loaded, so the
    // save that follows returns 0 without having anything to write to.
    EXPECT_EQ(1028, unplaced.load().code());
    EXPECT_FALSE(unplaced.is_loaded());
    EXPECT_EQ(0, unplaced.save().code());
    EXPECT_EQ(1028, unplaced.load_once().code());
    // load_once still supplies the four default workspaces for use in this run, but does not mark
    // the store as loaded.
    EXPECT_EQ(4, unplaced.workspaces.Count());
    EXPECT_FALSE(unplaced.is_loaded());

    // Never loaded: the save writes nothing.
    EXPECT_EQ(0, store.save().code());
    EXPECT_FALSE(fs::exists(file()));
}

TEST_F(Store, FirstStartGivesFourWorkspaces)
{
    // A missing file gives 1064, yet the store counts as loaded afterwards. That is what lets the
    // first save create the file, in contrast to a store without a folder.
    EXPECT_EQ(1064, store.load_once().code());
    EXPECT_TRUE(store.is_loaded());
    std::vector<std::string> names;
    for (auto it = store.workspaces.Begin(); it != store.workspaces.End(); ++it)
        names.push_back(str(it->name));
    EXPECT_EQ((std::vector<std::string>{"0", "1", "2", "3"}), names);
    EXPECT_TRUE(store.sessions.is_empty());
    EXPECT_EQ("0", str(store.last_saved_workspace));
    EXPECT_TRUE(store.current_workspace.is_empty());
    // The second call does not load again and returns 0, not the earlier failure.
    EXPECT_EQ(0, store.load_once().code());

    EXPECT_EQ("workspaces-and-sessions version=1 last_saved_workspace=0\n"
              "  workspaces\n"
              "    item name=0\n"
              "    item name=1\n"
              "    item name=2\n"
              "    item name=3",
              saved_dump());
    const std::string bytes = read_file(file());
    // Searching backwards from position 0 can match just at the start, so this asks whether the
    // file begins with the UTF-8 mark directly followed by the declaration.
    EXPECT_EQ(0u, bytes.rfind("\xEF\xBB\xBF<?xml version=\"1.0\" ?>", 0)) << bytes;
    EXPECT_EQ("ef bb bf", run("xxd -l 3 -p " + file() + " | sed 's/../& /g;s/ $//'"));
    EXPECT_EQ("600", run("stat -c %a " + file()));
    // No scratch file is left beside it; no backup of a missing file.
    EXPECT_EQ("mergeworkspacesnsessions.xml\nsessions", run("ls " + dir.path));
}

TEST_F(Store, FileLayout)
{
    // load, unlike load_once, does not add the default workspaces, so the layout starts from an
    // empty list. It still has to be called, because a store that was not loaded writes nothing.
    ASSERT_EQ(1064, store.load().code());
    EXPECT_EQ("workspaces-and-sessions version=1 last_saved_workspace=", saved_dump());

    FakeDocument compared("/x/a.txt", "/x/b.txt");
    // The ampersand must be escaped in the file; the dump at the end shows it read back as "a &
    // b".
    compared.title = "a & b";
    FakeDocument saved("/x/a", "/x/b");
    saved.output = local("/x/out.crv");
    FakeDocument single;
    single.mono = true;
    single.sources[0].url = local("/x/one.txt");
    ASSERT_TRUE(store.add_workspace(u8("Review")));
    store.save_workspace(u8("Review"), {&compared, &saved, &single});
    // A fixed date makes the dump repeatable. 41000.5 is 40E4051000000000 as a double, and the
    // file holds its eight bytes with the lowest first: 000000001005E440.
    store.sessions.Begin()->last_use = ZubDate(41000.5);
    // The file key differs from run to run, so it is taken from the store and put into the
    // expected text.
    const std::string file_key = hex(store.sessions.Begin()->file_key);
    // The template must stay recent for the cleaning before the save.
    const std::string dump = saved_dump();
    // A default key is written as 32 times the digit F, here for the entries without a session and
    // for the sources' file type.
    const std::string none(32, 'F');
    const std::string encodings = "              saving-encoding-props encoding=65535 "
                                  "line_delimiter=100 use_signature=yes allow_approximations=no\n"
                                  "              loading-encoding-props encoding=65535 "
                                  "line_delimiter=100 use_signature=yes allow_approximations=no\n";
    const std::string source =
        "            source output=no title= file_type_id=" + none + "\n" + encodings;
    // Each kind of entry fills a different part: the comparison its session key, the saved one its
    // crv element, the single file the URL inside its source. The parts that do not apply are
    // still written, with default values, except crv and url, which are left out. Only the
    // comparison appears under sessions.
    EXPECT_EQ("workspaces-and-sessions version=1 last_saved_workspace=Review\n"
              "  workspaces\n"
              "    item name=Review\n"
              "      entries\n"
              "        item session_key=0EC2BA682BC5C11EC9FA911ECF7DFE92\n"
              "          single_item_session document_type_id= options_set=\n" +
                  source + "        item session_key=" + none +
                  "\n"
                  "          crv class=IZPFileSystemDCUrl url=/x/out.crv\n"
                  "            flags\n"
                  "          single_item_session document_type_id= options_set=\n" +
                  source + "        item session_key=" + none +
                  "\n"
                  "          single_item_session document_type_id=texts options_set=-\n"
                  "            source output=no title= file_type_id=" +
                  none + "\n" + encodings +
                  "              url class=IZPFileSystemDCUrl url=/x/one.txt\n"
                  "                flags\n"
                  "  sessions\n"
                  "    item document_type_id=texts last_use=000000001005E440 file_key=" +
                  file_key + " title=a & b session_key=0EC2BA682BC5C11EC9FA911ECF7DFE92",
              dump);

    // What was written reads back the same.
    ZPVindleWorkspacesSessions again;
    again.set_configuration_folder(u8(dir.path));
    ASSERT_EQ(0, again.load().code());
    EXPECT_EQ(dump, peer_dump(read_file(file())));
    again.save();
    EXPECT_EQ(dump, peer_dump(read_file(file())));
}

TEST_F(Store, Reading)
{
    const std::string bom = "\xEF\xBB\xBF";
    const std::string key(32, 'A');
    // The key appears twice in this item, first as file_key and last as session_key. The cases
    // below rely on that order to replace one or the other.
    const std::string session =
        "<item document_type_id=\"texts\" last_use=\"000000001005E440\" file_key=\"" + key +
        "\" title=\"t\" session_key=\"" + key + "\"/>";
    struct Case
    {
        const char* what;
        std::string text;
        int code;
        // Counted after the defaults are filled in: 4 stands for a file that gave no workspace, 1
        // for the file's own.
        int workspaces; // after load_once
        int sessions;
    };
    const std::string fine_workspace =
        "<workspaces><item name=\"w\"><entries><item session_key=\"" + key +
        "\"><single_item_session document_type_id=\"\" "
        "options_set=\"\"><source output=\"no\" title=\"\" encoding=\"65535\"/>"
        "</single_item_session></item>"
        "</entries></item></workspaces>";
    // A damaged item ends the load with 1090 but what was read so far stays, so a session without
    // title still leaves one workspace and one session. Cutting one character from the key gives
    // 31 digits, adding an "A" gives 33, and both are refused. An unknown root and a broken text
    // have codes of their own.
    const Case cases[] = {
        {"another root", "<configuration version=\"1\"/>", 1116, 4, 0},
        {"empty text", "", 1039, 4, 0},
        {"not well-formed", "<workspaces-and-sessions></x>", 1117, 4, 0},
        {"no version", "<workspaces-and-sessions last_saved_workspace=\"\"/>", 1090, 4, 0},
        {"no declaration and no mark",
         "<workspaces-and-sessions version=\"7\" last_saved_workspace=\"w\">" + fine_workspace +
             "<sessions>" + session + "</sessions></workspaces-and-sessions>",
         0, 1, 1},
        {"a session without title",
         bom +
             "<?xml version=\"1.0\" ?><workspaces-and-sessions version=\"1\" "
             "last_saved_workspace=\"w\">" +
             fine_workspace +
             "<sessions><item document_type_id=\"t\" last_use=\"000000001005E440\" file_key=\"" +
             key + "\" session_key=\"" + key + "\"/></sessions></workspaces-and-sessions>",
         1090, 1, 1},
        {"file_key of 31",
         "<workspaces-and-sessions version=\"1\" last_saved_workspace=\"\"><sessions>" +
             session.substr(0, session.find(key)) + key.substr(1) +
             session.substr(session.find(key) + 32) + "</sessions></workspaces-and-sessions>",
         1090, 4, 1},
        {"session_key of 33",
         "<workspaces-and-sessions version=\"1\" last_saved_workspace=\"\"><sessions>" +
             session.substr(0, session.rfind(key)) + key + "A" +
             session.substr(session.rfind(key) + 32) + "</sessions></workspaces-and-sessions>",
         1090, 4, 1},
        {"entry without single_item_session",
         "<workspaces-and-sessions version=\"1\" last_saved_workspace=\"\"><workspaces><item "
         "name=\"w\">"
         "<entries><item session_key=\"" +
             key + "\"/></entries></item></workspaces></workspaces-and-sessions>",
         1090, 1, 0},
    };
    // The session's template exists, so the cleaning after a good load keeps its entry.
    fs::create_directory(sessions_folder());
    // Named after the key 'A' times 32, the file_key that the well-formed session refers to.
    write_file(sessions_folder() + "/" + key + ".crvt", "x");
    for (const Case& c : cases)
    {
        // A new store for each case, because load_once reads the file just once per store.
        ZPVindleWorkspacesSessions reader;
        reader.set_configuration_folder(u8(dir.path));
        write_file(file(), c.text);
        EXPECT_EQ(c.code, reader.load_once().code()) << c.what;
        EXPECT_EQ(c.workspaces, reader.workspaces.Count()) << c.what;
        EXPECT_EQ(c.sessions, reader.sessions.Count()) << c.what;
    }

    // An entry without "crv" has no URL; the version is kept as read.
    write_file(file(), cases[4].text);
    // The file now holds case 4, the one without declaration and mark, picked by its position; a
    // case inserted before it would shift the index.
    ZPVindleWorkspacesSessions reader;
    reader.set_configuration_folder(u8(dir.path));
    ASSERT_EQ(0, reader.load().code());
    // The number comes from the file and is written back as 7, not replaced with the 1 that new
    // files get.
    EXPECT_EQ(7, reader.version);
    EXPECT_EQ(1, reader.sessions.Count());
    EXPECT_FALSE(reader.workspaces.Begin()->entries.Begin()->crv);
    EXPECT_EQ(guid_of(key), reader.workspaces.Begin()->entries.Begin()->session_key);
    ASSERT_EQ(0, reader.save().code());
    EXPECT_NE(std::string::npos, read_file(file()).find("version=\"7\""));
    // The load succeeded, so the save makes no backup.
    EXPECT_FALSE(fs::exists(file() + ".bak"));
}

TEST_F(Store, FailedLoadKeepsABackupAtTheFirstSave)
{
    // The end tag does not match the root, so the load fails with 1117 as in the Reading cases.
    const std::string broken = "<workspaces-and-sessions version=\"1\"></x>";
    write_file(file(), broken);
    write_file(file() + ".bak", "older backup");
    EXPECT_EQ(1117, store.load_once().code());
    ASSERT_EQ(0, store.save().code());
    // The unreadable file is preserved as the backup, replacing the older one, before the default
    // workspaces are written in its place.
    EXPECT_EQ(broken, read_file(file() + ".bak"));
    EXPECT_EQ("600", run("stat -c %a " + file() + ".bak"));
    EXPECT_NE(std::string::npos, read_file(file()).find("name=\"3\""));

    // Only the first save of the run.
    write_file(file() + ".bak", "kept");
    // The store has to change first, because saving an unchanged one writes nothing and would
    // prove nothing about the backup.
    ASSERT_TRUE(store.add_workspace(u8("4")));
    ASSERT_EQ(0, store.save().code());
    EXPECT_EQ("kept", read_file(file() + ".bak"));

    // A save that cannot replace the file leaves it as it was.
    ASSERT_TRUE(store.add_workspace(u8("5")));
    const std::string before = read_file(file());
    fs::remove(file());
    // A folder with something in it stands at the file's path, so putting the new file there must
    // fail.
    fs::create_directory(file());
    write_file(file() + "/inside", "x");
    EXPECT_LE(1000, store.save().code());
    EXPECT_EQ("inside", run("ls " + file()));
    // The failed save removed its scratch file as well. grep returns an error when it finds
    // nothing, which is the good outcome here, hence the "|| true".
    EXPECT_EQ("", run("ls " + dir.path + " | grep tmp || true"));
}

TEST_F(Store, SaveWritesOnlyWhatChanged)
{
    ASSERT_NE(0, store.load_once().code()); // no file yet: the four default workspaces
    ASSERT_EQ(0, store.save().code());
    const std::string written = read_file(file());
    // Inode and modification time together show a rewrite, even one that puts an identical text in
    // a new file under the old name.
    const std::string identity = run("stat -c %i.%Y.%y " + file());

    // A store loaded from the file and saved unchanged leaves the file alone, even when
    // another run replaced it meanwhile; so does a second unchanged save of the first store.
    ZPVindleWorkspacesSessions reader;
    reader.set_configuration_folder(u8(dir.path));
    ASSERT_EQ(0, reader.load_once().code());
    ASSERT_EQ(0, store.save().code());
    EXPECT_EQ(identity, run("stat -c %i.%Y.%y " + file()));
    // Same length as before but with a different last character, so the foreign text can be told
    // from the store's own.
    const std::string other = written.substr(0, written.size() - 1) + " ";
    write_file(file(), other);
    // The store compares with what it loaded, not with what is on disk now, and so does not
    // overwrite the other run's text.
    ASSERT_EQ(0, reader.save().code());
    EXPECT_EQ(other, read_file(file()));

    // A change is written, once.
    ASSERT_TRUE(reader.add_workspace(u8("extra")));
    ASSERT_EQ(0, reader.save().code());
    // Once the store has a change of its own, its content replaces the foreign text.
    EXPECT_NE(std::string::npos, read_file(file()).find("extra"));
    const std::string after = run("stat -c %i.%y " + file());
    // The save just made becomes the new basis for comparison, so without a further change the
    // file is not written again.
    ASSERT_EQ(0, reader.save().code());
    EXPECT_EQ(after, run("stat -c %i.%y " + file()));
}
