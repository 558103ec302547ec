// The windowing module of scripts: `System.Windows` with the script classes that stand for
// native windows ("System.Windows.Window", "System.Windows.TopLevelWindow",
// "System.Windows.DialogBox", "System.Windows.Widget", and "System.Windows.Widget.Items" for
// item lists), the registry that keeps exactly one script object per native window, the
// `on_unknown_shown` hook for top-level windows scripts never asked for, and `System.Clock`.
//
// Threads: main thread only (the toolkit's event loop); objects live on the heap of the
// environment the module was installed into.
#pragma once

#include "Zub/zublib/script/SZubJavaScriptEnvironment.h"
#include "Zub/zublib/script/ZubInterpretGC.h"
#include "Zub/zublib/script/ZubInterpretNativeFunction.h"
#include "Zub/zublib/script/ZubInterpretObject.h"
#include "Zub/zublib/script/ZubNativeArrayScripter.h"

#include <wx/event.h>

class wxWindow;

// Any native window. Once the native window is destroyed the object is detached: table
// members, member writes and methods fail with "window object already destroyed"; plain
// members scripts gave it still read.
class ZubJavaScriptWindow : public ZubInterpretObject
{
    wxDECLARE_DYNAMIC_CLASS(ZubJavaScriptWindow);

public:
    enum EMember : std::int32_t
    {
        member_label = 2,
        member_id = 3,
        member_shown = 7,
        member_parent = 11
    };

    ZubJavaScriptWindow() = default;
    // Forgets the window in the current registry and, when owned, destroys it (deferred).
    ~ZubJavaScriptWindow() override;

    wxWindow* get_window() const { return m_window; }
    void set_window(wxWindow* window) { m_window = window; }
    // Owned windows are destroyed with their script object.
    void set_owned(bool owned) { m_owned = owned; }
    bool is_owned() const { return m_owned; }

    // Destroys a native window the toolkit's deferred way (never inside an event).
    static void destroy_deferred(wxWindow* window);

    // 2017 with Error "window object already destroyed" pending.
    static RuntimeError raise_destroyed(ZubInterpretStack& stack);

    ZubDescStr get_class() const override;
    bool is_bearing_information() override { return false; }
    RuntimeError set_state(const SZubSOI& id, ZubInterpretStack& stack,
                           const ZubVariant& value) override;
    RuntimeError fill_local_members_map(ZubInterpretStack& stack, CombStorage<SZubSOI>& list,
                                        bool all) override;
    RuntimeError get_local_state(const SZubSOI& id, ZubInterpretStack& stack,
                                 ZubVariant& value) override;
    bool has_local_property(const SZubSOI& id, ZubInterpretStack& stack, bool& enumerable,
                            bool& writable) override;

private:
    wxWindow* m_window = nullptr;
    bool m_owned = false;
};

// A top-level window that is not a dialog.
class ZubJavaScriptTopLevelWindow : public ZubJavaScriptWindow
{
    wxDECLARE_DYNAMIC_CLASS(ZubJavaScriptTopLevelWindow);

public:
    class Constructor;
    ZubDescStr get_class() const override;
};

class ZubJavaScriptDialogBox : public ZubJavaScriptTopLevelWindow
{
    wxDECLARE_DYNAMIC_CLASS(ZubJavaScriptDialogBox);

public:
    ZubDescStr get_class() const override;
};

// A control.
class ZubJavaScriptWidget : public ZubJavaScriptWindow
{
    wxDECLARE_DYNAMIC_CLASS(ZubJavaScriptWidget);

public:
    ZubDescStr get_class() const override;
};

// One per environment, inside its `System.Windows.TopLevelWindow` object. The registry of
// the main thread's environment is the current one, which the application's event filter
// feeds (`filter_event`).
class ZubJavaScriptWindowingObjectsRegistry : public wxEvtHandler
{
public:
    explicit ZubJavaScriptWindowingObjectsRegistry(SZubJavaScriptEnvironment& environment);
    ~ZubJavaScriptWindowingObjectsRegistry() override;
    ZubJavaScriptWindowingObjectsRegistry(const ZubJavaScriptWindowingObjectsRegistry&) = delete;
    ZubJavaScriptWindowingObjectsRegistry&
    operator=(const ZubJavaScriptWindowingObjectsRegistry&) = delete;

    // The registry of the main thread's environment, or null.
    static ZubJavaScriptWindowingObjectsRegistry* current();

    // The window's script object, made and registered when absent; null when none can be made.
    ZubJavaScriptWindow* get_window_object(wxWindow* window, bool* created = nullptr);
    void forget_window(wxWindow* window);
    // Every event of the application: show events (while watched) and destroy events.
    void filter_event(wxEvent& event)
    {
        const wxEventType type = event.GetEventType();
        if (type == wxEVT_SHOW)
        {
            if (m_shown_watch && static_cast<wxShowEvent&>(event).IsShown())
                on_window_shown(static_cast<wxShowEvent&>(event));
        }
        else if (type == wxEVT_DESTROY)
            on_window_destroyed(static_cast<wxWindowDestroyEvent&>(event));
    }
    void on_window_destroyed(wxWindowDestroyEvent& event);
    void on_window_shown(wxShowEvent& event);
    void watch_destroyed_windows(bool on);
    void watch_shown_windows(bool on);
    bool is_watching_destroyed() const { return m_destroyed_watch; }
    bool is_watching_shown() const { return m_shown_watch; }
    int count() const { return m_objects.count(); }

    const ZubVariant& get_on_unknown_shown() const { return m_on_unknown_shown.value; }
    // Stores the value; the shown watch is on exactly while it is a function.
    void set_on_unknown_shown(const ZubVariant& value);

    SZubJavaScriptEnvironment& get_environment() const { return m_environment; }

private:
    static ZubScriptableObject* make_object(ZubInterpreter::ObjectRegistry& registry,
                                            ZubInterpreter::ObjectRegistry::Key key);
    void on_bound_destroy(wxWindowDestroyEvent& event)
    {
        on_window_destroyed(event);
        event.Skip();
    }
    void on_bound_show(wxShowEvent& event)
    {
        if (event.IsShown())
            on_window_shown(event);
        event.Skip();
    }

    SZubJavaScriptEnvironment& m_environment;
    ZubInterpreter::ObjectRegistry m_objects;
    ZubIGCVariant m_on_unknown_shown;
    bool m_shown_watch = false;
    bool m_destroyed_watch = false;
};

// The object `System.Windows.TopLevelWindow`: a native function object holding the
// environment's registry; `on_unknown_shown` can always be written and never deleted.
class ZubJavaScriptTopLevelWindow::Constructor : public ZubInterpretNativeFunction
{
    wxDECLARE_DYNAMIC_CLASS(Constructor);

public:
    Constructor() = default;
    ~Constructor() override;

    // Makes the environment's registry (once); it ends with the environment.
    void attach(SZubJavaScriptEnvironment& environment);
    // The environment ends: the registry goes (owned windows destroyed, the others left).
    void end();
    ZubJavaScriptWindowingObjectsRegistry* get_registry() const { return m_registry; }

    bool can_put(const SZubSOI& id, ZubInterpretStack& stack) override;
    bool delete_member(const SZubSOI& id, ZubInterpretHeap& heap) override;
    RuntimeError set_state(const SZubSOI& id, ZubInterpretStack& stack,
                           const ZubVariant& value) override;
    RuntimeError fill_local_members_map(ZubInterpretStack& stack, CombStorage<SZubSOI>& list,
                                        bool all) override;
    RuntimeError get_local_state(const SZubSOI& id, ZubInterpretStack& stack,
                                 ZubVariant& value) override;
    bool has_local_property(const SZubSOI& id, ZubInterpretStack& stack, bool& enumerable,
                            bool& writable) override;

private:
    ZubJavaScriptWindowingObjectsRegistry* m_registry = nullptr;
};

// Puts `System.Windows` and `System.Clock` into the environment (read-only, not deletable);
// the first failing step's code, 0 when installed. `System` must exist.
RuntimeError install_windows_module(SZubJavaScriptEnvironment& environment);
