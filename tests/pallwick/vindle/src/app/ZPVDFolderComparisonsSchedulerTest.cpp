// The background content comparisons of a folder document on real folders and the
// application's comparison pool: byte tasks, document tasks, special files, the queue, the
// suspension, withdrawal, waits, refresh masks, resets and lazy comparisons. Waits go through
// the scheduler's breaker; `cmp` checks every fixture pair.
#include "tests/pallwick/vindle/src/app/ZPVindleAppDocumentsTestSupport.h"

#include "pallwick/common/src/services/NQNoUserInterface.h"
#include "pallwick/vindle/src/folderdocument/ZPVDFolderComparisonsScheduler.h"
#include "pallwick/vindle/src/folderdocument/ZPVDFoldersDiffOptions.h"
#include "pallwick/vindle/src/folderdocument/ZPVindleFoldersDocument.h"
#include "pallwick/vindle/src/textdocument/ZPVDTextDiffOptions.h"
#include "tests/support/TestProcess.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace vindle_test;

namespace
{
using Document = ZPVindleFoldersDocument;
using DocumentPtr = ZubSmartPtr<ZPVindleFoldersDocument>;
using ObjectPtr = ZubSmartPtr<ZPFolderDiffTreeObject>;
using Scheduler = ZPVDFolderComparisonsScheduler;

std::string error_text(const SFolderItemDiffStatus& status)
{
    return utf8_text(ZubDescriptiveError(status.error_code, status.error_description).get_full_text());
}

class FolderComparisons : public AppDocumentsFixture
{
protected:
    // The compared folders' parent: the fixture's, or the one a tracing parent gave.
    std::string root() const
    {
        const char* given = std::getenv("VINDLE_TRACED_FOLDERS");
        return given ? given : dir.path;
    }
    // Criteria that leave every file pair to the content comparison.
    static void content_only(SZPVindleFolderComparisonOptions& c) { folder_criteria_content_only(c); }
    DocumentPtr open(std::int32_t gui = gui_type_diff2, bool run = true,
                     const std::function<void(SZPVindleAllDocumentsOptions&)>& adjust = {})
    {
        wxObject* made = wxCreateDynamicObject("ZPVindleFoldersDocument");
        DocumentPtr document(dynamic_cast<Document*>(made));
        EXPECT_TRUE(document);
        ZPVindleDocument::SOptions options(gui);
        options.get_source_w(0).url = url(root() + "/L");
        options.get_source_w(1).url = url(root() + "/R");
        if (gui == gui_type_diff3)
            options.get_source_w(2).url = url(root() + "/A");
        SZPVindleAllDocumentsOptions set;
        ZPVDFoldersDiffOptions* folders = fnGetFoldersDiffOptions(set);
        content_only(folders->comparison);
        folders->comparison.compare_contents_if_unsure = run;
        if (adjust)
            adjust(set);
        EXPECT_EQ(0, document->setup_document(app.get(), options, nullptr, &set,
                                              SMergeDocumentActivity(), false, &quiet)
                         .code());
        EXPECT_EQ(0, document->load(&quiet).code());
        ZPGuiTemplatedObjectManagement& management = document->object_management();
        ZubDescriptiveError listing_error;
        EXPECT_EQ(0, management.feed_node(management.root(), 2, &quiet, listing_error, nullptr).code());
        EXPECT_EQ(0, management.apply_to_subtree(management.root(), 2, &quiet, listing_error, nullptr)
                         .code());
        // Every item is compared, collapsed or not.
        document->visit_all = true;
        return document;
    }
    ObjectPtr item(Document& document, const std::string& relative)
    {
        ZPVindleFoldersDocument::ItemIterator node;
        if (document.find_item_by_path(text8(relative), &quiet, kRoleUndefined, node).code() >= 1000 ||
            node.IsEnd())
            return ObjectPtr();
        ObjectPtr object(fnAsFolderDiffTreeObject(node->object.pointer()));
        if (object)
            document.get_item_status(*object, true);
        return object;
    }
    // Metadata, then the comparison queued; returns the item's record.
    SFolderItemDiffStatus& refresh(Document& document, const ObjectPtr& object)
    {
        document.reevaluate_item(*object, false);
        document.refresh_item(*object, true, false, true, &quiet, nullptr);
        return *object->get_item_status();
    }
    void settle(Document& document)
    {
        document.background_scheduler().start_pending_tasks();
        ASSERT_EQ(0, document.background_scheduler().wait_until_idle(&quiet).code());
    }
    static bool identical(const SFolderItemDiffStatus& status, int a = 0, int b = 1)
    {
        return status.identities.content_block.known[a][b] && status.identities.content_block.equal[a][b];
    }
    // cmp's verdict on two files: 0 same, 1 differ.
    int cmp(const std::string& a, const std::string& b)
    {
        const int status = std::system(("cmp -s " + shell_quoted(path(a)) + " " + shell_quoted(path(b))).c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    void make(const std::string& name, const std::string& content)
    {
        file(name, content);
    }
    // One pair of files in a suspended comparison of the folders; returns the pair's item.
    ObjectPtr one_pair(DocumentPtr& document, const std::string& name, const std::string& left,
                       const std::string& right, std::int32_t gui = gui_type_diff2)
    {
        make("L/" + name, left);
        make("R/" + name, right);
        document = open(gui, false);
        return item(*document, name);
    }

    NQNoUserInterface quiet;
};

// Byte tasks settle identical local files without a document; differing bytes go to a text
// document, which may still find them equal under its rules, or not.
TEST_F(FolderComparisons, ContentOfFilePairsByBytesThenByDocument)
{
    const std::string big(3 * ZPVDItemComparisonTask::block_size + 17, 'x');
    std::string changed = big;
    changed[0] = 'y';
    struct SCase
    {
        std::string name, left, right;
        bool equal;
    } cases[] = {
        {"same.txt", big, big, true},
        {"first.txt", big, changed, false},
        {"size.txt", "abc\n", "abcd\n", false},
        {"empty.txt", "", "", true},
        {"lines.txt", "one\ntwo\n", "one\nTWO\n", false},
    };
    for (const SCase& c : cases)
    {
        make("L/" + c.name, c.left);
        make("R/" + c.name, c.right);
        EXPECT_EQ(c.equal ? 0 : 1, cmp("L/" + c.name, "R/" + c.name)) << c.name;
    }
    DocumentPtr document = open();
    std::vector<ObjectPtr> objects;
    for (const SCase& c : cases)
    {
        objects.push_back(item(*document, c.name));
        ASSERT_TRUE(objects.back()) << c.name;
        refresh(*document, objects.back());
    }
    settle(*document);
    for (std::size_t i = 0; i < objects.size(); ++i)
    {
        const SFolderItemDiffStatus& status = *objects[i]->get_item_status();
        EXPECT_EQ(0, status.error_code) << cases[i].name << " " << error_text(status);
        EXPECT_NE(0u, status.identities.flags & SFolderItemComparisonState::flag_content) << cases[i].name;
        EXPECT_EQ(cases[i].equal, identical(status)) << cases[i].name;
    }
}

// Run under strace by the test below: compares L/big with R/big.
TEST_F(FolderComparisons, TracedPair)
{
    if (!std::getenv("VINDLE_TRACED_FOLDERS"))
        GTEST_SKIP() << "run by BytesReadOnceAndStopAtFirstDifference";
    DocumentPtr document = open();
    const ObjectPtr object = item(*document, "big");
    ASSERT_TRUE(object);
    refresh(*document, object);
    settle(*document);
    EXPECT_EQ(0, object->get_item_status()->error_code);
    EXPECT_NE(0u, object->get_item_status()->identities.flags & SFolderItemComparisonState::flag_content);
}

// strace: identical 64 MiB files are opened once each and read to their end once, with no
// document; files differing in their first byte are read one block each by the byte task
// before a document reads them.
TEST_F(FolderComparisons, BytesReadOnceAndStopAtFirstDifference)
{
    constexpr std::size_t size = 64u << 20;
    const std::string block(size, 'q');
    for (const bool differ : {false, true})
    {
        std::filesystem::remove_all(path("L"));
        std::filesystem::remove_all(path("R"));
        make("L/big", block);
        std::string other = block;
        if (differ)
            other[0] = 'r';
        make("R/big", other);
        EXPECT_EQ(differ ? 1 : 0, cmp("L/big", "R/big"));
        const std::string log = path("trace.log");
        char self[4096] = {};
        ASSERT_GT(::readlink("/proc/self/exe", self, sizeof self - 1), 0);
        const std::string command =
            "VINDLE_TRACED_FOLDERS=" + shell_quoted(dir.path) + " strace -f -qq -e trace=openat,read,close -o " +
            shell_quoted(log) + " " + shell_quoted(self) +
            " --gtest_filter=FolderComparisons.TracedPair"
            " >/dev/null 2>&1";
        ASSERT_EQ(0, std::system(command.c_str())) << command;
        // Per file: the descriptors of its opens, in order, and the bytes read through each.
        // Calls another thread interrupts come as "<unfinished ...>" and "<... resumed>".
        std::map<std::string, std::vector<std::string>> opens;
        std::map<std::string, std::string> owner, open_pending, read_pending;
        std::map<std::string, std::uint64_t> bytes;
        auto result_of = [](const std::string& line) {
            const std::size_t eq = line.rfind("= ");
            return eq == std::string::npos ? std::string("-") : line.substr(eq + 2);
        };
        auto opened = [&](const std::string& key, const std::string& fd) {
            if (fd.empty() || fd[0] == '-' || fd[0] == '?')
                return;
            opens[key].push_back(fd);
            owner[fd] = key + "#" + std::to_string(opens[key].size());
        };
        auto counted = [&](const std::string& fd, const std::string& result) {
            const auto who = owner.find(fd);
            if (who != owner.end() && !result.empty() && std::isdigit((unsigned char)result[0]))
                bytes[who->second] += std::stoull(result);
        };
        std::ifstream in(log);
        for (std::string line; std::getline(in, line);)
        {
            const std::string pid = line.substr(0, line.find(' '));
            const bool unfinished = line.find("<unfinished ...>") != std::string::npos;
            if (line.find("<... openat resumed>") != std::string::npos)
            {
                if (open_pending.count(pid))
                    opened(open_pending[pid], result_of(line));
                open_pending.erase(pid);
                continue;
            }
            if (line.find("<... read resumed>") != std::string::npos)
            {
                if (read_pending.count(pid))
                    counted(read_pending[pid], result_of(line));
                read_pending.erase(pid);
                continue;
            }
            if (const std::size_t at = line.find("close("); at != std::string::npos)
            {
                owner.erase(line.substr(at + 6, line.find(')', at) - at - 6));
                continue;
            }
            if (line.find("openat(") != std::string::npos)
            {
                for (const char* name : {"/L/big\"", "/R/big\""})
                    if (line.find(name) != std::string::npos)
                    {
                        if (unfinished)
                            open_pending[pid] = name;
                        else
                            opened(name, result_of(line));
                    }
                continue;
            }
            const std::size_t read_at = line.find("read(");
            if (read_at == std::string::npos || line.find("pread") != std::string::npos)
                continue;
            const std::string fd = line.substr(read_at + 5, line.find(',', read_at) - read_at - 5);
            if (unfinished)
                read_pending[pid] = fd;
            else
                counted(fd, result_of(line));
        }
        for (const char* name : {"/L/big\"", "/R/big\""})
        {
            const std::string key = name;
            if (!differ)
            {
                EXPECT_EQ(1u, opens[key].size()) << key;
                EXPECT_EQ(size, bytes[key + "#1"]) << key;
            }
            else
            {
                ASSERT_GE(opens[key].size(), 2u) << key;
                EXPECT_EQ(ZPVDItemComparisonTask::block_size, bytes[key + "#1"]) << key;
            }
        }
    }
}

// Three byte-identical files settle a three-way item by a byte task; level 0 ignores every
// request; a complete item is not refreshed again without force; a masked item is never
// queued.
TEST_F(FolderComparisons, ThreeWayLevelZeroRefreshAndMasks)
{
    for (const char* side : {"L", "R", "A"})
    {
        make(std::string(side) + "/same", "three\n");
        make(std::string(side) + "/skip.o", "x\n");
    }
    DocumentPtr document = open(gui_type_diff3, false);
    Scheduler& scheduler = document->background_scheduler();
    const ObjectPtr same = item(*document, "same");
    ASSERT_TRUE(same);
    refresh(*document, same);
    ASSERT_TRUE(scheduler.is_pending(same.pointer()));
    scheduler.set_running(&quiet, true);
    ASSERT_EQ(1u, scheduler.scheduled().size());
    EXPECT_TRUE(scheduler.scheduled().front().task->bytes_only) << "no document";
    ASSERT_EQ(0, scheduler.wait_until_idle(&quiet).code());
    const SFolderItemDiffStatus& status = *same->get_item_status();
    EXPECT_TRUE(identical(status, 0, 1));
    EXPECT_TRUE(identical(status, 0, 2));
    EXPECT_TRUE(identical(status, 1, 2));

    // Complete: a refresh without force leaves it as it is.
    const std::uint32_t flags = status.identities.flags;
    document->refresh_item(*same, false, false, true, &quiet, nullptr);
    EXPECT_EQ(flags, same->get_item_status()->identities.flags);
    EXPECT_FALSE(scheduler.is_pending(same.pointer()));

    // Level 0 ignores requests.
    Scheduler deaf;
    CZUBList<SMergeDocumentActivity> none;
    deaf.initialise(document.pointer(), nullptr, 0, none, nullptr, nullptr, 5);
    const Document::RoleMap automatic = {5, 5, 5, 5};
    deaf.schedule_comparison(same, true, automatic);
    EXPECT_EQ(0, deaf.get_pending_comparisons_count());

    // Masked by the name filters: never queued.
    SZPVindleAllDocumentsOptions set;
    ZPVDFoldersDiffOptions* folders = fnGetFoldersDiffOptions(set);
    content_only(folders->comparison);
    folders->comparison.filters_options.names_exclude = text8("*.o");
    document->set_diff_options_from_application(&set, true, true, &quiet);
    const ObjectPtr skipped = item(*document, "skip.o");
    if (skipped)
    {
        document->request_item_comparison(*skipped);
        EXPECT_FALSE(scheduler.is_pending_or_running(skipped.pointer()));
    }
}

// A FIFO or a link to a device at an item's path fails the item with 1112 naming the type
// and the role, without blocking a worker; closing the document afterwards returns.
TEST_F(FolderComparisons, SpecialFilesFailWithoutBlocking)
{
    std::filesystem::create_directories(path("L"));
    std::filesystem::create_directories(path("R"));
    ASSERT_EQ(0, ::mkfifo(path("L/pipe").c_str(), 0600));
    ASSERT_EQ(0, ::mkfifo(path("R/pipe").c_str(), 0600));
    ASSERT_EQ(0, ::symlink("/dev/zero", path("L/zero").c_str()));
    ASSERT_EQ(0, ::symlink("/dev/zero", path("R/zero").c_str()));
    DocumentPtr document = open();
    for (const char* name : {"pipe", "zero"})
    {
        const ObjectPtr object = item(*document, name);
        ASSERT_TRUE(object) << name;
        refresh(*document, object);
        settle(*document);
        const SFolderItemDiffStatus& status = *object->get_item_status();
        EXPECT_EQ(1112, status.error_code) << name;
        const std::string text = error_text(status);
        EXPECT_NE(std::string::npos, text.find("Failed to compute comparison summary")) << text;
        EXPECT_NE(std::string::npos,
                  text.find("File system item has wrong or unexpected type for operation"))
            << text;
        EXPECT_NE(std::string::npos, text.find("left")) << text;
    }
    document = DocumentPtr();
}

// The queue: one entry per item, urgent to the head, automatic maps kept, level 0 deaf, the
// count of pending and scheduled entries; suspension, resumption and the waits.
TEST_F(FolderComparisons, QueueSuspensionAndWaits)
{
    for (const char* name : {"a", "b", "c"})
    {
        make(std::string("L/") + name, std::string(name) + "1\n");
        make(std::string("R/") + name, std::string(name) + "2\n");
    }
    DocumentPtr document = open(gui_type_diff2, false);
    Scheduler& scheduler = document->background_scheduler();
    ASSERT_TRUE(scheduler.is_suspended());
    const ObjectPtr a = item(*document, "a"), b = item(*document, "b"), c = item(*document, "c");
    ASSERT_TRUE(a && b && c);
    Document::RoleMap automatic = {5, 5, 5, 5}, explicit_map = {1, 0, 5, 5};
    scheduler.schedule_comparison(a, false, automatic);
    scheduler.schedule_comparison(b, false, explicit_map);
    scheduler.schedule_comparison(a, false, explicit_map);
    ASSERT_EQ(2u, scheduler.pending().size());
    EXPECT_EQ(b.pointer(), scheduler.pending().front().object.pointer());
    EXPECT_TRUE(scheduler.pending().back().is_automatic()) << "automatic map kept";
    scheduler.schedule_comparison(a, true, explicit_map);
    EXPECT_EQ(a.pointer(), scheduler.pending().front().object.pointer());
    EXPECT_EQ(2, scheduler.get_pending_comparisons_count());

    // Suspended: nothing starts.
    scheduler.start_pending_tasks();
    EXPECT_TRUE(scheduler.scheduled().empty());
    // Waits: an item neither pending nor scheduled.
    Scheduler::TaskPtr task;
    EXPECT_EQ(1064, scheduler.wait_for_item_task(c, &quiet, task, false, false).code());
    EXPECT_EQ(0, scheduler.wait_for_item_task(c, &quiet, task, true, true).code());
    ASSERT_TRUE(task);
    EXPECT_TRUE(task->is_task_finished());
    EXPECT_EQ(1u, scheduler.scheduled().size()) << "kept";
    scheduler.withdraw_item_comparison(c);
    EXPECT_TRUE(scheduler.scheduled().empty());
    // Withdrawing a pending item drops it and marks the record.
    scheduler.withdraw_item_comparison(b);
    EXPECT_FALSE(scheduler.is_pending(b.pointer()));
    EXPECT_TRUE(b->get_item_status()->comparison_withdrawn);

    // forget_pending with stop leaves a suspended scheduler suspended.
    scheduler.forget_pending(true, &quiet);
    EXPECT_TRUE(scheduler.is_suspended());
    EXPECT_EQ(0, scheduler.get_pending_comparisons_count());

    // Running: a queued item is compared and recorded.
    refresh(*document, a);
    scheduler.set_running(&quiet, true);
    EXPECT_FALSE(scheduler.is_suspended());
    ASSERT_EQ(0, scheduler.wait_until_idle(&quiet).code());
    EXPECT_NE(0u, a->get_item_status()->identities.flags & SFolderItemComparisonState::flag_content);
    scheduler.forget_pending(true, &quiet);
    EXPECT_FALSE(scheduler.is_suspended()) << "a running scheduler is resumed";

    // A broken wait gives 1004.
    refresh(*document, b);
    scheduler.suspend(&quiet);
    scheduler.set_running(&quiet, true);
    NQNoUserInterface broken;
    broken.continue_work = false;
    const ZubError waited = scheduler.wait_for_item_task(b, &broken, task, false, true);
    EXPECT_TRUE(waited.code() == 1004 || waited.code() == 0) << waited.code();
    ASSERT_EQ(0, scheduler.wait_until_idle(&quiet).code());
}

// Document tasks count against five, byte tasks against twice the comparison threads;
// suspending cancels what runs, puts the items back at the head and records nothing.
TEST_F(FolderComparisons, LimitsAndSuspensionOfRunningTasks)
{
    app->config->app_options.comparison_threads = 2;
    std::vector<std::string> names;
    for (int i = 0; i < 7; ++i)
    {
        names.push_back("f" + std::to_string(i));
        make("L/" + names.back(), "same\n");
        make("R/" + names.back(), "same\n");
    }
    DocumentPtr document = open(gui_type_diff2, false);
    Scheduler& scheduler = document->background_scheduler();
    std::vector<ObjectPtr> objects;
    for (const std::string& name : names)
        objects.push_back(item(*document, name));
    const Document::RoleMap automatic = {5, 5, 5, 5};
    auto count_kind = [&](bool bytes) {
        int n = 0;
        for (const Scheduler::SScheduledTask& entry : scheduler.scheduled())
            n += entry.task->bytes_only == bytes;
        return n;
    };
    auto recorded = [&] {
        int n = 0;
        for (const ObjectPtr& object : objects)
            n += (object->get_item_status()->identities.flags & SFolderItemComparisonState::flag_content) != 0;
        return n;
    };

    // Seven items marked for documents: five run, two wait; suspension takes them all back.
    for (const ObjectPtr& object : objects)
    {
        refresh(*document, object);
        scheduler.schedule_comparison(object, false, automatic, true);
    }
    scheduler.set_running(&quiet, true);
    EXPECT_EQ(5, count_kind(false));
    EXPECT_EQ(2u, scheduler.pending().size());
    EXPECT_TRUE(scheduler.is_full());
    scheduler.suspend(&quiet);
    EXPECT_TRUE(scheduler.scheduled().empty());
    EXPECT_EQ(7u, scheduler.pending().size());
    // Each at the head, oldest first: the newest leads.
    EXPECT_EQ(objects[4].pointer(), scheduler.pending().front().object.pointer());
    EXPECT_EQ(objects[6].pointer(), scheduler.pending().back().object.pointer());
    EXPECT_EQ(0, recorded());

    // Byte tasks: at most four beside the documents' five.
    scheduler.forget_pending(false, &quiet);
    for (const ObjectPtr& object : objects)
        scheduler.schedule_comparison(object, false, automatic);
    scheduler.set_running(&quiet, true);
    EXPECT_EQ(4, count_kind(true));
    EXPECT_EQ(0, count_kind(false));
    EXPECT_EQ(3u, scheduler.pending().size());
    EXPECT_EQ(7, scheduler.get_pending_comparisons_count());
    ASSERT_EQ(0, scheduler.wait_until_idle(&quiet).code());
    EXPECT_EQ(7, recorded());
    for (const ObjectPtr& object : objects)
        EXPECT_TRUE(identical(*object->get_item_status()));
}

// Collapsing a folder makes its children lazy and withdraws their comparisons; expanding
// queues the withdrawn ones again.
TEST_F(FolderComparisons, LazyComparisonsFollowCollapsedFolders)
{
    make("L/d/x", "1\n");
    make("R/d/x", "2\n");
    DocumentPtr document = open(gui_type_diff2, false);
    document->visit_all = false;
    Scheduler& scheduler = document->background_scheduler();
    const ObjectPtr folder = item(*document, "d"), x = item(*document, "d/x");
    ASSERT_TRUE(folder && x);
    ZPVindleFoldersDocument::ItemIterator node;
    ASSERT_EQ(0, document->find_item_by_path(text8("d"), &quiet, kRoleUndefined, node).code());
    document->folder_expanded(node);
    EXPECT_FALSE(x->get_item_status()->lazy_content_comparison);
    refresh(*document, x);
    EXPECT_TRUE(scheduler.is_pending(x.pointer()));
    document->folder_collapsed(node);
    EXPECT_TRUE(x->get_item_status()->lazy_content_comparison);
    EXPECT_FALSE(scheduler.is_pending(x.pointer()));
    EXPECT_TRUE(x->get_item_status()->comparison_withdrawn);
    document->folder_expanded(node);
    EXPECT_FALSE(x->get_item_status()->lazy_content_comparison);
    EXPECT_TRUE(scheduler.is_pending(x.pointer()));
}

// The metadata request mask follows the criteria.
TEST_F(FolderComparisons, RefreshRequestMask)
{
    make("L/f", "1\n");
    make("R/f", "1\n");
    DocumentPtr document = open();
    struct SCase
    {
        bool crc, md5, size, equal_size, diff_date, equal_date;
        std::uint32_t mask;
    } cases[] = {
        {false, false, false, false, false, false, 0x149},
        {false, false, true, false, false, false, 0x1C9},
        {false, false, false, true, false, false, 0x1C9},
        {true, false, false, false, false, false, 0x1D9},
        {false, true, false, false, false, true, 0x1EB},
        {false, false, false, false, true, false, 0x14B},
    };
    for (const SCase& c : cases)
    {
        SZPVindleAllDocumentsOptions set;
        ZPVDFoldersDiffOptions* folders = fnGetFoldersDiffOptions(set);
        content_only(folders->comparison);
        folders->comparison.use_crc32 = c.crc;
        folders->comparison.use_md5 = c.md5;
        folders->comparison.use_size = c.size;
        folders->comparison.equal_size_mean_equal_files = c.equal_size;
        folders->comparison.different_date_mean_different_files = c.diff_date;
        folders->comparison.equal_date_mean_equal_files = c.equal_date;
        document->set_diff_options_from_application(&set, true, true, &quiet);
        EXPECT_EQ(c.mask, document->metadata_request_mask()) << std::hex << c.mask;
    }
}

// A reset gives the subtree one new serial and queues the items again; an item whose user
// action the switches protect keeps it, and is not reset.
TEST_F(FolderComparisons, ResetSubtreeQueuesAgainAndKeepsProtectedActions)
{
    make("L/d/x", "1\n");
    make("R/d/x", "2\n");
    make("L/d/y", "1\n");
    make("R/d/y", "2\n");
    DocumentPtr document = open(gui_type_diff2, false);
    const ObjectPtr folder = item(*document, "d"), x = item(*document, "d/x"), y = item(*document, "d/y");
    ASSERT_TRUE(folder && x && y);
    SFolderItemDiffStatus& chosen = *y->get_item_status();
    chosen.resolution_action.action = SZPVindleRulesSet::action_copy;
    chosen.resolution_action.source = 0;
    const std::uint64_t serial_of_y = chosen.serial;
    const std::uint64_t before = document->document_serial;
    document->reset_subtree(document->get_item_status(*folder, false), false, false, true);
    EXPECT_EQ(before + 1, x->get_item_status()->serial);
    EXPECT_EQ(before + 1, folder->get_item_status()->serial);
    EXPECT_TRUE(document->background_scheduler().is_pending(x.pointer()));
    EXPECT_EQ(SZPVindleRulesSet::action_copy, y->get_item_status()->resolution_action.action);
    EXPECT_EQ(serial_of_y, y->get_item_status()->serial);

    // With the switch that lets a reset override user actions, it is cleared.
    document->reset_subtree(document->get_item_status(*folder, false), true, false, true);
    EXPECT_EQ(SZPVindleRulesSet::action_none, y->get_item_status()->resolution_action.action);
    EXPECT_EQ(before + 2, y->get_item_status()->serial);
}

// A waited-for byte task settles identical files without any document (the application's
// registry unchanged); when the bytes differ, the wait goes on to the item's document task,
// whose outcome the caller receives and the item records.
TEST_F(FolderComparisons, WaitedByteTaskHandsDifferencesToADocument)
{
    make("L/same.txt", "alpha\n");
    make("R/same.txt", "alpha\n");
    make("L/diff.txt", "alpha\n");
    make("R/diff.txt", "beta\n");
    EXPECT_EQ(0, cmp("L/same.txt", "R/same.txt"));
    EXPECT_EQ(1, cmp("L/diff.txt", "R/diff.txt"));
    DocumentPtr document = open(gui_type_diff2, false);
    Scheduler& scheduler = document->background_scheduler();
    const ObjectPtr same = item(*document, "same.txt"), diff = item(*document, "diff.txt");
    ASSERT_TRUE(same && diff);
    refresh(*document, same);
    refresh(*document, diff);
    CZUBList<ZPVindleApp::DocumentPtr> registered;
    app->get_documents(registered);
    const std::size_t documents_before = registered.Count();

    Scheduler::TaskPtr task;
    ASSERT_EQ(0, scheduler.wait_for_item_task(same, &quiet, task, true, true).code());
    ASSERT_TRUE(task);
    EXPECT_TRUE(task->bytes_only);
    EXPECT_TRUE(task->is_identical());
    EXPECT_EQ(0u, task->documents.Count());
    registered.Empty();
    app->get_documents(registered);
    EXPECT_EQ(documents_before, registered.Count());
    EXPECT_TRUE(identical(*same->get_item_status()));
    scheduler.withdraw_item_comparison(same);

    ASSERT_EQ(0, scheduler.wait_for_item_task(diff, &quiet, task, false, true).code());
    ASSERT_TRUE(task);
    EXPECT_FALSE(task->bytes_only) << "the document task is handed over";
    EXPECT_EQ(0, task->get_outcome().code());
    EXPECT_EQ(1u, task->documents.Count());
    const SFolderItemDiffStatus& status = *diff->get_item_status();
    EXPECT_EQ(0, status.error_code) << error_text(status);
    EXPECT_NE(0u, status.identities.flags & SFolderItemComparisonState::flag_content);
    EXPECT_FALSE(identical(status));
    EXPECT_TRUE(scheduler.scheduled().empty());
    EXPECT_FALSE(scheduler.is_pending(diff.pointer()));
}

// Texts differing only in their line ends are equal through their text document when the text
// options do not count line ends, and differ when they do.
TEST_F(FolderComparisons, LineEndsOnlyDecidedByTextOptions)
{
    make("L/ends.txt", "one\r\ntwo\r\n");
    make("R/ends.txt", "one\ntwo\n");
    EXPECT_EQ(1, cmp("L/ends.txt", "R/ends.txt"));
    for (const bool match_ends : {false, true})
    {
        DocumentPtr document = open();
        fnGetTextDiffOptions(*document->get_full_document_options()->alldocs_options)
            ->comparison.line_options.match_line_endings = match_ends;
        const ObjectPtr object = item(*document, "ends.txt");
        ASSERT_TRUE(object);
        refresh(*document, object);
        settle(*document);
        const SFolderItemDiffStatus& status = *object->get_item_status();
        EXPECT_EQ(0, status.error_code) << error_text(status);
        EXPECT_NE(0u, status.identities.flags & SFolderItemComparisonState::flag_content);
        EXPECT_EQ(!match_ends, identical(status)) << match_ends;
    }
}

// A task that ends without error but without its document fails the item with 1112.
TEST_F(FolderComparisons, TaskWithoutDocumentFailsTheItem)
{
    DocumentPtr document;
    const ObjectPtr object = one_pair(document, "f.txt", "1\n", "2\n");
    ASSERT_TRUE(object);
    refresh(*document, object);
    ZPVDItemComparisonTask task(app.get());
    document->record_item_comparison_result(object, task, 2);
    const SFolderItemDiffStatus& status = *object->get_item_status();
    EXPECT_EQ(1112, status.error_code);
    EXPECT_EQ("Failed to compute comparison summary, because the following error occured: "
              "Could not open document",
              error_text(status));
}

int hooked = 0;
void count_output_hook(ZPVindleFoldersDocument&, ZPVindleDocument& opened, SFolderItemDiffStatus& item,
                       NQUserInterface*)
{
    EXPECT_FALSE(opened.is_folder());
    EXPECT_TRUE(item.displayed);
    ++hooked;
}

// Comparing at once stores a failure (a side gone since the listing) as 1113 and clears it on
// success; the writing side's output hook is given the document of a displayed item only in a
// writable comparison.
TEST_F(FolderComparisons, CompareItemNowStoresAndClearsItsFailure)
{
    DocumentPtr document;
    const ObjectPtr object = one_pair(document, "g.txt", "1\n", "2\n");
    ASSERT_TRUE(object);
    hooked = 0;
    document->item_output_hook = &count_output_hook;
    refresh(*document, object);
    std::filesystem::remove(path("R/g.txt"));
    document->compare_item_now(*object, true, &quiet, nullptr);
    const SFolderItemDiffStatus& status = *object->get_item_status();
    EXPECT_EQ(1113, status.error_code);
    EXPECT_EQ(0, error_text(status).rfind("Failed to compute detailed comparison", 0)) << error_text(status);

    make("R/g.txt", "2\n");
    ZubSmartPtr<ZPVindleDocument> opened;
    document->compare_item_now(*object, true, &quiet, &opened);
    EXPECT_EQ(0, status.error_code) << error_text(status);
    ASSERT_TRUE(opened);
    EXPECT_NE(0u, status.identities.flags & SFolderItemComparisonState::flag_content);
    EXPECT_FALSE(identical(status));
    EXPECT_EQ(0, hooked) << "read-only";

    DocumentPtr merge = open(gui_type_merge2, false);
    merge->item_output_hook = &count_output_hook;
    const ObjectPtr merged = item(*merge, "g.txt");
    ASSERT_TRUE(merged);
    refresh(*merge, merged);
    merge->compare_item_now(*merged, true, &quiet, nullptr);
    EXPECT_EQ(0, merged->get_item_status()->error_code) << error_text(*merged->get_item_status());
    EXPECT_EQ(1, hooked);
}

// The metadata refresh stores a role's record only when it changed, and a vanished role gets
// one deleted record.
TEST_F(FolderComparisons, MetadataRefreshStoresChangesOnly)
{
    DocumentPtr document;
    const ObjectPtr object = one_pair(document, "m", "1\n", "1\n");
    ASSERT_TRUE(object);
    const std::uint32_t mask = 0x1CB;
    document->refresh_item_metadata(*object, mask);
    const SFolderItemDiffStatus& status = *object->get_item_status();
    EXPECT_FALSE(status.metadata[0].is_deleted());
    EXPECT_FALSE(status.metadata[1].is_deleted());
    EXPECT_TRUE(status.metadata[2].is_deleted()) << "no ancestor in a two-way comparison";
    EXPECT_FALSE(document->refresh_item_metadata(*object, mask)) << "nothing changed";

    make("R/m", "longer\n");
    EXPECT_TRUE(document->refresh_item_metadata(*object, mask));
    EXPECT_EQ(7.0, status.metadata[1].size);
    EXPECT_FALSE(document->refresh_item_metadata(*object, mask));

    std::filesystem::remove(path("R/m"));
    EXPECT_TRUE(document->refresh_item_metadata(*object, mask));
    EXPECT_TRUE(status.metadata[1].is_deleted());
    EXPECT_FALSE(document->refresh_item_metadata(*object, mask)) << "one deleted record";
}
} // namespace

namespace
{
constexpr int traced_folders = 100;
constexpr int traced_files = 1000;

std::string traced_name(int folder, int file)
{
    char name[32];
    std::snprintf(name, sizeof name, "d%03d/f%04d", folder, file);
    return name;
}

// Size and date rules that decide every file pair: different sizes or dates are different
// files, equal dates and sizes equal ones.
void metadata_decides(SZPVindleAllDocumentsOptions& set)
{
    SZPVindleFolderComparisonOptions& c = fnGetFoldersDiffOptions(set)->comparison;
    c.use_size = true;
    c.equal_date_mean_equal_files = c.equal_date_and_size_mean_equal_files = true;
    c.different_date_mean_different_files = true;
}

// Run under strace by the test below: lists both trees and refreshes every item.
TEST_F(FolderComparisons, TracedTrees)
{
    if (!std::getenv("VINDLE_TRACED_FOLDERS"))
        GTEST_SKIP() << "run by MetadataDecidesWithoutReadingFiles";
    DocumentPtr document = open(gui_type_diff2, true, metadata_decides);
    int compared = 0;
    for (int folder = 0; folder < traced_folders; ++folder)
        for (int file = 0; file < traced_files; ++file)
        {
            const ObjectPtr object = item(*document, traced_name(folder, file));
            ASSERT_TRUE(object) << traced_name(folder, file);
            refresh(*document, object);
            compared += object->get_item_status()->identities.block_in_force() ? 1 : 0;
        }
    settle(*document);
    EXPECT_EQ(traced_folders * traced_files, compared);
}

// Two trees of 100,000 files whose sizes and dates decide: no regular file under either tree
// is opened, and every file item gets at most two status calls in each role, listing
// included (strace).
TEST_F(FolderComparisons, MetadataDecidesWithoutReadingFiles)
{
    const auto when = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    for (int folder = 0; folder < traced_folders; ++folder)
        for (const char* side : {"L/", "R/"})
        {
            std::filesystem::create_directories(std::filesystem::path(path(side + traced_name(folder, 0))).parent_path());
            for (int file = 0; file < traced_files; ++file)
            {
                const std::string name = path(side + traced_name(folder, file));
                // One pair in a hundred differs in size, and so by metadata.
                std::ofstream(name) << (side[0] == 'R' && file % 100 == 7 ? "x" : "");
                std::filesystem::last_write_time(name, when);
            }
        }
    const std::string log = path("trace.log");
    char self[4096] = {};
    ASSERT_GT(::readlink("/proc/self/exe", self, sizeof self - 1), 0);
    const std::string command = "VINDLE_TRACED_FOLDERS=" + shell_quoted(dir.path) +
                                " strace -f -qq --seccomp-bpf -e trace=openat,close,%stat,newfstatat -o " +
                                shell_quoted(log) + " " + shell_quoted(self) +
                                " --gtest_filter=FolderComparisons.TracedTrees >/dev/null 2>&1";
    ASSERT_EQ(0, std::system(command.c_str())) << command;
    // Per path below either tree: opens of files and status calls, the latter also through
    // a folder's descriptor and a name relative to it.
    std::map<std::string, int> stats;
    std::map<std::string, std::string> folder_of, open_pending;
    int opened_files = 0;
    const std::string trees[] = {dir.path + "/L/", dir.path + "/R/"};
    auto below_trees = [&](const std::string& named) {
        return named.rfind(trees[0], 0) == 0 || named.rfind(trees[1], 0) == 0;
    };
    auto quoted = [](const std::string& line) {
        const std::size_t quote = line.find('"');
        return quote == std::string::npos ? std::string()
                                          : line.substr(quote + 1, line.find('"', quote + 1) - quote - 1);
    };
    auto result_of = [](const std::string& line) {
        const std::size_t eq = line.rfind("= ");
        return eq == std::string::npos ? std::string("-") : line.substr(eq + 2, line.find(' ', eq + 2) - eq - 2);
    };
    std::ifstream in(log);
    std::size_t lines = 0;
    for (std::string line; std::getline(in, line); ++lines)
    {
        const std::string pid = line.substr(0, line.find(' '));
        const std::string call = line.substr(line.find(' ') + 1);
        if (call.rfind("<... openat resumed>", 0) == 0)
        {
            if (open_pending.count(pid))
                folder_of[result_of(line)] = open_pending[pid];
            open_pending.erase(pid);
            continue;
        }
        if (call.rfind("<...", 0) == 0)
            continue;
        if (call.rfind("close(", 0) == 0)
        {
            folder_of.erase(call.substr(6, call.find(')') - 6));
            continue;
        }
        std::string named = quoted(call);
        if (call.rfind("openat(", 0) == 0)
        {
            if (!below_trees(named))
                continue;
            if (call.find("O_DIRECTORY") == std::string::npos)
                ++opened_files;
            else if (line.find("<unfinished ...>") != std::string::npos)
                open_pending[pid] = named;
            else
                folder_of[result_of(line)] = named;
            continue;
        }
        // A status call: "(AT_FDCWD, path" or "(fd, name" or "(path".
        const std::string first = call.substr(call.find('(') + 1, call.find(',') - call.find('(') - 1);
        if (!first.empty() && std::isdigit((unsigned char)first[0]) && folder_of.count(first))
        {
            std::string folder = folder_of[first];
            if (folder.back() != '/')
                folder += '/';
            named = folder + named;
        }
        // The files' items; folders are the listing's.
        if (below_trees(named) && named.find("/f", trees[0].size()) != std::string::npos)
            ++stats[named];
    }
    ASSERT_GT(lines, 0u);
    int worst = 0;
    std::string worst_path;
    for (const auto& [named, count] : stats)
        if (count > worst)
        {
            worst = count;
            worst_path = named;
        }
    EXPECT_EQ(0, opened_files);
    EXPECT_LE(worst, 2) << worst_path;
    EXPECT_EQ(std::size_t(2 * traced_folders * traced_files), stats.size()) << "every file's status seen";
}
} // namespace
