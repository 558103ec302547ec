// The message dialog and the message box: icons, buttons and labels, what each button does,
// the copy and help buttons, the layout. Runs under xvfb-run.
#include "pallwick/common/gui/services/NQMessageDialog.h"
#include "tests/pallwick/common/gui/services/DialogTestSupport.h"

#include <wx/checkbox.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/display.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/tooltip.h>

using namespace dialog_test;

namespace
{
class MessageBoxTest : public DialogTest
{
};

// A dialog built but not shown: the structure is complete after construction.
std::unique_ptr<NQMessageDialog> build(const wxString& message, long style, bool* flag = nullptr,
                                       std::int32_t help_section = -1)
{
    return std::make_unique<NQMessageDialog>(nullptr, message, "Caption", "_Yes", "_No",
                                             "_Cancel", flag, style, wxDefaultPosition,
                                             help_section);
}

wxStaticText* message_text(NQMessageDialog& dialog)
{
    for (wxWindow* child : dialog.GetChildren())
        if (auto* text = wxDynamicCast(child, wxStaticText))
            return text;
    return nullptr;
}

wxStaticBitmap* icon(NQMessageDialog& dialog)
{
    for (wxWindow* child : dialog.GetChildren())
        if (auto* bitmap = wxDynamicCast(child, wxStaticBitmap))
            return bitmap;
    return nullptr;
}
} // namespace

TEST(NQMessageDialogLabels, MnemonicLabel)
{
    EXPECT_EQ(fnMnemonicLabel("S_kip"), "S&kip");
    EXPECT_EQ(fnMnemonicLabel("Close _Without Saving"), "Close &Without Saving");
    EXPECT_EQ(fnMnemonicLabel("_OK"), "&OK");
    EXPECT_EQ(fnMnemonicLabel("None"), "None");
}

TEST_F(MessageBoxTest, StyleZeroIsAnInformationWithOneOkButton)
{
    answer_with({[this](NQMessageDialog& dialog)
                 {
                     EXPECT_TRUE(requested(wxART_INFORMATION, wxART_MESSAGE_BOX));
                     EXPECT_FALSE(requested(wxART_QUESTION, wxART_MESSAGE_BOX));
                     ASSERT_NE(button(dialog, wxID_OK), nullptr);
                     EXPECT_EQ(button(dialog, wxID_OK)->GetLabel(), "&OK");
                     for (int id : {wxID_YES, wxID_NO, wxID_CANCEL, wxID_HELP, wxID_COPY})
                         EXPECT_EQ(dialog.FindWindow(id), nullptr) << id;
                     EXPECT_EQ(dialog.FindWindow(NQ_ID_DONT_ASK_AGAIN), nullptr);
                     EXPECT_STREQ(dialog.GetClassInfo()->GetClassName(), L"NQMessageDialog");
                     EXPECT_EQ(dialog.GetTitle(), "Caption");
                 },
                 pressing(wxID_OK)});
    EXPECT_EQ(fnMessageBox("Saved.", "Caption", 0), wxOK);
    EXPECT_EQ(wxOK, 4);
    EXPECT_TRUE(assertions().empty());
}

TEST_F(MessageBoxTest, YesNoMustBeAnswered)
{
    const std::size_t windows = wxTopLevelWindows.GetCount();
    answer_with({[this](NQMessageDialog& dialog)
                 {
                     EXPECT_TRUE(requested(wxART_INFORMATION, wxART_MESSAGE_BOX));
                     EXPECT_FALSE(requested(wxART_QUESTION, wxART_MESSAGE_BOX));
                     EXPECT_EQ(button(dialog, wxID_YES)->GetLabel(), "&Yes");
                     EXPECT_EQ(button(dialog, wxID_NO)->GetLabel(), "&No");
                     EXPECT_EQ(dialog.FindWindow(wxID_CANCEL), nullptr);
                     press(dialog, wxID_CANCEL);
                 },
                 [](NQMessageDialog& dialog)
                 {
                     EXPECT_TRUE(dialog.IsModal());
                     wxKeyEvent escape(wxEVT_CHAR_HOOK);
                     escape.m_keyCode = WXK_ESCAPE;
                     dialog.GetEventHandler()->ProcessEvent(escape);
                 },
                 [](NQMessageDialog& dialog)
                 {
                     EXPECT_TRUE(dialog.IsModal());
                     dialog.Close();
                 },
                 [](NQMessageDialog& dialog)
                 {
                     EXPECT_TRUE(dialog.IsModal());
                     press(dialog, wxID_YES);
                 }});
    EXPECT_EQ(fnMessageBox("Go on?", "Caption", wxYES_NO), wxYES);
    answer_with({pressing(wxID_NO)});
    EXPECT_EQ(fnMessageBox("Go on?", "Caption", wxYES_NO), wxNO);
    EXPECT_EQ(wxTopLevelWindows.GetCount(), windows);
    EXPECT_TRUE(assertions().empty());
}

TEST_F(MessageBoxTest, IconsAndButtonsOfTheStyle)
{
    answer_with({[this](NQMessageDialog& dialog)
                 {
                     EXPECT_TRUE(requested(wxART_ERROR, wxART_MESSAGE_BOX));
                     EXPECT_FALSE(requested(wxART_INFORMATION, wxART_MESSAGE_BOX));
                     press(dialog, wxID_OK);
                 }});
    EXPECT_EQ(fnMessageBox("Failed.", "Caption", wxOK | wxICON_ERROR), wxOK);

    answer_with({[this](NQMessageDialog& dialog)
                 {
                     EXPECT_TRUE(requested(wxART_QUESTION, wxART_MESSAGE_BOX));
                     EXPECT_EQ(button(dialog, wxID_CANCEL)->GetLabel(), "&Cancel");
                     press(dialog, wxID_CANCEL);
                 }});
    EXPECT_EQ(fnMessageBox("Save?", "Caption", wxYES_NO | wxCANCEL | wxICON_QUESTION), wxCANCEL);

    // No button bit: OK is added. Escape in a dialog without Yes and No ends it as Cancel.
    answer_with({[this](NQMessageDialog& dialog)
                 {
                     EXPECT_TRUE(requested(wxART_WARNING, wxART_MESSAGE_BOX));
                     EXPECT_NE(button(dialog, wxID_OK), nullptr);
                     wxKeyEvent escape(wxEVT_CHAR_HOOK);
                     escape.m_keyCode = WXK_ESCAPE;
                     dialog.GetEventHandler()->ProcessEvent(escape);
                 }});
    EXPECT_EQ(fnMessageBox("Careful.", "Caption", wxICON_WARNING), wxCANCEL);
    EXPECT_TRUE(assertions().empty());
}

TEST_F(MessageBoxTest, UnnamedIconCombinationShowsTheErrorIcon)
{
    build("Odd.", wxOK | wxICON_NONE);
    EXPECT_TRUE(requested(wxART_ERROR, wxART_MESSAGE_BOX));
#if wxDEBUG_LEVEL >= 1
    EXPECT_EQ(assertions(), std::vector<std::string>{"incorrect log style"});
#else
    EXPECT_TRUE(assertions().empty());
#endif
}

TEST_F(MessageBoxTest, CopyButtonPutsTheUnwrappedMessageOnTheClipboard)
{
    // Long enough to be wrapped on any screen.
    wxString message = "First line\n";
    for (int i = 0; i < 60; ++i)
        message += "word" + std::to_string(i) + " ";
    answer_with({[this](NQMessageDialog& dialog)
                 {
                     wxButton* copy = button(dialog, wxID_COPY);
                     ASSERT_NE(copy, nullptr);
                     EXPECT_EQ(copy->GetWindowStyleFlag() & wxBORDER_MASK, wxBORDER_NONE);
                     EXPECT_EQ(copy->GetToolTipText(), "Copy this message to the clipboard");
                     EXPECT_TRUE(copy->GetLabel().empty());
                     EXPECT_TRUE(requested(wxART_COPY, wxART_BUTTON));
                     press(dialog, wxID_COPY);
                 },
                 [](NQMessageDialog& dialog)
                 {
                     EXPECT_TRUE(dialog.IsModal());
                     press(dialog, wxID_OK);
                 }});
    EXPECT_EQ(fnMessageBox(message, "Message", wxOK | wxICON_ERROR | NQ_MESSAGE_COPY_BUTTON),
              wxOK);

    wxString pasted;
    {
        wxClipboardLocker locker;
        ASSERT_FALSE(!locker);
        wxTextDataObject data;
        ASSERT_TRUE(wxTheClipboard->GetData(data));
        pasted = data.GetText();
    }
    EXPECT_EQ(pasted, message);
}

TEST_F(MessageBoxTest, HelpButtonCallsTheHookAndStaysOpen)
{
    help_calls.clear();
    const NQHelpSectionHook previous = fnSetHelpSectionHook(&record_help);
    answer_with({pressing(wxID_HELP),
                 [](NQMessageDialog& dialog)
                 {
                     EXPECT_TRUE(dialog.IsModal());
                     EXPECT_EQ(help_calls, std::vector<std::int32_t>{-1});
                     press(dialog, wxID_OK);
                 }});
    EXPECT_EQ(fnMessageBox("See help.", "Caption", wxOK | wxHELP), wxOK);
    fnSetHelpSectionHook(previous);

    // A Help button exactly when a section above 0 is given or the style asks for it.
    struct Case
    {
        std::int32_t section;
        long style;
        bool help;
    } cases[] = {{-1, wxOK, false}, {0, wxOK, false}, {1, wxOK, true}, {0, wxOK | wxHELP, true}};
    for (const Case& c : cases)
        EXPECT_EQ(build("Text", c.style, nullptr, c.section)->FindWindow(wxID_HELP) != nullptr,
                  c.help)
            << c.section << " " << c.style;
}

TEST_F(MessageBoxTest, DoNotAskAgainBox)
{
    bool flag = true;
    EXPECT_EQ(build("Text", wxYES_NO)->FindWindow(NQ_ID_DONT_ASK_AGAIN), nullptr);
    auto dialog = build("Text", wxYES_NO, &flag);
    EXPECT_FALSE(flag);
    auto* box = wxDynamicCast(dialog->FindWindow(NQ_ID_DONT_ASK_AGAIN), wxCheckBox);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetLabel(), "Do not ask again");
    EXPECT_FALSE(box->GetValue());
}

TEST_F(MessageBoxTest, Layout)
{
    const int wrap = wxSystemSettings::GetMetric(wxSYS_SCREEN_X) * 4 / 5 - 48;
    wxString message;
    for (int i = 0; i < 80; ++i)
        message += "wrapping ";
    auto dialog = build(message, wxOK | wxICON_INFORMATION | wxCENTRE);
    wxStaticText* text = message_text(*dialog);
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->GetLabel().Contains("\n"));
    for (const wxString& line : wxSplit(text->GetLabel(), '\n', '\0'))
        EXPECT_LE(text->GetTextExtent(line).x, wrap) << line;

    // Title bar and system menu, no close box; centred on the screen.
    EXPECT_TRUE(dialog->HasFlag(wxCAPTION));
    EXPECT_TRUE(dialog->HasFlag(wxSYSTEM_MENU));
    EXPECT_FALSE(dialog->HasFlag(wxCLOSE_BOX));
    const wxRect rect = dialog->GetRect();
    const wxRect screen = wxDisplay(0u).GetGeometry();
    EXPECT_LE(std::abs(rect.x * 2 + rect.width - screen.width), 2) << rect.x << " " << rect.width;

    auto short_one = build("Hi", wxOK);
    const wxSize size = short_one->GetSize();
    EXPECT_GE(size.x, size.y * 3 / 2) << size.x << "x" << size.y; // integer arithmetic

    // The icon starts the row beside the text; on a PDA-sized screen it stands above it.
    EXPECT_NE(icon(*dialog)->GetContainingSizer(), dialog->GetSizer());
    EXPECT_EQ(icon(*dialog)->GetContainingSizer(), text->GetContainingSizer());
    NQMessageDialog::set_screen_type_source([] { return wxSYS_SCREEN_PDA; });
    auto small = build("Hi", wxOK | wxICON_WARNING);
    EXPECT_EQ(icon(*small)->GetContainingSizer(), small->GetSizer());
    EXPECT_TRUE(assertions().empty());
}
