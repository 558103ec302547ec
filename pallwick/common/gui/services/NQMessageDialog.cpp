// The message dialog's layout and button handling, and the message box built on it.
#include "pallwick/common/gui/services/NQMessageDialog.h"

#include "Zub/zublib/core/ZubTranslate.h"
#include "pallwick/common/gui/services/NQHelpSection.h"
#include "pallwick/common/gui/widgets/NQClipboard.h"

#include <wx/artprov.h>
#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/thread.h>

namespace
{
// Serves two tests: fnMessageBox adds wxOK when none of these bits is set, and build uses it to
// pick the bits that reach the button sizer.
constexpr long button_mask = wxYES | wxOK | wxNO | wxCANCEL; // 0x1E

// Process-wide and read by build, so a replaced source affects dialogs constructed afterwards, not
// ones already laid out.
NQMessageDialog::ScreenTypeSource screen_type_source = &wxSystemSettings::GetScreenType;

wxString translated(const char* id)
{
    return wxString::FromUTF8(zub_translate_c(id));
}

// The art identifier of the style's icon bits; an unnamed combination is a programming error
// and shows the error icon.
wxArtID icon_art_id(long style)
{
    switch (style & NQ_MESSAGE_ICON_MASK)
    {
    case wxICON_WARNING:
        return wxART_WARNING;
    case wxICON_QUESTION:
        return wxART_QUESTION;
    case wxICON_INFORMATION:
        return wxART_INFORMATION;
    case wxICON_ERROR:
        return wxART_ERROR;
    default:
        wxFAIL_MSG("incorrect log style");
        return wxART_ERROR;
    }
}

// Does nothing when the style produced no such button, which lets the constructor label all four
// identifiers without testing the style again.
void set_button_label(wxWindow* dialog, int id, const wxString& label)
{
    if (wxWindow* button = dialog->FindWindow(id))
        button->SetLabel(fnMnemonicLabel(label));
}
} // namespace

wxIMPLEMENT_CLASS(NQMessageDialog, wxMessageDialogBase);

// Yes, No and OK share one handler, which tells them apart by the event's identifier. The Cancel
// entry also receives the commands made by on_char_hook and on_close.
wxBEGIN_EVENT_TABLE(NQMessageDialog, wxMessageDialogBase)
    EVT_BUTTON(wxID_YES, NQMessageDialog::on_affirmative_or_negative)
    EVT_BUTTON(wxID_NO, NQMessageDialog::on_affirmative_or_negative)
    EVT_BUTTON(wxID_OK, NQMessageDialog::on_affirmative_or_negative)
    EVT_BUTTON(wxID_CANCEL, NQMessageDialog::on_cancel)
    EVT_BUTTON(wxID_HELP, NQMessageDialog::on_help)
    EVT_BUTTON(wxID_COPY, NQMessageDialog::on_copy)
    EVT_CHAR_HOOK(NQMessageDialog::on_char_hook)
    EVT_CLOSE(NQMessageDialog::on_close)
wxEND_EVENT_TABLE()

wxString fnMnemonicLabel(const wxString& label)
{
    // "_Yes" becomes "&Yes". Every underscore is converted, so a label cannot show a literal one.
    wxString result(label);
    result.Replace("_", "&");
    return result;
}

NQMessageDialog::ScreenTypeSource NQMessageDialog::set_screen_type_source(ScreenTypeSource source)
{
    ScreenTypeSource previous = screen_type_source;
    // Null restores the toolkit's function, so the pointer build calls is never null.
    screen_type_source = source ? source : &wxSystemSettings::GetScreenType;
    return previous;
}

NQMessageDialog::NQMessageDialog(wxWindow* parent, const wxString& message,
                                 const wxString& caption, const wxString& affirmative_label,
                                 const wxString& negative_label, const wxString& cancel_label,
                                 bool* do_not_ask, long style, const wxPoint& position,
                                 std::int32_t help_section)
    : m_do_not_ask(do_not_ask), m_help_section(help_section), m_message_copy(message)
{
    wxASSERT_MSG(wxIsMainThread(), "NQMessageDialog outside the main thread");
    SetMessage(message);
    SetTitle(caption);
    // The toolkit rejects wxNO_DEFAULT without wxNO; such a dialog (OK and Cancel asked with
    // the default "no") makes Cancel its default button instead (see build).
    if (help_section > 0)
        style |= wxHELP;
    // The stored style loses the bit while `style` keeps it, so build can still recognise the
    // case: wxOK | wxCANCEL | wxNO_DEFAULT is stored as wxOK | wxCANCEL, and build then moves the
    // default to Cancel.
    long checked_style = style;
    if ((style & wxNO_DEFAULT) && !(style & wxNO))
        checked_style &= ~wxNO_DEFAULT;
    SetMessageDialogStyle(checked_style);

    // Title bar and system menu, no close box: the dialog closes through its buttons.
    const long window_style = wxCAPTION | wxSYSTEM_MENU | (style & wxCENTRE);
    // The window must exist before build, which creates child controls on it.
    wxDialog::Create(GetParentForModalDialog(parent, window_style), wxID_ANY, caption, position,
                     wxDefaultSize, window_style, "dialog");
    build(style);

    // Labels go in after build, since the buttons are found by identifier among the dialog's
    // children, and before the size is computed, so that longer texts are measured. Yes and OK
    // both get the affirmative label.
    set_button_label(this, wxID_YES, affirmative_label);
    set_button_label(this, wxID_OK, affirmative_label);
    set_button_label(this, wxID_NO, negative_label);
    set_button_label(this, wxID_CANCEL, cancel_label);

    SetAutoLayout(true);
    wxSizer* top = GetSizer();
    top->SetSizeHints(this);
    Fit();
    const wxSize size = GetSize();
    // Keeps the dialog at least one and a half times as wide as it is high: a fitted 400 x 300 is
    // widened to 450 x 300, while 500 x 300 stays as it is.
    if (size.x < size.y * 3 / 2)
        SetSize(size.y * 3 / 2, size.y);
    Centre(wxBOTH | wxCENTRE_ON_SCREEN);
}

void NQMessageDialog::build(long style)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);

    if (style & NQ_MESSAGE_ICON_MASK)
    {
        auto* icon = new wxStaticBitmap(
            this, wxID_ANY, wxArtProvider::GetBitmap(icon_art_id(style), wxART_MESSAGE_BOX));
        // Screen types are ordered by size, so this covers PDA screens and smaller ones. There the
        // icon takes a line of its own above the text; on larger screens it sits to the left of
        // the text in the same row.
        if (screen_type_source() <= wxSYS_SCREEN_PDA)
            top->Add(icon, 0, wxTOP | wxLEFT | wxRIGHT | wxALIGN_LEFT, 10);
        else
            row->Add(icon, 0, wxALIGN_CENTER);
    }

    auto* text = new wxStaticText(this, wxID_ANY, GetMessage());
    // Wraps at four fifths of the screen width less 48 pixels: a 1920 pixel screen gives 1536 - 48
    // = 1488.
    text->Wrap(wxSystemSettings::GetMetric(wxSYS_SCREEN_X) * 4 / 5 - 48);
    row->Add(text, 0, wxALIGN_CENTER | wxLEFT, 10);
    top->Add(row, 1, wxLEFT | wxRIGHT | wxTOP, 10);

    // The flag is cleared at once, and on_cancel never writes it, so a dialog ended by Cancel
    // leaves it false even if the box was ticked.
    if (m_do_not_ask)
    {
        *m_do_not_ask = false;
        top->Add(new wxCheckBox(this, NQ_ID_DONT_ASK_AGAIN, translated("Do not ask again")), 0,
                 wxTOP, 10);
    }

    top->Add(new wxStaticLine(this, wxID_ANY), 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 10);

    // Starts from the stored style, already rid of a wxNO_DEFAULT without wxNO, and drops the
    // icon, centring and copy bits, which mean nothing to the button sizer.
    const long button_style = GetMessageDialogStyle() &
                              (button_mask | wxHELP | wxNO_DEFAULT | wxAPPLY | wxCLOSE);
    wxStdDialogButtonSizer* buttons = CreateStdDialogButtonSizer(button_style);
    if ((style & wxNO_DEFAULT) && !(style & wxNO))
    {
        // The cast gives null when the style asked for no Cancel button; the default then stays as
        // the sizer set it.
        if (auto* cancel = wxDynamicCast(FindWindow(wxID_CANCEL), wxButton))
        {
            cancel->SetDefault();
            cancel->SetFocus();
        }
    }
    // Yes/No buttons are centred as a group; an OK row is stretched over the available width.
    const int button_flags = (style & (wxYES | wxNO)) ? int(wxALIGN_CENTER) : int(wxEXPAND);

    // With a copy button the bottom row has two parts: the button at the left edge, and a
    // stretching sizer whose equal spacers centre the standard buttons in the remaining width.
    if (style & NQ_MESSAGE_COPY_BUTTON)
    {
        auto* bottom = new wxBoxSizer(wxHORIZONTAL);
        const wxSize hint = wxArtProvider::GetSizeHint(wxART_BUTTON);
        auto* copy = new wxBitmapButton(this, wxID_COPY,
                                        wxArtProvider::GetBitmap(wxART_COPY, wxART_BUTTON),
                                        wxDefaultPosition, hint, wxBORDER_NONE);
        copy->SetBitmapPosition(wxLEFT);
        copy->SetToolTip(translated("Copy this message to the clipboard"));
        bottom->Add(copy, 0, wxLEFT | wxTOP | wxBOTTOM, 10);
        auto* centred = new wxBoxSizer(wxHORIZONTAL);
        centred->AddStretchSpacer();
        centred->Add(buttons, 0, button_flags | wxALL, 10);
        centred->AddStretchSpacer();
        bottom->Add(centred, 1);
        top->Add(bottom, 0, wxEXPAND);
    }
    else
    {
        top->Add(buttons, 0, button_flags | wxALL, 10);
    }
    // The dialog takes ownership of the top sizer and, through it, of the nested ones.
    SetSizer(top);
}

void NQMessageDialog::on_affirmative_or_negative(wxCommandEvent& event)
{
    if (m_do_not_ask)
    {
        // The box is read before EndModal, so the caller's flag is final by the time ShowModal
        // returns.
        if (auto* box = wxDynamicCast(FindWindow(NQ_ID_DONT_ASK_AGAIN), wxCheckBox))
            *m_do_not_ask = box->GetValue();
    }
    EndModal(event.GetId());
}

void NQMessageDialog::on_cancel(wxCommandEvent&)
{
    // A Yes/No dialog without Cancel must be answered.
    const long style = GetMessageDialogStyle();
    // Returning without EndModal keeps the dialog open. Escape and the window manager's close
    // arrive here too, so a wxYES | wxNO dialog ignores them, while wxYES | wxNO | wxCANCEL ends
    // with wxID_CANCEL.
    if ((style & wxYES) && (style & wxNO) && !(style & wxCANCEL))
        return;
    EndModal(wxID_CANCEL);
}

void NQMessageDialog::on_help(wxCommandEvent&)
{
    fnShowHelpSection(m_help_section);
}

void NQMessageDialog::on_copy(wxCommandEvent&)
{
    // Copies the message as the caller gave it, without the line breaks that wrapping put into the
    // displayed text.
    fnCopyTextToClipboard(m_message_copy);
}

// Escape and the window manager's close both become a Cancel command, which the dialog may
// ignore; left to the toolkit, a dialog without Cancel would take them as its affirmative
// button or close anyway.
void NQMessageDialog::on_char_hook(wxKeyEvent& event)
{
    if (event.GetKeyCode() != WXK_ESCAPE || event.HasAnyModifiers())
    {
        // Other keys, and Escape with a modifier, must be passed on, or keyboard navigation and
        // typing would stop working in the dialog.
        event.Skip();
        return;
    }
    wxCommandEvent cancel(wxEVT_BUTTON, wxID_CANCEL);
    cancel.SetEventObject(this);
    // Runs on_cancel before returning. No Cancel button is needed: an OK-only dialog also ends
    // with wxID_CANCEL on Escape.
    ProcessWindowEvent(cancel);
}

void NQMessageDialog::on_close(wxCloseEvent& event)
{
    wxCommandEvent cancel(wxEVT_BUTTON, wxID_CANCEL);
    cancel.SetEventObject(this);
    ProcessWindowEvent(cancel);
    // on_cancel has already decided whether to end the dialog. The veto stops the default close
    // handling from overriding a Cancel that was ignored; a close that cannot be vetoed is left
    // alone.
    if (IsModal() && event.CanVeto())
        event.Veto();
}

int fnMessageBox(const wxString& message, const wxString& caption, long style, wxWindow* parent,
                 int x, int y)
{
    if (!(style & NQ_MESSAGE_ICON_MASK))
        style |= wxICON_INFORMATION;
    // With both defaults applied, a style of 0 shows the information icon and a single OK button.
    if (!(style & button_mask))
        style |= wxOK;
    // One affirmative label serves both identifiers, so "_OK" wins if the style holds wxOK and
    // wxYES together.
    const wxString affirmative = translated((style & wxOK) ? "_OK" : "_Yes");
    NQMessageDialog dialog(parent, message, caption, affirmative, translated("_No"),
                           translated("_Cancel"), nullptr, style, wxPoint(x, y), -1);
    // ShowModal returns window identifiers, whereas callers expect the style bits, so the result
    // is mapped here.
    switch (dialog.ShowModal())
    {
    case wxID_YES:
        return wxYES;
    case wxID_NO:
        return wxNO;
    case wxID_OK:
        return wxOK;
    default:
        return wxCANCEL;
    }
}
