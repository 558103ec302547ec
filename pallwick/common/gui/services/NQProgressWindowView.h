// NQProgressWindowView: the progress user interface's view over the real toolkit: the
// progress dialog (made by an installed factory), event processing, the main-thread
// dispatcher, and the GUI forms of messages, questions, prompts and choices.
#pragma once

#include "pallwick/common/src/services/NQProgressUserInterface.h"

#include <functional>

// Runs work handed in by any thread on the main thread: queued under a lock and run from the
// main thread's event loop (one wake-up posted per batch) or by `run_pending` wherever the
// main thread waits. Process-wide.
class NQMainThreadDispatcher
{
public:
    // Queues `work`; any thread. Without an application object no wake-up is posted and the
    // work waits for `run_pending`.
    static void post(std::function<void()> work);
    // Runs everything queued so far, in order; main thread only. The number run.
    static int run_pending();
};

// Window calls are made on the main thread only: every operation but `post_to_main_thread`,
// `run_posted_work` (main thread too, checked) and `sleep_ms` asserts it.
class NQProgressWindowView : public INQProgressView
{
public:
    // Makes the progress dialog; installed by the progress dialog widget, replaced in tests.
    // Range in dialog units (fits 31 bits).
    using DialogFactory = INQProgressDialog* (*)(const wxString& title, const wxString& message,
                                                 int range, wxWindow* parent, int style);
    // Installs the factory (null: no dialog is made); returns the previous one.
    static DialogFactory set_dialog_factory(DialogFactory factory);

    // The resource of the choice dialog that accepts a typed answer: a dialog named
    // "fnPromptTextInComboDialog" with a static text "ID_PROMPT" and a combo box "ID_VALUE".
    static constexpr const char* choice_resource = "fnPromptTextInComboDialog";

    INQProgressDialog* create_dialog(const wxString& title, const wxString& message,
                                     std::int64_t range, wxWindow* parent, int style) override;
    void process_events() override;
    bool main_loop_running() const override;
    void wait_for_user() override;
    void sleep_ms(int milliseconds) override;
    void post_to_main_thread(std::function<void()> work) override;
    void run_posted_work() override;

    int show_message_box(const wxString& text, const wxString& caption, int style,
                         wxWindow* parent) override;
    void show_in_status_bar(const wxString& text, wxWindow* scope) override;
    ZubError ask_question(const wxString& text, const wxString& caption,
                          const STriStateQuestionAnswers& answers, ZubTriState default_answer,
                          ZubTriState& answer, std::int32_t help_section, bool* remember,
                          long style, wxWindow* parent) override;
    wxString get_text_from_user(const wxString& message, const wxString& caption,
                                const wxString& default_value, wxWindow* parent) override;
    // The resource dialog; when it or one of its controls is missing, the single-choice
    // dialog, the chosen item's text going into `text` (with no choices, the text-entry
    // dialog, Cancel or an empty entry giving 1004).
    ZubError ask_choice_with_text(const wxString& message, const wxArrayString& choices,
                                  const wxString& caption, int initial_selection, wxString& text,
                                  wxWindow* parent) override;
    int get_single_choice_index(const wxString& message, const wxString& caption,
                                const wxArrayString& choices, wxWindow* parent) override;
};
