// ZPVindleInertProgressView: the progress view of the console run host, where no window can
// exist: it makes no dialog and shows nothing.
#pragma once

#include "pallwick/common/src/services/NQProgressUserInterface.h"

#include <functional>
#include <mutex>
#include <vector>

// Every question gets its default, every message counts as not shown (16), posted work runs
// when the main thread asks for it.
class ZPVindleInertProgressView : public INQProgressView
{
public:
    INQProgressDialog* create_dialog(const wxString&, const wxString&, std::int64_t, wxWindow*,
                                     int) override
    {
        return nullptr;
    }
    void process_events() override {}
    bool main_loop_running() const override { return false; }
    void wait_for_user() override {}
    void sleep_ms(int milliseconds) override;
    void post_to_main_thread(std::function<void()> work) override;
    void run_posted_work() override;
    int show_message_box(const wxString&, const wxString&, int, wxWindow*) override { return 16; }
    void show_in_status_bar(const wxString&, wxWindow*) override {}
    ZubError ask_question(const wxString&, const wxString&, const STriStateQuestionAnswers&,
                          ZubTriState default_answer, ZubTriState& answer, std::int32_t, bool*,
                          long, wxWindow*) override
    {
        answer = default_answer;
        return 0;
    }
    wxString get_text_from_user(const wxString&, const wxString&, const wxString&, wxWindow*) override
    {
        return wxString();
    }
    ZubError ask_choice_with_text(const wxString&, const wxArrayString&, const wxString&, int,
                                  wxString&, wxWindow*) override
    {
        return 1004;
    }
    int get_single_choice_index(const wxString&, const wxString&, const wxArrayString&,
                                wxWindow*) override
    {
        return -1;
    }

private:
    std::mutex m_lock;
    std::vector<std::function<void()>> m_posted;
};
