// File-system tree objects, folder requests, tree contexts and the file-system-path feeder,
// over real folders made by the tests through the local file system (checked with find,
// stat and sort), and over the in-memory test file system for a failing listing.
#include "pallwick/common/src/trees/ZPFspTreeFeeder.h"

#include "Zub/zublib/core/ZubRunnableHandler.h"
#include "pallwick/common/src/vfs/IZPDCFileSystemPlugin.h"
#include "pallwick/common/src/vfs/local/FileSystemDataCollector.h"
#include "tests/pallwick/common/src/trees/TreesTestSupport.h"
#include "tests/pallwick/common/src/vfs/ZPTestMemoryFileSystem.h"
#include "tests/support/TempFile.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <unistd.h>

// Drives the feeder from folder to tree objects: a request gets a runnable that lists the folder,
// a poll turns the finished runnable into a completed request, and later changes of the folder
// arrive as queued metadata events. The fixture holds what these steps share, namely the feeder, a
// handler whose posted runnables wait for the test, and a recorder of what is announced. A folder
// listed for the first time answers with no children, so a test calls list and then complete
// before it looks at the content. Expected names and sizes mostly come from shell commands run on
// the same temporary folder.
wxIMPLEMENT_DYNAMIC_CLASS(vindle_test::MemoryUrl, IZPDCVFSUrl);

using namespace trees_test;
using namespace vindle_test;
using Metadata = IZPDCFileSystemItem::SFileMetaData;

namespace
{
// Collects the runnables posted to it; the test runs them.
class CollectingHandler : public ZubRunnableHandler
{
public:
    // The stored smart pointer keeps the runnable alive until run_all, so a test can look at the
    // state between a post and its delivery.
    void add_runnable(const ZubSmartPtr<ZubRunnable>& runnable) override { posted.push_back(runnable); }
    void run_all()
    {
        // Taking the queue out first lets a runnable post another one while it runs: the new one
        // waits in posted for the next run_all, and the loop below keeps valid iterators.
        auto taken = std::move(posted);
        // A vector that was moved from has an unspecified content, so it is emptied explicitly.
        posted.clear();
        for (auto& runnable : taken)
        {
            // What the runnable leaves in this flag is not read: a taken runnable runs once and is
            // then dropped.
            bool again = false;
            runnable->run(false, again, nullptr);
        }
    }
    std::vector<ZubSmartPtr<ZubRunnable>> posted;
};

// A runnable whose end the test decides.
class ControlledRunnable : public ZubDummyRunnable
{
public:
    // The feeder's poll sees the flag directly, so a listing can be put in the finished state
    // without a thread or a wait.
    bool is_task_finished() const override { return finished; }
    bool finished = false;
};

// A tree context with its own count.
using TreeContext = ZPAtomicCounted<ZPFspTreeCtxt>;

// Sets present_path whatever flags the caller gives, so named("x", 0x8) carries both bits. The
// size, date, folder and deleted fields keep their defaults until the test fills them in.
Metadata named(const std::string& name, std::uint32_t flags = Metadata::present_path)
{
    Metadata metadata;
    metadata.path = CZUBFileName(ZubDescStr(name.data(), name.size(), ZubEnc::utf8));
    metadata.flags = flags | Metadata::present_path;
    return metadata;
}

// Gives the stored path, not the display name; for a listed item that is its name within the
// folder. An object of another type gives "?", so a wrong type shows up in a compared string.
std::string name_of(const ZPObject* object)
{
    // The cast is needed because the conversion takes a non-const pointer; the object is only read
    // here.
    const auto* fsp = fnAsFspTreeObject(const_cast<ZPObject*>(object));
    return fsp ? str8(fsp->metadata.path) : "?";
}

// Joins the names in list order with a newline between them and none at the end, so A and b give
// "A\nb" and an empty list gives "". This is the form in which results are compared with the
// output of run.
template <class List>
std::string names(const List& list)
{
    std::string out;
    for (auto it = list.Begin(); it != list.End(); ++it)
        out += (out.empty() ? "" : "\n") + name_of(it->pointer());
    return out;
}

// Waits at most 2000 times 5 ms, about ten seconds, and then reports whether the task has ended. A
// null runnable counts as finished, because a listing answered at once has none to wait for.
bool wait_finished(ZubRunnable* runnable)
{
    for (int i = 0; i < 2000 && runnable && !runnable->is_task_finished(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return !runnable || runnable->is_task_finished();
}

class FspFeeder : public ::testing::Test
{
public:
    void SetUp() override
    {
        // With a null buffer realpath allocates its result, so the text is copied into root and
        // then freed. The resolved path contains no symbolic links.
        char* resolved = ::realpath(dir.path.c_str(), nullptr);
        root = resolved;
        std::free(resolved);
        IZPDCFileSystemPlugin::register_plugin(&fnCreateLocalFileSystemPlugin,
                                               &fnDestroyLocalFileSystemPlugin);
        // The handler is static state shared by the file-system objects, not a member of one
        // object. TearDown sets it back to null before this fixture's handler is destroyed, so
        // that no object posts to a dead handler.
        ZPFspTreeObject::set_runnable_handler(&handler);
        // Rule id 2 lists a folder unfiltered. Id 1 applies the masks of the rule's context, and
        // id 3, used in one case below, yields neither children nor a request.
        plain.rule_id = 2;
        plain.feeder = &feeder;
        call.rule = &plain;
        // A default-constructed date asks for no particular freshness, so a listing already in the
        // cache is good enough.
        call.freshness_date = &unset;
        // A call about one object is stored as "added x", a call without one as the bare word,
        // such as "completed".
        recorder.on_heard = [this](const SHeard& h) {
            named_heard.push_back(h.call + (h.object ? " " + name_of(h.object) : ""));
        };
    }
    void TearDown() override
    {
        ZPFspTreeObject::set_runnable_handler(nullptr);
        IZPDCFileSystemPlugin::uninstall_all();
    }

    static ZPUrlPtr url(const std::string& path) { return IZPDCFileSystemPlugin::make_url(u8s(path)); }
    ZPTreeObjectPtr root_of(const std::string& relative)
    {
        // An empty relative path names the temporary folder itself. A path that does not exist
        // still gives an object, whose metadata is marked as deleted.
        return ZPFspTreeFeeder::create_root_object(url(root + "/" + relative), nullptr);
    }
    // Lists `parent` under `context`; the request in `request`, with `recorder` as receiver.
    std::string list(const ZPTreeObjectPtr& parent, ZPRequestPtr& request,
                     const ZPTreeFeeder::SFContext* context = nullptr)
    {
        CZUBList<ZPTreeObjectPtr> children;
        // The code tells only whether the request could be made; a listing that fails keeps its
        // error in the request. No watcher is attached here, so a caller that wants to hear the
        // request must pass one built with the recorder.
        EXPECT_EQ(0, feeder.tf_get_children(context ? *context : call, parent, children, request)
                         .code());
        return names(children);
    }
    // Waits for the pending listing of `request`, then polls until it completes.
    void complete(ZPFspFolderRequest* request)
    {
        // A failed assertion leaves only this helper, and the calling test goes on with an
        // incomplete request.
        ASSERT_TRUE(wait_finished(request->runnable.pointer()));
        // One poll completes at most one finished listing, so several may be needed when others
        // are ahead in the pending list. Ten is just a bound that keeps a stuck request from
        // looping forever.
        for (int i = 0; i < 10 && !request->is_completion_reached(nullptr, nullptr); ++i)
            feeder.poll_pending_requests();
        ASSERT_TRUE(request->is_completion_reached(nullptr, nullptr));
    }
    std::string find_names(const std::string& relative, const std::string& test = "")
    {
        // The depth limits leave out the folder itself and anything below its direct children, and
        // %P drops the leading "./". LC_ALL=C sorts by bytes, which is the order of
        // objects_by_path. The extra test goes into the command as it stands, so the caller must
        // quote it for the shell.
        return run("cd " + shell_quoted(root + "/" + relative) + " && find . -mindepth 1 -maxdepth 1 " +
                   test + " -printf '%P\\n' | LC_ALL=C sort");
    }
    // What the recorder heard, named when heard (a removed object may be gone since).
    std::vector<std::string> heard_with_names() const { return named_heard; }
    void forget_heard()
    {
        // Both records are emptied together, so that index 0 in either of them means the first
        // call after this point.
        recorder.heard.clear();
        named_heard.clear();
    }

    // Declared first and so destroyed last: the folder outlives the feeder that lists and watches
    // it.
    TempDir dir;
    std::string root;
    CollectingHandler handler;
    ZPFspTreeFeeder feeder;
    STreeFeedingRule plain;
    ZubDate unset;
    ZPTreeFeeder::SFContext call;
    Recorder recorder;
    std::vector<std::string> named_heard;
};
} // namespace

TEST_F(FspFeeder, ObjectsByPathAndTheirFolderState)
{
    // Neither a feeder nor a parent is needed, since only the ordered set of objects is used.
    ZPFspFolderRequest request(nullptr, nullptr);
    // This byte must sort last. Compared as signed characters it would be -1 and come before "A",
    // so the test fails if names are not ordered by unsigned bytes.
    const std::string high("\xFF", 1);
    // "a" is inserted twice as two separate objects; six insertions must give five results, since
    // the set holds one object per path.
    for (const std::string& name : {std::string("b"), std::string("A"), high, std::string("z"),
                                    std::string("a"), std::string("a")})
        request.objects_by_path.insert(ZubSmartPtr<ZPFspTreeObject>(
            new ZPFspTreeObject(false, ZPUrlPtr(), named(name))));
    CZUBList<ZPTreeObjectPtr> out;
    request.get_results(out);
    EXPECT_EQ("A\na\nb\nz\n" + high, names(out));
    // Checks the expected text itself against sort, which is why "a" is given only once here.
    EXPECT_EQ(run("printf 'b\\nA\\n\\377\\nz\\na\\n' | LC_ALL=C sort"), "A\na\nb\nz\n" + high);

    struct SCase
    {
        std::uint32_t flags;
        bool folder, deleted;
        int is_folder;
        bool present;
    };
    // Without bit 0x8 the kind is undetermined, value 2, whatever the folder field says. Presence
    // follows the deleted field and not its bit: {0, false, true} is absent although 0x100 is
    // clear, and the last row is present although 0x100 is set.
    const SCase cases[] = {
        {0, true, false, 2, true},          {0, false, false, 2, true},
        {0x8, true, false, 1, true},        {0x8, false, false, 0, true},
        {0, false, true, 2, false},         {0x108, true, true, 1, false},
        {0x100, false, false, 2, true},
    };
    for (const SCase& c : cases)
    {
        Metadata metadata = named("x", c.flags);
        metadata.is_folder = c.folder;
        metadata.deleted = c.deleted;
        const ZPFspTreeObject object(false, ZPUrlPtr(), metadata);
        EXPECT_EQ(c.is_folder, object.is_folder()) << c.flags;
        EXPECT_EQ(c.present, object.is_present()) << c.flags;
    }
}

TEST_F(FspFeeder, Information)
{
    // The two bits mark the size and the modification date as known. The object called bare has
    // neither, so the same questions about it are answered with false.
    Metadata metadata = named("sub/report.txt", 0x80 | 0x2);
    metadata.size = 12.0;
    metadata.modification_date = ZubDate(45001.25);
    const ZPFspTreeObject listed(false, url(root), metadata);
    // A root takes its name from the last part of its URL, "side.d", and not from its metadata
    // path. A listed object takes the last part of its own path, so "sub/report.txt" gives
    // "report.txt".
    const ZPFspTreeObject root_object(true, url(root + "/side.d"), named("ignored"));
    const ZPFspTreeObject bare(false, ZPUrlPtr(), named("bare"));
    const ZPGuiObjectManagement::SUsageContext usage;
    struct SCase
    {
        const ZPFspTreeObject* object;
        int kind;
        const char* text; // null: false
    };
    const SCase texts[] = {
        {&listed, 0, "report.txt"}, {&listed, 1, "report.txt"}, {&root_object, 1, "side.d"},
        {&root_object, 0, "side.d"}, {&listed, 4, nullptr},     {&listed, 2, nullptr},
    };
    for (const SCase& c : texts)
    {
        // A marker value tells a refused question, which must leave the output alone, from one
        // answered with an empty text.
        ZubDescStr out = u8s("untouched");
        EXPECT_EQ(c.text != nullptr,
                  c.object->get_information(usage, ZPTreeObject::EInformation(c.kind), out));
        EXPECT_EQ(c.text ? c.text : "untouched", str8(out)) << c.kind;
    }
    double size = -7;
    EXPECT_TRUE(listed.get_information(usage, ZPTreeObject::ei_size, size));
    EXPECT_EQ(12.0, size);
    size = -7;
    EXPECT_FALSE(bare.get_information(usage, ZPTreeObject::ei_size, size));
    // The size is known as a number and the date as a date; asking for either through the other
    // output type is refused, even though the value is there.
    EXPECT_FALSE(listed.get_information(usage, ZPTreeObject::ei_modification_date, size));
    EXPECT_EQ(-7, size);
    ZubDate date(1.0);
    EXPECT_TRUE(listed.get_information(usage, ZPTreeObject::ei_modification_date, date));
    EXPECT_EQ(45001.25, date.to_double());
    date = ZubDate(1.0);
    EXPECT_FALSE(bare.get_information(usage, ZPTreeObject::ei_modification_date, date));
    EXPECT_FALSE(listed.get_information(usage, ZPTreeObject::ei_size, date));
    EXPECT_EQ(1.0, date.to_double());
    ZubGuid guid;
    for (int kind : {0, 1, 4, 5})
        EXPECT_FALSE(listed.get_information(usage, ZPTreeObject::EInformation(kind), guid));
}

TEST_F(FspFeeder, MetadataUpdatesArePosted)
{
    Metadata file = named("f", 0x8 | 0x80);
    file.size = 1;
    ZubSmartPtr<ZPFspTreeObject> object(new ZPFspTreeObject(false, ZPUrlPtr(), file));
    // Links the recorder to the object until the end of the test, so it hears the object's own
    // property changes.
    ZubWatcher<ZPObject> watcher(&recorder, object.pointer());

    object->update_metadata(file, true);
    EXPECT_TRUE(handler.posted.empty()) << "equal metadata";

    Metadata bigger = file;
    bigger.size = 2;
    // The new value can be read as soon as this returns, while the announcement waits in the
    // handler until run_all.
    object->update_metadata(bigger, true);
    EXPECT_EQ(2.0, object->metadata.size);
    EXPECT_TRUE(recorder.heard.empty()) << "posted, not sent";
    ASSERT_EQ(1u, handler.posted.size());
    handler.run_all();
    ASSERT_EQ(1u, recorder.heard.size());
    EXPECT_EQ(2, recorder.heard[0].property_class);

    Metadata folder = bigger;
    folder.is_folder = true;
    // Only the folder field differs from the last state. With the existence check on, such a
    // change is announced as class 8, where the change of size above was class 2.
    object->update_metadata(folder, true);
    handler.run_all();
    ASSERT_EQ(2u, recorder.heard.size());
    EXPECT_EQ(8, recorder.heard[1].property_class);
    // Without the existence check the same kind of change is class 2.
    object->update_metadata(bigger, false);
    handler.run_all();
    ASSERT_EQ(3u, recorder.heard.size());
    EXPECT_EQ(2, recorder.heard[2].property_class);

    // Without a handler nothing is posted, the metadata is still taken.
    ZPFspTreeObject::set_runnable_handler(nullptr);
    object->update_metadata(file, true);
    EXPECT_EQ(1.0, object->metadata.size);
    EXPECT_TRUE(handler.posted.empty());
}

TEST_F(FspFeeder, Masks)
{
    ZubSmartPtr<TreeContext> context(new TreeContext());
    ZubWatcher<ZPObject> watcher(&recorder, context.pointer());
    // The first text holds the masks of names to show, the second those of names to hide. An empty
    // first text lets all names through, and a mask that ends in a slash is meant for folders.
    const ZubDescStr texts[2] = {u8s(""), u8s("*.o;build/")};
    bool changed = true;
    // The first setting is reported through the flag but not announced to watchers; a later real
    // change is announced as class 1.
    context->set_filename_masks(texts, false, &changed);
    EXPECT_TRUE(changed);
    EXPECT_TRUE(recorder.heard.empty());
    context->set_filename_masks(texts, false, &changed);
    EXPECT_FALSE(changed) << "same texts and flag";
    context->set_filename_masks(texts, false, nullptr);
    EXPECT_TRUE(recorder.heard.empty());
    const ZubDescStr other[2] = {u8s(""), u8s("*.o;build/;*.C")};
    context->set_filename_masks(other, false, nullptr);
    ASSERT_EQ(1u, recorder.heard.size());
    EXPECT_EQ(1, recorder.heard[0].property_class);

    // The same filter context comes back for the same tree context. It also follows later mask
    // changes, which the loop below relies on: it sets new masks without fetching the filter
    // again.
    auto filter_context = feeder.get_filter_ctxt(ZubSmartPtr<ZPFspTreeCtxt>(context.pointer()));
    EXPECT_EQ(filter_context.pointer(), feeder.get_filter_ctxt(
                                            ZubSmartPtr<ZPFspTreeCtxt>(context.pointer())).pointer());
    struct SCase
    {
        const char* name;
        std::uint32_t flags;
        bool folder;
        bool case_sensitive;
        bool accepted;
    };
    // The mask "*.C" hides main.c only while case is ignored, so row two is refused and row three
    // accepted. "build/" hides a folder and spares a file of that name, but with flags 0 the kind
    // is unknown and the folder mask still hides it. "*.o" does not touch a folder called main.o.
    const SCase cases[] = {
        {"main.o", 0x8, false, false, false}, {"main.c", 0x8, false, false, false},
        {"main.c", 0x8, false, true, true},   {"main.C", 0x8, false, true, false},
        {"build", 0x8, true, false, false},   {"build", 0x8, false, false, true},
        {"build", 0, false, false, false},    {"main.o", 0x8, true, false, true},
        {"src", 0x8, true, false, true},
    };
    for (const SCase& c : cases)
    {
        context->set_filename_masks(other, c.case_sensitive, nullptr);
        Metadata metadata = named(c.name, c.flags);
        metadata.is_folder = c.folder;
        const ZPTreeObjectPtr child(new ZPFspTreeObject(false, ZPUrlPtr(), metadata));
        EXPECT_EQ(c.accepted, ZPFspTreeFeeder::static_filter_on_filename(
                                  child, ZPObjectPtr(filter_context.pointer())))
            << c.name << " flags " << c.flags << " case " << c.case_sensitive;
    }
    try
    {
        // The filter needs a file-system object and throws for any other type instead of returning
        // a verdict. The thread's error description then names the function that refused.
        ZPFspTreeFeeder::static_filter_on_filename(ZPTreeObjectPtr(new TestObject("x")),
                                                   ZPObjectPtr(filter_context.pointer()));
        ADD_FAILURE() << "no error";
    }
    catch (const ZubError& e)
    {
        EXPECT_EQ(1003, e.code());
        EXPECT_EQ("filter_one_filename", str8(ZubError::get_thread_description().message));
    }
}

TEST_F(FspFeeder, ListingsAtOnceAndThroughThePool)
{
    std::filesystem::create_directories(root + "/d/sub");
    for (const char* name : {"b", "A", "a", "c.txt"})
        write_file(root + "/d/" + name, name);
    write_file(root + "/d/sub/inner", "12345");

    // The first listing of a folder from the main thread runs on the pool.
    const ZPTreeObjectPtr folder = root_of("d");
    // Built with the recorder as watcher, so the renewal and the completion of this listing are
    // heard.
    ZPRequestPtr request(nullptr, &recorder, 0);
    EXPECT_EQ("", list(folder, request));
    // An unfiltered rule hands out the folder request itself; under a mask filter it would be
    // wrapped in another request and this cast would give null.
    auto* listing = dynamic_cast<ZPFspFolderRequest*>(request.pointer());
    ASSERT_TRUE(listing);
    EXPECT_FALSE(listing->is_completion_reached(nullptr, nullptr));
    EXPECT_EQ(1, feeder.pending.Count());
    ASSERT_TRUE(wait_finished(listing->runnable.pointer()));
    EXPECT_FALSE(listing->is_completion_reached(nullptr, nullptr))
        << "finished, but not complete before a poll";
    EXPECT_TRUE(feeder.poll_pending_requests());
    EXPECT_TRUE(listing->is_completion_reached(nullptr, nullptr));
    EXPECT_TRUE(feeder.pending.is_empty());
    // Completion is told in two steps: first a renewal that carries all the objects, then the end
    // of the request.
    ASSERT_EQ(2u, recorder.heard.size());
    EXPECT_EQ("renewed", recorder.heard[0].call);
    std::string renewed;
    // These raw pointers are still valid because the listing holds the objects. They arrive in
    // byte order, so they are compared with the sorted names as they come.
    for (ZPObject* object : recorder.heard[0].objects)
        renewed += (renewed.empty() ? "" : "\n") + name_of(object);
    EXPECT_EQ(find_names("d"), renewed);
    EXPECT_EQ("completed", recorder.heard[1].call);
    // Sizes and dates as stat gives them.
    const ZPGuiObjectManagement::SUsageContext usage;
    for (auto it = listing->objects_by_path.Begin(); !it.is_end(); ++it)
    {
        const std::string path = root + "/d/" + name_of(it->pointer());
        // Gives size, time and type separated by spaces. The file c.txt holds its own name, so its
        // line starts with "5 " and the part before the first space is "5". Folders are told apart
        // by the word "directory" and their size is not compared.
        const std::string stat = run("stat -c '%s %Y %F' " + shell_quoted(path));
        double size = -1;
        ZubDate date;
        if (stat.find("directory") == std::string::npos)
        {
            ASSERT_TRUE((*it)->get_information(usage, ZPTreeObject::ei_size, size));
            EXPECT_EQ(stat.substr(0, stat.find(' ')), std::to_string(long(size)));
        }
        EXPECT_EQ(stat.find("directory") != std::string::npos ? 1 : 0, (*it)->is_folder());
        ASSERT_TRUE((*it)->get_information(usage, ZPTreeObject::ei_modification_date, date));
    }

    // Listed again without a freshness date: the cache answers at once, so the children
    // come at once, complete, and nothing is pending.
    ZPRequestPtr again;
    EXPECT_EQ(find_names("d"), list(folder, again));
    EXPECT_TRUE(again->is_completion_reached(nullptr, nullptr));
    EXPECT_TRUE(feeder.pending.is_empty());

    // A listed sub-folder is listed through its folder's URL and its own path.
    ZPTreeObjectPtr sub;
    for (auto it = listing->objects_by_path.Begin(); !it.is_end(); ++it)
        if (name_of(it->pointer()) == "sub")
            sub.set(it->pointer());
    ASSERT_TRUE(sub);
    ZPRequestPtr sub_request;
    list(sub, sub_request);
    // This folder was not listed before, so its request is pending like the first one and needs
    // the same wait and poll.
    complete(dynamic_cast<ZPFspFolderRequest*>(sub_request.pointer()));
    CZUBList<ZPTreeObjectPtr> inner;
    dynamic_cast<ZPFspFolderRequest*>(sub_request.pointer())->get_results(inner);
    EXPECT_EQ("inner", names(inner));
}

TEST_F(FspFeeder, WithoutWatcherAndFailingListings)
{
    std::filesystem::create_directories(root + "/quiet");
    write_file(root + "/quiet/q", "q");
    ZPRequestPtr request;
    list(root_of("quiet"), request);
    auto* listing = dynamic_cast<ZPFspFolderRequest*>(request.pointer());
    ASSERT_TRUE(listing && wait_finished(listing->runnable.pointer()));
    // True because a listing was completed by this poll, even though nobody was listening.
    EXPECT_TRUE(feeder.poll_pending_requests());
    EXPECT_FALSE(listing->finish_listing()) << "no watcher to tell";
    EXPECT_EQ(1u, listing->objects_by_path.nb_elem());

    // The in-memory file system ends its listing runnable with 1036.
    ZubSmartPtr<MemoryFileSystem> memory(new MemoryFileSystem());
    memory->add_folder("/m");
    memory->add_file("/m/x", "x");
    // Must be set before the folder is listed, because the failure is taken up by the listing
    // itself.
    memory->listing_failure = 1036;
    const ZPTreeObjectPtr memory_root = ZPFspTreeFeeder::create_root_object(memory->url("/m"), nullptr);
    ZPRequestPtr failing;
    EXPECT_EQ("", list(memory_root, failing));
    ASSERT_TRUE(failing);
    ZubDescriptiveError error;
    // Already complete without a poll: the failure came at once. It is handed over through the
    // request, while the call that made the request succeeded.
    EXPECT_TRUE(failing->is_completion_reached(&error, nullptr));
    EXPECT_EQ(1036, error.code());
    ASSERT_TRUE(error.description());
    EXPECT_EQ("memory listing failed", str8(error.description()->message));
}

TEST_F(FspFeeder, UnreadableFolderCompletesWithItsError)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads a folder of mode 000";
    ZubDescriptiveError error;
    std::filesystem::create_directories(root + "/closed");
    write_file(root + "/closed/c", "c");
    ::chmod((root + "/closed").c_str(), 0);
    ZPRequestPtr closed;
    list(root_of("closed"), closed);
    auto* closed_listing = dynamic_cast<ZPFspFolderRequest*>(closed.pointer());
    ASSERT_TRUE(closed_listing);
    // The refusal may come at once or from the pool; only a runnable still held by the request has
    // to be waited for and polled.
    if (closed_listing->runnable)
        complete(closed_listing);
    EXPECT_TRUE(closed->is_completion_reached(&error, nullptr));
    EXPECT_GE(error.code(), 1000);
    EXPECT_EQ(0u, closed_listing->objects_by_path.nb_elem());
    ::chmod((root + "/closed").c_str(), 0700);
}

TEST_F(FspFeeder, RelistingAndWatchEvents)
{
    std::filesystem::create_directories(root + "/w");
    write_file(root + "/w/f", "f");
    write_file(root + "/w/gone", "g");
    ZPRequestPtr request(nullptr, &recorder, 0);
    const ZPTreeObjectPtr folder = root_of("w");
    list(folder, request);
    auto* listing = dynamic_cast<ZPFspFolderRequest*>(request.pointer());
    ASSERT_TRUE(listing);
    complete(listing);
    ASSERT_TRUE(listing->keep_alive) << "the folder is watched";
    // Kept to tell a skipped listing from a repeated one: the date stays equal in the first case
    // and grows in the second.
    const double listed = listing->listing_date.to_double();

    // Completing again without a fresher date lists nothing.
    EXPECT_EQ(0, listing->reach_completion_state(nullptr, nullptr).code());
    EXPECT_FALSE(listing->runnable);
    EXPECT_EQ(listed, listing->listing_date.to_double());
    // A freshness date equal to the listing date is already satisfied; only a later one leads to a
    // new listing.
    listing->set_freshness_date(listing->listing_date, nullptr, nullptr);
    EXPECT_FALSE(listing->runnable);
    EXPECT_EQ(listed, listing->listing_date.to_double());

    // Changes, then a later date: the file system lists again and reports the differences.
    ZubSmartPtr<ZPFspTreeObject> f;
    for (auto it = listing->objects_by_path.Begin(); !it.is_end(); ++it)
        if (name_of(it->pointer()) == "f")
            f = *it;
    ASSERT_TRUE(f);
    // Hears the object f itself, while the fixture's recorder hears the request that lists it.
    Recorder f_watcher;
    ZubWatcher<ZPObject> f_link(&f_watcher, f.pointer());
    // One item appears, one goes and one grows. Appending "more" and its newline adds five bytes
    // to f, so its change shows in the size and does not depend on how finely dates are kept.
    run("touch " + shell_quoted(root + "/w/new") + " && rm " + shell_quoted(root + "/w/gone") +
        " && echo more >> " + shell_quoted(root + "/w/f"));
    forget_heard();
    // Dates count in days, so 1/86400 is one second: just enough to make the present listing too
    // old.
    listing->set_freshness_date(ZubDate(listing->listing_date.to_double() + 1.0 / 86400), nullptr,
                                nullptr);
    if (listing->runnable)
        complete(listing);
    EXPECT_GT(listing->listing_date.to_double(), listed);
    // The renewal carries the old content: the changes come as events.
    ASSERT_FALSE(recorder.heard.empty());
    EXPECT_EQ("renewed", recorder.heard[0].call);
    EXPECT_EQ(2u, recorder.heard[0].objects.size());
    forget_heard();

    // While the count is above zero the events stay in the queue. Releasing the hold lowers the
    // count and applies what has gathered.
    ++feeder.event_hold_count;
    EXPECT_FALSE(feeder.process_next_metadata_event());
    EXPECT_TRUE(recorder.heard.empty()) << "held";
    feeder.release_event_hold();
    std::vector<std::string> heard = heard_with_names();
    // Sorted because the order between the addition and the removal is not part of what is
    // checked.
    std::sort(heard.begin(), heard.end());
    EXPECT_EQ((std::vector<std::string>{"added new", "removed gone"}), heard);
    EXPECT_EQ(run("ls " + shell_quoted(root + "/w") + " | LC_ALL=C sort"), [&] {
        CZUBList<ZPTreeObjectPtr> now;
        listing->get_results(now);
        return names(now);
    }());
    EXPECT_TRUE(f_watcher.heard.empty()) << "posted";
    // Additions and removals reach the request's watcher directly, but a change of an object's
    // metadata is posted, so f's watcher hears it only now.
    handler.run_all();
    ASSERT_EQ(1u, f_watcher.heard.size());
    EXPECT_EQ(2, f_watcher.heard[0].property_class);
    EXPECT_EQ(run("stat -c %s " + shell_quoted(root + "/w/f")), std::to_string(long(f->metadata.size)));
}

TEST_F(FspFeeder, EventsAppliedByHand)
{
    std::filesystem::create_directories(root + "/e");
    write_file(root + "/e/kept", "k");
    ZPRequestPtr request(nullptr, &recorder, 0);
    list(root_of("e"), request);
    auto* listing = dynamic_cast<ZPFspFolderRequest*>(request.pointer());
    complete(listing);
    forget_heard();
    // Switched off before the second listing below, where the queue is counted and should hold
    // just the events put there by hand.
    feeder.watch_folders = false;
    // The tag is the address of the request an event is meant for. A removal sets the deleted
    // field as well as its bit.
    auto queue_event = [&](void* tag, const std::string& name, bool deleted) {
        IZPDCFileSystem::MetadataEvent event;
        event.url = url(root + "/e");
        event.metadata = named(name, deleted ? std::uint32_t(Metadata::present_deleted) : 0u);
        event.metadata.deleted = deleted;
        event.tag = tag;
        feeder.event_queue->events.AddTail(event);
    };
    // Queue order: an unknown deleted item changes nothing; a new one then its removal.
    ++feeder.event_hold_count;
    queue_event(listing, "never", true);
    queue_event(listing, "x", false);
    queue_event(listing, "x", true);
    queue_event(listing, "kept", true);
    feeder.release_event_hold();
    // "never" was not in the listing, so its removal says nothing. "x" is added and then removed
    // because the events are applied in queue order.
    EXPECT_EQ((std::vector<std::string>{"added x", "removed x", "removed kept"}), heard_with_names());
    EXPECT_EQ(0u, listing->objects_by_path.nb_elem());

    // An event whose cookie is a dead request is dropped untouched; destroying a request
    // removes its queued events.
    ZPRequestPtr second;
    list(root_of("e"), second);
    // Kept as a plain address to compare tags with; the test does not dereference it once the
    // request is gone.
    void* dead = second.pointer();
    queue_event(dead, "y", false);
    queue_event(listing, "z", false);
    queue_event(dead, "w", false);
    EXPECT_EQ(3, feeder.event_queue->events.Count());
    // Drops the last reference and so destroys the request, which takes its events y and w out of
    // the queue; of the three only z is left.
    second.empty();
    EXPECT_EQ(1, feeder.event_queue->events.Count());
    queue_event(dead, "v", false);
    forget_heard();
    // Works through the whole queue: z is applied to the living request and v, whose tag matches
    // no request any more, is dropped.
    feeder.process_metadata_events();
    EXPECT_EQ((std::vector<std::string>{"added z"}), heard_with_names());
    EXPECT_TRUE(feeder.event_queue->events.is_empty());
}

TEST_F(FspFeeder, RulesAndParents)
{
    std::filesystem::create_directories(root + "/r/sub");
    write_file(root + "/r/file", "f");
    write_file(root + "/r/x.o", "o");
    // Lists the folder once beforehand so that the cache can answer the cases below at once,
    // without a poll for each.
    ZPRequestPtr warm;
    list(root_of("r"), warm);
    complete(dynamic_cast<ZPFspFolderRequest*>(warm.pointer()));
    ZPTreeObjectPtr unbound(new ZPFspTreeObject(true, ZPUrlPtr(), named("x")));

    struct SCase
    {
        const char* what;
        int rule_id;
        ZPTreeObjectPtr parent;
        ZPObjectPtr context;
        std::string children;
        bool request;
    };
    ZubSmartPtr<TreeContext> masks(new TreeContext());
    const ZubDescStr texts[2] = {u8s(""), u8s("*.o")};
    masks->set_filename_masks(texts, false, nullptr);
    // Under rule id 1 a missing or unsuitable context does not fail: the folder is listed
    // unfiltered. With masks, "x.o" is left out. A parent that cannot have children gives no
    // request at all.
    const std::vector<SCase> cases = {
        {"not a file-system object", 2, ZPTreeObjectPtr(new TestObject("t")), {}, "", false},
        {"binds to nothing", 2, root_of("missing"), {}, "", false},
        // Of unknown kind, so it may have children: answered by an empty, finished listing.
        {"without URL", 2, unbound, {}, "", true},
        {"a file", 2, root_of("r/file"), {}, "", false},
        {"plain", 2, root_of("r"), {}, "file\nsub\nx.o", true},
        {"filtered without context", 1, root_of("r"), {}, "file\nsub\nx.o", true},
        {"filtered, context not a tree context", 1, root_of("r"),
         ZPObjectPtr(new TestObject("c")), "file\nsub\nx.o", true},
        {"filtered", 1, root_of("r"), ZPObjectPtr(masks.pointer()), "file\nsub", true},
        {"unknown rule id", 3, root_of("r"), {}, "", false},
    };
    for (const SCase& c : cases)
    {
        STreeFeedingRule rule(c.rule_id, &feeder, false);
        rule.context = c.context;
        // Copied from the fixture's context so that the freshness date stays and only the rule is
        // replaced. The request is declared after the rule and is therefore released before it.
        ZPTreeFeeder::SFContext context = call;
        context.rule = &rule;
        ZPRequestPtr request;
        EXPECT_EQ(c.children, list(c.parent, request, &context)) << c.what;
        EXPECT_EQ(c.request, bool(request)) << c.what;
        if (c.rule_id == 1 && c.context == ZPObjectPtr(masks.pointer()))
        {
            EXPECT_TRUE(dynamic_cast<ZPIntermediateFilterRequest*>(request.pointer())) << c.what;
        }
    }
    EXPECT_TRUE(feeder.tf_may_have_children(call, root_of("r")));
    EXPECT_FALSE(feeder.tf_may_have_children(call, root_of("r/file")));
    EXPECT_FALSE(feeder.tf_may_have_children(call, root_of("missing")));
    EXPECT_TRUE(feeder.tf_may_have_children(call, ZPTreeObjectPtr(new ZPFspTreeObject(false, ZPUrlPtr(), named("u")))))
        << "undetermined folder state";
    // This question looks at the type of the object, not at its content, so a file passes here
    // although it may not have children.
    EXPECT_TRUE(feeder.tf_is_parent_for_rule(call, root_of("r/file")));
    EXPECT_FALSE(feeder.tf_is_parent_for_rule(call, ZPTreeObjectPtr(new TestObject("t"))));
}

TEST_F(FspFeeder, PollingCompletesOneFinishedListingPerCall)
{
    const ZPTreeObjectPtr folder = root_of("");
    // A second reference beside the one in the pending list. Without it the poll would treat the
    // requests as abandoned.
    std::vector<ZubSmartPtr<ZPFspFolderRequest>> held;
    std::vector<ControlledRunnable*> runnables;
    for (int i = 0; i < 4; ++i)
    {
        // Made by hand, without starting a listing, so that the test alone decides when each one
        // counts as finished.
        held.emplace_back(new ZPFspFolderRequest(&feeder, fnAsFspTreeObject(folder.pointer())));
        auto* runnable = new ControlledRunnable();
        held.back()->runnable = runnable;
        // A plain pointer beside the owning one in the request; it is used only before the first
        // poll, while the requests still hold their runnables.
        runnables.push_back(runnable);
        feeder.pending.AddTail(held.back());
    }
    runnables[1]->finished = runnables[2]->finished = true;
    bool abandoned_destroyed = false;
    {
        // The fourth is held by the pending list alone.
        ZPFspFolderRequest* fourth = held[3].pointer();
        // Has no receiver; it serves only to show whether the watched request still exists, as its
        // pointer turns null on destruction.
        ZubWatcher<ZPRequest> link(nullptr, fourth);
        held[3].empty();
        EXPECT_EQ(1, fourth->get_ref_count(0));
        // Passes the unfinished first request, completes the second and stops there. The third,
        // though finished, and the abandoned fourth are not reached.
        EXPECT_TRUE(feeder.poll_pending_requests());
        EXPECT_TRUE(held[1]->is_completion_reached(nullptr, nullptr));
        EXPECT_FALSE(held[2]->is_completion_reached(nullptr, nullptr));
        abandoned_destroyed = link.get_watched_object() == nullptr;
    }
    EXPECT_FALSE(abandoned_destroyed) << "the poll stopped at the second";
    // Completes the third and stops again before the fourth, so the first and the fourth remain.
    EXPECT_TRUE(feeder.poll_pending_requests());
    EXPECT_TRUE(held[2]->is_completion_reached(nullptr, nullptr));
    EXPECT_EQ(2, feeder.pending.Count()) << "the first, and the abandoned fourth";
    // Nothing is finished, so the result is false; but this time the poll reaches the end of the
    // list and drops the fourth, which nobody else holds.
    EXPECT_FALSE(feeder.poll_pending_requests());
    EXPECT_EQ(1, feeder.pending.Count()) << "the abandoned one dropped";
    EXPECT_FALSE(held[0]->is_completion_reached(nullptr, nullptr));
}

TEST_F(FspFeeder, Roots)
{
    // No URL gives no object, unlike a URL that leads nowhere, which gives an object that carries
    // its state.
    EXPECT_FALSE(ZPFspTreeFeeder::create_root_object(ZPUrlPtr(), nullptr));
    write_file(root + "/file", "f");
    const ZPTreeObjectPtr missing = root_of("missing");
    const auto* object = fnAsFspTreeObject(missing.pointer());
    ASSERT_TRUE(object);
    EXPECT_TRUE(object->root);
    EXPECT_TRUE(object->metadata.deleted);
    // Exactly one bit: for a missing item nothing but its absence is known, neither kind nor size
    // nor date.
    EXPECT_EQ(0x100u, object->metadata.flags);
    EXPECT_FALSE(object->is_present());
    const ZPTreeObjectPtr file = root_of("file");
    EXPECT_EQ(0, fnAsFspTreeObject(file.pointer())->is_folder());
    EXPECT_EQ(1, fnAsFspTreeObject(root_of("").pointer())->is_folder());

    // This URL belongs to no file system, so binding fails. The root object is made all the same
    // and keeps the error in its metadata.
    const ZPTreeObjectPtr unbound =
        ZPFspTreeFeeder::create_root_object(ZPUrlPtr(new MemoryUrl()), nullptr);
    const auto* failed = fnAsFspTreeObject(unbound.pointer());
    ASSERT_TRUE(failed);
    EXPECT_EQ(1003, failed->metadata.in_error.code());
    // Cleared so that the description read below can only come from get_error, which has to put it
    // back on the thread.
    ZubError::clear_thread_description();
    EXPECT_EQ(1003, failed->get_error().code());
    EXPECT_EQ("URL with no file system associated in bind",
              str8(ZubError::get_thread_description().message));
}

TEST_F(FspFeeder, ReleasingAWatchedRequestEndsItsWatch)
{
    std::filesystem::create_directories(root + "/k");
    write_file(root + "/k/a", "a");
    ZPRequestPtr first;
    list(root_of("k"), first);
    complete(dynamic_cast<ZPFspFolderRequest*>(first.pointer()));
    // Another watched listing of the same folder sees the change; the released one, whose
    // watch ended, queues nothing.
    ZPRequestPtr second(nullptr, &recorder, 0);
    const ZPTreeObjectPtr folder = root_of("k");
    list(folder, second);
    auto* listing = dynamic_cast<ZPFspFolderRequest*>(second.pointer());
    // The folder was listed before, so the request may already be complete, with no runnable to
    // wait for.
    if (listing->runnable)
        complete(listing);
    // Remembered before the release, since events can be told apart only by the address in their
    // tag.
    void* dead = first.pointer();
    ASSERT_NE(dead, second.pointer());
    // Released before the folder changes, so its watch has to be over by the time the new file is
    // noticed.
    first.empty();
    write_file(root + "/k/b", "b");
    // Asking for a listing one second fresher makes the file system look at the folder again, and
    // this is where the event for b is queued.
    listing->set_freshness_date(ZubDate(listing->listing_date.to_double() + 1.0 / 86400), nullptr,
                                nullptr);
    if (listing->runnable)
        complete(listing);
    int of_dead = 0, of_live = 0;
    for (auto it = feeder.event_queue->events.Begin(); it != feeder.event_queue->events.End(); ++it)
        (it->tag == dead ? of_dead : of_live) += 1;
    EXPECT_EQ(0, of_dead);
    EXPECT_EQ(1, of_live);
}

TEST_F(FspFeeder, IncludeMaskAgreesWithFindName)
{
    std::filesystem::create_directories(root + "/mix/dir.d");
    std::filesystem::create_directories(root + "/mix/notes.txt.d");
    // The mask must match the whole name in the given case: "b.TXT", "c.txt.bak" and "g.tx" are
    // refused. The star also matches before a leading dot, so ".e.txt" passes, as it does with
    // find -name.
    for (const char* name : {"a.txt", "b.TXT", "c.txt.bak", "d.txt", ".e.txt", "f", "g.tx"})
        write_file(root + "/mix/" + name, "x");
    ZubSmartPtr<TreeContext> masks(new TreeContext());
    const ZubDescStr texts[2] = {u8s("*.txt"), u8s("")};
    masks->set_filename_masks(texts, true, nullptr);
    STreeFeedingRule filtered(1, &feeder, false);
    filtered.context.set(masks.pointer());
    ZPTreeFeeder::SFContext context = call;
    context.rule = &filtered;
    const ZPTreeObjectPtr folder = root_of("mix");
    ZPRequestPtr request(nullptr, &recorder, 0);
    EXPECT_EQ("", list(folder, request, &context)) << "listed on the pool";
    auto* filter_request = dynamic_cast<ZPIntermediateFilterRequest*>(request.pointer());
    ASSERT_TRUE(filter_request);
    // The filter is completed through the folder request below it, so the wait and the polls go to
    // that inner request.
    complete(dynamic_cast<ZPFspFolderRequest*>(filter_request->sub_requests.Begin()->pointer()));
    std::vector<std::string> shown;
    // Under a filter the children are announced one by one as additions. The prefix "added " has
    // six characters, which is what is cut off; other calls are skipped.
    for (const std::string& heard : heard_with_names())
        if (heard.rfind("added ", 0) == 0)
            shown.push_back(heard.substr(6));
    std::string joined;
    for (const std::string& name : shown)
        joined += (joined.empty() ? "" : "\n") + name;
    // Folders are not filtered by a file mask.
    EXPECT_EQ(find_names("mix", "\\( -type d -o -name '*.txt' \\)"), joined);
    // The end is announced after the last child, so a watcher that hears it has the full list.
    EXPECT_EQ("completed", heard_with_names().back());
}
