// Answering the message dialog in tests: steps queued with CallAfter before ShowModal run on
// the dialog's own modal loop, an art provider records which icons are asked for, and the
// toolkit's assertions are collected instead of shown.
#pragma once

#include "pallwick/common/gui/services/NQHelpSection.h"
#include "pallwick/common/gui/services/NQMessageDialog.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>
#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/toplevel.h>

namespace dialog_test
{
using Step = std::function<void(NQMessageDialog&)>;

// The modal NQMessageDialog being shown, or null.
inline NQMessageDialog* modal_dialog()
{
    for (wxWindow* window : wxTopLevelWindows)
    {
        auto* dialog = wxDynamicCast(window, NQMessageDialog);
        if (dialog && dialog->IsModal())
            return dialog;
    }
    return nullptr;
}

// Counts the scripts queued so far: a later step of an older script never touches a dialog,
// even one that took its predecessor's address.
inline std::uint64_t script_generation = 0;

struct Script
{
    std::vector<Step> steps;
    std::uint64_t generation = 0;
    NQMessageDialog* dialog = nullptr; // the dialog the first step found
    // The first step waits this long for its dialog: a worker thread may ask late on a
    // loaded machine, and a dialog nobody answers would hang the test.
    std::chrono::steady_clock::time_point give_up =
        std::chrono::steady_clock::now() + std::chrono::seconds(30);
};

inline void schedule_step(std::shared_ptr<Script> script, std::size_t index, int tries)
{
    wxTheApp->CallAfter(
        [script, index, tries]
        {
            NQMessageDialog* dialog = modal_dialog();
            if (index == 0 && dialog == nullptr)
            {
                // The first step may come before the loop shows the dialog.
                if (std::chrono::steady_clock::now() < script->give_up)
                    schedule_step(script, index, tries + 1);
                else
                    ADD_FAILURE() << "no dialog to answer";
                return;
            }
            if (index == 0)
                script->dialog = dialog;
            else if (dialog == nullptr || dialog != script->dialog ||
                     script->generation != script_generation)
                return; // its dialog has closed
            if (index == script->steps.size())
            {
                // The steps left the dialog open: end it rather than hang the test.
                ADD_FAILURE() << "the dialog is still open after its last step";
                dialog->EndModal(wxID_ABORT);
                return;
            }
            script->steps[index](*dialog);
            schedule_step(script, index + 1, 0);
        });
}

// Queues `steps`, each run on a later pass of the modal loop of the dialog shown next. Steps
// left over by an earlier script find their dialog gone.
inline void answer_with(std::vector<Step> steps)
{
    auto script = std::make_shared<Script>();
    script->steps = std::move(steps);
    // No pending events run here: a worker's question already posted would show its dialog
    // before the first step is queued, and nobody would answer it. Stale later steps of
    // older scripts are stopped by the generation instead.
    script->generation = ++script_generation;
    schedule_step(script, 0, 0);
}

inline wxButton* button(NQMessageDialog& dialog, int id)
{
    return wxDynamicCast(dialog.FindWindow(id), wxButton);
}

// Sends the button command `id`, from the button when the dialog has it.
inline void press(NQMessageDialog& dialog, int id)
{
    wxCommandEvent event(wxEVT_BUTTON, id);
    wxWindow* source = dialog.FindWindow(id);
    event.SetEventObject(source ? source : &dialog);
    (source ? source : &dialog)->GetEventHandler()->ProcessEvent(event);
}

inline Step pressing(int id)
{
    return [id](NQMessageDialog& dialog) { press(dialog, id); };
}

// The help sections the help hook was asked for, through `record_help`.
inline std::vector<std::int32_t> help_calls;
inline bool record_help(std::int32_t section)
{
    help_calls.push_back(section);
    return true;
}

// Records every bitmap request as "id client" and answers with a small bitmap.
class RecordingArtProvider : public wxArtProvider
{
public:
    std::vector<std::string> requests;

protected:
    wxBitmap CreateBitmap(const wxArtID& id, const wxArtClient& client, const wxSize&) override
    {
        requests.push_back((id + " " + client).ToStdString());
        return wxBitmap(16, 16);
    }
};

// Pushes the recording art provider, collects assertions, and drains queued steps at the end.
class DialogTest : public testing::Test
{
protected:
    void SetUp() override
    {
        art = new RecordingArtProvider;
        wxArtProvider::Push(art);
        assertions().clear();
        previous_handler = wxSetAssertHandler(&record_assertion);
    }

    void TearDown() override
    {
        wxTheApp->ProcessPendingEvents();
        wxSetAssertHandler(previous_handler);
        wxArtProvider::Delete(art);
        NQMessageDialog::set_screen_type_source(nullptr);
    }

    static std::vector<std::string>& assertions()
    {
        static std::vector<std::string> list;
        return list;
    }

    static void record_assertion(const wxString&, int, const wxString&, const wxString&,
                                 const wxString& message)
    {
        assertions().push_back(message.ToStdString());
    }

    bool requested(const wxArtID& id, const wxArtClient& client) const
    {
        const std::string wanted = (id + " " + client).ToStdString();
        for (const std::string& request : art->requests)
            if (request == wanted)
                return true;
        return false;
    }

    RecordingArtProvider* art = nullptr;
    wxAssertHandler_t previous_handler = nullptr;
};
} // namespace dialog_test
