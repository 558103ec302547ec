// The text document's interactive side without windows: resource names, favourite
// languages, XML reformatting in a fake editor (one undo step, roll-back of a failed run),
// the history mirroring the editor, the editor accessors and their ranges, the status-bar
// fields with the comparison summary, and pasting.
#include "pallwick/vindle/src/textdocument/ZPVindleTextDocument.h"

#include "Zub/zublib/text/ZubColour.h"
#include "pallwick/vindle/src/app/ZPVindleApp.h"
#include "pallwick/vindle/src/app/ZPVindleInertProgressView.h"
#include "pallwick/vindle/src/config/ZPClientConfiguration.h"
#include "pallwick/vindle/src/document/ZPVindleCommandIds.h"
#include "pallwick/vindle/src/document/ZPVindleXmlFilterOptions.h"
#include "pallwick/vindle/src/textdocument/ZPVindleTextStatistics.h"
#include "tests/pallwick/vindle/src/textdocument/ZPVindleTextEditingFakes.h"
#include "tests/pallwick/vindle/src/textdocument/ZPVindleTextOutputFixture.h"
#include "tests/pallwick/vindle/src/app/AppTestShell.h"
#include "tests/pallwick/vindle/src/document/ZPVindleDocumentTestSupport.h"
#include "tests/support/ScopedVariable.h"
#include "tests/support/TestLocale.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace text_editing_test;
using text_output_test::TextOutput;
using vindle_test::str;
using vindle_test::u8;

namespace
{
// An editor-friendly filter that makes one edit, then fails.
class FailingEditFilter : public ZubTextFilter
{
public:
    // Counts the edit operations asked for since the last reset; get_next_edition_operation uses
    // it to tell the first request from the later ones.
    int calls = 0;
    void reset_filtering_state(std::uint64_t) override { calls = 0; }
    void apply_restart_state(std::uint64_t, const SRestartState&) override {}
    int get_next_packet(ZubDescStr&, ZubDescStr&, std::uint64_t*, std::uint64_t*, bool*, bool*,
                        bool*) override
    {
        // Reading by packets is refused, so a run can make progress through the edit operations
        // alone.
        return 1091;
    }
    void set_end_of_file() override {}
    bool is_editor_friend() const override { return editor_friend; }
    // The first call replaces the range 0 to 1 by XX, turning "abc" into "XXbc"; the next call
    // fails with 1100. The failure thus comes when the editor has already been changed, which is
    // the situation a roll-back must handle.
    int get_next_edition_operation(std::uint64_t& start, std::uint64_t& end,
                                   ZubDescStr& replacement, ZubDescStr& input,
                                   std::int64_t& difference) override
    {
        input = ZubDescStr();
        // Building the ZubError with a text also leaves that text as the thread's error
        // description, where FailedFilterRunIsRolledBack looks for it.
        if (calls++ > 0)
            return ZubError(1100, ZubDescStr("filter broke", ZUB_STR_END, ZubEnc::utf8)).code();
        start = 0;
        end = 1;
        difference = 0;
        replacement = u8("XX");
        return 0;
    }
    bool editor_friend = true;
};

class FailingTextFilter : public ZPVindleTextFilter
{
public:
    FailingEditFilter text;
    bool offers_text = true;
    // The text filter is a member, so the pointer is valid as long as this object lives. Null
    // stands for a filter that doesn't work on text.
    ZubTextFilter* get_text_filter() override { return offers_text ? &text : nullptr; }
};

// Filter options named as the pretty printer, making a FailingTextFilter.
class FailingFilterOptions : public ZPCounted<ZPVindleFilterOptions>
{
public:
    bool editor_friend = true;
    bool offers_text = true;
    bool operator==(const IZPConfigurationObject&) const override { return false; }
    IZPConfigurationObject& operator=(const IZPConfigurationObject&) override { return *this; }
    // The two switches are copied into each new filter, so they must be set before the run that
    // creates it.
    ZubSmartPtr<ZPVindleFilter> create_filter(E3WayDifferentiationRole,
                                              SFiltersSideEffectsByRole&) override
    {
        auto* filter = new FailingTextFilter();
        filter->text.editor_friend = editor_friend;
        filter->offers_text = offers_text;
        return ZubSmartPtr<ZPVindleFilter>(filter);
    }
    // Answers 0 at once, as an accepted box would, so that the run goes on to the filter.
    int show_options_box(ZPVindleApp*, wxWindow*, SFiltersSideEffectsByRole&) override { return 0; }
    // reformat_xml picks the pretty printer by this name, which lets these options take its place.
    ZubDescStr get_name() const override
    {
        return ZubDescStr("pretty-print-xml", ZUB_STR_END, ZubEnc::us_ascii);
    }

protected:
    int save_specific(XmlSerializer&, Element, int) const override { return 0; }
    int load_specific(XmlSerializer&, Element) override { return 0; }
};

const char* const xml_text = "<a><b>x</b></a>";

// What the built-in XML filter of `type` makes of the whole `text` at once.
std::string filtered_whole(std::int32_t type, const std::string& text)
{
    ZubSmartPtr<ZPVindleXmlFilterOptions> options(
        new ZPVindleXmlFilterOptions(type, ZubDescStr(ZubEnc::utf8), false, false, true));
    // Declared before the filter and so destroyed after it, since create_filter receives the side
    // effects by reference.
    SFiltersSideEffectsByRole effects;
    ZubSmartPtr<ZPVindleFilter> filter = options->create_filter(E3WayDifferentiationRole(0), effects);
    return str(ZubTextFilter::filter_whole_text(*fnAsTextFilter(filter.pointer())->get_text_filter(),
                                                u8(text)));
}

struct TextCommands : TextOutput
{
    FakeTextCoordinator coordinator;
    FakeEditor editor;
    // The commands are looked up by name, so the tests don't depend on the numbers behind them.
    int pretty_print = ZPVindleCommandIds::get("ID_EDIT_XMLPRETTYPRINT");
    int compact = ZPVindleCommandIds::get("ID_EDIT_XMLCOMPACT");

    TextCommands()
    {
        // The options box answers OK unless a test says otherwise.
        ZPVindleXmlFilterOptions::set_dialog([](wxWindow*, ZPVindleXmlFilterOptions::SDialogValues&)
                                             { return true; });
    }
    ~TextCommands() override
    {
        // The dialog and the desktop hooks are shared by the whole process. A hook left behind
        // would change the behaviour of the tests that run later, so each one is cleared even if
        // the test that set it has failed.
        ZPVindleXmlFilterOptions::set_dialog(nullptr);
        ZPVDDocument::desktop_hooks().is_ui_locked = nullptr;
        ZPVDDocument::desktop_hooks().get_clipboard_text = nullptr;
    }
    // A single-file document (`gui`) over `text`, shown in the fake editor of its role 0.
    ZubSmartPtr<ZPVindleTextDocument> shown(std::int32_t gui, const std::string& text)
    {
        // The fake editor gets the same text as the loaded side before it is attached, so document
        // and editor start out in agreement. The fixture has a single editor, so a second call in
        // a test takes it over.
        ZubSmartPtr<ZPVindleTextDocument> document = open(gui, {text});
        editor.text = text;
        coordinator.attach(*document, editor);
        return document;
    }
};

TEST_F(TextCommands, ToolbarAndOptionsMenuFollowTheGuiType)
{
    const struct
    {
        std::int32_t gui;
        const char* toolbar;
        const char* menu;
    } cases[] = {
        {gui_type_show, "fnEditFrameToolbar", ""},
        {gui_type_edit, "fnEditFrameToolbar", ""},
        {gui_type_diff2, "fnMergeFileFrameToolbar", "fnTextComparisonOptionsMenu"},
        {gui_type_diff3, "fnMergeFileFrameToolbar", "fnTextComparisonOptionsMenu"},
        {gui_type_merge2, "fnMergeFileFrameToolbar", "fnTextComparisonOptionsMenu"},
        {gui_type_merge3, "fnMergeFileFrameToolbar", "fnTextComparisonOptionsMenu"},
        {gui_type_open, "fnEditFrameToolbar", ""},
    };
    for (const auto& c : cases)
    {
        // No paths are given and nothing is loaded: the names depend on the GUI type alone.
        ZubSmartPtr<ZPVindleTextDocument> document = open_paths(c.gui, {}, false);
        EXPECT_STREQ(c.toolbar, document->get_toolbar_name()) << c.gui;
        EXPECT_STREQ(c.menu, document->get_document_options_menu_name()) << c.gui;
    }
}

TEST_F(TextCommands, FavouriteLanguageResetsTheDecorations)
{
    // HOME is changed before the application is built and, being declared first, is put back after
    // the application is gone.
    vindle_test::ScopedVariable home("HOME", dir.path);
    vindle_test::AppTestShell shell;
    ZPVindleApp app(shell, true, std::make_unique<ZPVindleInertProgressView>());
    IZPDCFileSystemPlugin::register_plugin(&fnCreateLocalFileSystemPlugin,
                                           &fnDestroyLocalFileSystemPlugin);
    // A reference into the application's own configuration: entries added below are seen by the
    // document's commands without any further step.
    CZUBList<ZubDescStr>& favourites = app.get_config(0)->languages_options.favourite_languages;

    ZPVindleDocument::SOptions options(gui_type_edit);
    ZubSmartPtr<ZPVindleTextDocument> document(new ZPVindleTextDocument());
    ASSERT_EQ(0, document->initialize_document(&app, options, nullptr, set.pointer(),
                                               SMergeDocumentActivity(0, 9, false), false, false,
                                               nullptr));
    // Returns a copy, so each call shows the state at that moment. The cast is needed because the
    // accessor takes a set that isn't const.
    const auto display = [&]
    {
        return fnGetTextDiffOptions(const_cast<SZPVindleAllDocumentsOptions&>(
                                        *document->get_document_alldocs_options_ro()))
            ->display;
    };
    SZPVindleTextDocumentDisplayOptions decorated;
    decorated.language = u8("C");
    decorated.changed_text_decorations = {true, decoration_underline};
    decorated.deleted_text_decorations = {true, decoration_strikethrough};
    doc_test::EventRecorder recorder;
    recorder.watcher.set_watched_object(document.pointer());

    // No list, or an index beyond it: nothing changes, nothing is told.
    const struct
    {
        bool listed;
        int command;
    } refused[] = {{false, 6000}, {true, 6002}, {true, 6199}};
    // The command number minus 6000 is the index in the favourites. With two entries 6002 is the
    // first index beyond the list, while 6000 fails because the list is empty.
    for (const auto& c : refused)
    {
        favourites.Empty();
        if (c.listed)
        {
            favourites.AddTail(u8("HTML"));
            favourites.AddTail(u8("XML"));
        }
        document->set_display_options(decorated);
        // Setting the display options may raise events of its own, so the recorder is emptied
        // between that and the command under test.
        recorder.events.clear();
        document->execute_command(c.command, &ui);
        EXPECT_TRUE(display() == decorated) << c.command;
        EXPECT_TRUE(recorder.events.empty()) << c.command;
    }

    document->set_display_options(decorated);
    recorder.events.clear();
    // 6001 means index 1, the second favourite, XML.
    document->execute_command(6001, &ui);
    // Apart from the language the expected options are a new object's. The underline and
    // strikethrough set before must therefore be gone, not merged with the new language.
    SZPVindleTextDocumentDisplayOptions expected;
    expected.language = u8("XML");
    EXPECT_TRUE(display() == expected);
    EXPECT_FALSE(display().changed_text_decorations.do_colour_text);
    EXPECT_EQ(decoration_background, display().deleted_text_decorations.decoration_kind);
    EXPECT_EQ((std::vector<std::string>{"2008"}), recorder.events);
    // The watcher lets go of the document while it still exists.
    recorder.watcher.set_watched_object(nullptr);
}

TEST_F(TextCommands, PrettyPrintMakesAShowDocumentEditableAsOneUndoStep)
{
    ZubSmartPtr<ZPVindleTextDocument> document = shown(gui_type_show, xml_text);
    ASSERT_TRUE(document->is_read_only());
    // The command first switches the read-only document to the editing type, then applies the
    // filter's edits in the editor.
    document->execute_command(pretty_print, &ui);

    EXPECT_EQ(gui_type_edit, document->get_gui_type_value());
    // The editor's edits give what the filter gives for the whole text.
    const std::string printed = filtered_whole(ZPVindleXmlFilterOptions::type_pretty_print, xml_text);
    // The printer ends lines with CR LF and indents with a tab, although the input has no line
    // break to copy from. Spelling out the result keeps the next check from passing on two equally
    // wrong texts.
    EXPECT_EQ("<a>\r\n\t<b>x</b>\r\n</a>\r\n", printed);
    EXPECT_EQ(printed, editor.text);
    EXPECT_EQ(1u, editor.steps.size()) << "one editor undo group";
    // Undo groups, freezes and bulk edits are opened and closed in pairs; a count other than 0
    // would leave the editor frozen or would join later typing to this step.
    EXPECT_EQ(0, editor.group_depth);
    EXPECT_EQ(0, editor.frozen);
    EXPECT_FALSE(editor.in_bulk_edit);

    ZPCommandProcessor* history = document->get_command_processor();
    ASSERT_TRUE(history->CanUndo());
    // One Undo takes back all the edits of the run, and the history is then empty, so the
    // reformatting was recorded exactly once.
    EXPECT_TRUE(history->Undo());
    EXPECT_EQ(xml_text, editor.text);
    EXPECT_FALSE(history->CanUndo());
    EXPECT_TRUE(history->Redo());
    EXPECT_EQ(printed, editor.text);

    // Compacting joins the lines again, as one more step.
    document->execute_command(compact, &ui);
    EXPECT_EQ(filtered_whole(ZPVindleXmlFilterOptions::type_compact, printed), editor.text);
    // Guards the check above: if compacting did nothing, the filter's result and the editor's text
    // could agree without a step to undo.
    EXPECT_NE(printed, editor.text);
    EXPECT_TRUE(history->Undo());
    EXPECT_EQ(printed, editor.text);
}

TEST_F(TextCommands, LockedInterfaceKeepsAReadOnlyDocument)
{
    // Locked ("lockedui", "quiet", "sip"): no switch to the editing twin; a show document
    // is still a single-file one and is reformatted in its editor.
    ZPVDDocument::desktop_hooks().is_ui_locked = [] { return true; };
    // The hook has to be in place before the command runs, since the command asks it whether the
    // switch to the editing type is allowed.
    ZubSmartPtr<ZPVindleTextDocument> document = shown(gui_type_show, xml_text);
    document->execute_command(pretty_print, &ui);
    EXPECT_EQ(gui_type_show, document->get_gui_type_value());
    EXPECT_TRUE(document->is_read_only());
}

TEST_F(TextCommands, ReformattingRefusals)
{
    // A merge document: 1091, no change.
    {
        ZubSmartPtr<ZPVindleTextDocument> document = open(gui_type_merge2, {xml_text, xml_text});
        FakeTextCoordinator merge_coordinator;
        FakeEditor result;
        result.role = kRoleResult;
        result.text = xml_text;
        merge_coordinator.attach(*document, result);
        // reformat_xml returns its code to the caller, whereas execute_command below returns
        // nothing. The test therefore reads the message from the thread's description, which is
        // cleared first so that the text can't stem from this call.
        EXPECT_EQ(1091, document->reformat_xml(false, &ui));
        EXPECT_EQ(xml_text, result.text);
        EXPECT_TRUE(result.steps.empty());
        ZubError::clear_thread_description();
        document->execute_command(pretty_print, &ui); // silent: the details only
        EXPECT_EQ("The functionality is not supported",
                  str(ZubError::get_thread_description().message));
        // The local coordinator is destroyed before the document, so it must be unregistered first
        // or the document would keep a pointer to a dead object.
        document->unregister_coordinator(&merge_coordinator);
    }
    // A cancelled options box: 1004, the document stays read-only and unchanged.
    {
        ZubSmartPtr<ZPVindleTextDocument> document = shown(gui_type_show, xml_text);
        // Replaces the accepting dialog of the fixture for the rest of this test; the next test's
        // constructor installs the accepting one again.
        ZPVindleXmlFilterOptions::set_dialog(
            [](wxWindow*, ZPVindleXmlFilterOptions::SDialogValues&) { return false; });
        EXPECT_EQ(1004, document->reformat_xml(false, &ui));
        EXPECT_EQ(xml_text, editor.text);
    }
}

TEST_F(TextCommands, FailedFilterRunIsRolledBack)
{
    // Three ways to fail: in the middle of the edits (1100), because the filter can't work in an
    // editor (1002), and because there is no text filter at all (1091). In the last two cases no
    // edit is made.
    const struct
    {
        bool editor_friend;
        bool offers_text;
        int code;
    } cases[] = {{true, true, 1100}, {false, true, 1002}, {true, false, 1091}};
    for (const auto& c : cases)
    {
        FakeTextCoordinator own;
        FakeEditor own_editor;
        ZubSmartPtr<ZPVindleTextDocument> document = open(gui_type_edit, {"abc"});
        own_editor.text = "abc";
        own.attach(*document, own_editor);
        ZubSmartPtr<FailingFilterOptions> options(new FailingFilterOptions());
        options->editor_friend = c.editor_friend;
        options->offers_text = c.offers_text;
        SZPVindleFilters& filters = document->get_state_w().edit_filters;
        // The failing options go in before ensure_xml_filters is called, so that the name
        // pretty-print-xml is already taken and the built-in printer isn't chosen in their place.
        filters.loading.set_member(u8("0"), options.pointer(), ZubGuid(ZubGuid::ENone));
        filters.ensure_xml_filters();

        ZubError::clear_thread_description();
        EXPECT_EQ(c.code, document->reformat_xml(false, &ui));
        if (c.code == 1100)
        {
            // The description belongs to the thread, and the calls made for the roll-back could
            // overwrite it. It has to be preserved so that the user learns why the run failed.
            EXPECT_EQ("filter broke", str(ZubError::get_thread_description().message))
                << "the filter's details survive the roll-back";
        }
        // In the 1100 case the editor held "XXbc" when the filter failed, so the original text
        // shows that the first edit was really taken back.
        EXPECT_EQ("abc", own_editor.text) << c.code;
        EXPECT_EQ(0u, own_editor.current) << "the editor's step is taken back";
        (void)document->get_command_processor()->Undo();
        // An Undo after the failure must find nothing of the run. A leftover history entry would
        // make the editor undo a step that is no longer there.
        EXPECT_EQ("abc", own_editor.text) << "nothing left to undo";
        EXPECT_EQ(0, own_editor.group_depth);
        EXPECT_EQ(0, own_editor.frozen);
        document->unregister_coordinator(&own);
    }
}

TEST_F(TextCommands, PrettyPrintKeepsTheFiltersSideEffects)
{
    // An element whose text has white space around it is left untouched and remembered.
    ZubSmartPtr<ZPVindleTextDocument> document = shown(gui_type_edit, "<a><p> x </p></a>");
    // An entry from an earlier run is planted in role 0. After the run the list still has one
    // entry and it names p, so a run replaces the old side effects and doesn't add to them.
    document->side_effects.roles[0].list.AddTail(
        ZubSmartPtr<ZPVindleFilterSideEffects>(new ZPVindleXmlFilterSideEffects(u8("old"))));
    EXPECT_EQ(0, document->reformat_xml(false, &ui));
    const auto& left = document->side_effects.roles[0].list;
    ASSERT_EQ(1, left.Count());
    auto* effect = dynamic_cast<ZPVindleXmlFilterSideEffects*>(left.Begin()->pointer());
    ASSERT_NE(nullptr, effect);
    EXPECT_EQ("p", str(effect->untouched_tags));
}

TEST_F(TextCommands, HistoryMirrorsTheEditor)
{
    ZubSmartPtr<ZPVindleTextDocument> document = shown(gui_type_edit, "0123456789");
    ZPCommandProcessor* history = document->get_command_processor();
    // Marking the history as saved must also set the editor's save point, because both answer the
    // question whether there are unsaved changes.
    history->MarkAsSaved();
    EXPECT_TRUE(editor.at_save_point());
    // The edit is made in the editor, not through the document. The history has to learn of it
    // from the editor's notification and become dirty.
    editor.replace_range(0, 1, u8("A")); // typing
    EXPECT_TRUE(history->IsDirty());
    EXPECT_FALSE(editor.at_save_point());
    EXPECT_TRUE(history->Undo());
    // Undoing back to the saved state makes the document clean again on both sides, not just
    // restored in its text.
    EXPECT_FALSE(history->IsDirty());
    EXPECT_TRUE(editor.at_save_point());
    EXPECT_EQ("0123456789", editor.text);
    EXPECT_TRUE(history->Redo());
    EXPECT_EQ("A123456789", editor.text);

    // The first Do leaves the editor alone; a later Do redoes, Undo undoes.
    ZPVDTDScintillaAction action(document.pointer());
    // The editor now holds "AB23456789". The action stands for an edit that has already happened,
    // so its first Do must not apply it a second time.
    editor.replace_range(1, 2, u8("B"));
    const std::string typed = editor.text;
    EXPECT_TRUE(action.Do());
    EXPECT_EQ(typed, editor.text);
    EXPECT_TRUE(action.Undo());
    EXPECT_EQ("A123456789", editor.text);
    // After an Undo, Do has real work: it redoes the edit in the editor.
    EXPECT_TRUE(action.Do());
    EXPECT_EQ(typed, editor.text);
}

TEST_F(TextCommands, ReplaceInEditorRanges)
{
    ZubSmartPtr<ZPVindleTextDocument> document = shown(gui_type_edit, "0123456789");
    // In the first row 2 + 4294967295 would wrap to 1 in 32 bits; summed in 64 bits it is clamped
    // to the text's length, 10. A start of 10 is the end of the text and inserts, while 11 lies
    // beyond it and gives 1023. The end reported is the start plus the two inserted characters.
    const struct
    {
        std::uint32_t start;
        std::uint32_t length;
        int code;
        const char* text;
        std::uint64_t end;
    } cases[] = {
        // The end summed in 64 bits and clamped: a huge length replaces up to the end.
        {2, 4294967295u, 0, "01<>", 4},
        {2, 3, 0, "01<>56789", 4},
        {10, 0, 0, "0123456789<>", 12},
        {10, 4294967295u, 0, "0123456789<>", 12},
        {11, 0, 1023, "0123456789", 99},
        {4294967295u, 2, 1023, "0123456789", 99},
    };
    for (const auto& c : cases)
    {
        editor.text = "0123456789";
        // 99 is a mark: a refused call must leave it alone, whereas a successful one overwrites
        // it.
        std::uint64_t end = 99;
        EXPECT_EQ(c.code, document->replace_in_editor(0, c.start, c.length, u8("<>"), end))
            << c.start;
        EXPECT_EQ(c.text, editor.text) << c.start;
        EXPECT_EQ(c.end, end) << c.start;
    }
    // Another role than the editing one, or no editor: 1091.
    std::uint64_t end = 0;
    EXPECT_EQ(1091, document->replace_in_editor(kRoleResult, 0, 1, u8("x"), end));
    // The coordinator stays registered but has no editor left, which is a different way to reach
    // the same refusal.
    coordinator.viewers.clear();
    ZubError::clear_thread_description();
    EXPECT_EQ(1091, document->replace_in_editor(0, 0, 1, u8("x"), end));
    EXPECT_EQ("The functionality is not supported",
              str(ZubError::get_thread_description().message));
}

TEST_F(TextCommands, EditedTextAndCapture)
{
    ZubSmartPtr<ZPVindleTextDocument> document = shown(gui_type_edit, "loaded\n");
    ZubDescStr text = u8("untouched");
    // The editor's text now differs from the loaded one, so the result shows which of the two is
    // used.
    editor.text = "edited\n";
    EXPECT_TRUE(document->get_edited_text(text));
    EXPECT_EQ("edited\n", str(text));
    EXPECT_EQ("edited\n", str(document->get_editor_text()));

    document->capture_editor_state();
    // Capturing writes the editor's text into the document's state, where it outlives the editor.
    EXPECT_EQ("edited\n", str(document->get_state().side_texts[0]));

    // Without editor: the loaded text, or nothing when not loaded.
    coordinator.viewers.clear();
    EXPECT_TRUE(document->get_edited_text(text));
    // With no editor, the document falls back on its own text. That is the captured "edited" by
    // now, not the "loaded" it was opened with.
    EXPECT_EQ("edited\n", str(text));
    document->unload_side(0, false);
    // A false answer must leave the caller's text as it was, hence the mark set before the call.
    text = u8("untouched");
    EXPECT_FALSE(document->get_edited_text(text));
    EXPECT_EQ("untouched", str(text));

    // A read-only document keeps its text.
    ZubSmartPtr<ZPVindleTextDocument> shown_only = open(gui_type_show, {"kept"});
    FakeTextCoordinator other;
    FakeEditor viewer;
    viewer.text = "typed";
    other.attach(*shown_only, viewer);
    // The viewer's text is deliberately different, so a capture that ignored the read-only state
    // would overwrite "kept".
    shown_only->capture_editor_state();
    EXPECT_EQ("kept", str(shown_only->get_state().side_texts[0]));
    shown_only->unregister_coordinator(&other);
}

TEST_F(TextCommands, CaptureTakesTheConflictStates)
{
    ZubSmartPtr<ZPVindleTextDocument> document =
        open(gui_type_merge3, {"a\nL\nz\n", "a\nR\nz\n", "a\nA\nz\n"});
    const auto* context = document->get_state().engine.get_context();
    ASSERT_NE(nullptr, context);
    ASSERT_EQ(1u, context->conflicts.nb_elem());
    FakeEditor result;
    result.role = kRoleResult;
    result.text = "a\nmine\nz\n";
    coordinator.attach(*document, result);
    STextConflictSavedState state;
    state.start = 1;
    state.length = 1;
    coordinator.states.AddTail(state);

    document->capture_editor_state();
    EXPECT_EQ("a\nmine\nz\n", str(document->get_state().side_texts[kRoleResult]));
    ZPTextConflictStates& states = document->get_conflict_states_w();
    ASSERT_EQ(1, states.Count());
    // The coordinator's state carries a place in the result alone. The capture adds the matching
    // range of the inclusive output, taken from the comparison's context.
    EXPECT_EQ(context->inclusive_conflicts[0].output_start, states.Begin()->inclusive_start);
    EXPECT_EQ(context->inclusive_conflicts[0].output_count, states.Begin()->inclusive_length);
    ASSERT_EQ(1u, document->get_restored().conflicts.nb_elem());
    // The restored conflict combines two origins: its place in the output comes from the saved
    // state, its place in the sources from the comparison.
    EXPECT_EQ(1, document->get_restored().conflicts[0].output_start);
    EXPECT_EQ(context->conflicts[0].start[1], document->get_restored().conflicts[0].start[1]);
}

std::string colour(const ZubColour& value)
{
    return str(ZubColour::to_string(value));
}

struct StatusFields : TextCommands
{
    // A merge2 whose left/right pair counts 2 deletions, 1 insertion and 3 changes.
    // (Runs of five unchanged lines keep the changes apart.)
    ZubSmartPtr<ZPVindleTextDocument> counted(std::int32_t gui)
    {
        // The counter makes each unchanged line unique, so one run can't be matched against
        // another and shift the counted differences.
        int kept = 0;
        const auto same = [&]
        {
            std::string run;
            for (int i = 0; i < 5; ++i)
                run += "u" + std::to_string(kept++) + "\n";
            return run;
        };
        std::string left, right;
        const std::string gap1 = same(), gap2 = same(), gap3 = same(), gap4 = same(),
                          gap5 = same(), gap6 = same();
        left = "d1\n" + gap1 + "d2\n" + gap2 + gap3 + "c1\n" + gap4 + "c2\n" + gap5 + "c3\n" + gap6;
        right = gap1 + gap2 + "I\n" + gap3 + "C1\n" + gap4 + "C2\n" + gap5 + "C3\n" + gap6;
        return open(gui, {left, right});
    }
};

TEST_F(StatusFields, SummaryMarkupOfAMergeOfTwo)
{
    ZubSmartPtr<ZPVindleTextDocument> document = counted(gui_type_merge2);
    ZPVindleDocument::SComparisonSummary summary;
    ASSERT_EQ(0, document->fill_comparison_summary(summary, &ui, true).code());
    const SZPVindleDisplayOptions& display = set->display_options;
    // The expected markup takes its colours from the options, so it holds for other colour
    // settings too. The order is deletions, insertions, changes, and a count of 1 takes the
    // singular.
    const std::string squares =
        "<S B='" + colour(fnGetSummaryMarkupColour(display, display.deleted_text_bgcolor)) +
        "' P='#000'/> 2 deletions - <S B='" +
        colour(fnGetSummaryMarkupColour(display, display.inserted_text_bgcolor)) +
        "' P='#000'/> 1 insertion - <S B='" +
        colour(fnGetSummaryMarkupColour(display, display.changed_text_bgcolor)) +
        "' P='#000'/> 3 changes";
    // The last argument is the number of conflicts. With 0 that part is left out along with its
    // separator; with 1 it is added in bold.
    EXPECT_EQ(squares, str(document->build_summary_markup(summary, 2, 0)));
    EXPECT_EQ(squares + " - <b><s f='" + colour(display.conflict_marker.bgcolor) +
                  "'>1 conflict</s></b>",
              str(document->build_summary_markup(summary, 2, 1)));

    // A diff2 shows no conflicts.
    ZubSmartPtr<ZPVindleTextDocument> diff = counted(gui_type_diff2);
    ASSERT_EQ(0, diff->fill_comparison_summary(summary, &ui, true).code());
    // Four conflicts are passed on purpose: the document's type decides that they aren't shown,
    // not the count.
    EXPECT_EQ(squares, str(diff->build_summary_markup(summary, 2, 4)));
}

TEST_F(StatusFields, MergeTypeOwnsFourFields)
{
    ZubSmartPtr<ZPVindleTextDocument> document = counted(gui_type_merge2);
    FakeEditor result;
    result.role = kRoleResult;
    result.text = "one\ntwo\n\tx";
    result.caret = result.text.size();
    coordinator.attach(*document, result);
    coordinator.conflicts = 1;

    // Main window: field 0, the document's, then three of its own.
    FakeStatusBar bar(5);
    // The arguments 1 and 3 say how many fields stand before and after the document's own. Its
    // single field is replaced by four, so the bar goes from 5 to 1 + 4 + 3 = 8 fields.
    ASSERT_EQ(0, document->get_status_text(bar, 1, 3, &coordinator));
    ASSERT_EQ(8u, bar.fields.size());
    EXPECT_EQ(1, bar.splices);
    // No view yet: the result's encoding, the summary, empty line and column.
    EXPECT_EQ(str(document->get_saving_encoding_label(kRoleResult)), bar.fields[1].text);
    EXPECT_TRUE(bar.fields[2].markup);
    EXPECT_EQ(0u, bar.fields[2].text.find("<S B='#"));
    EXPECT_EQ("", bar.fields[3].text);
    EXPECT_EQ("", bar.fields[4].text);

    coordinator.current_view = &result;
    // A leftover text is planted in the last field, which lies outside the document's four, to
    // show that the update empties it.
    bar.fields[7].text = "stale";
    ASSERT_EQ(0, document->get_status_text(bar, 1, 3, &coordinator));
    EXPECT_EQ(1, bar.splices) << "same count: no splice";
    EXPECT_TRUE(bar.fields[2].markup);
    EXPECT_NE(std::string::npos, bar.fields[2].text.find("1 conflict"));
    EXPECT_EQ("Line 3/3", bar.fields[3].text);
    // The caret stands behind the tab and the x. The tab fills the columns up to 8, x takes column
    // 9, and so the caret is at 10, counted from 1.
    EXPECT_EQ("Col 10", bar.fields[4].text) << "a tab counts up to column 8";
    EXPECT_EQ("", bar.fields[7].text) << "the bar's last field is emptied";
    EXPECT_EQ(77, coordinator.last_side_role) << "a result view is no side";
}

TEST_F(StatusFields, ThreeWaySummaryFollowsTheLastSide)
{
    // Left has the line L that the ancestor lacks, while right equals the ancestor. The two pairs
    // thus give different insertion counts, which tells them apart.
    ZubSmartPtr<ZPVindleTextDocument> document =
        open(gui_type_merge3, {"a\nL\nz\n", "a\nz\n", "a\nz\n"});
    FakeEditor left;
    FakeEditor right;
    FakeEditor result;
    right.role = 1;
    result.role = kRoleResult;
    coordinator.attach(*document, left);
    coordinator.show(right);
    coordinator.show(result);
    FakeStatusBar bar(4);
    // Unset: the ancestor/left pair (its one insertion); a right view shows ancestor/right
    // (none), and a result view keeps the side seen last.
    const struct
    {
        FakeEditor* view;
        const char* insertions;
    } steps[] = {{nullptr, "1 insertion"},
                 {&right, "0 insertions"},
                 {&result, "0 insertions"},
                 {&left, "1 insertion"}};
    // The order of the steps matters: the result view comes right after the right view and must
    // repeat its count. Run on its own, that step would show the ancestor/left pair.
    for (const auto& step : steps)
    {
        coordinator.current_view = step.view;
        ASSERT_EQ(0, document->get_status_text(bar, 1, 3, &coordinator));
        EXPECT_NE(std::string::npos, bar.fields[2].text.find(step.insertions))
            << bar.fields[2].text;
    }
}

TEST_F(StatusFields, SingleFileAndFailingStatistics)
{
    // An empty single file, caret at its start: three fields.
    ZubSmartPtr<ZPVindleTextDocument> document = shown(gui_type_edit, "");
    coordinator.current_view = &editor;
    FakeStatusBar bar(8);
    ASSERT_EQ(0, document->get_status_text(bar, 1, 3, &coordinator));
    // A single file has no summary and so owns three fields, giving 1 + 3 + 3 = 7; the bar shrinks
    // from the 8 it started with.
    ASSERT_EQ(7u, bar.fields.size());
    EXPECT_EQ(str(document->get_saving_encoding_label(0)), bar.fields[1].text);
    EXPECT_EQ("Line 1/1", bar.fields[2].text);
    EXPECT_EQ("Col 1", bar.fields[3].text);
    EXPECT_EQ(1, bar.layouts);

    // Statistics that cannot be computed (no comparison, no user interface).
    ZubSmartPtr<ZPVindleTextDocument> unloaded = open(gui_type_diff2, {"a\n", "b\n"}, false);
    FakeStatusBar merge_bar(4);
    ASSERT_EQ(0, unloaded->get_status_text(merge_bar, 1, 3, nullptr));
    ASSERT_EQ(8u, merge_bar.fields.size());
    EXPECT_EQ("Comparison not computed", merge_bar.fields[2].text);
    EXPECT_FALSE(merge_bar.fields[2].markup);
    EXPECT_FALSE(merge_bar.fields[1].text.empty()) << "the encoding stays";
}

TEST_F(TextCommands, PasteWithoutClipboardTextChangesNothing)
{
    ZubSmartPtr<ZPVindleTextDocument> document = open(gui_type_diff2, {"a\n", "b\n"});
    // The path of the side's source serves as its identity: it must be unchanged after each
    // refused paste and different after the one that works.
    const std::string before = str(document->get_document_options().get_source(1).url->get_path());
    // No hook (no windows), a clipboard that cannot open, one without text.
    EXPECT_EQ(0, document->paste_source(1, &ui));
    ZPVDDocument::desktop_hooks().get_clipboard_text = [](wxString&, bool& has_text)
    {
        has_text = false;
        // The hook reports an error, yet paste_source answers 0: a clipboard that can't be opened
        // is treated as one with nothing to paste.
        return ZubError(1001);
    };
    EXPECT_EQ(0, document->paste_source(1, &ui));
    ZPVDDocument::desktop_hooks().get_clipboard_text = [](wxString&, bool& has_text)
    {
        has_text = false;
        return ZubError();
    };
    EXPECT_EQ(0, document->paste_source(1, &ui));
    EXPECT_EQ(before, str(document->get_document_options().get_source(1).url->get_path()));
    EXPECT_EQ("b\n", str(document->get_side_text(1)));

    // With text: it becomes the side's source.
    ZPVDDocument::desktop_hooks().get_clipboard_text = [](wxString& text, bool& has_text)
    {
        // The text includes a two-byte UTF-8 character, so a conversion through another encoding
        // on the way from the clipboard to the side would be noticed.
        text = wxString::FromUTF8("pasted \xc3\xa9\n");
        has_text = true;
        return ZubError();
    };
    EXPECT_EQ(0, document->paste_source(1, &ui));
    EXPECT_EQ("pasted \xc3\xa9\n", str(document->get_side_text(1)));
    // The pasted text gets a source of its own; the file that was compared before is no longer the
    // side's source.
    EXPECT_NE(before, str(document->get_document_options().get_source(1).url->get_path()));

    // Headless the type has no data object, and fills nothing from none.
    EXPECT_EQ(nullptr, ZPVindleTextDocumentType::instance().get_pasting_dropping_data_object());
    SSourceDescription description;
    EXPECT_EQ(1023, ZPVindleTextDocumentType::instance()
                        .fill_paste_drop_source(nullptr, &ui, description)
                        .code());
}
} // namespace

namespace
{
// The summary's labels follow the catalogue's plural rule: French takes the singular for 0.
class FrenchStatus : public vindle_test::CatalogueLocaleTest
{
protected:
    // Runs once before the tests of this class and prepares the French catalogue that they
    // translate with.
    static void SetUpTestSuite()
    {
        build_suite_catalogue("textstatus", "fr", "translations/textstatus-fr.po");
    }
};

TEST_F(FrenchStatus, SummaryLabelsFollowThePluralRule)
{
    ZubSmartPtr<ZPVindleTextDocument> document(new ZPVindleTextDocument());
    ZPVindleDocument::SOptions options(gui_type_merge2);
    ZubSmartPtr<SZPVindleAllDocumentsOptions> set(new SZPVindleAllDocumentsOptions());
    ASSERT_EQ(0, document->initialize_document(nullptr, options, nullptr, set.pointer(),
                                               SMergeDocumentActivity(0, 9, false), false, false,
                                               nullptr));
    ZPVindleDocument::SComparisonSummary summary;
    // The profile comes before the values, as it tells the summary which statistics exist; the
    // first set_value is asserted to make sure that they are accepted.
    summary.set_profile(ZPVindleTextDocumentType::instance().get_statistics_profile());
    // The key is the pair times 10000 plus the statistic, here 21030. Its 2 is the same pair
    // number that is passed to build_summary_markup below.
    ASSERT_TRUE(summary.set_value(2 * 10000 + 1030, 0)); // changes
    summary.set_value(2 * 10000 + 1031, 1); // insertions
    summary.set_value(2 * 10000 + 1032, 2); // deletions
    const std::string markup = str(document->build_summary_markup(summary, 2, 0));
    EXPECT_NE(std::string::npos, markup.find(" 0 change")) << markup;
    // The check above would also be met by " 0 changes", as it contains the singular; excluding
    // the plural is what proves the French rule. The two labels after it are pinned by the dash
    // that follows them.
    EXPECT_EQ(std::string::npos, markup.find(" 0 changes")) << markup;
    EXPECT_NE(std::string::npos, markup.find(" 1 insertion -")) << markup;
    EXPECT_NE(std::string::npos, markup.find(" 2 deletions -")) << markup;

    FakeEditor view;
    view.text = "a\nb";
    // The line label needs no document, just a view. The text has two lines and the caret is at
    // its start, which gives 1/2.
    EXPECT_EQ("Ligne 1/2", str(ZPVindleTextDocument::get_line_status_text(&view)));
}
} // namespace
