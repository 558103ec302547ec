// The local stream over get and put, on a fake file system that only moves whole files.
#include "pallwick/common/src/vfs/ZPVFSLocalStream.h"

#include "Zub/zublib/core/ZubDescriptiveError.h"
#include "Zub/zublib/core/ZubDummyRunnable.h"
#include "pallwick/common/src/vfs/local/FileSystemDataCollector.h"
#include "tests/pallwick/common/src/services/NQUserInterfaceFakes.h"
#include "tests/pallwick/common/src/vfs/ZPTestMemoryFileSystem.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

using namespace vindle_test;

namespace
{
// Drives ZPVFSLocalStream against an in-memory remote whose get writes a node's bytes to a local
// file and whose put reads a local file back into a node. Transfers are answered with an already
// finished runnable that carries a chosen code, and gets, puts and refreshes are counted, so the
// tests see when data moves as well as what moved. The fixture seeds "/d/f" with "remote" and
// opens streams through a helper that checks the result of `open`. A test sets `caps` before
// opening and `put_result` before the commit that should fail.
ZubSmartPtr<ZubRunnable> finished(int code)
{
    // Codes from 1000 up carry a text, which the destruction test later looks for in the log line.
    ZubError error = code >= 1000 ? ZubError(code, "remote failure") : ZubError(code);
    return ZubSmartPtr<ZubRunnable>(new ZubDummyRunnable(ZubDescriptiveError(error)));
}

class WholeFileSystem;

// Counts the listings asked of a folder.
class CountingItem : public MemoryItem
{
public:
    CountingItem(WholeFileSystem* fs, const std::string& path);
    void refresh_contents(const ZubDate&, NQUserInterface*, ZubSmartPtr<ZubRunnable>& runnable,
                          bool) override;

private:
    WholeFileSystem* m_whole;
};

// Whole files only (0x400, with 0x1 when writable); records gets, puts and cache signals.
class WholeFileSystem : public MemoryFileSystem
{
public:
    std::uint32_t get_capabilities() const override { return caps; }
    int get(const IZPDCVFSUrl& from, const CZUBFileName& local, NQUserInterface*,
            ZubSmartPtr<ZubRunnable>& runnable) override
    {
        // Counted before the lookup, so a fetch of a file that isn't there counts as well.
        ++gets;
        const std::string path = str8(from.get_path());
        if (!has(path))
        {
            // The failure travels in the runnable's completion state; the 0 returned below only
            // tells that the request was taken.
            runnable = finished(1064);
            return 0;
        }
        // The unnamed stream is destroyed at the end of this statement, so the bytes are in the
        // local file before the runnable reports success.
        std::ofstream(str8(local), std::ios::binary) << nodes[path].data;
        runnable = finished(0);
        return 0;
    }
    int put(const CZUBFileName& local, const IZPDCVFSUrl& to, NQUserInterface*,
            ZubSmartPtr<ZubRunnable>& runnable) override
    {
        ++puts;
        // A failing put returns before add_file, so the node keeps its former data and tests can
        // compare it.
        if (put_result >= 1000)
        {
            runnable = finished(put_result);
            return 0;
        }
        std::ifstream in(str8(local), std::ios::binary);
        std::ostringstream data;
        data << in.rdbuf();
        add_file(str8(to.get_path()), data.str());
        runnable = finished(0);
        return 0;
    }
    void signal_system_event(const IZPDCVFSUrl& url, bool merge,
                             const IZPDCFileSystemItem::SFileMetaData& record, bool create,
                             bool complete) override
    {
        // The vector keeps just the path and the record, so a signal with other flags has to fail
        // the running test here.
        EXPECT_TRUE(merge && create && !complete);
        signals.push_back({str8(url.get_path()), record});
    }
    ZubSmartPtr<IZPDCFileSystemItem> bind_url(const IZPDCVFSUrl& url) override
    {
        const std::string path = str8(url.get_path());
        // A path without a node gives a null item, which is what the helper passes to `open` for
        // "/d/new".
        if (!has(path))
            return ZubSmartPtr<IZPDCFileSystemItem>();
        return ZubSmartPtr<IZPDCFileSystemItem>(new CountingItem(this, path));
    }

    std::uint32_t caps = 0x401;
    int gets = 0, puts = 0, refreshes = 0, put_result = 0;
    std::vector<std::pair<std::string, IZPDCFileSystemItem::SFileMetaData>> signals;
};

CountingItem::CountingItem(WholeFileSystem* fs, const std::string& path)
    : MemoryItem(fs, path), m_whole(fs)
{
}

void CountingItem::refresh_contents(const ZubDate&, NQUserInterface*,
                                    ZubSmartPtr<ZubRunnable>& runnable, bool)
{
    ++m_whole->refreshes;
    runnable = finished(0);
}

class LoggingUI : public FakeUserInterface
{
public:
    void log_with_date(int level, const wxString& text, const wxString&, const wxDateTime&) override
    {
        lines.push_back({level, text.utf8_string()});
    }
    std::vector<std::pair<int, std::string>> lines;
};

struct LocalStreamTest : ::testing::Test
{
    LocalStreamTest()
    {
        IZPDCFileSystemPlugin::register_plugin(&fnCreateLocalFileSystemPlugin,
                                               &fnDestroyLocalFileSystemPlugin);
        fs = new WholeFileSystem();
        fs->add_folder("/d");
        fs->add_file("/d/f", "remote");
    }
    // `fs` is a member, so it is released only after this body has uninstalled the plug-ins.
    ~LocalStreamTest() override { IZPDCFileSystemPlugin::uninstall_all(); }

    // A stream on `path` opened in `mode`; `exists` as the caller would say.
    ZubSmartPtr<ZPVFSLocalStream> open(const std::string& path, int mode, int expected = 0,
                                       NQUserInterface* ui = nullptr)
    {
        ZubSmartPtr<ZPVFSLocalStream> stream(new ZPVFSLocalStream());
        const ZPUrlPtr url = fs->url(path);
        // A mismatch is reported without leaving the helper, so the caller gets the stream even
        // when `open` was refused.
        EXPECT_EQ(expected, stream->open(*url, fs->bind_url(*url), mode, ui, fs->has(path)));
        return stream;
    }
    static std::string read_all(ZPVFSLocalStream& stream)
    {
        std::string out;
        char buffer[64];
        std::uint64_t got = 0;
        // Ends at a zero-byte read or a failure alike: a read that fails half-way gives the text
        // so far, with no sign of the error.
        while (!stream.Read(buffer, sizeof buffer, &got).is_failure() && got > 0)
            out.append(buffer, got);
        return out;
    }

    ZubSmartPtr<WholeFileSystem> fs;
};

// Gives the thread's error description as it stands now; a ZubError built with a text replaces it,
// so call this right after the step under test.
std::string message()
{
    return str8(ZubError::get_thread_description().message);
}
} // namespace

TEST_F(LocalStreamTest, RefusesFileSystemsWithoutGetAndPutOrWriting)
{
    // Bit 0x400 is absent here, so even plain reading is refused.
    fs->caps = 0x201;
    open("/d/f", kRead | kOpenExisting, 1003);
    EXPECT_EQ("using ZPVFSLocalStream, on a filesystem without get/put (/d/f)", message());
    fs->caps = 0x400;
    // Two of these modes ask only for kRead, yet kOpenAlways may create the file and kAppend
    // changes it, so both count as writing.
    for (int mode : {kWrite | kCreateAlways, kRead | kOpenAlways, kRead | kAppend | kOpenExisting})
    {
        open("/d/f", mode, 1091);
        EXPECT_EQ("Write operations not supported on this file system (/d/f)", message()) << mode;
    }
    // The returned stream is a temporary that dies at the end of this line, so the put count below
    // covers its destruction too.
    open("/d/f", kRead | kOpenExisting, 0);
    EXPECT_EQ(0, fs->puts);
}

TEST_F(LocalStreamTest, ReadingFetchesOnOpenAndOpensTheCopyOnFirstUse)
{
    fs->caps = 0x400;
    ZubSmartPtr<ZPVFSLocalStream> stream = open("/d/f", kRead | kOpenExisting);
    EXPECT_EQ(1, fs->gets);
    EXPECT_FALSE(stream->is_copy_open());
    ZubSmartPtr<ZubRunnable> pending;
    stream->make_local(pending);
    EXPECT_TRUE(pending);
    EXPECT_TRUE(stream->IsSeekable());
    EXPECT_EQ(0, stream->Flush().code());
    EXPECT_EQ(6u, stream->Length());
    // Three calls have run since the copy was last seen closed; the test fixes that it is open by
    // now, not which of them opened it.
    EXPECT_TRUE(stream->is_copy_open());
    EXPECT_EQ("remote", read_all(*stream));
    // The path is taken while the URL lives, because dropping the stream below drops the URL and
    // the file with it.
    const std::string copy = str8(stream->get_local_url()->get_path());
    EXPECT_TRUE(std::filesystem::exists(copy));
    EXPECT_EQ(0, stream->Close().code());
    EXPECT_EQ(0, fs->puts);
    stream.empty();
    EXPECT_FALSE(std::filesystem::exists(copy)) << "the copy goes with its URL";

    // Closing without any read puts nothing either.
    stream = open("/d/f", kRead | kOpenExisting);
    EXPECT_EQ(0, stream->Close().code());
    EXPECT_EQ(0, fs->puts);
    EXPECT_TRUE(fs->signals.empty());
}

TEST_F(LocalStreamTest, CreatingTellsTheCacheAtOnceAndValidatePutsTheCopyBack)
{
    ZubSmartPtr<ZPVFSLocalStream> stream = open("/d/new", kWrite | kCreateAlways);
    // kCreateAlways replaces the whole content, so nothing is fetched.
    EXPECT_EQ(0, fs->gets);
    EXPECT_TRUE(stream->is_copy_open());
    ASSERT_EQ(1u, fs->signals.size());
    // The signal goes to the parent folder, and the record names the file relative to it: "new",
    // not "/d/new".
    EXPECT_EQ("/d", fs->signals[0].first);
    const auto& created = fs->signals[0].second;
    EXPECT_EQ(0x18Bu, created.flags);
    EXPECT_EQ("new", str8(created.path));
    EXPECT_FALSE(created.deleted);
    EXPECT_EQ(0.0, created.size);

    EXPECT_EQ(0, stream->Write("new data", 8, nullptr).code());
    const ZubDate before = ZubDate::now();
    EXPECT_EQ(0, stream->Validate().code());
    EXPECT_EQ(1, fs->puts);
    EXPECT_EQ("new data", fs->nodes["/d/new"].data);
    ASSERT_EQ(2u, fs->signals.size());
    EXPECT_EQ(8.0, fs->signals[1].second.size);
    // Both dates pass through double, so a slack of 1e-6 keeps rounding from failing the
    // comparison.
    EXPECT_GE(fs->signals[1].second.modification_date.to_double() + 1e-6, before.to_double());
    ZubSmartPtr<ZubRunnable> again;
    // Validate has already committed and closed the stream, so this call succeeds with no runnable
    // and no second put.
    EXPECT_EQ(0, stream->close_async(again));
    EXPECT_FALSE(again) << "closed once";
    EXPECT_EQ(1, fs->puts);
}

TEST_F(LocalStreamTest, AbortAndFailedPutsRefreshTheParentListing)
{
    ZubSmartPtr<ZPVFSLocalStream> stream = open("/d/f", kWrite | kCreateAlways);
    EXPECT_EQ(0, stream->Write("lost", 4, nullptr).code());
    EXPECT_EQ(1004, stream->Abort().code());
    EXPECT_EQ(0, fs->puts);
    // Opening had already signalled an empty file, so after an abort the parent's listing has to
    // be read again to show the remote's real state.
    EXPECT_EQ(1, fs->refreshes);
    EXPECT_EQ("remote", fs->nodes["/d/f"].data);

    fs->put_result = 1005;
    stream = open("/d/f", kWrite | kCreateAlways);
    EXPECT_EQ(0, stream->Write("x", 1, nullptr).code());
    // Taken after `open`, whose creation signal is thus included; the later comparison sees only
    // what the commit adds.
    const std::size_t signals = fs->signals.size();
    ZubSmartPtr<ZubRunnable> closing;
    // Starting the close succeeds; the put's 1005 is found in the runnable's completion state.
    EXPECT_EQ(0, stream->close_async(closing));
    ASSERT_TRUE(closing);
    EXPECT_TRUE(closing->is_task_finished());
    EXPECT_EQ(1005, closing->get_completion_state().code());
    // One refresh came from the abort above, the second from this failed put.
    EXPECT_EQ(2, fs->refreshes);
    EXPECT_EQ(signals, fs->signals.size()) << "no new size after a failed put";
}

TEST_F(LocalStreamTest, MissingRemoteFilesAndFailedFetches)
{
    // kOpenAlways: the fetch fails with 1064 and an empty file takes its place.
    ZubSmartPtr<ZPVFSLocalStream> stream(new ZPVFSLocalStream());
    const ZPUrlPtr url = fs->url("/d/missing");
    // Called directly because the helper would pass false for a path without a node. With true the
    // stream tries the fetch and meets 1064.
    ASSERT_EQ(0, stream->open(*url, ZubSmartPtr<IZPDCFileSystemItem>(), kReadWrite | kOpenAlways,
                              nullptr, true));
    EXPECT_EQ(1, fs->gets);
    EXPECT_EQ(0u, stream->Length());
    EXPECT_EQ(0, stream->Write("made", 4, nullptr).code());
    EXPECT_EQ(0, stream->Validate().code());
    EXPECT_EQ("made", fs->nodes["/d/missing"].data);

    // Without kOpenAlways every access reports the failed fetch.
    stream = open("/d/absent", kRead | kOpenExisting);
    char c;
    EXPECT_EQ(1064, stream->Read(&c, 1, nullptr).code());
    EXPECT_EQ(1064, stream->Seek(0, CFileSeekFromStart, nullptr).code());
    // Length returns a size and has no room for an error code, so the failed fetch comes out as an
    // exception.
    int thrown = 0;
    try
    {
        (void)stream->Length();
    }
    catch (const ZubError& error)
    {
        thrown = error.code();
    }
    EXPECT_EQ(1064, thrown);
    EXPECT_EQ(0, stream->Close().code());
}

TEST_F(LocalStreamTest, AppendWritesAtTheEndOfTheFetchedCopy)
{
    ZubSmartPtr<ZPVFSLocalStream> stream = open("/d/f", kWrite | kAppend | kOpenExisting);
    EXPECT_EQ(0, stream->Write("+1", 2, nullptr).code());
    // The seek succeeds but doesn't move the next write: "+2" still lands after "remote+1".
    EXPECT_EQ(0, stream->Seek(0, CFileSeekFromStart, nullptr).code());
    EXPECT_EQ(0, stream->Write("+2", 2, nullptr).code());
    EXPECT_EQ(0, stream->Close().code());
    EXPECT_EQ("remote+1+2", fs->nodes["/d/f"].data);
}

TEST_F(LocalStreamTest, DestructionCommitsAndLogsAFailedPut)
{
    LoggingUI ui;
    {
        ZubSmartPtr<ZPVFSLocalStream> stream = open("/d/f", kWrite | kCreateAlways, 0, &ui);
        EXPECT_EQ(0, stream->Write("kept", 4, nullptr).code());
    }
    EXPECT_EQ("kept", fs->nodes["/d/f"].data);
    EXPECT_TRUE(ui.lines.empty());

    fs->put_result = 1005;
    ZubError::clear_thread_description();
    (void)ZubError(1234, "caller's own");
    {
        ZubSmartPtr<ZPVFSLocalStream> stream = open("/d/f", kWrite | kCreateAlways, 0, &ui);
        // Written before the caller's own error is set again, so that the destructor is the last
        // thing able to disturb that description.
        EXPECT_EQ(0, stream->Write("gone", 4, nullptr).code());
        (void)ZubError(1234, "caller's own");
    }
    // A destructor can't return the error, so it reaches the user interface as a single log line.
    ASSERT_EQ(1u, ui.lines.size());
    EXPECT_EQ(1, ui.lines[0].first);
    EXPECT_NE(std::string::npos, ui.lines[0].second.find("remote failure")) << ui.lines[0].second;
    EXPECT_EQ("caller's own", message());
    EXPECT_EQ("kept", fs->nodes["/d/f"].data);

    // kAutoAbort: destruction discards.
    fs->put_result = 0;
    {
        // `put_result` is back at 0, so a put made by mistake would succeed and turn "kept" into
        // "no"; with 1005 still set it would go unnoticed.
        ZubSmartPtr<ZPVFSLocalStream> stream = open("/d/f", kWrite | kCreateAlways | kAutoAbort);
        EXPECT_EQ(0, stream->Write("no", 2, nullptr).code());
    }
    EXPECT_EQ("kept", fs->nodes["/d/f"].data);
}
