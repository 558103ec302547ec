// The extended file copy: binary and text-converting stream copies between real files
// (checked with cmp, iconv, xxd, file and stat), whole-file transfers through a fake file
// system limited to get and put (capability 0x400), the tally's kinds and refusals, simulate
// mode, resumption call by call, and what a failed or cancelled copy leaves behind.
#include "pallwick/vindle/src/document/ZPVDDocumentOutputs.h"

#include "pallwick/common/src/vfs/IZPDCFileSystemPlugin.h"
#include "pallwick/common/src/vfs/local/FileSystemDataCollector.h"
#include "pallwick/common/src/vfs/local/IZPFileSystemDCFileSystemItem.h"
#include "tests/pallwick/vindle/src/document/ZPVDOutputsTestSupport.h"
#include "tests/support/TempFile.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

using namespace vindle_test;
using SFileMetaData = IZPDCFileSystemItem::SFileMetaData;

namespace
{
// A runnable with a set outcome, finished at once unless held.
ZubSmartPtr<LaterRunnable> make_runnable(int outcome, bool hold)
{
    ZubSmartPtr<LaterRunnable> runnable(new LaterRunnable());
    // The outcome is stored before the runnable is marked finished, so whoever finds it finished
    // also finds its final result.
    runnable->outcome = outcome;
    // A held runnable stays unfinished until the test finishes it, which is how the cancelled wait
    // is staged.
    if (!hold)
        runnable->set_task_finished();
    return runnable;
}

// A file system that moves whole files only: get and put through local files, each a
// runnable. Streams (for a text-converting copy) are those of the memory file system.
class WholeFileFs : public MemoryFileSystem
{
public:
    // Whole-file transfer and writing are all that is reported, so a copy that consults the
    // capabilities has to go through get and put.
    std::uint32_t get_capabilities() const override
    {
        return IZPDCFileSystem::cap_whole_file_transfer | IZPDCFileSystem::cap_write;
    }
    // The bytes move inside the call itself, and a failure is told through the runnable's outcome,
    // never through the return value, which is 0 even when fail_get is set. With hold set the
    // local file is therefore already written while the runnable still counts as running.
    int get(const IZPDCVFSUrl& from, const CZUBFileName& local, NQUserInterface*,
            ZubSmartPtr<ZubRunnable>& runnable) override
    {
        const std::string data = nodes[str8(from.get_path())].data;
        gets.push_back(str8(local));
        // A failing fetch has written part of the data when it fails.
        write_file(str8(local), fail_get ? data.substr(0, data.size() / 2) : data);
        // Keeping the runnable in last lets a test finish a held transfer after the copy has given
        // up waiting for it.
        last = make_runnable(fail_get ? 1039 : 0, hold);
        runnable = last.pointer();
        return 0;
    }
    // Two ways to go wrong are told apart here: fail_put stores nothing and ends with outcome
    // 1039, while lose_put stores nothing and still ends with outcome 0, so the loss shows when
    // the target is looked up afterwards.
    int put(const CZUBFileName& local, const IZPDCVFSUrl& to, NQUserInterface*,
            ZubSmartPtr<ZubRunnable>& runnable) override
    {
        // Recorded before the outcome is decided, so a test can still find the local file of a put
        // that failed.
        puts.push_back(str8(local));
        if (!fail_put && !lose_put)
            add_file(str8(to.get_path()), read_file(str8(local)));
        last = make_runnable(fail_put ? 1039 : 0, hold);
        runnable = last.pointer();
        return 0;
    }

    // Local paths in call order, not addresses; they show whether a copy went through a temporary
    // file, a hidden sibling or the source itself.
    std::vector<std::string> gets, puts;
    bool fail_get = false, fail_put = false, lose_put = false, hold = false;
    ZubSmartPtr<LaterRunnable> last;
};

// Records the progress scales and the object given to them.
class ProgressUi : public RecordingUi
{
public:
    // The scale number 7 is arbitrary; leave_progress_scale expects the same number back, which
    // ties the two calls together.
    int enter_progress_scale(int, std::int64_t, std::int64_t, std::int64_t) override
    {
        ++entered;
        return 7;
    }
    void leave_progress_scale(int scale) override
    {
        EXPECT_EQ(7, scale);
        ++left;
    }
    // Holding the object here keeps it alive after the copy has ended, so its final value and
    // maximum can be read.
    void set_progress_scale_object(int, ZubSmartPtr<Zub::INoLockProgress> object) override
    {
        progress = object;
    }
    int entered = 0, left = 0;
    ZubSmartPtr<Zub::INoLockProgress> progress;
};

// Describes a target known not to exist: the flags name the deleted field as the one that is
// filled in, and size and date stay unknown.
SFileMetaData absent()
{
    SFileMetaData meta;
    meta.flags = SFileMetaData::present_deleted;
    meta.deleted = true;
    return meta;
}

// A negative argument means unknown and leaves the matching flag clear, so 0 is a known size. For
// example, file_meta(7) has a size of 7 bytes and no date, which makes a comparison by date
// impossible.
SFileMetaData file_meta(double size = -1, double date = -1)
{
    SFileMetaData meta;
    meta.flags = SFileMetaData::present_deleted | SFileMetaData::present_folder;
    if (size >= 0)
    {
        meta.flags |= SFileMetaData::present_size;
        meta.size = size;
    }
    if (date >= 0)
    {
        meta.flags |= SFileMetaData::present_modification_date;
        meta.modification_date = ZubDate(date);
    }
    return meta;
}

// Whole seconds since 1970 as text, so differences below one second do not show.
std::string mtime(const std::string& path)
{
    return run("stat -c %Y " + shell_quoted(path));
}

// Each test gets a fresh folder, a recording user interface and two separate whole-file systems,
// remote and other, so that a copy between two non-local places can be staged. The helpers build
// descriptions and metadata by hand, which lets a test claim something about a file that differs
// from what is on disk.
class ExtendedCopy : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Registered before any test body runs, because local() makes its addresses through the
        // registered plugins.
        IZPDCFileSystemPlugin::register_plugin(&fnCreateLocalFileSystemPlugin,
                                               &fnDestroyLocalFileSystemPlugin);
        // Symbolic links in the folder's path are resolved so that expected log lines and recorded
        // paths can be compared as plain text. realpath allocates the result when given a null
        // buffer, hence the free once root has its own copy.
        char* resolved = ::realpath(dir.path.c_str(), nullptr);
        root = resolved;
        std::free(resolved);
        remote->add_folder("/r");
        other->add_folder("/r");
    }
    void TearDown() override
    {
        // The failure setting is static and would outlive the test, so it is switched off here
        // too, in case a fatal assertion left the test before its own reset.
        IZPFileSystemDCFileStream::set_failure_after_bytes(-1);
        IZPDCFileSystemPlugin::uninstall_all();
    }

    std::string path(const std::string& name) const { return root + "/" + name; }
    static ZPUrlPtr local(const std::string& path)
    {
        return IZPDCFileSystemPlugin::make_url(u8s(path));
    }
    // Only the address is set. With the encodings left at their defaults the copy is no candidate
    // for text conversion.
    static SSourceDescription describe(const ZPUrlPtr& url)
    {
        SSourceDescription description;
        description.url = url;
        return description;
    }
    // Random bytes (binary, NUL bytes included) or random UTF-8 lines, from python3.
    std::string fixture(const std::string& name, bool text, int size, int seed = 1)
    {
        // The seed makes the content repeatable. The size counts bytes for binary data but lines
        // for text, so 2000 gives 2000 lines of eight words. The words mix characters of one, two
        // and three UTF-8 bytes, so a conversion cannot pass by merely widening bytes.
        const std::string script =
            text ? "import random,sys; r=random.Random(" + std::to_string(seed) +
                       "); w=['caf\\u00e9','\\u65e5\\u672c','na\\u00efve','plain','\\u20ac5'];"
                       " sys.stdout.buffer.write('\\n'.join(' '.join(r.choice(w) for _ in "
                       "range(8)) for _ in range(" +
                       std::to_string(size) + ")).encode('utf-8')+b'\\n')"
                 : "import random,sys; r=random.Random(" + std::to_string(seed) +
                       "); sys.stdout.buffer.write(bytes(r.randrange(256) for _ in range(" +
                       std::to_string(size) + ")))";
        const std::string file = path(name);
        (void)run("python3 -c " + shell_quoted(script) + " > " + shell_quoted(file));
        return file;
    }
    // Runs the copy to its end in one call, with the fixture's ui unless another is passed. Tests
    // that watch the separate steps call extended_file_copy_async themselves.
    int copy(const SSourceDescription& source, const SSourceDescription& target,
             const SFileMetaData& source_meta, const SFileMetaData& target_meta,
             SFolderOperationTally* tally = nullptr, bool simulate = false,
             NQUserInterface* user_interface = nullptr)
    {
        return ZPVDDocumentOutputs::copy_file_synchronously(
            source, target, source_meta, target_meta, user_interface ? user_interface : &ui,
            simulate, tally, dates);
    }
    // The hidden siblings and temporary names left in the test folder.
    std::string leftovers() const
    {
        // The implied print of find covers both name patterns, so either kind of remainder is
        // listed; an empty string means none is left.
        return run("find " + shell_quoted(root) + " -name '.*' -o -name 'zub*'");
    }
    std::string description() const { return str8(ZubError::get_thread_description().message); }
    // Fills the two placeholders from left to right. The second search starts from the beginning
    // again, so a must not itself contain "%s", and a format with fewer than two placeholders
    // makes replace throw.
    std::string line(const char* format, const std::string& a, const std::string& b) const
    {
        std::string text = format;
        text.replace(text.find("%s"), 2, a);
        text.replace(text.find("%s"), 2, b);
        return text;
    }

    // Declared first and so destroyed last, after the user interface and the file systems below.
    TempDir dir;
    std::string root;
    RecordingUi ui;
    SDateComparisonSettings dates;
    ZubSmartPtr<WholeFileFs> remote{new WholeFileFs()};
    ZubSmartPtr<WholeFileFs> other{new WholeFileFs()};
};

TEST_F(ExtendedCopy, LocalBinaryCopyKeepsBytesAndDateWithoutInspection)
{
    const std::string source = fixture("a.bin", false, 300000);
    (void)run("touch -d '2020-01-02 03:04:05' " + shell_quoted(source));
    const std::string target = path("b.bin");
    SFolderOperationTally tally;
    ProgressUi progress_ui;
    ASSERT_EQ(0, copy(describe(local(source)), describe(local(target)), file_meta(300000),
                      absent(), &tally, false, &progress_ui));
    EXPECT_EQ("same", run("cmp -s " + shell_quoted(source) + " " + shell_quoted(target) + " && echo same"));
    // The source was set back to 2020, so equal times can only mean that the date was carried
    // over.
    EXPECT_EQ(mtime(source), mtime(target));
    EXPECT_EQ(std::vector<std::string>{line("Binary copy from %s to %s", source, target)},
              progress_ui.lines(5));
    // Decided from the descriptions: no recognition counted, one creation of 300000 bytes.
    EXPECT_EQ(0u, tally.kinds[SFolderOperationTally::text_recognitions].count);
    EXPECT_EQ(1u, tally.kinds[SFolderOperationTally::file_creations].count);
    EXPECT_EQ(300000u, tally.kinds[SFolderOperationTally::file_creations].bytes);
    EXPECT_EQ("", leftovers());
    // One scale, entered and left; its list held the byte progress, which reached the size.
    EXPECT_EQ(1, progress_ui.entered);
    EXPECT_EQ(1, progress_ui.left);
    ASSERT_TRUE(progress_ui.progress);
    // The cast relies on the copy handing a progress list to the scale; the count is asserted
    // before Begin is dereferenced.
    auto* list = static_cast<Zub::NoLockProgressList*>(progress_ui.progress.pointer());
    ASSERT_EQ(1, list->parts.Count());
    EXPECT_EQ(300000u, (*list->parts.Begin())->get_maximum());
    EXPECT_EQ(300000u, list->get_value());
}

TEST_F(ExtendedCopy, TextIsConvertedToTheTargetsSavingEncodingAndBinaryIsNot)
{
    const std::string text = fixture("t.txt", true, 2000);
    const std::string binary = fixture("b.bin", false, 50000, 2);
    // The recogniser's verdicts, cross-checked with file(1).
    EXPECT_NE(std::string::npos, run("file -bi " + shell_quoted(text)).find("text/plain"));
    EXPECT_NE(std::string::npos, run("file -bi " + shell_quoted(binary)).find("charset=binary"));
    (void)run("touch -d '2001-05-06 07:08:09' " + shell_quoted(text) + " " + shell_quoted(binary));

    // Asking for a saving encoding on the target is what makes the copy a candidate for
    // conversion.
    SSourceDescription target = describe(local(path("t16.txt")));
    target.saving_encoding->encoding = ZubEnc::utf16_le;
    target.saving_encoding->use_signature = true;
    SSourceDescription source = describe(local(text));
    source.loading_encoding->encoding = ZubEnc::utf8;
    SFolderOperationTally tally;
    ASSERT_EQ(0, copy(source, target, file_meta(), absent(), &tally));
    (void)run("iconv -f UTF-8 -t UTF-16LE " + shell_quoted(text) + " > " +
              shell_quoted(path("expected")));
    // iconv writes no signature when the byte order is named in the encoding, so the two signature
    // bytes are put in front of its output.
    EXPECT_EQ("\xFF\xFE" + read_file(path("expected")), read_file(path("t16.txt")));
    EXPECT_EQ("fffe", run("xxd -p -l 2 " + shell_quoted(path("t16.txt"))).substr(0, 4));
    EXPECT_EQ(std::vector<std::string>{line("Text converting copy from %s to %s", text,
                                            path("t16.txt"))},
              ui.lines(5));
    // A converted file is new content and does not take the source's date: the source is dated
    // 2001, the target the time of the copy.
    EXPECT_NE(mtime(text), mtime(path("t16.txt")));
    EXPECT_EQ(1u, tally.kinds[SFolderOperationTally::text_recognitions].count);

    // Not text under the same plan: inspected, then copied as it is, with its date.
    ui.logged.clear();
    // Just the addresses change. The encodings and the tally carry over, which is why the
    // recognitions below go on counting from 1 to 2 and then 3.
    target.url = local(path("b2.bin"));
    source.url = local(binary);
    ASSERT_EQ(0, copy(source, target, file_meta(), absent(), &tally));
    EXPECT_EQ(read_file(binary), read_file(path("b2.bin")));
    EXPECT_EQ(mtime(binary), mtime(path("b2.bin")));
    EXPECT_EQ(std::vector<std::string>{line("Binary copy from %s to %s", binary, path("b2.bin"))},
              ui.lines(5));
    EXPECT_EQ(2u, tally.kinds[SFolderOperationTally::text_recognitions].count);

    // Recognitions not allowed: the candidate is copied binary without inspection.
    tally.kinds[SFolderOperationTally::text_recognitions].allowed = false;
    target.url = local(path("t8.txt"));
    source.url = local(text);
    ASSERT_EQ(0, copy(source, target, file_meta(), absent(), &tally));
    EXPECT_EQ(read_file(text), read_file(path("t8.txt")));
    EXPECT_EQ(3u, tally.kinds[SFolderOperationTally::text_recognitions].count);
}

TEST_F(ExtendedCopy, WholeFileTransfers)
{
    remote->add_file("/r/a", "remote bytes\n");
    // Remote to local: fetched beside the existing target, renamed over it, dated.
    write_file(path("local.txt"), "old content\n");
    ASSERT_EQ(0, copy(describe(remote->url("/r/a")), describe(local(path("local.txt"))),
                      file_meta(13), file_meta()));
    EXPECT_EQ("remote bytes\n", read_file(path("local.txt")));
    // The node's date is day 45000 on a scale where 1 January 1970 is day 25569, so the expected
    // time is 19431 days of 86400 seconds, or 1678838400.
    EXPECT_EQ(std::to_string((45000 - 25569) * 86400LL), mtime(path("local.txt")));
    ASSERT_EQ(1u, remote->gets.size());
    // The compared prefix is the folder plus the 12 characters of "/.local.txt."; what follows
    // varies. Since the fetch lands in the target's own folder, the rename stays within one file
    // system.
    EXPECT_EQ(root + "/.local.txt.", remote->gets[0].substr(0, root.size() + 12));
    EXPECT_TRUE(remote->puts.empty());
    EXPECT_EQ("", leftovers());

    // Local to remote: the source's own path is put.
    write_file(path("up.txt"), "uploaded\n");
    ASSERT_EQ(0, copy(describe(local(path("up.txt"))), describe(remote->url("/r/up")),
                      file_meta(9), absent()));
    ASSERT_EQ(1u, remote->puts.size());
    EXPECT_EQ(path("up.txt"), remote->puts[0]);
    EXPECT_EQ("uploaded\n", remote->nodes["/r/up"].data);

    // A put reported as successful whose target cannot be bound.
    remote->lose_put = true;
    // The put's outcome is 0 but no node was stored. The copy looks the target up after the put
    // and turns the missing file into 1003.
    EXPECT_EQ(1003, copy(describe(local(path("up.txt"))), describe(remote->url("/r/lost")),
                         file_meta(9), absent()));
    EXPECT_EQ("put reported as successful, but bind failed", description());
    remote->lose_put = false;

    // Remote to remote: through a temporary local copy, gone with the continuation.
    ZubSmartPtr<ZubContinuation> continuation;
    int code = 0;
    // The limit keeps a copy that never completes from hanging the test.
    for (int calls = 0; calls < 10; ++calls)
    {
        code = ZPVDDocumentOutputs::extended_file_copy_async(
            continuation, describe(remote->url("/r/a")), describe(other->url("/r/b")),
            file_meta(13), absent(), &ui, false, nullptr, dates);
        // Codes from 1000 up are failures; below that, an empty continuation is the sign that the
        // copy is complete.
        if (code >= 1000 || !continuation)
            break;
        // The transfers are not held, so their tasks are finished by the time the call returns and
        // the next call may follow at once.
        ASSERT_TRUE(ZubContinuation::tasks_finished(*continuation));
    }
    ASSERT_EQ(0, code);
    EXPECT_FALSE(continuation);
    EXPECT_EQ("remote bytes\n", other->nodes["/r/b"].data);
    // The first entry is the earlier fetch to local.txt, so this copy's fetch is at index 1.
    ASSERT_EQ(2u, remote->gets.size());
    ASSERT_EQ(1u, other->puts.size());
    EXPECT_EQ(remote->gets[1], other->puts[0]);
    EXPECT_FALSE(std::filesystem::exists(other->puts[0]));
}

TEST_F(ExtendedCopy, AFailingFetchLeavesTheTargetWhole)
{
    remote->add_file("/r/a", std::string(1000, 'x'));
    write_file(path("kept.txt"), "old content\n");
    remote->fail_get = true;
    // The fetch leaves 500 of the 1000 bytes in its local file before it fails, so a fetch
    // straight into the target would have destroyed the old content.
    EXPECT_EQ(1039, copy(describe(remote->url("/r/a")), describe(local(path("kept.txt"))),
                         file_meta(1000), file_meta()));
    EXPECT_EQ("old content\n", read_file(path("kept.txt")));
    EXPECT_EQ("", leftovers());
    // A new target takes a new file's default mode once the fetch succeeds.
    remote->fail_get = false;
    // The mask can be read only by setting it, so a value is set and the old one put back at once.
    // It belongs to the whole process.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    ASSERT_EQ(0, copy(describe(remote->url("/r/a")), describe(local(path("new.txt"))),
                      file_meta(1000), absent()));
    struct stat status;
    ASSERT_EQ(0, ::stat(path("new.txt").c_str(), &status));
    // With a mask of 022, for example, the expected mode is 0644.
    EXPECT_EQ(0666u & ~mask, status.st_mode & 0777u);
}

TEST_F(ExtendedCopy, ExistingTargetFolder)
{
    write_file(path("s.txt"), "s\n");
    std::filesystem::create_directory(path("folder"));
    SFileMetaData folder = file_meta();
    folder.is_folder = true;
    EXPECT_EQ(1007, copy(describe(local(path("s.txt"))), describe(local(path("folder"))),
                         file_meta(2), folder));
    EXPECT_EQ("overwriting folder not supported in extended_file_copy_async", description());
    SFolderOperationTally tally;
    // The same folder target does not fail a simulation: it is tallied as a creation with the
    // source's 2 bytes.
    EXPECT_EQ(0, copy(describe(local(path("s.txt"))), describe(local(path("folder"))),
                      file_meta(2), folder, &tally, true));
    EXPECT_EQ(1u, tally.kinds[SFolderOperationTally::file_creations].count);
    EXPECT_EQ(2u, tally.kinds[SFolderOperationTally::file_creations].bytes);
}

TEST_F(ExtendedCopy, TallyKindsRefusalsAndSimulation)
{
    write_file(path("s.txt"), "source\n");
    const double day = 45000.0, second = 1.0 / 86400;
    // With this method the tolerance is a particular difference, not an upper limit. A source 3600
    // seconds newer counts as equally old (kind 4), while one just 60 seconds newer is still newer
    // (kind 2).
    dates.method = date_comparison_fixed_diff;
    dates.tolerance = 3600;
    struct Case
    {
        const char* name;
        SFileMetaData source, target;
        int kind;
    } cases[] = {
        {"within tolerance", file_meta(7, day + 3600 * second), file_meta(5, day), 4},
        {"source newer", file_meta(7, day + 60 * second), file_meta(5, day), 2},
        {"target newer", file_meta(7, day), file_meta(5, day + 60 * second), 3},
        {"no dates", file_meta(7), file_meta(5), 5},
        {"absent target", file_meta(7, day), absent(), 1},
    };
    const std::string target = path("t.txt");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (bool simulate : {true, false})
        {
            SCOPED_TRACE(simulate);
            // The kind must come from the descriptions passed in, since the disk holds no target
            // even in the cases that describe one.
            std::filesystem::remove(target);
            ui.logged.clear();
            SFolderOperationTally tally;
            ZubSmartPtr<ZubContinuation> continuation;
            ASSERT_EQ(0, ZPVDDocumentOutputs::extended_file_copy_async(
                             continuation, describe(local(path("s.txt"))),
                             describe(local(target)), c.source, c.target, &ui, simulate, &tally,
                             dates));
            EXPECT_FALSE(continuation);
            for (int kind = 0; kind < SFolderOperationTally::kind_count; ++kind)
                EXPECT_EQ(kind == c.kind ? 1u : 0u, tally.kinds[kind].count) << kind;
            // The bytes are those of the source, 7, not the 5 of the described target.
            EXPECT_EQ(7u, tally.kinds[c.kind].bytes);
            EXPECT_EQ(std::vector<std::string>{line("Binary copy from %s to %s", path("s.txt"),
                                                    target)},
                      ui.lines(5));
            EXPECT_EQ(!simulate, std::filesystem::exists(target));

            // Refused: simulation counts without a line, a real copy fails untouched.
            ui.logged.clear();
            SFolderOperationTally refusing;
            refusing.kinds[c.kind].allowed = false;
            std::filesystem::remove(target);
            const int code = ZPVDDocumentOutputs::extended_file_copy_async(
                continuation, describe(local(path("s.txt"))), describe(local(target)), c.source,
                c.target, &ui, simulate, &refusing, dates);
            // A simulation goes on past a refusal and counts it, so the caller learns what would
            // be needed; a real copy stops with 1015 before counting.
            EXPECT_EQ(simulate ? 0 : 1015, code);
            EXPECT_EQ(simulate ? 1u : 0u, refusing.kinds[c.kind].count);
            EXPECT_TRUE(ui.lines(5).empty());
            EXPECT_FALSE(std::filesystem::exists(target));
            continuation.empty();
        }
    }

    // A conversion candidate in simulation: "Copy", kind 11 counted once.
    SSourceDescription converting = describe(local(target));
    // The saving encoding alone is enough, with no loading encoding on the source. Simulation does
    // not settle whether the file is text, hence the neutral wording of the line.
    converting.saving_encoding->encoding = ZubEnc::utf16_le;
    SFolderOperationTally tally;
    ui.logged.clear();
    ASSERT_EQ(0, copy(describe(local(path("s.txt"))), converting, file_meta(7), absent(), &tally,
                      true));
    EXPECT_EQ(std::vector<std::string>{line("Copy from %s to %s", path("s.txt"), target)},
              ui.lines(5));
    EXPECT_EQ(1u, tally.kinds[SFolderOperationTally::text_recognitions].count);
    EXPECT_EQ(1u, tally.kinds[SFolderOperationTally::file_creations].count);
    EXPECT_FALSE(std::filesystem::exists(target));
}

TEST_F(ExtendedCopy, ResumedCallByCallEndsAsTheSynchronousCopy)
{
    const std::string content = fixture("b.bin", false, 20000, 3);
    remote->add_file("/r/a", content);
    SSourceDescription target_a = describe(other->url("/r/x"));
    SSourceDescription target_b = describe(other->url("/r/y"));
    // A conversion candidate that is not text: inspected, then moved whole in several calls.
    target_a.saving_encoding->encoding = ZubEnc::utf16_le;
    target_b.saving_encoding->encoding = ZubEnc::utf16_le;
    SFolderOperationTally by_calls, synchronous;
    ZubSmartPtr<ZubContinuation> continuation;
    int calls = 0, code = 0;
    // The first call gets an empty continuation and starts the copy; later calls resume from what
    // it holds. The call limit guards against an endless copy.
    do
    {
        code = ZPVDDocumentOutputs::extended_file_copy_async(
            continuation, describe(remote->url("/r/a")), target_a, file_meta(20000), absent(),
            &ui, false, &by_calls, dates);
        ++calls;
    } while (code < 1000 && continuation && calls < 20);
    ASSERT_EQ(0, code);
    EXPECT_GT(calls, 2);
    // Saved before the log is cleared, because the synchronous copy writes to the same ui.
    const auto lines_by_calls = ui.lines(5);
    ui.logged.clear();
    ASSERT_EQ(0, copy(describe(remote->url("/r/a")), target_b, file_meta(20000), absent(),
                      &synchronous));
    EXPECT_EQ(content, other->nodes["/r/x"].data);
    EXPECT_EQ(content, other->nodes["/r/y"].data);
    for (int kind = 0; kind < SFolderOperationTally::kind_count; ++kind)
    {
        // Equal tallies show that a resumed call does not count again what an earlier call has
        // counted.
        EXPECT_EQ(synchronous.kinds[kind].count, by_calls.kinds[kind].count) << kind;
        EXPECT_EQ(synchronous.kinds[kind].bytes, by_calls.kinds[kind].bytes) << kind;
    }
    EXPECT_EQ(1u, by_calls.kinds[SFolderOperationTally::text_recognitions].count);
    ASSERT_EQ(1u, lines_by_calls.size());
    EXPECT_EQ(1u, ui.lines(5).size());
}

TEST_F(ExtendedCopy, FailuresLeaveTheContinuationAndItsReleaseCleansUp)
{
    // A stream copy failing part-way over an existing target: the old bytes stay, and the
    // release of the continuation leaves no sibling.
    const std::string source = fixture("big.bin", false, 100000, 4);
    write_file(path("old.bin"), "old bytes\n");
    // The stream breaks after 5000 of the 100000 bytes, when part of the copy has already been
    // written.
    IZPFileSystemDCFileStream::set_failure_after_bytes(5000);
    ZubSmartPtr<ZubContinuation> continuation;
    const int failed = ZPVDDocumentOutputs::extended_file_copy_async(
        continuation, describe(local(source)), describe(local(path("old.bin"))),
        file_meta(100000), file_meta(), &ui, false, nullptr, dates);
    EXPECT_GE(failed, 1000);
    EXPECT_TRUE(continuation);
    // After a failure the caller still owns the continuation. Releasing it is what removes the
    // hidden sibling, so the checks for remainders come afterwards.
    continuation.empty();
    IZPFileSystemDCFileStream::set_failure_after_bytes(-1);
    EXPECT_EQ("old bytes\n", read_file(path("old.bin")));
    EXPECT_EQ("", leftovers());

    // A failing put between two remote systems: the temporary copy lives until the release.
    remote->add_file("/r/a", "payload\n");
    other->fail_put = true;
    int code = 0;
    for (int calls = 0; calls < 10 && code < 1000; ++calls)
        code = ZPVDDocumentOutputs::extended_file_copy_async(
            continuation, describe(remote->url("/r/a")), describe(other->url("/r/b")),
            file_meta(8), absent(), &ui, false, nullptr, dates);
    EXPECT_EQ(1039, code);
    ASSERT_TRUE(continuation);
    ASSERT_EQ(1u, other->puts.size());
    // The temporary file belongs to the continuation, not to the failed call, so it is still there
    // until the release below.
    EXPECT_TRUE(std::filesystem::exists(other->puts[0]));
    continuation.empty();
    EXPECT_FALSE(std::filesystem::exists(other->puts[0]));

    // A cancelled wait: 1004, the target untouched and no sibling left.
    write_file(path("waited.txt"), "before\n");
    // The held fetch has already written its bytes to the local file it was given, yet never
    // reports its end, so the copy has to wait and the cancelled wait ends it with 1004.
    remote->hold = true;
    ui.cancel_waits = true;
    EXPECT_EQ(1004, copy(describe(remote->url("/r/a")), describe(local(path("waited.txt"))),
                         file_meta(8), file_meta()));
    EXPECT_EQ("before\n", read_file(path("waited.txt")));
    EXPECT_EQ("", leftovers());
    remote->last->set_task_finished();
}

TEST_F(ExtendedCopy, ContinuationClassAndProgressParts)
{
    // wxWidgets returns null for a class name it has no dynamic class information for, so this
    // checks that the continuation can be created by name.
    wxObject* made = wxCreateDynamicObject("ZPVDDEFCContinuation");
    ASSERT_NE(nullptr, made);
    ZubSmartPtr<ZubContinuation> held(dynamic_cast<ZPVDDEFCContinuation*>(made));
    ASSERT_TRUE(held);

    // Parts beyond the expected number make the weights equal again.
    ZPVDDEFCContinuation state;
    ZubSmartPtr<Zub::NoLockProgressList> list(new Zub::NoLockProgressList());
    state.progress_list = list.pointer();
    state.expected_parts = 1;
    list->weight = 1.0;
    ZubSmartPtr<Zub::NoLockProgress> a(new Zub::NoLockProgress(1000));
    ZubSmartPtr<Zub::NoLockProgress> b(new Zub::NoLockProgress(1000));
    a->set_value(100);
    b->set_value(300);
    state.add_progression(ZubSmartPtr<Zub::INoLockProgress>(a.pointer()));
    // An empty part is ignored and leaves the expected number at 1, so the list still shows 100.
    state.add_progression(ZubSmartPtr<Zub::INoLockProgress>());
    EXPECT_EQ(1u, state.expected_parts);
    EXPECT_EQ(100u, list->get_value());
    state.add_progression(ZubSmartPtr<Zub::INoLockProgress>(b.pointer()));
    EXPECT_EQ(2u, state.expected_parts);
    EXPECT_EQ(2, state.parts);
    // The second part raises the expected number to 2 and both weights become one half: 100 x 0.5
    // + 300 x 0.5 = 200. With the old weight of 1.0 kept, the sum would be 400.
    EXPECT_EQ(200u, list->get_value());

    // The byte progress of a source of unknown size spans 1024 x 2^32.
    write_file(path("u.txt"), "unknown size\n");
    ProgressUi progress_ui;
    ASSERT_EQ(0, copy(describe(local(path("u.txt"))), describe(local(path("v.txt"))), file_meta(),
                      absent(), nullptr, false, &progress_ui));
    auto* used = static_cast<Zub::NoLockProgressList*>(progress_ui.progress.pointer());
    ASSERT_EQ(1, used->parts.Count());
    // The cast comes before the shift because the result, 4398046511104, does not fit in 32 bits.
    EXPECT_EQ(std::uint64_t(1024) << 32, (*used->parts.Begin())->get_maximum());
}

TEST_F(ExtendedCopy, MissingOrUnusableSource)
{
    EXPECT_EQ(1023, copy(SSourceDescription(), describe(local(path("t"))), file_meta(), absent()));
    EXPECT_EQ(1064, copy(describe(local(path("none"))), describe(local(path("t"))), file_meta(),
                         absent()));
    std::filesystem::create_directory(path("d"));
    // The metadata does not mark the source as a folder, so the refusal comes from looking at the
    // source itself.
    EXPECT_EQ(1023, copy(describe(local(path("d"))), describe(local(path("t"))), file_meta(),
                         absent()));
    EXPECT_FALSE(std::filesystem::exists(path("t")));
}
} // namespace
