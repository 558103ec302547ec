// The virtual file system's contracts over the in-memory test file system: registry and URL
// parsing, defaults, URL flags, the metadata record, waiting, the stream copy, numbered
// names, recursive removal, progress values, temporary URLs and the layer's questions.
#include "tests/pallwick/common/src/vfs/ZPTestMemoryFileSystem.h"
#include "tests/pallwick/common/src/vfs/ZPTestPathPlugin.h"

#include "Zub/zublib/core/NoLockProgress.h"
#include "Zub/zublib/core/ZubCriticalSection.h"
#include "Zub/zublib/core/ZubLocker.h"
#include "Zub/zublib/core/ZubWatched.h"
#include "Zub/zublin/platform/ZubFileSystem.h"
#include "pallwick/common/src/usersettings/SNQUserSettings.h"
#include "pallwick/common/src/usersettings/SNQUserSettingsPrompt.h"
#include "pallwick/common/src/vfs/NQProgressBreakerProxies.h"
#include "tests/pallwick/common/src/services/NQUserInterfaceFakes.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

// This macro defines the wxWidgets run-time class record, so a MemoryUrl can be created from its
// class name, the name the XML in FlagsReadOnlyAndTheirXml carries. It needs a default
// constructor, and the record may be defined in one source file of the program, since a second
// definition would clash at link time.
wxIMPLEMENT_DYNAMIC_CLASS(vindle_test::MemoryUrl, IZPDCVFSUrl);

using namespace vindle_test;
using Meta = IZPDCFileSystemItem::SFileMetaData;

namespace
{

// The path handler first, the memory plug-in after it.
struct Registry
{
    // Registering stores the make and destroy functions; no plug-in object exists until a URL is
    // parsed. The registry is static and shared by the whole process, so two of these objects must
    // not be alive together, and a test that registers by hand has to uninstall by hand.
    Registry()
    {
        IZPDCFileSystemPlugin::register_plugin(&ZPTestPathPlugin::make, &ZPTestPathPlugin::destroy);
        IZPDCFileSystemPlugin::register_plugin(&MemoryRegistration::make, &MemoryRegistration::destroy);
    }
    ~Registry() { IZPDCFileSystemPlugin::uninstall_all(); }
    // Parsing a memory URL is what forces the plug-in to be made. Without that call plugin() can
    // still be null, as ParsesInOrderWithTheDefaultHandlerLast checks, and the dereference below
    // would fail. The reference is good until the Registry goes out of scope.
    MemoryFileSystem& fs()
    {
        (void)IZPDCFileSystemPlugin::make_url(u8s("memory:///"));
        return *MemoryRegistration::plugin()->fs;
    }
};

// Reads the error description kept for the calling thread. Constructing a ZubError with a text
// sets it, even when the object is dropped at once; the tests use this to plant a "stale" text and
// then see whether a call clears it.
std::string message()
{
    return str8(ZubError::get_thread_description().message);
}

// Stands in for the user: yield() returns go_on, so setting it to false acts as a cancel, and
// questions are recorded and answered with reply instead of being shown. The return value 0 of
// ask_question means that asking worked; the answer itself travels through the reference.
class TestUI : public FakeUserInterface
{
public:
    bool yield() override { return go_on; }
    ZubError ask_question(const ZubDescStr& text, const STriStateQuestionAnswers&, ZubTriState,
                          bool*, ZubTriState& answer, std::int32_t) override
    {
        questions.push_back(str8(text));
        answer = reply;
        return 0;
    }
    bool go_on = true;
    ZubTriState reply = 0;
    std::vector<std::string> questions;
};
} // namespace

TEST(VfsRegistry, ParsesInOrderWithTheDefaultHandlerLast)
{
    // With nothing registered, parsing yields an empty pointer. A registry that holds plug-ins but
    // no default handler behaves differently and throws, see the end of this test.
    EXPECT_FALSE(IZPDCFileSystemPlugin::make_url(u8s("anything")));
    ZPUrlPtr out;
    EXPECT_FALSE(IZPDCFileSystemPlugin::map_scc_operation(scc_checkout, u8s("/a"), out));
    {
        Registry registry;
        // The same request with plug-ins registered still finds nobody to map it. The next check
        // shows that mapping does not make a plug-in either, which is why it has to come before
        // the first make_url.
        EXPECT_FALSE(IZPDCFileSystemPlugin::map_scc_operation(scc_checkout, u8s("/a"), out));
        EXPECT_EQ(nullptr, MemoryRegistration::plugin()) << "asks nobody and creates nothing";
        // The path handler was registered first, yet this text reaches the memory plug-in: a
        // default handler is held back until the others have declined. The cast proves which
        // plug-in answered.
        const ZPUrlPtr x = IZPDCFileSystemPlugin::make_url(u8s("memory://x"));
        ASSERT_TRUE(x);
        EXPECT_NE(nullptr, dynamic_cast<MemoryUrl*>(x.pointer()));
        EXPECT_FALSE(IZPDCFileSystemPlugin::make_url(u8s("")));
        const ZPUrlPtr local = IZPDCFileSystemPlugin::make_url(u8s("/tmp/a"));
        ASSERT_TRUE(local);
        EXPECT_EQ("/tmp/a", str8(local->get_path()));
        // A base of the first plug-in and a text of the second: the second's URL unchanged.
        EXPECT_EQ(0, IZPDCFileSystemPlugin::make_url_from_base(local, u8s("memory://y"), out));
        ASSERT_TRUE(out);
        EXPECT_EQ("memory://y", str8(out->get_long_path()));
        EXPECT_EQ(0, IZPDCFileSystemPlugin::make_url_from_base(local, u8s(""), out));
        EXPECT_FALSE(out);
        EXPECT_EQ(1002, IZPDCFileSystemPlugin::make_url_from_base(local, u8s("rel"), out));
    }
    // Without a default handler.
    IZPDCFileSystemPlugin::register_plugin(&MemoryRegistration::make, &MemoryRegistration::destroy);
    // Now the memory plug-in is the sole registration and does not take "zz". ADD_FAILURE sits
    // inside the try block so that a silent return is reported; the handler then checks both the
    // code and the thread's text, which includes the URL that was refused.
    try
    {
        (void)IZPDCFileSystemPlugin::make_url(u8s("zz"));
        ADD_FAILURE() << "no throw";
    }
    catch (const ZubError& error)
    {
        EXPECT_EQ(1002, error.code());
        EXPECT_EQ("no file system plugin defined to handle url zz", message());
    }
    // No Registry object covers this last part, so the cleanup is explicit. Left out, the
    // registration would leak into the next test of the process.
    IZPDCFileSystemPlugin::uninstall_all();
    EXPECT_EQ(nullptr, MemoryRegistration::plugin());
    EXPECT_TRUE(IZPDCFileSystemPlugin::get_registry().is_empty());
}

namespace
{
// Shared by the three RecordingPlugin instances, because the order between them is what matters.
// It outlives a test, so the test clears it first.
std::vector<std::string> lifecycle;

// A plug-in that records its clean-up and destruction under its name.
template <char Name>
struct RecordingPlugin : ZPTestPathPlugin
{
    // The base is the path handler, which serves as the default. Turning that off makes the three
    // take part in registration order instead of being kept for last.
    bool default_url_handler() const override { return false; }
    void clean_plugin_up() override { lifecycle.push_back(std::string("clean ") + Name); }
    static IZPDCFileSystemPlugin* make(ZPVindleApp*)
    {
        // The reference taken here belongs to the static pointer and is given back in destroy().
        // Both functions must stay paired, or the object would leak or be released too often.
        made() = new RecordingPlugin();
        made()->add_ref();
        return made();
    }
    // Runs for a registration whose plug-in was never made too, so the pointer may be null here.
    // The call is recorded before that test, which is how "destroy b" gets into the list without a
    // "clean b". Resetting the pointer lets a later make() start afresh.
    static void destroy()
    {
        lifecycle.push_back(std::string("destroy ") + Name);
        if (made())
            made()->release();
        made() = nullptr;
    }
    // Returns a reference to a function-local static, so make() and destroy() can assign through
    // it. Each instantiation of the template has a separate one.
    static IZPDCFileSystemPlugin*& made()
    {
        static IZPDCFileSystemPlugin* plugin = nullptr;
        return plugin;
    }
};
} // namespace

TEST(VfsRegistry, UninstallCleansEveryPluginBeforeDestroyingAny)
{
    lifecycle.clear();
    IZPDCFileSystemPlugin::register_plugin(&RecordingPlugin<'a'>::make, &RecordingPlugin<'a'>::destroy);
    IZPDCFileSystemPlugin::register_plugin(&RecordingPlugin<'b'>::make, &RecordingPlugin<'b'>::destroy);
    IZPDCFileSystemPlugin::register_plugin(&RecordingPlugin<'c'>::make, &RecordingPlugin<'c'>::destroy);
    // Made on first use, in order: "/x" is taken by the first.
    ASSERT_TRUE(IZPDCFileSystemPlugin::make_url(u8s("/x")));
    EXPECT_NE(nullptr, RecordingPlugin<'a'>::made());
    // The first plug-in accepted the URL, so the second was not reached and stays unmade. This is
    // the precondition for the list expected below.
    EXPECT_EQ(nullptr, RecordingPlugin<'b'>::made());
    IZPDCFileSystemPlugin::disable_all_threading();
    IZPDCFileSystemPlugin::uninstall_all();
    // Just a was made, so just a is cleaned up, and that happens ahead of the destroy calls. Those
    // run for the three registrations in the order in which they were made.
    EXPECT_EQ((std::vector<std::string>{"clean a", "destroy a", "destroy b", "destroy c"}), lifecycle);
    EXPECT_TRUE(IZPDCFileSystemPlugin::get_registry().is_empty());
    EXPECT_FALSE(IZPDCFileSystemPlugin::make_url(u8s("/x")));
}

TEST(VfsDefaults, UnsupportedOperationsClearThePendingDescription)
{
    Registry registry;
    MemoryFileSystem& fs = registry.fs();
    fs.add_file("/f", "x");
    const ZPUrlPtr f = fs.url("/f");
    ZubSmartPtr<ZubRunnable> runnable;
    ZubSmartPtr<IZPDCFileSystem::KeepAlive> keep;
    bool full = false;
    ZPUrlPtr out;
    // The base class versions are expected to answer 1091, the code for an unsupported operation.
    // The calls are wrapped in lambdas with one signature so that a single loop can check code,
    // description and runnable; they capture by reference and are run while the locals are alive.
    const std::vector<std::pair<const char*, std::function<int()>>> cases = {
        {"move", [&] { return fs.move(*f, *f, false, nullptr, runnable); }},
        {"copy_file", [&] { return fs.copy_file(*f, *f, nullptr, runnable); }},
        {"get", [&] { return fs.get(*f, u8s("/l"), nullptr, runnable); }},
        {"put", [&] { return fs.put(u8s("/l"), *f, nullptr, runnable); }},
        {"watch_item",
         [&] { return fs.watch_item(f, {}, IZPDCFileSystem::watch_item_only, keep, nullptr); }},
        {"scc_do", [&] { return fs.scc_do(scc_add, *f, u8s(""), nullptr, nullptr, runnable); }},
        {"prepare_listing", [&] { return fs.prepare_listing(*f); }},
        {"is_preparation_queue_full", [&] { return fs.is_preparation_queue_full(full); }},
        {"copy_file_sync", [&] { return fs.copy_file_sync(*f, *f, nullptr); }},
        {"modify_url", [&] { return f->modify_url(f, out) == 1002 ? 1091 : 0; }},
        {"item set_dates",
         [&] {
             // The qualified name calls the base class version directly and bypasses any override
             // in the item that the memory file system returns.
             ZubSmartPtr<IZPDCFileSystemItem> item = IZPDCVFSUrl::bind(*f);
             return item->IZPDCFileSystemItem::set_dates(nullptr, nullptr, nullptr, nullptr);
         }},
    };
    // A stale description is planted before each call. If a default returned its code without
    // clearing that text, a caller would show the message of an earlier, unrelated error.
    for (const auto& [name, call] : cases)
    {
        (void)ZubError(1003, "stale");
        EXPECT_EQ(1091, call()) << name;
        EXPECT_EQ("", message()) << name;
        EXPECT_FALSE(runnable) << name;
    }
}

TEST(VfsDefaults, CloseAsyncHandsBackAFinishedRunnableOnFailure)
{
    Registry registry;
    MemoryFileSystem& fs = registry.fs();
    ZubSmartPtr<MemoryStream> stream(new MemoryStream(&fs, "/s", true));
    ZubSmartPtr<ZubRunnable> runnable;
    // When closing succeeds at once there is nothing to wait for: the result is 0 and the runnable
    // stays empty.
    EXPECT_EQ(0, stream->close_async(runnable));
    EXPECT_FALSE(runnable);
    stream->close_result = ZubError(1025, "closing failed");
    // The failure is not returned here. The call answers 0 and hands over a runnable that has
    // already finished and carries the error, so a caller who looks at the return value alone
    // misses it and has to wait for the runnable.
    EXPECT_EQ(0, stream->close_async(runnable));
    ASSERT_TRUE(runnable);
    EXPECT_TRUE(runnable->is_task_finished());
    // Cleared so that the text checked below can come from nowhere but the runnable, and not from
    // the ZubError constructed for close_result.
    ZubError::clear_thread_description();
    EXPECT_EQ(1025, IZPDCFileSystem::wait_for_runnable(runnable, nullptr, -1));
    EXPECT_EQ("closing failed", message());
}

TEST(VfsUrl, FlagsReadOnlyAndTheirXml)
{
    Registry registry;
    MemoryFileSystem& fs = registry.fs();
    ZPUrlPtr url = fs.url("/a");
    // The second pointer raises the reference count, and that alone makes make_read_only() throw.
    // Flags may be changed while there is a single holder, since others could already have acted
    // on the old capabilities.
    ZPUrlPtr second = url;
    try
    {
        url->make_read_only();
        ADD_FAILURE() << "no throw";
    }
    catch (const ZubError& error)
    {
        EXPECT_EQ(1003, error.code());
        EXPECT_EQ("calling IZPDCVFSUrl::make_read_only on URL already in use", message());
    }
    EXPECT_EQ(0u, url->get_flags());
    // Dropping the extra reference leaves url as the single holder, and the same call now
    // succeeds. The two lowest capability bits go, from 0x2A83 to 0x2A80, and the others stay.
    second.empty();
    EXPECT_EQ(0x2A83u, url->get_capabilities());
    url->make_read_only();
    EXPECT_EQ(0x2A80u, url->get_capabilities());

    // The value 7 sets the three flags together. A URL with flag value 2 alone is kept out of the
    // MRU lists as well, while one without flags may be stored.
    ZPUrlPtr all(new MemoryUrl(&fs, "/b", IZPDCVFSUrl::SFlags(7)));
    EXPECT_TRUE(all->is_temporary());
    EXPECT_FALSE(all->may_be_stored_in_mrus());
    EXPECT_FALSE(ZPUrlPtr(new MemoryUrl(&fs, "/b", IZPDCVFSUrl::SFlags(2)))->may_be_stored_in_mrus());
    EXPECT_TRUE(fs.url("/b")->may_be_stored_in_mrus());
    XmlSerializer xml;
    ASSERT_EQ(0, all.save_to_xml(xml, u8s("url"), nullptr, 0));
    ZPUrlPtr back;
    ASSERT_EQ(0, back.load_from_xml(xml, u8s("url"), nullptr));
    ASSERT_TRUE(back);
    // Saving drops the temporary mark and keeps the other two flags, so a URL read back from
    // settings does not count as temporary.
    EXPECT_EQ(IZPDCVFSUrl::no_mru | IZPDCVFSUrl::read_only, back->get_flags());

    // An element without any flag attributes has to load too. It gives flags 0, replacing the ones
    // that back held from the previous load.
    XmlSerializer bare;
    ASSERT_EQ(0, bare.Parse(u8s("<url class=\"vindle_test::MemoryUrl\" path=\"/c\"/>")));
    ZubError::clear_thread_description();
    ASSERT_EQ(0, back.load_from_xml(bare, u8s("url"), nullptr));
    EXPECT_EQ(0u, back->get_flags());
}

TEST(VfsUrl, NearestExistingItemAndKeywords)
{
    Registry registry;
    MemoryFileSystem& fs = registry.fs();
    fs.add_folder("/d");
    fs.add_file("/d/f", "x");
    ZPUrlPtr out;
    // The last argument decides whether the URL itself may be the answer. With false the search
    // begins at the parent, so the existing /d/f gives /d; with true it gives /d/f. For /d/x/y the
    // missing /d/x is skipped and /d is found.
    ASSERT_EQ(0, IZPDCVFSUrl::find_nearest_existing_url(*fs.url("/d/f"), out, false));
    EXPECT_EQ("/d", str8(out->get_path()));
    ASSERT_EQ(0, IZPDCVFSUrl::find_nearest_existing_url(*fs.url("/d/f"), out, true));
    EXPECT_EQ("/d/f", str8(out->get_path()));
    ASSERT_EQ(0, IZPDCVFSUrl::find_nearest_existing_url(*fs.url("/d/x/y"), out, false));
    EXPECT_EQ("/d", str8(out->get_path()));
    // A URL its holder keeps on the stack is copied, never referenced.
    const MemoryUrl on_stack(&fs, "/d/f");
    ASSERT_EQ(0, IZPDCVFSUrl::find_nearest_existing_url(on_stack, out, true));
    EXPECT_EQ("/d/f", str8(out->get_path()));
    // A count of 0 shows that no smart pointer holds the object. Had one been attached, its
    // release would have tried to delete an object on the stack.
    EXPECT_EQ(0, on_stack.get_ref_count());
    // With the root entry gone, no ancestor of /x/y exists and the search ends with 1064 instead
    // of a URL.
    fs.nodes.erase("/");
    EXPECT_EQ(1064, IZPDCVFSUrl::find_nearest_existing_url(*fs.url("/x/y"), out, false));
    EXPECT_EQ(1, IZPDCVFSUrl::is_folder(*fs.url("/d")));
    EXPECT_EQ(0, IZPDCVFSUrl::is_folder(*fs.url("/d/f")));
    EXPECT_EQ(0, IZPDCVFSUrl::is_folder(*fs.url("/none")));
    // The result has three values: 1 for a folder, 0 for a file or a missing item, and 2 when it
    // cannot be determined, as here where no file system is attached. Using it as a plain boolean
    // would take 2 for a folder.
    MemoryUrl without_file_system;
    without_file_system.path = "/no/fs";
    EXPECT_EQ(2, IZPDCVFSUrl::is_folder(without_file_system));

    EXPECT_EQ("upadate", str8(IZPDCFileSystem::get_scc_action_keyword(3)));
    // Actions and operations are numbered separately: 11 is "run" in this table and "is-dir" in
    // the other.
    EXPECT_EQ("run", str8(IZPDCFileSystem::get_scc_action_keyword(11)));
    EXPECT_EQ("", str8(IZPDCFileSystem::get_scc_operation_keyword(9)));
    EXPECT_EQ("is-dir", str8(IZPDCFileSystem::get_scc_operation_keyword(11)));
}

TEST(VfsUrl, AppendPathStepsMatchRealpath)
{
    // GNU realpath serves as the reference. Its option -m accepts missing components and -s leaves
    // symbolic links alone, so it works on the text of the path, as resolve() does. From /p/q, for
    // example, "a/b/../c" must give /p/q/a/c and "a/../../b" must give /p/b.
    for (const char* steps : {"a/b/../c", "./x/./y", "a/../../b", "../..", "a//b/", "..", "a/b/c/../../d"})
    {
        const std::string start = "/p/q";
        std::string ours;
        const int code = MemoryFileSystem::resolve(start, steps, ours);
        const std::string peer = vindle_test::run("realpath -m -s '" + start + "/" + steps + "'");
        // The two may differ at the top of the tree: resolve() can refuse steps that realpath
        // stops at the root. A refusal is therefore accepted just where realpath ends at "/".
        if (code == 0)
        {
            EXPECT_EQ(peer, ours) << steps;
        }
        else
        {
            EXPECT_EQ("/", peer) << steps;
        }
    }
}

TEST(VfsMetadata, MergeEqualityAndSizes)
{
    Meta empty;
    Meta full;
    // The flag bits say which fields count: 0x80 stands for the size and 0x2 for the modification
    // date. A field whose bit is clear is to be ignored, whatever value it holds.
    full.flags = 0x1 | 0x2 | 0x80;
    full.size = 5;
    full.modification_date = ZubDate(1.0);
    full.path = u8s("p");
    Meta merged = empty;
    // The second argument masks what may be taken over. With 0 nothing is merged although full has
    // three bits set; with 0xFFFF the size 9 arrives together with its bit 0x80.
    merged.merge(full, 0);
    EXPECT_EQ(0u, merged.flags);
    Meta size_only;
    size_only.flags = 0x80;
    size_only.size = 9;
    merged.merge(size_only, 0xFFFF);
    EXPECT_EQ(0x80u, merged.flags);
    EXPECT_EQ(9.0, merged.size);

    Meta a = full;
    Meta b = full;
    // A different path does not make two records unequal. Access rights do for operator==, while
    // same_values() leaves them out, so the two comparisons are not interchangeable.
    b.path = u8s("other");
    EXPECT_TRUE(a.same_values(b));
    EXPECT_TRUE(a == b);
    a.access_rights = 0x2000000;
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(a.same_values(b));
    Meta undated = full;
    // The date value is still the same in both records; clearing its bit is enough to make them
    // unequal.
    undated.flags &= ~0x2u;
    EXPECT_FALSE(full == undated);

    Meta s10, s11, none;
    s10.flags = s11.flags = 0x80;
    s10.size = 10;
    s11.size = 11;
    // The answer 0 means that both sizes are known and differ. Equal sizes give 2, the same as a
    // missing size, because equal sizes do not prove equal content and leave the question open.
    EXPECT_EQ(2, Meta::compare_sizes(none, s10));
    EXPECT_EQ(0, Meta::compare_sizes(s10, s11));
    EXPECT_EQ(2, Meta::compare_sizes(s10, s10));
}

TEST(VfsMetadata, XmlForm)
{
    Meta record;
    record.flags = 0x80;
    record.size = 5;
    XmlSerializer report;
    // The argument 1 selects a form for reports, with the size as readable text. The form written
    // with 0 is the one that is loaded back below.
    ASSERT_EQ(0, record.save_to_xml(report, nullptr, u8s("m"), 1, false));
    EXPECT_NE(std::string::npos, str8(report.GetXML()).find("size=\"5\""));
    XmlSerializer storage;
    ASSERT_EQ(0, record.save_to_xml(storage, nullptr, u8s("m"), 0, false));
    Meta back;
    ASSERT_EQ(0, back.load_from_xml(storage, nullptr, u8s("m")));
    EXPECT_EQ(0x80u, back.flags);
    EXPECT_EQ(5.0, back.size);

    XmlSerializer nothing;
    // A record without flags writes no element at all, so whoever loads must cope with its
    // absence.
    ASSERT_EQ(0, Meta().save_to_xml(nothing, nullptr, u8s("m"), 0, false));
    EXPECT_EQ("", str8(nothing.GetXML()));

    XmlSerializer unknown;
    ASSERT_EQ(0, unknown.Parse(u8s("<m other=\"1\"/>")));
    EXPECT_EQ(1090, back.load_from_xml(unknown, nullptr, u8s("m")));

    Meta dated;
    dated.flags = 0x2;
    dated.modification_date = ZubDate();
    XmlSerializer null_date;
    ASSERT_EQ(0, dated.save_to_xml(null_date, nullptr, u8s("m"), 0, false));
    // Resets the record, which still has contents from the loads above. The date bit was set on a
    // null date; after the round trip it must be clear, so that no reader takes the null date for
    // a known one.
    back = Meta();
    (void)back.load_from_xml(null_date, nullptr, u8s("m"));
    EXPECT_EQ(0u, back.flags & 0x2);
}

TEST(VfsWait, Outcomes)
{
    // An empty pointer counts as finished work. This fits close_async(), which leaves the runnable
    // empty on success, so its result can be passed on without a test.
    EXPECT_EQ(0, IZPDCFileSystem::wait_for_runnable({}, nullptr, -1));
    // A runnable that never finishes: the out-of-memory placeholder of an unstarted job.
    struct Never : ZubWatchableForwarder<ZubCountedRunnable<ZubRunnable>>
    {
        // Setting again asks for another run each time, so the task never reports its end and the
        // waits below can finish solely through the limit or a cancel.
        void run(bool, bool& again, ZubRunnableBreaker*) override { again = true; }
    };
    const ZubSmartPtr<ZubRunnable> never(new Never());
    (void)ZubError(1003, "stale");
    // The same expired limit has two codes: 1033 without a user interface and 1030 with one. Both
    // clear the planted description. A yield() that returns false ends the wait with 1004 instead.
    EXPECT_EQ(1033, IZPDCFileSystem::wait_for_runnable(never, nullptr, 3));
    EXPECT_EQ("", message());
    TestUI ui;
    (void)ZubError(1003, "stale");
    EXPECT_EQ(1030, IZPDCFileSystem::wait_for_runnable(never, &ui, 3));
    EXPECT_EQ("", message());
    ui.go_on = false;
    EXPECT_EQ(1004, IZPDCFileSystem::wait_for_runnable(never, &ui, 3));
}

TEST(VfsCopy, StrategiesDatesAndFailures)
{
    Registry registry;
    MemoryFileSystem& fs = registry.fs();
    fs.add_file("/src", "content");
    fs.add_folder("/dir");
    const ZPUrlPtr src = fs.url("/src");
    // open_existing needs a destination that is already there. /d is not, so the copy fails with
    // 1023 and names the function in the description.
    EXPECT_EQ(1023, IZPDCFileSystem::copy_file(*src, *fs.url("/d"), IZPDCFileSystem::open_existing,
                                               true, nullptr, 0));
    EXPECT_EQ("in IZPDCFileSystem::copy_file", message());
    EXPECT_EQ(1040, IZPDCFileSystem::copy_file(*src, *fs.url("/dir"), IZPDCFileSystem::create_only,
                                               false, nullptr, 0));
    EXPECT_EQ("trying to overwrite a folder (/dir) with file copy", message());
    EXPECT_EQ(1064, IZPDCFileSystem::copy_file(*fs.url("/none"), *fs.url("/d"),
                                               IZPDCFileSystem::create_only, false, nullptr, 0));

    // The expected mode is the value passed to the file system's create call. It is -1 for
    // create_only, where the existing /dst stops the copy with 1049.
    const struct
    {
        IZPDCFileSystem::EOverWriteStrategy strategy;
        int code;
        int mode;
    } cases[] = {{IZPDCFileSystem::create_only, 1049, -1},
                 {IZPDCFileSystem::delete_n_recreate, 0, 0x812},
                 {IZPDCFileSystem::open_existing, 0, 0x882},
                 {IZPDCFileSystem::open_always, 0, 0x842}};
    for (const auto& c : cases)
    {
        // The destination is put back on each round, because the successful strategies overwrite
        // it. Resetting last_create_mode keeps the value of one round from satisfying the next.
        fs.add_file("/dst", "old");
        fs.last_create_mode = -1;
        EXPECT_EQ(c.code, IZPDCFileSystem::copy_file(*src, *fs.url("/dst"), c.strategy, false,
                                                     nullptr, 0))
            << c.strategy;
        // A refused copy must leave the old content untouched.
        EXPECT_EQ(c.code ? "old" : "content", fs.nodes["/dst"].data) << c.strategy;
        if (c.code == 0)
        {
            EXPECT_EQ(c.mode, fs.last_create_mode) << c.strategy;
        }
    }

    fs.nodes.erase("/dst");
    TestUI ui;
    ASSERT_EQ(0, IZPDCFileSystem::copy_file(*src, *fs.url("/dst"), IZPDCFileSystem::create_only,
                                            true, &ui, 3600));
    // Dates count in days, so the offset of 3600 seconds appears as 1.0 / 24. The tolerance of
    // 1e-9 days is about 0.09 milliseconds and absorbs the rounding of the floating-point sum.
    EXPECT_NEAR(fs.nodes["/src"].modification.to_double() + 1.0 / 24,
                fs.nodes["/dst"].modification.to_double(), 1e-9);
}

TEST(VfsCopy, FilesLargerThanTheBufferArriveWhole)
{
    Registry registry;
    MemoryFileSystem& fs = registry.fs();
    // Several buffers' worth and a partial one: every byte in its place.
    std::string content(5 * 1024 * 1024 / 2 + 7, '\0');
    // The first term repeats every 256 bytes, so by itself it would make shifted blocks look
    // alike. The second term adds one after each 4099 bytes: byte 3 holds 137, whereas byte 4099,
    // whose first term is also 137, holds 138.
    for (std::size_t i = 0; i < content.size(); ++i)
        content[i] = char((i * 131 + i / 4099) & 0xFF);
    fs.add_file("/big", content);
    fs.add_file("/dst", "old");
    ASSERT_EQ(0, IZPDCFileSystem::copy_file(*fs.url("/big"), *fs.url("/dst"),
                                            IZPDCFileSystem::open_existing, false, nullptr, 0));
    // EXPECT_TRUE on the comparison keeps a failure from printing two strings of 2,621,447 bytes
    // each.
    EXPECT_TRUE(fs.nodes["/dst"].data == content);
}

TEST(VfsNumbered, FreeNumbersAndCreation)
{
    Registry registry;
    MemoryFileSystem& fs = registry.fs();
    // In the first row 1 and 3 are taken: the lowest free number is 2, and one past the highest is
    // 4. The third row lacks a.txt altogether, and -1 says that the plain name can be used. In the
    // last row neither a1.TXT nor ab.txt counts as number 1.
    const struct
    {
        std::vector<std::string> names;
        int without_maximum;
        int with_maximum;
    } cases[] = {{{"a.txt", "a1.txt", "a3.txt"}, 2, 4},
                 {{"a.txt", "a2.txt"}, 1, 3},
                 {{"b.txt"}, -1, -1},
                 {{"A.txt", "a1.TXT", "ab.txt"}, 1, 1}};
    for (const auto& c : cases)
    {
        // Clearing removes the root as well, so it is added again before the folder.
        fs.nodes.clear();
        fs.add_folder("/");
        fs.add_folder("/f");
        for (const auto& name : c.names)
            fs.add_file("/f/" + name, "");
        // A value that no row expects, so a call that returns 0 without writing the number is
        // noticed.
        int number = 99;
        ASSERT_EQ(0, IZPDCFileSystem::find_next_free_number(*fs.url("/f"), u8s("a.txt"), nullptr,
                                                            number, false));
        EXPECT_EQ(c.without_maximum, number) << c.names.size();
        ASSERT_EQ(0, IZPDCFileSystem::find_next_free_number(*fs.url("/f"), u8s("a.txt"), nullptr,
                                                            number, true));
        EXPECT_EQ(c.with_maximum, number) << c.names.size();
    }
    // The number goes between the name and its extension. The value -1 leaves the name as it is,
    // so the result of find_next_free_number() can be passed in unchanged.
    EXPECT_EQ("/f/report2.txt",
              str8(IZPDCFileSystem::make_numbered_url(*fs.url("/f"), u8s("report.txt"), 2)->get_path()));
    EXPECT_EQ("/f/report.txt",
              str8(IZPDCFileSystem::make_numbered_url(*fs.url("/f"), u8s("report.txt"), -1)->get_path()));
    ZubSmartPtr<IZPDCFileSystemItem> item;
    ZubSmartPtr<IZPDCFileStream> stream;
    int number = 0;
    // Works in the folder left by the last row above. Finding the number and creating the file are
    // one call here, and the caller receives the item and an open stream together.
    ASSERT_EQ(0, IZPDCFileSystem::create_numbered_item(true, *fs.url("/f"), u8s("a.txt"), item,
                                                       stream, nullptr, &number, false));
    EXPECT_EQ(0x12, fs.last_create_mode);
    EXPECT_TRUE(stream && item);
    EXPECT_EQ(1040, IZPDCFileSystem::find_next_free_number(*fs.url("/none"), u8s("a.txt"), nullptr,
                                                           number, false));
}

TEST(VfsRemove, AsksBeforeReadOnlyItemsAndNeverFollowsLinks)
{
    Registry registry;
    MemoryFileSystem& fs = registry.fs();
    fs.add_folder("/t");
    fs.add_file("/t/a", "");
    fs.add_file("/t/b", "", false);
    fs.add_file("/t/c", "");
    TestUI ui;
    SNQUserSettings answers;
    MemoryItem::removed.clear();
    // The reply 0 to the question about /t/b ends the removal with 1004. Nothing is rolled back:
    // /t/a went before the question and stays gone, while /t/b, /t/c and the folder remain.
    EXPECT_EQ(1004, IZPDCFileSystemItem::remove_recursively(*IZPDCVFSUrl::bind(*fs.url("/t")),
                                                            answers, 13, &ui, true));
    ASSERT_EQ(1u, ui.questions.size());
    EXPECT_NE(std::string::npos, ui.questions[0].find("/t/b")) << ui.questions[0];
    EXPECT_FALSE(fs.has("/t/a"));
    EXPECT_TRUE(fs.has("/t/b") && fs.has("/t/c") && fs.has("/t"));

    ui.questions.clear();
    SNQUserSettings fresh;
    // The same read-only item, now passed directly instead of being found inside a folder, goes
    // through without a question. Asking about the item at the top is thus left to the caller.
    EXPECT_EQ(0, IZPDCFileSystemItem::remove_recursively(*IZPDCVFSUrl::bind(*fs.url("/t/b")),
                                                         fresh, 13, &ui, true));
    EXPECT_TRUE(ui.questions.empty());

    fs.add_folder("/kept");
    fs.add_file("/kept/x", "");
    fs.add_folder("/l");
    // The link points to a folder outside the tree being removed. The link itself must go, but
    // descending through it would delete /kept/x.
    fs.add_link("/l/link", "/kept");
    EXPECT_EQ(0, IZPDCFileSystemItem::remove_recursively(*IZPDCVFSUrl::bind(*fs.url("/l")), fresh,
                                                         13, &ui, true));
    EXPECT_FALSE(fs.has("/l/link") || fs.has("/l"));
    EXPECT_TRUE(fs.has("/kept/x"));
}

TEST(VfsProgress, ValuesListsAndBreakers)
{
    ZubSmartPtr<Zub::NoLockProgress> exact(new Zub::NoLockProgress(1000));
    exact->set_value(999);
    EXPECT_EQ(999u, exact->get_value());
    // Large maxima are stored shifted: 2^40 shifted by 9 leaves 2^31. The low 9 bits of a value
    // are lost, so 1025 becomes 2 steps of 512 and reads back as 1024. The maximum of 1000 above
    // keeps 999 exact.
    ZubSmartPtr<Zub::NoLockProgress> big(new Zub::NoLockProgress(uint64_t(1) << 40));
    EXPECT_EQ(9u, big->get_shift());
    big->set_value(1025);
    EXPECT_EQ(1024u, big->get_value());

    ZubSmartPtr<Zub::NoLockProgressList> list(new Zub::NoLockProgressList());
    ZubSmartPtr<Zub::NoLockProgress> p1(new Zub::NoLockProgress(400));
    ZubSmartPtr<Zub::NoLockProgress> p2(new Zub::NoLockProgress(600));
    p1->set_value(100);
    p2->set_value(300);
    list->parts.AddTail(ZubSmartPtr<Zub::INoLockProgress>(p1.pointer()));
    list->parts.AddTail(ZubSmartPtr<Zub::INoLockProgress>(p2.pointer()));
    // The weight applies to the value and not to the maximum: (100 + 300) * 0.5 gives 200, while
    // the maximum stays 400 + 600 = 1000.
    list->weight = 0.5;
    EXPECT_EQ(200u, list->get_value());
    EXPECT_EQ(1000u, list->get_maximum());

    TestUI ui;
    // This proxy swallows progress reports but still forwards yield(), so a nested operation can
    // be cancelled without moving the caller's progress bar.
    NQNoProgressBreakerProxy quiet(&ui);
    quiet.viod_report_progress(77);
    EXPECT_TRUE(ui.progress.empty());
    EXPECT_TRUE(quiet.viod_yield());
    ui.go_on = false;
    EXPECT_FALSE(quiet.viod_yield());
    // The reverse case: reports go into the progress value. There is no user interface behind it,
    // and yield() then answers true, so the work continues.
    NQProgressBreakerProxyForNoLockProgress to_value(nullptr, exact);
    EXPECT_TRUE(to_value.viod_yield());
    to_value.viod_report_progress(5);
    EXPECT_EQ(5u, exact->get_value());
}

TEST(VfsTemporary, PrivateFolderReservedNamesAndFolders)
{
    ZPTestPathPluginScope scope;
    const ZPUrlPtr a = IZPDCFileSystemPlugin::make_temporary_url_with_suffix(u8s(".txt"));
    const ZPUrlPtr b = IZPDCFileSystemPlugin::make_temporary_url_with_suffix(u8s(".txt"));
    ASSERT_TRUE(a && b);
    const std::string pa = str8(a->get_path());
    const std::string pb = str8(b->get_path());
    EXPECT_NE(pa, pb);
    EXPECT_EQ(".txt", pa.substr(pa.size() - 4));
    const std::string folder = str8(ZubFileSystem::get_private_temporary_folder());
    EXPECT_EQ(folder, MemoryFileSystem::parent_of(pa));
    EXPECT_EQ(folder, MemoryFileSystem::parent_of(pb));
    EXPECT_EQ("700", vindle_test::run("stat -c %a '" + folder + "'"));
    EXPECT_TRUE(a->is_temporary());
    // The file that holds the name has no suffix: for a name ending in .txt it is the path less
    // its last 4 characters. The URL keeps it in its keep-alive list, and the suffixed file is
    // left for the user of the URL to create.
    ASSERT_EQ(1, a->get_keep_alive_urls().Count());
    const std::string reserved = str8(a->get_keep_alive_urls().Begin()->pointer()->get_path());
    EXPECT_EQ(pa.substr(0, pa.size() - 4), reserved);
    EXPECT_EQ("600", vindle_test::run("stat -c %a '" + reserved + "'"));
    struct stat status;
    EXPECT_NE(0, ::stat(pa.c_str(), &status)) << "the suffixed name is not created";

    // A temporary folder, unlike a suffixed file, is created straight away, and an empty suffix
    // gives it the ending .dir.
    const ZPUrlPtr dir = IZPDCFileSystemPlugin::make_temporary_item_url(true, u8s(""));
    const std::string pd = str8(dir->get_path());
    EXPECT_EQ(".dir", pd.substr(pd.size() - 4));
    EXPECT_EQ("700", vindle_test::run("stat -c %a '" + pd + "'"));
    const std::string scratch = str8(ZubFileSystem::get_temporary_file_name());
    EXPECT_EQ(folder, MemoryFileSystem::parent_of(scratch));

    // Uninstalling the plug-ins removes the private folder even though the URLs above are still
    // held, so their paths are dead from here on.
    IZPDCFileSystemPlugin::uninstall_all();
    EXPECT_NE(0, ::stat(folder.c_str(), &status)) << "removed with its content";
}

TEST(VfsQuestions, LayerQuestionsComeBeforeTheApplications)
{
    SNQUserSettings settings;
    const SNQUserSettingsPromptRegistration* head = SNQUserSettingsPromptRegistration::global_list();
    ASSERT_NE(nullptr, head);
    bool seen_1000 = false;
    // Blocks form a linked list that is searched from its head. The prompts 1000 and 1001 belong
    // to the layer, and number 0 must not turn up before 1000 has been seen.
    for (const SNQUserSettingsPromptRegistration* block = head; block; block = block->next)
        for (int i = 0; i < block->count; ++i)
        {
            const SNQUserSettingsPrompt& p = block->prompts[i];
            if (p.number == 1000)
            {
                seen_1000 = true;
                EXPECT_STREQ("scc-comment", p.keyword);
                EXPECT_EQ(2u, p.default_answer);
                EXPECT_EQ(9u, p.answer_kind);
            }
            if (p.number == 1001)
            {
                EXPECT_STREQ("checkout", p.keyword);
                EXPECT_EQ(1u, p.default_answer);
                EXPECT_EQ(&STriStateQuestionAnswers::no_yes_cancel, p.answers);
            }
            if (p.number == 0)
            {
                EXPECT_TRUE(seen_1000) << "the layer's block is searched first";
            }
        }
    // Nothing was stored in these settings, so the answer comes from the prompt's default, the
    // same 2 as above.
    EXPECT_EQ(2u, settings.get_answer(1000));
}

TEST(VfsModule, ToolkitInitialisationStartsTheLayer)
{
    // The test main initialises wxWidgets (base only), which runs the layer's module.
    ZubCriticalSection* lock = IZPDCFileSystemPlugin::get_global_critical_section();
    ASSERT_NE(nullptr, lock);
    ZubLocker locker(lock);
    // A result below 1000 counts as success here; the failures checked in these tests have codes
    // above that.
    EXPECT_LT(locker.lock(-1, 20), 1000);
}

// The system calls behind temporary URLs, seen by strace: the private folder and temporary
// folders are made 0700, reserved names are created exclusively with 0600, and the suffixed
// name is never opened.
TEST(VfsTemporary, SystemCallsUnderStrace)
{
    // The test starts its own executable again under strace, and the variable tells that second
    // run to take this branch. The return is essential, as without it the child would start yet
    // another child. The paths are printed in the order in which the parent reads them.
    if (std::getenv("VFS_STRACE_CHILD"))
    {
        ZPTestPathPluginScope scope;
        const ZPUrlPtr file = IZPDCFileSystemPlugin::make_temporary_url_with_suffix(u8s(".txt"));
        const ZPUrlPtr folder = IZPDCFileSystemPlugin::make_temporary_item_url(true, u8s(""));
        std::printf("%s\n%s\n%s\n", str8(ZubFileSystem::get_private_temporary_folder()).c_str(),
                    str8(file->get_path()).c_str(), str8(folder->get_path()).c_str());
        std::fflush(stdout);
        return;
    }
    char self[4096];
    // readlink() adds no terminating zero, so the string is later built from the returned length.
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(length, 0);
    // mkstemp() creates the file and settles a unique name. Its descriptor is closed because
    // strace opens the log by name.
    char log_name[] = "/tmp/vfs-strace-XXXXXX";
    const int log_fd = ::mkstemp(log_name);
    ASSERT_GE(log_fd, 0);
    ::close(log_fd);
    // The child also prints the lines of the test framework. The grep keeps those that begin with
    // a slash, which are the three paths.
    const std::string out = vindle_test::run(
        "VFS_STRACE_CHILD=1 strace -f -e trace=openat,mkdir -o " +
        vindle_test::shell_quoted(log_name) + " " +
        vindle_test::shell_quoted(std::string(self, std::size_t(length))) +
        " --gtest_filter=VfsTemporary.SystemCallsUnderStrace | grep '^/'");
    const std::string log = vindle_test::run("cat " + vindle_test::shell_quoted(log_name));
    ::unlink(log_name);
    std::istringstream lines(out);
    std::string folder, file, dir;
    ASSERT_TRUE(std::getline(lines, folder) && std::getline(lines, file) && std::getline(lines, dir))
        << out;
    const std::string reserved = file.substr(0, file.size() - 4);
    EXPECT_NE(std::string::npos, log.find("mkdir(\"" + folder + "\", 0700)")) << log;
    EXPECT_NE(std::string::npos, log.find("mkdir(\"" + dir + "\", 0700)")) << log;
    // The closing quote and comma are part of the search text, so a longer path that merely begins
    // with the reserved name does not match. The rest of that log line holds the open flags and
    // the mode.
    const std::size_t open = log.find("\"" + reserved + "\", ");
    ASSERT_NE(std::string::npos, open) << log;
    const std::string call = log.substr(open, log.find('\n', open) - open);
    EXPECT_NE(std::string::npos, call.find("O_CREAT|O_EXCL")) << call;
    EXPECT_NE(std::string::npos, call.find("0600")) << call;
    EXPECT_EQ(std::string::npos, log.find("\"" + file + "\"")) << "the suffixed name is not opened";
}

// Cross-thread use (run under ThreadSanitizer too): a progress value written on one thread
// and read on another, URL references taken and dropped on two threads, and a wait for a
// runnable that another thread finishes.
TEST(VfsConcurrency, ProgressReferencesAndWaits)
{
    // With this maximum, values are stored in steps of 512, which gives the reader something to
    // check: 1000 must read as 512 and 2000 as 1536. A mixture of two writes would show up as a
    // value that falls or is no multiple of 512.
    ZubSmartPtr<Zub::NoLockProgress> progress(new Zub::NoLockProgress(std::uint64_t(1) << 40));
    std::atomic<bool> ordered{true};
    std::thread reader([&] {
        std::uint64_t last = 0;
        for (int i = 0; i < 200000; ++i)
        {
            const std::uint64_t value = progress->get_value();
            if (value < last || (value & 511) != 0)
                ordered = false;
            last = value;
        }
    });
    for (std::uint64_t v = 0; v < 200000; ++v)
        progress->set_value(v * 1000);
    reader.join();
    EXPECT_TRUE(ordered.load()) << "reads see whole, growing values";

    const ZPUrlPtr shared(new IZPFileSystemDCUrl(u8s("/shared")));
    // Each round takes a reference and drops it, on two threads at once. If the count were not
    // atomic, updates would get lost and the final count would differ from 1, or the URL would be
    // deleted early.
    auto churn = [&] {
        for (int i = 0; i < 100000; ++i)
        {
            ZPUrlPtr copy = shared;
            copy.empty();
        }
    };
    std::thread other(churn);
    churn();
    other.join();
    EXPECT_EQ(1, shared->get_ref_count());

    // The completion state 1088 is unlike the codes for a cancel or an expired limit, so the
    // result of the wait shows that it came from the job. The using declaration makes
    // set_task_finished() callable from the finishing thread.
    struct Finishable : ZubWatchableForwarder<ZubCountedRunnable<ZubRunnable>>
    {
        void run(bool, bool& again, ZubRunnableBreaker*) override { again = false; }
        ZubError get_completion_state() const override { return ZubError(1088); }
        using ZubRunnable::set_task_finished;
    };
    const ZubSmartPtr<Finishable> job(new Finishable());
    std::thread finisher([&] {
        // The delay gives the wait time to begin, so that the job normally ends while the main
        // thread is waiting.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        job->set_task_finished();
    });
    TestUI ui;
    EXPECT_EQ(1088, IZPDCFileSystem::wait_for_runnable(ZubSmartPtr<ZubRunnable>(job.pointer()),
                                                        &ui, -1));
    finisher.join();
}
