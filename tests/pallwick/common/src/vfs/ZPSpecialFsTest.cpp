// The special file system: "memory://" texts, special URLs, standard streams (real
// descriptors redirected for the test), memory files and their registry.
#include "Zub/zublin/platform/ZubFileSystem.h"
#include "pallwick/common/src/usersettings/SNQUserSettings.h"
#include "pallwick/common/src/vfs/IZPFileSystemDCUrl.h"
#include "pallwick/common/src/vfs/ZPMemoryFileStream.h"
#include "pallwick/common/src/vfs/ZPSpecialFsPlugin.h"
#include "pallwick/common/src/vfs/local/FileSystemDataCollector.h"
#include "tests/pallwick/common/src/services/NQUserInterfaceFakes.h"
#include "tests/pallwick/common/src/vfs/ZPTestMemoryFileSystem.h"
#include "tests/support/TempFile.h"
#include "tests/support/TestProcess.h"

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace vindle_test;
using Stream = ZubSmartPtr<IZPDCFileStream>;

namespace
{
// The local plug-in first and the special one last, as the application registers them.
struct SpecialRegistry
{
    // Both plug-ins are needed, since some tests check which of the two makes a URL from a given
    // text.
    SpecialRegistry()
    {
        IZPDCFileSystemPlugin::register_plugin(&fnCreateLocalFileSystemPlugin,
                                               &fnDestroyLocalFileSystemPlugin);
        IZPDCFileSystemPlugin::register_plugin(&fnSpecialFsPluginFactory,
                                               &fnDestroySpecialFsPlugin);
    }
    // Takes the plug-ins away again, so that a later registry can start anew. The standard input
    // test relies on this when it sets up several in turn.
    ~SpecialRegistry() { IZPDCFileSystemPlugin::uninstall_all(); }
    ZPSpecialFsPlugin& fs() { return fnGetSpecialFsPlugin(); }
};

// The text belongs to the thread's latest error, so it has to be read before another call sets or
// clears it.
std::string message()
{
    return str8(ZubError::get_thread_description().message);
}

ZPUrlPtr url_of(const char* text, std::uint32_t flags = 0)
{
    return IZPDCFileSystemPlugin::make_url(u8s(text), IZPDCVFSUrl::SFlags(flags));
}

// The code thrown by `action` (0 when nothing is thrown); the pending message in `text`.
int thrown(const std::function<void()>& action, std::string* text = nullptr)
{
    // An earlier text must not be taken for the one of this action, so it is cleared first. When
    // nothing is thrown `text` stays as the caller set it, and exceptions of other types pass
    // through.
    ZubError::clear_thread_description();
    try
    {
        action();
    }
    catch (const ZubError& error)
    {
        if (text)
            *text = message();
        return error.code();
    }
    return 0;
}

// Goes through the plug-in's create_file, while open() below goes through the item bound to the
// URL, so the tests use both ways in.
Stream create(const ZPUrlPtr& url, int mode)
{
    Stream stream;
    (void)url->get_file_system()->create_file(*url, mode, false, nullptr, stream, nullptr);
    return stream;
}

Stream open(const ZPUrlPtr& url, int mode)
{
    return IZPDCVFSUrl::bind(*url)->get_file_interface()->open(mode, nullptr, nullptr);
}

// Reads from the current position, not from the start, in pieces of 64 bytes. The end of the data
// and a read error both end the loop, and what was read so far is returned.
std::string read_all(IZPDCFileStream& stream)
{
    std::string out;
    char buffer[64];
    std::uint64_t got = 0;
    while (!stream.Read(buffer, sizeof buffer, &got).is_failure() && got > 0)
        out.append(buffer, got);
    return out;
}

// Puts `fd` in place of descriptor `target` for the scope (-1: closes `target`).
class Redirect
{
public:
    // The old descriptor is duplicated before dup2 or close can end it.
    Redirect(int target, int fd) : m_target(target), m_saved(dup(target))
    {
        // Text that printf has buffered for the real output would otherwise be written into the
        // redirected one later.
        if (target == 1)
            fflush(stdout);
        // dup2 leaves `fd` itself open and still owned by the caller, which is why the tests close
        // theirs.
        if (fd >= 0)
            dup2(fd, target);
        else
            close(target);
    }
    // Puts the saved descriptor back and closes the duplicate. Streams declared after the Redirect
    // in the same scope are gone by then.
    ~Redirect()
    {
        dup2(m_saved, m_target);
        close(m_saved);
    }

private:
    int m_target;
    int m_saved;
};

// A user interface whose yield always answers false, which makes a long operation stop.
class RefusingUI : public FakeUserInterface
{
public:
    bool yield() override { return false; }
};
} // namespace

TEST(SpecialFs, MemoryTextsAndWhatIsLeftToTheLocalHandler)
{
    SpecialRegistry registry;
    const ZPUrlPtr a = url_of("memory://", IZPDCVFSUrl::auto_delete | IZPDCVFSUrl::no_mru |
                                               IZPDCVFSUrl::read_only);
    const ZPUrlPtr b = url_of("memory://");
    ASSERT_TRUE(a && b);
    const std::string name = str8(a->get_path());
    // Without a name in the text one is drawn: 32 upper-case hexadecimal digits that Python's uuid
    // module accepts as a version 4 UUID. Two URLs made from the same text get different names.
    ASSERT_EQ(32u, name.size());
    EXPECT_EQ(std::string::npos, name.find_first_not_of("0123456789ABCDEF")) << name;
    EXPECT_EQ("4", run("python3 -c 'import uuid,sys; print(uuid.UUID(hex=sys.argv[1]).version)' " +
                       name));
    EXPECT_NE(name, str8(b->get_path()));
    EXPECT_EQ(IZPDCVFSUrl::auto_delete, a->get_flags()) << "only auto_delete is carried over";
    EXPECT_EQ("memory://" + name, str8(a->get_browser_path()));

    const ZPUrlPtr abc = url_of("memory://abc");
    ASSERT_TRUE(dynamic_cast<ZPSpecialFsUrl*>(abc.pointer()));
    EXPECT_EQ("abc", str8(abc->get_path()));
    // The prefix has to match exactly. A capital letter or a missing slash makes an ordinary local
    // URL.
    for (const char* local : {"Memory://x", "memory:/x"})
    {
        const ZPUrlPtr url = url_of(local);
        ASSERT_TRUE(url) << local;
        EXPECT_TRUE(dynamic_cast<IZPFileSystemDCUrl*>(url.pointer())) << local;
    }
}

TEST(SpecialFs, UrlsWellsEqualityAndCapabilities)
{
    SpecialRegistry registry;
    const ZPUrlPtr out = fnMakeSpecialUrl(kSpecialStdout);
    EXPECT_EQ("", str8(out->get_browser_path()));
    EXPECT_EQ("", str8(out->get_path()));
    bool readable = true, writable = false;
    EXPECT_TRUE(out->points_to_well(&readable, &writable));
    EXPECT_FALSE(readable);
    EXPECT_TRUE(writable);
    // Either output may be null when the caller does not need it.
    EXPECT_TRUE(fnMakeSpecialUrl(kSpecialStdin)->points_to_well(&readable, nullptr));
    EXPECT_TRUE(readable);
    const ZPUrlPtr abc = url_of("memory://abc"), abd = url_of("memory://abd");
    // Both start as true so that a write of false by the call would be noticed.
    readable = writable = true;
    EXPECT_FALSE(abc->points_to_well(&readable, &writable));
    EXPECT_TRUE(readable && writable) << "outputs untouched";

    EXPECT_TRUE(out->compare_values(*fnMakeSpecialUrl(kSpecialStdout)));
    EXPECT_EQ(out->hash(), fnMakeSpecialUrl(kSpecialStdout)->hash());
    EXPECT_FALSE(abc->compare_values(*abd));
    EXPECT_FALSE(abc->contains(*abd, true));
    EXPECT_FALSE(abd->contains(*abc, true));
    // The last argument decides if a URL contains itself. Distinct names never contain each other,
    // even though "abc" and "abd" share their beginning.
    EXPECT_FALSE(abc->contains(*abc, false));
    EXPECT_TRUE(abc->contains(*abc, true));
    const ZPUrlPtr copy = abc->clone();
    ASSERT_TRUE(dynamic_cast<ZPSpecialFsUrl*>(copy.pointer()));
    EXPECT_EQ("memory://abc", str8(copy->get_browser_path()));
    EXPECT_TRUE(copy->compare_values(*abc));

    struct
    {
        ESpecialFsObject object;
        // Making a URL read-only takes 1 off the value where it was set: 0x201 becomes 0x200 and
        // 0x401 becomes 0x400. Standard input has nothing to lose, and the memory object keeps its
        // 0x281.
        std::uint32_t caps, read_only_caps;
    } const rows[] = {{kSpecialMemory, 0x281, 0x281},    {kSpecialStdin, 0x200, 0x200},
                      {kSpecialStdout, 0x201, 0x200},    {kSpecialStderr, 0x201, 0x200},
                      {kSpecialClipboard, 0x401, 0x400}, {kSpecialVariant, 0x401, 0x400}};
    for (const auto& row : rows)
    {
        const ZPUrlPtr url = fnMakeSpecialUrl(row.object);
        EXPECT_EQ(row.caps, url->get_capabilities()) << row.object;
        // Changes this URL itself, so the first value has to be checked before the call.
        url->make_read_only();
        EXPECT_EQ(row.read_only_caps, url->get_capabilities()) << row.object;
    }
    EXPECT_EQ(0x401u, registry.fs().get_capabilities());
}

TEST(SpecialFs, CreatingAndOpeningRefusals)
{
    SpecialRegistry registry;
    const ZPUrlPtr in = fnMakeSpecialUrl(kSpecialStdin), out = fnMakeSpecialUrl(kSpecialStdout);
    // The first two rows leave out the part of the mode that says how to open or create. The next
    // three ask a stream for the wrong direction, and the last two name objects that cannot be
    // opened as files at all.
    struct
    {
        ESpecialFsObject object;
        bool create;
        int mode, code;
        const char* text;
    } const rows[] = {
        {kSpecialStdin, false, kRead, 1023,
         "in ZPSpecialFsPlugin::open_file, trying to open with no opening mode"},
        {kSpecialStdout, true, kWrite, 1023,
         "in ZPSpecialFsPlugin::create_file, trying to create with no creation mode"},
        {kSpecialStdin, true, kWrite | kCreateAlways, 1025,
         "in ZPSpecialFsPlugin::create_file, cannot open this object in this way"},
        {kSpecialStdout, false, kRead | kOpenExisting, 1025,
         "in ZPSpecialFsPlugin::create_file, cannot open this object in this way"},
        {kSpecialStderr, false, kRead | kOpenAlways, 1025,
         "in ZPSpecialFsPlugin::create_file, cannot open this object in this way"},
        {kSpecialClipboard, true, kWrite | kCreateAlways, 1002, ""},
        {kSpecialVariant, true, kWrite | kCreateAlways, 1003, "in ZPSpecialFsPlugin::create_file"},
    };
    for (const auto& row : rows)
    {
        const ZPUrlPtr url = fnMakeSpecialUrl(row.object);
        // The clipboard row expects an empty text, so the start value must differ from it. A
        // remaining "none" shows that nothing was thrown.
        std::string text = "none";
        EXPECT_EQ(row.code,
                  thrown([&]
                         { row.create ? (void)create(url, row.mode) : (void)open(url, row.mode); },
                         &text))
            << row.object << " " << row.mode;
        EXPECT_EQ(row.text, text) << row.object;
    }
    // The special plug-in is called directly with a local URL, as url->get_file_system() would
    // lead to the local one.
    const ZPUrlPtr local = url_of("/tmp/x");
    EXPECT_EQ(1003, thrown(
                        [&]
                        {
                            Stream s;
                            registry.fs().create_file(*local, kWrite | kCreateAlways, false,
                                                      nullptr, s, nullptr);
                        }));

    IZPDCFileSystem& fs = registry.fs();
    // Creating a folder throws its refusal, while the other operations below return theirs. The
    // code is 1091 in both cases.
    EXPECT_EQ(1091, thrown([&] { fs.create_folder(*out, kCreateAlways, false, nullptr); }));
    ZPUrlPtr composed;
    ZubSmartPtr<ZubRunnable> runnable;
    EXPECT_EQ(1091, fs.append_path(*out, u8s("a"), composed));
    EXPECT_EQ(1091, fs.copy_file(*out, *in, nullptr, runnable));
    EXPECT_EQ(1091, fs.move(*out, *in, true, nullptr, runnable));
    ZubSmartPtr<IZPDCFileSystemItem> item = IZPDCVFSUrl::bind(*out);
    const ZubDate date = ZubDate::now();
    SNQUserSettings answers;
    EXPECT_EQ(1091, item->set_dates(nullptr, &date, &date, nullptr));
    EXPECT_EQ(1091, item->change_access_rights(1, 1, nullptr));
    EXPECT_EQ(1091, item->remove(false, answers, -1, nullptr));
    std::uint32_t rights = 0;
    EXPECT_EQ(1091, item->get_changeable_access_rights(rights));
}

TEST(SpecialFs, StandardOutputStreamsAreDuplicatesAndReachTheDescriptor)
{
    SpecialRegistry registry;
    TempFile target("");
    TempFile expected("first second ");
    const ZPUrlPtr out = fnMakeSpecialUrl(kSpecialStdout);
    // Results are collected in variables and checked after the redirection ends, so that a failure
    // message does not land in the file under test.
    ZubError w1, w2, aborted;
    bool seekable = true;
    std::uint64_t length = 0;
    {
        const int fd = ::open(target.path.c_str(), O_WRONLY | O_TRUNC);
        Redirect redirect(1, fd);
        close(fd);
        // The second stream is made before the first writes. Both write to the same redirected
        // descriptor, whose duplicates share one file position, so the second text follows the
        // first instead of covering it.
        Stream a = create(out, kWrite | kCreateAlways), b = create(out, kWrite | kOpenAlways);
        w1 = a->Write("first ", 6, nullptr);
        w2 = b->Write("second ", 7, nullptr);
        seekable = a->IsSeekable();
        aborted = a->Abort(); // never unlinks anything
        // Six bytes from one stream and seven from the other: the length is that of the file
        // behind the descriptor, not of what this stream wrote.
        length = b->Length();
    }
    EXPECT_EQ(0, w1.code());
    EXPECT_EQ(0, w2.code());
    EXPECT_FALSE(seekable);
    EXPECT_EQ(0, aborted.code());
    EXPECT_EQ(13u, length);
    int status = -1;
    run_command("cmp " + target.path + " " + expected.path, &status);
    EXPECT_EQ(0, status);

    // A pipe has no length: all ones.
    int fds[2];
    // The descriptors are asserted because the reads and closes below make no sense without them.
    ASSERT_EQ(0, pipe(fds));
    {
        Redirect redirect(1, fds[1]);
        Stream s = create(out, kWrite | kCreateAlways);
        length = s->Length();
        w1 = s->Write("x", 1, nullptr);
    }
    // The last writing end must be closed before the read. If the byte had not arrived, read would
    // then return 0 instead of waiting forever.
    close(fds[1]);
    char c = 0;
    EXPECT_EQ(1, read(fds[0], &c, 1));
    close(fds[0]);
    EXPECT_EQ('x', c);
    EXPECT_EQ(~std::uint64_t(0), length);

    // A full device and a closed descriptor: write errors, no crash.
    {
        // Linux refuses every write to this device for lack of space.
        const int full = ::open("/dev/full", O_WRONLY);
        Redirect redirect(1, full);
        close(full);
        Stream s = create(out, kWrite | kCreateAlways);
        w1 = s->Write("x", 1, nullptr);
        Stream e = create(fnMakeSpecialUrl(kSpecialStderr), kWrite | kCreateAlways);
        (void)e;
    }
    // Only the range is checked, since the exact code depends on the system's error.
    EXPECT_GE(w1.code(), 1000);
    {
        // Descriptor 1 is closed here. Making the stream still has to work, and the failure shows
        // only in the write.
        Redirect redirect(1, -1);
        Stream s = create(out, kWrite | kCreateAlways);
        w1 = s->Write("x", 1, nullptr);
    }
    EXPECT_GE(w1.code(), 1000);
}

TEST(SpecialFs, SavedUrlsKeepTheObjectNotTheName)
{
    SpecialRegistry registry;
    const ZPUrlPtr abc = url_of("memory://abc", IZPDCVFSUrl::auto_delete);
    // The label is written under mode 1 only; the object and the auto_delete flag are written
    // under both.
    for (int mode : {0, 1})
    {
        XmlSerializer xml;
        ASSERT_EQ(0, abc->save_to_xml(xml, u8s("url"), nullptr, mode));
        const std::string text = str8(xml.GetXML());
        EXPECT_NE(std::string::npos, text.find("object=\"memory\"")) << text;
        EXPECT_NE(std::string::npos, text.find("auto_delete=\"yes\"")) << text;
        EXPECT_EQ(std::string::npos, text.find("abc")) << text;
        EXPECT_EQ(mode == 1, text.find("label=\"Memory\"") != std::string::npos) << text;

        ZPSpecialFsUrl loaded;
        // Loading is refused with 1091 whichever mode the element was saved with.
        EXPECT_EQ(1091, loaded.load_from_xml(xml, u8s("url"), nullptr));
    }
}

TEST(SpecialFs, MemoryFilesKeepContentAndPositionBetweenHolders)
{
    SpecialRegistry registry;
    const ZPUrlPtr abc = url_of("memory://abc");
    // Opening an existing file never creates one, while kOpenAlways on the next line does.
    EXPECT_EQ(1064, thrown([&] { open(abc, kRead | kOpenExisting); }));
    Stream first = open(abc, kRead | kOpenAlways);
    ASSERT_TRUE(first);
    EXPECT_EQ(0u, first->Length());
    EXPECT_EQ(0, first->Write("xyz", 3, nullptr).code()) << "kOpenAlways grants writing";
    // Closing, flushing, validating or even aborting leaves the content alone: the length is still
    // 3 below, and the stream still holds the file.
    for (auto op : {&IZPDCFileStream::Close, &IZPDCFileStream::Flush, &IZPDCFileStream::Validate,
                    &IZPDCFileStream::Abort})
        EXPECT_EQ(0, ((*first).*op)().code());
    // Both asynchronous forms finish at once. They answer 0 and hand back no runnable for the
    // caller to run.
    ZubSmartPtr<ZubRunnable> runnable;
    EXPECT_EQ(0, first->close_async(runnable));
    EXPECT_FALSE(runnable);
    EXPECT_EQ(0, first->validate_async(runnable));
    EXPECT_FALSE(runnable);
    EXPECT_EQ(3u, first->Length());

    std::string text;
    SNQUserSettings answers;
    ZubSmartPtr<IZPDCFileSystemItem> item = IZPDCVFSUrl::bind(*abc);
    // A memory file has one holder at a time. As long as `first` lives, creating, opening and
    // removing are all refused with the same text, even though Close was called.
    EXPECT_EQ(1025, thrown([&] { create(abc, kWrite | kCreateAlways); }, &text));
    EXPECT_EQ("memory file abc already in use", text);
    EXPECT_EQ(1025, thrown([&] { open(abc, kRead | kOpenExisting); }, &text));
    EXPECT_EQ("memory file abc already in use", text);
    EXPECT_EQ(1025, item->remove(false, answers, -1, nullptr));
    EXPECT_EQ("memory file abc already in use", message());

    // Kept only to compare addresses; the next open hands out the very same object, which is why
    // content and position carry over.
    IZPDCFileStream* const same = first.pointer();
    first.empty();
    Stream again = open(abc, kRead | kOpenExisting);
    EXPECT_EQ(same, again.pointer());
    EXPECT_EQ(3u, again->Length());
    // Starts at 99 so that the 3 must come from Seek, which reports the position without moving
    // it.
    std::uint64_t position = 99;
    EXPECT_EQ(0, again->Seek(0, CFileSeekFromCurrent, &position).code());
    EXPECT_EQ(3u, position) << "nothing rewinds";
    // The file was writable for its first holder; the right to write follows the mode of each
    // open.
    EXPECT_EQ(1025, again->Write("a", 1, nullptr).code()) << "read-only open";
    EXPECT_EQ(1023, again->Seek(0, CFileSeekMode(3), nullptr).code());
    // One byte before the start is outside the file, which gives another code than the unknown
    // seek mode above.
    EXPECT_EQ(1005, again->Seek(-1, CFileSeekFromStart, nullptr).code());
    EXPECT_EQ(0, again->Seek(0, CFileSeekFromStart, nullptr).code());
    EXPECT_EQ("xyz", read_all(*again));
    again.empty();

    // Works now that no stream holds the file. The second call finds the name gone and says so.
    EXPECT_EQ(0, item->remove(false, answers, -1, nullptr));
    EXPECT_EQ(1025, item->remove(false, answers, -1, nullptr));
    EXPECT_EQ("memory file abc not found", message());

    // A new file written and read back by its creator; clean-up forgets the name only.
    Stream made = create(abc, kWrite | kCreateAlways);
    EXPECT_EQ(0, made->Write("hello", 5, nullptr).code());
    EXPECT_EQ(0, made->Seek(0, CFileSeekFromStart, nullptr).code());
    EXPECT_EQ("hello", read_all(*made));
    // The registry drops the name while `made` still holds the file. Opening by name fails from
    // here on, but the holder can go on reading "hello".
    registry.fs().clean_plugin_up();
    EXPECT_EQ(1064, thrown([&] { open(abc, kRead | kOpenExisting); }));
    EXPECT_EQ(0, made->Seek(0, CFileSeekFromStart, nullptr).code());
    EXPECT_EQ("hello", read_all(*made));
    EXPECT_EQ(0u, registry.fs().memory_file_count());
    // A second file under the same name, apart from the one `made` still holds, hence the length
    // of 0 and no "already in use".
    Stream fresh = create(abc, kWrite | kCreateAlways);
    EXPECT_EQ(0u, fresh->Length()) << "the name is new again";
}

TEST(SpecialFs, TransientMemoryFilesLeaveWithTheirLastHolder)
{
    SpecialRegistry registry;
    for (int i = 0; i < 10000; ++i)
    {
        // What documents do for a header stream.
        const ZPUrlPtr url = url_of("memory://");
        Stream stream = create(url, kWrite | kCreateAlways);
        // The mark makes the registry forget the file when `stream` goes at the end of the turn.
        // Without it 10000 entries would be left, as the unmarked "kept" shows below.
        ASSERT_TRUE(registry.fs().mark_transient(*url));
        ASSERT_EQ(0, stream->Write("h", 1, nullptr).code());
    }
    EXPECT_EQ(0u, registry.fs().memory_file_count());

    const ZPUrlPtr named = url_of("memory://kept");
    Stream kept = create(named, kWrite | kCreateAlways);
    EXPECT_FALSE(registry.fs().mark_transient(*named)) << "only a drawn name";
    kept.empty();
    EXPECT_EQ(1u, registry.fs().memory_file_count());
}

TEST(SpecialFs, MetadataOfEveryObject)
{
    SpecialRegistry registry;
    // Kept open during the whole test: metadata can be read while a stream holds the file, though
    // a second open would be refused.
    Stream held = create(url_of("memory://abc"), kWrite | kCreateAlways);
    ASSERT_EQ(0, held->Write("12345", 5, nullptr).code());
    struct
    {
        // Only standard input and the existing memory file count as present. A size of -1 means
        // that none is known, which holds for standard input as well.
        ZPUrlPtr url;
        bool deleted;
        double size;
        const char* path;
    } const rows[] = {{fnMakeSpecialUrl(kSpecialStdin), false, -1, ""},
                      {fnMakeSpecialUrl(kSpecialStdout), true, -1, ""},
                      {fnMakeSpecialUrl(kSpecialStderr), true, -1, ""},
                      {fnMakeSpecialUrl(kSpecialClipboard), true, -1, ""},
                      {fnMakeSpecialUrl(kSpecialVariant), true, -1, ""},
                      {url_of("memory://abc"), false, 5, "abc"},
                      {url_of("memory://none"), true, -1, "none"}};
    for (const auto& row : rows)
    {
        ZubSmartPtr<IZPDCFileSystemItem> item = IZPDCVFSUrl::bind(*row.url);
        const auto record = item->get_metadata(0xFFFF, false, nullptr);
        EXPECT_TRUE(record.has(0x108)) << row.path;
        EXPECT_EQ(row.deleted, record.deleted) << str8(row.url->get_browser_path());
        EXPECT_EQ(row.size, record.size) << row.path;
        EXPECT_EQ(row.path, str8(record.path));
        // The file interface gives -1 for every object, also for "abc", whose metadata has 5. The
        // size has to be taken from the metadata.
        EXPECT_EQ(-1.0, item->get_file_interface()->size());
        EXPECT_FALSE(record.is_folder);
    }
}

TEST(SpecialFs, StandardInputIsCopiedOnceAndReadFromTheStartByEveryOpen)
{
    int fds[2];
    ASSERT_EQ(0, pipe(fds));
    ASSERT_EQ(4, write(fds[1], "abc\n", 4));
    // With the writing end closed the input ends after four bytes, so copying it cannot wait for
    // more.
    close(fds[1]);
    std::string copy_name;
    {
        // Declared before the registry, so the plug-ins are removed while descriptor 0 is still
        // the pipe.
        Redirect redirect(0, fds[0]);
        SpecialRegistry registry;
        const ZPUrlPtr in = fnMakeSpecialUrl(kSpecialStdin);
        // The first open empties the pipe, so the second round can find "abc\n" only in the copy.
        for (int round = 0; round < 2; ++round)
        {
            Stream s = open(in, kRead | kOpenExisting);
            EXPECT_TRUE(s->IsSeekable());
            EXPECT_EQ(4u, s->Length());
            EXPECT_EQ("abc\n", read_all(*s)) << round;
            EXPECT_EQ(0, s->Seek(0, CFileSeekFromStart, nullptr).code());
            EXPECT_EQ("abc\n", read_all(*s));
            EXPECT_GE(s->Write("x", 1, nullptr).code(), 1000) << "read only";
        }
        // The path is remembered beyond this block to check that the folder disappears with the
        // registry.
        copy_name = ZubFileSystem::get_private_temporary_folder_bytes();
        EXPECT_FALSE(copy_name.empty());
        std::size_t files = 0;
        // Counts the regular files that the group may not read.
        for (const auto& entry : std::filesystem::directory_iterator(copy_name))
            files += entry.is_regular_file() &&
                     (entry.status().permissions() & std::filesystem::perms::group_read) ==
                         std::filesystem::perms::none;
        EXPECT_GE(files, 1u) << "a private copy (0600)";
    }
    close(fds[0]);
    EXPECT_FALSE(std::filesystem::exists(copy_name)) << "removed with the private folder";

    // A run that never opens standard input leaves it unread; a refused copy gives 1004.
    ASSERT_EQ(0, pipe(fds));
    ASSERT_EQ(3, write(fds[1], "xyz", 3));
    close(fds[1]);
    {
        Redirect redirect(0, fds[0]);
        {
            // Uses a memory file and asks about standard output. Neither may touch the input
            // waiting in the pipe.
            SpecialRegistry registry;
            Stream out = create(url_of("memory://"), kWrite | kCreateAlways);
            EXPECT_FALSE(IZPDCFileSystemItem::exists(
                *IZPDCVFSUrl::bind(*fnMakeSpecialUrl(kSpecialStdout)), false));
        }
        // A new registry, in which standard input has not been tried yet.
        SpecialRegistry registry;
        RefusingUI refusing;
        Stream s;
        const ZPUrlPtr in = fnMakeSpecialUrl(kSpecialStdin);
        EXPECT_EQ(1004, thrown(
                            [&]
                            {
                                // Called directly because open() passes no user interface, and the
                                // refusal has to come from `refusing`.
                                registry.fs().create_or_open(false, *in, kRead | kOpenExisting,
                                                             false, nullptr, &refusing, s);
                            }));
        // No interface refuses this time, yet the code is the same: the first failure is
        // remembered and the copy is not tried again.
        EXPECT_EQ(1004, thrown([&] { open(in, kRead | kOpenExisting); })) << "the failure stays";
    }
    char buffer[8];
    // The original pipe end is read after the redirection is over. All three bytes are still
    // there, so even the refused copy took none.
    EXPECT_EQ(3, read(fds[0], buffer, sizeof buffer)) << "nothing was read before";
    close(fds[0]);
}
