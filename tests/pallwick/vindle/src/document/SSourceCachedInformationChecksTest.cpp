// Questions asked of a source's cache (recognition, change on disk, the folder test asked
// once) and the local copies of non-local sources, over local files changed with touch and
// truncate and over a fake remote file system.
#include "Zub/zublib/core/ZubByteStream.h"
#include "Zub/zublib/text/ZubMimeRecognizer.h"
#include "pallwick/common/src/vfs/IZPDCFileSystem.h"
#include "pallwick/common/src/vfs/IZPDCFileSystemPlugin.h"
#include "pallwick/common/src/vfs/local/FileSystemDataCollector.h"
#include "pallwick/vindle/src/document/SSourceCachedInformation.h"
#include "pallwick/vindle/src/document/SSourceDescription.h"
#include "pallwick/vindle/src/document/ZPProcessedFilters.h"
#include "tests/pallwick/common/src/config/ConfigTestSupport.h"
#include "tests/pallwick/common/src/services/NQUserInterfaceFakes.h"
#include "tests/support/TempFile.h"
#include "tests/support/TestProcess.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <vector>

using namespace vindle_test;

namespace
{
// Registers the local file system for a test.
struct SSourceCachedInformationLocalFiles : testing::Test
{
    TempDir dir;
    FakeUserInterface ui;
    SSourceCachedInformationLocalFiles()
    {
        // Source's path constructor builds its URL through the plugin registry, so the local
        // plugin must be registered before a test body runs.
        IZPDCFileSystemPlugin::register_plugin(&fnCreateLocalFileSystemPlugin,
                                               &fnDestroyLocalFileSystemPlugin);
    }
    // The registry outlives the fixture, so the destructor empties it; otherwise the local plugin
    // would still be registered when the next test starts.
    ~SSourceCachedInformationLocalFiles() override { IZPDCFileSystemPlugin::uninstall_all(); }
    // Returns the path as well as writing the file, so that one call can feed a Source, a shell
    // command or a comparison with the hints.
    std::string file(const std::string& name, const std::string& content)
    {
        write_file(dir.file(name), content);
        return dir.file(name);
    }
};

// A source over a description it owns.
struct Source
{
    // Declared before the cache that points at it, so it is constructed first and destroyed last.
    SSourceDescription description;
    SSourceCachedInformation cache;
    explicit Source(const ZPUrlPtr& url)
    {
        description.url = url;
        // A plain pointer to this object's own member. A Source must therefore stay where it was
        // constructed, which is why fetch takes pointers to Source objects rather than copies.
        cache.description = &description;
    }
    explicit Source(const std::string& path) : Source(IZPDCFileSystemPlugin::make_url(u8(path))) {}
};

// Records what it was asked and answers as set.
class RecordingRecognizer : public ZubMime::Recognizer
{
public:
    // Mutable because the recognise methods are const but still have to log their calls. Each
    // entry is "name " plus the path or "content " plus the first bytes, so order and kind can be
    // compared in one go.
    mutable std::vector<std::string> asked;
    mutable ZubMime::SHints hints;
    // Codes returned by the two questions. 0 is success; a non-zero content_code makes the cache
    // turn to the name, and a non-zero name_code makes it refuse.
    int content_code = 0;
    int name_code = 0;
    EConfidence answer = Probable;
    bool throws = false;

    // The call and its hints are recorded before the throw, so a throwing recogniser still shows
    // that it was asked. The confidence is left unset in that case.
    int recognize_name(const CZUBFileName& name, const ZubMime::SHints& given,
                       EConfidence& confidence, ZubDescStr&) const override
    {
        asked.push_back("name " + str(name));
        hints = given;
        if (throws)
            throw ZubError(1003);
        confidence = answer;
        return name_code;
    }
    int recognize_content(ZubByteStream& stream, const ZubMime::SHints& given,
                          EConfidence& confidence, ZubDescStr&) const override
    {
        // Three bytes go into a zeroed buffer of four, so the last byte stays as terminator:
        // "<r/>" is logged as "<r/". A failed read is logged as "?".
        char first[4] = {};
        const bool read = stream.read(0, first, 3);
        asked.push_back(std::string("content ") + (read ? first : "?"));
        hints = given;
        confidence = answer;
        return content_code;
    }
};
} // namespace

TEST_F(SSourceCachedInformationLocalFiles, ModifiedOnDisk)
{
    const std::string path = file("f.txt", "hello\n");
    // Pins the modification date to a known value, so that a later step can change the size and
    // put exactly this date back.
    run("touch -d '2020-01-02 03:04:05' " + shell_quoted(path));
    Source source(path);
    const ZubSmartPtr<IZPDCFileSystemItem> item = IZPDCVFSUrl::bind(*source.description.url);
    ASSERT_TRUE(item);
    // Records the baseline that the later questions are compared with: the pinned date and 6
    // bytes.
    source.cache.update_file_metadata(item.pointer(), &ui);
    // Checks that the question itself succeeded and returns only its answer. The answer starts as
    // false, so a true result must have been written by the call.
    const auto modified = [&](bool look, bool skip)
    {
        bool answer = false;
        EXPECT_EQ(0, source.cache.is_modified_on_disk(look, skip, &ui, answer).code());
        return answer;
    };
    EXPECT_FALSE(modified(true, true));  // skipped
    EXPECT_TRUE(modified(false, false)); // not looked at: modified
    EXPECT_FALSE(modified(true, false)); // unchanged

    // Another size at the same date, then another date at the same size.
    run("truncate -s 3 " + shell_quoted(path) + " && touch -d '2020-01-02 03:04:05' " +
        shell_quoted(path));
    EXPECT_TRUE(modified(true, false));
    // Dropping the flag takes the size out of the comparison. The file has 3 bytes against the
    // recorded 6, yet the answer turns to unchanged because the dates agree.
    source.cache.metadata.flags &= ~IZPDCFileSystemItem::SFileMetaData::present_size;
    EXPECT_FALSE(modified(true, false)); // the record has no size: the date decides
    run("touch -d '2021-01-02 03:04:05' " + shell_quoted(path));
    EXPECT_TRUE(modified(true, false));
    source.cache.metadata.flags = 0;
    EXPECT_FALSE(modified(true, false)); // nothing recorded to compare

    // The record is still empty here, so the answer true comes from the missing file alone and not
    // from a comparison.
    std::filesystem::remove(path);
    EXPECT_TRUE(modified(true, false)); // gone

    // Without a URL there is nothing that could have changed. The same arguments gave true for a
    // source with a URL, so the null URL has to be handled first; the answer starts as true to
    // show that it is overwritten.
    Source without(ZPUrlPtr{});
    bool answer = true;
    EXPECT_EQ(0, without.cache.is_modified_on_disk(false, false, &ui, answer).code());
    EXPECT_FALSE(answer);
}

TEST_F(SSourceCachedInformationLocalFiles, RecognizesContent)
{
    Source source(file("page.xml", "<r/>"));
    // Set only so that the same number can be looked for in the hints, which shows that they are
    // filled from the description.
    source.description.loading_encoding->encoding = 1252;
    RecordingRecognizer recognizer;

    // Without a stream the name decides; the hints carry the path and the encoding.
    EXPECT_TRUE(source.cache.recognizes_content(recognizer, false));
    EXPECT_EQ(dir.file("page.xml"), str(recognizer.hints.name));
    EXPECT_EQ(1252u, recognizer.hints.encoding);

    ZubSmartPtr<IZPDCFileStream> stream;
    // The opened stream also stays in the cache, and that is what switches the next question from
    // the name to the content.
    ASSERT_EQ(
        0, source.cache.open_url_stream(source.description.url, stream, nullptr, &ui, nullptr, 545)
               .code());
    // Moves the stream's position to 2. A recogniser reading on from there would get "/>", so the
    // "<r/" expected below proves that the content is read from the start.
    char skipped[2];
    ASSERT_EQ(0, stream->Read(skipped, 2).code()); // read again from offset 0
    // Drops the entry left by the question asked before the stream was opened; the exact list
    // below has room for two calls only.
    recognizer.asked.clear();
    EXPECT_TRUE(source.cache.recognizes_content(recognizer, false));
    // The second argument asks by name even though a stream is open. The recogniser learns of it
    // through the name_only hint.
    EXPECT_TRUE(source.cache.recognizes_content(recognizer, true));
    EXPECT_EQ((std::vector<std::string>{"content <r/", "name " + dir.file("page.xml")}),
              recognizer.asked);
    EXPECT_TRUE(recognizer.hints.name_only);

    // A recogniser that does not read content is asked by name.
    recognizer.asked.clear();
    // The content question now fails with 1091, so one call to the cache produces two entries, the
    // content first and then the name.
    recognizer.content_code = 1091;
    EXPECT_TRUE(source.cache.recognizes_content(recognizer, false));
    EXPECT_EQ(2u, recognizer.asked.size());

    // The converted URL names the source.
    source.cache.converted_url = IZPDCFileSystemPlugin::make_url(u8(file("page.txt", "x")));
    // Gives up the stream opened for page.xml, so the next question goes by name, and the name is
    // now that of the converted file.
    source.cache.release_stream();
    EXPECT_TRUE(source.cache.recognizes_content(recognizer, false));
    EXPECT_EQ(dir.file("page.txt"), str(recognizer.hints.name));

    struct Refusal
    {
        const char* what;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*set)(RecordingRecognizer&);
    };
    const Refusal refusals[] = {
        {"not recognised",
         [](RecordingRecognizer& r) { r.answer = ZubMime::Recognizer::NotRecognized; }},
        {"a failure", [](RecordingRecognizer& r) { r.name_code = 1040; }},
        {"thrown", [](RecordingRecognizer& r) { r.throws = true; }},
    };
    for (const Refusal& refusal : refusals)
    {
        // A fresh recogniser for each row keeps one refusal from leaking into the next. The stream
        // was released above, so the question goes by name, the only path on which name_code and
        // throws have an effect.
        RecordingRecognizer refusing;
        refusal.set(refusing);
        // The thrown error must end inside recognizes_content and come out as a plain false, like
        // the other two refusals.
        EXPECT_FALSE(source.cache.recognizes_content(refusing, false)) << refusal.what;
    }
}

namespace
{
// FakeUrl keeps a pointer to the file system and the file system creates FakeUrl objects, so one
// of them has to be declared ahead. The two FakeUrl methods that need the full class are defined
// after it.
class FakeFileSystem;

// A URL of the fake file system: its path and capabilities.
class FakeUrl : public IZPDCVFSUrl
{
public:
    // Stores a plain pointer and takes no reference. The tests declare the file system before
    // their sources, so it is destroyed after them.
    FakeUrl(FakeFileSystem* fs, const std::string& path) : m_fs(fs), m_path(path) {}
    ZubDescStr get_long_path() const override { return u8("fake://" + m_path); }
    CZUBFileName get_path() const override { return u8(m_path); }
    CZUBFileName get_browser_path() const override { return get_long_path(); }
    ZubSmartPtr<IZPDCFileSystem> get_file_system() const override;
    std::uint32_t get_capabilities() const override;
    // A URL of another class makes the cast null and compares unequal. Only the path counts, not
    // the file system it belongs to.
    bool compare_values(const IZPDCVFSUrl& other) const override
    {
        const auto* fake = dynamic_cast<const FakeUrl*>(&other);
        return fake && fake->m_path == m_path;
    }
    bool contains(const IZPDCVFSUrl&, bool) const override { return false; }
    // Equal paths have equal lengths, so this agrees with compare_values. Different paths may
    // collide: "/srv/a.txt" and "/srv/b.txt" both give 10.
    unsigned hash() const override { return unsigned(m_path.size()); }
    ZPUrlPtr clone() const override { return ZPUrlPtr(new FakeUrl(m_fs, m_path)); }
    int save_to_xml(XmlSerializer&, const ZubDescStr&, Element, int) const override { return 0; }
    int load_from_xml(XmlSerializer&, const ZubDescStr&, Element) override { return 0; }

private:
    FakeFileSystem* m_fs;
    std::string m_path;
};

// An item that is a folder or a file, as its file system says.
class FakeItem : public IZPDCFileSystemItem
{
public:
    FakeItem(ZPUrlPtr url, bool folder) : m_url(std::move(url)), m_folder(folder) {}
    SFileMetaData get_metadata(std::uint32_t, bool, NQUserInterface*) override { return {}; }
    ZPUrlPtr get_url() const override { return m_url; }
    // The answer is fixed when the item is created. Changing the file system's folder flag later
    // affects only items bound after that, which FolderTestIsAskedOnce relies on.
    int is_object_folder() const override { return m_folder ? 1 : 0; }
    int change_access_rights(std::uint32_t, std::uint32_t, CZUBIODesc::Breaker*) override
    {
        return 1091;
    }
    int remove(bool, SNQUserSettings&, int, NQUserInterface*) override { return 1091; }

private:
    ZPUrlPtr m_url;
    bool m_folder;
};

// A runnable that never ends by itself.
class PendingRunnable final : public ZubWatchableForwarder<ZubCountedRunnable<ZubRunnable>>
{
public:
    // Asking to be run again each time means that a wait on this runnable can end only from
    // outside, by cancellation or by an error of the wait itself.
    void run(bool, bool& again, ZubRunnableBreaker*) override { again = true; }
};

// A file system that is not local: whole-file transfer or none, a get that copies at once
// or stays pending, and a count of bindings.
class FakeFileSystem : public IZPDCFileSystem
{
public:
    // With this value sources are fetched by get; FetchesNonLocalSources sets it to 0 to take
    // whole-file transfer away.
    std::uint32_t capabilities = 0x400;
    bool pending = false;
    bool folder = false;
    int binds = 0;
    // The local target path of each get, pending ones included, so its size is the number of
    // transfers started.
    std::vector<std::string> gets;

    ZPUrlPtr url(const std::string& path) { return ZPUrlPtr(new FakeUrl(this, path)); }

    int append_path(const IZPDCVFSUrl&, const ZubDescStr&, ZPUrlPtr&) override { return 1091; }
    // Binding succeeds for any path, so this file system has no missing items. The item gets its
    // own clone of the URL.
    ZubSmartPtr<IZPDCFileSystemItem> bind_url(const IZPDCVFSUrl& url) override
    {
        ++binds;
        return ZubSmartPtr<IZPDCFileSystemItem>(new FakeItem(url.clone(), folder));
    }
    ZubSmartPtr<IZPDCFileSystemItem> create_file(const IZPDCVFSUrl&, int, bool, NQUserInterface*,
                                                 ZubSmartPtr<IZPDCFileStream>&,
                                                 const IZPDCVFSUrl*) override
    {
        // The return value is an item and leaves no room for a code, so the unsupported operation
        // is reported by throwing.
        throw ZubError(1091);
    }
    ZubSmartPtr<IZPDCFileSystemItem> create_folder(const IZPDCVFSUrl&, int, bool,
                                                   NQUserInterface*) override
    {
        throw ZubError(1091);
    }
    using IZPDCFileSystem::create_folder;
    ZubSmartPtr<IZPDCFileSystemPlugin> plugin() override { return {}; }
    std::uint32_t get_capabilities() const override { return capabilities; }
    int get_changeable_access_rights(const IZPDCVFSUrl&, std::uint32_t& rights) const override
    {
        rights = 0;
        return 0;
    }
    // Returns 0 in both modes. The caller tells them apart by the runnable: set means the transfer
    // still has to be waited for, untouched means the local file is already written. The target is
    // logged first, so a transfer that never finishes is counted too.
    int get(const IZPDCVFSUrl& from, const CZUBFileName& local, NQUserInterface*,
            ZubSmartPtr<ZubRunnable>& runnable) override
    {
        gets.push_back(str(local));
        if (pending)
        {
            runnable = new PendingRunnable;
            return 0;
        }
        std::ofstream(str(local)) << "content of " << str(from.get_path());
        return 0;
    }
};

ZubSmartPtr<IZPDCFileSystem> FakeUrl::get_file_system() const
{
    return ZubSmartPtr<IZPDCFileSystem>(m_fs);
}

// Reads the file system's current value instead of a copy, so a test can change the capabilities
// after its sources were created.
std::uint32_t FakeUrl::get_capabilities() const
{
    return m_fs->get_capabilities();
}

// A user interface whose waits are cancelled at once.
class CancellingUserInterface : public FakeUserInterface
{
public:
    // False is the answer that cancels a wait; with a PendingRunnable the fetch then ends with
    // 1004.
    bool vrb_yield() override { return false; }
};

// A null Source becomes a null cache entry, so that gaps in the list can be tested. The selection
// holds one byte per source, in the same order, and must be at least as long as the list; a null
// selection fetches all of them.
int fetch(std::vector<Source*> sources, NQUserInterface* ui,
          const std::vector<std::uint8_t>* selection = nullptr)
{
    std::vector<SSourceCachedInformation*> caches;
    for (Source* s : sources)
        caches.push_back(s ? &s->cache : nullptr);
    return fnFetchSourcesLocally(caches.data(), std::uint32_t(caches.size()), ui,
                                 selection ? selection->data() : nullptr);
}

// An error without a description yields an empty text, so a comparison fails instead of
// dereferencing null.
std::string message_of(const ZubDescriptiveError& error)
{
    return error.description() ? str(error.description()->message) : "";
}
} // namespace

TEST_F(SSourceCachedInformationLocalFiles, FetchesNonLocalSources)
{
    ZubSmartPtr<FakeFileSystem> remote(new FakeFileSystem);
    Source first(remote->url("/srv/a b.txt")), second(remote->url("/srv/c.txt"));
    Source local(file("local.txt", "x"));
    ASSERT_EQ(0, fetch({&first, nullptr, &local, &second}, &ui));
    ASSERT_TRUE(first.cache.local_copy_url);
    EXPECT_EQ(0, first.cache.load_error.code());
    const std::string copy = str(first.cache.local_copy_url->get_path());
    EXPECT_EQ("content of /srv/a b.txt", read_file(copy));
    EXPECT_NE(std::string::npos, copy.find("a b.txt")) << copy; // the remote name as suffix
    EXPECT_TRUE(second.cache.local_copy_url);
    EXPECT_FALSE(local.cache.local_copy_url); // a local file needs nothing
    // Four entries lead to two transfers: the null entry and the local file start none.
    EXPECT_EQ(2u, remote->gets.size());

    // A source with its local copy, or left out of the selection, is not fetched again.
    Source third(remote->url("/srv/d.txt"));
    // Each source is held back for a different reason: the first is selected but has its copy, the
    // third has no copy but is not selected. The count therefore stays at 2.
    const std::vector<std::uint8_t> selection = {1, 0};
    ASSERT_EQ(0, fetch({&first, &third}, &ui, &selection));
    EXPECT_EQ(2u, remote->gets.size());
    EXPECT_FALSE(third.cache.local_copy_url);

    // Without whole-file transfer the data cannot be reached.
    remote->capabilities = 0;
    // The failure belongs to one source, so it is kept in that source's load_error while the call
    // as a whole still returns 0.
    ASSERT_EQ(0, fetch({&third}, &ui));
    EXPECT_EQ(1091, third.cache.load_error.code());
    EXPECT_EQ("This file system does not support get command and is not local, data inaccessible",
              message_of(third.cache.load_error));
    EXPECT_FALSE(third.cache.local_copy_url);
}

TEST_F(SSourceCachedInformationLocalFiles, CancelledFetchStopsEveryWait)
{
    ZubSmartPtr<FakeFileSystem> remote(new FakeFileSystem);
    remote->pending = true;
    Source first(remote->url("/srv/a.txt")), second(remote->url("/srv/b.txt"));
    CancellingUserInterface cancelling;
    // Unlike the failure of a single source, cancellation is also the result of the whole call.
    EXPECT_EQ(1004, fetch({&first, &second}, &cancelling));
    EXPECT_EQ(1004, first.cache.load_error.code());
    EXPECT_EQ(1004, second.cache.load_error.code());
    EXPECT_EQ(2u, remote->gets.size()); // both started before the waits

    // Without a user interface a wait cannot block: the copy records 1033.
    Source third(remote->url("/srv/c.txt"));
    EXPECT_EQ(0, fetch({&third}, nullptr));
    EXPECT_EQ(1033, third.cache.load_error.code());
}

TEST(SSourceCachedInformationChecks, FolderTestIsAskedOnce)
{
    // The source lives on the fake file system, so this test needs neither the fixture nor the
    // local plugin.
    ZubSmartPtr<FakeFileSystem> fs(new FakeFileSystem);
    fs->folder = true;
    Source source(fs->url("/srv/tree"));
    bool folder = false;
    ASSERT_EQ(0, source.cache.check_is_folder(folder, nullptr).code());
    EXPECT_TRUE(folder);
    // From here the file system and the cached answer disagree, which makes it visible where the
    // next answer comes from. The bind count of 1 confirms that the item was not looked up again.
    fs->folder = false;
    ASSERT_EQ(0, source.cache.check_is_folder(folder, nullptr).code());
    EXPECT_TRUE(folder); // answered from the cache
    EXPECT_EQ(1, fs->binds);
    source.cache.clear_folder_check();
    ASSERT_EQ(0, source.cache.check_is_folder(folder, nullptr).code());
    EXPECT_FALSE(folder);
    EXPECT_EQ(2, fs->binds);

    // A folder source is never converted.
    fs->folder = true;
    // The cached answer is "no folder" from the step above. Without clearing it the conversion
    // check would not see the changed flag.
    source.cache.clear_folder_check();
    // Starts as true so that the false below must have been written by the call.
    bool process = true;
    ASSERT_EQ(0, fnNeedsConversion(source.cache, {}, nullptr, process));
    EXPECT_FALSE(process);
}
