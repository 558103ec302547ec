// Writing folder merge results on real folders through the application: mimicking a tree into
// an empty result (`diff -r`, dates), unresolved items and question 10, three-way merges
// against a python3 model and `git merge-file -p`, deletions before copies, failed writes and
// error 1114, the dry run, the written states and the saving table.
#include "tests/pallwick/vindle/src/app/ZPVindleAppDocumentsTestSupport.h"

#include "pallwick/common/src/usersettings/SNQUserSettings.h"
#include "pallwick/vindle/src/document/ZPVDDocumentEvents.h"
#include "pallwick/vindle/src/folderdocument/ZPVDFolderComparisonsScheduler.h"
#include "pallwick/vindle/src/folderdocument/ZPVDFolderItemIterators.h"
#include "pallwick/vindle/src/folderdocument/ZPVDFoldersDiffOptions.h"
#include "pallwick/vindle/src/folderdocument/ZPVindleFoldersDocument.h"
#include "tests/support/TestProcess.h"

#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <iostream>
#include <functional>
#include <string>
#include <vector>

using namespace vindle_test;

namespace
{
using Document = ZPVindleFoldersDocument;
using DocumentPtr = ZubSmartPtr<ZPVindleFoldersDocument>;
using Context = Document::SMultiPassJobCtxt;
using Set = SZPVindleRulesSet;
using Rule = Set::SRule;

// Counts the saved events (2000) a document sends.
class EventCounterForSaving : public IZubWatcher
{
public:
    // The comparison yields 1 or 0, so events with other ids leave the count as it is.
    void vw_process_event(ZubWatcherBase*, const ZubWatcherEvent& event) override
    {
        saved += event.get_id() == 2000;
    }
    int saved = 0;
    // Holds the address of this counter, so the counter must stay where it is while the link
    // watches a document. SavingTable attaches it with set_watched_object.
    ZubWatcherBase link{this};
};

// Returns the command's exit code, or -1 when the shell could not be started or was ended by a
// signal. For a pipeline the shell reports the last command, so "git ... | cmp -s" gives cmp's
// result: 0 when equal.
int shell_status(const std::string& command)
{
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Each test fills the folders L, R, A and M below dir.path, opens a document over them, then runs
// either the full save or the writing job alone, and checks the disk, the counts in the context
// and what the interface recorded. The folder letters are fixed here because open, left_tree and
// the log checks rely on them.
class FolderWriting : public AppDocumentsFixture
{
protected:
    // The options of a merge into M: `gui` merge2 (L, R) or merge3 (L, R, A).
    DocumentPtr open(std::int32_t gui, const std::function<void(ZPVDFoldersDiffOptions&)>& adjust = {})
    {
        // The document is made by class name through the wxWidgets class registry, which returns a
        // plain wxObject; the cast gives null if the name yields another type.
        wxObject* made = wxCreateDynamicObject("ZPVindleFoldersDocument");
        DocumentPtr document(dynamic_cast<Document*>(made));
        EXPECT_TRUE(document);
        ZPVindleDocument::SOptions options(gui);
        options.get_source_w(0).url = url(path("L"));
        options.get_source_w(1).url = url(path("R"));
        if (gui == gui_type_merge3)
            options.get_source_w(2).url = url(path("A"));
        // The result keeps index 3 in a two-way merge too; index 2 is then left without a URL.
        options.get_source_w(3).url = url(path("M"));
        // The flag, not the URL, makes a role a place to write to. Tests change it after open, for
        // instance on role 1 to write the right side as well.
        options.get_source_w(3).output = true;
        SZPVindleAllDocumentsOptions set;
        // Points into set, so adjust changes the very options that setup_document receives below.
        // Rules and filters therefore have to be changed before that call.
        ZPVDFoldersDiffOptions* folders = fnGetFoldersDiffOptions(set);
        folders->comparison.compare_contents_if_unsure = true;
        if (adjust)
            adjust(*folders);
        // This only sets the document up. Nothing is compared until a test calls load, or save,
        // which loads first when needed.
        EXPECT_EQ(0, document->setup_document(app.get(), options, nullptr, &set,
                                              SMergeDocumentActivity(), false, &ui)
                         .code());
        return document;
    }
    // Has the signature of open's adjust argument, so it can be passed by address or called from a
    // larger lambda. The 0 is the role to mimic: the left, as numbered in open.
    static void mimic_left(ZPVDFoldersDiffOptions& folders)
    {
        folders.comparison.two_way_rules->set_rule(Set::situation_always,
                                                   Rule(Set::action_mimic, 0));
    }
    int save(Document& document, SNQUserSettings* settings = nullptr)
    {
        // The full path a user's save takes, including loading. It gives 1088 when unresolved
        // items were passed over and 1004 when the job was stopped or has no output.
        return document.load_or_save(true, 0, 0, settings, &ui, nullptr).code();
    }
    // Runs only the writing job over the whole document, which must be loaded already. Unlike save
    // it returns 0 even when items were skipped or failed, so callers read the counts and
    // write_failures from the context.
    int write(Document& document, Context& context, bool estimate_only = false,
              SNQUserSettings* settings = nullptr)
    {
        const ZubSmartPtr<Document::ItemCursor> items =
            Document::make_item_iterator(document, Document::scope_document);
        return document.write_items(*items, estimate_only, &ui, &context, settings).code();
    }
    ZubSmartPtr<ZPFolderDiffTreeObject> item(Document& document, const std::string& relative)
    {
        return folder_item_at(document, relative, &ui);
    }
    // An empty answer means equal trees. Error output is included so that a missing folder shows
    // up as text instead of passing for equality, and the final "true" hides diff's exit code 1
    // for differences. Dates are not compared.
    std::string diff_r(const std::string& a, const std::string& b)
    {
        return run("cd " + shell_quoted(dir.path) + " && diff -r " + a + " " + b + " 2>&1; true");
    }
    // The program runs inside dir.path, so its paths are relative to the test's folder, and os is
    // already imported.
    void python(const std::string& program)
    {
        run("cd " + shell_quoted(dir.path) + " && /usr/bin/python3 -c " +
            shell_quoted("import os\n" + program));
    }
    // "sub/a", a nested left tree with dated files; the right holds other versions.
    void left_tree()
    {
        // Opening with newline='' keeps the CRLF endings exactly as given. CPython closes the
        // unnamed file once its statement ends, so utime runs after the data is flushed and the
        // date 1500000000 stays.
        python("for d in ['L/sub/deep', 'L/empty', 'R/sub']: os.makedirs(d)\n"
               "for n, t in [('top.txt', 'top\\n'), ('sub/a.txt', 'a\\r\\nb\\r\\n'),\n"
               "             ('sub/deep/b.bin', 'x' * 70000), ('sub/deep/u.txt', '\\u00e9t\\u00e9\\n')]:\n"
               "    open('L/' + n, 'w', newline='').write(t)\n"
               "    os.utime('L/' + n, (1.5e9, 1.5e9))\n"
               "open('R/top.txt', 'w').write('other\\n')\n"
               "open('R/right-only', 'w').write('r\\n')\n");
    }

    // Records logs, questions and messages, and answers from script. The lists grow over a whole
    // test, so tests clear them before checking a single job.
    WritingUi ui;
};
} // namespace

TEST_F(FolderWriting, MimicFromLeftWritesTheLeftTreeOnceWithItsDates)
{
    left_tree();
    // With this rule R/top.txt, which differs, and R/right-only must have no influence on the
    // result.
    DocumentPtr document = open(gui_type_merge2, &mimic_left);
    ASSERT_EQ(0, document->load(&ui).code());
    Context context;
    ASSERT_EQ(0, write(*document, context)) << ui.logs.size();
    // Since diff -r also names entries found on one side only, this covers the empty folder and
    // the absence of right-only as well as the contents.
    EXPECT_EQ("", diff_r("L", "M"));
    // Created once each: the four files, the result folder and the three folders in it.
    EXPECT_EQ(4, context.statistics.counts[Document::jstat_file_creations]);
    EXPECT_EQ(4, context.statistics.counts[Document::jstat_folder_creations]);
    struct stat copied {};
    ASSERT_EQ(0, ::stat(path("M/sub/a.txt").c_str(), &copied));
    // The date set by left_tree; a copy without its date would carry the present time.
    EXPECT_EQ(1500000000, copied.st_mtime);
    EXPECT_FALSE(std::filesystem::exists(path("M/right-only")));

    // Saving again writes nothing more and is fully solved.
    ASSERT_EQ(0, save(*document));
    EXPECT_EQ("", diff_r("L", "M"));
    // A new context starts from zero, so the four creations of the first job are not counted
    // again.
    Context again;
    ASSERT_EQ(0, write(*document, again));
    EXPECT_EQ(0, again.statistics.counts[Document::jstat_file_creations]);
    // Overwrites are counted in four separate counters by how the dates relate; a zero sum rules
    // out all four.
    EXPECT_EQ(0, again.statistics.counts[Document::jstat_overwrite_older] +
                     again.statistics.counts[Document::jstat_overwrite_newer] +
                     again.statistics.counts[Document::jstat_overwrite_same_date] +
                     again.statistics.counts[Document::jstat_overwrite_no_date]);
}

TEST_F(FolderWriting, DefaultRulesSkipUnresolvedItemsAfterQuestionTen)
{
    file("L/same.txt", "same\n");
    file("R/same.txt", "same\n");
    file("L/left-only.txt", "l\n");
    // No rule is adjusted here: same.txt is equal on both sides and gets copied, while
    // left-only.txt has no decision and needs the question.
    DocumentPtr document = open(gui_type_merge2);
    SNQUserSettings settings;
    // The script is empty, so the interface gives its default answer, which skips: the job goes on
    // to write same.txt and reports the skipped item as 1088.
    EXPECT_EQ(1088, save(*document, &settings));
    EXPECT_EQ("same\n", read_file(path("M/same.txt")));
    EXPECT_FALSE(std::filesystem::exists(path("M/left-only.txt")));
    // One question, not two: the estimate made before the work counts the unresolved item without
    // asking.
    ASSERT_EQ(1u, ui.questions.size());
    EXPECT_EQ("The item " + path("L/left-only.txt") + " is not yet resolved.\nDo you want to stop or "
              "skip it?",
              ui.questions[0]);
    EXPECT_TRUE(ui.logged("2 Item " + path("L/left-only.txt") + " is not resolved"));

    // "_Stop" ends the job.
    ui.questions.clear();
    // The first number chooses the button and its meaning depends on the question: 1 stops here,
    // but means retry in ItemsInErrorAskQuestionNine.
    ui.script.push_back({1, 0});
    Context context;
    EXPECT_EQ(1004, write(*document, context));
    EXPECT_EQ(1u, ui.questions.size());
}

TEST_F(FolderWriting, ThreeWayMergeAgreesWithAModelAndGitMergeFile)
{
    // Each case: ancestor, left, right (None: absent).
    python(R"PY(
cases = {
  'same.txt': ('s\n', 's\n', 's\n'),
  'left-changed.txt': ('a\n', 'l\n', 'a\n'),
  'right-changed.txt': ('a\n', 'a\n', 'r\n'),
  'added-left.txt': (None, 'new\n', None),
  'added-right/in.txt': (None, None, 'new\n'),
  'removed-left.txt': ('gone\n', None, 'gone\n'),
  'removed-right.txt': ('gone\n', 'gone\n', None),
  'merged.txt': (''.join('line %d\n' % i for i in range(40)),
                 ''.join(('LEFT %d\n' if i == 3 else 'line %d\n') % i for i in range(40)),
                 ''.join(('RIGHT %d\n' if i == 35 else 'line %d\n') % i for i in range(40))),
  'conflict.txt': ('x\n', 'left\n', 'right\n'),
}
import json
for name, texts in cases.items():
    for side, text in zip('ALR', texts):
        if text is not None:
            os.makedirs(os.path.dirname(side + '/' + name) or side, exist_ok=True)
            open(side + '/' + name, 'w').write(text)
# The model: one side's change wins, additions stay, removals go, both-changed merge.
for name, (a, l, r) in cases.items():
    if l == r: out = l
    elif a == l: out = r
    elif a == r: out = l
    else: out = 'MERGE'
    if out is None or name == 'conflict.txt': continue
    target = 'E/' + name
    os.makedirs(os.path.dirname(target), exist_ok=True)
    if out == 'MERGE':
        import subprocess
        out = subprocess.run(['git', 'merge-file', '-p', 'L/' + name, 'A/' + name, 'R/' + name],
                             capture_output=True, text=True).stdout
    open(target, 'w').write(out)
)PY");
    // The script writes the sides moments apart, so their dates say nothing about which one
    // changed; only contents may decide.
    DocumentPtr document = open(gui_type_merge3, [](ZPVDFoldersDiffOptions& folders) {
        folder_criteria_content_only(folders.comparison);
    });
    SNQUserSettings settings;
    // conflict.txt alone stays unresolved and causes the 1088; the other cases must be complete in
    // M.
    EXPECT_EQ(1088, save(*document, &settings));
    EXPECT_EQ("", diff_r("E", "M"));
    // With -p git prints the merge instead of overwriting L/merged.txt, which would spoil the
    // input.
    EXPECT_EQ(0, shell_status("cd " + shell_quoted(dir.path) +
                              " && git merge-file -p L/merged.txt A/merged.txt R/merged.txt |"
                              " cmp -s - M/merged.txt"));
    EXPECT_FALSE(std::filesystem::exists(path("M/conflict.txt")));
    // No backup of the merged results is left behind.
    EXPECT_EQ("", run("cd " + shell_quoted(dir.path) + " && find M -name '*.nqbak'"));
    // The merged item is written by merge and left alone by the next job.
    const ZubSmartPtr<ZPFolderDiffTreeObject> merged = item(*document, "merged.txt");
    ASSERT_TRUE(merged);
    EXPECT_EQ(Set::action_merge, document->get_item_status_of(*merged).result_action.action);
}

TEST_F(FolderWriting, DeletionsComeFirstThenCopiesRoleByRole)
{
    // Right and result are both outputs: an item the left lacks goes from both, one only the
    // left holds is copied to the right, then to the result.
    file("L/new.txt", "new\n");
    file("R/gone.txt", "gone\n");
    file("M/gone.txt", "gone\n");
    DocumentPtr document = open(gui_type_merge2, &mimic_left);
    // Set before load, so that the comparison already treats the right side as an output. The
    // right is then both compared and written.
    document->get_document_options_w().get_source_w(1).output = true;
    SNQUserSettings settings;
    // A stored answer replaces the prompt, but only if these settings are handed to write.
    settings.set_answer(22, 1); // "fm-rm-file": remove
    Context context;
    ASSERT_EQ(0, document->load(&ui).code());
    ASSERT_EQ(0, write(*document, context, false, &settings));
    EXPECT_FALSE(std::filesystem::exists(path("R/gone.txt")));
    EXPECT_FALSE(std::filesystem::exists(path("M/gone.txt")));
    EXPECT_EQ("new\n", read_file(path("R/new.txt")));
    EXPECT_EQ("new\n", read_file(path("M/new.txt")));
    // Reduces a log line to its verb and its last two path parts. For "5 Removing .../R/gone.txt"
    // the text from position 2 to the next space is "Removing", and starting one character before
    // the last slash gives "R/gone.txt". This works because role folders have one-letter names and
    // the items lie directly in them.
    std::vector<std::string> steps;
    for (const std::string& line : ui.logs)
        if (line.rfind("5 Removing ", 0) == 0 || line.rfind("5 Binary copy ", 0) == 0)
            steps.push_back(line.substr(2, line.find(' ', 2) - 2) + " " +
                            line.substr(line.rfind('/') - 1));
    // The estimate logs nothing here (its log zone is the interface's business): the work's
    // steps in order.
    const std::vector<std::string> expected = {"Removing R/gone.txt", "Removing M/gone.txt",
                                               "Binary R/new.txt", "Binary M/new.txt"};
    // Guards the iterator below: with fewer than four steps, end() - 4 would lie before the
    // beginning. The 4 has to follow the length of expected.
    ASSERT_GE(steps.size(), expected.size());
    EXPECT_EQ(expected, std::vector<std::string>(steps.end() - 4, steps.end()));
    // One deletion in the right and one in the result; each role counts separately.
    EXPECT_EQ(2, context.statistics.counts[Document::jstat_file_deletions]);
}

TEST_F(FolderWriting, MergesIntoSeveralRolesComeFromOneDocument)
{
    const std::string base = "1\n2\n3\n4\n5\n6\n7\n8\n";
    file("A/m.txt", base);
    file("L/m.txt", "L\n2\n3\n4\n5\n6\n7\n8\n");
    file("R/m.txt", "1\n2\n3\n4\n5\n6\n7\nR\n");
    DocumentPtr document = open(gui_type_merge3, [](ZPVDFoldersDiffOptions& folders) {
        folder_criteria_content_only(folders.comparison);
    });
    // The right is now input and output at once, so its old text must be read before the merged
    // text replaces it.
    document->get_document_options_w().get_source_w(1).output = true;
    SNQUserSettings settings;
    ASSERT_EQ(0, save(*document, &settings));
    run("cd " + shell_quoted(dir.path) + " && git merge-file -p L/m.txt A/m.txt R/m.txt > E.txt");
    const std::string merged = read_file(path("E.txt"));
    EXPECT_EQ("L\n2\n3\n4\n5\n6\n7\nR\n", merged);
    EXPECT_EQ(merged, read_file(path("M/m.txt")));
    EXPECT_EQ(merged, read_file(path("R/m.txt")));
    // Two roles receive the text, yet each pass logs the merge once; a merge per role would give
    // more lines.
    int writes = 0;
    for (const std::string& line : ui.logs)
        writes += line.rfind("5 Writing merge results for ", 0) == 0;
    EXPECT_EQ(2, writes) << "one in the estimate, one in the work";
    EXPECT_EQ("", run("cd " + shell_quoted(dir.path) + " && find M R -name '*.nqbak'"));
}

TEST_F(FolderWriting, FailedWritesAreRecordedAndTriedAgain)
{
    // The result holds a file where the left has a folder, and keeping it is answered: the
    // folder's file cannot be written, the job goes on.
    file("L/sub/a.txt", "a\n");
    file("L/b.txt", "b\n");
    // A plain file named like the left's folder: M/sub/a.txt cannot exist while it stays.
    file("M/sub", "in the way\n");
    DocumentPtr document = open(gui_type_merge2, &mimic_left);
    ASSERT_EQ(0, document->load(&ui).code());
    Context context;
    // The job returns 0 although an item failed; the failure is found only in the item's status
    // and in write_failures.
    ASSERT_EQ(0, write(*document, context));
    EXPECT_EQ("b\n", read_file(path("M/b.txt")));
    EXPECT_EQ("in the way\n", read_file(path("M/sub")));
    const ZubSmartPtr<ZPFolderDiffTreeObject> a = item(*document, "sub/a.txt");
    ASSERT_TRUE(a);
    SFolderItemDiffStatus& status = document->get_item_status_of(*a);
    EXPECT_EQ(1114, status.error_code);
    EXPECT_FALSE(utf8_text(ZubDescriptiveError(status.error_code, status.error_description)
                               .get_full_text())
                     .empty());
    // The action is kept beside the error, so the item still has something to do in the next job.
    EXPECT_EQ(Set::action_copy, status.result_action.action);
    bool logged = false;
    for (const std::string& line : ui.logs)
        logged = logged || line.rfind("1 While writing for " + path("L/sub/a.txt") + ": ", 0) == 0;
    EXPECT_TRUE(logged);
    // Only the file below the blocked folder counts as a failure; b.txt is written regardless.
    EXPECT_EQ(1, context.write_failures);

    // The next job clears 1114 and writes without asking.
    std::filesystem::remove(path("M/sub"));
    ui.questions.clear();
    Context again;
    ASSERT_EQ(0, write(*document, again));
    EXPECT_EQ("a\n", read_file(path("M/sub/a.txt")));
    EXPECT_EQ(0, document->get_item_status_of(*a).error_code);
    EXPECT_TRUE(ui.questions.empty());
}

TEST_F(FolderWriting, ItemsInErrorAskQuestionNine)
{
    // A pipe cannot be compared: the item is in error.
    std::filesystem::create_directories(path("L"));
    std::filesystem::create_directories(path("R"));
    // Nothing ever opens the other end, so a blocking open of either pipe would hang the test
    // rather than fail it.
    ASSERT_EQ(0, ::mkfifo(path("L/pipe").c_str(), 0600));
    ASSERT_EQ(0, ::mkfifo(path("R/pipe").c_str(), 0600));
    DocumentPtr document = open(gui_type_merge2, [](ZPVDFoldersDiffOptions& folders) {
        folder_criteria_content_only(folders.comparison);
    });
    ASSERT_EQ(0, document->load(&ui).code());
    // Retry, then skip: the question comes twice; the estimate only counts.
    ui.script.push_back({1, 0});
    // The first answer retries, the comparison fails again, and this one skips the item, so the
    // job still ends with 0.
    ui.script.push_back({0, 0});
    Context context;
    ASSERT_EQ(0, write(*document, context));
    ASSERT_EQ(2u, ui.questions.size());
    // Only the start and the end of the question are checked; the error text between them is left
    // open.
    EXPECT_EQ(0u, ui.questions[0].find("The error "));
    EXPECT_NE(std::string::npos,
              ui.questions[0].find(" happened during the treatment of item " + path("L/pipe") +
                                   ".\nDo you want to retry, skip the item or cancel?"));
    EXPECT_GE(context.statistics.counts[Document::jstat_comparison_errors], 2);
    bool warned = false;
    for (const std::string& line : ui.logs)
        warned = warned || line.rfind("2 Item " + path("L/pipe") + " is in error (", 0) == 0;
    EXPECT_TRUE(warned);
    EXPECT_FALSE(std::filesystem::exists(path("M/pipe")));
}

TEST_F(FolderWriting, DryRunChangesNothingAndCounts)
{
    file("L/a.txt", "a\n");
    file("L/sub/b.txt", "b\n");
    file("L/left-only.txt", "l\n");
    file("R/a.txt", "a\n");
    file("R/sub/b.txt", "b\n");
    file("M/a.txt", "old\n");
    // Puts M and its file one minute back and the stamp thirty seconds back. Whatever the job
    // writes or creates in M then gets a date newer than the stamp, so an empty "find M -newer
    // stamp" shows that nothing was touched, the folder's own entries included.
    run("cd " + shell_quoted(dir.path) + " && touch -d '1 minute ago' M/a.txt M && "
        "touch -d '30 seconds ago' stamp");
    DocumentPtr document = open(gui_type_merge2);
    SNQUserSettings settings;
    settings.set_answer(45, 1); // "simulate"
    // The simulated save still reports left-only.txt as unresolved.
    EXPECT_EQ(1088, save(*document, &settings));
    EXPECT_EQ("", run("cd " + shell_quoted(dir.path) + " && find M -newer stamp"));
    EXPECT_EQ("old\n", read_file(path("M/a.txt")));
    EXPECT_TRUE(ui.questions.empty());

    Context context;
    // The other way to a dry run: the writing job in estimate mode, without any stored answers. It
    // must not ask either.
    ASSERT_EQ(0, write(*document, context, true));
    EXPECT_TRUE(ui.questions.empty());
    EXPECT_EQ(1, context.statistics.counts[Document::jstat_unresolved_items]);
    // The one file is sub/b.txt and the one folder is M/sub, since M itself already exists.
    EXPECT_EQ(1, context.statistics.counts[Document::jstat_file_creations]);
    EXPECT_EQ(1, context.statistics.counts[Document::jstat_folder_creations]);
    // The result's own a.txt is kept: an existing result item is not overwritten by a copy.
    EXPECT_EQ(0, context.statistics.counts[Document::jstat_overwrite_newer] +
                     context.statistics.counts[Document::jstat_overwrite_older] +
                     context.statistics.counts[Document::jstat_overwrite_same_date] +
                     context.statistics.counts[Document::jstat_overwrite_no_date]);
    EXPECT_EQ("", run("cd " + shell_quoted(dir.path) + " && find M -newer stamp"));
}

TEST_F(FolderWriting, WrittenStatesAndMaskedItems)
{
    file("L/a.txt", "a\n");
    file("L/b.skip", "b\n");
    std::filesystem::create_directories(path("R"));
    // The mask is added on top of the mimic rule, which would otherwise copy b.skip as well.
    DocumentPtr document = open(gui_type_merge2, [](ZPVDFoldersDiffOptions& folders) {
        mimic_left(folders);
        folders.comparison.filters_options.names_exclude = text8("*.skip");
    });
    ASSERT_EQ(0, save(*document));
    EXPECT_FALSE(std::filesystem::exists(path("M/b.skip")));
    const ZubSmartPtr<ZPFolderDiffTreeObject> a = item(*document, "a.txt");
    ASSERT_TRUE(a);
    SFolderItemDiffStatus& status = document->get_item_status_of(*a);
    EXPECT_EQ(Set::action_copy, status.result_action.action);
    // A recorded copy action does not mean that work is pending. Once the item is written the
    // action remains, and has_write_actions tells whether anything is left to do.
    EXPECT_FALSE(document->has_write_actions(*a, status));
}

TEST_F(FolderWriting, SavingTable)
{
    file("L/a.txt", "a\n");
    std::filesystem::create_directories(path("R"));
    // Never loaded: the save loads first.
    DocumentPtr document = open(gui_type_merge2, &mimic_left);
    // Declared after the document, so it is destroyed first and never outlives what it watches.
    EventCounterForSaving saved;
    saved.link.set_watched_object(document.pointer());
    EXPECT_FALSE(document->is_loaded());
    // Called directly, save() does not load and refuses with 1002, while load_or_save below loads
    // by itself.
    EXPECT_EQ(1002, document->save().code());
    ASSERT_EQ(0, save(*document));
    EXPECT_TRUE(document->is_loaded());
    // The refused save() sent no event; the one counted comes from the successful save.
    EXPECT_EQ(1, saved.saved);
    EXPECT_TRUE(std::filesystem::is_directory(path("M")));

    // No usable output: the message, then 1004; save() itself says 1007.
    DocumentPtr no_output = open(gui_type_merge2, &mimic_left);
    // The URL of M stays set, so this shows that the output flag alone decides. Loading still
    // succeeds without an output.
    no_output->get_document_options_w().get_source_w(3).output = false;
    ASSERT_EQ(0, no_output->load(&ui).code());
    ui.messages.clear();
    EXPECT_EQ(1004, save(*no_output));
    EXPECT_EQ((std::vector<std::string>{"Please choose where to write the merge result before saving it."}),
              ui.messages);
    // Called directly, save() leaves its text as a pending message instead of showing it through
    // the interface.
    EXPECT_EQ(1007, no_output->save().code());
    EXPECT_EQ("Output folders not defined", pending_message());
}

TEST_F(FolderWriting, DeletingAFolderRemovesALinkInsideNotWhatItLeadsTo)
{
    file("L/keep.txt", "k\n");
    std::filesystem::create_directories(path("R"));
    file("outside/precious.txt", "p\n");
    file("M/gone/own.txt", "o\n");
    // The link lies in a folder the left lacks, so mimicking removes that folder with its
    // contents. Following the link would delete outside/precious.txt, which is not part of the
    // result.
    std::filesystem::create_directory_symlink(path("outside"), path("M/gone/link"));
    DocumentPtr document = open(gui_type_merge2, &mimic_left);
    SNQUserSettings settings;
    settings.set_answer(20, 1); // "fm-rm-f-folder": remove with its contents
    ASSERT_EQ(0, save(*document, &settings));
    EXPECT_FALSE(std::filesystem::exists(path("M/gone")));
    EXPECT_EQ("p\n", read_file(path("outside/precious.txt")));
    EXPECT_EQ("", diff_r("L", "M"));
}

// A file comparison opened for an item is linked to the item's result place; when it reports
// a saved result the item counts as written by merge and the next writing job leaves it alone.
// The comparison may outlive the folder comparison, which then drops the link.
TEST_F(FolderWriting, AnItemDocumentReportingItsSavedResultMarksTheItemWritten)
{
    python("lines = ['line %d\\n' % i for i in range(40)]\n"
           "for d in 'ALRM': os.makedirs(d)\n"
           "open('A/m.txt', 'w').write(''.join(lines))\n"
           "open('L/m.txt', 'w').write(''.join('LEFT\\n' if i == 3 else t for i, t in enumerate(lines)))\n"
           "open('R/m.txt', 'w').write(''.join('RIGHT\\n' if i == 35 else t for i, t in enumerate(lines)))\n");
    DocumentPtr document = open(gui_type_merge3, [](ZPVDFoldersDiffOptions& folders) {
        folder_criteria_content_only(folders.comparison);
    });
    ASSERT_EQ(0, document->load(&ui).code());
    const ZubSmartPtr<ZPFolderDiffTreeObject> object = item(*document, "m.txt");
    ASSERT_TRUE(object);
    ZubSmartPtr<ZPVindleDocument> opened;
    document->compare_item_now(*object, true, &ui, &opened);
    ASSERT_TRUE(opened);
    // The opened comparison knows the folder document it came from; this link is what must be gone
    // at the end.
    EXPECT_EQ(document.pointer(), opened->get_container_document());
    const SSourceDescription& output = opened->get_document_options().get_source(kRoleResult);
    ASSERT_TRUE(output.url);
    EXPECT_TRUE(output.output);
    EXPECT_EQ(path("M/m.txt"), utf8_text(output.url->get_editable_path()));

    // A failed output changes nothing; a saved one (the document wrote M/m.txt by hand here).
    document->notify_sub_document_output_end(opened.pointer(), false);
    EXPECT_EQ(Set::action_none, document->get_item_status_of(*object).result_action.action);
    // This text differs from what the merge would give, so a later write by the folder job would
    // be noticed.
    file("M/m.txt", "by hand\n");
    document->notify_sub_document_output_end(opened.pointer(), true);
    const SFolderItemDiffStatus& status = document->get_item_status_of(*object);
    EXPECT_EQ(Set::action_merge, status.result_action.action);
    EXPECT_EQ(document->document_serial, status.serial);

    // The folder comparison's own save does not write the item again.
    EXPECT_GT(1000, save(*document));
    // The file ends with a newline but run returns the text without it; read_file keeps it.
    EXPECT_EQ("by hand", run("cat " + shell_quoted(path("M/m.txt"))));
    EXPECT_EQ(Set::action_merge, document->get_item_status_of(*object).result_action.action);

    // The folder comparison goes first: the file comparison no longer names it.
    document = DocumentPtr();
    // The test's own pointer keeps the file comparison alive after the folder document is
    // released, so it can still be asked for its container.
    EXPECT_EQ(nullptr, opened->get_container_document());
}
