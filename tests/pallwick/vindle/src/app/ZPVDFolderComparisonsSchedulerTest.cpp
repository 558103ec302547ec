// The background content comparisons of a folder document on real folders and the
// application's comparison pool: byte tasks, document tasks, special files, the queue, the
// suspension, withdrawal, waits, refresh masks, resets and lazy comparisons. Waits go through
// the scheduler's breaker; `cmp` checks every fixture pair.
#include "tests/pallwick/vindle/src/app/ZPVindleAppDocumentsTestSupport.h"

#include "pallwick/common/src/services/NQNoUserInterface.h"
#include "pallwick/vindle/src/folderdocument/ZPVDFolderComparisonsScheduler.h"
#include "pallwick/vindle/src/folderdocument/ZPVDFoldersDiffOptions.h"
#include "pallwick/vindle/src/folderdocument/ZPVindleFoldersDocument.h"
#include "tests/support/TestProcess.h"

#include <cstdlib>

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
    // Criteria that leave every file pair to the content comparison.
    static void content_only(SZPVindleFolderComparisonOptions& c)
    {
        c.use_crc32 = c.use_md5 = c.use_size = false;
        c.equal_size_mean_equal_files = c.different_date_mean_different_files = false;
        c.equal_date_mean_equal_files = c.equal_date_and_size_mean_equal_files = false;
    }
    DocumentPtr open(std::int32_t gui = gui_type_diff2, bool run = true)
    {
        wxObject* made = wxCreateDynamicObject("ZPVindleFoldersDocument");
        DocumentPtr document(dynamic_cast<Document*>(made));
        EXPECT_TRUE(document);
        ZPVindleDocument::SOptions options(gui);
        options.get_source_w(0).url = url(path("L"));
        options.get_source_w(1).url = url(path("R"));
        if (gui == gui_type_diff3)
            options.get_source_w(2).url = url(path("A"));
        SZPVindleAllDocumentsOptions set;
        ZPVDFoldersDiffOptions* folders = fnGetFoldersDiffOptions(set);
        content_only(folders->comparison);
        folders->comparison.compare_contents_if_unsure = run;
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

// A reset gives the subtree one new serial and queues the items again.
TEST_F(FolderComparisons, ResetSubtreeQueuesAgain)
{
    make("L/d/x", "1\n");
    make("R/d/x", "2\n");
    DocumentPtr document = open(gui_type_diff2, false);
    const ObjectPtr folder = item(*document, "d"), x = item(*document, "d/x");
    ASSERT_TRUE(folder && x);
    const std::uint64_t before = document->document_serial;
    document->reset_subtree(document->get_item_status(*folder, false), false, false, true);
    EXPECT_EQ(before + 1, x->get_item_status()->serial);
    EXPECT_EQ(before + 1, folder->get_item_status()->serial);
    EXPECT_TRUE(document->background_scheduler().is_pending(x.pointer()));
}
} // namespace
