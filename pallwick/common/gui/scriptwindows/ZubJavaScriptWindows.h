// The windowing module of scripts: `System.Windows` with the script classes that stand for
// native windows ("System.Windows.Window", "System.Windows.TopLevelWindow",
// "System.Windows.DialogBox", "System.Windows.Widget", and "System.Windows.Widget.Items" for
// item lists), the registry that keeps exactly one script object per native window, the
// `on_unknown_shown` hook for top-level windows scripts never asked for, the handler members
// of every window object, and `System.Clock`.
//
// Threads: main thread only (the toolkit's event loop); objects live on the heap of the
// environment the module was installed into.
#pragma once

#include "Zub/zublib/script/SZubJavaScriptEnvironment.h"
#include "Zub/zublib/script/ZubInterpretGC.h"
#include "Zub/zublib/script/ZubInterpretNativeFunction.h"
#include "Zub/zublib/script/ZubInterpretObject.h"
#include "Zub/zublib/script/ZubNativeArrayScripter.h"
#include "pallwick/common/gui/scriptwindows/ZubJavaScriptWxEventSink.h"

#include <wx/clntdata.h>
#include <wx/event.h>

class wxItemContainer;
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
        member_parent = 11,
        // Handler members (below -1); on_menu_selected and on_tool_clicked share one entry.
        member_on_show = -2,
        member_on_button_clicked = -3,
        member_on_menu_selected = -4
    };

    ZubJavaScriptWindow() : m_sink(*this) {}
    // Forgets the window in the current registry and, when owned, destroys it (deferred);
    // then the sink unbinds its handlers.
    ~ZubJavaScriptWindow() override;

    wxWindow* get_window() const { return m_window; }
    // The native window, also the sink's target; null detaches the object.
    virtual void set_window(wxWindow* window);
    ZubJavaScriptWxEventSink& get_sink() { return m_sink; }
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
    // The handlers that hold objects, then what a plain object marks.
    void gc_mark_used(ZubInterpretHeap& heap) const override;

private:
    ZubJavaScriptWxEventSink m_sink;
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

// A control: `get_value` and `set_value` by kind of control, and `items` for a choice, a
// combo box or a list box.
class ZubJavaScriptWidget : public ZubJavaScriptWindow
{
    wxDECLARE_DYNAMIC_CLASS(ZubJavaScriptWidget);

public:
    class Items;
    class Item;
    enum EWidgetMember : std::int32_t
    {
        member_items = 6
    };

    // The classes "System.Windows.Widget" and "System.Windows.Widget.Items".
    static const ZubInterpreter::SClassDesc* class_descriptions(std::uint32_t& count);

    // Detaching the widget detaches its item list too.
    void set_window(wxWindow* window) override;
    Items* get_items() const { return m_items; }

    ZubDescStr get_class() const override;
    RuntimeError set_state(const SZubSOI& id, ZubInterpretStack& stack,
                           const ZubVariant& value) override;
    RuntimeError fill_local_members_map(ZubInterpretStack& stack, CombStorage<SZubSOI>& list,
                                        bool all) override;
    RuntimeError get_local_state(const SZubSOI& id, ZubInterpretStack& stack,
                                 ZubVariant& value) override;
    bool has_local_property(const SZubSOI& id, ZubInterpretStack& stack, bool& enumerable,
                            bool& writable) override;
    // Also the item list, which lives as long as the widget.
    void gc_mark_used(ZubInterpretHeap& heap) const override;

private:
    Items* m_items = nullptr;
};

// The item list of a choice, combo box or list box, array-like over the control's items;
// element writes copy an item, `length` writes truncate or append empty items. Its native
// container is cleared when the control goes; every use then fails like a destroyed window.
class ZubJavaScriptWidget::Items : public ZubInterpreter::NativeArrayScripter
{
    wxDECLARE_ABSTRACT_CLASS(Items);

public:
    explicit Items(wxItemContainer* container);

    wxItemContainer* get_container() const { return m_container; }
    void detach() { m_container = nullptr; }

    ZubDescStr get_class() const override;
    RuntimeError set_state(const SZubSOI& id, ZubInterpretStack& stack,
                           const ZubVariant& value) override;
    RuntimeError get_local_state(const SZubSOI& id, ZubInterpretStack& stack,
                                 ZubVariant& value) override;
    // `length` and the elements are writable.
    bool has_local_property(const SZubSOI& id, ZubInterpretStack& stack, bool& enumerable,
                            bool& writable) override;
    // Also the script data of every item, when the control holds object data.
    void gc_mark_used(ZubInterpretHeap& heap) const override;

    ZubScriptableObject* make_element_scripter(std::uint32_t index) override;
    std::uint32_t get_element_key(ZubScriptableObject* item) override;
    std::uint32_t get_count() override;
    RuntimeError set_value_at(ZubInterpretStack& stack, std::uint32_t index,
                              ZubScriptableObject* object) override;
    RuntimeError set_length(ZubInterpretStack& stack, std::uint32_t length) override;

private:
    wxItemContainer* m_container;
};

// One item of an item list, by index: `label` and `data`, nothing else. The index stays
// when items are removed before it.
class ZubJavaScriptWidget::Item : public ZubPrototypedScriptableObject
{
    wxDECLARE_ABSTRACT_CLASS(Item);

public:
    enum EItemMember : std::int32_t
    {
        member_label = 4,
        member_data = 5
    };

    explicit Item(std::uint32_t index) : m_index(index) {}
    // Leaves its list's registry.
    ~Item() override;

    std::uint32_t get_index() const { return m_index; }
    // The list, null once it went.
    Items* get_list() const { return m_list; }

    ZubDescStr get_class() const override;
    bool is_bearing_information() override { return false; }
    void set_container(ZubScriptableObject* container) override;
    void container_destroyed() override { m_list = nullptr; }
    RuntimeError set_state(const SZubSOI& id, ZubInterpretStack& stack,
                           const ZubVariant& value) override;
    RuntimeError fill_local_members_map(ZubInterpretStack& stack, CombStorage<SZubSOI>& list,
                                        bool all) override;
    RuntimeError get_local_state(const SZubSOI& id, ZubInterpretStack& stack,
                                 ZubVariant& value) override;
    bool has_local_property(const SZubSOI& id, ZubInterpretStack& stack, bool& enumerable,
                            bool& writable) override;
    // Its list.
    void gc_mark_used(ZubInterpretHeap& heap) const override;

private:
    Items* m_list = nullptr;
    std::uint32_t m_index;
};

// The script data of one item, owned by the native control with the item.
class ZubJavaScriptWidgetItemsClientData : public wxClientData
{
public:
    explicit ZubJavaScriptWidgetItemsClientData(const ZubVariant& value) : m_value(value) {}
    const ZubVariant& get_value() const { return m_value; }

private:
    ZubVariant m_value;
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

    // Logs the failure `status` of script code run from the toolkit (the pending exception,
    // taken) through the environment's user interface.
    void log_script_failure(RuntimeError status);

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
