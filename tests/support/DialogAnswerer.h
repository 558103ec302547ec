// Answering the modal dialogs of a GUI test: a modal-dialog hook that lets the test read each
// dialog once its loop runs, then ends it; and what a test reads of a dialog.
#pragma once

#include <functional>
#include <string>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/modalhook.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace vindle_test
{
// The labels and text-field values below `window`, in child order, each after a "|" (UTF-8).
inline std::string dialog_texts(wxWindow* window)
{
    std::string texts;
    for (wxWindow* child : window->GetChildren())
    {
        if (auto* text = wxDynamicCast(child, wxTextCtrl))
            texts += "|" + text->GetValue().utf8_string();
        else if (auto* label = wxDynamicCast(child, wxStaticText))
            texts += "|" + label->GetLabel().utf8_string();
        texts += dialog_texts(child);
    }
    return texts;
}

// Clears every check box below `window`.
inline void untick_check_boxes(wxWindow* window)
{
    for (wxWindow* child : window->GetChildren())
    {
        if (auto* box = wxDynamicCast(child, wxCheckBox))
            box->SetValue(false);
        untick_check_boxes(child);
    }
}

// Registered while it lives: every modal dialog is given to `read` once its own loop runs,
// then ended with `answer`. Main thread.
class DialogAnswerer : public wxModalDialogHook
{
public:
    explicit DialogAnswerer(std::function<void(wxDialog&)> read, int answer = wxID_CANCEL)
        : m_read(std::move(read)), m_answer(answer)
    {
        Register();
    }
    ~DialogAnswerer() override { Unregister(); }

protected:
    int Enter(wxDialog* dialog) override
    {
        dialog->CallAfter(
            [this, dialog]
            {
                m_read(*dialog);
                dialog->EndModal(m_answer);
            });
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}

private:
    std::function<void(wxDialog&)> m_read;
    int m_answer;
};
} // namespace vindle_test
