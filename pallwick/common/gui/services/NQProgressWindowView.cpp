/*
 * Carries the progress interface's requests to wxWidgets: it makes the progress dialog through an
 * installed factory, pumps events, and shows messages, questions and prompts. Work from other
 * threads enters one process-wide queue guarded by a mutex, and the main thread drains it either
 * from the event loop or through run_posted_work. Window operations assert the main thread and
 * then delegate. Choosing with free text tries a resource dialog first and falls back to the
 * toolkit's prompts, with error 1004 for a cancelled answer.
 */
#include "pallwick/common/gui/services/NQProgressWindowView.h"

#include "pallwick/common/gui/services/NQMessageDialog.h"

#include <atomic>
#include <deque>
#include <mutex>
#include <wx/app.h>
#include <wx/choicdlg.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/textdlg.h>
#include <wx/thread.h>
#include <wx/utils.h>
#include <wx/xrc/xmlres.h>

namespace
{

// Atomic, so installing a factory on one thread while another reads the pointer is no data race.
std::atomic<NQProgressWindowView::DialogFactory> g_factory{nullptr};

std::mutex g_queue_lock;
std::deque<std::function<void()>> g_queue;
// Set by the first post after a drain and cleared by the next drain; posts in between only append
// to the queue.
bool g_wake_up_posted = false; // under g_queue_lock

// GTK takes window calls from the main thread only.
void assert_main_thread(const char* operation)
{
    wxASSERT_MSG(wxThread::IsMain(), wxString::Format("%s called off the main thread", operation));
}

} // namespace

// ---- Dispatcher --------------------------------------------------------------------------

void NQMainThreadDispatcher::post(std::function<void()> work)
{
    bool wake_up = false;
    {
        std::lock_guard<std::mutex> guard(g_queue_lock);
        g_queue.push_back(std::move(work));
        // Decided under the lock, so just one of several concurrent posters sees the flag unset.
        // Three posts before a drain ask for one wake-up, and that run_pending returns 3.
        wake_up = !g_wake_up_posted;
        g_wake_up_posted = true;
    }
    // Done after the lock is released, so the toolkit is not called while other posters are kept
    // waiting.
    if (wake_up && wxTheApp)
        wxTheApp->CallAfter([] { run_pending(); });
}

int NQMainThreadDispatcher::run_pending()
{
    assert_main_thread("NQMainThreadDispatcher::run_pending");
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> guard(g_queue_lock);
        // Taking the whole queue lets the work run without the lock, so a work item may itself
        // call post without deadlock; what it adds waits for the next batch. Clearing the flag in
        // the same locked section makes such a post ask for a new wake-up. If run_pending has
        // already emptied the queue, a later wake-up finds nothing and returns 0.
        batch.swap(g_queue);
        g_wake_up_posted = false;
    }
    int ran = 0;
    for (std::function<void()>& work : batch)
    {
        work();
        ++ran;
    }
    return ran;
}

// ---- View --------------------------------------------------------------------------------

NQProgressWindowView::DialogFactory NQProgressWindowView::set_dialog_factory(DialogFactory factory)
{
    return g_factory.exchange(factory);
}

INQProgressDialog* NQProgressWindowView::create_dialog(const wxString& title,
                                                       const wxString& message, std::int64_t range,
                                                       wxWindow* parent, int style)
{
    assert_main_thread("create_dialog");
    // Loaded once, so the null test and the call use the same pointer even if the factory is
    // exchanged in between.
    const DialogFactory factory = g_factory.load();
    return factory ? factory(title, message, int(range), parent, style) : nullptr;
}

void NQProgressWindowView::process_events()
{
    assert_main_thread("process_events");
    // True makes a nested call return quietly when a yield is already in progress, instead of
    // raising an assertion.
    if (wxTheApp)
        wxTheApp->Yield(true);
}

bool NQProgressWindowView::main_loop_running() const
{
    return wxTheApp && wxTheApp->IsMainLoopRunning();
}

void NQProgressWindowView::wait_for_user()
{
    assert_main_thread("wait_for_user");
    if (wxTheApp)
        wxTheApp->Yield(true);
    // The pause keeps a caller that polls in a loop from using a full processor core; it limits
    // the loop to about 50 turns a second.
    wxMilliSleep(20);
}

void NQProgressWindowView::sleep_ms(int milliseconds)
{
    wxMilliSleep(milliseconds);
}

void NQProgressWindowView::post_to_main_thread(std::function<void()> work)
{
    NQMainThreadDispatcher::post(std::move(work));
}

void NQProgressWindowView::run_posted_work()
{
    NQMainThreadDispatcher::run_pending();
}

int NQProgressWindowView::show_message_box(const wxString& text, const wxString& caption, int style,
                                           wxWindow* parent)
{
    assert_main_thread("show_message_box");
    return fnMessageBox(text, caption, style, parent, -1, -1);
}

void NQProgressWindowView::show_in_status_bar(const wxString& text, wxWindow* scope)
{
    assert_main_thread("show_in_status_bar");
    // Any window inside a frame will do as scope. A null scope, a top-level window that is not a
    // frame, or a frame without a status bar drops the text silently.
    wxWindow* const top = scope ? wxGetTopLevelParent(scope) : nullptr;
    auto* const frame = wxDynamicCast(top, wxFrame);
    if (!frame)
        return;
    if (wxStatusBar* const bar = frame->GetStatusBar())
        bar->SetStatusText(text, 0);
}

ZubError NQProgressWindowView::ask_question(const wxString& text, const wxString& caption,
                                            const STriStateQuestionAnswers& answers,
                                            ZubTriState default_answer, ZubTriState& answer,
                                            std::int32_t help_section, bool* remember, long style,
                                            wxWindow* parent)
{
    assert_main_thread("ask_question");
    return SNQUserSettings::ask_question(text, caption, answers, default_answer, answer,
                                         help_section, remember, style, parent, -1, -1);
}

wxString NQProgressWindowView::get_text_from_user(const wxString& message, const wxString& caption,
                                                  const wxString& default_value, wxWindow* parent)
{
    assert_main_thread("get_text_from_user");
    return wxGetTextFromUser(message, caption, default_value, parent, wxDefaultCoord,
                             wxDefaultCoord, true);
}

ZubError NQProgressWindowView::ask_choice_with_text(const wxString& message,
                                                    const wxArrayString& choices,
                                                    const wxString& caption, int initial_selection,
                                                    wxString& text, wxWindow* parent)
{
    assert_main_thread("ask_choice_with_text");
    wxXmlResource* const resources = wxXmlResource::Get();
    // Left uncreated here, because LoadDialog builds the window into it. Being on the stack, it is
    // destroyed on every return path.
    wxDialog dialog;
    // Asked first, so that a missing resource is not reported as an error.
    if (resources->GetResourceNode(choice_resource) &&
        resources->LoadDialog(&dialog, parent, choice_resource))
    {
        auto* const prompt = wxDynamicCast(dialog.FindWindow(XRCID("ID_PROMPT")), wxStaticText);
        auto* const value = wxDynamicCast(dialog.FindWindow(XRCID("ID_VALUE")), wxComboBox);
        // Both controls are required. If either is missing, the loaded dialog is never shown and
        // control falls through to the toolkit's prompts below.
        if (prompt && value)
        {
            dialog.SetTitle(caption);
            prompt->SetLabel(message);
            if (!choices.IsEmpty())
            {
                value->Set(choices);
                // With three choices, 0 to 2 are accepted; a negative or larger index selects
                // nothing here. The sign is tested before the cast, which would turn -1 into a
                // huge number.
                if (initial_selection >= 0 && std::size_t(initial_selection) < choices.size())
                    value->SetSelection(initial_selection);
            }
            dialog.Fit();
            dialog.Layout();
            if (dialog.ShowModal() == wxID_CANCEL)
            {
                ZubError::clear_thread_description();
                return ZubError(1004);
            }
            // Reads the box's text, not its selection, so a typed answer that matches no choice is
            // returned too. On Cancel `text` keeps the caller's value.
            text = value->GetValue();
            return ZubError();
        }
    }
    if (choices.IsEmpty())
    {
        // Nothing to pick from: typing is the only answer.
        const wxString typed =
            wxGetTextFromUser(message, caption, text, parent, wxDefaultCoord, wxDefaultCoord, true);
        // The toolkit returns an empty string both for Cancel and for an empty entry, so the two
        // cannot be told apart and both count as cancelled.
        if (typed.empty())
        {
            ZubError::clear_thread_description();
            return ZubError(1004);
        }
        text = typed;
        return ZubError();
    }
    const int index = get_single_choice_index(message, caption, choices, parent);
    // Cancel yields -1, which must be caught before the index is cast and used on `choices`.
    if (index < 0)
    {
        ZubError::clear_thread_description();
        return ZubError(1004);
    }
    text = choices[std::size_t(index)];
    return ZubError();
}

int NQProgressWindowView::get_single_choice_index(const wxString& message, const wxString& caption,
                                                  const wxArrayString& choices, wxWindow* parent)
{
    assert_main_thread("get_single_choice_index");
    // The list is 200 by 150 pixels, centred, with the first choice preselected.
    return wxGetSingleChoiceIndex(message, caption, choices, parent, wxDefaultCoord, wxDefaultCoord,
                                  true, 200, 150, 0);
}
