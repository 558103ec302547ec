// The text document's history against a real Scintilla editor under Xvfb: typing simulated
// through the toolkit is mirrored as one action and undone through the document with the
// editor's save point read back; XML pretty-printing is one editor undo step. The view is a
// small adapter of the editor, as the text viewer will offer it.
#include "pallwick/vindle/src/document/ZPVindleCommandIds.h"
#include "pallwick/vindle/src/document/ZPVindleXmlFilterOptions.h"
#include "pallwick/vindle/src/textdocument/IZPTextViewer.h"
#include "pallwick/vindle/src/textdocument/ZPVDTDScintillaAction.h"
#include "tests/pallwick/vindle/src/textdocument/ZPVindleTextEditingFakes.h"
#include "tests/pallwick/vindle/src/textdocument/ZPVindleTextOutputFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <wx/frame.h>
#include <wx/stc/stc.h>
#include <wx/uiaction.h>

using text_output_test::TextOutput;
using vindle_test::str;
using vindle_test::u8;

namespace
{
// Simulated input and window changes come back from the X server asynchronously, so a single yield
// could find nothing to process. Twenty rounds with a 10 ms sleep give them at least 200 ms.
void settle()
{
    for (int i = 0; i < 20; ++i)
    {
        wxYield();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::string utf8(const wxString& text)
{
    return std::string(text.utf8_str());
}

// The editor of role 0 as the document sees it.
class StcView : public IZPTextViewer
{
public:
    // Holds only a reference: the editor belongs to the fixture's frame and must outlive the view.
    explicit StcView(wxStyledTextCtrl& editor) : stc(editor) {}
    wxStyledTextCtrl& stc;

    std::int32_t get_role() const override { return 0; }
    std::int32_t get_lines_count() const override { return stc.GetLineCount(); }
    std::int32_t get_current_line() const override
    {
        return stc.LineFromPosition(stc.GetCurrentPos());
    }
    std::int32_t get_caret_column() const override { return stc.GetColumn(stc.GetCurrentPos()); }
    ZubDescStr get_lines_text(std::int32_t first, std::int32_t count, bool, bool) const override
    {
        const int end = first + count >= stc.GetLineCount() ? stc.GetLength()
                                                            : stc.PositionFromLine(first + count);
        const std::string text = utf8(stc.GetTextRange(stc.PositionFromLine(first), end));
        return u8(text);
    }
    std::uint64_t get_text_length() const override { return std::uint64_t(stc.GetLength()); }
    std::uint64_t replace_range(std::uint64_t start, std::uint64_t end,
                                const ZubDescStr& text) override
    {
        // Replacing through the target leaves the user's selection out of it. Positions are byte
        // offsets into UTF-8, and the result is the end of the inserted text: putting "wxyz" over
        // 1 to 3 returns 5.
        stc.SetTargetStart(int(start));
        stc.SetTargetEnd(int(end));
        stc.ReplaceTarget(wxString::FromUTF8(reinterpret_cast<const char*>(text.get_data()),
                                             std::size_t(text.get_length())));
        return std::uint64_t(stc.GetTargetEnd());
    }
    void undo() override { stc.Undo(); }
    void redo() override { stc.Redo(); }
    void begin_undo_group() override { stc.BeginUndoAction(); }
    void end_undo_group() override { stc.EndUndoAction(); }
    void set_save_point() override { stc.SetSavePoint(); }
    void freeze() override { stc.Freeze(); }
    void thaw() override { stc.Thaw(); }
    SEditState enter_bulk_edit(bool undo_collection) override
    {
        // The state is read before the setters below change it, since restore_edit_state can only
        // put back what was captured here.
        SEditState previous{stc.GetUndoCollection(), stc.GetReadOnly(), stc.GetModEventMask()};
        stc.SetUndoCollection(undo_collection);
        // Only notifications carrying the start of an undo step still get through, which are the
        // ones StcCoordinator reacts to.
        stc.SetModEventMask(wxSTC_STARTACTION);
        // Scintilla ignores changes to a read-only text, so this has to precede the edits.
        stc.SetReadOnly(false);
        return previous;
    }
    void restore_edit_state(const SEditState& state) override
    {
        stc.SetUndoCollection(state.undo_collection);
        stc.SetReadOnly(state.read_only);
        stc.SetModEventMask(state.modification_mask);
    }
};

// Mirrors each undoable editor step the user starts into the document's history.
class StcCoordinator : public text_editing_test::BaseTextCoordinator
{
public:
    StcCoordinator(ZPVindleTextDocument& doc, StcView& view) : editor(view)
    {
        document = &doc;
        view.stc.Bind(wxEVT_STC_MODIFIED, [this](wxStyledTextEvent& event)
        {
            const int type = event.GetModificationType();
            // Scintilla flags the first change of each undo step, and consecutive typing joins one
            // step: for "xy" the x carries the flag and the y does not, so one action is mirrored.
            // The user flag keeps out changes made by undo and redo, which would otherwise be
            // recorded as new actions.
            if ((type & wxSTC_STARTACTION) && (type & wxSTC_PERFORMED_USER))
                mirror_editor_step();
        });
        doc.register_coordinator(this);
    }
    // The document must not keep a pointer to a destroyed coordinator, so the tests declare the
    // coordinator after the document and it goes first.
    ~StcCoordinator() override { document->unregister_coordinator(this); }
    StcView& editor;

    bool are_all_conflicts_resolved() const override { return true; }
    IZPTextViewer* get_text_viewer(std::int32_t role) override
    {
        return role == 0 ? &editor : nullptr;
    }
};

// Gives each test a shown, focused editor, because simulated keys go to whichever window has the
// focus. The document is opened by the test itself.
struct StcEditing : TextOutput
{
    wxFrame* frame = nullptr;
    wxStyledTextCtrl* stc = nullptr;

    StcEditing()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "editing", wxDefaultPosition, wxSize(400, 300));
        stc = new wxStyledTextCtrl(frame, wxID_ANY);
        frame->Show();
        frame->Raise();
        stc->SetFocus();
        settle();
    }
    ~StcEditing() override
    {
        // Destroying a top-level window is deferred to the event loop, so events are processed
        // here to have it gone before the next test.
        frame->Destroy();
        settle();
        // The dialog hook is static and would otherwise stay in place for later tests.
        ZPVindleXmlFilterOptions::set_dialog(nullptr);
    }
    // Setting the text is itself an undoable change, so the undo buffer is emptied before the save
    // point is set; otherwise undo could go back past the loaded text. The tests call this before
    // they create the coordinator, so loading is not mirrored into the document's history.
    void show_text(const std::string& text)
    {
        stc->SetText(wxString::FromUTF8(text));
        stc->EmptyUndoBuffer();
        stc->SetSavePoint();
    }
};

TEST_F(StcEditing, TypingIsUndoneThroughTheDocumentToTheSavePoint)
{
    ZubSmartPtr<ZPVindleTextDocument> document = open(gui_type_edit, {"abc\n"});
    show_text("abc\n");
    StcView view(*stc);
    StcCoordinator coordinator(*document, view);
    ZPCommandProcessor* history = document->get_command_processor();
    history->MarkAsSaved();
    EXPECT_FALSE(stc->GetModify());

    // Position 3 lies between the c and the line end, so the typed letters give "abcxy\n".
    stc->GotoPos(3);
    wxUIActionSimulator simulator;
    simulator.MouseMove(stc->GetScreenRect().GetPosition() + wxPoint(5, 5));
    settle();
    simulator.Text("xy");
    settle();
    ASSERT_EQ("abcxy\n", utf8(stc->GetText())) << "typing reached the editor";
    EXPECT_TRUE(stc->GetModify());
    EXPECT_TRUE(history->IsDirty());

    // One step: the whole typing goes back, to the editor's save point.
    EXPECT_TRUE(history->Undo());
    EXPECT_EQ("abc\n", utf8(stc->GetText()));
    EXPECT_FALSE(stc->GetModify());
    EXPECT_FALSE(history->IsDirty());
    // With the buffer emptied at loading, nothing is left to undo once the typing is taken back; a
    // remaining step would mean that the history and the editor had counted differently.
    EXPECT_FALSE(stc->CanUndo());
    EXPECT_TRUE(history->Redo());
    EXPECT_EQ("abcxy\n", utf8(stc->GetText()));
    EXPECT_TRUE(stc->GetModify());

    // Saving marks the editor too.
    history->MarkAsSaved();
    // The save point has moved to the redone text, where the editor was still modified a moment
    // ago.
    EXPECT_FALSE(stc->GetModify());
    EXPECT_EQ("abcxy\n", str(document->get_editor_text()));
}

TEST_F(StcEditing, PrettyPrintIsOneEditorStep)
{
    const std::string xml = "<a><b>x</b><c/></a>";
    ZubSmartPtr<ZPVindleTextDocument> document = open(gui_type_edit, {xml});
    show_text(xml);
    StcView view(*stc);
    StcCoordinator coordinator(*document, view);
    // Stands in for the options dialog: it accepts the values it is given without showing a window
    // that would wait for an answer.
    ZPVindleXmlFilterOptions::set_dialog(
        [](wxWindow*, ZPVindleXmlFilterOptions::SDialogValues&) { return true; });

    document->execute_command(ZPVindleCommandIds::get("ID_EDIT_XMLPRETTYPRINT"), &ui);
    const std::string printed = utf8(stc->GetText());
    EXPECT_EQ("<a>\r\n\t<b>x</b>\r\n\t<c/>\r\n</a>\r\n", printed);
    EXPECT_EQ(wxSTC_MODEVENTMASKALL, stc->GetModEventMask()) << "the bulk-edit state is left";
    EXPECT_TRUE(stc->GetUndoCollection());

    ZPCommandProcessor* history = document->get_command_processor();
    EXPECT_TRUE(history->Undo());
    // A single undo must bring back the exact input, without the line ends and tabs the formatting
    // inserted.
    EXPECT_EQ(xml, utf8(stc->GetText()));
    EXPECT_FALSE(stc->CanUndo()) << "the reformatting was one editor step";
    EXPECT_TRUE(history->Redo());
    EXPECT_EQ(printed, utf8(stc->GetText()));
}
} // namespace
