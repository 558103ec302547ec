// CPU time against wall time while the progress user interface waits: `vrb_wait_until` for
// 2 s inside a zone. A busy loop shows a ratio near 1; the 1 ms sleeps keep it far below.
#include "pallwick/common/src/services/NQProgressUserInterface.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <sys/resource.h>
#include <thread>

namespace
{

// A view without windows that really sleeps.
class SleepingView : public INQProgressView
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
    // The one method with a real effect: it blocks the calling thread, so wall time passes with
    // hardly any CPU time. If it returned at once, a loop pacing itself with it would spin and the
    // ratio would rise.
    void sleep_ms(int milliseconds) override
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }
    // Drops the function, so nothing that is waited for here may depend on posted work.
    void post_to_main_thread(std::function<void()>) override {}
    void run_posted_work() override {}
    int show_message_box(const wxString&, const wxString&, int, wxWindow*) override { return 16; }
    void show_in_status_bar(const wxString&, wxWindow*) override {}
    ZubError ask_question(const wxString&, const wxString&, const STriStateQuestionAnswers&,
                          ZubTriState, ZubTriState&, std::int32_t, bool*, long, wxWindow*) override
    {
        return ZubError();
    }
    wxString get_text_from_user(const wxString&, const wxString&, const wxString&,
                                wxWindow*) override
    {
        return wxString();
    }
    ZubError ask_choice_with_text(const wxString&, const wxArrayString&, const wxString&, int,
                                  wxString&, wxWindow*) override
    {
        return ZubError(1004);
    }
    int get_single_choice_index(const wxString&, const wxString&, const wxArrayString&,
                                wxWindow*) override
    {
        return -1;
    }
};

class WaitingUI : public NQProgressUserInterface
{
public:
    WaitingUI() : NQProgressUserInterface(std::make_unique<SleepingView>()) {}
    wxWindow* ui_get_scope() const override { return nullptr; }
};

// User plus system time of the whole process, all threads included, in seconds: 1 s + 250,000 µs
// of user time and 500,000 µs of system time give 1.75.
double cpu_seconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void BM_WaitUntilCpuRatio(benchmark::State& state)
{
    WaitingUI ui;
    // Logging is silenced for the measurement. The old target is kept because it has to be put
    // back at the end.
    wxLog* const previous = wxLog::SetActiveTarget(nullptr);
    // Entered once around the loop and paired with leave_progress_zone below, while ui still
    // exists.
    ui.enter_progress_zone(0);
    for (auto _ : state)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        const double cpu_before = cpu_seconds();
        const auto wall_before = std::chrono::steady_clock::now();
        // Captures nothing; the deadline arrives through the untyped pointer, so what is passed
        // must be a steady_clock time_point.
        auto reached = [](void* data)
        {
            return std::chrono::steady_clock::now() >=
                   *static_cast<std::chrono::steady_clock::time_point*>(data);
        };
        // deadline is const, and a pointer to const does not convert to void*, hence this copy. It
        // has to live until the wait returns.
        auto deadline_copy = deadline;
        benchmark::DoNotOptimize(ui.vrb_wait_until(reached, &deadline_copy, -1));
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_before).count();
        // Assigned, not summed, so it holds the last pass, which is the single one requested
        // below. For example, 20 ms of CPU over a 2 s wait gives 0.01.
        state.counters["cpu_per_wall"] = (cpu_seconds() - cpu_before) / wall;
    }
    ui.leave_progress_zone();
    // Restores the earlier target and frees the one active in between; deleting null does nothing.
    delete wxLog::SetActiveTarget(previous);
}
BENCHMARK(BM_WaitUntilCpuRatio)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
