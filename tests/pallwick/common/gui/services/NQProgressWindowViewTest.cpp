// The progress user interface over real windows: a stand-in progress dialog, the message
// box, the status line, the question box, the text-entry, resource and single-choice dialogs,
// and a worker's question answered on the main thread. Runs under xvfb-run.
#include "pallwick/common/gui/services/NQProgressWindowView.h"

#include "Zub/zublib/core/ZubThreadData.h"
#include "Zub/zublib/core/ZubWatched.h"
#include "tests/pallwick/common/gui/services/DialogTestSupport.h"
#include "tests/pallwick/common/src/services/NQUserInterfaceFakes.h"

#include <chrono>
#include <atomic>
#include <cstdio>
#include <thread>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choicdlg.h>
#include <wx/combobox.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/listbox.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/textdlg.h>
#include <wx/xrc/xmlres.h>

using namespace dialog_test;

namespace
{

std::atomic<std::int64_t> g_now{0};
std::int64_t fake_clock()
{
    return g_now.load();
}

// Stands in for the progress dialog widget: a message, a gauge and a Cancel button.
class StandInProgressDialog : public wxDialog,
                              public ZubWatchableForwarder<ZubWatchable>,
                              public INQProgressDialog
{
public:
    StandInProgressDialog(const wxString& title, const wxString& message, int range,
                          wxWindow* parent, int style)
        : wxDialog(parent, wxID_ANY, title), style(style)
    {
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        text = new wxStaticText(this, wxID_ANY, message);
        gauge = new wxGauge(this, wxID_ANY, range);
        sizer->Add(text);
        sizer->Add(gauge, 0, wxEXPAND);
        sizer->Add(new wxButton(this, wxID_CANCEL));
        SetSizerAndFit(sizer);
        Bind(
            wxEVT_BUTTON, [this](wxCommandEvent&) { stop = true; }, wxID_CANCEL);
        Show();
        ++live;
    }
    ~StandInProgressDialog() override
    {
        kill_watchable();
        --live;
    }

    static INQProgressDialog* make(const wxString& title, const wxString& message, int range,
                                   wxWindow* parent, int style)
    {
        last = new StandInProgressDialog(title, message, range, parent, style);
        return last;
    }

    ZubWatchable* get_watchable() override { return this; }
    bool update(std::int64_t value, const wxString& message) override
    {
        gauge->SetValue(int(value));
        if (!message.empty())
            text->SetLabel(message);
        return stop;
    }
    void set_range(std::int64_t maximum) override { gauge->SetRange(int(maximum)); }
    int get_style() const override { return style; }
    void add_style(int bits) override { style |= bits; }
    void set_label(const wxString& label) override { SetLabel(label); }
    bool is_shown() const override { return IsShown(); }
    void destroy() override { Destroy(); }
    bool can_close_at_once() const override { return true; }
    bool get_auto_close() const override { return false; }
    void set_auto_close(bool) override {}
    bool flush_into_log_view(NQUILog&) override { return false; }

    wxStaticText* text;
    wxGauge* gauge;
    int style;
    bool stop = false;
    static inline StandInProgressDialog* last = nullptr;
    static inline int live = 0;
};

// Runs `step` on the modal dialog of type T shown next (retrying while none is up, for at
// most 30 s: a dialog nobody answers would hang the test).
template <class T>
void on_modal(std::function<void(T&)> step,
              std::chrono::steady_clock::time_point give_up =
                  std::chrono::steady_clock::now() + std::chrono::seconds(30))
{
    wxTheApp->CallAfter(
        [step, give_up]
        {
            for (wxWindow* window : wxTopLevelWindows)
                if (auto* dialog = wxDynamicCast(window, T); dialog && dialog->IsModal())
                {
                    step(*dialog);
                    return;
                }
            if (std::chrono::steady_clock::now() < give_up)
                on_modal<T>(step, give_up);
            else
                ADD_FAILURE() << "no modal dialog to answer";
        });
}

void click(wxWindow& dialog, int id)
{
    wxCommandEvent event(wxEVT_BUTTON, id);
    wxWindow* source = dialog.FindWindow(id);
    event.SetEventObject(source ? source : &dialog);
    (source ? source : &dialog)->GetEventHandler()->ProcessEvent(event);
}

const char* const choice_xrc = R"(<?xml version="1.0" encoding="UTF-8"?>
<resource xmlns="http://www.wxwidgets.org/wxxrc" version="2.5.3.0">
  <object class="wxDialog" name="fnPromptTextInComboDialog">
    <title>placeholder</title>
    <object class="wxBoxSizer">
      <orient>wxVERTICAL</orient>
      <object class="sizeritem"><object class="wxStaticText" name="ID_PROMPT"><label>-</label></object></object>
      <object class="sizeritem"><object class="wxComboBox" name="ID_VALUE"><style>wxCB_DROPDOWN</style></object></object>
      <object class="sizeritem"><object class="wxStdDialogButtonSizer">
        <object class="button"><object class="wxButton" name="wxID_OK"><label>OK</label></object></object>
        <object class="button"><object class="wxButton" name="wxID_CANCEL"><label>Cancel</label></object></object>
      </object></object>
    </object>
  </object>
</resource>
)";

class ProgressWindowTest : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        g_now = 50'000'000;
        previous_clock = NQUserInterface::set_clock(&fake_clock);
        previous_factory = NQProgressWindowView::set_dialog_factory(&StandInProgressDialog::make);
        frame = new wxFrame(nullptr, wxID_ANY, "Main");
        panel = new wxPanel(frame);
        ui = std::make_unique<NQAttachedProgressUserInterface>(
            std::make_unique<NQProgressWindowView>(), panel);
    }
    void TearDown() override
    {
        ui.reset();
        frame->Destroy();
        settle();
        NQProgressWindowView::set_dialog_factory(previous_factory);
        NQUserInterface::set_clock(previous_clock);
        DialogTest::TearDown();
    }
    // Lets deferred deletions and queued events run.
    static void settle()
    {
        for (int i = 0; i < 3; ++i)
        {
            wxTheApp->ProcessPendingEvents();
            wxTheApp->ProcessIdle();
        }
    }

    vindle_test::ScopedActiveTarget target_guard{nullptr};
    NQUserInterface::ClockFunction previous_clock = nullptr;
    NQProgressWindowView::DialogFactory previous_factory = nullptr;
    wxFrame* frame = nullptr;
    wxPanel* panel = nullptr;
    std::unique_ptr<NQAttachedProgressUserInterface> ui;
};

} // namespace

TEST_F(ProgressWindowTest, ZoneShowsPacesCancelsAndClosesTheDialog)
{
    ui->enter_progress_zone(0);
    EXPECT_EQ(StandInProgressDialog::live, 0);
    g_now += 1001;
    EXPECT_TRUE(ui->yield());
    ASSERT_EQ(StandInProgressDialog::live, 1);
    StandInProgressDialog* dialog = StandInProgressDialog::last;
    EXPECT_EQ(ui->get_progress_dialog(), dialog);
    EXPECT_TRUE(dialog->IsShown());
    EXPECT_EQ(dialog->GetTitle(), "Work in progress");
    EXPECT_EQ(dialog->text->GetLabel(), "Working...");
    EXPECT_EQ(dialog->GetParent(), panel);
    EXPECT_EQ(dialog->style, 0xb);

    ui->setup_progress(0, 1000);
    ui->report_progress(0, 250);
    EXPECT_EQ(dialog->gauge->GetValue(), 1); // nothing redrawn before the next refresh
    g_now += 201;
    EXPECT_TRUE(ui->yield());
    EXPECT_EQ(dialog->gauge->GetRange(), 1000);
    EXPECT_EQ(dialog->gauge->GetValue(), 250);
    EXPECT_EQ(dialog->style, 0x5b);
    ui->report_current_work(ZubDescStr("file.txt"));
    EXPECT_EQ(dialog->text->GetLabel(), "file.txt");

    click(*dialog, wxID_CANCEL);
    g_now += 201;
    EXPECT_FALSE(ui->yield());
    EXPECT_FALSE(ui->yield());
    ui->leave_progress_zone();
    EXPECT_EQ(ui->get_progress_dialog(), nullptr);
    settle();
    EXPECT_EQ(StandInProgressDialog::live, 0);
    EXPECT_TRUE(assertions().empty());

    // A dialog the user destroys is made again at the next due yield.
    ui->enter_progress_zone(1);
    ASSERT_EQ(StandInProgressDialog::live, 1);
    EXPECT_EQ(StandInProgressDialog::last->style, 0xd5b);
    StandInProgressDialog::last->Destroy();
    settle();
    EXPECT_EQ(ui->get_progress_dialog(), nullptr);
    g_now += 1001;
    EXPECT_TRUE(ui->yield());
    EXPECT_EQ(StandInProgressDialog::live, 1);
    ui->leave_progress_zone();
    settle();
    EXPECT_EQ(StandInProgressDialog::live, 0);
}

TEST_F(ProgressWindowTest, WindowCallsOffTheMainThreadAssert)
{
    NQProgressWindowView view;
    std::thread worker([&] { view.process_events(); });
    worker.join();
    ASSERT_EQ(assertions().size(), 1u);
    EXPECT_NE(assertions()[0].find("off the main thread"), std::string::npos);
    assertions().clear();
}

TEST_F(ProgressWindowTest, MessageShowsTheBoxOrTheStatusLine)
{
    answer_with({[](NQMessageDialog& dialog)
                 {
                     EXPECT_EQ(dialog.GetTitle(), "Caption");
                     press(dialog, wxID_NO);
                 }});
    EXPECT_EQ(ui->message("Replace?", "Caption", wxYES_NO | wxICON_QUESTION, false), wxNO);

    frame->CreateStatusBar(2);
    EXPECT_EQ(ui->message("In the status line", "Caption", 0x40000000 | wxOK, false), 16);
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(0), "In the status line");

    // A frame without a status bar shows nothing.
    auto* bare = new wxFrame(nullptr, wxID_ANY, "Bare");
    auto* inner = new wxPanel(bare);
    NQAttachedProgressUserInterface other(std::make_unique<NQProgressWindowView>(), inner);
    EXPECT_EQ(other.message("Lost", "Caption", 0x40000000, false), 16);
    EXPECT_EQ(bare->GetStatusBar(), nullptr);
    bare->Destroy();
}

TEST_F(ProgressWindowTest, AskQuestionUsesTheQuestionBox)
{
    answer_with({[](NQMessageDialog& dialog)
                 {
                     EXPECT_EQ(dialog.GetTitle(), "Nordtafel");
                     EXPECT_TRUE(dialog.IsModal());
                     press(dialog, wxID_NO);
                 }});
    ZubTriState answer = 2;
    bool remember = false;
    EXPECT_EQ(int(ui->ask_question(ZubDescStr("Keep it?"), STriStateQuestionAnswers::no_yes, 1,
                                   &remember, answer, 0)),
              0);
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(ui->get_no_progress_depth(), 0);
}

TEST_F(ProgressWindowTest, PromptText)
{
    on_modal<wxTextEntryDialog>(
        [](wxTextEntryDialog& dialog)
        {
            EXPECT_EQ(dialog.GetTitle(), "Input text");
            EXPECT_EQ(dialog.GetValue(), "start");
            dialog.SetValue("abc");
            click(dialog, wxID_OK);
        });
    ZubDescStr value;
    EXPECT_TRUE(ui->prompt_text(ZubDescStr("Name:"), value, ZubDescStr(), ZubDescStr("start")));
    EXPECT_EQ(value.to_wx(), "abc");

    for (int id : {wxID_CANCEL, wxID_OK})
    {
        on_modal<wxTextEntryDialog>(
            [id](wxTextEntryDialog& dialog)
            {
                dialog.SetValue("");
                click(dialog, id);
            });
        value = ZubDescStr("old");
        EXPECT_FALSE(ui->prompt_text(ZubDescStr("Name:"), value, ZubDescStr("Own"), ZubDescStr()))
            << id;
        EXPECT_TRUE(value.is_empty()) << id;
    }
}

TEST_F(ProgressWindowTest, AskChoiceForms)
{
    const wxString path = wxFileName::CreateTempFileName("prog65-xrc") + ".xrc";
    {
        FILE* file = std::fopen(path.utf8_str(), "w");
        ASSERT_NE(file, nullptr);
        std::fputs(choice_xrc, file);
        std::fclose(file);
    }
    wxXmlResource::Get()->InitAllHandlers();
    ASSERT_TRUE(wxXmlResource::Get()->Load(path));

    wxArrayString choices;
    for (const char* item : {"alpha", "beta", "gamma"})
        choices.Add(item);
    int selection = 7;
    ZubDescStr text("before");

    // The resource dialog: prompt, filled combo box, typed text.
    on_modal<wxDialog>(
        [](wxDialog& dialog)
        {
            EXPECT_EQ(dialog.GetTitle(), "Pick one");
            auto* prompt = wxDynamicCast(dialog.FindWindow(XRCID("ID_PROMPT")), wxStaticText);
            auto* value = wxDynamicCast(dialog.FindWindow(XRCID("ID_VALUE")), wxComboBox);
            ASSERT_TRUE(prompt && value);
            EXPECT_EQ(prompt->GetLabel(), "Which one?");
            EXPECT_EQ(value->GetCount(), 3u);
            EXPECT_EQ(value->GetSelection(), 1);
            value->SetValue("delta");
            dialog.EndModal(wxID_OK);
        });
    EXPECT_EQ(int(ui->ask_choice(ZubDescStr("Which one?"), choices, selection,
                                 ZubDescStr("Pick one"), 1, &text)),
              0);
    EXPECT_EQ(text.to_wx(), "delta");
    EXPECT_EQ(selection, 7);

    on_modal<wxDialog>([](wxDialog& dialog) { dialog.EndModal(wxID_CANCEL); });
    EXPECT_EQ(int(ui->ask_choice(ZubDescStr("Which one?"), choices, selection,
                                 ZubDescStr("Pick one"), 1, &text)),
              1004);
    EXPECT_EQ(text.to_wx(), "delta");

    // Without a text: the single-choice dialog, first item selected.
    auto choose_third = [](wxSingleChoiceDialog& dialog)
    {
        wxListBox* list = nullptr;
        for (wxWindow* child : dialog.GetChildren())
            if (!list)
                list = wxDynamicCast(child, wxListBox);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->GetSelection(), 0);
        list->SetSelection(2);
        click(dialog, wxID_OK);
    };
    on_modal<wxSingleChoiceDialog>(choose_third);
    EXPECT_EQ(int(ui->ask_choice(ZubDescStr("Which one?"), choices, selection,
                                 ZubDescStr("Pick one"), 1, nullptr)),
              0);
    EXPECT_EQ(selection, 2);
    on_modal<wxSingleChoiceDialog>([](wxSingleChoiceDialog& dialog)
                                   { click(dialog, wxID_CANCEL); });
    EXPECT_EQ(int(ui->ask_choice(ZubDescStr("Which one?"), choices, selection,
                                 ZubDescStr("Pick one"), 1, nullptr)),
              1004);

    // Without the resource: the single-choice form, the item's text into the text.
    ASSERT_TRUE(wxXmlResource::Get()->Unload(path));
    on_modal<wxSingleChoiceDialog>(choose_third);
    selection = 7;
    EXPECT_EQ(int(ui->ask_choice(ZubDescStr("Which one?"), choices, selection,
                                 ZubDescStr("Pick one"), 1, &text)),
              0);
    EXPECT_EQ(text.to_wx(), "gamma");
    on_modal<wxSingleChoiceDialog>([](wxSingleChoiceDialog& dialog)
                                   { click(dialog, wxID_CANCEL); });
    EXPECT_EQ(int(ui->ask_choice(ZubDescStr("Which one?"), choices, selection,
                                 ZubDescStr("Pick one"), 1, &text)),
              1004);
    EXPECT_EQ(text.to_wx(), "gamma");
    wxRemoveFile(path);
    EXPECT_EQ(ui->get_no_progress_depth(), 0);
}

TEST_F(ProgressWindowTest, WorkerQuestionIsAnsweredOnTheMainThread)
{
    std::atomic<bool> done{false};
    ZubTriState answer = 2;
    bool remember = false;
    ZubError result(1099);
    std::thread worker(
        [&]
        {
            ui->setup_progress(0, 10);
            ui->report_current_work(ZubDescStr("checking"));
            result = ui->ask_question(ZubDescStr("Overwrite?"), STriStateQuestionAnswers::no_yes, 0,
                                      &remember, answer, 0);
            zub_release_thread_data();
            done = true;
        });
    answer_with({[](NQMessageDialog& dialog)
                 {
                     EXPECT_TRUE(wxThread::IsMain());
                     wxCheckBox* box =
                         wxDynamicCast(dialog.FindWindow(NQ_ID_DONT_ASK_AGAIN), wxCheckBox);
                     if (box)
                         box->SetValue(true);
                     press(dialog, wxID_YES);
                 }});
    auto is_set = [](void* flag) { return static_cast<std::atomic<bool>*>(flag)->load(); };
    EXPECT_TRUE(ui->vrb_wait_until(is_set, &done, -1));
    worker.join();
    EXPECT_EQ(int(result), 0);
    EXPECT_EQ(answer, 1);
    EXPECT_TRUE(remember);
    EXPECT_TRUE(assertions().empty());
}
