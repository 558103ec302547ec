// The saved state of a text merge: the written status (element order, attributes, the
// embedded patch checked with GNU patch and xmllint), the round trip onto unchanged sources,
// the replay onto changed sources (displacement, rejected hunks, unplaced states) and the
// options a received file may not bring along.
#include "pallwick/vindle/src/textdocument/ZPVindleTextDocument.h"

#include "Zub/zublib/core/ZubDescriptiveError.h"
#include "Zub/zublib/text/ZubTextArray.h"
#include "pallwick/common/src/services/NQNoUserInterface.h"
#include "pallwick/common/src/vfs/IZPDCFileSystemPlugin.h"
#include "pallwick/common/src/vfs/local/FileSystemDataCollector.h"
#include "pallwick/vindle/src/config/SZPVindleAllDocumentsOptions.h"
#include "pallwick/vindle/src/document/ZPVindleComparisonHeader.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentOpening.h"
#include "pallwick/vindle/src/document/ZPVindleGuiType.h"
#include "pallwick/vindle/src/textdocument/ZPVindleTextDocumentType.h"
#include "tests/pallwick/vindle/src/textdocument/ZPVindleTextEditingFakes.h"
#include "tests/support/TempFile.h"
#include "tests/support/TestProcess.h"

#include "tests/support/Utf8Text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vindle_test;

namespace
{
// Declares the bytes as UTF-8 with an explicit size, since the document's API takes ZubDescStr
// while the tests work on std::string; utf8_text is used for the way back.
ZubDescStr u8(const std::string& text)
{
    return ZubDescStr(text.data(), text.size(), ZubEnc::utf8);
}

// Cuts after each LF and keeps it, so joining the pieces gives back the same bytes. "a\nb" gives
// "a\n" and "b"; a final LF adds no empty line and an empty text gives no lines. A CR before the
// LF stays with its line.
std::vector<std::string> split_lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size())
    {
        const std::size_t end = text.find('\n', at);
        const std::size_t next = end == std::string::npos ? text.size() : end + 1;
        lines.push_back(text.substr(at, next - at));
        at = next;
    }
    return lines;
}

// Takes the half-open range [from, to) and stops at the last line, so a range past the end yields
// a shorter or empty text instead of an invalid access.
std::string join(const std::vector<std::string>& lines, std::size_t from, std::size_t to)
{
    std::string out;
    for (std::size_t i = from; i < to && i < lines.size(); ++i)
        out += lines[i];
    return out;
}

// The result text the restored outputs describe over the default inclusive text.
std::string composed(const std::string& inclusive, const STextRestoredWork& work)
{
    // Output entries with side 0 count zero-based lines of this split, which matches
    // ZPVindleTextDocument::get_merged_text(0) passed by the callers.
    const auto lines = split_lines(inclusive);
    std::string out;
    for (std::uint32_t i = 0; i < work.outputs.nb_elem(); ++i)
    {
        // Entries are taken in order, each a run of count lines from start. Side 0 copies from the
        // inclusive text; other sides index the restored work's own texts. An inclusive line out
        // of range adds nothing, so it shows up as a difference in the compared result rather than
        // a crash.
        const auto& o = work.outputs[i];
        for (std::int32_t k = 0; k < o.count; ++k)
            if (o.side == 0)
                out += std::size_t(o.start + k) < lines.size() ? lines[o.start + k] : "";
            else
                out += utf8_text(work.texts[o.start + k]);
    }
    return out;
}

// Three-way texts with three conflicts (lines "c0", "c1", "c2" changed on both sides).
std::string side(const char* name, const std::string& prefix = "")
{
    // Without a prefix the text has 22 lines: three blocks of seven and the tail. The lines naming
    // the side sit at zero-based 6, 13 and 20, which is where the expected starts in the tests
    // come from; a prefix of two lines moves them to 8, 15 and 22.
    std::string out = prefix;
    for (int block = 0; block < 3; ++block)
    {
        // Six equal lines keep the conflicts apart. Block and line number make each of them
        // unique, so a line cannot be matched with one of another block.
        for (int i = 0; i < 6; ++i)
            out += "common " + std::to_string(block) + "." + std::to_string(i) + "\n";
        out += std::string(name) + " c" + std::to_string(block) + "\n";
    }
    out += "tail\n";
    return out;
}

// Opens a three-way merge from files in a temporary directory, resolves part of it by hand, saves
// it as XML and loads it again. The tests rely on fixed source names: a saved status is reopened
// by its own path alone, so what left.txt, right.txt and ancestor.txt hold at that moment decides
// whether the replay is exact, displaced or partly rejected.
struct SavedState : testing::Test
{
    TempDir dir;
    ZubSmartPtr<SZPVindleAllDocumentsOptions> set;
    NQNoUserInterface ui;

    SavedState()
    {
        // The plugin has to be registered before a test makes a URL or loads a file. The
        // destructor uninstalls it again, because the registration is static and would otherwise
        // outlive this fixture, which is built anew for each test.
        IZPDCFileSystemPlugin::register_plugin(&fnCreateLocalFileSystemPlugin,
                                               &fnDestroyLocalFileSystemPlugin);
        ZPVindleTextDocumentType::instance();
        set = new SZPVindleAllDocumentsOptions();
    }
    ~SavedState() override { IZPDCFileSystemPlugin::uninstall_all(); }

    // Roles are 0 left, 1 right and 2 ancestor; role 3, the result, gets no source here. A second
    // call overwrites the files of the first, which is fine for a document already loaded but
    // changes what a later reopen finds. The checks inside do not stop the test, so a document
    // comes back even when one fails.
    ZubSmartPtr<ZPVindleTextDocument> open_merge(const std::string& left, const std::string& right,
                                                 const std::string& ancestor)
    {
        write_file(dir.file("left.txt"), left);
        write_file(dir.file("right.txt"), right);
        write_file(dir.file("ancestor.txt"), ancestor);
        ZPVindleDocument::SOptions options(gui_type_merge3);
        options.get_source_w(0).url = IZPDCFileSystemPlugin::make_url(u8(dir.file("left.txt")));
        options.get_source_w(1).url = IZPDCFileSystemPlugin::make_url(u8(dir.file("right.txt")));
        options.get_source_w(2).url =
            IZPDCFileSystemPlugin::make_url(u8(dir.file("ancestor.txt")));
        ZubSmartPtr<ZPVindleTextDocument> document(new ZPVindleTextDocument());
        EXPECT_EQ(0, document->initialize_document(nullptr, options, nullptr, set.pointer(),
                                                   SMergeDocumentActivity(0, 9, false), false,
                                                   false, nullptr));
        EXPECT_EQ(document->load(&ui).code(), 0);
        return document;
    }

    // Resolves conflict 0 with the left, conflict 1 inline favouring the right and leaves
    // conflict 2; returns the result text.
    std::string resolve(ZPVindleTextDocument& document)
    {
        // The default inclusive text is the base for everything here: text between conflicts is
        // copied from it and the saved states refer to its line numbers.
        const std::string inclusive = utf8_text(document.get_merged_text(0));
        const auto* context = document.get_state().engine.get_context();
        EXPECT_EQ(context->inclusive_conflicts.nb_elem(), 3u);
        const auto lines = split_lines(inclusive);
        std::string result;
        // Two positions advance separately: at counts lines in the inclusive text, result_line
        // lines in the result being built. They drift apart as soon as a conflict is replaced by
        // fewer lines than it takes in the inclusive text.
        std::size_t at = 0;
        std::int64_t result_line = 0;
        ZPTextConflictStates& states = document.get_conflict_states_w();
        states.Empty();
        // Parallel to kinds, by conflict index. A null replacement keeps the conflict's inclusive
        // lines, markers included, which is how an unresolved conflict looks in the result.
        const char* replacement[] = {"left c0\n", "right c1 merged\n", nullptr};
        const std::int32_t kinds[] = {ETextConflictLineLeft, ETextConflictInlineFavorRight,
                                      ETextConflictUnresolved};
        for (std::uint32_t i = 0; i < context->inclusive_conflicts.nb_elem() && i < 3; ++i)
        {
            const auto& conflict = context->inclusive_conflicts[i];
            const std::string before = join(lines, at, std::size_t(conflict.output_start));
            result += before;
            result_line += std::int64_t(split_lines(before).size());
            STextConflictSavedState state;
            state.set_state(kinds[i]);
            state.inclusive_start = conflict.output_start;
            state.inclusive_length = conflict.output_count;
            // Must be read after the text before the conflict was counted and before the body is
            // added, otherwise start would not point at the conflict's first result line.
            state.start = result_line;
            const std::string body =
                replacement[i] ? replacement[i]
                               : join(lines, std::size_t(conflict.output_start),
                                      std::size_t(conflict.output_start + conflict.output_count));
            state.length = std::int64_t(split_lines(body).size());
            result += body;
            result_line += state.length;
            states.AddTail(state);
            // Skips the conflict's inclusive lines, so that the next copied stretch, or the tail
            // after the loop, starts right behind them.
            at = std::size_t(conflict.output_start + conflict.output_count);
        }
        result += join(lines, at, lines.size());
        // Role 3 is the result. Setting its text and loaded flag directly stands for a user's
        // edited result; the states were already stored in the document through the reference
        // above.
        auto& state = document.get_state_w();
        state.side_texts[3] = u8(result);
        state.side_loaded[3] = true;
        return result;
    }

    // Formats used here are 1, the status with the work, and 2, the template with the options. The
    // header function creates the root and calls back for the content; the XML is both written
    // under the given name and returned, so tests can alter it before reopening.
    std::string save(ZPVindleTextDocument& document, std::int32_t format, const std::string& name)
    {
        XmlSerializer serializer;
        const int code = fnWriteComparisonHeader(
            document, format, serializer, fnComparisonRootName(format), nullptr,
            [&](std::int32_t f, XmlSerializer& s, XmlSerializer::Element root) {
                return document.write_frame_content(f, s, root, STargetDescription(), &ui,
                                                    nullptr, false);
            });
        EXPECT_EQ(code, 0);
        const std::string xml = utf8_text(serializer.GetXML());
        write_file(dir.file(name), xml);
        return xml;
    }

    // Loads the file through the general document entry point, as a received status would be. A
    // ZubError becomes "code text", for example "1090 Document not recognized...", in failure;
    // without that argument it fails the test. A null pointer comes back in both cases, and also
    // when the loaded document is not a text document, so callers check it first. On success
    // failure is left as it was.
    ZubSmartPtr<ZPVindleTextDocument> reopen(const std::string& name, std::string* failure = nullptr)
    {
        try
        {
            ZubSmartPtr<ZPVindleDocument> document = ZPVindleDocument::load_new_document(
                IZPDCFileSystemPlugin::make_url(u8(dir.file(name))), nullptr, 1,
                SMergeDocumentActivity(0, 9, false), true);
            return ZubSmartPtr<ZPVindleTextDocument>(
                dynamic_cast<ZPVindleTextDocument*>(document.pointer()));
        }
        catch (const ZubError& error)
        {
            const std::string text = utf8_text(ZubDescriptiveError(error).get_full_text());
            if (failure)
                *failure = std::to_string(error.code()) + " " + text;
            else
                ADD_FAILURE() << error.code() << " " << text;
            return ZubSmartPtr<ZPVindleTextDocument>();
        }
    }
};
} // namespace

TEST_F(SavedState, WrittenStatusOfAMerge)
{
    auto document = open_merge(side("left"), side("right"), side("base"));
    const std::string result = resolve(*document);
    const std::string xml = save(*document, 1, "merge.crvs");

    // With --noout xmllint prints nothing for well-formed XML; error output is merged in, so a
    // complaint, or a missing tool, breaks the comparison.
    EXPECT_EQ(run_command("xmllint --noout " + dir.file("merge.crvs") + " 2>&1"), "");
    // Prints four rows on the root, its children in order, the start options and the patch type,
    // then one row of sorted attribute names per conflict: 4 + 3 = 7 rows.
    const std::string order = run_command(
        "python3 -c \"import sys,xml.etree.ElementTree as E; r=E.parse(sys.argv[1]).getroot(); "
        "print(r.tag, r.get('class'), r.get('version')); print(' '.join(c.tag for c in r)); "
        "s=r.find('start-options'); print(s.get('gui-type'), ' '.join(c.tag for c in s)); "
        "print(r.find('current-work-patch').get('type')); "
        "[print(sorted(i.attrib)) for i in r.find('conflicts')]\" " +
        dir.file("merge.crvs"));
    const auto rows = split_lines(order);
    ASSERT_EQ(rows.size(), 7u) << order;
    EXPECT_EQ(rows[0], "comparison-status ZPVindleTextDocument 3.0\n");
    EXPECT_EQ(rows[1], "start-options session-options current-work-patch conflicts\n");
    EXPECT_EQ(rows[2], "merge3 left right ancestor\n");
    EXPECT_EQ(rows[3], "unix-diff-normal\n");
    // The names are in alphabetical order because the script sorts them. Both conflict- names sort
    // before these, so they are put in front below.
    const std::string common = "'hand-edited', 'inclusive-length', 'inclusive-start', 'length', "
                               "'merged-inclusively', 'merged-inline', 'start'";
    // A resolved conflict also says what it was resolved by; row 6, the unresolved one, lacks that
    // attribute.
    EXPECT_EQ(rows[4], "['conflict-level', 'conflict-resolved-by', " + common + "]\n");
    EXPECT_EQ(rows[6], "['conflict-level', " + common + "]\n");
    EXPECT_EQ(xml.find("<text"), std::string::npos);

    // The embedded patch, applied in reverse to the default inclusive text, gives the result.
    XmlSerializer parsed;
    // In these XML calls codes below 1000 do not count as failures, so the checks compare with
    // 1000 instead of with 0.
    ASSERT_LT(parsed.Parse(u8(xml)), 1000);
    XmlSerializer::Element root = nullptr, work = nullptr;
    ASSERT_LT(parsed.FindElement(nullptr, u8("comparison-status"), root), 1000);
    ASSERT_LT(parsed.FindElement(root, u8("current-work-patch"), work), 1000);
    ZubDescStr patch;
    ASSERT_LT(parsed.GetElementText(work, patch), 1000);
    const std::string patch_text = utf8_text(patch);
    // The two header names fix the direction: the result is the old side and the inclusive text
    // the new one. That is why the patch has to be reversed to get from the inclusive text to the
    // result.
    EXPECT_NE(patch_text.find("--- current result text"), std::string::npos) << patch_text;
    EXPECT_NE(patch_text.find("+++ default inclusive result text"), std::string::npos);
    write_file(dir.file("work.patch"), patch_text);
    write_file(dir.file("inclusive.txt"), utf8_text(document->get_merged_text(0)));
    // The -s option keeps patch quiet unless something goes wrong, so empty output means that it
    // applied; -o leaves inclusive.txt untouched and puts the result in out.txt.
    EXPECT_EQ(run_command("cd " + dir.path + " && patch -s -R -o out.txt inclusive.txt < work.patch 2>&1"), "") << patch_text;
    EXPECT_EQ(read_file(dir.file("out.txt")), result);

    // A template holds the options only.
    const std::string template_xml = save(*document, 2, "merge.crvt");
    EXPECT_EQ(template_xml.find("current-work-patch"), std::string::npos);
    EXPECT_NE(template_xml.find("<session-options"), std::string::npos);
}

TEST_F(SavedState, RoundTripOnUnchangedSources)
{
    // The second pass turns the sources' line ends into CRLF while the replacement lines in
    // resolve keep LF. The result then has mixed line ends, and the restored text must match it
    // byte for byte.
    for (const bool crlf : {false, true})
    {
        auto convert = [&](std::string text) {
            if (!crlf)
                return text;
            std::string out;
            for (char c : text)
                out += c == '\n' ? std::string("\r\n") : std::string(1, c);
            return out;
        };
        auto document = open_merge(convert(side("left")), convert(side("right")),
                                   convert(side("base")));
        const std::string result = resolve(*document);
        save(*document, 1, "merge.crvs");
        auto reopened = reopen("merge.crvs");
        ASSERT_TRUE(reopened) << crlf;
        const ZPTextConflictStates& states = reopened->get_conflict_states_w();
        // Three states were saved but two come back: the saved states of resolved conflicts are
        // restored, while the unresolved one appears among the restored work's conflicts checked
        // at the end.
        ASSERT_EQ(states.Count(), 2) << crlf;
        auto it = states.Begin();
        const ZPTextConflictStates& saved = document->get_conflict_states_w();
        auto original = saved.Begin();
        EXPECT_EQ(it->get_state(), ETextConflictLineLeft);
        EXPECT_EQ(it->start, original->start);
        ++it;
        ++original;
        EXPECT_EQ(it->get_state(), ETextConflictInlineFavorRight);
        EXPECT_EQ(it->start, original->start);
        // The restored work is not a finished text but a list of line runs, so it is composed over
        // the reopened document's own inclusive text before comparing.
        EXPECT_EQ(composed(utf8_text(reopened->get_merged_text(0)), reopened->get_restored()), result)
            << crlf;
        // The unresolved conflict is the freshly computed one, moved into the result.
        EXPECT_EQ(reopened->get_restored().conflicts.nb_elem(), 3u);
    }
}

TEST_F(SavedState, StatusTakesTheWorkFromTheEditor)
{
    auto document = open_merge(side("left"), side("right"), side("base"));
    const std::string result = resolve(*document);
    // The window holds the work; the document's own copy is stale.
    text_editing_test::FakeTextCoordinator coordinator;
    text_editing_test::FakeEditor editor;
    editor.role = 3;
    editor.text = result;
    // The states must be copied to the coordinator before the document's list is emptied below, or
    // both would be empty.
    coordinator.states = document->get_conflict_states_w();
    coordinator.attach(*document, editor);
    // The base text and an empty list would give another result and no restored states, so the
    // checks after reopening show that the status was written from the editor and the coordinator.
    document->get_state_w().side_texts[3] = u8(side("base"));
    document->get_conflict_states_w().Empty();

    save(*document, 1, "edited.crvs");
    auto reopened = reopen("edited.crvs");
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->get_conflict_states_w().Count(), 2);
    EXPECT_EQ(composed(utf8_text(reopened->get_merged_text(0)), reopened->get_restored()), result);
    // The coordinator is a local declared after the document and is destroyed before it, so it has
    // to be detached while it still exists.
    document->unregister_coordinator(&coordinator);
}

TEST_F(SavedState, ChangedSourcesReplayWithDisplacementAndReportWhatIsLost)
{
    auto document = open_merge(side("left"), side("right"), side("base"));
    const std::string result = resolve(*document);
    const std::int64_t first_start = document->get_conflict_states_w().Begin()->start;
    save(*document, 1, "merge.crvs");
    std::string clipboard;
    // The hooks are shared by the whole process. The earlier one is kept and put back at the end,
    // since the replacement refers to this test's local clipboard string.
    auto& hooks = ZPVDDocument::desktop_hooks();
    const auto kept_hook = hooks.set_clipboard_text;
    hooks.set_clipboard_text = [&](const wxString& text) {
        clipboard = text.utf8_string();
        return ZubError();
    };

    // Lines added above everything: the exact replay fails and question 42 (answered by its
    // default, yes, without a user interface) replays with displacement.
    write_file(dir.file("left.txt"), side("left", "new 1\nnew 2\n"));
    // The same two lines go on top of all three sides, so they add no difference between them; the
    // old conflicts are just two lines further down.
    write_file(dir.file("ancestor.txt"), side("base", "new 1\nnew 2\n"));
    write_file(dir.file("right.txt"), side("right", "new 1\nnew 2\n"));
    std::string failure;
    auto reopened = reopen("merge.crvs", &failure);
    ASSERT_TRUE(reopened) << failure;
    ASSERT_EQ(reopened->get_conflict_states_w().Count(), 2);
    EXPECT_EQ(reopened->get_conflict_states_w().Begin()->start, first_start + 2);
    EXPECT_EQ(composed(utf8_text(reopened->get_merged_text(0)), reopened->get_restored()),
              "new 1\nnew 2\n" + result);
    // All the work found its place, so there was nothing to report and the clipboard hook was not
    // given a text.
    EXPECT_EQ(clipboard, "");

    // The first conflict's right side changed: its hunk no longer matches and is reported
    // with the conflict; question 41 (default yes) copies the report.
    std::string right = side("right");
    // The 8 characters are exactly "right c0". Left and ancestor get their first contents back, so
    // this line is the single change against the saved merge.
    right.replace(right.find("right c0"), 8, "RIGHT c0 rewritten");
    write_file(dir.file("left.txt"), side("left"));
    write_file(dir.file("ancestor.txt"), side("base"));
    write_file(dir.file("right.txt"), right);
    reopened = reopen("merge.crvs", &failure);
    ASSERT_TRUE(reopened) << failure;
    // Conflict 0 is lost with its hunk; the resolved conflict 1 is still restored.
    EXPECT_EQ(reopened->get_conflict_states_w().Count(), 1);
    // Searching backwards from position 0 can match at the start alone, so this tests a prefix:
    // the title, the lost conflict's description and the beginning of its hunk.
    EXPECT_EQ(clipboard.rfind("Rejections descriptions\n\n(conflicts and hand typed portions in "
                              "their context)\n\nConflict\noriginal line: 7, near actual line: 7\n"
                              "Status: solved with left, with 1 lines, modified by hand: no\n\n\n@@",
                              0),
              0u)
        << clipboard;
    // The lost result line carries a plus here, although the saved patch has the result as its old
    // side: the report shows hunks in the direction from the inclusive text to the result.
    EXPECT_NE(clipboard.find("+left c0\n"), std::string::npos) << clipboard;
    hooks.set_clipboard_text = kept_hook;
}

TEST_F(SavedState, ForcedReplayMovesStatesDown)
{
    auto document = open_merge(side("left"), side("right"), side("base"));
    const std::string result = resolve(*document);
    ZubUnixDiff::SPatch patch;
    // Patch and states are taken straight from the document, so this test covers the replay itself
    // without the XML or the questions asked while loading.
    ASSERT_EQ(document->build_current_work_patch(patch, &ui), 0);
    ZPTextConflictStates states = document->get_conflict_states_w();

    auto changed = open_merge(side("left", "new 1\nnew 2\n"), side("right", "new 1\nnew 2\n"),
                              side("base", "new 1\nnew 2\n"));
    // The replay works on the list it is given and moves its starts, so each attempt gets its own
    // copy and states keeps the original positions for comparison.
    ZPTextConflictStates exact = states;
    ZubDescStr report;
    EXPECT_EQ(changed->replay_current_work(exact, patch, false, report), 1079);
    ZPTextConflictStates forced = states;
    // Runs on the same document that has just refused the exact replay with 1079, so the refused
    // attempt must not get in the way of the forced one.
    ASSERT_EQ(changed->replay_current_work(forced, patch, true, report), 0);
    ASSERT_EQ(forced.Count(), 2);
    EXPECT_EQ(forced.Begin()->start, states.Begin()->start + 2);
    EXPECT_TRUE(report.is_empty());
    EXPECT_EQ(composed(utf8_text(changed->get_merged_text(0)), changed->get_restored()),
              "new 1\nnew 2\n" + result);
}

TEST_F(SavedState, StatusItemsTable)
{
    auto document = open_merge(side("left"), side("right"), side("base"));
    resolve(*document);
    const std::string xml = save(*document, 1, "merge.crvs");
    // Starts from the intact XML for each case and replaces the first occurrence only. A pattern
    // that is not found fails the test, because the unchanged file would load and the case would
    // prove nothing.
    auto variant = [&](const std::string& from, const std::string& to) {
        std::string text = xml;
        const auto at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos)
            text.replace(at, from.size(), to);
        write_file(dir.file("variant.crvs"), text);
    };
    struct Case
    {
        const char* name;
        std::string from, to;
        const char* code;
    };
    const auto patch_start = xml.find("<current-work-patch");
    // The end lies behind the closing tag, so that patch_element is the whole element and the
    // first case can remove it completely.
    const auto patch_end = xml.find("</current-work-patch>") + std::string("</current-work-patch>").size();
    const std::string patch_element = xml.substr(patch_start, patch_end - patch_start);
    // Starts behind the opening tag and still includes the closing one. The second case strips
    // that tag from both pieces and adds one back, which gives a single element holding the patch
    // text twice, not two elements.
    const std::string patch_body = patch_element.substr(patch_element.find('>') + 1);
    const Case cases[] = {
        {"no work patch", patch_element, "", "1090 Document not recognized because of the following error"},
        {"two patches", patch_element,
         patch_element.substr(0, patch_element.size() - std::string("</current-work-patch>").size()) +
             patch_body.substr(0, patch_body.size() - std::string("</current-work-patch>").size()) +
             "</current-work-patch>",
         "1090"},
        {"level 4", "conflict-level=\"1\"", "conflict-level=\"4\"", "1090"},
    };
    for (const Case& c : cases)
    {
        variant(c.from, c.to);
        std::string failure;
        auto reopened = reopen("variant.crvs", &failure);
        EXPECT_FALSE(reopened) << c.name;
        // Again a prefix test on "code text": the first case also pins the beginning of the
        // message, the others just the code.
        EXPECT_EQ(failure.rfind(c.code, 0), 0u) << c.name << ": " << failure;
    }
}

TEST_F(SavedState, OlderStatusWithDifferentiationOptionsOnly)
{
    auto document = open_merge(side("left"), side("right"), side("base"));
    resolve(*document);
    std::string xml = save(*document, 1, "merge.crvs");
    // Swaps the complete session options element, both tags included, for the single
    // differentiation-options element. Start options, patch and conflicts stay as saved, so the
    // work must still be restored.
    const auto start = xml.find("<session-options");
    const std::string end_tag = "</session-options>";
    const auto end = xml.find(end_tag);
    ASSERT_NE(start, std::string::npos);
    ASSERT_NE(end, std::string::npos);
    xml.replace(start, end + end_tag.size() - start,
                "<differentiation-options match_whitespaces_at_start=\"no\" "
                "match_whitespaces_in_middle=\"yes\" match_whitespaces_at_end=\"yes\" "
                "blank_lines_as_empty_lines=\"no\" match_case=\"yes\" match_line_endings=\"no\" "
                "word_level=\"no\"/>");
    write_file(dir.file("older.crvs"), xml);
    auto reopened = reopen("older.crvs");
    ASSERT_TRUE(reopened);
    const ZPVDTextDiffOptions* options =
        fnGetTextDiffOptionsRo(*reopened->get_document_alldocs_options_ro());
    ASSERT_NE(options, nullptr);
    // Both values are "no" in the replaced element, so they show that its attributes reached the
    // comparison options of the reopened document.
    EXPECT_FALSE(options->comparison.word_level);
    EXPECT_FALSE(options->comparison.line_options.match_whitespaces_at_start);
    EXPECT_EQ(reopened->get_conflict_states_w().Count(), 2);
}
