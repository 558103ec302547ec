// Cost per event of the script windows' event filter, which sees every event of the program:
// with both watches off, and with both on (a registered window, an `on_unknown_shown`
// function). Needs a display: run under `xvfb-run -a`.
#include "pallwick/common/gui/scriptwindows/ZubJavaScriptWindows.h"

#include "Zub/zublib/script/ZubInterpretObject.h"

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/panel.h>

#include <memory>
#include <vector>

namespace
{
// Events per pass. With a million of them, a pass of 1 ms means 1 ns per event.
constexpr int kEvents = 1000000;

// A mix of what the program's loop carries: commands, idles, shows of child windows
// and destroys of windows no script asked for.
struct SEvents
{
    // Makes 250 rounds of four events, 1,000 in all. The shows and destroys name child, which is
    // not the window registered below, so they stand for windows unknown to the scripts. The
    // events are merely built: no window is really shown or destroyed.
    explicit SEvents(wxWindow* child)
    {
        for (int i = 0; i < 250; ++i)
        {
            events.push_back(std::make_unique<wxCommandEvent>(wxEVT_BUTTON, i));
            events.push_back(std::make_unique<wxIdleEvent>());
            auto show = std::make_unique<wxShowEvent>(i, true);
            show->SetEventObject(child);
            events.push_back(std::move(show));
            events.push_back(std::make_unique<wxWindowDestroyEvent>(child));
        }
    }
    std::vector<std::unique_ptr<wxEvent>> events;
};

struct SFixture
{
    SFixture()
    {
        scripting.environment.install_builtins();
        scripting.environment.install_system_module();
        (void)install_windows_module(scripting.environment);
        // Borrowed, not owned: the destructor leaves it alone.
        registry = ZubJavaScriptWindowingObjectsRegistry::current();
        frame = new wxFrame(nullptr, wxID_ANY, "bench");
        child = new wxPanel(frame);
        registered = new wxPanel(frame);
    }
    // Destroying the frame takes both panels with it, so they are not deleted separately.
    ~SFixture() { frame->Destroy(); }
    SZubThreadScripting scripting;
    ZubJavaScriptWindowingObjectsRegistry* registry = nullptr;
    wxFrame* frame = nullptr;
    wxPanel* child = nullptr;
    wxPanel* registered = nullptr;
};

// Benchmark functions receive nothing but the state, so the fixture reaches them through this
// pointer. It is valid only while main runs the benchmarks.
SFixture* fixture = nullptr;

void run_filter(benchmark::State& state)
{
    SEvents mix(fixture->child);
    ZubJavaScriptWindowingObjectsRegistry& registry = *fixture->registry;
    for (auto _ : state)
        for (int i = 0; i < kEvents; ++i)
            registry.filter_event(*mix.events[std::size_t(i) % mix.events.size()]);
    state.SetItemsProcessed(state.iterations() * kEvents);
}

void BM_FilterEventWatchesOff(benchmark::State& state)
{
    ZubJavaScriptWindowingObjectsRegistry& registry = *fixture->registry;
    // An empty function and no registered window are what turn the two watches off; the check
    // below confirms it before anything is measured.
    registry.set_on_unknown_shown(ZubVariant());
    registry.forget_window(fixture->registered);
    if (registry.is_watching_destroyed() || registry.is_watching_shown())
        state.SkipWithError("a watch is on");
    run_filter(state);
}
BENCHMARK(BM_FilterEventWatchesOff)->Unit(benchmark::kMillisecond);

void BM_FilterEventWatchesOn(benchmark::State& state)
{
    ZubJavaScriptWindowingObjectsRegistry& registry = *fixture->registry;
    (void)registry.get_window_object(fixture->registered);
    // Any function will do here, so the built-in Object is borrowed. If the lookup fails, the
    // variant stays empty and the check below reports it.
    ZubVariant object_function;
    auto* global = dynamic_cast<ZubInterpretObject*>(fixture->scripting.environment.get_global_object());
    if (global != nullptr)
        (void)global->get_local_state(SZubSOI::named("Object"), fixture->scripting.environment.stack,
                                      object_function);
    registry.set_on_unknown_shown(object_function);
    if (!registry.is_watching_destroyed() || !registry.is_watching_shown())
        state.SkipWithError("a watch is off");
    run_filter(state);
    // The registry is shared by both benchmarks, so it is put back as it was found.
    registry.set_on_unknown_shown(ZubVariant());
    registry.forget_window(fixture->registered);
}
BENCHMARK(BM_FilterEventWatchesOn)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    // Set before wxEntryStart so that the library uses this instance; wxEntryCleanup deletes it.
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit())
        return 1;
    benchmark::Initialize(&argc, argv);
    {
        // The inner block ends the fixture while the toolkit is still running; its frame and
        // scripting must be gone before OnExit and wxEntryCleanup.
        SFixture made;
        fixture = &made;
        benchmark::RunSpecifiedBenchmarks();
        fixture = nullptr;
    }
    benchmark::Shutdown();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}
