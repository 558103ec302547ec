// Writing a document to its targets through a test document: backups only where they
// belong, no data lost when a write fails (real files checked with cmp and find, failures
// injected by the stream, strace and prlimit), backup failures and their questions, and the
// stylesheet post-processing with the real xsltproc.
#include "pallwick/vindle/src/document/ZPVDDocumentOutputs.h"

#include "pallwick/common/src/vfs/IZPDCFileSystemPlugin.h"
#include "pallwick/common/src/vfs/IZPDCReplacement.h"
#include "pallwick/common/src/vfs/local/FileSystemDataCollector.h"
#include "pallwick/common/src/vfs/local/IZPFileSystemDCFileSystemItem.h"
#include "pallwick/vindle/src/document/EMergeDocumentFormat.h"
#include "pallwick/vindle/src/document/ZPVindleDocument.h"
#include "tests/pallwick/vindle/src/document/ZPVDTestDocument.h"
#include "tests/pallwick/vindle/src/document/ZPVDOutputsTestSupport.h"
#include "tests/support/TempFile.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace vindle_test;

namespace
{
// Writes `content` (the role index appended when asked) and returns `result`.
class TestDocument : public ZPVDDocumentOutputs::IWriter
{
public:
    int ensure_serializable(int, NQUserInterface*) override { return serializable; }
    // Counted because a successful write releases the streams once, while a write that stops
    // before serialising must not release them.
    void release_cached_streams() override { ++released; }
    // The output index picks the text: the target with index 1 gets `second` when that is set, the
    // others get `content`. This lets a test make just the second target too long.
    int serialize_output(ZubByteStreamIter& out, int format, const STargetDescription& target,
                         int role, NQUserInterface*, SNQUserSettings&, int) override
    {
        formats.push_back(format);
        roles.push_back(role);
        const std::string& bytes = target.output_index == 1 && !second.empty() ? second : content;
        // In small pieces, as a serializer writes.
        for (std::size_t at = 0; at < bytes.size(); at += 200)
            out.write(bytes.data() + at, std::min<std::size_t>(200, bytes.size() - at));
        // Failures of the stream are not reflected here. With result 0 and a stream that breaks
        // off, the caller has to notice the failure itself, and the tests below rely on that.
        return result;
    }
    // An empty text means no stylesheet, and XML is then written as it is.
    ZubDescStr get_stylesheet(int) const override { return u8s(stylesheet); }

    std::string content = "merged\n";
    std::string second;
    std::string stylesheet;
    int result = 0;
    int serializable = 0;
    int released = 0;
    std::vector<int> formats, roles;
};

// Splits at line feeds without an empty last entry: "a\nb\n" gives "a" and "b", and an empty text
// gives no lines. A last line without a line feed is kept.
std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size())
    {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The fault tests start this same program again under other tools and need its path. The result is
// empty if the link can't be read.
std::string self_path()
{
    char self[PATH_MAX] = {};
    return ::readlink("/proc/self/exe", self, sizeof self - 1) > 0 ? self : "";
}

// Gives each test a real folder and a memory file system with /f. Real files show what is left on
// disk after a failure, the memory files show exact bytes and reach targets that are not local
// paths.
class Writing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        IZPDCFileSystemPlugin::register_plugin(&fnCreateLocalFileSystemPlugin,
                                               &fnDestroyLocalFileSystemPlugin);
        // Resolves symbolic links, so that root is the real path when it is searched for in a
        // system call trace. realpath allocates the result, which is why it is freed after
        // copying.
        char* resolved = ::realpath(dir.path.c_str(), nullptr);
        root = resolved;
        std::free(resolved);
        fs->add_folder("/f");
    }
    // The failure limit, the random source and the hooks are static and outlive the fixture. Left
    // set, they would change the tests that run after this one.
    void TearDown() override
    {
        IZPFileSystemDCFileStream::set_failure_after_bytes(-1);
        IZPDCReplacement::set_random_source(nullptr);
        ZPVDDocumentOutputs::set_resources_folder_hook(nullptr);
        ZPVDDocumentOutputs::set_language_code_hook(nullptr);
        IZPDCFileSystemPlugin::uninstall_all();
    }

    static ZPUrlPtr local(const std::string& path)
    {
        return IZPDCFileSystemPlugin::make_url(u8s(path));
    }
    static STargetDescription target(const ZPUrlPtr& url, int index = -1)
    {
        STargetDescription description;
        description.url = url;
        description.output_index = index;
        return description;
    }
    // Numbers the targets from 0 in the order of urls, which is what the test document's choice of
    // text relies on. A null user_interface stands for the recording one; use_ui = false is the
    // way to pass none.
    int write(const std::vector<ZPUrlPtr>& urls, int format, bool folder_item = false,
              NQUserInterface* user_interface = nullptr, bool use_ui = true)
    {
        ZPTargetList targets;
        int index = 0;
        for (const ZPUrlPtr& url : urls)
            targets.AddTail(target(url, index++));
        // Set beforehand, so that a later false must come from the call.
        skipped = true;
        return ZPVDDocumentOutputs::write_targets(document, targets, format, folder_item, skipped,
                                                  settings,
                                                  use_ui ? (user_interface ? user_interface : &ui)
                                                         : nullptr);
    }
    // Prints the full paths of matching entries anywhere below root. An empty result means nothing
    // was found.
    std::string find(const std::string& pattern) const
    {
        return run("find " + shell_quoted(root) + " -name " + shell_quoted(pattern));
    }
    std::string description() const { return str8(ZubError::get_thread_description().message); }

    TempDir dir;
    std::string root;
    RecordingUi ui;
    SNQUserSettings settings;
    TestDocument document;
    bool skipped = false;
    ZubSmartPtr<FailingMemoryFileSystem> fs{new FailingMemoryFileSystem()};
};

// A URL of the memory file system that answers as a well (standard output and the like).
class WellUrl : public MemoryUrl
{
public:
    using MemoryUrl::MemoryUrl;
    // Either pointer may be null when the caller doesn't ask for that direction.
    bool points_to_well(bool* is_input, bool* is_output) const override
    {
        if (is_input)
            *is_input = false;
        if (is_output)
            *is_output = true;
        return true;
    }
    // Without this override a copy would be a plain memory URL and no longer answer as a well.
    ZPUrlPtr clone() const override { return ZPUrlPtr(new WellUrl(*this)); }
};
} // namespace

TEST_F(Writing, SavingOverAMissingOrAnExistingFileLeavesNoBackup)
{
    ASSERT_EQ(0, write({local(root + "/new.txt")}, merge_format_result));
    EXPECT_FALSE(skipped);
    EXPECT_EQ("merged\n", read_file(root + "/new.txt"));
    EXPECT_TRUE(ui.asked.empty());
    EXPECT_EQ(1, document.released);

    write_file(root + "/old.txt", "old\n");
    ::chmod((root + "/old.txt").c_str(), 0640);
    for (int format : {merge_format_result, merge_format_status, merge_format_template})
    {
        // Different bytes for each format, so a round can't pass on what the round before wrote.
        document.content = "format " + std::to_string(format) + "\n";
        ASSERT_EQ(0, write({local(root + "/old.txt")}, format));
        EXPECT_EQ(document.content, read_file(root + "/old.txt"));
    }
    EXPECT_EQ("", find("*.nqbak"));
    // Hidden names are searched because the new content is first written to a sibling whose name
    // begins with a dot.
    EXPECT_EQ("", run("find " + shell_quoted(root) + " -name '.*'"));
    // The file is replaced by a new one through a rename, so its permission bits have to be
    // carried over.
    EXPECT_EQ("640", run("stat -c %a " + shell_quoted(root + "/old.txt")));
    EXPECT_TRUE(ui.asked.empty());
}

TEST_F(Writing, AFailedWriteLeavesTheTargetByteIdentical)
{
    write_file(root + "/target.txt", "the user's only copy\n");
    write_file(root + "/copy", "the user's only copy\n");
    document.content = std::string(100000, 'x');
    // The old text has 21 bytes, so its backup passes the limit, and the failure hits the 100000
    // new bytes.
    IZPFileSystemDCFileStream::set_failure_after_bytes(4096); // more than the backup's size
    EXPECT_GE(write({local(root + "/target.txt")}, merge_format_result), 1000);
    // cmp prints nothing when the files are identical.
    EXPECT_EQ("", run("cmp " + shell_quoted(root + "/target.txt") + " " + shell_quoted(root + "/copy")));
    EXPECT_EQ("", find("*.nqbak"));
    EXPECT_EQ("", run("find " + shell_quoted(root) + " -name '.*'"));

    // The document's own failure, too.
    IZPFileSystemDCFileStream::set_failure_after_bytes(-1);
    // Here all bytes are written and only the returned code reports the failure. The target must
    // still not be replaced, and the code comes back unchanged.
    document.result = 1090;
    EXPECT_EQ(1090, write({local(root + "/target.txt")}, merge_format_result));
    EXPECT_EQ("the user's only copy\n", read_file(root + "/target.txt"));
    EXPECT_EQ("", find("*.nqbak"));
}

TEST_F(Writing, AFailureOnTheSecondTargetRestoresTheFirst)
{
    // Real files: the first target is complete and renamed before the second fails.
    write_file(root + "/one.txt", "one\n");
    write_file(root + "/two.txt", "two\n");
    document.content = "short\n";
    document.second = std::string(100000, 'y');
    // The first text has 6 bytes and stays below the limit; the second, with 100000, runs into it.
    IZPFileSystemDCFileStream::set_failure_after_bytes(4096);
    EXPECT_GE(write({local(root + "/one.txt"), local(root + "/two.txt")}, merge_format_result), 1000);
    IZPFileSystemDCFileStream::set_failure_after_bytes(-1);
    EXPECT_EQ("one\n", read_file(root + "/one.txt"));
    EXPECT_EQ("two\n", read_file(root + "/two.txt"));
    EXPECT_EQ("", find("*.nqbak"));

    // The memory file system, failing after N bytes.
    fs->add_file("/f/one.txt", "one");
    fs->add_file("/f/two.txt", "two");
    // The same split on a smaller scale: 6 bytes for the first target stay below 10, the 23 bytes
    // for the second do not.
    fs->fail_after = 10;
    document.second = "far more than ten bytes";
    EXPECT_EQ(1039, write({fs->url("/f/one.txt"), fs->url("/f/two.txt")}, merge_format_status));
    EXPECT_EQ("one", fs->nodes["/f/one.txt"].data);
    EXPECT_EQ("two", fs->nodes["/f/two.txt"].data);
}

TEST_F(Writing, ExportsAndWellsGetNoBackup)
{
    write_file(root + "/report.patch", "old patch\n");
    ASSERT_EQ(0, write({local(root + "/report.patch")}, merge_format_unixpatch));
    EXPECT_EQ("merged\n", read_file(root + "/report.patch"));
    ASSERT_EQ(0, write({local(root + "/report.xml")}, merge_format_xml));
    EXPECT_EQ("", find("*.nqbak"));

    // No backup is even tried: a memory target whose backup would fail still succeeds.
    fs->add_file("/f/out.xml", "old");
    // The fixed number makes the backup name predictable: out.xml.5.nqbak, which the next line
    // occupies. An attempted backup would therefore fail and raise a question.
    IZPDCReplacement::set_random_source([] { return std::uint32_t(5); });
    fs->add_file("/f/out.xml.5.nqbak", "taken");
    ASSERT_EQ(0, write({fs->url("/f/out.xml")}, merge_format_xml));
    EXPECT_TRUE(ui.asked.empty());

    fs->add_file("/f/stdout", "");
    // This format gets a backup for an ordinary file, so here it is the well that makes the
    // difference.
    ASSERT_EQ(0, write({ZPUrlPtr(new WellUrl(fs.pointer(), "/f/stdout"))}, merge_format_result));
    EXPECT_EQ("merged\n", fs->nodes["/f/stdout"].data);
    EXPECT_TRUE(ui.asked.empty());
    EXPECT_TRUE(ui.logged.empty());
}

TEST_F(Writing, ABackupThatCannotBeMade)
{
    fs->add_file("/f/a.txt", "old");
    fs->add_file("/f/a.txt.5.nqbak", "taken");
    // With the number fixed at 5 the only backup name tried is the one already taken, so each
    // backup in this test fails.
    IZPDCReplacement::set_random_source([] { return std::uint32_t(5); });

    // Without a user interface the write is cancelled and the target untouched.
    EXPECT_EQ(1004, write({fs->url("/f/a.txt")}, merge_format_result, false, nullptr, false));
    EXPECT_EQ("old", fs->nodes["/f/a.txt"].data);
    settings = SNQUserSettings(); // forget the default answer stored meanwhile

    // Question 3 for a document: no cancels, yes writes without backup.
    ui.answers = {0};
    EXPECT_EQ(1004, write({fs->url("/f/a.txt")}, merge_format_result));
    ASSERT_EQ(std::vector<int>{3}, ui.asked_numbers());
    EXPECT_EQ(0u, ui.asked[0].find("Could not backup item /f/a.txt before saving because of error "));
    EXPECT_EQ("old", fs->nodes["/f/a.txt"].data);
    ui.answers = {1};
    EXPECT_EQ(0, write({fs->url("/f/a.txt")}, merge_format_result));
    EXPECT_EQ("merged\n", fs->nodes["/f/a.txt"].data);
    // The file that occupies the backup name is foreign to this save and must be neither
    // overwritten nor deleted.
    EXPECT_EQ("taken", fs->nodes["/f/a.txt.5.nqbak"].data);

    // Question 4 for a folder item: refusing skips the item with success; without a user
    // interface too.
    ui.asked.clear();
    ui.answers = {0};
    // The yes above replaced the content, so the old bytes are put back before testing the
    // refusal.
    fs->nodes["/f/a.txt"].data = "old";
    EXPECT_EQ(0, write({fs->url("/f/a.txt")}, merge_format_result, true));
    EXPECT_TRUE(skipped);
    EXPECT_EQ(std::vector<int>{4}, ui.asked_numbers());
    settings = SNQUserSettings();
    // For a folder item no user interface also means skipping with success, where a document gives
    // 1004.
    EXPECT_EQ(0, write({fs->url("/f/a.txt")}, merge_format_result, true, nullptr, false));
    EXPECT_TRUE(skipped);
    EXPECT_EQ("old", fs->nodes["/f/a.txt"].data);

    // A cancelled error is never asked about.
    ZubTriState answer = 2;
    ui.asked.clear();
    // The error passed in is itself a cancellation, so its code comes straight back.
    EXPECT_EQ(1004, ZPVDDocumentOutputs::ask_item_question(3, u8s("x"), ZubDescriptiveError(1004, nullptr),
                                                           settings, &ui, answer));
    EXPECT_TRUE(ui.asked.empty());
}

TEST_F(Writing, PreparationAndSerialisabilityComeFirst)
{
    document.serializable = 1091;
    EXPECT_EQ(1091, write({local(root + "/x/y.txt")}, merge_format_result));
    // The folder exists although the write failed, which shows that targets are prepared before
    // the document is asked whether it can be serialised.
    EXPECT_TRUE(std::filesystem::is_directory(root + "/x")); // prepared before
    EXPECT_FALSE(std::filesystem::exists(root + "/x/y.txt"));
    EXPECT_EQ(0, document.released);

    // HTML is serialised as XML; each target gets its role index.
    document.serializable = 0;
    ASSERT_EQ(0, write({local(root + "/a.xml"), local(root + "/b.xml")}, merge_format_xml));
    // Exactly two entries also prove that the refused write above never reached the serializer.
    EXPECT_EQ((std::vector<int>{0, 1}), document.roles);
}

// ---- Stylesheet post-processing ---------------------------------------------------------

namespace
{
// With the text output method the result has no XML declaration: for <r v='42'/> it is exactly
// "report: 42".
const char* const stylesheet_text =
    "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
    "<xsl:output method='text'/>"
    "<xsl:template match='/'>report: <xsl:value-of select='/r/@v'/></xsl:template>"
    "</xsl:stylesheet>";

// At file level because the hook is a plain function that takes no arguments and can't reach the
// fixture.
std::string resources;
ZubDescStr resources_hook()
{
    return u8s(resources);
}
} // namespace

TEST_F(Writing, HtmlAndStyledXmlGoThroughTheStylesheetProcessor)
{
    // The space and the apostrophe check that the path reaches the processor in one piece; the
    // target's name below adds double quotes.
    resources = root + "/res o'k";
    std::filesystem::create_directories(resources);
    // No language hook is set, so $(language) becomes "en" and $(app_path) the folder returned by
    // the hook.
    write_file(resources + "/report-en.xsl", stylesheet_text);
    ZPVDDocumentOutputs::set_resources_folder_hook(&resources_hook);
    document.content = "<r v='42'/>";
    document.stylesheet = "$(app_path)/report-$(language).xsl";

    // A local target receives the output: the existing file keeps its permission bits.
    const std::string html = root + "/my \"report\" it's.html";
    write_file(html, "old report");
    ::chmod(html.c_str(), 0604);
    ASSERT_EQ(0, write({local(html)}, merge_format_html)) << description();
    EXPECT_EQ("report: 42", read_file(html));
    EXPECT_EQ("604", run("stat -c %a " + shell_quoted(html)));
    // HTML was asked for, but the document was told to serialise XML, once. The processor turns
    // that into the report.
    EXPECT_EQ(std::vector<int>{merge_format_xml}, document.formats);
    EXPECT_EQ("", run("find " + shell_quoted(root) + " -name '.*'"));
    EXPECT_EQ("", find("*.nqbak"));

    // XML only with a stylesheet.
    ASSERT_EQ(0, write({local(root + "/styled.xml")}, merge_format_xml));
    EXPECT_EQ("report: 42", read_file(root + "/styled.xml"));
    document.stylesheet.clear();
    ASSERT_EQ(0, write({local(root + "/plain.xml")}, merge_format_xml));
    // With no stylesheet the document's own bytes arrive unchanged.
    EXPECT_EQ("<r v='42'/>", read_file(root + "/plain.xml"));

    // A target of another file system receives a copy of a temporary output.
    document.stylesheet = "$(app_path)/report-$(language).xsl";
    fs->add_file("/f/report.html", "old");
    // The target has no local path for the processor to write to, so its output has to be copied
    // over afterwards.
    ASSERT_EQ(0, write({fs->url("/f/report.html")}, merge_format_html)) << description();
    EXPECT_EQ("report: 42", fs->nodes["/f/report.html"].data);
}

TEST_F(Writing, AFailingProcessorLeavesTheReportAsItWas)
{
    write_file(root + "/broken.xsl", "<not a stylesheet");
    document.stylesheet = root + "/broken.xsl";
    write_file(root + "/report.html", "complete old report");
    EXPECT_EQ(1109, write({local(root + "/report.html")}, merge_format_html));
    // The description names the stylesheet, so the processor's failure can be traced to its
    // source.
    EXPECT_NE(std::string::npos, description().find("broken.xsl")) << description();
    EXPECT_EQ("complete old report", read_file(root + "/report.html"));
    EXPECT_EQ("", run("find " + shell_quoted(root) + " -name '.*'"));

    // Cancelled while the processor runs: no failure, and nothing cut replaces the report.
    write_file(root + "/slow.xsl", stylesheet_text);
    document.stylesheet = root + "/slow.xsl";
    document.content = "<r v='42'/>";
    // Only the wait for the process is cancelled; ordinary yields still answer true, so the steps
    // before it run normally.
    ui.cancel_waits = true;
    // The 0 alone doesn't prove that a report was written. The next check shows that the old one
    // is still in place.
    EXPECT_EQ(0, write({local(root + "/report.html")}, merge_format_html));
    EXPECT_EQ("complete old report", read_file(root + "/report.html"));
    EXPECT_EQ("", run("find " + shell_quoted(root) + " -name '.*'"));
}

// ---- Fault injection in a separate process ----------------------------------------------

TEST_F(Writing, StraceSubject)
{
    // Does its work only in a child process. The parent sets the target path and the size
    // together, so the size is read without a check.
    const char* target_path = std::getenv("VINDLE_WRITE_SUBJECT");
    if (!target_path)
        GTEST_SKIP() << "run by the fault-injection tests";
    document.content = std::string(std::atoi(std::getenv("VINDLE_WRITE_SIZE")), 'n');
    const int code = write({local(target_path)}, merge_format_result);
    // An exit status carries only eight bits, so a code such as 1024 would arrive as 0 and look
    // like success. Failures are therefore mapped to 255.
    std::exit(code >= 1000 ? 255 : 0);
}

TEST_F(Writing, InjectedFailuresAndKillsLeaveTheTargetIntact)
{
    int status = -1;
    run_command("strace -o /dev/null true", &status);
    if (status != 0)
        GTEST_SKIP() << "strace cannot trace here";
    const std::string old_bytes(30000, 'o');
    const std::string target_path = root + "/target.txt";
    // The trailing space lets strace or prlimit follow directly. The variables stand before the
    // command and are inherited by the child through it.
    const std::string subject = "VINDLE_WRITE_SUBJECT=" + shell_quoted(target_path) +
                                " VINDLE_WRITE_SIZE=200000 ";
    const std::string self = shell_quoted(self_path()) + " --gtest_filter=Writing.StraceSubject";

    // Order: the backup is complete before the target's sibling is created; the rename last.
    write_file(target_path, old_bytes);
    const std::string trace = root + "/trace";
    run_command(subject + "strace -f -o " + shell_quoted(trace) + " -e trace=%file,write " + self +
                    " >/dev/null 2>&1",
                &status);
    EXPECT_EQ(0, status);
    std::ifstream in(trace);
    // -1 means not seen yet. If a line matches more than once, the last match is kept.
    int line_number = 0, backup_created = -1, sibling_created = -1, last_rename = -1;
    for (std::string line; std::getline(in, line); ++line_number)
    {
        // O_EXCL picks the call that creates the file. The hidden sibling can't match, since in
        // its name a dot stands between the slash and "target.txt".
        if (line.find("/target.txt.") != std::string::npos && line.find(".nqbak") != std::string::npos &&
            line.find("O_EXCL") != std::string::npos)
            backup_created = line_number;
        if (line.find("/.target.txt.") != std::string::npos && line.find("O_EXCL") != std::string::npos)
            sibling_created = line_number;
        // The closing quote of the argument excludes longer names such as those of the backups.
        if (line.find("rename") != std::string::npos && line.find(root + "/target.txt\"") != std::string::npos)
            last_rename = line_number;
    }
    // Together with the two comparisons below, this also proves that all three events were found.
    EXPECT_LE(0, backup_created);
    EXPECT_LT(backup_created, sibling_created);
    EXPECT_LT(sibling_created, last_rename);
    // Compared as a truth value, so a failure doesn't print 200000 characters.
    EXPECT_TRUE(std::string(200000, 'n') == read_file(target_path));

    // Every write failing with ENOSPC from the K-th on: the run fails with 255, the target
    // keeps its bytes and nothing is left beside it.
    for (int k : {1, 3, 8, 20})
    {
        write_file(target_path, old_bytes);
        // strace counts the process's write calls, not just those to the target, so the different
        // starting points make the failure set in at different stages of the save.
        run_command(subject + "strace -f -o /dev/null -e inject=write:error=ENOSPC:when=" +
                        std::to_string(k) + "+ " + self + " >/dev/null 2>&1",
                    &status);
        EXPECT_EQ(255, WEXITSTATUS(status)) << k;
        EXPECT_TRUE(old_bytes == read_file(target_path)) << k;
        // A backup whose copy-back failed too stays, holding the old bytes.
        for (const std::string& backup : lines_of(find("*.nqbak")))
            EXPECT_TRUE(old_bytes == read_file(backup)) << k;
        // Removed so that a backup kept in this round isn't found again in the next.
        run_command("find " + shell_quoted(root) + " -name '*.nqbak' -delete");
        EXPECT_EQ("", run("find " + shell_quoted(root) + " -name '.target*'")) << k;
    }

    // Killed by the file-size limit in mid-write: the target keeps its bytes (a backup may
    // stay beside it: it is never deleted by anyone but the save that made it).
    for (int limit : {10000, 100000})
    {
        write_file(target_path, old_bytes);
        run_command(subject + "prlimit --fsize=" + std::to_string(limit) + " " + self +
                        " >/dev/null 2>&1",
                    &status);
        EXPECT_NE(0, status) << limit;
        EXPECT_TRUE(old_bytes == read_file(target_path)) << limit;
        // A killed process can't clean up after itself, so leftovers are allowed here and cleared
        // away, where the ENOSPC rounds require that no sibling remains.
        run_command("find " + shell_quoted(root) + " -name '.target*' -delete");
        run_command("find " + shell_quoted(root) + " -name '*.nqbak' -delete");
    }
}

// ---- Through the document base ----------------------------------------------------------

TEST_F(Writing, TheDocumentBaseSavesThroughTheSafeWriter)
{
    const ZubSmartPtr<ZPVDTestDocument> base(new ZPVDTestDocument());
    write_file(root + "/result.txt", "old result\n");
    base->targets.AddTail(target(local(root + "/result.txt")));
    // Neither made nor below exists, so the save has to create both folders first.
    base->targets.AddTail(target(local(root + "/made/below/second.txt")));
    base->content = "new result\n";
    ASSERT_EQ(0, base->load_or_save(true, 0, merge_format_result, nullptr, nullptr, nullptr).code());
    EXPECT_EQ("new result\n", read_file(root + "/result.txt"));
    EXPECT_EQ("new result\n", read_file(root + "/made/below/second.txt"));
    EXPECT_EQ("", find("*.nqbak"));

    // A failing save keeps the old result, reported with the serializer's description.
    base->content = "lost\n";
    // The code and the text belong together: both must come through the failed save unchanged, as
    // the two checks below show.
    base->serialize_code = ZubError(1039, "disk full");
    bool skip = false;
    EXPECT_EQ(1039, ZPVDDocument::write_targets(*base, base->targets, merge_format_result, false,
                                                skip, nullptr, &ui, nullptr)
                        .code());
    EXPECT_EQ("disk full", description());
    EXPECT_EQ("new result\n", read_file(root + "/result.txt"));
    EXPECT_EQ("", find("*.nqbak"));

    // The output statics are the document classes' own.
    SNQUserSettings answers;
    // Works without a user interface. The last component is taken as a file, so only the folder
    // via is created.
    EXPECT_EQ(0, ZPVindleDocument::ensure_path_to_url_exists(local(root + "/via/doc.txt"), false,
                                                             skip, answers, nullptr, true, false,
                                                             nullptr));
    EXPECT_TRUE(std::filesystem::is_directory(root + "/via"));
}
