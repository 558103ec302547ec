// The folder document's idle step and reloads on real folders: the pacing of the pending
// work under a test clock, the reset of item states with and without records, refreshes, the
// read-only switch and its question, swapping sides, base-folder checks, the result place and
// the reaction to new options.
#include "tests/pallwick/vindle/src/folderdocument/FoldersDocumentTestSupport.h"
#include "pallwick/common/src/trees/ZPFspTreeObject.h"
#include "pallwick/vindle/src/document/ZPVindleCommandIds.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentEvents.h"
#include "pallwick/vindle/src/document/ZPVindleGuiType.h"
#include "pallwick/vindle/src/folderdocument/ZPVDFolderOptionCommands.h"
#include "tests/pallwick/vindle/src/document/ZPVindleDocumentTestSupport.h"

#include <algorithm>
#include <functional>
#include <vector>

using namespace folders_test;

namespace
{
// Answers yes and keeps the questions it was asked.
class YesInterface : public NQNoUserInterface
{
public:
    // The offered answers and the proposed default are ignored: any question gets yes, and its
    // text is kept so that a test can check both the wording and the number of questions.
    ZubError ask_question(const ZubDescStr& text, const STriStateQuestionAnswers&, ZubTriState,
                          bool*, ZubTriState& answer, std::int32_t) override
    {
        questions.push_back(str8(text));
        answer = 1;
        return ZubError();
    }
    std::vector<std::string> questions;
};

// A window's coordinator that also counts the refreshes of its result views.
class ResultViewsCoordinator : public doc_test::RecordingCoordinator
{
public:
    // Goes into the same list of calls that the recording base class fills, so one count() serves
    // both this entry and others such as "before_load".
    void refresh_result_views() override { calls.push_back("result views"); }
    int count(const std::string& call) const
    {
        return int(std::count(calls.begin(), calls.end(), call));
    }
};

class FolderReloads : public FoldersDocument
{
public:
    // Creates the folders L and R with the same three files and loads them as the two sources. The
    // contents differ by side but have equal length, such as "Ld/x" and "Rd/x". The folders must
    // not exist yet, because os.makedirs raises an error for an existing one; a test that calls
    // this twice has to remove them in between.
    DocumentPtr open(std::int32_t gui = gui_type_diff2)
    {
        python("for r in 'LR': os.makedirs(r + '/d')\n"
               "for f in ['d/x', 'd/y', 'top']:\n"
               "    for r in 'LR': open(r + '/' + f, 'w').write(r + f)\n");
        SDocumentSpec spec;
        spec.gui = gui;
        spec.urls[0] = local("L");
        spec.urls[1] = local("R");
        DocumentPtr document = load(spec);
        // The whole tree is listed first and the work queued by then is processed next, so that
        // the tests start with items that can be reached by path.
        list_all(*document);
        document->process_pending_work();
        return document;
    }
    // Returns the status that belongs to the object at the path. The reference holds only as long
    // as the tree does: after a load, a swap or a change of mode the tests list the tree again and
    // fetch the item anew.
    SFolderItemDiffStatus& item(Document& document, const std::string& path)
    {
        ZPFolderDiffTreeObject* object = object_at(document, path);
        EXPECT_NE(nullptr, object) << path;
        return *object->get_item_status();
    }
    // Found by walking the tree: a look-up by path may hand the record its parent's rules.
    static ZPVDFolderItemTree::Position record(Document& document, const std::string& path)
    {
        ZPVDFolderItemTree::Position p = document.item_tree().root();
        const ZPVDFolderItemTree::Position limit = p;
        while (p.DepthMove(true, &limit))
            if (str8(p->path) == path)
                return p;
        return ZPVDFolderItemTree::Position();
    }
};
} // namespace

TEST_F(FolderReloads, RunStepPacesThePendingWork)
{
    DocumentPtr document = open();
    std::int64_t now = 0;
    // The clock reads the local variable by reference, so assigning to it moves time forward
    // without any waiting.
    document->pacing_clock = [&now] { return now; };
    // Uses up the steps left over from loading: the loop ends when a step has nothing more to do
    // or when work has been queued, and the call after it processes that work. Only what is added
    // below can then be pending.
    while (document->run_step(&ui) && document->pending_work().empty())
        ;
    document->process_pending_work();
    SFolderItemDiffStatus& x = item(*document, "d/x");
    ASSERT_TRUE(document->add_pending_work(x, true, true));
    // Nothing is processed until more than the first interval passed.
    for (std::int64_t t : {0, 500, 1000})
    {
        // The limit is exclusive: at exactly 1000 the work still waits, and at 1001 it is done.
        // Meanwhile run_step returns true, which tells its caller to come back.
        now = t;
        EXPECT_TRUE(document->run_step(&ui)) << t;
        EXPECT_FALSE(document->pending_work().empty()) << t;
    }
    now = 1001;
    EXPECT_FALSE(document->run_step(&ui));
    EXPECT_TRUE(document->pending_work().empty());
    // Later batches come every 200 ms.
    ASSERT_TRUE(document->add_pending_work(x, true, false));
    now = 1201;
    EXPECT_TRUE(document->run_step(&ui));
    now = 1202;
    EXPECT_FALSE(document->run_step(&ui));
    EXPECT_TRUE(document->pending_work().empty());
    now = 1203;
    EXPECT_FALSE(document->run_step(&ui)) << "no work and nothing due";
}

// Follows a change of a base folder from the file system through the watch queue to the date kept
// in the root object. The change is taken over only when run_step is called, so each part of the
// test changes a date and then runs the steps.
TEST_F(FolderReloads, BaseFolderChangesReachTheRootObjects)
{
    DocumentPtr document = open();
    // The load watches both bases.
    ASSERT_TRUE(bool(document->get_watch_queue()));
    EXPECT_EQ(2, document->get_watched_url_count());
    auto* left_root = fnAsFspTreeObject(document->role_root(0).pointer());
    ASSERT_NE(nullptr, left_root);
    // Runs steps until one reports that nothing is left, but at most 100, so that a document that
    // always asks for more cannot hang the test.
    auto steps = [&] {
        for (int i = 0; i < 100 && document->run_step(&ui); ++i)
        {
        }
    };
    // Only the third date is passed and the others stay null. It is the modification time, as the
    // comparison with stat below shows.
    auto set_date = [&](const std::string& path, double date) {
        ZubSmartPtr<IZPDCFileSystemItem> item =
            fnGetLocalFileSystemCollector().bind_url(*local(path));
        ASSERT_TRUE(bool(item));
        const ZubDate when(date);
        ASSERT_EQ(0, item->set_dates(nullptr, nullptr, &when, nullptr));
    };
    // Two changes of the left base through the file system: the later one wins.
    set_date("L", 45000.25);
    set_date("L", 45000.5);
    steps();
    // Checks the file system itself before the document. The date counts days and 1 January 1970
    // is day 25569, so 45000.5 gives 19431.5 days x 86400 = 1678881600 seconds. The cut to ten
    // characters drops the line end that stat prints.
    EXPECT_EQ("1678881600", run("stat -c %Y " + shell_quoted(root + "/L")).substr(0, 10));
    EXPECT_DOUBLE_EQ(45000.5, left_root->metadata.modification_date.to_double());
    // A file inside the base, or the right base while its root is being written, changes no root.
    set_date("L/top", 45001.5);
    steps();
    EXPECT_DOUBLE_EQ(45000.5, left_root->metadata.modification_date.to_double());
    auto* root_object = fnAsFolderDiffTreeObject(document->root_object().pointer());
    ASSERT_NE(nullptr, root_object);
    auto* right_root = fnAsFspTreeObject(document->role_root(1).pointer());
    // Taken before the change, so that the test needs no assumption about the date the folder had
    // when it was created.
    const double right_before = right_root->metadata.modification_date.to_double();
    // While this counter is not zero, a change of the base is taken as the document's own writing.
    // The steps have to run once before the reset, to consume the change, and once after it, to
    // show that it was dropped and not merely put off.
    root_object->writings_in_progress = 1;
    set_date("R", 45002.5);
    steps();
    root_object->writings_in_progress = 0;
    steps();
    EXPECT_DOUBLE_EQ(right_before, right_root->metadata.modification_date.to_double())
        << "dropped while written";
}

TEST_F(FolderReloads, ResetKeepingRecordsKeepsTheUsersWorkByPath)
{
    DocumentPtr document = open();
    SFolderItemDiffStatus& x = item(*document, "d/x");
    // Gives the record three kinds of user's work, a mark, a resolution and a stored rule, each of
    // which has to survive the reset.
    x.marked = true;
    x.resolution_action.action = SZPVindleRulesSet::action_copy;
    x.rules.stored_rule(SZPVindleRulesSet::situation_always).action = SZPVindleRulesSet::action_keep;
    // Makes sure that there is a comparison result to lose; without it the check for cleared flags
    // below could pass on a record that was never compared.
    ASSERT_NE(0u, x.identities.flags);

    document->reset_item_states(true);
    EXPECT_TRUE(document->pending_work().empty());
    // The record is looked up in the item tree and not through item(), because after the reset it
    // is no longer linked to an object and keeps only its path.
    ZPVDFolderItemTree::Position kept = record(*document, "d/x");
    ASSERT_FALSE(kept.IsEnd());
    EXPECT_FALSE(kept->is_linked());
    EXPECT_EQ("d/x", str8(kept->path));
    EXPECT_TRUE(kept->marked);
    EXPECT_EQ(SZPVindleRulesSet::action_copy, kept->resolution_action.action);
    EXPECT_EQ(SZPVindleRulesSet::action_keep,
              kept->rules.get_rule(SZPVindleRulesSet::situation_always).action);
    EXPECT_EQ(SFolderItemComparisonState().flags, kept->identities.flags)
        << "comparison outcomes are cleared";

    // The reload's listing takes each record over by path.
    ASSERT_EQ(0, document->load(&ui).code());
    list_all(*document);
    SFolderItemDiffStatus& again = item(*document, "d/x");
    EXPECT_TRUE(again.is_linked());
    EXPECT_TRUE(again.marked);
    EXPECT_EQ(SZPVindleRulesSet::action_copy, again.resolution_action.action);
    // A listing that added new records beside the kept ones would show more than four here. Each
    // kept record has to be linked again instead.
    EXPECT_EQ(4u, records(*document).size()) << "d, d/x, d/y, top: one record each";

    // Without the wish to keep records the reset empties the tree, the marked record included.
    document->reset_item_states(false);
    EXPECT_TRUE(records(*document).empty());
}

TEST_F(FolderReloads, ReadOnlySwitchAsksBeforeLosingWork)
{
    DocumentPtr document = open(gui_type_merge2);
    const std::int32_t gui = document->get_gui_type();
    // Reached through the framework's slot, as a change of the document's options does.
    EXPECT_EQ(0, static_cast<ZPVDDocument&>(*document).set_read_only_mode(false, &ui).code())
        << "same mode";
    EXPECT_EQ(gui, document->get_gui_type());
    // Sets up one resolution and one mark. Only the resolution counts as work that can be lost;
    // the mark is there to show later that it outlives the rebuilds.
    item(*document, "top").resolution_action.action = SZPVindleRulesSet::action_copy;
    item(*document, "d/y").marked = true;
    // The silent interface answers the default, "no": the work stays.
    EXPECT_EQ(1004, document->set_read_only_mode(true, &ui).code());
    EXPECT_EQ(gui, document->get_gui_type());
    EXPECT_EQ(SZPVindleRulesSet::action_copy, item(*document, "top").resolution_action.action);

    // The two flags start with the opposite of what is expected, so the check below proves that
    // the call writes both of them.
    bool resolutions = false, results = true;
    EXPECT_TRUE(document->has_work_in_progress(document->item_tree().root(), resolutions,
                                               results, true));
    EXPECT_TRUE(resolutions && !results);
    // Whoever answers yes loses the work.
    YesInterface yes;
    EXPECT_EQ(0, document->set_read_only_mode(true, &yes).code());
    EXPECT_EQ((std::vector<std::string>{"There is already some work in progress, it will be "
                                        "lost. Do you want to continue?"}),
              yes.questions);
    EXPECT_TRUE(document->is_read_only());
    // Going back to the writable mode does not bring the resolution back: it was dropped for good
    // when the question was answered with yes.
    EXPECT_EQ(0, document->set_read_only_mode(false, &yes).code());
    // The switch rebuilt the tree, so it must be listed again before an item can be reached by its
    // path.
    list_all(*document);
    EXPECT_NE(SZPVindleRulesSet::action_copy, item(*document, "top").resolution_action.action);
    // Without resolutions or results nothing is asked.
    EXPECT_FALSE(document->has_work_in_progress(document->item_tree().root(), resolutions,
                                                results, true));
    EXPECT_EQ(0, document->set_read_only_mode(true, &yes).code());
    // The same interface is used again, so a count that is still 1 means that the second switch
    // asked nothing, although "d/y" is still marked.
    EXPECT_EQ(1u, yes.questions.size());
    EXPECT_TRUE(document->is_read_only());
    // The mode ends as the read-only counterpart of the merge mode the document was opened with,
    // not as some fixed comparison mode.
    EXPECT_EQ(std::int32_t(fnChangeGuiTypeMode(gui_type_merge2, true)), document->get_gui_type());
    list_all(*document);
    EXPECT_TRUE(item(*document, "d/y").marked) << "marks survive the rebuild";
}

TEST_F(FolderReloads, SwapKeepsMarksAndIgnoreFlagsButNotResolutions)
{
    DocumentPtr document = open();
    EventCounter events;
    events.link.set_watched_object(document.pointer());
    SFolderItemDiffStatus& x = item(*document, "d/x");
    x.marked = true;
    x.resolution_action.action = SZPVindleRulesSet::action_copy;
    item(*document, "top").ignored_by_user = true;
    std::vector<SFolderItemReadOnlySavedState> states;
    document->collect_saved_states(states);
    // Linked siblings keep the order of their objects: compare the paths as a set.
    std::set<std::string> saved;
    for (const SFolderItemReadOnlySavedState& state : states)
        saved.insert(str8(state.path) + (state.marked ? " M" : "") + (state.ignored ? " I" : ""));
    EXPECT_EQ((std::set<std::string>{"d/x M", "top I"}), saved);

    // Holds the left address from before the swap, since afterwards source 0 describes the other
    // side.
    const ZPUrlPtr left = document->get_document_options().get_source(0).url;
    ASSERT_EQ(0, document->swap_role_sources(0, 1, &ui).code());
    EXPECT_TRUE(left->compare_values(*document->get_document_options().get_source(1).url));
    // Two sources changed, but the document announces one reopening for the whole swap.
    EXPECT_EQ(1, events.count(event_doc_reopened));
    list_all(*document);
    SFolderItemDiffStatus& swapped = item(*document, "d/x");
    EXPECT_TRUE(swapped.marked);
    EXPECT_NE(SZPVindleRulesSet::action_copy, swapped.resolution_action.action);
    EXPECT_TRUE(item(*document, "top").ignored_by_user);
    // An untouched item as a counter-check: the saved flags return to their own paths and do not
    // spread to the siblings.
    EXPECT_FALSE(item(*document, "d/y").ignored_by_user);

    SSourceDescription same_source = document->get_document_options().get_source(0);
    EXPECT_EQ(0, document->set_role_source(0, same_source, &ui).code());
    EXPECT_EQ(1, events.count(event_doc_reopened)) << "same description: nothing reloaded";
}

TEST_F(FolderReloads, BaseFolderCheck)
{
    // Creates a folder and a plain file, so that the failing case has a path that exists but is no
    // folder.
    python("os.makedirs('L')\nopen('file', 'w').write('x')\n");
    struct Case
    {
        std::string path;
        int code;
    } cases[] = {{"L", 0}, {"file", 1040}};
    for (const Case& c : cases)
    {
        SDocumentSpec spec;
        spec.urls[0] = local(c.path);
        // The second source is a proper folder in both cases, so the expected code depends only on
        // the first one, which is the role being checked.
        spec.urls[1] = local("L");
        DocumentPtr document = make(spec);
        const ZubError code = document->check_base_folder(0, &ui);
        EXPECT_EQ(c.code, code.code()) << c.path;
    }
}

TEST_F(FolderReloads, NewOptionsRestartOnlyWhatTheyConcern)
{
    DocumentPtr document = open();
    EventCounter events;
    events.link.set_watched_object(document.pointer());
    // Changes a copy of the full set and hands it over, as a change of options in the application
    // would. The document's own set must stay as it is until then, because what has to restart
    // follows from the difference between old and new.
    auto apply = [&](const std::function<void(ZPVDFoldersDiffOptions&)>& change) {
        SZPVindleAllDocumentsOptions set(*document->get_full_document_options()->alldocs_options);
        change(*fnGetFoldersDiffOptions(set));
        document->set_diff_options_from_application(&set, true, true, &ui);
    };
    SFolderItemDiffStatus& x = item(*document, "d/x");
    x.resolution_action.action = SZPVindleRulesSet::action_copy;
    ZubDescStr reason;
    {
        SZPVindleAllDocumentsOptions set(*document->get_full_document_options()->alldocs_options);
        EXPECT_FALSE(document->is_work_lost_by_options(set, reason));
        // Flips the switch instead of setting it, so that the options differ whatever the default
        // is. The unchanged copy above loses nothing; this difference alone endangers the
        // resolution.
        fnGetFoldersDiffOptions(set)->comparison.use_size ^= true;
        EXPECT_TRUE(document->is_work_lost_by_options(set, reason));
        EXPECT_EQ("resolved/written states", str8(reason));
    }
    // A filter alone keeps the serials of the items.
    const std::uint64_t serial = item(*document, "top").serial;
    apply([](ZPVDFoldersDiffOptions& o) { o.comparison.filters_options.names_exclude = u8s("*.none"); });
    EXPECT_EQ(serial, item(*document, "top").serial);
    EXPECT_EQ(1, events.count(event_doc_options_changed));
    // use_size resets the whole tree with one new serial; the user's resolution is protected.
    apply([](ZPVDFoldersDiffOptions& o) { o.comparison.use_size ^= true; });
    const std::uint64_t reset_serial = item(*document, "top").serial;
    EXPECT_NE(serial, reset_serial);
    EXPECT_EQ(reset_serial, item(*document, "d/y").serial);
    EXPECT_EQ(reset_serial, item(*document, "d").serial);
    // The item survives the reset of the whole tree with its resolution, although its comparison
    // result rests on an option that has changed.
    EXPECT_EQ(SZPVindleRulesSet::action_copy, item(*document, "d/x").resolution_action.action);
    // With both date rules off a time shift restarts nothing; it counts while one is set.
    apply([](ZPVDFoldersDiffOptions& o) { o.comparison.equal_date_mean_equal_files = false; });
    // Read again only after the date rule was switched off, because that change may itself restart
    // the items. The same holds for each later serial: it is taken just before the change it is
    // meant to judge.
    const std::uint64_t undated = item(*document, "top").serial;
    apply([](ZPVDFoldersDiffOptions& o) { o.comparison.time_shifts[0] += 3600; });
    EXPECT_EQ(undated, item(*document, "top").serial);
    apply([](ZPVDFoldersDiffOptions& o) { o.comparison.different_date_mean_different_files = true; });
    const std::uint64_t dated = item(*document, "top").serial;
    apply([](ZPVDFoldersDiffOptions& o) { o.comparison.time_shifts[1] += 60; });
    EXPECT_NE(dated, item(*document, "top").serial);

    // A toggle applies a changed copy through the application; an unknown id the same copy.
    ZPVindleDocument::application_hooks().apply_options_set =
        [](ZPVindleApp*, const ZubSmartPtr<SZPVindleAllDocumentsOptions>& options,
           ZPVindleDocument& target, bool) {
            target.set_diff_options_from_application(options.pointer(), true, true, nullptr);
            return ZubError();
        };
    const bool use_size = document->folders_options_ro().comparison.use_size;
    const std::uint64_t before_toggle = item(*document, "top").serial;
    document->toggle_option(ZPVindleCommandIds::get("ID_OPTIONS_CHECK_FILE_SIZES"));
    EXPECT_NE(use_size, document->folders_options_ro().comparison.use_size);
    EXPECT_NE(before_toggle, item(*document, "top").serial) << "the comparisons restarted";
    const std::uint64_t after_toggle = item(*document, "top").serial;
    // An id that is no toggle still sends a set through the hook, but one equal to the current
    // set. Applying equal options must not restart the comparisons, hence the unchanged serial.
    document->toggle_option(-1);
    EXPECT_NE(use_size, document->folders_options_ro().comparison.use_size);
    EXPECT_EQ(after_toggle, item(*document, "top").serial);
    ZPVindleDocument::application_hooks().apply_options_set = nullptr;
}

TEST_F(FolderReloads, NewResultFolderIsListedAsAnOutput)
{
    DocumentPtr document = open(gui_type_merge2);
    // The result folder exists beforehand with its own "top", so that the listing has something to
    // find on the result side.
    python("os.makedirs('T/d')\nopen('T/top', 'w').write('t')\n");
    EventCounter events;
    events.link.set_watched_object(document.pointer());
    ZPVindleDocument::SOutputOptions output;
    // Starts from the present description of the result source, so that only the address and the
    // output flags differ from it.
    output.result.assign(document->get_document_options().get_source(kRoleResult));
    output.result.url = local("T");
    output.result.output = true;
    output.output[kRoleResult] = true;
    // The second argument says whether to apply the place even if it is the same. The calls below
    // show the difference: the same output with false raises no event, with true it raises a
    // second one.
    ASSERT_EQ(0, document->set_result_output(output, false, &ui).code());
    EXPECT_EQ(1, events.count(event_doc_options_changed));
    auto* result_root = fnAsFspTreeObject(document->role_root(kRoleResult).pointer());
    ASSERT_NE(nullptr, result_root);
    EXPECT_TRUE(result_root->url->compare_values(*local("T")));
    EXPECT_EQ(2, document->diff_tree_feeder().find_rule(1).side_rules[kRoleResult].rule_id);
    list_all(*document);
    // The expression on the left is simply the character f, compared with the character at the
    // result's position in the record of "top". at() throws if the listing has no such record.
    EXPECT_EQ("ffff"[0], records(*document).at("top")[kRoleResult]) << "the result is listed";

    ASSERT_EQ(0, document->set_result_output(output, false, &ui).code());
    EXPECT_EQ(1, events.count(event_doc_options_changed)) << "the same place changes nothing";
    ASSERT_EQ(0, document->set_result_output(output, true, &ui).code());
    EXPECT_EQ(2, events.count(event_doc_options_changed));
}

TEST_F(FolderReloads, ThreeWayModeKeepsMarksAndTellsTheContext)
{
    DocumentPtr document = open();
    EventCounter events;
    events.link.set_watched_object(document.pointer());
    // One mark and one resolution again: the change of mode rebuilds the tree, carries the mark
    // over by path and drops the resolution.
    item(*document, "d/x").marked = true;
    item(*document, "top").resolution_action.action = SZPVindleRulesSet::action_copy;
    ASSERT_FALSE(document->get_folder_diff_context()->three_way);
    ASSERT_EQ(0, document->set_gui_type(gui_type_diff3, &ui).code());
    EXPECT_EQ(gui_type_diff3, document->get_gui_type());
    // The context used for the comparisons must learn of the new mode as well; the document's own
    // type alone would not tell it that three sides now take part.
    EXPECT_TRUE(document->get_folder_diff_context()->three_way);
    EXPECT_EQ(1, events.count(event_doc_reopened));
    list_all(*document);
    EXPECT_TRUE(item(*document, "d/x").marked);
    EXPECT_NE(SZPVindleRulesSet::action_copy, item(*document, "top").resolution_action.action);
}

TEST_F(FolderReloads, RefreshReloadsOnlyWhenAskedOrWhenASourceFails)
{
    DocumentPtr document = open();
    // The coordinator is registered by its address and, being declared after the document, is
    // destroyed before it. It therefore has to be unregistered before the test ends.
    ResultViewsCoordinator windows;
    document->register_coordinator(&windows);
    item(*document, "d/x").marked = true;
    // A quick refresh whose sources pass renews the listings' freshness and reloads nothing.
    ASSERT_EQ(0, document->refresh_sources(true, kRoleUndefined, &ui).code());
    EXPECT_EQ(0, windows.count("before_load"));
    EXPECT_EQ(0, windows.count("after_load"));
    // A full refresh reloads keeping the user's work by path.
    ASSERT_EQ(0, document->refresh_sources(false, kRoleUndefined, &ui).code());
    EXPECT_EQ(1, windows.count("before_load")) << "reloaded";
    list_all(*document);
    EXPECT_TRUE(item(*document, "d/x").marked);

    // A left base that became a file fails the source check: even a quick refresh reloads.
    run("rm -r " + shell_quoted(root + "/L") + " && echo x > " + shell_quoted(root + "/L"));
    ZubDescriptiveError refusal;
    EXPECT_FALSE(document->check_sources(refusal, &ZPVDDocument::completeness_error_any, &ui));
    EXPECT_EQ(1040, refusal.code());
    // The filter decides only whether the reason is kept, not the outcome: the check still fails,
    // while the reason, which held 1040 from the call before, is reset to 0.
    EXPECT_FALSE(document->check_sources(
        refusal, [](std::int32_t) { return false; }, &ui));
    EXPECT_EQ(0, refusal.code()) << "a refusal the filter rejects is not kept";
    // Forgets the load of the full refresh, so that the count of 1 below belongs to the last
    // refresh alone.
    windows.calls.clear();
    (void)document->refresh_sources(true, kRoleUndefined, &ui);
    EXPECT_EQ(1, windows.count("before_load"));
    document->unregister_coordinator(&windows);
}

TEST_F(FolderReloads, NewResultPlaceRefreshesTheResultViewsOfAWritableComparison)
{
    // Created once before the loop, since both turns use the same result folder and open() makes
    // only the two sources.
    python("os.makedirs('T')\n");
    for (const std::int32_t gui : {std::int32_t(gui_type_merge2), std::int32_t(gui_type_diff2)})
    {
        DocumentPtr document = open(gui);
        ResultViewsCoordinator windows;
        document->register_coordinator(&windows);
        ZPVindleDocument::SOutputOptions output;
        output.result.assign(document->get_document_options().get_source(kRoleResult));
        output.result.url = local("T");
        ASSERT_EQ(0, document->set_result_output(output, true, &ui).code());
        // The place itself is accepted in both modes with code 0. Only the refresh of the views
        // differs: one for a writable document, none for a read-only one.
        EXPECT_EQ(document->is_read_only() ? 0 : 1, windows.count("result views")) << gui;
        document->unregister_coordinator(&windows);
        // Removes the sources so that the next turn's open() can create them again.
        python("import shutil\nshutil.rmtree('L')\nshutil.rmtree('R')\n");
    }
}
