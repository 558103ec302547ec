// The fixture of the script windows tests: an environment with the module installed, the
// application's event filter feeding the registry, a user interface that records logged
// script failures, toolkit assertions turned into test failures, and real pointer clicks
// through the X server (xdotool).
#pragma once

#include "pallwick/common/gui/scriptwindows/ZubJavaScriptWindows.h"
#include "tests/Zub/zublib/script/ScriptHost.h"
#include "tests/pallwick/common/src/services/NQUserInterfaceFakes.h"
#include "tests/support/TestProcess.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <wx/app.h>
#include <wx/eventfilter.h>
#include <wx/utils.h>
#include <wx/window.h>

namespace script_windows_test
{
// The application's event filter, as the GUI host has it: every event to the current registry.
class ForwardingFilter : public wxEventFilter
{
public:
    int FilterEvent(wxEvent& event) override
    {
        if (ZubJavaScriptWindowingObjectsRegistry* registry =
                ZubJavaScriptWindowingObjectsRegistry::current())
            registry->filter_event(event);
        return Event_Skip;
    }
};

inline void flush_events()
{
    for (int i = 0; i < 20; ++i)
    {
        wxTheApp->ProcessPendingEvents();
        wxYield();
    }
}

// Turns the events until `done` holds, at most about three seconds; whether it holds.
inline bool wait_until(const std::function<bool()>& done)
{
    for (int i = 0; i < 150 && !done(); ++i)
    {
        flush_events();
        wxMilliSleep(20);
    }
    return done();
}

// Lets a newly shown window reach the screen.
inline void settle()
{
    for (int i = 0; i < 10; ++i)
    {
        flush_events();
        wxMilliSleep(20);
    }
}

// A real click of the first button at `point` of the window (client coordinates).
inline void click(wxWindow* window, const wxPoint& point)
{
    const wxPoint screen = window->ClientToScreen(point);
    // (--sync would wait forever for a pointer already there.)
    vindle_test::run("xdotool mousemove " + std::to_string(screen.x) + " " +
                     std::to_string(screen.y) + " sleep 0.05 click 1");
}

// Logged entries of level and message.
class RecordingInterface : public vindle_test::FakeUserInterface
{
public:
    void log_with_date(int level, const wxString& message, const wxString&,
                       const wxDateTime&) override
    {
        logs.push_back({level, message.utf8_string()});
    }
    struct SEntry
    {
        int level;
        std::string message;
    };
    std::vector<SEntry> logs;
};

class ScriptWindowsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        wxEvtHandler::AddFilter(&filter);
        s_assertions = &assertions;
        m_saved_handler = wxSetAssertHandler(&record_assertion);
        ASSERT_EQ(install_windows_module(host.env), 0);
        host.env.ui_provider = &SZubJavaScriptEnvironment::get_ui_from_data;
        host.env.ui_data = static_cast<IZubScriptUserInterface*>(&ui);
        registry = ZubJavaScriptWindowingObjectsRegistry::current();
        ASSERT_NE(registry, nullptr);
        ASSERT_EQ(&registry->get_environment(), &host.env);
    }
    void TearDown() override
    {
        wxSetAssertHandler(m_saved_handler);
        s_assertions = nullptr;
        wxEvtHandler::RemoveFilter(&filter);
        EXPECT_TRUE(assertions.empty()) << assertions.front();
    }

    // Makes `name` a global holding the window's object.
    void expose(const char* name, wxWindow* window)
    {
        auto* global = dynamic_cast<ZubInterpretObject*>(host.env.get_global_object());
        ZubVariant value;
        value.set_object(registry->get_window_object(window));
        ASSERT_EQ(
            ZubInterpretObject::define(global, SZubSOI::named(name), value, false, false, false),
            0);
    }
    // The output of `source`, or "throws: <message>" when it throws.
    std::string run(const std::string& source)
    {
        host.output.clear();
        const std::string wrapped =
            "try { " + source + " } catch (e) { out('throws: ' + e.message); }";
        host.run(wrapped);
        std::string text = host.output;
        while (!text.empty() && text.back() == '\n')
            text.pop_back();
        return text;
    }

    ForwardingFilter filter;
    // Before the host: the environment reports to it until it ends.
    RecordingInterface ui;
    script_test::ScriptHost host;
    ZubJavaScriptWindowingObjectsRegistry* registry = nullptr;
    std::vector<std::string> assertions;

private:
    static void record_assertion(const wxString& file, int line, const wxString&,
                                 const wxString& condition, const wxString& message)
    {
        if (s_assertions != nullptr)
            s_assertions->push_back(
                (file + ":" + wxString::Format("%d ", line) + condition + " " + message)
                    .utf8_string());
    }
    static inline std::vector<std::string>* s_assertions = nullptr;
    wxAssertHandler_t m_saved_handler = nullptr;
};
} // namespace script_windows_test
