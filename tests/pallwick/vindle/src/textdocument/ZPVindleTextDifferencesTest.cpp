// Computing the differences of a text comparison: the engine inputs, the computed flag, the
// statistics (hand-made change lists, identical texts, three-way merges with conflicts) and
// the texts of the roles; block and line counts checked against GNU diff, conflict counts
// against git merge-file.
#include "pallwick/vindle/src/textdocument/ZPVindleTextDocument.h"

#include "pallwick/common/src/services/NQNoUserInterface.h"
#include "pallwick/common/src/vfs/IZPDCFileSystemPlugin.h"
#include "pallwick/common/src/vfs/local/FileSystemDataCollector.h"
#include "pallwick/vindle/src/config/SZPVindleAllDocumentsOptions.h"
#include "pallwick/vindle/src/document/ZPVindleComparisonResults.h"
#include "pallwick/vindle/src/textdocument/ZPVindleTextDocumentType.h"
#include "pallwick/vindle/src/textdocument/ZPVindleTextStatistics.h"
#include "tests/support/TempFile.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

using namespace vindle_test;

namespace
{
ZubDescStr u8(const std::string& text)
{
    return ZubDescStr(text.data(), text.size(), ZubEnc::utf8);
}

std::string bytes(const ZubDescStr& text)
{
    // Works on a copy because convert_to changes the string in place. The length has to be read
    // after the conversion, since the byte count may differ.
    ZubDescStr utf8 = text;
    utf8.convert_to(ZubEnc::utf8, false);
    return std::string(reinterpret_cast<const char*>(utf8.get_data()), utf8.get_length());
}

// The member's value, or -1 when unset.
std::int64_t member(const ZubDataSet& summary, std::uint32_t id)
{
    std::uint64_t value = 0;
    // Counts are not negative, so -1 keeps an entry that is absent apart from one that is present
    // and 0. Many checks below rest on that difference.
    return summary.get_value(id, value) ? std::int64_t(value) : -1;
}

// Records the events and whether the engine had a context when each arrived.
class EngineWatcher : public IZubWatcher
{
public:
    // Must be set before the watcher is chained, because the event handler dereferences it without
    // a check.
    const ZPVindleTextDocument* document = nullptr;
    std::vector<std::string> events;
    // The document is given the address of this member, so the watcher has to be unchained before
    // the object goes away.
    ZubWatcherBase watcher{this};
    void vw_process_event(ZubWatcherBase*, const ZubWatcherEvent& event) override
    {
        events.push_back(std::to_string(event.get_id()) +
                         (document->get_state().engine.get_context() ? " context" : " none"));
    }
};

// Gives each test a temporary directory, one options set shared by the documents it opens, and a
// user interface object to pass to loads and comparisons.
struct TextDifferences : testing::Test
{
    TempDir dir;
    ZubSmartPtr<SZPVindleAllDocumentsOptions> set;
    NQNoUserInterface ui;
    // Number of files written so far, used to give each one its own name: f0.txt, f1.txt and so
    // on.
    int files = 0;

    TextDifferences()
    {
        // The local file system plugin has to be registered before a test builds URLs or opens
        // documents. The destructor uninstalls the plugins again, so registrations don't pile up
        // from test to test.
        IZPDCFileSystemPlugin::register_plugin(&fnCreateLocalFileSystemPlugin,
                                               &fnDestroyLocalFileSystemPlugin);
        ZPVindleTextDocumentType::instance();
        set = new SZPVindleAllDocumentsOptions();
    }
    ~TextDifferences() override { IZPDCFileSystemPlugin::uninstall_all(); }

    std::string file(const std::string& content)
    {
        const std::string path = dir.path + "/f" + std::to_string(files++) + ".txt";
        write_file(path, content);
        return path;
    }
    // Switches off the word and character levels in the shared set, leaving a comparison by lines
    // that can be held against line-based tools. The tests call it before they open a document.
    void lines_only()
    {
        ZPVDTextDiffOptions* options = fnGetTextDiffOptions(*set);
        options->comparison.word_level = false;
        options->comparison.char_level = false;
    }
    // A document over texts (left, right[, ancestor]); empty text: no source for the role.
    ZubSmartPtr<ZPVindleTextDocument> open(std::int32_t gui, const std::vector<std::string>& texts)
    {
        // The index in texts is the role: 0 left, 1 right, 2 ancestor. Each text is written to a
        // file of its own, and the URL of that file becomes the source.
        ZPVindleDocument::SOptions options(gui);
        for (std::size_t role = 0; role < texts.size(); ++role)
            options.get_source_w(std::int32_t(role)).url =
                IZPDCFileSystemPlugin::make_url(u8(file(texts[role])));
        ZubSmartPtr<ZPVindleTextDocument> document(new ZPVindleTextDocument());
        // This only prepares the document. Reading and comparing come later, through load, or
        // through load_side followed by compute_differences.
        EXPECT_EQ(0, document->initialize_document(nullptr, options, nullptr, set.pointer(),
                                                   SMergeDocumentActivity(0, 9, false), false,
                                                   false, nullptr));
        return document;
    }
    ZubDataSet summary_of(ZPVindleTextDocument& document)
    {
        ZubDataSet summary;
        // Loading has to come first, since the summary is made from the engine context and fails
        // with 1077 without one.
        EXPECT_EQ(document.load(&ui).code(), 0);
        EXPECT_EQ(document.get_comparison_summary(summary, &ui).code(), 0);
        return summary;
    }
};

// A count of 0 gives an empty string, which the random tests use for a side that has no lines. A
// different prefix or first number gives lines that match none of the others.
std::string numbered(int first, int count, const char* prefix = "line")
{
    std::string out;
    for (int i = first; i < first + count; ++i)
        out += std::string(prefix) + " number " + std::to_string(i) + " of the text\n";
    return out;
}
} // namespace

TEST(ZPVindleTextStatisticsTest, CountingRule)
{
    using C = ZubLCSDiff::SChange;
    // line0 and line1 are the positions of the change in the two texts; unchanged stretches are
    // not listed but follow from the gaps between changes.
    auto change = [](int inserted, int deleted, int line0, int line1, bool ignored = false)
    {
        C c;
        c.inserted = inserted;
        c.deleted = deleted;
        c.line0 = line0;
        c.line1 = line1;
        c.flags = ignored ? C::ignored_flag : 0;
        return c;
    };
    struct Case
    {
        const char* name;
        std::vector<C> changes;
        // Length of the text that line0 refers to, needed to count the unchanged lines after the
        // last change.
        int lines;
        SChangeCounts blocks, counted_lines; // changed, inserted, deleted, unchanged, ignored
    };
    // In the last row the gaps in 12 lines are 0 to 2, 3 to 5, 6 to 8 and 8 to 12, which makes 4
    // unchanged blocks and 2 + 2 + 2 + 4 = 10 lines. A changed block counts the lines of both
    // sides, so 2 inserted and 3 deleted give 5.
    const Case cases[] = {
        {"empty list counts nothing", {}, 10, {}, {}},
        {"changed", {change(2, 3, 0, 0)}, 3, {1, 0, 0, 0, 0}, {5, 0, 0, 0, 0}},
        {"inserted with gap", {change(4, 0, 2, 2)}, 2, {0, 1, 0, 1, 0}, {0, 4, 0, 2, 0}},
        {"deleted, tail", {change(0, 2, 0, 0)}, 5, {0, 0, 1, 1, 0}, {0, 0, 2, 3, 0}},
        {"ignored counts only as ignored", {change(1, 1, 0, 0, true)}, 1, {0, 0, 0, 0, 1},
         {0, 0, 0, 0, 2}},
        {"gaps between and after",
         {change(1, 1, 2, 2), change(0, 1, 5, 5), change(3, 0, 8, 7)},
         12,
         {1, 1, 1, 4, 0},
         {2, 3, 1, 2 + 2 + 2 + 4, 0}},
    };
    for (const Case& c : cases)
    {
        CombStorage<C> list;
        for (const C& x : c.changes)
            list.push(x);
        SChangeCounts blocks, lines;
        fnCountTextChanges(list, 0, list.nb_elem(), 0, c.lines, blocks, lines);
        // Index 0 is the block counts and 1 the line counts; the index is added to the case name
        // in a failure message.
        const SChangeCounts* got[2] = {&blocks, &lines};
        const SChangeCounts* want[2] = {&c.blocks, &c.counted_lines};
        for (int k = 0; k < 2; ++k)
        {
            EXPECT_EQ(got[k]->changed, want[k]->changed) << c.name << k;
            EXPECT_EQ(got[k]->inserted, want[k]->inserted) << c.name << k;
            EXPECT_EQ(got[k]->deleted, want[k]->deleted) << c.name << k;
            EXPECT_EQ(got[k]->unchanged, want[k]->unchanged) << c.name << k;
            EXPECT_EQ(got[k]->ignored, want[k]->ignored) << c.name << k;
        }
    }
}

TEST(ZPVindleTextStatisticsTest, Addenda)
{
    SZPVindleTextComparisonOptions options;
    // With the three levels off, entry 2 is still enabled, so the engine is left with a level to
    // work on. Turning line_level on further down removes that fallback.
    options.line_level = options.word_level = options.char_level = false;
    options.join_if_nb_less = 7;
    const auto levels = fnMakeMultiLevelAddendum(options);
    EXPECT_FALSE(levels->level_enabled[0]);
    EXPECT_FALSE(levels->level_enabled[1]);
    EXPECT_TRUE(levels->level_enabled[2]);
    EXPECT_EQ(levels->join_if_nb_less, 7);
    EXPECT_EQ(levels->mover_terminators[0].Count(), 0u);
    for (int level : {1, 2})
    {
        std::vector<std::string> terminators;
        for (auto it = levels->mover_terminators[level].Begin();
             it != levels->mover_terminators[level].End(); ++it)
            terminators.push_back(bytes(it->terminator) + "/" + std::to_string(it->priority));
        // Written as terminator/priority. The vectors are compared in order, so the sequence of
        // the terminators counts as well as their priorities.
        EXPECT_EQ(terminators, (std::vector<std::string>{"\r/0", "\n/0", " /-1"}));
    }
    options.line_level = true;
    EXPECT_FALSE(fnMakeMultiLevelAddendum(options)->level_enabled[2]);

    ZubSmartPtr<ZPVDTextFileTypeOptions> file_type(new ZPVDTextFileTypeOptions());
    file_type->ignorable_text.ignore_lines_matching = u8("^#");
    file_type->ignorable_text.lines_filter_removes = 1;
    file_type->ignorable_text.lines_filter_use_sub_expression = true;
    // With the option off, the file type's filter must not leak through: the pattern is empty, the
    // mode becomes 2 instead of the 1 set above, and sub-expressions are off. With it on, the
    // three values are taken over.
    options.ignore_ignorable_lines = false;
    auto file = fnMakeFileAddendum(options, file_type.pointer());
    EXPECT_EQ(bytes(file->ignore_lines_matching), "");
    EXPECT_EQ(file->lines_filter_removes, 2);
    EXPECT_FALSE(file->lines_filter_use_sub_expression);
    options.ignore_ignorable_lines = true;
    file = fnMakeFileAddendum(options, file_type.pointer());
    EXPECT_EQ(bytes(file->ignore_lines_matching), "^#");
    EXPECT_EQ(file->lines_filter_removes, 1);
    EXPECT_TRUE(file->lines_filter_use_sub_expression);
}

TEST_F(TextDifferences, ComputedFlagEventsAndFailures)
{
    // Both sides change the same ancestor line in different ways, which gives exactly one
    // conflict.
    auto document = open(gui_type_merge3, {"a\nleft\nc\n", "a\nright\nc\n", "a\nb\nc\n"});
    // load_side reads a text without comparing, so the flag and the events below come from
    // compute_differences alone.
    for (std::int32_t role : {0, 1, 2})
        ASSERT_EQ(document->load_side(role, &ui), 0);
    EngineWatcher watcher;
    watcher.document = document.pointer();
    document->chain_watcher(&watcher.watcher, document.pointer());

    // Without a user interface the call is refused before anything happens: no flag and no event.
    EXPECT_EQ(document->compute_differences(nullptr, false).code(), 1028);
    EXPECT_FALSE(document->get_state().computed);
    EXPECT_TRUE(watcher.events.empty());

    EXPECT_EQ(document->compute_differences(&ui, false).code(), 0);
    EXPECT_TRUE(document->get_state().computed);
    // The single event arrives while the engine has no context yet, so a watcher can't read
    // results when it gets it.
    EXPECT_EQ(watcher.events, std::vector<std::string>{"2010 none"});
    const auto* context = document->get_state().engine.get_context();
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->conflicts.nb_elem(), 1u);
    // Nothing is recomputed while the flag is set.
    EXPECT_EQ(document->compute_differences(&ui, false).code(), 0);
    EXPECT_EQ(watcher.events.size(), 1u);
    // The same pointer shows that the earlier context was kept and not rebuilt with equal
    // contents.
    EXPECT_EQ(document->get_state().engine.get_context(), context);

    // A show document compares nothing.
    auto show = open(gui_type_show, {"x\n"});
    EXPECT_EQ(show->compute_differences(&ui, false).code(), 1038);
    EXPECT_EQ(bytes(ZubError::get_thread_description().message),
              "called ZPVindleTextDocument::compute_differences for non diff/merge document !!!");

    // A stopped computation clears the flag and the engine.
    auto big = open(gui_type_diff2, {numbered(0, 3000), numbered(0, 3000, "other")});
    for (std::int32_t role : {0, 1})
        ASSERT_EQ(big->load_side(role, &ui), 0);
    // A separate object, so that the fixture's own interface stays usable.
    NQNoUserInterface stopped;
    stopped.continue_work = false;
    const ZubError code = big->compute_differences(&stopped, false);
    // Codes from 1000 up are failures; which one a stop returns is left open.
    EXPECT_GE(code.code(), 1000);
    EXPECT_FALSE(big->get_state().computed);
    EXPECT_EQ(big->get_state().engine.get_context(), nullptr);
    // The watcher is declared after the document and so destroyed before it. Without this call the
    // document would still hold its address.
    document->unchain_watcher(&watcher.watcher);
}

TEST_F(TextDifferences, IdenticalTextsStatistics)
{
    auto document = open(gui_type_diff2, {"a\nb\nc\n", "a\nb\nc\n"});
    const ZubDataSet summary = summary_of(*document);
    // The counters of pair 2 are present and 0, not absent. Unchanged text isn't counted either
    // when the change list is empty, as in the first row of CountingRule.
    for (std::uint32_t id = 21030; id <= 21040; ++id)
    {
        if (id != 21035)
        {
            EXPECT_EQ(member(summary, id), 0) << id;
        }
    }
    // Of 20003 (identical) and 20001 (different) just the one that applies is set; the other is
    // absent, not 0. The changed pair below shows the reverse.
    EXPECT_EQ(member(summary, 20003), 1);
    EXPECT_EQ(member(summary, 29900), 0);
    EXPECT_EQ(member(summary, 20001), -1);
    EXPECT_EQ(member(summary, 21000), -1);
    EXPECT_EQ(member(summary, 100006), 0);
    EXPECT_EQ(ZPVindleComparisonResults::are_identical(&summary, 2), 1);
    // None of the counted items is set.
    EXPECT_EQ(ZPVindleComparisonResults::count_pair_differences(&summary, 2), -1);

    // One changed line.
    auto changed = open(gui_type_diff2, {"a\nb\nc\n", "a\nB\nc\n"});
    const ZubDataSet other = summary_of(*changed);
    EXPECT_EQ(member(other, 20001), 1);
    EXPECT_EQ(member(other, 21000), 1);
    EXPECT_EQ(member(other, 20003), -1);
    EXPECT_EQ(member(other, 21030), 1);
    // One line replaced by one line is 1 block but 2 lines, as both sides are counted.
    EXPECT_EQ(member(other, 21036), 2);
    EXPECT_EQ(member(other, 29900), 1);
    EXPECT_EQ(ZPVindleComparisonResults::are_identical(&other, 2), 0);
}

TEST_F(TextDifferences, ThreeWayStatistics)
{
    // Two conflicts (lines 2 and 10), one change of the left alone at line 6.
    std::string ancestor, left, right;
    for (int i = 0; i < 14; ++i)
    {
        const std::string line = "line " + std::to_string(i) + " of the ancestor\n";
        ancestor += line;
        left += i == 2 || i == 10 || i == 6 ? "left " + std::to_string(i) + "\n" : line;
        right += i == 2 || i == 10 ? "right " + std::to_string(i) + "\n" : line;
    }
    lines_only();
    auto document = open(gui_type_diff3, {left, right, ancestor});
    ASSERT_EQ(document->load(&ui).code(), 0);
    // Loading compares the two sides with the ancestor; the left/right couple is put off until a
    // summary asks for it.
    EXPECT_FALSE(document->get_state().engine.get_context()->left_right_computed);

    // Without a user interface the missing couple cannot be computed.
    ZubDataSet summary;
    EXPECT_EQ(document->get_comparison_summary(summary, nullptr).code(), 1028);
    // Filling directly succeeds without that couple: the conflict count comes from the ancestor
    // comparisons, and the left/right entries stay unset.
    EXPECT_EQ(document->fill_comparison_summary(summary, nullptr, true).code(), 0);
    EXPECT_EQ(member(summary, 101035), 2);
    EXPECT_EQ(member(summary, 20001), -1);

    // With an interface the missing couple is computed as part of this call, which therefore
    // changes the engine context.
    ASSERT_EQ(document->get_comparison_summary(summary, &ui).code(), 0);
    EXPECT_TRUE(document->get_state().engine.get_context()->left_right_computed);
    EXPECT_EQ(member(summary, 101035), 2);
    EXPECT_EQ(ZPVindleComparisonResults::get_conflicts_count(&summary), 2);
    EXPECT_EQ(member(summary, 100002), 1);
    EXPECT_EQ(member(summary, 100003), -1);
    // Pair 0 (ancestor/left): three changed blocks in all, two inside conflicts.
    EXPECT_EQ(member(summary, 1030), 3);
    EXPECT_EQ(member(summary, 101030), 2);
    EXPECT_EQ(member(summary, 101036), 4);
    // Pair 1: two changes, both in conflicts.
    EXPECT_EQ(member(summary, 11030), 2);
    EXPECT_EQ(member(summary, 111030), 2);
    EXPECT_EQ(member(summary, 111033), 0);
    // Pair 2: left/right differ at 2, 6 and 10.
    EXPECT_EQ(member(summary, 21030), 3);
    EXPECT_EQ(member(summary, 29900), 3);

    // Three identical texts: both ancestor lists empty.
    auto same = open(gui_type_merge3, {"x\n", "x\n", "x\n"});
    // With no differences 100003 is set and 100002 absent, the reverse of the case above.
    const ZubDataSet quiet = summary_of(*same);
    EXPECT_EQ(member(quiet, 100003), 1);
    EXPECT_EQ(member(quiet, 101035), 0);
    EXPECT_EQ(member(quiet, 100002), -1);

    // No engine context: 1077. A side failing other than 1064 and 1068: 100006 = 1.
    same->get_state_w().engine.clear();
    EXPECT_EQ(same->get_comparison_summary(summary, &ui).code(), 1077);
    auto failing = open(gui_type_diff2, {"a\n", "b\n"});
    ASSERT_EQ(failing->load(&ui).code(), 0);
    // The error is put in after a good load, so the effect of the code can be tested with the
    // texts and the engine context still in place.
    failing->get_state_w().side_errors[1] = ZubDescriptiveError(1064, u8("gone"));
    ASSERT_EQ(failing->get_comparison_summary(summary, &ui).code(), 0);
    EXPECT_EQ(member(summary, 100006), 0);
    failing->get_state_w().side_errors[1] = ZubDescriptiveError(1090, u8("bad"));
    ASSERT_EQ(failing->get_comparison_summary(summary, &ui).code(), 0);
    EXPECT_EQ(member(summary, 100006), 1);
    // With a failed side the summary says neither different nor identical, and nothing may be left
    // over from the earlier calls that used the same summary object.
    EXPECT_EQ(member(summary, 20001), -1);
    EXPECT_EQ(member(summary, 20003), -1);
}

TEST_F(TextDifferences, TextsOfTheRoles)
{
    auto document = open(gui_type_merge3, {"a\nleft\nc\n", "a\nright\nc\n", "a\nb\nc\n"});
    ASSERT_EQ(document->load(&ui).code(), 0);
    EXPECT_EQ(bytes(document->get_text(0)), "a\nleft\nc\n");
    EXPECT_EQ(bytes(document->get_text(2)), "a\nb\nc\n");
    // Role 3 is accepted in a merge document but has no text, unlike role 4 below, which throws.
    EXPECT_EQ(bytes(document->get_text(3)), "");
    // Role 6 is the merged text. The conflict is unresolved, so both sides appear in it between
    // markers.
    const std::string merged = bytes(document->get_text(6));
    EXPECT_NE(merged.find("left\n"), std::string::npos);
    EXPECT_NE(merged.find("right\n"), std::string::npos);
    EXPECT_NE(merged.find("<<<<<<<<<<<<<<<<"), std::string::npos) << merged;
    EXPECT_EQ(merged, bytes(document->get_merged_text(0)));
    // Block 0 with the sides and markers of the options (kind 10).
    const std::string block = bytes(document->get_merged_text_with_markers(&ui, 0, 10));
    EXPECT_NE(block.find("left\n"), std::string::npos) << block;

    auto two = open(gui_type_diff2, {"a\n", "b\n"});
    ASSERT_EQ(two->load(&ui).code(), 0);
    // Caught by hand rather than with EXPECT_THROW, because the code and the thread's error
    // description are checked too.
    try
    {
        two->get_text(4);
        ADD_FAILURE() << "no throw";
    }
    catch (const ZubError& error)
    {
        EXPECT_EQ(error.code(), 1003);
        EXPECT_EQ(bytes(ZubError::get_thread_description().message),
                  "get_text with invalid role -unused-");
    }
    // Role 2 is the ancestor, which was readable in the merge document above but is refused in a
    // comparison of two texts.
    EXPECT_THROW(two->get_text(2), ZubError);
    // A side with an error gives an empty text instead of throwing, even though its content had
    // been loaded.
    two->get_state_w().side_errors[1] = ZubDescriptiveError(1090, u8("bad"));
    EXPECT_EQ(bytes(two->get_text(1)), "");
}

// GNU diff, lines only: its "c", "a" and "d" commands and their line ranges against the
// pair-2 counts.
TEST_F(TextDifferences, BlockCountsMatchGnuDiff)
{
    lines_only();
    // The seed is fixed and the draws use the remainder of the raw generator output, not a library
    // distribution, so the same texts come out on each run and platform.
    std::mt19937 random(89);
    for (int round = 0; round < 8; ++round)
    {
        std::string left, right;
        int next = 0;
        for (int segment = 0; segment < 30; ++segment)
        {
            // Unchanged lines between changes, long enough not to be joined.
            const int unchanged = 1 + int(random() % 4);
            const std::string shared = numbered(next, unchanged, "shared line with plenty of text");
            next += unchanged;
            left += shared;
            right += shared;
            // Kind 0 replaces lines, 1 inserts on the right (a is 0) and 2 deletes from the left
            // (b is 0). At least one side gets a line, so each segment holds a real change.
            const int kind = int(random() % 3);
            const int a = kind == 1 ? 0 : 1 + int(random() % 3);
            const int b = kind == 2 ? 0 : 1 + int(random() % 3);
            left += numbered(next, a, "left only");
            right += numbered(next + 100000, b, "right only");
            next += 10;
        }
        const std::string left_path = file(left), right_path = file(right);
        int status = 0;
        const std::string diff =
            run_command("diff " + left_path + " " + right_path, &status);
        // The texts are bound to differ, and diff reports that with a nonzero status.
        ASSERT_NE(status, 0);
        std::map<char, int> blocks, lines;
        // Matches command lines such as 12,14c15 and nothing else; text lines and separators in
        // the output fail the match and are skipped.
        const std::regex command(R"(^(\d+)(?:,(\d+))?([acd])(\d+)(?:,(\d+))?$)");
        std::istringstream in(diff);
        for (std::string line; std::getline(in, line);)
        {
            std::smatch m;
            if (!std::regex_match(line, m, command))
                continue;
            // A range 5,7 is 3 lines; a lone number has no second group and is 1 line.
            const auto span = [&](int first, int last)
            {
                const int from = std::stoi(m[first]);
                return m[last].matched ? std::stoi(m[last]) - from + 1 : 1;
            };
            const char c = m[3].str()[0];
            ++blocks[c];
            // An insertion is measured on the right range, a deletion on the left, a change on
            // both: 5,7c9 adds 3 + 1 = 4, the way the summary counts changed lines.
            lines[c] += c == 'a' ? span(4, 5) : c == 'd' ? span(1, 2) : span(1, 2) + span(4, 5);
        }
        // Built here and not with open, so that the document reads the very files that diff was
        // given.
        ZPVindleDocument::SOptions options(gui_type_diff2);
        options.get_source_w(0).url = IZPDCFileSystemPlugin::make_url(u8(left_path));
        options.get_source_w(1).url = IZPDCFileSystemPlugin::make_url(u8(right_path));
        ZubSmartPtr<ZPVindleTextDocument> document(new ZPVindleTextDocument());
        ASSERT_EQ(0, document->initialize_document(nullptr, options, nullptr, set.pointer(),
                                                   SMergeDocumentActivity(0, 9, false), false,
                                                   false, nullptr));
        const ZubDataSet summary = summary_of(*document);
        // Indexing the map gives 0 for a command that didn't occur, which is what the summary
        // should hold then.
        EXPECT_EQ(member(summary, 21030), blocks['c']) << round;
        EXPECT_EQ(member(summary, 21031), blocks['a']) << round;
        EXPECT_EQ(member(summary, 21032), blocks['d']) << round;
        EXPECT_EQ(member(summary, 21036), lines['c']) << round;
        EXPECT_EQ(member(summary, 21037), lines['a']) << round;
        EXPECT_EQ(member(summary, 21038), lines['d']) << round;
    }
}

// git merge-file's exit status is its number of conflicts.
TEST_F(TextDifferences, ConflictCountMatchesGitMergeFile)
{
    lines_only();
    std::mt19937 random(90);
    for (int round = 0; round < 8; ++round)
    {
        std::string ancestor, left, right;
        for (int i = 0; i < 120; ++i)
        {
            const std::string line = "ancestor line " + std::to_string(i) + " with some words\n";
            ancestor += line;
            // Every fifth line may change; lines between keep changes apart.
            const int draw = i % 5 == 2 ? int(random() % 4) : 0;
            left += draw == 1 || draw == 3 ? "left " + std::to_string(i) + "\n" : line;
            right += draw == 2 || draw == 3 ? "right " + std::to_string(i) + "\n" : line;
        }
        const std::string a = file(ancestor), l = file(left), r = file(right);
        int status = 0;
        // The ancestor goes in the middle here but last in open. With -p the result goes to
        // standard output, so the left file isn't overwritten.
        run_command("git merge-file -p --diff3 " + l + " " + a + " " + r + " > /dev/null",
                    &status);
        // The exit status can be extracted only after a normal exit. At most 24 of the 120 lines
        // can conflict, far below the point where git caps the number it returns.
        ASSERT_TRUE(WIFEXITED(status));
        auto document = open(gui_type_merge3, {left, right, ancestor});
        ZubDataSet summary;
        ASSERT_EQ(document->load(&ui).code(), 0);
        ASSERT_EQ(document->fill_comparison_summary(summary, &ui, true).code(), 0);
        EXPECT_EQ(member(summary, 101035), WEXITSTATUS(status)) << round;
    }
}
