// A patch applied to a folder comparison on real folders with the application: patches made
// by GNU diff land in the target folder as GNU patch would leave it, removals follow the
// removal answer, refused names are skipped (and nothing outside the folders is opened),
// simulation changes nothing, patched items are marked and resolved by the side they came
// from, rejected parts are output, and the errors of the import.
#include "tests/pallwick/vindle/src/app/ZPVindleAppDocumentsTestSupport.h"

#include "pallwick/vindle/src/document/ZPDiffViewer.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentUnixPatchExportOptions.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentUnixPatchImportOptions.h"
#include "pallwick/vindle/src/folderdocument/ZPVindleFoldersDocument.h"
#include "tests/support/TestProcess.h"

#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace vindle_test;

namespace
{
using Document = ZPVindleFoldersDocument;
using DocumentPtr = ZubSmartPtr<ZPVindleFoldersDocument>;
using ImportOptions = ZPVindleDocumentUnixPatchImportOptions;

// The number under which the simulation test presets its answer, so that the import runs without
// asking.
constexpr std::int32_t question_simulate = 45;
// Carries the folder from the confinement test to the process it starts under strace. When it is
// not set, StraceSubject skips itself.
constexpr const char* strace_variable = "VINDLE_FOLDER_PATCH_STRACE";

// Records what usage 3 asks of the window: the nodes selected before each resolution.
class RecordingView : public ZPDiffViewer
{
public:
    // Left empty: a selection of everything would not show up in the recorded nodes.
    void select_all() override {}
    void select_none() override { selected.clear(); }
    // Adds to the selection and does not replace it, so nodes from several calls pile up until
    // select_none() clears them.
    void select_items(const CZUBList<SObjectListSelectionItem>& items) override
    {
        for (auto it = items.Begin(); it != items.End(); ++it)
            selected.push_back(it->node);
    }
    std::vector<_CZUBTreeID_tag*> selected;
};

// Stands in for the application's window: it hands out the recording view and keeps each
// resolution asked for, in order.
class ResolvingCoordinator : public doc_test::RecordingCoordinator
{
public:
    ZPDiffViewer* get_folder_view() override { return &view; }
    void resolve_selected_conflicts(std::int32_t role) override
    {
        // Stores a copy of the selection as it is at this moment, because the view may be cleared
        // and filled again for the next role.
        resolutions.emplace_back(role, view.selected);
    }
    RecordingView view;
    std::vector<std::pair<std::int32_t, std::vector<_CZUBTreeID_tag*>>> resolutions;
};

// The tests share one pattern: write the folders, parse a patch into data, set the options, open a
// document and import. Options, data, state and interface are members, so they carry over between
// the rounds of a loop unless a test renews them.
class FolderPatchImport : public AppDocumentsFixture
{
protected:
    // Keeps rejected parts off the clipboard, so that they go to the log or to reject files, where
    // the tests look for them.
    FolderPatchImport() { options->reject_remain_to_clipboard = false; }

    // L and R: changed, identical, added (also in a new folder) and removed files.
    void trees()
    {
        // Between L and R this gives five file patches: "changed" and "d/inner" are edited, "gone"
        // is removed, "new" and "n/deep" are created. "same" yields none.
        file("L/same", "same\n");
        file("R/same", "same\n");
        file("L/changed", "one\ntwo\nthree\n");
        file("R/changed", "one\n2\nthree\n");
        file("L/d/inner", "a\nb\n");
        file("R/d/inner", "a\nb\nc\n");
        file("L/gone", "old\n");
        file("R/new", "new\n");
        file("R/n/deep", "deep\n");
    }
    // `diff -ruN L R` run in the test folder.
    std::string gnu_patch()
    {
        // -N treats an absent file as empty, so added and removed files are part of the patch with
        // their content. diff exits with 1 when it finds differences; the closing "true" turns
        // that into success.
        return run_command("cd " + shell_quoted(dir.path) + " && diff -ruN L R; true");
    }
    // A two-way comparison of `left` and `right` (none when empty), loaded.
    DocumentPtr open(const std::string& left, const std::string& right)
    {
        wxObject* made = wxCreateDynamicObject("ZPVindleFoldersDocument");
        DocumentPtr document(dynamic_cast<ZPVindleFoldersDocument*>(made));
        EXPECT_TRUE(document);
        ZPVindleDocument::SOptions description(gui_type_diff2);
        description.get_source_w(0).url = url(path(left));
        // With an empty name role 1 stays without a URL, which is how a test gets a document whose
        // target side is missing.
        if (!right.empty())
            description.get_source_w(1).url = url(path(right));
        SZPVindleAllDocumentsOptions set;
        folder_criteria_content_only(fnGetFoldersDiffOptions(set)->comparison);
        EXPECT_EQ(0, document->setup_document(app.get(), description, nullptr, &set,
                                              SMergeDocumentActivity(), false, &quiet)
                         .code());
        EXPECT_EQ(0, document->load(&quiet).code());
        return document;
    }
    // Replaces data with a fresh patch. The data points to the shared options object, so options
    // set after this call still reach the import. A failed ASSERT_ in here ends this helper, not
    // the test that called it.
    void parse(const std::string& patch)
    {
        data = new ImportOptions::PatchData();
        data->options = options.pointer();
        std::int32_t information[2] = {4, 0};
        ASSERT_EQ(0, ZubUnixDiff::parse_patch(text8(patch), data->patches, information));
        // What the parser leaves in the two information values is handed on, so that rejected
        // parts can be written with the settings of the patch that was read.
        data->writer_options = {information[0], information[1]};
    }
    int import(Document& document, SNQUserSettings* settings = nullptr)
    {
        // Cleared so that the log checks after the call see this import alone, even when a test
        // imports more than once.
        ui.logs.clear();
        return document.import_data(3, data.pointer(), options.pointer(), settings, &ui,
                                    state.pointer())
            .code();
    }
    // Takes full paths, unlike exists(), which takes a name inside the test folder.
    bool same_file(const std::string& a, const std::string& b)
    {
        int status = 0;
        run_command("cmp -s " + shell_quoted(a) + " " + shell_quoted(b), &status);
        return status == 0;
    }
    bool exists(const std::string& name) const { return std::filesystem::exists(path(name)); }
    // Looks for a part of a log entry. The entries begin with a number, as in "2 Warning: ...",
    // and a single entry may hold several lines.
    bool logged_containing(const std::string& part) const
    {
        for (const std::string& line : ui.logs)
            if (line.find(part) != std::string::npos)
                return true;
        return false;
    }
    // The patch state's value of a URL (-1 when it has none).
    int recorded(const std::string& local) const
    {
        const auto found = state->existence.Find(url(local));
        // Three results matter to the tests: 1 for a patch that was applied, 0 for a removal that
        // was refused and -1 for a URL the import recorded nothing about.
        return found == state->existence.End() ? -1 : *found;
    }
    bool marked(Document& document, const std::string& relative)
    {
        const auto item = folder_item_at(document, relative, &quiet);
        return item && item->get_item_status() && item->get_item_status()->marked;
    }

    NQNoUserInterface quiet;
    WritingUi ui;
    ZubSmartPtr<ImportOptions> options{new ImportOptions()};
    ZubSmartPtr<ImportOptions::PatchData> data;
    ZubSmartPtr<ImportOptions::PatchState> state{new ImportOptions::PatchState()};
};
} // namespace

// Patches of GNU diff (names "L/..." and "R/...", absent sides dated at the epoch; also made
// from R to L and applied reversed) and of git (names "a/L/..." and "b/R/...", absent sides
// "/dev/null").
TEST_F(FolderPatchImport, PeerPatchesLandInTheRightFolder)
{
    trees();
    struct SCase
    {
        std::string command;
        // The number of leading path parts to drop: "L/changed" needs 1 and "a/L/changed" needs 2
        // to become "changed", the name inside the compared folders.
        std::int32_t steps;
        std::int32_t reversed;
    };
    // The second patch leads from R to L, so applying it reversed to L must give R again. git diff
    // --no-index, like diff, exits with 1 on differences, hence the "true" appended to each
    // command below.
    const SCase cases[] = {{"diff -ruN L R", 1, 0},
                           {"diff -ruN R L", 1, 1},
                           {"git diff --no-index L R", 2, 0}};
    for (const SCase& c : cases)
    {
        // E starts empty in each round, so a file found there was written by this round's import.
        std::filesystem::remove_all(path("E"));
        std::filesystem::create_directories(path("E"));
        parse(run_command("cd " + shell_quoted(dir.path) + " && " + c.command + "; true"));
        options->source = 0;
        options->target = 1;
        options->path_steps_to_remove = c.steps;
        options->reversed = c.reversed;
        // Answers the removal question in advance, so the import does not have to ask.
        options->patching_may_remove = 1;
        // A new state for each round; entries recorded by the round before would otherwise satisfy
        // the recorded() checks below.
        state = new ImportOptions::PatchState();
        DocumentPtr document = open("L", "E");
        ASSERT_EQ(0, import(*document)) << pending_message();

        // Every file the patch names has R's content; identical files have no file patch.
        for (const char* name : {"changed", "d/inner", "new", "n/deep"})
            EXPECT_TRUE(same_file(path(std::string("E/") + name), path(std::string("R/") + name)))
                << c.command << " " << name;
        // Missing because E was empty and an identical file is not in the patch: the import writes
        // the patched files and does not copy the rest of the source.
        EXPECT_FALSE(exists("E/same")) << c.command;
        EXPECT_FALSE(exists("E/gone")) << c.command;
        // Items are recorded by their source's URL (a new file's by its target's): a removal
        // allowed is 1 too.
        EXPECT_EQ(1, recorded(path("L/changed"))) << c.command;
        EXPECT_EQ(1, recorded(path("L/gone"))) << c.command;
        EXPECT_EQ(1, recorded(path("E/new"))) << c.command;
        // The sources are left as they were.
        EXPECT_EQ("one\ntwo\nthree\n", read_file(path("L/changed")));
        EXPECT_TRUE(exists("L/gone"));
        // The message names the item by its source path in L although the patched content went to
        // E.
        EXPECT_TRUE(ui.logged("5 Patch for item " + path("L/changed") + " was applied successfully"))
            << ::testing::PrintToString(ui.logs);
    }
}

TEST_F(FolderPatchImport, MissingTargetRoleGetsATemporaryFolder)
{
    trees();
    parse(gnu_patch());
    options->source = 0;
    options->target = 1;
    options->path_steps_to_remove = 1;
    DocumentPtr document = open("L", "");
    ASSERT_EQ(0, import(*document)) << pending_message();
    // The import stores the folder it made in the document's own options, so the test can read its
    // location from there.
    const ZPUrlPtr right = document->get_document_options().get_source(1).url;
    ASSERT_TRUE(right);
    const std::string folder = utf8_text(right->get_path());
    EXPECT_EQ("dir", folder.substr(folder.size() - 3)) << folder;
    struct stat info{};
    ASSERT_EQ(0, ::stat(folder.c_str(), &info));
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    // The mask drops the file type bits and leaves the permissions: full access for the owner and
    // none for group or others.
    EXPECT_EQ(0700u, info.st_mode & 0777u);
    EXPECT_TRUE(same_file(folder + "/changed", path("R/changed")));
    EXPECT_TRUE(same_file(folder + "/n/deep", path("R/n/deep")));
    // The import leaves the folder behind for the document to use, so the test has to remove it
    // itself.
    std::filesystem::remove_all(folder);
}

// In place (source and target both left) the result equals `patch -p1 -E` run on a copy.
TEST_F(FolderPatchImport, InPlaceAgreesWithGnuPatchAndRemovalsFollowTheAnswer)
{
    trees();
    // Made once for both rounds, because the imports work on the copy W and leave L and R as they
    // are.
    const std::string patch = gnu_patch();
    write_file(path("p.patch"), patch);
    for (const std::int32_t may_remove : {1, 0})
    {
        std::filesystem::remove_all(path("W"));
        std::filesystem::remove_all(path("G"));
        std::filesystem::copy(path("L"), path("W"), std::filesystem::copy_options::recursive);
        std::filesystem::copy(path("L"), path("G"), std::filesystem::copy_options::recursive);
        int status = 0;
        // -p1 drops the leading "L/" or "R/" and -E removes files that the patch empties. The
        // patch file lies beside G, hence the "../".
        const std::string gnu = run_command("cd " + shell_quoted(path("G")) +
                                                " && patch -s -p1 -E < ../p.patch 2>&1",
                                            &status);
        ASSERT_EQ(0, status) << gnu;
        parse(patch);
        options->source = 0;
        options->target = 0;
        options->path_steps_to_remove = 1;
        options->patching_may_remove = may_remove;
        state = new ImportOptions::PatchState();
        DocumentPtr document = open("W", "R");
        ASSERT_EQ(0, import(*document)) << pending_message();
        // G was patched with -E and has lost "gone", so the trees can agree only when the import
        // was allowed to remove as well.
        if (may_remove == 1)
        {
            EXPECT_EQ("", run_command("diff -r " + shell_quoted(path("W")) + " " +
                                      shell_quoted(path("G")) + " 2>&1"));
        }
        // A removal that is not allowed keeps the file (emptied by its patch, as GNU patch
        // leaves it without -E).
        EXPECT_EQ(may_remove == 0, exists("W/gone")) << may_remove;
        // A removed file is no item any more: nothing to record.
        EXPECT_EQ(may_remove == 1 ? -1 : 0, recorded(path("W/gone"))) << may_remove;
        EXPECT_EQ(1, recorded(path("W/changed")));
        EXPECT_EQ(1, recorded(path("W/new")));
        // "same" has no file patch, so it has no entry and, as checked below, no mark.
        EXPECT_EQ(-1, recorded(path("W/same")));
        EXPECT_TRUE(marked(*document, "changed"));
        EXPECT_TRUE(marked(*document, "n/deep"));
        EXPECT_FALSE(marked(*document, "same"));
    }
}

TEST_F(FolderPatchImport, RefusedNamesAreSkipped)
{
    // L/a/ok is the file the patches may change; "outside" lies beside the compared folders and
    // must keep its content in every case.
    file("L/a/ok", "x\n");
    file("outside", "x\n");
    std::filesystem::create_directories(path("E/a"));
    // A link inside the target that leads out of it.
    ASSERT_EQ(0, ::symlink(dir.path.c_str(), path("E/a/link").c_str()));
    struct SCase
    {
        const char* name;
        std::int32_t steps;
        const char* message;
    };
    // The cases cover a name used up by the steps, one that climbs out after one step is removed,
    // one with ".." that would stay inside, an absolute path and one through the link.
    const SCase cases[] = {
        {"a/ok", 2, "number of steps (2) to remove too large for 'a/ok', name totally removed"},
        {"a/../../outside", 1, "invalid file name 'a/../../outside' in patch"},
        {"a/../a/ok", 0, "invalid file name 'a/../a/ok' in patch"},
        {"/etc/passwd", 0, "invalid file name '/etc/passwd' in patch"},
        {"a/link/outside", 0, "invalid file name 'a/link/outside' in patch"},
    };
    for (const SCase& c : cases)
    {
        const std::string name = c.name;
        // The refused file patch between two that apply.
        parse("--- a/ok\t2020-01-01 00:00:00\n+++ a/ok\t2020-01-01 00:00:00\n@@ -1 +1 @@\n-x\n+y\n"
              "--- " + name + "\t2020-01-01 00:00:00\n+++ " + name +
              "\t2020-01-01 00:00:00\n@@ -1 +1 @@\n-x\n+z\n");
        options->source = 0;
        options->target = 1;
        options->path_steps_to_remove = c.steps;
        // Takes away what the previous case wrote, so that the check on E/a/ok speaks for this
        // case. Removing a file that is absent is no error.
        std::filesystem::remove(path("E/a/ok"));
        DocumentPtr document = open("L", "E");
        ASSERT_EQ(0, import(*document)) << pending_message();
        EXPECT_TRUE(logged_containing(c.message)) << name << ::testing::PrintToString(ui.logs);
        // With 0 steps "a/ok" keeps its name and lands in E/a. With 1 step it becomes "ok" and
        // lies elsewhere, and with 2 nothing is left of it.
        EXPECT_EQ(c.steps == 0, exists("E/a/ok")) << name;
        EXPECT_EQ("x\n", read_file(path("outside"))) << name;
        EXPECT_EQ("x\n", read_file(path("L/a/ok"))) << name;
    }
}

// A file that cannot be written (its folder is a file in the target) is told; the others
// apply and the import succeeds.
TEST_F(FolderPatchImport, AFailedFileIsLoggedAndTheOthersApply)
{
    file("L/ok", "x\n");
    // "f" is a plain file in the target, so no folder can be made there for the patch's new file
    // "f/inner".
    file("E/f", "a file, not a folder\n");
    const std::string dated = "\t2020-01-01 00:00:00\n";
    parse("--- f/inner\t1970-01-01 00:00:00\n+++ f/inner" + dated + "@@ -0,0 +1 @@\n+new\n"
          "--- ok" + dated + "+++ ok" + dated + "@@ -1 +1 @@\n-x\n+y\n");
    options->source = 0;
    options->target = 1;
    DocumentPtr document = open("L", "E");
    ASSERT_EQ(0, import(*document)) << pending_message();
    EXPECT_EQ("y\n", read_file(path("E/ok")));
    EXPECT_EQ("a file, not a folder\n", read_file(path("E/f")));
    // rfind() with position 0 tests for a prefix, so an entry counts when it starts with "1 "; one
    // starting with "10 " or "2 " does not.
    bool told = false;
    for (const std::string& line : ui.logs)
        told = told || line.rfind("1 ", 0) == 0;
    EXPECT_TRUE(told) << ::testing::PrintToString(ui.logs);
}

// Run by the test below under strace: the refused names' patch into the folder named by the
// environment.
TEST_F(FolderPatchImport, StraceSubject)
{
    const char* folder = std::getenv(strace_variable);
    if (!folder)
        GTEST_SKIP() << "run by the confinement test";
    const std::string at(folder);
    // The patch is read from the given folder, since this process has a test folder of its own.
    parse(read_file(at + "/p.patch"));
    options->source = 0;
    options->target = 1;
    // Not built with open(), because that helper resolves names in this process's test folder,
    // while the folders to use lie under the one named by the environment.
    wxObject* made = wxCreateDynamicObject("ZPVindleFoldersDocument");
    DocumentPtr document(dynamic_cast<ZPVindleFoldersDocument*>(made));
    ZPVindleDocument::SOptions description(gui_type_diff2);
    description.get_source_w(0).url = url(at + "/L");
    description.get_source_w(1).url = url(at + "/E");
    SZPVindleAllDocumentsOptions set;
    ASSERT_EQ(0, document->setup_document(app.get(), description, nullptr, &set,
                                          SMergeDocumentActivity(), false, &quiet)
                     .code());
    ASSERT_EQ(0, document->load(&quiet).code());
    // Ends the process at once with 4 for success or 3 for an error. Google Test itself ends with
    // 0 or 1, so the caller can tell that the import was reached and how it ended; a skipped or
    // failed test cannot look like success.
    std::_Exit(import(*document) >= 1000 ? 3 : 4);
}

TEST_F(FolderPatchImport, NothingOutsideTheFoldersIsOpened)
{
    if (run_command("command -v strace").empty())
        GTEST_SKIP() << "strace is not installed";
    const std::string at = path("c");
    file("c/L/a/ok", "x\n");
    file("c/victim", "x\n");
    std::filesystem::create_directories(path("c/E/a"));
    // Points to the folder that holds "victim", so "a/link/victim" would reach it through the
    // target.
    ASSERT_EQ(0, ::symlink(at.c_str(), path("c/E/a/link").c_str()));
    std::string patch;
    // One name that applies and four ways to the victim: one step up, up through "a", by its
    // absolute path and through the link.
    for (const std::string& name : std::vector<std::string>{"a/ok", "../victim", "a/../../victim",
                                                             at + "/victim", "a/link/victim"})
        patch += "--- " + name + "\t2020-01-01 00:00:00\n+++ " + name +
                 "\t2020-01-01 00:00:00\n@@ -1 +1 @@\n-x\n+y\n";
    write_file(at + "/p.patch", patch);
    char self[4096] = {};
    // readlink() does not add a terminating zero. The buffer is zeroed and one byte shorter is
    // offered, so the result is a proper string whatever its length.
    ASSERT_GT(::readlink("/proc/self/exe", self, sizeof self - 1), 0);
    const std::string trace = path("trace");
    int status = 0;
    // -f follows threads and child processes too, and -o keeps the trace apart from the test's own
    // output. strace ends with the exit status of the program it ran, so the 4 or 3 of
    // StraceSubject arrives in status.
    const std::string output = run_command(
        "env " + std::string(strace_variable) + "=" + shell_quoted(at) + " strace -f -qq -o " +
            shell_quoted(trace) + " -e trace=openat " + shell_quoted(self) +
            " --gtest_filter=FolderPatchImport.StraceSubject 2>&1",
        &status);
    ASSERT_TRUE(WIFEXITED(status)) << output;
    EXPECT_EQ(4, WEXITSTATUS(status)) << output;
    EXPECT_EQ("y\n", read_file(at + "/E/a/ok"));
    EXPECT_EQ("x\n", read_file(at + "/victim"));
    // Every file opened under the test folder lies in L, E or is the patch itself.
    std::istringstream lines(read_file(trace));
    // Captures the part of an opened path that follows the folder, up to the closing quote: for
    // E/a/ok under the folder it gives "E/a/ok". System libraries and other paths do not match and
    // are passed over.
    const std::regex opened("openat\\(AT_FDCWD, \"" + at + "/([^\"]*)\"");
    int inside = 0;
    for (std::string line; std::getline(lines, line);)
    {
        std::smatch m;
        if (!std::regex_search(line, m, opened))
            continue;
        const std::string rest = m[1];
        ++inside;
        EXPECT_TRUE(rest == "p.patch" || rest.rfind("L", 0) == 0 || rest.rfind("E", 0) == 0)
            << line;
        EXPECT_EQ(std::string::npos, rest.find("victim")) << line;
        // "E/a/link/victim" begins with "E" and would pass the prefix check, so the victim's name
        // and any step through the link are looked for separately.
        EXPECT_EQ(std::string::npos, rest.find("link/")) << line;
    }
    // Without a single matching line the checks in the loop would not have run, for example if the
    // trace were empty.
    EXPECT_GT(inside, 0);
}

TEST_F(FolderPatchImport, SimulationChangesNothing)
{
    trees();
    // The target has "gone" this time, so a removal carried out in spite of the simulation would
    // be noticed.
    file("E/gone", "old\n");
    // The added file patch expects the line "nowhere", which "changed" does not have, so it cannot
    // apply. This covers the rejection side: no reject file and no warning may come out of a
    // simulation.
    parse(gnu_patch() + "--- L/changed\t2020-01-01 00:00:00\n+++ R/changed\t2020-01-01 00:00:00\n"
                        "@@ -1 +1 @@\n-nowhere\n+x\n");
    options->source = 0;
    options->target = 1;
    options->path_steps_to_remove = 1;
    options->patching_may_remove = 1;
    DocumentPtr document = open("L", "E");
    SNQUserSettings settings;
    settings.set_answer(question_simulate, 1);
    ASSERT_EQ(0, import(*document, &settings)) << pending_message();
    EXPECT_FALSE(exists("E/changed"));
    EXPECT_FALSE(exists("E/new"));
    EXPECT_FALSE(exists("E/changed.rej"));
    EXPECT_TRUE(exists("E/gone"));
    EXPECT_FALSE(marked(*document, "changed"));
    // The state stays empty, so a later resolution would find no patched item to act on.
    EXPECT_EQ(0, state->existence.Count());
    EXPECT_FALSE(logged_containing("discarded some patch elements"));
    // The caller's answers are left alone.
    EXPECT_EQ(2, settings.get_answer(21));
}

TEST_F(FolderPatchImport, RejectedPartsAreOutput)
{
    file("L/a", "1\n2\n3\n");
    file("L/b", "1\n2\n3\n");
    std::filesystem::create_directories(path("E"));
    // The hunk for "a" expects "x" where the file has "2" and is rejected; the hunk for "b"
    // matches and turns its "2" into "two".
    const std::string patch =
        "--- L/a\t2020-01-01 00:00:00\n+++ R/a\t2020-01-01 00:00:00\n@@ -1,3 +1,3 @@\n 1\n-x\n+y\n 3\n"
        "--- L/b\t2020-01-01 00:00:00\n+++ R/b\t2020-01-01 00:00:00\n@@ -1,3 +1,3 @@\n 1\n-2\n+two\n 3\n";
    options->source = 0;
    options->target = 1;
    options->path_steps_to_remove = 1;

    // Without reject files the rejected hunk goes to the rejection output.
    options->reject_to_file = false;
    parse(patch);
    DocumentPtr document = open("L", "E");
    ASSERT_EQ(0, import(*document)) << pending_message();
    EXPECT_EQ("1\ntwo\n3\n", read_file(path("E/b")));
    EXPECT_TRUE(ui.logged("2 Warning: discarded some patch elements"));
    EXPECT_TRUE(logged_containing("-x\n+y\n")) << ::testing::PrintToString(ui.logs);

    // With reject files, one beside the target file, as GNU patch writes it.
    options->reject_to_file = true;
    options->reject_extension = text8("rej");
    parse(patch);
    // Removes the first run's result so that the second import starts from the same empty target.
    std::filesystem::remove(path("E/b"));
    document = open("L", "E");
    ASSERT_EQ(0, import(*document)) << pending_message();
    // The warning belongs to the output in the log; with a reject file the parts are kept, so
    // nothing was discarded.
    EXPECT_FALSE(ui.logged("2 Warning: discarded some patch elements"));
    ASSERT_TRUE(exists("E/a.rej"));
    EXPECT_NE(std::string::npos, read_file(path("E/a.rej")).find("-x\n+y\n"));
}

TEST_F(FolderPatchImport, PatchedItemsResolvedByTheirSide)
{
    trees();
    parse(gnu_patch());
    // Source and target are both role 0, so the patch changes W in place while R stays as the side
    // to compare with.
    options->source = 0;
    options->target = 0;
    options->path_steps_to_remove = 1;
    // The refused removal is what gives one item the value 0, and so a second group to resolve
    // next to the patched ones.
    options->patching_may_remove = 0;
    std::filesystem::copy(path("L"), path("W"), std::filesystem::copy_options::recursive);
    DocumentPtr document = open("W", "R");
    ASSERT_EQ(0, import(*document)) << pending_message();
    ResolvingCoordinator coordinator;
    // Called directly with the state that the import has just filled; without recorded values
    // there would be nothing to select.
    ASSERT_EQ(0, document->do_specific_import_usage(3, 3, nullptr, &ui, options.pointer(), nullptr,
                                                    state.pointer(), &coordinator));
    ASSERT_EQ(2u, coordinator.resolutions.size());
    // Turns a path into the tree identifier the view recorded, so that selections can be compared
    // by item.
    const auto node_of = [&](const std::string& relative)
    {
        Document::ItemIterator node;
        EXPECT_EQ(0, document->find_item_by_path(text8(relative), &quiet, 5, node).code());
        return ZPGuiTemplatedObjectManagement::id_of(node);
    };
    // Recorded 0 (the removal refused): the left version; the others the right one.
    EXPECT_EQ(0, coordinator.resolutions[0].first);
    EXPECT_EQ(std::vector<_CZUBTreeID_tag*>{node_of("gone")}, coordinator.resolutions[0].second);
    EXPECT_EQ(1, coordinator.resolutions[1].first);
    // Compared as a set, since the order in which the items were selected does not matter here.
    const std::set<_CZUBTreeID_tag*> right(coordinator.resolutions[1].second.begin(),
                                           coordinator.resolutions[1].second.end());
    EXPECT_EQ((std::set<_CZUBTreeID_tag*>{node_of("changed"), node_of("d/inner"), node_of("new"),
                                          node_of("n/deep")}),
              right);
    // Other usages do nothing; no folder view, nothing either.
    EXPECT_EQ(0, document->do_specific_import_usage(1, 3, nullptr, &ui, options.pointer(), nullptr,
                                                    state.pointer(), &coordinator));
    // Still two: usage 1 added no resolution to those made above.
    EXPECT_EQ(2u, coordinator.resolutions.size());
}

TEST_F(FolderPatchImport, Errors)
{
    file("L/a", "1\n");
    DocumentPtr document = open("L", "L");
    // An empty text parses without error and gives data without patches, so the error cases below
    // have valid data to combine with a wrong argument.
    parse("");
    ZPVindleDocumentUnixPatchExportOptions other;
    struct SCase
    {
        std::int32_t format;
        ZPDocumentImportExportData* data;
        ZPVindleDocumentExportOptions* options;
    };
    // Each case has one thing wrong: no data, a format other than 3, no options, and options of
    // another kind. All four must give the same code.
    const SCase cases[] = {
        {3, nullptr, options.pointer()},
        {4, data.pointer(), options.pointer()},
        {3, data.pointer(), nullptr},
        {3, data.pointer(), &other},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(1003, document->import_data(c.format, c.data, c.options, nullptr, &ui,
                                              state.pointer())
                            .code())
            << c.format;
    // Here the format 4 is refused by the usage step, which also leaves a message for the user.
    EXPECT_EQ(1091, document->do_specific_import_usage(3, 4, nullptr, &ui, options.pointer(),
                                                       nullptr, state.pointer(), nullptr));
    EXPECT_EQ("format not supported for this type of documents", pending_message());
    // An empty patch changes nothing.
    EXPECT_EQ(0, import(*document));
}

// The document's import reads the patch file, applies it and, with import usage 3, resolves
// the patched items in the window.
TEST_F(FolderPatchImport, ImportThroughTheDocument)
{
    trees();
    write_file(path("p.patch"), gnu_patch());
    std::filesystem::create_directories(path("E"));
    SSourceDescription location;
    location.url = url(path("p.patch"));
    ASSERT_EQ(0, options->set_location_information(0, location).code());
    options->source = 0;
    options->target = 1;
    options->path_steps_to_remove = 1;
    // Usage 3 makes the import go on to the resolution by itself, where the previous test called
    // that step directly. The removal answer is left open on purpose, so that the question is
    // asked.
    options->import_usage = 3;
    DocumentPtr document = open("L", "E");
    ResolvingCoordinator coordinator;
    document->register_coordinator(&coordinator);
    const ZubError code = document->load_or_save(false, 0, 3, nullptr, &ui, options.pointer());
    // Taken off before the check below, because a failing ASSERT_ returns at once and the
    // coordinator is destroyed before the document, which would then still have it registered.
    document->unregister_coordinator(&coordinator);
    ASSERT_EQ(0, code.code()) << pending_message();
    EXPECT_TRUE(same_file(path("E/changed"), path("R/changed")));
    // Removing "gone" was asked (no preset) and refused: it stays, recorded 0.
    EXPECT_EQ(1u, ui.questions.size()) << ::testing::PrintToString(ui.questions);
    // E was empty before, so the file is there because the import wrote it when its removal was
    // refused.
    EXPECT_TRUE(exists("E/gone"));
    ASSERT_EQ(2u, coordinator.resolutions.size());
    EXPECT_EQ(0, coordinator.resolutions[0].first);
    EXPECT_EQ(1u, coordinator.resolutions[0].second.size());
    EXPECT_EQ(1, coordinator.resolutions[1].first);
    // The four items are "changed", "d/inner", "new" and "n/deep", the same group as in the direct
    // call.
    EXPECT_EQ(4u, coordinator.resolutions[1].second.size());
}
