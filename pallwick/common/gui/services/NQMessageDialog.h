// NQMessageDialog: the program's own message dialog, and fnMessageBox, which shows every
// message of the graphical interface in it in place of the toolkit's message box.
#pragma once

#include <cstdint>
#include <wx/msgdlg.h>
#include <wx/settings.h>

// Style bit of the program's own: adds a borderless button that copies the message to the
// clipboard. Sits beside the toolkit's message-box style bits.
inline constexpr long NQ_MESSAGE_COPY_BUTTON = 0x100000;
// Every icon bit: warning, error, question, information, no icon, authentication.
inline constexpr long NQ_MESSAGE_ICON_MASK = 0xC0F00;
// Identifier of the "Do not ask again" check box.
inline constexpr int NQ_ID_DONT_ASK_AGAIN = 6000;

// The label with every "_" replaced by "&", the toolkit's mnemonic marker.
wxString fnMnemonicLabel(const wxString& label);

// A modal message dialog built in code: the icon the style names, the message wrapped to the
// screen, an optional "Do not ask again" box, an optional copy button, the standard buttons
// of the style with the caller's labels, and a Help button when a help section is given.
// Shown with the toolkit's ShowModal, which returns the identifier of the closing button
// (wxID_YES, wxID_NO, wxID_OK or wxID_CANCEL).
//
// Main thread only. The dialog lives on the caller's stack for one showing.
class NQMessageDialog : public wxMessageDialogBase
{
public:
    // Labels are translated already ("_" marks the mnemonic). `do_not_ask` (null: no box) is
    // the caller's flag: set false here and given the box's state when Yes, No or OK closes
    // the dialog; it must outlive the showing. `style`: the toolkit's message-box bits (buttons,
    // wxNO_DEFAULT, icons, wxCENTRE) plus NQ_MESSAGE_COPY_BUTTON. `help_section` above 0 adds a
    // Help button (so does wxHELP in the style) that opens that section; -1 or 0 for none.
    // `position` in screen pixels, wxDefaultPosition for the default.
    NQMessageDialog(wxWindow* parent, const wxString& message, const wxString& caption,
                    const wxString& affirmative_label, const wxString& negative_label,
                    const wxString& cancel_label, bool* do_not_ask, long style,
                    const wxPoint& position, std::int32_t help_section);

    // Where the screen type comes from (wxSystemSettings::GetScreenType by default); lets
    // tests build the layout of small screens. Returns the previous source.
    using ScreenTypeSource = wxSystemScreenType (*)();
    static ScreenTypeSource set_screen_type_source(ScreenTypeSource source);

private:
    void build(long style);
    void on_affirmative_or_negative(wxCommandEvent& event);
    void on_cancel(wxCommandEvent& event);
    void on_help(wxCommandEvent& event);
    void on_copy(wxCommandEvent& event);
    void on_char_hook(wxKeyEvent& event);
    void on_close(wxCloseEvent& event);

    bool* m_do_not_ask;
    std::int32_t m_help_section;
    wxString m_message_copy;

    wxDECLARE_CLASS(NQMessageDialog);
    wxDECLARE_EVENT_TABLE();
};

// Shows `message` modally in an NQMessageDialog. Without an icon bit the information icon is
// used; without a button bit (wxYES, wxOK, wxNO, wxCANCEL) wxOK is added. The buttons are
// labelled "_OK" (or "_Yes"), "_No" and "_Cancel", translated. (x, y) in screen pixels,
// (-1, -1) for the default. Returns wxYES (2), wxNO (8), wxOK (4), or wxCANCEL (16) for any
// other way of closing. Main thread only.
int fnMessageBox(const wxString& message, const wxString& caption, long style = wxOK,
                 wxWindow* parent = nullptr, int x = -1, int y = -1);
