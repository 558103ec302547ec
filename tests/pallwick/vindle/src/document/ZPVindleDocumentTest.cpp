// The comparison document base: names, source description updates, encodings, output
// options, events, reload and the defaults every document kind inherits.
#include "ZPVindleDocumentTestSupport.h"

#include "pallwick/common/src/vfs/ZPSpecialFsUrl.h"
#include "pallwick/common/src/zpcommandprocessor/ZPCommandProcessor.h"
#include "pallwick/vindle/src/config/SZPVindleConfig.h"
#include "pallwick/vindle/src/config/SZPVindleMRU.h"
#include "pallwick/vindle/src/document/IZPVindleMenu.h"
#include "pallwick/vindle/src/document/ZPGuiCompositeDocument.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentHelpers.h"
#include "tests/support/DocumentTypeDefinition.h"

#include <gtest/gtest.h>
#include <thread>

using namespace doc_test;

// Follows where a document's name comes from. A merge document answers its preferred name while it
// has no target; once a target is set, the target's file name without extension takes over, so
// "/out/result.txt" gives "result" even though "my set" is still stored.
TEST(ZPVindleDocumentTest, DocumentNameAndOutputUrl)
{
    TestDocument document(gui_type_merge2);
    document.full->alldocs_options->preferred_name = u8("my set");
    EXPECT_EQ(str(document.get_document_name()), "my set");
    EXPECT_FALSE(document.get_output_url());

    document.set_output_targets({local_url("/out/result.txt")});
    ASSERT_TRUE(document.get_output_url());
    EXPECT_EQ(str(document.get_output_url()->get_editable_path()), "/out/result.txt");
    EXPECT_EQ(str(document.get_document_name()), "result");

    // An edit document has no output URL whatever its export options say.
    TestDocument edit(gui_type_edit);
    edit.full->alldocs_options->preferred_name = u8("set");
    // The same target as above is set on purpose: the edit document must ignore it for both the
    // URL and the name, so the name stays "set" and does not turn into "result".
    edit.set_output_targets({local_url("/out/result.txt")});
    EXPECT_FALSE(edit.get_output_url());
    EXPECT_EQ(str(edit.get_document_name()), "set");

    // An empty target list gives no URL.
    TestDocument empty(gui_type_diff2);
    // Setting an empty list differs from never setting one, since the lookup must cope with a list
    // that exists but has no first element.
    empty.set_output_targets({});
    EXPECT_FALSE(empty.get_output_url());
}

// Runs one description change per case on a fresh document and checks four results together: the
// reload flag, the calls the document logged, the events its watchers heard and the description it
// holds afterwards. The cases split in two: changes that can be taken at once, and changes of a
// source's URL or encoding, which need a reload first. The result role is the exception, as its
// new URL is taken without one.
TEST(ZPVindleDocumentTest, UpdateSourceDescription)
{
    struct Case
    {
        const char* name;
        std::int32_t role;
        void (*change)(SSourceDescription&);
        bool reload_needed;
        // The logged calls joined with "|", so "output |gather" stands for two entries. The text
        // after "output" is blank in the cases that change role 0 or 1 and is "R" in the case that
        // gives the result role that title.
        const char* calls;
        const char* events;
    };
    const Case cases[] = {
        {"equal", 0, [](SSourceDescription&) {}, false, "", ""},
        {"new title", 0, [](SSourceDescription& d) { d.title = u8("T"); }, false, "output |gather",
         "2007 L"},
        {"new output flag", 1, [](SSourceDescription& d) { d.output = true; }, false,
         "output |gather", "2007 L"},
        {"new URL", 0, [](SSourceDescription& d) { d.url = local_url("/x/other.txt"); }, true,
         "detach", ""},
        {"new encoding", 1,
         [](SSourceDescription& d) { d.loading_encoding->encoding = 1252; }, true, "detach", ""},
        {"result, new URL", 3,
         [](SSourceDescription& d)
         {
             d.url = local_url("/x/r.txt");
             d.title = u8("R");
         },
         false, "detach|output R|gather", "2007 L"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestDocument document;
        document.source(0).url = local_url("/x/a/f.txt");
        document.source(0).title = u8("L");
        document.source(1).url = local_url("/x/b/f.txt");
        // The recorder watches before the update starts, so an event sent during the call is
        // caught.
        EventRecorder recorder;
        recorder.watcher.set_watched_object(&document);

        // The change is made on a copy, and the document learns of it through the update call. The
        // copy must own its encoding object: if it shared the document's, the "new encoding" case
        // would alter both sides and the update would find no difference.
        SSourceDescription description(document.source(c.role));
        c.change(description);
        const SSourceDescription before(document.source(c.role));
        // Starts with the opposite of the expected answer, so the check below passes only if the
        // call really writes its output argument, for false as well as for true.
        bool reload_needed = !c.reload_needed;
        EXPECT_EQ(document.update_source_description(c.role, description, false, nullptr,
                                                     reload_needed),
                  0);
        EXPECT_EQ(reload_needed, c.reload_needed);
        std::string calls;
        for (const std::string& call : document.calls)
            calls += (calls.empty() ? "" : "|") + call;
        EXPECT_EQ(calls, c.calls);
        std::string events;
        for (const std::string& event : recorder.events)
            events += event;
        EXPECT_EQ(events, c.events);
        // When a reload is needed the document still holds the old description, although the call
        // returned 0; the flag alone tells that nothing was stored. Otherwise the new description
        // has been taken over completely.
        if (c.reload_needed)
            EXPECT_TRUE(document.source(c.role).equals(before));
        else
            EXPECT_TRUE(document.source(c.role).equals(description));
    }
}

// Role 5 names no single source here: it makes the lookup search the roles for an encoding that is
// set. The first argument picks loading encodings with true and saving encodings with false.
TEST(ZPVindleDocumentTest, EncodingProperties)
{
    TestDocument document;
    document.source(0).saving_encoding->encoding = 65001;
    // Every loading encoding unset: role 0's saving properties.
    EXPECT_EQ(document.get_encoding_properties(true, 5).encoding, 65001);
    document.source(1).loading_encoding->encoding = 1252;
    // Role 0's loading encoding is still unset, so the search goes on to role 1 and finds 1252.
    // The fallback to role 0's saving encoding, 65001, no longer applies.
    EXPECT_EQ(document.get_encoding_properties(true, 5).encoding, 1252);
    document.source(1).saving_encoding->encoding = 28591;
    // Both saving encodings are set now, 65001 for role 0 and 28591 for role 1, and the lower role
    // wins. Setting role 0 back to automatic lets the search pass on to 28591.
    EXPECT_EQ(document.get_encoding_properties(false, 5).encoding, 65001);
    document.source(0).saving_encoding->encoding = SEncodingProperties::automatic_encoding;
    EXPECT_EQ(document.get_encoding_properties(false, 5).encoding, 28591);
    EXPECT_EQ(document.get_encoding_properties(false, 1).encoding, 28591);
    // A named role answers for itself: role 0 gives automatic even though role 1 has a loading
    // encoding of 1252 that a search with role 5 would have found.
    EXPECT_EQ(document.get_encoding_properties(true, 0).encoding,
              SEncodingProperties::automatic_encoding);
}

// Moves the output flag from role to role and checks when the places to write to count as well
// defined: at least one role must have the flag, and a flagged role needs a place that can be
// written.
TEST(ZPVindleDocumentTest, OutputOptions)
{
    TestDocument document;
    document.source(0).url = local_url("/x/a.txt");
    document.source(1).url = local_url("/x/b.txt", false);
    // No role has the output flag yet, and having no place at all counts as not well defined,
    // although the left URL could be written.
    EXPECT_FALSE(document.get_output_options().are_output_places_well_defined());

    document.source(1).output = true; // right role's URL cannot be written
    auto options = document.get_output_options();
    EXPECT_TRUE(options.output[1]);
    EXPECT_FALSE(options.writable[1]);
    EXPECT_FALSE(options.are_output_places_well_defined());

    document.source(1).output = false;
    document.source(0).output = true;
    // The right URL still cannot be written, but without the output flag it no longer matters; the
    // left role alone decides.
    EXPECT_TRUE(document.get_output_options().are_output_places_well_defined());
    document.caches[0].converted = true; // a converted source is not writable
    EXPECT_FALSE(document.get_output_options().writable[0]);
    EXPECT_FALSE(document.get_output_options().are_output_places_well_defined());

    // The result role is always writable; its place must be a writable URL.
    EXPECT_TRUE(document.get_output_options().writable[3]);
    // Role 0 is still marked as converted, so its flag has to go before the result role can be
    // judged by itself.
    document.source(0).output = false;
    document.source(3).output = true;
    // Writable alone is not enough: the result role reports writable, yet it has no URL, so there
    // is no place to write to.
    EXPECT_FALSE(document.get_output_options().are_output_places_well_defined());
    document.source(3).url = local_url("/x/r.txt");
    EXPECT_TRUE(document.get_output_options().are_output_places_well_defined());

    // Without caches a role is writable when its URL is.
    document.with_caches = false;
    // The converted mark on role 0 is still set, but it lives in the caches and has no effect once
    // the document works without them.
    EXPECT_TRUE(document.get_output_options().writable[0]);

    // Targets of format 0: one per role with the output flag, extra value -1.
    document.source(1).output = true;
    // The list starts with one blank target. Roles 1 and 3 have the output flag, so a count of 2
    // shows that the old entry was dropped and not added to. The targets follow role order, and
    // role 1 is listed even though its URL cannot be written: this call does not filter by that.
    CZUBList<STargetDescription> targets;
    targets.AddTail(STargetDescription());
    ASSERT_EQ(document.get_output_targets(true, 0, targets, nullptr), 0);
    ASSERT_EQ(targets.Count(), 2);
    EXPECT_EQ(str(targets.Begin()->url->get_editable_path()), "/x/b.txt");
    EXPECT_EQ(targets.Begin()->output_index, -1);
    EXPECT_EQ(str(targets.Last()->url->get_editable_path()), "/x/r.txt");
}

// Checks the order of side effects around events and reloading: the document does its own work
// first, then coordinators and watchers are told. Two coordinators are registered, since the first
// one gets a step that the second does not.
TEST(ZPVindleDocumentTest, EventsAndReloadWithVisualState)
{
    TestDocument document;
    RecordingCoordinator first, second;
    document.register_coordinator(&first);
    document.register_coordinator(&second);
    EventRecorder recorder;
    recorder.watcher.set_watched_object(&document);

    // 2007 re-gathers the watched URLs before the watchers hear it.
    struct Order : IZubWatcher
    {
        TestDocument* document;
        std::vector<std::string>* seen;
        void vw_process_event(ZubWatcherBase*, const ZubWatcherEvent&) override
        {
            // Notes how many calls the document had logged when the event arrived. "heard after 1"
            // proves that the gathering was done by then; 0 would mean that watchers could act on
            // outdated watched URLs.
            seen->push_back("heard after " + std::to_string(document->calls.size()));
        }
    } order;
    std::vector<std::string> seen;
    order.document = &document;
    order.seen = &seen;
    ZubWatcherBase order_watcher(&order);
    order_watcher.set_watched_object(&document);
    document.notify_document_event(ZPVindleDocumentReopenedEvent(document.get_document_options()),
                                   false);
    EXPECT_EQ(document.calls, (std::vector<std::string>{"gather"}));
    EXPECT_EQ(seen, (std::vector<std::string>{"heard after 1"}));
    // This watcher has shown what it is for and is taken off before the reload, which sends an
    // event of its own.
    order_watcher.detach();

    document.calls.clear();
    // The recorder was watching during the notification above, so it is emptied to leave just the
    // event of the reload.
    recorder.events.clear();
    ZPVisualState state;
    EXPECT_EQ(document.reload_with_visual_state(nullptr, &state), 0);
    EXPECT_EQ(document.calls, (std::vector<std::string>{"load"}));
    // Both coordinators hear of the finished load and of the options, but the saved visual state
    // goes to the first one only. It comes last, after the view has been told about the content it
    // applies to.
    EXPECT_EQ(first.calls, (std::vector<std::string>{"after_load", "options", "state"}));
    EXPECT_EQ(second.calls, (std::vector<std::string>{"after_load", "options"}));
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"2006 100"}));

    // Neither loaded nor shown: reload does nothing.
    document.unregister_coordinator(&first);
    document.unregister_coordinator(&second);
    document.calls.clear();
    EXPECT_EQ(document.reload(nullptr), 0);
    EXPECT_TRUE(document.calls.empty());
}

// Pins the answers a document gives when its kind overrides nothing, then the rules for the
// modified state. Kinds that rely on these defaults change with them, so a new default value shows
// up here first.
TEST(ZPVindleDocumentTest, BaseDefaults)
{
    TestDocument document(gui_type_diff2);
    document.source(0).url = local_url("/x/a.txt");
    document.source(1).url = local_url("/x/b.txt");
    EXPECT_TRUE(document.has_role(0));
    EXPECT_FALSE(document.has_role(2)); // no ancestor URL
    EXPECT_FALSE(document.has_role(4));
    EXPECT_FALSE(document.is_usable(4));
    EXPECT_FALSE(document.is_usable(2));
    EXPECT_FALSE(document.get_composite_document(0)); // no composite sub-document
    EXPECT_TRUE(document.is_read_only());
    EXPECT_FALSE(document.is_mono_file());
    EXPECT_TRUE(document.is_able_to_merge());
    EXPECT_FALSE(document.is_able_to_merge_inclusively());
    EXPECT_FALSE(document.is_folder());
    EXPECT_FALSE(document.is_sub_document());
    EXPECT_EQ(str(ZubDescStr(document.get_document_export_menu_name())), "fnNoExportMenu");
    // The qualified name skips virtual dispatch, so the base version of detach_sub_document runs
    // even if the test document overrides it. These four operations share the answer 1091 in the
    // base.
    for (int code : {document.ZPVindleDocument::detach_sub_document(nullptr),
                     document.paste_source(0, nullptr),
                     document.import_source_data(0, nullptr, 0, nullptr),
                     document.do_specific_import_usage(0, 0, nullptr, nullptr, nullptr, nullptr)})
        EXPECT_EQ(code, 1091);

    // The two-argument refresh is the three-argument one with role 5.
    document.refresh(true, nullptr);
    EXPECT_EQ(document.calls, (std::vector<std::string>{"refresh 5"}));

    // Modified options but not content.
    RecordingCoordinator coordinator;
    document.register_coordinator(&coordinator);
    // The first argument stands for the content, the second for the options. With false and 1 the
    // document must be saved but its content need not be, and the format to save on close is 7.
    document.set_modified_state(false, 1);
    EXPECT_TRUE(document.must_be_saved());
    EXPECT_FALSE(document.content_must_be_saved());
    EXPECT_EQ(document.get_format_to_save_on_close(), 7);
    // Modified content takes precedence over modified options: the format turns from 7 to 0, or to
    // 1 when the document is a collection.
    document.set_modified_state(true, 2);
    EXPECT_EQ(document.get_format_to_save_on_close(), 0);
    document.collection = true;
    EXPECT_EQ(document.get_format_to_save_on_close(), 1);
    // One notification for each of the two state changes. The second is sent although the document
    // already had to be saved, because content and options values both differ from before.
    EXPECT_EQ(coordinator.calls,
              (std::vector<std::string>{"notify 5 true", "notify 5 true"}));

    // mark_as_saved without a command processor clears both flags and tells the coordinators.
    coordinator.calls.clear();
    document.mark_as_saved();
    EXPECT_FALSE(document.must_be_saved());
    EXPECT_EQ(coordinator.calls, (std::vector<std::string>{"notify 5 false"}));
    // Nothing changes, nothing told.
    document.set_modified_state(false, 0);
    EXPECT_EQ(coordinator.calls.size(), 1u);
}

// Follows the modified state between a document and its command processor: an open transaction
// holds back the news, saving commits it, and undoing back to the saved point makes the document
// unmodified again.
TEST(ZPVindleDocumentTest, MarkAsSavedCommitsAndMarksTheProcessor)
{
    // A command that succeeds without touching anything, so what the test sees comes from the
    // bookkeeping of the processor alone.
    struct Noop : ZPCommand
    {
        Noop() : ZPCommand(true) {}
        bool Do() override { return true; }
        bool Undo() override { return true; }
    };
    TestDocument document;
    ZPCommandProcessor processor;
    // The link is needed in both directions: the processor tells its document about updates, and
    // the document reaches the processor to commit and mark it when saved.
    processor.document = &document;
    document.processor = &processor;
    processor.StartTransaction(); // stored while no transaction is open yet: told dirty
    EXPECT_TRUE(document.content_must_be_saved());
    // Clears the flag by hand, so the check after the next command can tell whether the processor
    // reported it.
    document.set_modified_state(false, 0);
    processor.Submit(new Noop());
    EXPECT_FALSE(document.content_must_be_saved()); // not told while the transaction is open
    // Saving with a transaction open must commit it first; the command inside then belongs to the
    // saved state, which is why the processor is neither in a transaction nor dirty afterwards.
    document.mark_as_saved();
    EXPECT_FALSE(processor.IsTransactionStarted());
    EXPECT_FALSE(processor.IsDirty());
    EXPECT_FALSE(document.must_be_saved());
    processor.Submit(new Noop());
    EXPECT_TRUE(document.content_must_be_saved()); // document_was_updated(true)
    // Undoing the one command submitted since saving returns to the saved point, so the content
    // flag is cleared again and does not stay set because of the earlier change.
    processor.Undo();
    EXPECT_FALSE(document.content_must_be_saved());
}

// Lets several threads drop references at the same time. release must answer true exactly for the
// call that drops the last one; a count that is not atomic could lose a decrement or let two
// callers believe they were last.
TEST(ZPVindleDocumentTest, ReleaseAnswersTrueOnceAcrossThreads)
{
    int destroyed = 0;
    auto* document = new TestDocument();
    document->destroyed = &destroyed;
    constexpr int kThreads = 4;
    constexpr int kPerThread = 2000;
    // One reference for the test itself, kept apart from the 4 * 2000 = 8000 that the threads
    // drop. It keeps the document alive during the race, so the count must be exactly 1 at the
    // end.
    document->add_ref();
    for (int i = 0; i < kThreads * kPerThread; ++i)
        document->add_ref();
    // Atomic because the threads share it; with a plain int the test would have a data race of its
    // own.
    std::atomic<int> deleted{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [&]
            {
                for (int i = 0; i < kPerThread; ++i)
                    if (document->release())
                        ++deleted;
            });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(deleted.load(), 0);
    EXPECT_EQ(document->get_ref_count(), 1);
    // This drops the last reference, so the document must not be touched afterwards. The
    // destruction is counted in a local variable of the test, which can still be read.
    EXPECT_TRUE(document->release());
    EXPECT_EQ(destroyed, 1);
}

// Checks the short and the full title for one combination of sources, result title and output
// target at a time. A null field leaves that part of the document unset.
TEST(ZPVindleDocumentTest, Titles)
{
    struct Case
    {
        const char* name;
        std::int32_t gui;
        const char* left;
        const char* right;
        const char* result_title;
        const char* output;
        const char* title;
        const char* full_title;
    };
    // In the first case both files are called f.txt, so the short title names the differing
    // folders a and b before the shared name, while the full title joins both paths. A result
    // title or an output target replaces the source names, except that an edit document keeps its
    // source's name despite a target. With no sources the presentation picks the wording.
    const Case cases[] = {
        {"two files", gui_type_diff2, "/x/a/f.txt", "/x/b/f.txt", nullptr, nullptr,
         "a # b - f.txt", "/x/a/f.txt # /x/b/f.txt"},
        {"no sources, comparison", gui_type_diff2, nullptr, nullptr, nullptr, nullptr,
         "untitled comparison", "untitled comparison"},
        {"no sources, edit", gui_type_edit, nullptr, nullptr, nullptr, nullptr,
         "untitled document", "untitled document"},
        {"no sources, merge3", gui_type_merge3, nullptr, nullptr, nullptr, nullptr,
         "untitled merge", "untitled merge"},
        {"well", gui_type_diff2, "/x/a/f.txt", "stdin", nullptr, nullptr, "f.txt",
         "/x/a/f.txt"},
        {"result title", gui_type_merge2, "/x/a/f.txt", "/x/b/f.txt", "R", nullptr, "R", "R"},
        {"output target", gui_type_diff2, "/x/a/f.txt", "/x/b/f.txt", nullptr, "/out/m.txt",
         "m.txt", "/out/m.txt"},
        {"output target of an edit", gui_type_edit, "/x/a/f.txt", nullptr, nullptr, "/out/m.txt",
         "f.txt", "/x/a/f.txt"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestDocument document(c.gui);
        // Turns the word "stdin" into the special URL for standard input, which cannot be written
        // as a local path. In the case that uses it, that side adds nothing to the title and the
        // left file stands alone.
        auto url = [](const char* path)
        {
            if (std::string(path) == "stdin")
                return ZPUrlPtr(
                    new ZPSpecialFsUrl(nullptr, kSpecialStdin, ZubDescStr(), IZPDCVFSUrl::SFlags()));
            return local_url(path);
        };
        if (c.left)
            document.source(0).url = url(c.left);
        if (c.right)
            document.source(1).url = url(c.right);
        if (c.result_title)
            document.source(3).title = u8(c.result_title);
        if (c.output)
            document.set_output_targets({local_url(c.output)});
        EXPECT_EQ(str(document.get_title(false, merge_format_none)), c.title);
        EXPECT_EQ(str(document.get_title(true, merge_format_none)), c.full_title);
    }
}

TEST(ZPVindleDocumentTest, SharedHelpers)
{
    // Pairs of presentation and expected layout. A two-way presentation shares the layout of its
    // three-way partner: diff2 (3) and diff3 (4) both give 4, merge2 (5) and merge3 (6) both give
    // 6. Values without a layout of their own, such as 7, 8 and -1, give 0.
    const std::int32_t layouts[][2] = {{0, 0}, {1, 2}, {2, 2}, {3, 4}, {4, 4}, {5, 6},
                                       {6, 6}, {7, 0}, {8, 0}, {-1, 0}};
    for (const auto& layout : layouts)
        EXPECT_EQ(fnGuiTypeFrameLayout(layout[0]), layout[1]) << layout[0];
    // The position in the array is the numeric value of the presentation, so the order here has to
    // match the numbering.
    const char* names[] = {"none", "show", "edit", "diff2", "diff3", "merge2", "merge3", "open"};
    for (int gui = 0; gui < 8; ++gui)
        EXPECT_STREQ(fnGetGuiTypeName(gui), names[gui]);
    for (int format = 0; format <= 9; ++format)
    {
        EXPECT_EQ(fnFormatUsesStatusOptions(format), format == 1 || format == 2 || format == 7);
        EXPECT_EQ(fnFormatTakesBackup(format), format <= 2);
    }
    // A negative format needs its own check: a bare comparison with 2, as in the loop above, would
    // let -1 through.
    EXPECT_FALSE(fnFormatTakesBackup(-1));

    // Statistics without profile: nothing written, success.
    XmlSerializer serializer;
    XmlSerializer::Element root = nullptr;
    ASSERT_LT(serializer.CreateElement(nullptr, u8("root"), root), 1000);
    EXPECT_EQ(fnSaveStatisticsToXml(ZubDataSet(), serializer, u8("statistics"), root, 1), 0);
    XmlSerializer::Element found = nullptr;
    // Looking for the element is what proves that nothing was written: the save call itself
    // answered 0, which it would also do after writing something.
    EXPECT_EQ(serializer.GetElement(root, u8("statistics"), found), 1116);

    SStatsAccumulation stats(3);
    // The middle entry is not wanted and has by far the largest values, so including it by mistake
    // would be obvious. What remains is 10 + 20 = 30 for the sums and 2 + 3 = 5 for the counts.
    stats.wanted = {1, 0, 1};
    stats.counts = {2, 100, 3};
    stats.sums = {10, 1000, 20};
    EXPECT_EQ(stats.sum_wanted_sums(), 30u);
    EXPECT_EQ(stats.sum_wanted_counts(), 5);

    // Same source: kind 1 only.
    SSourceDescription a, b;
    a.url = local_url("/x/f.txt");
    b.url = local_url("/x/f.txt");
    // With kind 0 a description does not even match itself. With kind 1 the URLs are compared by
    // what they point to, since a and b hold separate objects for the same path. Two descriptions
    // without a URL do not match either.
    EXPECT_FALSE(a.designates_same_source(a, 0));
    EXPECT_TRUE(a.designates_same_source(b, 1));
    b.url = local_url("/x/g.txt");
    EXPECT_FALSE(a.designates_same_source(b, 1));
    EXPECT_FALSE(SSourceDescription().designates_same_source(SSourceDescription(), 1));

    // A description made from a URL and another takes all but the file type.
    a.title = u8("T");
    a.output = true;
    a.loading_encoding->encoding = 1252;
    // The source gets a real file type, so the blank one found in the new description shows that
    // it was left out and not merely blank from the start.
    a.file_type.generate();
    const SSourceDescription made(local_url("/y/h.txt"), a);
    EXPECT_EQ(str(made.title), "T");
    EXPECT_TRUE(made.output);
    EXPECT_EQ(made.loading_encoding->encoding, 1252);
    EXPECT_TRUE(made.file_type == ZubGuid());
    EXPECT_EQ(str(made.url->get_editable_path()), "/y/h.txt");
}

// Changes the options of a diff2 document and checks the returned code together with the calls it
// made, which shows how far a refused change got before it stopped.
TEST(ZPVindleDocumentTest, ChangeOptions)
{
    ZPVindleDocumentType texts(
        vindle_test::document_type_definition("cotexts", "Texts", nullptr, nullptr, false));
    ZPVindleDocumentType images(
        vindle_test::document_type_definition("coimages", "Images", nullptr, nullptr, false));
    TestDocument container;
    struct Case
    {
        const char* name;
        std::int32_t gui;
        const ZPVindleDocumentType* type;
        bool other_container;
        int code;
        const char* calls; // after the four source changes
    };
    // Gaining a result makes the document editable, and going from two to three sides switches the
    // presentation; merge3 needs both, in that order. A null document type is accepted although
    // the document has one. The two kinds of refusal differ: another type or container stops
    // before anything is changed, while the switch to show fails with 1023 after the source
    // changes have already been made.
    const Case cases[] = {
        {"diff2 to merge2 becomes editable", gui_type_merge2, nullptr, false, 0, "editable"},
        {"diff2 to diff3 switches to three-way", gui_type_diff3, nullptr, false, 0, "gui 4"},
        {"diff2 to merge3", gui_type_merge3, &texts, false, 0, "editable|gui 6"},
        {"diff2 to show is refused", gui_type_show, nullptr, false, 1023, ""},
        {"another document type", gui_type_diff2, &images, false, 1023, nullptr},
        {"another container", gui_type_diff2, nullptr, true, 1023, nullptr},
        {"encodings only", gui_type_diff2, nullptr, false, 0, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestDocument document(gui_type_diff2);
        document.full->options.document_type = &texts;
        // Starts from the document's current options, so what differs is limited to the fields set
        // below: presentation, type, container and the encoding of role 1.
        ZPVindleDocument::SFullDocOptions changed;
        changed.options = document.get_document_options();
        changed.options.gui_type = c.gui;
        changed.options.document_type = c.type;
        if (c.other_container)
            changed.options.container_document = &container;
        changed.options.get_source_w(1).loading_encoding->encoding = 1252;
        changed.alldocs_options = document.full->alldocs_options;
        const ZubError code = document.change_options(changed, nullptr, false, false);
        EXPECT_EQ(code.code(), c.code);
        std::string calls;
        for (const std::string& call : document.calls)
            calls += (calls.empty() ? "" : "|") + call;
        // Null means that nothing at all may have been called; an empty string means that the four
        // source changes are there and nothing follows them.
        if (!c.calls)
            EXPECT_EQ(calls, "");
        else
            EXPECT_EQ(calls, std::string("source 0 65535|source 1 1252|source 2 65535|"
                                         "source 3 65535") +
                                 (*c.calls ? "|" : "") + c.calls);
    }
}

TEST(ZPVindleDocumentTest, CompletenessAndSides)
{
    // The pair 999 and 1000 pins the limit from which codes block. 1064 and 1068 lie above it but
    // are exceptions, which the checks below depend on.
    for (auto [code, blocking] : std::vector<std::pair<int, bool>>{
             {0, false}, {999, false}, {1000, true}, {1040, true}, {1064, false}, {1068, false}})
        EXPECT_EQ(fnIsBlockingLoadError(code), blocking) << code;

    // The right source failed with 1064: complete enough when shown, or with setting 8 yes.
    TestDocument document;
    document.role_error[1] = 1064;
    SNQUserSettings settings;
    ZubDescriptiveError error;
    // The document is neither shown nor covered by a setting, so the error that does not block
    // still counts against it and is handed back in the last argument.
    EXPECT_FALSE(document.is_complete_enough(&settings, nullptr, error));
    EXPECT_EQ(error.code(), 1064);
    RecordingCoordinator coordinator;
    document.register_coordinator(&coordinator);
    EXPECT_TRUE(document.is_complete_enough(&settings, nullptr, error));
    EXPECT_EQ(error.code(), 0);
    // Taken off again so that the document is no longer shown and the setting alone has to make
    // the next answer true.
    document.unregister_coordinator(&coordinator);
    settings.set_answer(8, 1);
    EXPECT_TRUE(document.is_complete_enough(&settings, nullptr, error));

    // A blocking error is never complete enough, shown or not.
    document.role_error[1] = 1040;
    document.register_coordinator(&coordinator);
    EXPECT_FALSE(document.is_complete_enough(&settings, nullptr, error));
    EXPECT_EQ(error.code(), 1040);
    // A role still loading: not complete (the base's 1007).
    document.role_error[1] = 0;
    document.role_loaded[2] = false;
    EXPECT_FALSE(document.is_complete_enough(&settings, nullptr, error));
    EXPECT_EQ(error.code(), 1007);
    document.unregister_coordinator(&coordinator);

    // Sides by presentation: left, right, ancestor, result.
    const std::pair<std::int32_t, const char*> sides[] = {
        {gui_type_show, "1000"},   {gui_type_edit, "1000"},   {gui_type_diff2, "1100"},
        {gui_type_diff3, "1110"},  {gui_type_merge2, "1101"}, {gui_type_merge3, "1111"},
        {gui_type_open, "1101"},
    };
    for (const auto& [gui, expected] : sides)
    {
        TestDocument shown(gui);
        std::string got;
        // Builds one digit per role, so merge2 with "1101" has left, right and result but no
        // ancestor. Role 4 is outside these four and has no side in any presentation listed.
        for (std::int32_t role = 0; role < 4; ++role)
            got += shown.has_side(role) ? "1" : "0";
        EXPECT_EQ(got, expected) << gui;
        EXPECT_FALSE(shown.has_side(4));
    }
}

// Follows a document that belongs to a container as it is detached, first by direct calls with a
// user interface and then by the loss of its last coordinator, where no question may appear.
TEST(ZPVindleDocumentTest, DetachingFromTheContainer)
{
    TestDocument container;
    TestDocument document;
    // Without this the detach step would be noted among the document's calls, and the list at the
    // end is expected to hold nothing but "last".
    document.record_detach = false;
    EXPECT_EQ(document.detach_from_container(nullptr).code(), 0); // not a sub-document
    document.full->options.container_document = &container;
    EXPECT_TRUE(document.is_sub_document());

    // With a user interface question 2 is asked every time; a refusal cancels.
    AnsweringUi ui;
    ui.answer = 0;
    EXPECT_EQ(document.detach_from_container(&ui).code(), 1004);
    ui.answer = 1;
    EXPECT_EQ(document.detach_from_container(&ui).code(), 0);
    ASSERT_EQ(ui.questions.size(), 2u);
    EXPECT_EQ(ui.questions[0].find("This document is used to solve conflicts in a folder."), 0u);
    // Two attempts but one entry: the refused one ended with 1004 before the container was told.
    EXPECT_EQ(container.detached, (std::vector<ZPVindleDocument*>{&document}));

    // The last window going detaches without a question, then the last-coordinator step.
    RecordingCoordinator coordinator;
    document.register_coordinator(&coordinator);
    document.calls.clear();
    document.unregister_coordinator(&coordinator);
    // The container is told a second time, while the number of questions stays at two, because
    // this path has no user interface to ask with.
    EXPECT_EQ(container.detached.size(), 2u);
    EXPECT_EQ(ui.questions.size(), 2u);
    EXPECT_EQ(document.calls, (std::vector<std::string>{"last"}));
}

// Covers how a role's options are looked up, what happens when the shared options are replaced,
// where the visual state comes from and how an options set reaches the application.
TEST(ZPVindleDocumentTest, OptionsSetAndRoleKey)
{
    TestDocument document;
    // Real identifiers are generated so that the comparisons below cannot succeed just because
    // both sides are blank.
    document.full->alldocs_options->unique_id.generate();
    document.caches[1].file_type.generate();
    const SZPVindleFileTypeId key = document.get_role_options_key(1);
    EXPECT_TRUE(key.file_type == document.caches[1].file_type);
    EXPECT_TRUE(key.options_set == document.full->alldocs_options->unique_id);
    document.with_caches = false;
    EXPECT_TRUE(document.get_role_options_key(1).file_type == ZubGuid(ZubGuid::EZero));
    document.with_caches = true;

    // Equal shared options: nothing changes.
    ZubSmartPtr<SZPVindleAllDocumentsOptions> same(
        new SZPVindleAllDocumentsOptions(*document.full->alldocs_options));
    EXPECT_TRUE(document.set_document_alldocs_options(same.pointer(), 0, 0, nullptr));
    EXPECT_FALSE(document.caches[1].file_type == ZubGuid(ZubGuid::EZero));
    EXPECT_NE(document.full->alldocs_options.pointer(), same.pointer());
    // Other shared options: taken, and the file types in use forgotten.
    ZubSmartPtr<SZPVindleAllDocumentsOptions> other(new SZPVindleAllDocumentsOptions());
    // An extra entry in the shared options is enough to make the two sets unequal; the call then
    // answers false and takes the new content.
    other->shared_options_cache.file_types_options.set_member(u8("0"),
                                                              new SZPVindleFileTypesOptions());
    EXPECT_FALSE(document.set_document_alldocs_options(other.pointer(), 0, 0, nullptr));
    EXPECT_TRUE(document.full->alldocs_options->shared_options_cache.equals(
        other->shared_options_cache));
    EXPECT_TRUE(document.caches[1].file_type == ZubGuid(ZubGuid::EZero));

    // The visual state comes from the first coordinator.
    EXPECT_FALSE(document.save_visual_state());
    RecordingCoordinator first, second;
    first.state = new ZPVisualState();
    document.register_coordinator(&first);
    document.register_coordinator(&second);
    EXPECT_EQ(document.save_visual_state().pointer(), first.state.pointer());
    document.coordinators_before_load();
    EXPECT_EQ(second.calls, (std::vector<std::string>{"before_load"}));

    // With the options-set flag the application applies the set.
    std::vector<std::string> applied;
    // The hooks belong to the class and not to one document, so they outlive this test. The lambda
    // refers to local variables, which is why the hook has to be reset to null before the test
    // ends.
    ZPVindleDocument::application_hooks().apply_options_set =
        [&](ZPVindleApp*, const ZubSmartPtr<SZPVindleAllDocumentsOptions>& options,
            ZPVindleDocument& target, bool flag)
    {
        applied.push_back(std::string(flag ? "flag " : "") +
                          (options.pointer() == same.pointer() ? "same" : "?") +
                          (&target == &document ? " document" : ""));
        return ZubError();
    };
    ZPVindleDocument::SFullDocOptions changed;
    changed.options = document.get_document_options();
    changed.alldocs_options = same;
    // Passes the options set as the very object given in the changed options, together with the
    // flag and this document; the recorded text checks these three things at once.
    EXPECT_EQ(document.change_options(changed, nullptr, true, true).code(), 0);
    EXPECT_EQ(applied, (std::vector<std::string>{"flag same document"}));
    ZPVindleDocument::application_hooks().apply_options_set = nullptr;
}

namespace
{
// A menu as a list of items: "-" for a separator, else "<id> <label> [x]".
class ListMenu : public IZPVindleMenu
{
public:
    struct Item
    {
        int id;
        std::string label;
        bool checked;
    };
    std::vector<Item> items;

    int item_count() const override { return int(items.size()); }
    bool is_separator(int position) const override { return items[position].id == -1; }
    void remove(int position) override { items.erase(items.begin() + position); }
    void insert_check_item(int position, int id, const wxString& label) override
    {
        // A new item starts out checked, so a fill that forgets to set the check state would show
        // up as " x" in the text.
        items.insert(items.begin() + position, {id, label.utf8_string(), true});
    }
    void insert_separator(int position) override
    {
        items.insert(items.begin() + position, {-1, "", false});
    }
    void check(int id, bool checked) override
    {
        for (Item& item : items)
            if (item.id == id)
                item.checked = checked;
    }
    std::string text() const
    {
        std::string out;
        for (const Item& item : items)
            out += item.id == -1 ? "-|"
                                 : std::to_string(item.id) + " " + item.label +
                                       (item.checked ? " x" : "") + "|";
        return out;
    }
};

// Lets a test choose the favourite languages, so the menu does not depend on any configuration.
class LanguagesDocument : public TestDocument
{
public:
    std::vector<const char*> languages;
    CZUBList<ZubDescStr> get_favourite_languages() const override
    {
        CZUBList<ZubDescStr> list;
        for (const char* name : languages)
            list.AddTail(u8(name));
        return list;
    }
};
} // namespace

TEST(ZPVindleDocumentTest, LanguagesMenu)
{
    LanguagesDocument document;
    document.languages = {"C++", "Python", "Français"};
    ListMenu menu;
    menu.items = {{100, "More languages...", false}};
    // Languages go to the top of the menu with ids counting up from 6000, and a separator divides
    // them from what was there before.
    EXPECT_EQ(document.fill_languages_menu(&menu).code(), 0);
    EXPECT_EQ(menu.text(), "6000 C++|6001 Python|6002 Français|-|100 More languages...|");

    // Filling again replaces the language items; the rest stays.
    document.languages = {"XML"};
    // Checks an item that the refill will replace. The new item with the same id must come out
    // unchecked, so no state may be carried over by id.
    menu.check(6000, true);
    EXPECT_EQ(document.fill_languages_menu(&menu).code(), 0);
    // The separator marks where the language items end: the three before it are removed, and it is
    // kept, so filling repeatedly does not pile up separators.
    EXPECT_EQ(menu.text(), "6000 XML|-|100 More languages...|");
    EXPECT_EQ(document.fill_languages_menu(nullptr).code(), 0);

    // Without a separator nothing of the menu is taken for a language.
    ListMenu plain;
    plain.items = {{1, "A", false}, {2, "B", false}};
    document.fill_languages_menu(&plain);
    EXPECT_EQ(plain.text(), "6000 XML|-|1 A|2 B|");
}

// Checks an identifier of an options set against the configuration. A valid one is left alone;
// otherwise it is overwritten in place with that of the default set.
TEST(ZPVindleDocumentTest, KeepValidOptionsSetId)
{
    ZPVindleDocumentType texts(
        vindle_test::document_type_definition("kvtexts", "Texts", nullptr, nullptr, false));
    SZPVindleConfig config;
    config.store_options_set(u8("Work"), nullptr);
    config.complete_options_sets();
    const ZubGuid default_id = config.get_default_options_set()->unique_id;
    SZPVindleAllDocumentsOptions* work = config.get_options_set(u8("Work"), false);
    ASSERT_NE(work, nullptr);
    const ZubGuid work_id = work->unique_id;
    // If both identifiers were equal, the checks below could not tell a kept identifier from a
    // replaced one.
    ASSERT_FALSE(work_id == default_id);

    ZubGuid id = work_id;
    fnKeepValidOptionsSetId(id, config, nullptr);
    EXPECT_TRUE(id == work_id);
    // For a document type the set must hold options of that type (or be the default set).
    fnKeepValidOptionsSetId(id, config, &texts);
    EXPECT_TRUE(id == default_id);
    fnKeepValidOptionsSetId(id, config, &texts);
    EXPECT_TRUE(id == default_id);
    work->document_types.set_member(u8("kvtexts"), new SSourceDescription());
    // The earlier call overwrote the variable with the default identifier, so it has to be set
    // again before the next check means anything.
    id = work_id;
    fnKeepValidOptionsSetId(id, config, &texts);
    EXPECT_TRUE(id == work_id);
    // An unknown identifier becomes the default set's.
    id.generate();
    fnKeepValidOptionsSetId(id, config, nullptr);
    EXPECT_TRUE(id == default_id);

    // apply_options_set goes to the application and reports nothing.
    TestDocument document;
    int applied = 0;
    ZPVindleDocument::application_hooks().apply_options_set =
        [&](ZPVindleApp*, const ZubSmartPtr<SZPVindleAllDocumentsOptions>&, ZPVindleDocument&,
            bool flag)
    {
        // Adds 10 with the flag and 1 without, so a total of 10 means one call with the flag on.
        // The hook's 1091 has no way back to the caller.
        applied += flag ? 10 : 1;
        return ZubError(1091);
    };
    document.apply_options_set(document.full->alldocs_options, true);
    EXPECT_EQ(applied, 10);
    ZPVindleDocument::application_hooks().apply_options_set = nullptr;
    // With no hook set the call has nothing to pass the options to and must simply return.
    document.apply_options_set(document.full->alldocs_options, false);
}

// Plain search text becomes a pattern that matches it literally, so characters with a meaning in
// regular expressions are escaped and a tab is written as \x09. Text that already is a regular
// expression passes through unchanged, as the first two cases show with the same input.
TEST(ZPVindleDocumentHelpers, PatternFromSearchText)
{
    const struct
    {
        const char* text;
        EFindPatternType type;
        const char* pattern;
    } cases[] = {
        {"a.b*(c)", fpt_text, "a\\.b\\*\\(c\\)"},
        {"a.b*(c)", fpt_regular_expression, "a.b*(c)"},
        {"[x]^$|?+{1}\\", fpt_text, "\\[x\\]\\^\\$\\|\\?\\+\\{1\\}\\\\"},
        {"tab\there", fpt_text, "tab\\x09here"},
        {"", fpt_text, ""},
    };
    for (const auto& c : cases)
    {
        SFindMRUEntry entry;
        entry.text = u8(c.text);
        entry.find_type = c.type;
        EXPECT_EQ(c.pattern, str(fnPatternFromSearchText(entry))) << c.text;
    }
}

namespace
{
class AlwaysLoading : public TestDocument
{
public:
    bool always = false;
    bool must_always_load() const override { return always; }
};
} // namespace

// Loaded only when shown, or always for kinds that ask for it; loaded or not does not matter.
TEST(ZPVindleDocumentTest, LoadIfShown)
{
    AlwaysLoading document;
    // Marked as loaded but not shown: nothing may be called, so being loaded is no reason to load
    // again.
    document.loaded = true;
    EXPECT_EQ(0, document.load_if_shown(nullptr).code());
    EXPECT_TRUE(document.calls.empty());

    RecordingCoordinator shown;
    document.register_coordinator(&shown);
    // The document is still marked as loaded, yet showing it is enough to make the call load.
    EXPECT_EQ(0, document.load_if_shown(nullptr).code());
    EXPECT_EQ(document.calls, (std::vector<std::string>{"load"}));
    document.unregister_coordinator(&shown);

    document.calls.clear();
    document.loaded = false;
    // No coordinator is registered any more, so this answer alone must cause the load.
    document.always = true;
    EXPECT_EQ(0, document.load_if_shown(nullptr).code());
    EXPECT_EQ(document.calls, (std::vector<std::string>{"load"}));
}
