// FTP sites beyond whole files, against vsftpd (no MLSD, MLST or SITE UTIME; MDTM sets
// dates; its login folder is not "/") and pyftpdlib (MLSD, MLST), both started here on
// 127.0.0.1: listings and their fallback, item queries, folders, removals, renames, dates,
// command breaks in paths, active mode and the data-port check. Peers: the servers' logs,
// ls, stat.
#include "pallwick/common/src/config/ZPConfig.h"
#include "pallwick/common/src/remote/ZPFSCUrlFileSystem.h"
#include "pallwick/common/src/services/NQCmdLineUserInterface.h"
#include "pallwick/common/src/services/ZPApp.h"
#include "tests/pallwick/common/src/remote/RemotePluginsFixture.h"
#include "tests/support/TestProcess.h"
#include "tests/support/TestServers.h"

#include <gtest/gtest.h>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <utime.h>

using namespace vindle_test;
using Job = ZPFSCUrlFileSystemPlugin::Job;
using Record = IZPDCFileSystemItem::SFileMetaData;

namespace
{
// Resumes the search one character after the last match, so overlapping matches count too: "aa" in
// "aaa" gives 2. The tests use it to prove that a command was sent exactly once or that no new
// session was opened.
std::size_t count_of(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// Reduces the contents to a map from path to a short text, the same form served() gives for a
// folder on disk, so one EXPECT_EQ compares both. A folder becomes "d", a file its size in digits
// such as "11", and a file whose record carries no size "?", which makes a size lost in parsing
// show up as a mismatch.
Listing listed(const IZPDCFolderContents& contents)
{
    Listing out;
    for (long i = 0; i < contents.count(); ++i)
    {
        const Record record = contents.item(i);
        out[str8(record.path)] =
            record.is_a_folder() ? "d" : record.has(Record::present_size) ? std::to_string(long(record.size)) : "?";
    }
    return out;
}

// Gives whole seconds since 1970, or -1 when stat fails, so a missing file shows as a wrong date
// in the comparison instead of stopping the test.
long mtime_of(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? long(st.st_mtime) : -1;
}

class FtpSites : public RemoteSitesTest
{
protected:
    // A listing of `url` newer than now, through the site.
    int list(const ZPFSCUrlUrl& url, bool recursive, Listing* out = nullptr)
    {
        ZubSmartPtr<IZPDCFolderContents> contents(new IZPDCFolderContents());
        ZubSmartPtr<ZubRunnable> runnable;
        // Passing the present moment as the required age asks for a listing taken after this call,
        // so an earlier cached one should not answer.
        const int code = url.site()->list_folder(ZPUrlPtr(const_cast<ZPFSCUrlUrl*>(&url)),
                                                 ZubDate::now(), &cli, contents, recursive, runnable);
        // Two outcomes need no wait: an error, which is 1000 or more, and success without a
        // runnable. Otherwise the result is that of the finished job. The wait has to come before
        // the contents are read, since the job fills them.
        const int waited = code >= 1000 || !runnable ? code : wait(runnable);
        // The listing is copied even after a failure, so callers check the returned code before
        // they rely on `out`.
        if (out)
            *out = listed(*contents);
        return waited;
    }
    // A job of `kind` on `url`, waited for.
    // The folder test asked of the server; `folder` "d", "f" or the error code.
    std::string query(const ZPFSCUrlUrl& url, double* size = nullptr)
    {
        // The answer folds four outcomes into one string, which lets a table row state its
        // expectation as text: "unbound" when no item can be made for the URL, the code such as
        // "1064" when the query fails, else "d" or "f".
        ZubSmartPtr<IZPDCFileSystemItem> item = IZPDCVFSUrl::bind(url);
        if (!item)
            return "unbound";
        bool folder = false;
        const int code = item->is_object_folder_safe(folder, &cli, true);
        if (code >= 1000)
            return std::to_string(code);
        if (size)
        {
            // Reached only after the folder question succeeded; on an error `size` keeps the value
            // the caller gave it. A record without a size gives -1, which differs from the 0 of an
            // empty file.
            const Record record = item->get_metadata(Record::present_size, false, &cli);
            *size = record.has(Record::present_size) ? record.size : -1.0;
        }
        return folder ? "d" : "f";
    }
    int set_date(const ZPFSCUrlUrl& url, std::int64_t seconds)
    {
        const ZubDate date = ZubDate::from_time_t(seconds, true);
        // The date travels in the job itself, so the job is built and submitted here by hand, and
        // the date must be set before submission.
        ZubSmartPtr<Job> job = url.site()->make_job(job_set_dates, url, &cli);
        job->date = date;
        return plugin().submit_job_and_wait(job, &cli);
    }
    int move(const ZPFSCUrlUrl& from, const ZPFSCUrlUrl& to, bool overwrite)
    {
        ZubSmartPtr<ZubRunnable> runnable;
        // A move can be refused at once or fail later in its job. Both end in the one returned
        // code, so the tests need not know at which stage the refusal came.
        const int code = from.site()->move(from, to, overwrite, &cli, runnable);
        return code >= 1000 ? code : wait(runnable);
    }
    // The cached record of `url`; flags 0 when the cache does not know it.
    static Record cached(const ZPFSCUrlUrl& url)
    {
        Record record;
        if (url.site()->cache().get_metadata(ZPUrlPtr(const_cast<ZPFSCUrlUrl*>(&url)), record) >= 1000)
            record.flags = 0;
        // A failed lookup may leave its error text on the thread. Clearing it keeps that text from
        // being taken for the outcome of a later operation.
        ZubError::clear_thread_description();
        return record;
    }
};

// The names cover what a listing parser stumbles over: a space, a two-byte UTF-8 letter, a leading
// dot with size 0, an empty folder and two levels of nesting. Tests rely on the sizes: 3 for
// a.txt, 10 for "sp ace.txt" with its newline, 11 for sub/inner.txt. Each folder is made before
// the files inside it, and `root` must exist already.
void fill_tree(const std::string& root)
{
    write_file(root + "/a.txt", "abc");
    write_file(root + "/sp ace.txt", "two words\n");
    write_file(root + "/\xc3\xa9.txt", "accent");
    write_file(root + "/.hidden", "");
    mkdir((root + "/sub").c_str(), 0755);
    mkdir((root + "/empty").c_str(), 0755);
    write_file(root + "/sub/inner.txt", "inner bytes");
    mkdir((root + "/sub/deeper").c_str(), 0755);
    write_file(root + "/sub/deeper/x.bin", std::string(5000, 'x'));
}
} // namespace

TEST_F(FtpSites, ListingsMatchTheServedTreeAndFallBackOncePerSite)
{
    VsftpdServer vsftpd;
    // vsftpd refuses recursive listings and leaves out dot files by default. The first setting is
    // needed for "LIST -lR" below, the second for .hidden to appear in what the client receives.
    vsftpd.extra_config = "ls_recurse_enable=YES\nforce_dot_files=YES\n";
    START_OR_SKIP(vsftpd);
    fill_tree(vsftpd.root);
    ZubSmartPtr<ZPFSCUrlUrl> root = remote(vsftpd.url());
    Listing got;
    ASSERT_EQ(0, list(*root, false, &got));
    EXPECT_EQ(served(vsftpd.root), got);
    ASSERT_EQ(0, list(*url_on_site(*root, "/sub"), false, &got));
    EXPECT_EQ(served(vsftpd.root + "/sub"), got);
    // MLSD was refused once; LIST served every listing after it.
    EXPECT_EQ(1u, count_of(vsftpd.log(), "\"MLSD\"")) << vsftpd.log();
    EXPECT_NE(std::string::npos, vsftpd.log().find("500 ")) << vsftpd.log();
    EXPECT_EQ(0u, root->site()->server_features & 0xc00);

    // A recursive listing fills the sub-folders' listings too.
    ZubSmartPtr<ZPFSCUrlUrl> other = remote(vsftpd.url());
    // Marking MLSD as unsupported beforehand sends this second site straight to LIST, the command
    // whose recursive form is under test.
    other->site()->feature_unsupported(ZPFSCUrlFileSystem::feature_mlsd);
    ASSERT_EQ(0, list(*other, true, &got));
    EXPECT_EQ(served(vsftpd.root), got);
    EXPECT_NE(std::string::npos, vsftpd.log().find("LIST -lR")) << vsftpd.log();
    for (const char* folder : {"/sub", "/sub/deeper", "/empty"})
    {
        SCOPED_TRACE(folder);
        // No further listing is requested in this loop: the sub-folders must already be in the
        // cache from the one recursive reply. /empty matters most, because a folder with no
        // entries has to be stored as complete, not as unknown.
        ZPFSCache::SFolderAccess access =
            other->site()->cache().get_folder(ZPUrlPtr(url_on_site(*other, folder).pointer()), true, true);
        ASSERT_NE(nullptr, access.folder);
        EXPECT_TRUE(access.folder->is_complete());
        IZPDCFolderContents contents;
        access.folder->fill_contents(contents);
        EXPECT_EQ(served(vsftpd.root + folder), listed(contents));
    }

    PyftpdServer pyftpd;
    START_OR_SKIP(pyftpd);
    fill_tree(pyftpd.root);
    // Both fields, access and modification time, are 2020-05-06 07:08:09 UTC. The odd seconds make
    // the check below fail if the date read from the MLSD reply were cut to minutes.
    const utimbuf when{1588748889, 1588748889};
    ASSERT_EQ(0, utime((pyftpd.root + "/a.txt").c_str(), &when));
    ZubSmartPtr<ZPFSCUrlUrl> mlsd = remote(pyftpd.url());
    ASSERT_EQ(0, list(*mlsd, false, &got));
    EXPECT_EQ(served(pyftpd.root), got);
    EXPECT_NE(std::string::npos, pyftpd.log().find("MLSD")) << pyftpd.log();
    // A server that accepts MLSD must not be asked for LIST as well.
    EXPECT_EQ(std::string::npos, pyftpd.log().find("LIST")) << pyftpd.log();
    const Record a = cached(*url_on_site(*mlsd, "/a.txt"));
    ASSERT_TRUE(a.has(Record::present_modification_date));
    EXPECT_EQ(1588748889, a.modification_date.to_time_t(true));
}

TEST_F(FtpSites, ItemQueriesOnBothServers)
{
    PyftpdServer pyftpd;
    START_OR_SKIP(pyftpd);
    VsftpdServer vsftpd;
    START_OR_SKIP(vsftpd);
    fill_tree(pyftpd.root);
    fill_tree(vsftpd.root);
    // One table serves both servers, so the answers must agree whichever commands the client has
    // to use. The sizes are those written by fill_tree: "inner bytes" is 11 bytes long.
    const struct
    {
        std::string path, answer;
        double size; // pyftpdlib only; -1 not checked
    } cases[] = {
        {"/a.txt", "f", 3},
        {"/sub", "d", -1},
        {"/sub/inner.txt", "f", 11},
        {"/sp ace.txt", "f", 10},
        {"/missing", "1064", -1},
        {"/sub/deeper", "d", -1},
    };
    ZubSmartPtr<ZPFSCUrlUrl> with_mlst = remote(pyftpd.url());
    for (const auto& row : cases)
    {
        SCOPED_TRACE("pyftpdlib " + row.path);
        // Starting from -1 keeps a size from an earlier row from passing for this row's answer.
        double size = -1;
        EXPECT_EQ(row.answer, query(*url_on_site(*with_mlst, row.path), &size));
        if (row.size >= 0)
        {
            EXPECT_EQ(row.size, size);
        }
    }
    // The path goes out without its leading slash, relative to the login folder. The size arrives
    // with the MLST reply, so no SIZE command may follow.
    EXPECT_NE(std::string::npos, pyftpd.log().find("MLST sub/inner.txt")) << pyftpd.log();
    EXPECT_EQ(std::string::npos, pyftpd.log().find("SIZE")) << pyftpd.log();

    // vsftpd refuses MLST once; folders are listed, files found by SIZE. Its login
    // folder is not "/": a command path from the machine's root would name nothing.
    ZubSmartPtr<ZPFSCUrlUrl> without = remote(vsftpd.url());
    for (const auto& row : cases)
    {
        SCOPED_TRACE("vsftpd " + row.path);
        EXPECT_EQ(row.answer, query(*url_on_site(*without, row.path)));
    }
    const std::string log = vsftpd.log();
    // Six items are queried, yet MLST appears once: the refusal is remembered for the site. The
    // leading quote in the search text ties the match to the start of a logged command.
    EXPECT_EQ(1u, count_of(log, "\"MLST ")) << log;
    EXPECT_NE(std::string::npos, log.find("\"SIZE sub/inner.txt\"")) << log;
    EXPECT_NE(std::string::npos, log.find("\"SIZE missing\"")) << log;
    EXPECT_EQ(0u, without->site()->server_features & 0x300);
}

TEST_F(FtpSites, FoldersRemovalsAndRenamesChangeTheServedTreeAndTheCache)
{
    VsftpdServer vsftpd;
    START_OR_SKIP(vsftpd);
    fill_tree(vsftpd.root);
    ZubSmartPtr<ZPFSCUrlUrl> root = remote(vsftpd.url());
    // Sessions are counted by their logins: the server start's readiness probe connects too,
    // and its line may reach the log at any time.
    const auto connections = [&] { return count_of(vsftpd.log(), "OK LOGIN: Client"); };

    ZubSmartPtr<ZPFSCUrlUrl> made = url_on_site(*root, "/made");
    ASSERT_EQ(0, run(job_create_folder, *made));
    struct stat st;
    EXPECT_TRUE(stat((vsftpd.root + "/made").c_str(), &st) == 0 && S_ISDIR(st.st_mode));
    // The root was never listed here, so the cache can know the new folder only because the job
    // recorded it after the server agreed.
    EXPECT_TRUE(cached(*made).is_a_folder());

    const std::size_t before_file = connections();
    ZubSmartPtr<ZPFSCUrlUrl> file = url_on_site(*root, "/sp ace.txt");
    ASSERT_EQ(0, run(job_remove_file, *file));
    EXPECT_NE(0, access((vsftpd.root + "/sp ace.txt").c_str(), F_OK));
    EXPECT_TRUE(cached(*file).is_deleted());
    EXPECT_EQ(before_file, connections()); // the idle connection served it

    // A folder removal runs on a connection of its own.
    const std::size_t before_folder = connections();
    ASSERT_EQ(0, run(job_remove_folder, *made));
    EXPECT_NE(0, access((vsftpd.root + "/made").c_str(), F_OK));
    EXPECT_TRUE(cached(*made).is_deleted());
    EXPECT_EQ(before_folder + 1, connections()) << vsftpd.log();

    // A rename within a folder: the target takes the source's size.
    ASSERT_EQ(0, list(*url_on_site(*root, "/sub"), false));
    ZubSmartPtr<ZPFSCUrlUrl> source = url_on_site(*root, "/sub/inner.txt");
    ZubSmartPtr<ZPFSCUrlUrl> target = url_on_site(*root, "/sub/renamed.txt");
    ASSERT_EQ(0, move(*source, *target, true));
    EXPECT_EQ("inner bytes", read_file(vsftpd.root + "/sub/renamed.txt"));
    EXPECT_TRUE(cached(*source).is_deleted());
    // The listing of /sub put the size 11 into the cache under inner.txt. The rename has to carry
    // it over to renamed.txt, since no listing of the folder is made between the rename and this
    // check.
    const Record renamed = cached(*target);
    EXPECT_FALSE(renamed.is_deleted());
    ASSERT_TRUE(renamed.has(Record::present_size));
    EXPECT_EQ(11.0, renamed.size);

    // Elsewhere: no rename and no copy on the server, and nothing is transferred.
    EXPECT_EQ(1091, move(*target, *url_on_site(*root, "/renamed.txt"), true));
    ZubSmartPtr<ZubRunnable> copying;
    // Starting the copy succeeds; the refusal comes only from the job, so the code must be read
    // from the wait. The folder and the log are then checked to show that nothing was changed and
    // that no download took the place of a server-side copy.
    ASSERT_EQ(0, root->site()->copy_file(*target, *url_on_site(*root, "/sub/copy.txt"), &cli, copying));
    EXPECT_EQ(1091, wait(copying));
    EXPECT_EQ(served(vsftpd.root + "/sub"), (Listing{{"renamed.txt", "11"}, {"deeper", "d"}}));
    EXPECT_EQ(std::string::npos, vsftpd.log().find("RETR")) << vsftpd.log();

    // Without overwrite an existing target stops the rename, also when its folder was not
    // listed yet; with overwrite it is replaced.
    write_file(vsftpd.root + "/one.txt", "one");
    write_file(vsftpd.root + "/two.txt", "two");
    // A new site starts without knowledge of the two files just written to disk. The refusal of
    // the first move therefore cannot rest on an earlier listing, and both files must keep their
    // contents.
    ZubSmartPtr<ZPFSCUrlUrl> fresh = remote(vsftpd.url());
    ZubSmartPtr<ZPFSCUrlUrl> one = url_on_site(*fresh, "/one.txt");
    ZubSmartPtr<ZPFSCUrlUrl> two = url_on_site(*fresh, "/two.txt");
    EXPECT_EQ(1049, move(*one, *two, false));
    EXPECT_EQ("one", read_file(vsftpd.root + "/one.txt"));
    EXPECT_EQ("two", read_file(vsftpd.root + "/two.txt"));
    // The text "one" travels from one.txt to three.txt, where no target exists and the overwrite
    // flag does not matter, and then onto two.txt, which it replaces. Reading "one" from two.txt
    // shows both steps took effect.
    EXPECT_EQ(0, move(*one, *url_on_site(*fresh, "/three.txt"), false));
    EXPECT_EQ("one", read_file(vsftpd.root + "/three.txt"));
    EXPECT_EQ(0, move(*url_on_site(*fresh, "/three.txt"), *two, true));
    EXPECT_EQ("one", read_file(vsftpd.root + "/two.txt"));
    EXPECT_NE(0, access((vsftpd.root + "/three.txt").c_str(), F_OK));
}

TEST_F(FtpSites, DatesFallBackFromSiteUtimeToMdtmOnce)
{
    VsftpdServer vsftpd;
    START_OR_SKIP(vsftpd);
    write_file(vsftpd.root + "/d.txt", "dated");
    // The "$0" in this name must reach the server unchanged; the log check further down looks for
    // it literally in the MDTM command.
    write_file(vsftpd.root + "/a$0b.txt", "dollar");
    ZubSmartPtr<ZPFSCUrlUrl> root = remote(vsftpd.url());
    ZubSmartPtr<ZPFSCUrlUrl> dated = url_on_site(*root, "/d.txt");
    const std::int64_t at = 1393669245; // 2014-03-01 10:20:45 UTC
    ASSERT_EQ(0, set_date(*dated, at));
    // The command carries 20140301102000, so the seconds are dropped: 10:20:45 becomes 10:20:00,
    // which is 1393669245 - 45 = 1393669200. The cache must hold this shortened date as well, or
    // it would disagree with the file on the server.
    EXPECT_EQ(1393669200, mtime_of(vsftpd.root + "/d.txt"));
    const Record record = cached(*dated);
    ASSERT_TRUE(record.has(Record::present_modification_date));
    EXPECT_EQ(1393669200, record.modification_date.to_time_t(true));
    std::string log = vsftpd.log();
    // SITE UTIME is tried first and refused, then MDTM is sent with the same time stamp. Both
    // belong to the one set_date call above, which still returns success.
    EXPECT_EQ(1u, count_of(log, "\"SITE UTIME 20140301102000 d.txt\"")) << log;
    EXPECT_EQ(1u, count_of(log, "\"MDTM 20140301102000 d.txt\"")) << log;

    // From now on MDTM at once; a missing file fails and MDTM stays.
    ASSERT_EQ(0, set_date(*url_on_site(*root, "/a$0b.txt"), at + 86400));
    // One day later than the first shortened date: 1393669200 + 86400.
    EXPECT_EQ(1393755600, mtime_of(vsftpd.root + "/a$0b.txt"));
    // This failure concerns the file, not the command. The success on the next line shows that it
    // did not mark MDTM as unsupported; its date is 1393669200 - 86400 = 1393582800.
    EXPECT_EQ(1001, set_date(*url_on_site(*root, "/missing.txt"), at));
    ASSERT_EQ(0, set_date(*dated, at - 86400));
    EXPECT_EQ(1393582800, mtime_of(vsftpd.root + "/d.txt"));
    log = vsftpd.log();
    EXPECT_EQ(1u, count_of(log, "SITE UTIME")) << log;
    EXPECT_EQ(1u, count_of(log, "\"MDTM 20140302102000 a$0b.txt\"")) << log;

    // A server with neither: both are marked, and later dates are refused without it.
    PyftpdServer pyftpd;
    // With both commands gone, the first attempt has to find out from the server and fails with
    // 1001. The second is refused with 1091 from what the site remembers.
    pyftpd.options.removed_commands = "MDTM,SITE";
    START_OR_SKIP(pyftpd);
    write_file(pyftpd.root + "/d.txt", "dated");
    ZubSmartPtr<ZPFSCUrlUrl> neither = remote(pyftpd.url("/d.txt"));
    EXPECT_EQ(1001, set_date(*neither, at));
    EXPECT_EQ(0u, neither->site()->server_features & 0xf);
    // The count is taken after the failed attempt, so an unchanged number afterwards proves that
    // the second refusal opened no session.
    const std::size_t sessions = count_of(pyftpd.log(), "session opened");
    // Without this, message() could still return the text of the first failure.
    ZubError::clear_thread_description();
    EXPECT_EQ(1091, set_date(*neither, at));
    EXPECT_EQ("The server does not support this feature", message());
    EXPECT_EQ(sessions, count_of(pyftpd.log(), "session opened"));
}

TEST_F(FtpSites, CommandBreaksInAPathNeverReachTheServer)
{
    VsftpdServer vsftpd;
    START_OR_SKIP(vsftpd);
    write_file(vsftpd.root + "/a.txt", "kept");
    // %0d%0a decodes to a carriage return and a line feed. Sent as it stands, the path would end
    // one command line and begin a second, "DELE a.txt", on the control connection.
    ZubSmartPtr<ZPFSCUrlUrl> url = remote(vsftpd.url("/x%0d%0aDELE%20a.txt"));
    // Guards the test itself: if the URL class kept the escapes encoded, the checks below would
    // pass without testing a line break.
    ASSERT_NE(std::string::npos, str8(url->path_text()).find("\r\n"));
    for (EJobKind kind : {job_list_folder, job_query_item, job_create_folder, job_remove_folder,
                          job_remove_file, job_set_dates})
        EXPECT_EQ(1023, run(kind, *url)) << kind;
    TempDir local;
    ZubSmartPtr<ZubRunnable> download;
    // Starting the download returns 0 and the path is rejected in the job, so 1023 is expected
    // from the wait. The two moves after it put the bad path once as the source and once as the
    // target, as both end up in commands.
    ASSERT_EQ(0, url->site()->get(*url, CZUBFileName(u8s(local.path + "/x")), &cli, download));
    EXPECT_EQ(1023, wait(download));
    EXPECT_EQ(1023, move(*url, *url_on_site(*url, "/b.txt"), true));
    EXPECT_EQ(1023, move(*url_on_site(*url, "/b.txt"), *url, true));
    // The surviving file shows that DELE did not run. The log check is stricter: vsftpd logs each
    // command it receives as "FTP command", so its absence means that not even a login was sent.
    EXPECT_EQ("kept", read_file(vsftpd.root + "/a.txt"));
    EXPECT_EQ(std::string::npos, vsftpd.log().find("FTP command")) << vsftpd.log();
}

TEST_F(FtpSites, ActiveModeFollowsTheSiteSetting)
{
    VsftpdServer vsftpd;
    // This server offers only active mode: passive requests are refused and PORT is accepted. The
    // mode the client chose therefore decides between success and failure.
    vsftpd.extra_config = "pasv_enable=NO\nport_enable=YES\nforce_dot_files=YES\n";
    START_OR_SKIP(vsftpd);
    fill_tree(vsftpd.root);
    // A refused PASV counts as a lost connection: no reconnection here.
    ZubSmartPtr<ZPConfig> config(new ZPConfig());
    // The current settings are saved first, one value is changed, and the result is loaded back,
    // so the plugin's other options stay as the fixture set them.
    plugin().save_configuration(*config);
    ZPFSCUrlRemoteSiteOptions::get_or_create_in_config(*config)->automatic_reconnection_after = -11;
    plugin().load_configuration(*config, &cli);
    for (bool passive : {false, true})
    {
        SCOPED_TRACE(passive);
        ZubSmartPtr<ZPFSCUrlUrl> root = remote(vsftpd.url());
        SRemoteSiteDefinition definition = root->site()->site_definition();
        // `definition` is a copy, so the change takes effect only through set_site_definition, and
        // that has to happen before the listing connects.
        definition.passive_mode = passive;
        root->site()->set_site_definition(definition);
        Listing got;
        const int code = list(*root, false, &got);
        if (passive)
            EXPECT_EQ(1060, code);
        else
        {
            EXPECT_EQ(0, code);
            EXPECT_EQ(served(vsftpd.root), got);
        }
    }
}

TEST_F(FtpSites, TwoHandlesToldOneDataPortBothRestart)
{
    ZPFSCUrlFileSystemPlugin::set_keep_jobs_pending(true);
    // No server is needed at this address: the jobs are only made, not submitted, and the debug
    // lines are fed in by hand.
    ZubSmartPtr<ZPFSCUrlUrl> root = remote("ftp://127.0.0.1:9/");
    ZPFSCUrlFileSystem& site = *root->site();
    // Stand-ins for two running handles: only their addresses are compared.
    char handles[2];
    auto* first_easy = reinterpret_cast<curlpp::Easy*>(&handles[0]);
    auto* second_easy = reinterpret_cast<curlpp::Easy*>(&handles[1]);
    ZubSmartPtr<Job> first = site.make_job(job_list_folder, *root, &cli);
    ZubSmartPtr<Job> second = site.make_job(job_download, *url_on_site(*root, "/f"), &cli);
    ZubSmartPtr<Job> query = site.make_job(job_query_item, *url_on_site(*root, "/q"), &cli);
    // The two jobs are put in the state of running transfers by hand: a handle of their own and a
    // place in running_jobs. The query job gets neither.
    first->easy_handle = first_easy;
    second->easy_handle = second_easy;
    site.running_jobs.AddTail(first);
    site.running_jobs.AddTail(second);
    // Hands a line to the plugin as libcurl's debug callback would, with an explicit length,
    // because libcurl does not end such text with a zero byte.
    const auto say = [&](Job& job, const std::string& line) {
        plugin().inspect_debug_text(job, job.easy_handle, line.data(), line.size());
    };

    say(*query, "Server port 40001 connecting\n"); // an item query is not tracked
    EXPECT_EQ(0, site.port_associations.Count());
    // A "connecting" line records the port for the job. Two kinds of line release it again:
    // "Secondary connection OK", and the port line without "connecting". Each is tried in turn,
    // and the count has to go back to 0 before the port is announced anew.
    say(*first, "Server port 40001 connecting\n");
    EXPECT_EQ(1, site.port_associations.Count());
    say(*first, "Secondary connection OK\n");
    EXPECT_EQ(0, site.port_associations.Count());
    say(*first, "Server port 40001 connecting\n");
    say(*first, "Server port 40001\n");
    EXPECT_EQ(0, site.port_associations.Count());
    say(*first, "Server port 40001 connecting\n");
    EXPECT_FALSE(first->restart_requested);
    // The first job still holds port 40001 when the second is told the same one. Both must
    // restart, not just the later one, and neither may resume, so bytes already received are not
    // built upon. The longer line also shows that text after "connecting" does not disturb the
    // reading of the port.
    say(*second, "Server port 40001 connecting to 127.0.0.1\n");
    EXPECT_TRUE(first->restart_requested);
    EXPECT_TRUE(second->restart_requested);
    EXPECT_FALSE(first->resume_allowed);
    EXPECT_FALSE(second->resume_allowed);
    EXPECT_TRUE(plugin().wake_requested());
    EXPECT_EQ(1, site.port_associations.Count());

    // The jobs must leave the site and lose their handles before the test ends. The pointers lead
    // into a local char array, not to curl objects, so using or freeing them during teardown would
    // corrupt memory.
    site.port_associations.Empty();
    site.running_jobs.Empty();
    first->easy_handle = nullptr;
    second->easy_handle = nullptr;
}

namespace
{
// The application as the transfers see it: only its resources folder.
class ResourcesApp : public ZPApp
{
public:
    void log_message(const ZubDescriptiveError&, bool, const wxString&) override {}
    wxString get_resources_dir() const override { return folder; }
    // The TLS test changes this between sessions, and the getter returns the current value at each
    // call, so one application object can present several certificate bundles in turn.
    wxString folder;
};

// A self-signed certificate with its key, for `name` (CN and subjectAltName).
bool make_certificate(const std::string& stem, const std::string& alt_name, const std::string& cn)
{
    // Starts as a failure, so only a status of 0 reported by the command counts as success.
    int status = -1;
    run_command("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -keyout " + stem + ".key -out "
                    + stem + ".crt -subj /CN=" + cn + " -addext subjectAltName=" + alt_name
                    + " 2>/dev/null",
                &status);
    return status == 0;
}

// Encryption is forced for logins and for data, so a transfer that succeeds has used TLS on both
// connections. Session reuse is switched off because vsftpd otherwise refuses a data connection
// that does not continue the control connection's TLS session. With `implicit` the handshake comes
// first; without it the client has to ask with AUTH.
std::string tls_config(const std::string& stem, bool implicit)
{
    return "ssl_enable=YES\nallow_anon_ssl=YES\nforce_anon_logins_ssl=YES\n"
           "force_anon_data_ssl=YES\nrequire_ssl_reuse=NO\nrsa_cert_file=" + stem + ".crt\n"
           "rsa_private_key_file=" + stem + ".key\n" + (implicit ? "implicit_ssl=YES\n" : "");
}
} // namespace

TEST_F(FtpSites, TlsSessionsCheckTheServerCertificate)
{
    TempDir certificates;
    const std::string good = certificates.path + "/good", other = certificates.path + "/other",
                      named = certificates.path + "/named";
    if (!make_certificate(good, "IP:127.0.0.1", "127.0.0.1") || !make_certificate(other, "IP:127.0.0.1", "127.0.0.1")
        || !make_certificate(named, "DNS:localhost", "localhost"))
        GTEST_SKIP() << "openssl req failed (package openssl)";
    const std::string trusting = certificates.path + "/trusting", wrong = certificates.path + "/wrong",
                      by_name = certificates.path + "/by-name", none = certificates.path + "/none";
    // Each folder stands for one resources folder of the application, and the bundle in it decides
    // whom the client trusts. "none" stays without a bundle on purpose.
    for (const std::string& folder : {trusting, wrong, by_name, none})
        mkdir(folder.c_str(), 0755);
    write_file(trusting + "/ca-bundle.crt", read_file(good + ".crt"));
    write_file(wrong + "/ca-bundle.crt", read_file(other + ".crt"));
    write_file(by_name + "/ca-bundle.crt", read_file(named + ".crt"));
    ResourcesApp app;
    IZPDCFileSystemPlugin::set_application(nullptr, &app);
    struct Unset
    {
        // Runs on the early returns of the skip macros too. As `unset` is declared after `app`, it
        // is destroyed first, so the plugin does not keep a pointer to an application that is
        // gone.
        ~Unset() { IZPDCFileSystemPlugin::set_application(nullptr, nullptr); }
    } unset;

    VsftpdServer explicit_tls, implicit_tls, localhost_only;
    explicit_tls.extra_config = tls_config(good, false);
    implicit_tls.extra_config = tls_config(good, true);
    localhost_only.extra_config = tls_config(named, true);
    START_OR_SKIP(explicit_tls);
    START_OR_SKIP(implicit_tls);
    START_OR_SKIP(localhost_only);
    TempDir local;
    // One listing, download and upload on a new site; 0 or the first failure with its text.
    const auto session = [&](VsftpdServer& server, const std::string& url,
                             const std::function<void(SRemoteSiteDefinition&)>& change) -> std::string
    {
        write_file(server.root + "/down.txt", "down bytes");
        ZubSmartPtr<ZPFSCUrlUrl> root = remote(url);
        SRemoteSiteDefinition definition = root->site()->site_definition();
        change(definition);
        root->site()->set_site_definition(definition);
        // Cleared for each session so that a failure is reported with its own text, not with that
        // of the refusal before it.
        ZubError::clear_thread_description();
        Listing got;
        // A nonzero code ends the session and becomes its result, so the caller sees in one string
        // which error came and why.
        if (const int code = list(*root, false, &got))
            return std::to_string(code) + " " + message();
        if (got.count("down.txt") == 0)
            return "not listed";
        ZubSmartPtr<ZubRunnable> job;
        EXPECT_EQ(0, root->site()->get(*url_on_site(*root, "/down.txt"), CZUBFileName(u8s(local.path + "/down")), &cli, job));
        if (const int code = wait(job))
            return std::to_string(code) + " " + message();
        write_file(local.path + "/up", "up bytes");
        EXPECT_EQ(0, root->site()->put(CZUBFileName(u8s(local.path + "/up")), *url_on_site(*root, "/up.txt"), &cli, job));
        if (const int code = wait(job))
            return std::to_string(code) + " " + message();
        // Both directions end up in one string, read from the receiving side of each transfer,
        // which is then compared with "down bytes|up bytes".
        return read_file(local.path + "/down") + "|" + read_file(server.root + "/up.txt");
    };
    const auto keep = [](SRemoteSiteDefinition&) {};
    const auto explicit_auth = [](SRemoteSiteDefinition& d) { d.explicit_auth = true; };
    const auto no_peer_check = [](SRemoteSiteDefinition& d) { d.ssl_verify_peer = false; };
    const auto no_host_check = [](SRemoteSiteDefinition& d) { d.ssl_verify_host = false; };
    const std::string worked = "down bytes|up bytes";
    // The text ends at the opening bracket because the URL follows it. One check below adds the
    // URL and compares the full message; two others compare only this first part.
    const std::string refused = "1001 SSL peer certificate or SSH remote key was not OK (";

    // The implicit servers present the certificates made for them.
    const auto fingerprint_of = [](const std::string& certificate) {
        return run_command("openssl x509 -noout -fingerprint -sha256 -in " + shell_quoted(certificate));
    };
    // Works for the implicit servers only, since s_client starts the handshake at once. Its empty
    // input ends the connection after the certificate has been shown.
    const auto presented_by = [](const VsftpdServer& server) {
        return run_command("openssl s_client -connect 127.0.0.1:" + std::to_string(server.port)
                           + " </dev/null 2>/dev/null | openssl x509 -noout -fingerprint -sha256");
    };
    // These checks are about the setup: a refusal below means something only if each server really
    // presents its intended certificate. If openssl printed nothing, the fingerprints would all be
    // equal, and the last comparison would fail.
    EXPECT_EQ(fingerprint_of(good + ".crt"), presented_by(implicit_tls));
    EXPECT_EQ(fingerprint_of(named + ".crt"), presented_by(localhost_only));
    EXPECT_NE(fingerprint_of(good + ".crt"), fingerprint_of(other + ".crt"));

    app.folder = wxString::FromUTF8(trusting);
    EXPECT_EQ(worked, session(explicit_tls, explicit_tls.url(), explicit_auth));
    EXPECT_EQ(worked, session(implicit_tls, implicit_tls.url("/", "ftps"), keep));
    // The TLS handshake really took place: the server presents the test's certificate.
    EXPECT_NE(std::string::npos, explicit_tls.log().find("AUTH")) << explicit_tls.log();

    app.folder = wxString::FromUTF8(wrong);
    EXPECT_EQ(refused + implicit_tls.url("/", "ftps") + ")",
              session(implicit_tls, implicit_tls.url("/", "ftps"), keep));
    // The same server and bundle work once the peer check is off, so the refusal just before came
    // from the missing trust and not from the server.
    EXPECT_EQ(worked, session(implicit_tls, implicit_tls.url("/", "ftps"), no_peer_check));

    app.folder = wxString::FromUTF8(by_name);
    // The certificate is trusted here but names localhost instead of 127.0.0.1. Switching off only
    // the host check lets the session through, which shows that the two settings act separately.
    EXPECT_EQ(refused, session(localhost_only, localhost_only.url("/", "ftps"), keep).substr(0, refused.size()));
    EXPECT_EQ(worked, session(localhost_only, localhost_only.url("/", "ftps"), no_host_check));

    // Without a bundle the system's store applies, which knows no test certificate.
    app.folder = wxString::FromUTF8(none);
    EXPECT_EQ(refused, session(implicit_tls, implicit_tls.url("/", "ftps"), keep).substr(0, refused.size()));
}

// The same check on the working thread: two running downloads told one port are taken out,
// queued first and fetched again from their first byte.
TEST_F(FtpSites, RestartedTransfersStartAgainFromTheBeginning)
{
    PyftpdServer pyftpd;
    START_OR_SKIP(pyftpd);
    // The 393216 bytes follow a pattern that does not simply repeat every 256: byte 0 is 0, while
    // byte 256 is 1792 + 1, cut to 1. A block written at a wrong offset would therefore change the
    // file.
    std::string bytes(384 * 1024, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7 + i / 251);
    for (const char* name : {"1", "2", "3"})
        write_file(pyftpd.root + "/" + name, bytes);
    ZubSmartPtr<ZPFSCUrlUrl> root = remote(pyftpd.url());
    SRemoteSiteDefinition definition = root->site()->site_definition();
    // The collision needs the first two downloads still running when the third starts, so the site
    // must allow three at once.
    definition.max_connections = 3;
    root->site()->set_site_definition(definition);
    TempDir local;
    std::vector<Job*> started;
    // Runs on the working thread before each start: the jobs already running are told
    // a port there, where the debug callback would tell it.
    ZPFSCUrlFileSystemPlugin::set_serve_hook([&](Job& job) {
        // The hook runs on the working thread, while the test reads `started` only after waiting
        // for the jobs. The pointers serve to tell the jobs apart.
        started.push_back(&job);
        // At the second start the first job is told port 40001, at the third start the second job
        // is told the same port, and that completes the collision. The index is size - 2, so 0 and
        // then 1. Later starts say nothing, or the restarted jobs would collide again.
        if (started.size() == 2 || started.size() == 3)
        {
            Job& running = *started[started.size() - 2];
            const std::string line = "Server port 40001 connecting";
            plugin().inspect_debug_text(running, running.easy_handle, line.data(), line.size());
        }
    });
    std::vector<ZubSmartPtr<ZubRunnable>> jobs;
    for (const char* name : {"1", "2", "3"})
    {
        ZubSmartPtr<ZubRunnable> runnable;
        ASSERT_EQ(0, root->site()->get(*url_on_site(*root, std::string("/") + name),
                                       CZUBFileName(u8s(local.path + "/" + name)), &cli, runnable));
        jobs.push_back(runnable);
    }
    for (const auto& job : jobs)
        EXPECT_EQ(0, wait(job));
    // The hook holds references to locals of this test, so it has to be removed before they go out
    // of scope.
    ZPFSCUrlFileSystemPlugin::set_serve_hook({});
    for (const char* name : {"1", "2", "3"})
        EXPECT_TRUE(bytes == read_file(local.path + "/" + name)) << name;
    // The first two ran twice, put first in the queue (before the third one's start), and
    // never resumed.
    ASSERT_EQ(5u, started.size());
    // Three first starts and two restarts make five. Sets are compared because the order in which
    // the two restarted jobs come back is not part of the requirement. REST is the command that
    // resumes at an offset, so its absence shows that both began at byte 0.
    EXPECT_EQ((std::set<Job*>{started[0], started[1]}), (std::set<Job*>{started[3], started[4]}));
    EXPECT_EQ(0u, count_of(pyftpd.log(), "REST ")) << pyftpd.log();
}

namespace
{
// A null log gives an empty list, so a job without a transcript can be passed in like one with it.
std::vector<NQUILog::SLogEntry> entries_of(const ZubSmartPtr<NQUILog>& log)
{
    CombStorage<NQUILog::SLogEntry> pending;
    if (log)
        log->copy_pending(pending);
    std::vector<NQUILog::SLogEntry> out;
    for (unsigned long i = 0; i < pending.nb_elem(); ++i)
        out.push_back(pending[i]);
    return out;
}

// Each message gets its own line end, so a search text that ends in a newline matches only if the
// message stops there and nothing more was logged after it.
std::string joined(const std::vector<NQUILog::SLogEntry>& entries)
{
    std::string out;
    for (const auto& entry : entries)
        out += entry.message.utf8_string() + "\n";
    return out;
}

// A whole-file download waited for; its job, or null when it failed.
ZubSmartPtr<Job> fetch(const ZPFSCUrlUrl& url, const std::string& local, NQUserInterface& ui)
{
    ZubSmartPtr<ZubRunnable> runnable;
    if (url.site()->get(url, CZUBFileName(u8s(local)), &ui, runnable) >= 1000 || !runnable)
        return ZubSmartPtr<Job>();
    const int code = IZPDCFileSystem::wait_for_runnable(runnable, &ui, -1);
    EXPECT_LT(code, 1000) << str8(ZubError::get_thread_description().message);
    // The job is returned so that tests can look at its transcript. The result is also null when
    // the runnable is not a Job, so callers assert it before use.
    return code < 1000 ? ZubSmartPtr<Job>(dynamic_cast<Job*>(runnable.pointer())) : ZubSmartPtr<Job>();
}

// Returns void because the ASSERT macros require it. A failed assertion leaves only this helper,
// and the calling test goes on.
void set_log_cmds(NQUserInterface& ui, bool on)
{
    ASSERT_LT(apply_remote_options(ui, [&](ZPFSCUrlRemoteSiteOptions& options) { options.log_cmds = on; }), 1000);
}
} // namespace

TEST_F(FtpSites, TransferLogHidesThePasswordAndFillsTranscriptsUntilASuccess)
{
    PyftpdServer pyftpd;
    START_OR_SKIP(pyftpd);
    // The contents are a phrase that no command or reply would contain, so finding a part of it in
    // the log could only mean that file data was logged.
    write_file(pyftpd.root + "/a.txt", "downloaded-bytes-never-logged");
    KeptLogInterface ui;
    set_log_cmds(ui, true);
    ZubSmartPtr<ZPFSCUrlUrl> site = remote(pyftpd.url());
    ZubSmartPtr<ZPFSCUrlUrl> file = url_on_site(*site, "/a.txt");
    TempDir local;
    ZubSmartPtr<Job> download = fetch(*file, local.path + "/copy", ui);
    ASSERT_TRUE(download);
    EXPECT_EQ("downloaded-bytes-never-logged", read_file(local.path + "/copy"));

    const auto entries = entries_of(ui.get_log());
    const std::string text = joined(entries);
    // The user name may appear, but the password is replaced by dashes in the line that sends it.
    // The search for "secret" below covers the rest of the log, replies included.
    for (const char* line : {"FTP [127.0.0.1]: > USER joe\n", "FTP [127.0.0.1]: > PASS -------\n"})
        EXPECT_NE(std::string::npos, text.find(line)) << text;
    EXPECT_NE(std::string::npos, text.find("FTP [127.0.0.1]: < 230 ")) << text;
    EXPECT_NE(std::string::npos, text.find("FTP [127.0.0.1]: c ")) << text;
    EXPECT_EQ(std::string::npos, text.find("secret")) << text;
    EXPECT_EQ(std::string::npos, text.find("downloaded-bytes")) << text;
    for (const auto& entry : entries)
    {
        EXPECT_EQ(5, entry.level) << entry.message;
        EXPECT_TRUE(entry.origin.empty()) << entry.message;
    }
    // A new site keeps a transcript until its first success.
    EXPECT_EQ(text, joined(entries_of(download->transcript)));

    // log_cmds off: the interface's log gets nothing; after the success no transcript,
    // after a user action one again.
    set_log_cmds(ui, false);
    // The log already holds the first download's entries, so "nothing added" is checked by
    // comparing counts, not by expecting an empty log.
    const std::size_t before = entries_of(ui.get_log()).size();
    EXPECT_EQ(0, list(*site, false));
    ZubSmartPtr<Job> quiet = fetch(*file, local.path + "/second", ui);
    ASSERT_TRUE(quiet);
    // The successful download and listing ended the site's transcript phase, so this job has none.
    // After notify_new_user_volunteer_action the next job keeps one again, although log_cmds is
    // still off, and the password must be hidden there too.
    EXPECT_FALSE(quiet->transcript);
    file->site()->notify_new_user_volunteer_action();
    ZubSmartPtr<Job> after_action = fetch(*file, local.path + "/third", ui);
    ASSERT_TRUE(after_action);
    const std::string transcript = joined(entries_of(after_action->transcript));
    EXPECT_NE(std::string::npos, transcript.find("FTP [127.0.0.1]: > RETR a.txt")) << transcript;
    EXPECT_EQ(std::string::npos, transcript.find("secret")) << transcript;
    EXPECT_EQ(before, entries_of(ui.get_log()).size());
}

// Replies of a TLS session carry the scheme's label; vsftpd's "257", naming its login folder,
// shows as cryptic data when that name is not UTF-8 (Latin-1 0xE9).
TEST_F(FtpSites, TransferLogLabelsTlsRepliesAndHidesUndecodableOnes)
{
    TempDir certificates;
    const std::string good = certificates.path + "/good";
    if (!make_certificate(good, "IP:127.0.0.1", "127.0.0.1"))
        GTEST_SKIP() << "openssl req failed (package openssl)";
    write_file(certificates.path + "/ca-bundle.crt", read_file(good + ".crt"));
    ResourcesApp app;
    app.folder = wxString::FromUTF8(certificates.path);
    IZPDCFileSystemPlugin::set_application(nullptr, &app);
    struct Unset
    {
        ~Unset() { IZPDCFileSystemPlugin::set_application(nullptr, nullptr); }
    } unset;
    VsftpdServer tls, latin1;
    tls.extra_config = tls_config(good, true);
    // The byte 0xE9 followed by "t" is not valid UTF-8, so the reply that quotes this folder
    // cannot be decoded. Making it the anonymous login folder brings the name into a server reply
    // without the client ever sending it.
    const std::string login = latin1.dir.path + "/root/\xe9t\xe9";
    latin1.extra_config = "anon_root=" + login + "\n";
    START_OR_SKIP(tls);
    START_OR_SKIP(latin1);
    mkdir(login.c_str(), 0755); // needed from the first login only
    write_file(tls.root + "/a.txt", "over tls");
    write_file(login + "/b.txt", "latin");

    KeptLogInterface ui;
    set_log_cmds(ui, true);
    TempDir local;
    ASSERT_TRUE(fetch(*url_on_site(*remote(tls.url("/", "ftps")), "/a.txt"), local.path + "/a", ui));
    ASSERT_TRUE(fetch(*url_on_site(*remote(latin1.url()), "/b.txt"), local.path + "/b", ui));
    EXPECT_EQ("over tls", read_file(local.path + "/a"));
    EXPECT_EQ("latin", read_file(local.path + "/b"));
    const std::string text = joined(entries_of(ui.get_log()));
    EXPECT_NE(std::string::npos, text.find("FTP (over SSL) [127.0.0.1]: < 230 Login successful.\n")) << text;
    // The reply is replaced as a whole: the line ends right after the placeholder, and the raw
    // bytes must not appear elsewhere in the log.
    EXPECT_NE(std::string::npos, text.find("FTP [127.0.0.1]: < <cryptic data>\n")) << text;
    EXPECT_EQ(std::string::npos, text.find("\xe9t\xe9")) << text;
    EXPECT_EQ(std::string::npos, text.find("over tls")) << text;
}

// With http_tunnel on, FTP goes through the HTTP proxy's CONNECT, control and passive data
// connections alike; with it off the HTTP proxy is not used for FTP.
TEST_F(FtpSites, ListsThroughTheHttpProxysTunnelOnlyWhenAsked)
{
    VsftpdServer vsftpd;
    // The lowest and highest passive port are set to the same number, so the data port is known
    // beforehand. The proxy permits CONNECT only to the ports it is given and therefore needs both
    // the control and the data port.
    const int passive = free_local_port();
    vsftpd.extra_config = "pasv_min_port=" + std::to_string(passive) + "\npasv_max_port=" + std::to_string(passive) + "\n";
    START_OR_SKIP(vsftpd);
    fill_tree(vsftpd.root);
    TinyproxyServer proxy;
    proxy.connect_ports = {vsftpd.port, passive};
    START_OR_SKIP(proxy);
    const auto connects = [&] { return count_of(proxy.log(), "CONNECT 127.0.0.1:"); };
    // The proxy stays configured in both rounds and only http_tunnel changes. The round without
    // the tunnel runs second, so it is judged by an unchanged CONNECT count and not by an empty
    // log.
    for (const bool tunnel : {true, false})
    {
        SCOPED_TRACE(tunnel);
        ASSERT_LT(apply_remote_options(cli, [&](ZPFSCUrlRemoteSiteOptions& options) {
                      options.use_proxy = true;
                      options.http_proxy = NQUri(u8s(proxy.url(true)));
                      options.http_tunnel = tunnel;
                  }),
                  1000);
        const std::size_t before = connects();
        Listing got;
        ASSERT_EQ(0, list(*remote(vsftpd.url()), false, &got)) << message();
        // Two entries are checked instead of the whole tree, because this server does not set
        // force_dot_files and so .hidden may be left out. A missing entry reads as an empty string
        // and fails the comparison.
        EXPECT_EQ("3", got["a.txt"]);
        EXPECT_EQ("d", got["sub"]);
        const std::string log = proxy.log();
        if (tunnel)
        {
            EXPECT_NE(std::string::npos, log.find("CONNECT 127.0.0.1:" + std::to_string(vsftpd.port))) << log;
            EXPECT_NE(std::string::npos, log.find("CONNECT 127.0.0.1:" + std::to_string(passive))) << log;
        }
        else
            EXPECT_EQ(before, connects()) << log;
    }
}
