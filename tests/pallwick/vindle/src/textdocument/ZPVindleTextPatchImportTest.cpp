// Patch import into a text comparison: the outcome messages, the source check, the ways the
// patched text is delivered, reject files and the simulation, checked against GNU patch and
// git apply; a failed write of the target (injected with strace) keeps the old file.
#include "tests/pallwick/vindle/src/textdocument/ZPVindleTextOutputFixture.h"

#include "pallwick/vindle/src/document/ZPVindleDocumentUnixPatchImportOptions.h"
#include "pallwick/vindle/src/document/ZPDiffViewer.h"
#include "pallwick/vindle/src/document/ZPVindleGuiType.h"
#include "tests/pallwick/vindle/src/textdocument/ZPVindleTextEditingFakes.h"

#include <cstring>
#include <dirent.h>
#include <fstream>
#include <random>
#include <regex>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>

using namespace text_output_test;
using vindle_test::read_file;
using vindle_test::run_command;
using vindle_test::shell_quoted;

namespace
{
using ImportOptions = ZPVindleDocumentUnixPatchImportOptions;

constexpr std::int32_t question_simulate = 45;

std::vector<std::string> folder_names(const std::string& path)
{
    std::vector<std::string> names;
    if (DIR* d = ::opendir(path.c_str()))
    {
        while (dirent* entry = ::readdir(d))
            if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
                names.push_back(entry->d_name);
        ::closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string numbered_lines(int count, const std::string& prefix = "line ")
{
    std::string text;
    for (int i = 1; i <= count; ++i)
        text += prefix + std::to_string(i) + "\n";
    return text;
}

std::string replace_line(std::string text, int number, const std::string& with)
{
    const std::string line = "line " + std::to_string(number) + "\n";
    const std::size_t at = text.find(line);
    if (at != std::string::npos)
        text.replace(at, line.size(), with);
    return text;
}

// Keeps the log entries with their levels; questions take their default answers.
class LoggingUi : public NQNoUserInterface
{
public:
    void log_with_date(int level, const wxString& message, const wxString&,
                       const wxDateTime&) override
    {
        logged.emplace_back(level, message.utf8_string());
    }
    std::vector<std::string> lines(int level) const
    {
        std::vector<std::string> found;
        for (const auto& [l, text] : logged)
            if (l == level)
                found.push_back(text);
        return found;
    }
    std::vector<std::pair<int, std::string>> logged;
};

struct TextPatchImport : TextOutput
{
    LoggingUi log;
    ZubSmartPtr<ImportOptions> options{new ImportOptions()};
    ZubSmartPtr<ImportOptions::PatchData> data;
    ZubSmartPtr<ImportOptions::PatchState> state{new ImportOptions::PatchState()};

    TextPatchImport()
    {
        options->source = 0;
        options->target = 1;
        options->reject_aside = 0;
    }
    ~TextPatchImport() override { ZPVDDocument::desktop_hooks() = ZPVDDocument::SDesktopHooks(); }

    void parse(const std::string& patch)
    {
        data = new ImportOptions::PatchData();
        data->options = options.pointer();
        std::int32_t information[2] = {4, 0};
        ASSERT_EQ(0, ZubUnixDiff::parse_patch(u8(patch), data->patches, information));
        data->writer_options = {information[0], information[1]};
    }
    // import_data in whole-data mode, or for the first patch alone with `single`.
    int import(ZPVindleTextDocument& document, bool single, SNQUserSettings* settings = nullptr)
    {
        state->patch = single ? &*data->patches.Begin() : nullptr;
        log.logged.clear();
        return document
            .import_data(3, data.pointer(), options.pointer(), settings, &log, state.pointer())
            .code();
    }
    std::string diff_u(const std::string& a, const std::string& b)
    {
        return run_command("diff -u " + shell_quoted(file(a, "a.txt")) + " " +
                           shell_quoted(file(b, "b.txt")) + "; true");
    }
};
} // namespace

TEST_F(TextPatchImport, OutcomeMessages)
{
    const std::string a = numbered_lines(40);
    const std::string b = replace_line(replace_line(a, 5, "five\n"), 30, "thirty\n");
    const std::string patch = diff_u(a, b);
    struct Case
    {
        std::string source;
        int level;
        std::string message;
    };
    const std::string conflicting_first = replace_line(a, 6, "six\n");
    const Case cases[] = {
        {a, 5, "Patch for item $0 was applied successfully"},
        {conflicting_first, 2, "Warning: patch for item $0 was partially rejected (1 blocks)"},
        {replace_line(conflicting_first, 29, "x\n"), 2, "Warning: patch for item $0 was totally rejected"},
    };
    parse(patch);
    options->reject_remain_to_clipboard = false;
    for (const Case& c : cases)
    {
        const std::string source = file(c.source);
        const std::string target = file("old target\n");
        auto document = open_paths(gui_type_diff2, {source, target});
        ASSERT_EQ(0, import(*document, false)) << c.message;
        ASSERT_FALSE(log.lines(c.level).empty()) << c.message;
        EXPECT_EQ(std::regex_replace(c.message, std::regex("\\$0"), source), log.lines(c.level)[0]);
    }

    // An item without hunks, and a role without URL ("Source").
    ZubSmartPtr<ImportOptions::PatchData> empty_item(new ImportOptions::PatchData());
    empty_item->options = options.pointer();
    empty_item->patches.NewEmptyTail();
    data = empty_item;
    auto document = open_paths(gui_type_diff2, {"", file(a)});
    ASSERT_EQ(0, import(*document, false));
    EXPECT_EQ(std::vector<std::string>{"Warning: patch for item Source was totally rejected"},
              log.lines(2));
}

TEST_F(TextPatchImport, AgreesWithGnuPatchAndGitApply)
{
    std::mt19937 rng(7);
    for (int round = 0; round < 4; ++round)
    {
        // Related texts whose changes lie 8 lines apart (one change per hunk, as both
        // tools split them); the source moves every hunk down by 3 lines and, from round 2
        // on, changes a line that one hunk needs.
        std::string a, b;
        for (int i = 0; i < 120; ++i)
        {
            const std::string line = "row " + std::to_string(i) + "\n";
            a += line;
            const unsigned pick = i % 8 == 4 ? rng() % 3 : 2;
            b += pick == 0 ? "changed " + std::to_string(i) + "\n" : pick == 1 ? "" : line;
        }
        const std::string patch = diff_u(a, b);
        std::string source_text = "extra 1\nextra 2\nextra 3\n" + a;
        const bool conflict = round >= 2;
        std::size_t touched = std::string::npos;
        if (conflict)
        {
            // A line inside the first changed hunk's change.
            std::smatch m;
            ASSERT_TRUE(std::regex_search(patch, m, std::regex("\n-(row \\d+)\n")));
            touched = source_text.find(m[1].str() + "\n");
            source_text.replace(touched, m[1].length(), "edited");
        }
        const std::string source = file(source_text, "src" + std::to_string(round) + ".txt");
        const std::string patch_path = file(patch, "p" + std::to_string(round) + ".patch");

        int dry_status = 0;
        run_command("patch --dry-run -s -f " + shell_quoted(source) + " < " +
                        shell_quoted(patch_path),
                    &dry_status);
        const std::string gnu_out = dir.path + "/gnu" + std::to_string(round);
        run_command("patch -s -f -o " + shell_quoted(gnu_out) + " -r " +
                    shell_quoted(gnu_out + ".rej") + " " + shell_quoted(source) + " < " +
                    shell_quoted(patch_path) + "; true");

        const std::string target = file("", "tgt" + std::to_string(round) + ".txt");
        auto document = open_paths(gui_type_diff2, {source, target});
        parse(patch);
        options->max_line_moves = 10;
        ASSERT_EQ(0, import(*document, true));
        const bool fully = log.lines(5).size() == 1;
        EXPECT_EQ(dry_status == 0, fully) << round;
        EXPECT_EQ(read_file(gnu_out), read_file(target)) << round;
        if (!conflict)
            continue;
        // Our reject file and GNU's, each applied to the partly patched text with the edited
        // line put back, give the same text.
        const std::string ours = read_file(source + ".rej");
        ASSERT_FALSE(ours.empty());
        std::string partly = read_file(target);
        const std::size_t edited = partly.find("edited\n");
        ASSERT_NE(std::string::npos, edited);
        std::smatch m;
        std::regex_search(patch, m, std::regex("\n-(row \\d+)\n"));
        partly.replace(edited, 6, m[1].str());
        std::string results[2];
        const std::string rejects[2] = {source + ".rej", gnu_out + ".rej"};
        for (int k = 0; k < 2; ++k)
        {
            const std::string base = file(partly, "partly" + std::to_string(k));
            results[k] = run_command("patch -s -f -o - -r " + shell_quoted(base + ".rej") + " " +
                                     shell_quoted(base) + " < " + shell_quoted(rejects[k]) +
                                     " 2>&1");
        }
        EXPECT_EQ(results[1], results[0]) << ours;

        // git apply --reject rejects the same hunks (its bodies against ours).
        const std::string repo = dir.path + "/repo" + std::to_string(round);
        run_command("mkdir -p " + shell_quoted(repo) + " && cp " + shell_quoted(source) + " " +
                    shell_quoted(repo + "/a.txt"));
        const std::string git_patch = std::regex_replace(
            patch, std::regex("^(---|\\+\\+\\+) [^\n]*", std::regex::multiline),
            "$1 a.txt");
        std::ofstream(repo + "/g.patch") << std::regex_replace(
            std::regex_replace(git_patch, std::regex("^--- a.txt", std::regex::multiline),
                               "--- a/a.txt"),
            std::regex("^\\+\\+\\+ a.txt", std::regex::multiline), "+++ b/a.txt");
        run_command("cd " + shell_quoted(repo) + " && git apply --reject g.patch 2>/dev/null; true");
        auto bodies = [](const std::string& text)
        {
            std::string kept;
            std::istringstream in(text);
            for (std::string line; std::getline(in, line);)
                if (!line.empty() && (line[0] == ' ' || line[0] == '-' || line[0] == '+') &&
                    line.rfind("--- ", 0) != 0 && line.rfind("+++ ", 0) != 0)
                    kept += line + "\n";
            return kept;
        };
        EXPECT_EQ(bodies(read_file(repo + "/a.txt.rej")), bodies(ours)) << round;
    }
}

TEST_F(TextPatchImport, SourcePresenceFromPatchDates)
{
    const std::string creation = "--- /dev/null\t1970-01-01 00:00:00.000000000 +0000\n"
                                 "+++ b/new.txt\t2024-03-01 10:00:00.000000000 +0000\n"
                                 "@@ -0,0 +1 @@\n+made\n";
    const std::string source = file("already here\n");
    const std::string target = file("target\n");
    options->reject_remain_to_clipboard = false;
    auto document = open_paths(gui_type_diff2, {source, target});
    parse(creation);
    ASSERT_EQ(0, import(*document, false));
    EXPECT_EQ("Warning: source of patch for " + source + " should be absent and is not",
              log.lines(2).at(0));
    EXPECT_EQ("Warning: patch for item " + source + " was totally rejected", log.lines(2).at(1));
    EXPECT_EQ("Warning: discarded some patch elements", log.lines(2).at(2));
    EXPECT_NE(std::string::npos, log.lines(2).at(3).find("+made"));
    EXPECT_EQ("target\n", read_file(target));

    // One second past the first day the side exists; an undated side claims nothing.
    const std::string dated = "--- a.txt\t1970-01-02 00:00:01.000000000 +0000\n"
                              "+++ b.txt\t2024-03-01 10:00:00.000000000 +0000\n"
                              "@@ -1 +1 @@\n-already here\n+changed\n";
    parse(dated);
    ASSERT_EQ(0, import(*document, false));
    EXPECT_EQ(1u, log.lines(5).size());
    EXPECT_EQ("changed\n", read_file(target));

    // The result of a merge has no file: named "Source".
    auto unsaved = open_paths(gui_type_merge2, {file("x\n"), file("x\n")});
    options->source = 3;
    options->target = 3;
    parse("--- a\n+++ b\n@@ -0,0 +1 @@\n+new\n");
    ASSERT_EQ(0, import(*unsaved, false));
    EXPECT_EQ(std::vector<std::string>{"Patch for item Source was applied successfully"},
              log.lines(5));
}

TEST_F(TextPatchImport, Delivery)
{
    const std::string before = "one\ntwo\nthree\n";
    parse("--- a\n+++ b\n@@ -1,3 +1,3 @@\n one\n-two\n+2\n three\n");
    options->target = 0;

    // A single-file document shown in a window: one undoable edit, no file written.
    {
        const std::string path = file(before);
        auto document = open_paths(gui_type_edit, {path});
        text_editing_test::FakeTextCoordinator coordinator;
        text_editing_test::FakeEditor editor;
        editor.text = before;
        coordinator.attach(*document, editor);
        ASSERT_EQ(0, import(*document, false));
        EXPECT_EQ("one\n2\nthree\n", editor.text);
        EXPECT_EQ(1u, editor.steps.size());
        editor.undo();
        EXPECT_EQ(before, editor.text);
        EXPECT_EQ(before, read_file(path));
        document->unregister_coordinator(&coordinator);
    }
    // Without coordinator the role's text changes in memory; a read-only view is made
    // editable first.
    for (const std::int32_t gui : {gui_type_edit, gui_type_show})
    {
        const std::string path = file(before);
        auto document = open_paths(gui, {path});
        ASSERT_EQ(0, import(*document, false));
        EXPECT_EQ("one\n2\nthree\n", str(document->get_side_text(0))) << gui;
        EXPECT_FALSE(document->is_read_only()) << gui;
        EXPECT_EQ(before, read_file(path));
    }
    // Another target without URL: a temporary file (mode 0600) becomes its source.
    {
        options->target = 1;
        auto document = open_paths(gui_type_diff2, {file(before), ""});
        ASSERT_EQ(0, import(*document, false));
        const ZPUrlPtr& url = document->get_document_options().get_source(1).url;
        ASSERT_TRUE(url);
        const std::string temporary = str(url->get_path());
        struct stat info{};
        ASSERT_EQ(0, ::stat(temporary.c_str(), &info));
        EXPECT_EQ(0600u, info.st_mode & 0777u);
        EXPECT_EQ("\xEF\xBB\xBFone\n2\nthree\n", read_file(temporary));
        EXPECT_EQ("one\n2\nthree\n", str(document->get_side_text(1)));
    }
    // Simulated: nothing written, nothing reloaded, reported as applied.
    {
        const std::string target = file("kept\n");
        auto document = open_paths(gui_type_diff2, {file(before), target});
        SNQUserSettings settings;
        settings.set_answer(question_simulate, 1);
        ASSERT_EQ(0, import(*document, true, &settings));
        EXPECT_EQ("kept\n", read_file(target));
        EXPECT_EQ("kept\n", str(document->get_side_text(1)));
        EXPECT_EQ(1u, log.lines(5).size());
    }
}

TEST_F(TextPatchImport, RejectedHunks)
{
    const std::string a = numbered_lines(30);
    const std::string patch = diff_u(a, replace_line(replace_line(a, 3, "3\n"), 25, "25\n"));
    const std::string source_text = replace_line(a, 4, "four\n");
    parse(patch);
    options->reject_extension = u8("rej");

    // Single item, reject file beside the output role ("x.c.rej").
    const std::string source = file(source_text, "x.c");
    auto document = open_paths(gui_type_diff2, {source, file("", "out.c")});
    ASSERT_EQ(0, import(*document, true));
    const std::string reject = read_file(source + ".rej");
    EXPECT_NE(std::string::npos, reject.find("-line 3\n+3\n")) << reject;
    EXPECT_EQ(std::string::npos, reject.find("+25")) << reject;
    EXPECT_TRUE(data->rejected_texts.is_empty());
    // An existing reject file is replaced whole.
    ASSERT_EQ(0, import(*document, true));
    EXPECT_EQ(reject, read_file(source + ".rej"));

    // With reject_aside 1 the reject file goes beside the first role marked as output.
    options->reject_aside = 1;
    document->get_document_options_w().get_source_w(1).output = true;
    ASSERT_EQ(0, import(*document, true));
    EXPECT_EQ(reject, read_file(dir.path + "/out.c.rej"));
    ::unlink((dir.path + "/out.c.rej").c_str());
    options->reject_aside = 0;

    // Simulated: no reject file and nothing kept.
    ::unlink((source + ".rej").c_str());
    SNQUserSettings simulate;
    simulate.set_answer(question_simulate, 1);
    ASSERT_EQ(0, import(*document, true, &simulate));
    const std::vector<std::string> names = folder_names(dir.path);
    EXPECT_EQ(names.end(), std::find(names.begin(), names.end(), "x.c.rej"));
    EXPECT_TRUE(data->rejected_texts.is_empty());

    // A reject file that cannot be written (its name too long): logged, the text kept in
    // the data.
    const std::string long_name = file(source_text, std::string(252, 'n'));
    auto long_document = open_paths(gui_type_diff2, {long_name, file("", "out2.c")});
    ASSERT_EQ(0, import(*long_document, true));
    ASSERT_EQ(1u, log.lines(1).size());
    EXPECT_EQ(0u, log.lines(1)[0].find("could not save rejected patch for " + long_name +
                                       " because of following error: "))
        << log.lines(1)[0];
    EXPECT_EQ(1, data->rejected_texts.Count());

    // Without reject_to_file the text goes to the data's list.
    options->reject_to_file = false;
    ASSERT_EQ(0, import(*document, true));
    EXPECT_EQ(2, data->rejected_texts.Count());
    const std::string kept = str(*data->rejected_texts.Last());
    EXPECT_EQ(reject.substr(reject.find("@@")), kept.substr(kept.find("@@")));
}

namespace
{
constexpr const char* child_folder_variable = "VINDLE_PATCH_IMPORT_CHILD_FOLDER";
constexpr int child_lines = 20000;
} // namespace

// Run by the test below under strace: patches "src.txt" into "tgt.txt" of the folder named
// by the environment.
TEST_F(TextPatchImport, StraceSubject)
{
    const char* folder = std::getenv(child_folder_variable);
    if (!folder)
        GTEST_SKIP() << "run by the fault-injection test";
    const std::string at(folder);
    auto document = open_paths(gui_type_diff2, {at + "/src.txt", at + "/tgt.txt"});
    parse("--- a\n+++ b\n@@ -1 +1 @@\n-line 1\n+first\n");
    // The outcome as the exit status: once writes fail, nothing can be printed.
    const int code = import(*document, true);
    std::_Exit(code >= 1000 ? 3 : 4);
}

TEST_F(TextPatchImport, FailedTargetWriteKeepsTheOldFile)
{
    if (run_command("command -v strace").empty())
        GTEST_SKIP() << "strace is not installed";
    const std::string folder = dir.path + "/safe";
    ASSERT_EQ(0, ::mkdir(folder.c_str(), 0700));
    vindle_test::write_file(folder + "/src.txt", numbered_lines(child_lines));
    const std::string old_target = "old target\r\nkept byte for byte\n";
    vindle_test::write_file(folder + "/tgt.txt", old_target);
    char self[4096] = {};
    ASSERT_GT(::readlink("/proc/self/exe", self, sizeof self - 1), 0);
    const std::string child = "env " + std::string(child_folder_variable) + "=" + shell_quoted(folder) +
                              " " + shell_quoted(self) +
                              " --gtest_filter=TextPatchImport.StraceSubject";

    // A first run finds the writes into the file that replaces the target.
    const std::string trace = dir.path + "/trace";
    const std::string first = run_command("strace -f -qq -o " + shell_quoted(trace) +
                                          " -e trace=openat,write " + child + " 2>&1");
    ASSERT_TRUE(numbered_lines(child_lines).replace(0, 6, "first") == read_file(folder + "/tgt.txt"))
        << first;
    vindle_test::write_file(folder + "/tgt.txt", old_target);
    std::istringstream lines(read_file(trace));
    std::string main_pid, fd;
    int writes = 0, chosen = 0, into_file = 0;
    const std::regex opened("^(\\d+) +openat\\(AT_FDCWD, \"" + folder + "/\\.[^\"]*\", [^)]*\\) = (\\d+)");
    const std::regex wrote("^(\\d+) +write\\((\\d+),");
    for (std::string line; std::getline(lines, line);)
    {
        std::smatch m;
        if (main_pid.empty())
            main_pid = line.substr(0, line.find(' '));
        if (fd.empty() && std::regex_search(line, m, opened) && m[1] == main_pid)
            fd = m[2];
        else if (std::regex_search(line, m, wrote) && m[1] == main_pid)
        {
            ++writes;
            if (!fd.empty() && m[2] == fd && ++into_file <= 2)
                chosen = writes;
        }
    }
    ASSERT_FALSE(fd.empty()) << "no hidden sibling opened";
    ASSERT_GT(chosen, 0);

    // The second run fails that write with ENOSPC: the second write into the sibling when
    // the stream writes in pieces, else its only one.
    int status = 0;
    const std::string output =
        run_command("strace -f -qq -o /dev/null -e trace=write -e inject=write:error=ENOSPC:when=" +
                        std::to_string(chosen) + "+ " + child + " 2>&1",
                    &status);
    ASSERT_TRUE(WIFEXITED(status)) << output;
    EXPECT_EQ(3, WEXITSTATUS(status)) << "the failed write is reported";
    EXPECT_EQ(old_target, read_file(folder + "/tgt.txt")) << output;
    EXPECT_EQ((std::vector<std::string>{"src.txt", "tgt.txt"}), folder_names(folder));
}

TEST_F(TextPatchImport, DirectionToleranceAndLineEnds)
{
    const std::string a = numbered_lines(12);
    const std::string b = replace_line(a, 6, "six\n");
    const std::string forward = diff_u(a, b);
    struct Case
    {
        std::string source;
        std::int32_t reversed;
        std::int32_t context_lines;
        std::string patched; // empty: nothing applied
    };
    // Outer context lines 3 and 9 changed: only a tolerance of one context line applies.
    const std::string fuzzy = replace_line(replace_line(a, 3, "x\n"), 9, "y\n");
    const Case cases[] = {
        {a, 0, -1, b},
        {b, 1, -1, a},
        {b, 2, -1, a},
        {a, 2, -1, b},
        {b, 0, -1, ""},
        {fuzzy, 0, -1, ""},
        {fuzzy, 0, 1, replace_line(fuzzy, 6, "six\n")},
        // max_line_moves -1: no displacement searched.
        {"top\n" + a, 0, -1, ""},
    };
    parse(forward);
    for (const Case& c : cases)
    {
        const std::string target = file("unchanged\n");
        auto document = open_paths(gui_type_diff2, {file(c.source), target});
        options->reversed = c.reversed;
        options->context_lines = c.context_lines;
        options->reject_remain_to_clipboard = false;
        ASSERT_EQ(0, import(*document, true));
        EXPECT_EQ(c.patched.empty() ? "unchanged\n" : c.patched, read_file(target))
            << c.reversed << " " << c.context_lines;
    }

    // Inserted lines take the source's most used line end.
    options->reversed = 0;
    options->context_lines = -1;
    parse("--- a\n+++ b\n@@ -1,2 +1,3 @@\n one\n+new\n two\n");
    const std::string target = file("");
    auto crlf = open_paths(gui_type_diff2, {file("one\r\ntwo\r\nthree\n"), target});
    ASSERT_EQ(0, import(*crlf, true));
    EXPECT_EQ("one\r\nnew\r\ntwo\r\nthree\n", read_file(target));

    // Whole data: only the first patch of several applies.
    parse("--- a\n+++ b\n@@ -1 +1 @@\n-one\n+1\n--- c\n+++ d\n@@ -1 +1 @@\n-1\n+2\n");
    const std::string second = file("");
    auto several = open_paths(gui_type_diff2, {file("one\n"), second});
    ASSERT_EQ(0, import(*several, false));
    EXPECT_EQ("1\n", read_file(second));
}

TEST_F(TextPatchImport, SkippedTargetIsTotallyRejected)
{
    parse("--- a\n+++ b\n@@ -1 +1 @@\n-one\n+1\n");
    const std::string target = file("protected\n");
    ASSERT_EQ(0, ::chmod(target.c_str(), 0444));
    auto document = open_paths(gui_type_diff2, {file("one\n"), target});
    options->reject_to_file = false;
    ASSERT_EQ(0, import(*document, true));
    // A write-protected target, not unprotected (the default answer), is skipped.
    const std::string source = document->get_document_options().get_source(0).url->get_path().to_wx().utf8_string();
    EXPECT_EQ(std::vector<std::string>{"Warning: patch for item " + source + " was totally rejected"},
              log.lines(2));
    EXPECT_EQ("protected\n", read_file(target));
    EXPECT_EQ(1, data->rejected_texts.Count());
}

// Normal, context and unified patches of the same change, applied exactly, displaced, with a
// changed outer context line (with and without tolerance), reversed, and with a hunk that no
// longer applies: the patched file equals GNU patch's output (cmp), `patch --dry-run`
// succeeds exactly when every hunk applied, the rejected context and unified hunks read as
// GNU's, and the two reject files, each applied to the partly patched text with the
// conflicting line put back, give the same text.
TEST_F(TextPatchImport, FormatsAgainstGnuPatch)
{
    const std::string a = numbered_lines(60);
    const std::string b =
        replace_line(replace_line(replace_line(a, 10, "ten\n"), 30, "thirty\n"), 50, "fifty\n");
    const std::string old_file = file(a, "old.txt");
    const std::string new_file = file(b, "new.txt");
    struct Format
    {
        const char* name;
        const char* diff_flag;
    };
    const Format formats[] = {{"normal", ""}, {"context", "-c"}, {"unified", "-u"}};
    const std::string shifted = "extra 1\nextra 2\nextra 3\n" + a;
    struct Scenario
    {
        const char* name;
        std::string source;
        std::int32_t reversed;
        std::int32_t context_lines;
        std::int32_t max_line_moves;
        const char* gnu_flags;
        // The line of the source that stops a hunk, and the line the patch expects there:
        // put back before the rejects are compared.
        const char* changed;
        const char* original;
    };
    const Scenario scenarios[] = {
        {"exact", a, 0, -1, -1, "-F0", nullptr, nullptr},
        {"offset", shifted, 0, -1, 10, "-F0", nullptr, nullptr},
        {"fuzz off", replace_line(a, 27, "edited\n"), 0, -1, -1, "-F0", "edited", "line 27"},
        {"fuzz 1", replace_line(a, 27, "edited\n"), 0, 1, -1, "-F1", nullptr, nullptr},
        {"reversed", b, 1, -1, -1, "-R -F0", nullptr, nullptr},
        {"either direction", b, 2, -1, -1, "-R -F0", nullptr, nullptr},
        {"reject", replace_line(a, 30, "edited\n"), 0, -1, -1, "-F0", "edited", "line 30"},
        {"offset and reject", replace_line(shifted, 30, "edited\n"), 0, -1, 10, "-F0", "edited",
         "line 30"},
    };
    options->reject_remain_to_clipboard = false;
    options->reject_to_file = true;
    int index = 0;
    for (const Format& format : formats)
    {
        const std::string patch = run_command("diff " + std::string(format.diff_flag) + " " +
                                              shell_quoted(old_file) + " " +
                                              shell_quoted(new_file) + "; true");
        const std::string patch_path = file(patch, std::string(format.name) + ".patch");
        parse(patch);
        for (const Scenario& s : scenarios)
        {
            const std::string label = std::string(format.name) + ", " + s.name;
            const std::string stem = dir.path + "/case" + std::to_string(index++);
            const std::string source = stem + ".src";
            vindle_test::write_file(source, s.source);
            const std::string gnu_args = std::string(" -s -f ") + s.gnu_flags + " ";
            int dry = 0;
            run_command("patch --dry-run" + gnu_args + shell_quoted(source) + " < " +
                            shell_quoted(patch_path) + " >/dev/null 2>&1",
                        &dry);
            const std::string gnu_out = stem + ".gnu";
            run_command("patch" + gnu_args + "-o " + shell_quoted(gnu_out) + " -r " +
                        shell_quoted(gnu_out + ".rej") + " " + shell_quoted(source) + " < " +
                        shell_quoted(patch_path) + " >/dev/null 2>&1; true");

            const std::string target = stem + ".tgt";
            vindle_test::write_file(target, "");
            auto document = open_paths(gui_type_diff2, {source, target});
            options->reversed = s.reversed;
            options->context_lines = s.context_lines;
            options->max_line_moves = s.max_line_moves;
            ASSERT_EQ(0, import(*document, true)) << label;
            EXPECT_EQ(dry == 0, log.lines(5).size() == 1) << label;
            int compared = 0;
            run_command("cmp -s " + shell_quoted(gnu_out) + " " + shell_quoted(target), &compared);
            EXPECT_EQ(0, compared) << label << "\n" << read_file(target);

            const std::string ours = read_file(source + ".rej");
            const std::string theirs = read_file(gnu_out + ".rej");
            EXPECT_EQ(theirs.empty(), ours.empty()) << label << "\n" << ours;
            if (theirs.empty() || ours.empty())
                continue;
            ASSERT_TRUE(s.changed) << label;
            // Context and unified rejects are written as GNU patch writes them, from the
            // first hunk on (GNU writes the rejects of a normal patch as a context patch).
            if (std::string(format.name) != "normal")
            {
                const std::string first = format.name == std::string("unified") ? "\n@@" : "\n****";
                ASSERT_NE(std::string::npos, ours.find(first)) << label << "\n" << ours;
                EXPECT_EQ(theirs.substr(theirs.find(first)), ours.substr(ours.find(first)))
                    << label;
            }
            std::string partly = read_file(target);
            const std::size_t edited = partly.find(std::string(s.changed) + "\n");
            ASSERT_NE(std::string::npos, edited) << label;
            partly.replace(edited, std::strlen(s.changed), s.original);
            const std::string rejects[2] = {source + ".rej", gnu_out + ".rej"};
            std::string results[2];
            for (int k = 0; k < 2; ++k)
            {
                const std::string base = stem + ".partly" + std::to_string(k);
                vindle_test::write_file(base, partly);
                run_command("patch -s -f -r /dev/null " + shell_quoted(base) + " < " +
                            shell_quoted(rejects[k]) + " >/dev/null 2>&1; true");
                results[k] = read_file(base);
            }
            EXPECT_EQ(results[1], results[0]) << label << "\n" << ours;
            EXPECT_NE(std::string::npos, results[0].find("\nthirty\n")) << label;
        }
    }
}

namespace
{
// A view and a coordinator that note what the framework asks of them, in order.
struct NotingView : ZPDiffViewer
{
    std::vector<std::string>* notes = nullptr;
    void select_all() override { notes->push_back("select all"); }
    void select_none() override { notes->push_back("select none"); }
};
struct NotingCoordinator : text_editing_test::BaseTextCoordinator
{
    std::vector<std::string> notes;
    NotingView left;
    NotingCoordinator() { left.notes = &notes; }
    bool are_all_conflicts_resolved() const override { return true; }
    ZPDiffViewer* get_sview(std::int32_t role) override { return role == 0 ? &left : nullptr; }
    void set_last_object_of_interest(ZPDiffViewer* view) override
    {
        notes.push_back(view == &left ? "interest left" : "interest other");
    }
    void resolve_selected_conflicts(std::int32_t role) override
    {
        notes.push_back("resolve toward " + std::to_string(role));
    }
    void set_follows_user(bool follows) override
    {
        notes.push_back(follows ? "follows user" : "unattended");
    }
};
} // namespace

// After a previewed import (usage 3) the left view becomes the frame's object of interest and
// every conflict is resolved toward the patched side, unattended; simulated, nothing happens.
TEST_F(TextPatchImport, PreviewSuccessResolvesTowardThePatchedSide)
{
    auto document = open_paths(gui_type_merge2, {file("a\nb\n"), file("a\nc\n")});
    NotingCoordinator coordinator;
    coordinator.document = document.pointer();
    document->register_coordinator(&coordinator);

    EXPECT_EQ(1091, document
                        ->apply_import_usage(3, 3, nullptr, &log, options.pointer(),
                                             state.pointer())
                        .code());
    EXPECT_EQ((std::vector<std::string>{"interest left", "select all", "unattended",
                                        "resolve toward 1", "follows user", "select none"}),
              coordinator.notes);

    coordinator.notes.clear();
    SNQUserSettings simulate;
    simulate.set_answer(question_simulate, 1);
    EXPECT_EQ(0, document
                     ->apply_import_usage(3, 3, &simulate, &log, options.pointer(),
                                          state.pointer())
                     .code());
    EXPECT_EQ(0, options->on_import_success(2, 3, *document, nullptr, &log, state.pointer()).code());
    EXPECT_TRUE(coordinator.notes.empty());
    document->unregister_coordinator(&coordinator);

    // Not shown: nothing to resolve.
    EXPECT_EQ(1091, options->on_import_success(3, 3, *document, nullptr, &log, state.pointer()).code());
}
