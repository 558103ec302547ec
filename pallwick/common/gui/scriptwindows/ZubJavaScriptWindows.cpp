#include "pallwick/common/gui/scriptwindows/ZubJavaScriptWindows.h"

#include "Zub/zublib/core/ZubDescriptiveError.h"
#include "Zub/zublib/core/ZubErrorDescriptionSaver.h"
#include "Zub/zublib/script/SZubSOITable.h"
#include "Zub/zublib/script/ZubInterpretHeap.h"
#include "Zub/zublib/script/ZubInterpreterModule.h"
#include "Zub/zublib/script/ZubJavaScriptClock.h"
#include "Zub/zublib/script/ZubJavaScriptFunction.h"
#include "Zub/zublib/script/ZubNativeBinding.h"
#include "pallwick/common/gui/scriptwindows/ZubJavaScriptWindowsSupport.h"
#include "pallwick/common/src/services/NQUserInterface.h"

#include <wx/app.h>
#include <wx/control.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/dialog.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/panel.h>
#include <wx/toolbar.h>
#include <wx/toplevel.h>
#include <wx/treectrl.h>
#include <wx/weakref.h>
#include <wx/window.h>
#include <wx/xrc/xmlres.h>

wxIMPLEMENT_DYNAMIC_CLASS(ZubJavaScriptWindow, ZubInterpretObject);
wxIMPLEMENT_DYNAMIC_CLASS(ZubJavaScriptTopLevelWindow, ZubJavaScriptWindow);
wxIMPLEMENT_DYNAMIC_CLASS(ZubJavaScriptDialogBox, ZubJavaScriptTopLevelWindow);
wxIMPLEMENT_DYNAMIC_CLASS(ZubJavaScriptTopLevelWindow::Constructor, ZubInterpretNativeFunction);

using ZubInterpreter::SClassDesc;
using ZubInterpreter::SModuleDesc;
using ZubInterpreter::SObjectDesc;
using ZubScriptWindows::is_absent;
using ZubScriptWindows::live_window;
using ZubScriptWindows::method;
using ZubScriptWindows::set_window_value;
using ZubScriptWindows::text_of;

namespace ZubScriptWindows
{
bool is_callable(const ZubVariant& value)
{
    ZubJavaScriptFunction* script = nullptr;
    ZubInterpretNativeFunction* native = nullptr;
    return value.as_object(script) || value.as_object(native);
}

void set_window_value(wxWindow* window, ZubVariant& result)
{
    ZubJavaScriptWindowingObjectsRegistry* registry =
        ZubJavaScriptWindowingObjectsRegistry::current();
    ZubJavaScriptWindow* object =
        window != nullptr && registry != nullptr ? registry->get_window_object(window) : nullptr;
    if (object != nullptr)
        result.set_object(object);
    else
        result.set_null();
}
} // namespace ZubScriptWindows

namespace
{
ZubJavaScriptWindowingObjectsRegistry* s_current = nullptr;

const SZubSOITable::SEntry window_entries[] = {
    {zub_static_str("label"), ZubJavaScriptWindow::member_label, false, true},
    {zub_static_str("id"), ZubJavaScriptWindow::member_id, false, false},
    {zub_static_str("shown"), ZubJavaScriptWindow::member_shown, false, false},
    {zub_static_str("parent"), ZubJavaScriptWindow::member_parent, false, false},
    {zub_static_str("on_show"), ZubJavaScriptWindow::member_on_show, false, true},
    {zub_static_str("on_button_clicked"), ZubJavaScriptWindow::member_on_button_clicked, false,
     true},
    {zub_static_str("on_menu_selected"), ZubJavaScriptWindow::member_on_menu_selected, false, true},
    {zub_static_str("on_tool_clicked"), ZubJavaScriptWindow::member_on_menu_selected, false, true},
};
SZubSOIClassTable window_table(window_entries, std::uint32_t(std::size(window_entries)),
                               "ZubJavaScriptWindow");

constexpr std::int32_t member_on_unknown_shown = 1;
const SZubSOITable::SEntry constructor_entries[] = {
    {zub_static_str("on_unknown_shown"), member_on_unknown_shown, false, true},
};
SZubSOIClassTable constructor_table(constructor_entries,
                                    std::uint32_t(std::size(constructor_entries)),
                                    "ZubJavaScriptTopLevelWindow::Constructor");

// The event kind of a handler member's number (below -1).
wxEventType handler_event_kind(std::int32_t uid)
{
    switch (uid)
    {
    case ZubJavaScriptWindow::member_on_show:
        return wxEVT_SHOW;
    case ZubJavaScriptWindow::member_on_button_clicked:
        return wxEVT_BUTTON;
    default:
        // The toolkit reports tools as menu commands.
        return wxEVT_MENU;
    }
}

// The flag argument: `fallback` when absent or undefined.
RuntimeError flag_argument(ZubInterpretStack& stack, std::uint32_t i, std::uint32_t argc,
                           bool fallback, bool& flag)
{
    const ZubVariant& value = stack.get_parameter(i, argc);
    flag = fallback;
    if (value.get_type() == zvt_none || value.get_type() == zvt_undefined)
        return 0;
    return stack.get_heap()->to_boolean(stack, value, flag);
}

// show(flag = true) (selector 0) and close(force = false) (selector 1).
RuntimeError window_show_or_close(ZubScriptableObject* self, std::uint32_t argc,
                                  ZubInterpretStack& stack, ZubVariant& result,
                                  std::uint32_t selector, bool)
{
    result.set_undefined();
    wxWindow* window = nullptr;
    const bool showing = selector == 0;
    bool flag = showing;
    if (const RuntimeError error = live_window(self, stack, window))
        return error;
    if (const RuntimeError error = flag_argument(stack, 0, argc, showing, flag))
        return error;
    if (showing)
        window->Show(flag);
    else
        window->Close(flag);
    return 0;
}

RuntimeError window_set_size(ZubScriptableObject* self, std::uint32_t argc,
                             ZubInterpretStack& stack, ZubVariant& result, std::uint32_t, bool)
{
    result.set_undefined();
    wxWindow* window = nullptr;
    if (const RuntimeError error = live_window(self, stack, window))
        return error;
    std::int32_t width = 0;
    std::int32_t height = 0;
    if (const RuntimeError error =
            stack.get_heap()->to_int32(stack, stack.get_parameter(0, argc), width))
        return error;
    if (const RuntimeError error =
            stack.get_heap()->to_int32(stack, stack.get_parameter(1, argc), height))
        return error;
    window->SetSize(wxDefaultCoord, wxDefaultCoord, width, height, wxSIZE_USE_EXISTING);
    return 0;
}

// send_command (selector 0) and post_command (selector 1).
RuntimeError window_command(ZubScriptableObject* self, std::uint32_t argc,
                            ZubInterpretStack& stack, ZubVariant& result, std::uint32_t selector,
                            bool)
{
    result.set_undefined();
    wxWindow* window = nullptr;
    if (const RuntimeError error = live_window(self, stack, window))
        return error;
    ZubIGCVariant primitive(&stack);
    if (const RuntimeError error = stack.get_heap()->to_primitive(
            stack, stack.get_parameter(0, argc), primitive.value, ZubScriptableObject::hint_none,
            false))
        return error;
    int id = 0;
    if (primitive.value.get_type() == zvt_string)
        id = wxXmlResource::GetXRCID(primitive.value.get_string().to_wx());
    else
    {
        std::int32_t number = 0;
        if (const RuntimeError error = stack.get_heap()->to_int32(stack, primitive.value, number))
            return error;
        id = number;
    }
    ZubDescStr kind;
    if (const RuntimeError error =
            ZubInterpreter::value_text(stack, stack.get_parameter(1, argc), kind))
        return error;
    const wxString kind_text = kind.to_wx();
    wxEventType type = wxEVT_NULL;
    if (kind_text == "BUTTON")
        type = wxEVT_BUTTON;
    else if (kind_text == "MENU" || kind_text == "TOOL")
        type = wxEVT_MENU;
    else
        return stack.throw_parameterized_error(sec_error, text_of("unsupported event type '$0'"),
                                               kind);
    wxCommandEvent event(type, id);
    event.SetEventObject(window);
    if (selector == 0)
        window->GetEventHandler()->ProcessEvent(event);
    else
        window->GetEventHandler()->AddPendingEvent(event);
    return 0;
}

RuntimeError dialog_show_modal(ZubScriptableObject* self, std::uint32_t, ZubInterpretStack& stack,
                               ZubVariant& result, std::uint32_t, bool)
{
    result.set_undefined();
    wxDialog* dialog = nullptr;
    if (const RuntimeError error = live_window(self, stack, dialog))
        return error;
    auto* link = dynamic_cast<SZubJavaScriptEnvironment*>(stack.get_environment_link());
    auto* ui = dynamic_cast<NQUserInterface*>(link != nullptr ? link->get_user_interface()
                                                               : nullptr);
    if (ui != nullptr)
        ui->no_progress_zone(true);
    const int code = dialog->ShowModal();
    if (ui != nullptr)
        ui->no_progress_zone(false);
    result.set_number(code);
    return 0;
}

RuntimeError dialog_end_modal(ZubScriptableObject* self, std::uint32_t argc,
                              ZubInterpretStack& stack, ZubVariant& result, std::uint32_t, bool)
{
    result.set_undefined();
    wxDialog* dialog = nullptr;
    if (const RuntimeError error = live_window(self, stack, dialog))
        return error;
    std::int32_t code = 0;
    if (const RuntimeError error =
            stack.get_heap()->to_int32(stack, stack.get_parameter(0, argc), code))
        return error;
    dialog->EndModal(code);
    return 0;
}

// The window a find argument names: a text by name (when `by_resource`, its resource
// identifier), else the 32-bit identifier. `root` null searches every top-level window
// (a name found by label when no window has it).
RuntimeError find_argument_window(ZubInterpretStack& stack, const ZubVariant& argument,
                                  wxWindow* root, bool by_resource, wxWindow*& found)
{
    found = nullptr;
    ZubIGCVariant primitive(&stack);
    if (const RuntimeError error = stack.get_heap()->to_primitive(
            stack, argument, primitive.value, ZubScriptableObject::hint_none, false))
        return error;
    long id = 0;
    if (primitive.value.get_type() == zvt_string)
    {
        const wxString name = primitive.value.get_string().to_wx();
        if (!by_resource)
        {
            if (root != nullptr)
                found = root->FindWindow(name);
            else if ((found = wxWindow::FindWindowByName(name)) == nullptr)
                found = wxWindow::FindWindowByLabel(name);
            return 0;
        }
        id = wxXmlResource::GetXRCID(name);
    }
    else
    {
        std::int32_t number = 0;
        if (const RuntimeError error = stack.get_heap()->to_int32(stack, primitive.value, number))
            return error;
        id = number;
    }
    found = root != nullptr ? root->FindWindow(id) : wxWindow::FindWindowById(id);
    return 0;
}

// find_window (selector 0) and find_xrc_window (selector 1): methods on a window object,
// or functions of `System.Windows.Window` (any other `this`).
RuntimeError find_window(ZubScriptableObject* self, std::uint32_t argc, ZubInterpretStack& stack,
                         ZubVariant& result, std::uint32_t selector, bool)
{
    result.set_null();
    wxWindow* root = nullptr;
    if (wxDynamicCast(self, ZubJavaScriptWindow) != nullptr)
    {
        if (const RuntimeError error = live_window(self, stack, root))
            return error;
    }
    wxWindow* found = nullptr;
    if (const RuntimeError error =
            find_argument_window(stack, stack.get_parameter(0, argc), root, selector == 1, found))
        return error;
    set_window_value(found, result);
    return 0;
}

// XmlResource.load (selector 0) and unload (selector 1).
RuntimeError resource_file(ZubScriptableObject*, std::uint32_t argc, ZubInterpretStack& stack,
                           ZubVariant& result, std::uint32_t selector, bool)
{
    result.set_undefined();
    ZubDescStr name;
    if (const RuntimeError error =
            ZubInterpreter::value_text(stack, stack.get_parameter(0, argc), name))
        return error;
    wxXmlResource* resources = wxXmlResource::Get();
    const wxString file = name.to_wx();
    // The toolkit's loader lists the mask's folder and asserts when it is missing.
    const wxString folder = wxFileName(file).GetPath();
    // The script gets the failure as an exception; the toolkit's own log would pop up later.
    wxLogNull quiet;
    const bool done = selector == 0 ? (folder.empty() || wxFileName::DirExists(folder)) &&
                                          resources->Load(file)
                                    : resources->Unload(file);
    if (done)
        return 0;
    return stack.throw_parameterized_error(sec_error, text_of("failed to $0 file $1"),
                                           text_of(selector == 0 ? "load" : "unload"), name);
}

RuntimeError resource_get_id(ZubScriptableObject*, std::uint32_t argc, ZubInterpretStack& stack,
                             ZubVariant& result, std::uint32_t, bool)
{
    ZubDescStr name;
    if (const RuntimeError error =
            ZubInterpreter::value_text(stack, stack.get_parameter(0, argc), name))
        return error;
    result.set_number(wxXmlResource::GetXRCID(name.to_wx()));
    return 0;
}

// The native window of a window-object argument; null for anything else, a detached window
// object included.
wxWindow* window_argument(const ZubVariant& value)
{
    ZubJavaScriptWindow* object = nullptr;
    return value.as_object(object) && object != nullptr ? object->get_window() : nullptr;
}

// The resource types of `load_from_xrc`, by name.
enum EResourceToLoadFromXRC
{
    resource_frame,
    resource_dialog,
    resource_panel,
    resource_toolbar
};
const char* const resource_type_names[] = {"FRAME", "DIALOG", "PANEL", "TOOLBAR"};

bool parse_resource_type(const ZubDescStr& text, int& value)
{
    const wxString name = text.to_wx();
    for (int i = 0; i < int(std::size(resource_type_names)); ++i)
        if (name == resource_type_names[i])
        {
            value = i;
            return true;
        }
    return false;
}

// Window.load_from_xrc(name, type, parent, in_place): the new window's object (owned: it is
// destroyed with its script object), or undefined after loading into `in_place`.
RuntimeError window_load_from_xrc(ZubScriptableObject*, std::uint32_t argc,
                                  ZubInterpretStack& stack, ZubVariant& result, std::uint32_t,
                                  bool)
{
    result.set_undefined();
    ZubDescStr name;
    if (const RuntimeError error =
            ZubInterpreter::value_text(stack, stack.get_parameter(0, argc), name))
        return error;
    int type = resource_frame;
    if (const RuntimeError error = ZubInterpreter::set_enum_by_name(
            stack, type, stack.get_parameter(1, argc), &parse_resource_type))
        return error;
    const ZubVariant& parent_value = stack.get_parameter(2, argc);
    const ZubVariant& in_place_value = stack.get_parameter(3, argc);
    wxWindow* parent = window_argument(parent_value);
    const bool parent_optional = type == resource_frame || type == resource_dialog;
    if (parent == nullptr && !(parent_optional && is_absent(parent_value)))
        return stack.throw_parameterized_error(
            sec_type_error, text_of("parameter $0 should be a Window derived object"), text_of("2"));
    wxWindow* in_place = window_argument(in_place_value);
    if (in_place == nullptr && !is_absent(in_place_value))
        return stack.throw_parameterized_error(
            sec_type_error, text_of("parameter $0 should be a Window derived object"), text_of("3"));
    if (in_place != nullptr)
    {
        if (type == resource_toolbar)
            return stack.throw_error(sec_error, text_of("no in_place argument possible for toolbars"));
        const bool matching = type == resource_frame    ? wxDynamicCast(in_place, wxFrame) != nullptr
                              : type == resource_dialog ? wxDynamicCast(in_place, wxDialog) != nullptr
                                                        : wxDynamicCast(in_place, wxPanel) != nullptr;
        if (!matching)
            return stack.throw_error(
                sec_type_error, text_of("invalid argument 3: in_place must be of type matching resource_type"));
    }
    wxXmlResource* resources = wxXmlResource::Get();
    const wxString resource = name.to_wx();
    // Loading in place creates the window: one already created would be parented twice (a
    // toolkit assertion, then a corrupt window tree), so it cannot take the resource.
    if (in_place != nullptr && in_place->GetHandle() != nullptr)
        return stack.throw_parameterized_error(sec_error, text_of("could not load $0 resource named $1"),
                                               text_of(resource_type_names[type]), name);
    // A failed load is the script's exception, not a toolkit log entry.
    wxLogNull quiet;
    bool loaded = false;
    wxWindow* made = nullptr;
    switch (type)
    {
    case resource_frame:
        if (in_place != nullptr)
            loaded = resources->LoadFrame(static_cast<wxFrame*>(in_place), parent, resource);
        else
            made = resources->LoadFrame(parent, resource);
        break;
    case resource_dialog:
        if (in_place != nullptr)
            loaded = resources->LoadDialog(static_cast<wxDialog*>(in_place), parent, resource);
        else
            made = resources->LoadDialog(parent, resource);
        break;
    case resource_panel:
        if (in_place != nullptr)
            loaded = resources->LoadPanel(static_cast<wxPanel*>(in_place), parent, resource);
        else
            made = resources->LoadPanel(parent, resource);
        break;
    default:
        made = resources->LoadToolBar(parent, resource);
        break;
    }
    if (in_place != nullptr && loaded)
        return 0;
    if (made == nullptr)
        return stack.throw_parameterized_error(sec_error, text_of("could not load $0 resource named $1"),
                                               text_of(resource_type_names[type]), name);
    ZubJavaScriptWindowingObjectsRegistry* registry = ZubJavaScriptWindowingObjectsRegistry::current();
    ZubJavaScriptWindow* object = registry != nullptr ? registry->get_window_object(made) : nullptr;
    if (object == nullptr)
    {
        made->Destroy();
        result.set_null();
        return 0;
    }
    object->set_owned(true);
    result.set_object(object);
    return 0;
}

// save_screenshot(file, options): the window's rectangle cut from a capture of the screen,
// saved with the image handler of the file's extension.
RuntimeError window_save_screenshot(ZubScriptableObject* self, std::uint32_t argc,
                                    ZubInterpretStack& stack, ZubVariant& result, std::uint32_t,
                                    bool)
{
    result.set_undefined();
    wxWindow* window = nullptr;
    if (const RuntimeError error = live_window(self, stack, window))
        return error;
    ZubDescStr file;
    if (const RuntimeError error =
            ZubInterpreter::value_text(stack, stack.get_parameter(0, argc), file))
        return error;
    const ZubVariant& options = stack.get_parameter(1, argc);
    if (!is_absent(options))
    {
        ZubScriptableObject* object = nullptr;
        if (!options.as_object(object) || object == nullptr)
            return stack.throw_error(sec_type_error,
                                     text_of("parameter should be an Object or be omitted"));
        // "from_screen" is read and accepted; the capture is always taken from the screen.
        ZubIGCVariant from_screen(&stack);
        if (const RuntimeError error = object->get_state(SZubSOI::named("from_screen"), stack,
                                                         from_screen.value))
            return error;
        bool ignored = false;
        if (!is_absent(from_screen.value))
            if (const RuntimeError error =
                    stack.get_heap()->to_boolean(stack, from_screen.value, ignored))
                return error;
    }
    const wxString name = file.to_wx();
    wxImageHandler* handler = wxImage::FindHandler(wxFileName(name).GetExt().Lower(), wxBITMAP_TYPE_ANY);
    const wxSize size = window->GetSize();
    const wxPoint position = window->GetScreenPosition();
    if (handler == nullptr)
        return stack.throw_parameterized_error(sec_error, text_of("No handler found for image name $0"),
                                               file);
    wxBitmap bitmap(std::max(size.x, 1), std::max(size.y, 1));
    {
        wxScreenDC screen;
        wxMemoryDC memory(bitmap);
        memory.Blit(0, 0, size.x, size.y, &screen, position.x, position.y);
    }
    wxLogNull quiet;
    if (!bitmap.ConvertToImage().SaveFile(name, handler->GetType()))
        return stack.throw_parameterized_error(sec_error, text_of("Could not save image to $0"), file);
    return 0;
}

const SObjectDesc window_methods[] = {
    method(zub_static_str("show"), 1, window_show_or_close, 0, wxCLASSINFO(ZubJavaScriptWindow)),
    method(zub_static_str("close"), 1, window_show_or_close, 1, wxCLASSINFO(ZubJavaScriptWindow)),
    method(zub_static_str("find_window"), 1, find_window, 0, wxCLASSINFO(ZubJavaScriptWindow)),
    method(zub_static_str("find_xrc_window"), 1, find_window, 1,
           wxCLASSINFO(ZubJavaScriptWindow)),
    method(zub_static_str("set_size"), 2, window_set_size, 0, wxCLASSINFO(ZubJavaScriptWindow)),
    method(zub_static_str("send_command"), 2, window_command, 0,
           wxCLASSINFO(ZubJavaScriptWindow)),
    method(zub_static_str("post_command"), 2, window_command, 1,
           wxCLASSINFO(ZubJavaScriptWindow)),
    method(zub_static_str("save_screenshot"), 2, window_save_screenshot, 0,
           wxCLASSINFO(ZubJavaScriptWindow)),
};
const SObjectDesc dialog_methods[] = {
    method(zub_static_str("show_modal"), 0, dialog_show_modal, 0,
           wxCLASSINFO(ZubJavaScriptDialogBox)),
    method(zub_static_str("end_modal"), 1, dialog_end_modal, 0,
           wxCLASSINFO(ZubJavaScriptDialogBox)),
};

const SClassDesc window_classes[] = {
    {zub_static_str("System.Windows.Window"), zub_static_str("Object"),
     wxCLASSINFO(ZubInterpretObject), window_methods, std::uint32_t(std::size(window_methods))},
    {zub_static_str("System.Windows.TopLevelWindow"), zub_static_str("System.Windows.Window"),
     wxCLASSINFO(ZubInterpretObject), nullptr, 0},
    {zub_static_str("System.Windows.DialogBox"), zub_static_str("System.Windows.TopLevelWindow"),
     wxCLASSINFO(ZubInterpretObject), dialog_methods, std::uint32_t(std::size(dialog_methods))},
};

const SObjectDesc window_functions[] = {
    method(zub_static_str("load_from_xrc"), 4, window_load_from_xrc, 0, nullptr),
    method(zub_static_str("find_window"), 1, find_window, 0, nullptr),
    method(zub_static_str("find_xrc_window"), 1, find_window, 1, nullptr),
};
const SObjectDesc resource_functions[] = {
    method(zub_static_str("load"), 1, resource_file, 0, nullptr),
    method(zub_static_str("unload"), 1, resource_file, 1, nullptr),
    method(zub_static_str("get_id"), 1, resource_get_id, 0, nullptr),
};

const SObjectDesc window_objects[] = {
    {zub_static_str("Window"), 0, 0, nullptr, nullptr, 0, zub_static_str("System.Windows.Window"),
     nullptr, window_functions, std::uint32_t(std::size(window_functions)), nullptr, 0, nullptr},
    {zub_static_str("TopLevelWindow"), 0, 0, nullptr, nullptr, 0,
     zub_static_str("System.Windows.TopLevelWindow"), nullptr, nullptr, 0, nullptr, 0,
     wxCLASSINFO(ZubJavaScriptTopLevelWindow::Constructor)},
    {zub_static_str("XmlResource"), 0, 0, nullptr, nullptr, 0, zub_static_str(""), nullptr,
     resource_functions, std::uint32_t(std::size(resource_functions)), nullptr, 0, nullptr},
};
} // namespace

// ---- Window objects --------------------------------------------------------------------

void ZubJavaScriptWindow::set_window(wxWindow* window)
{
    m_window = window;
    m_sink.set_target(window);
}

ZubJavaScriptWindow::~ZubJavaScriptWindow()
{
    if (m_window == nullptr)
        return;
    if (ZubJavaScriptWindowingObjectsRegistry* registry =
            ZubJavaScriptWindowingObjectsRegistry::current())
        registry->forget_window(m_window);
    // Unbound while the window surely stands (without an application Destroy deletes it).
    m_sink.set_target(nullptr);
    if (m_owned)
        destroy_deferred(m_window);
}

void ZubJavaScriptWindow::destroy_deferred(wxWindow* native)
{
    // Never deleted in the middle of an event: top-level windows defer their destruction
    // themselves, others are destroyed on the next turn of the loop if they still exist then.
    if (native->IsTopLevel() || wxTheApp == nullptr)
        native->Destroy();
    else
    {
        wxWeakRef<wxWindow> window(native);
        wxTheApp->CallAfter(
            [window]
            {
                if (window)
                    window->Destroy();
            });
    }
}


RuntimeError ZubJavaScriptWindow::raise_destroyed(ZubInterpretStack& stack)
{
    return stack.throw_error_from(
        ZubDescriptiveError(ZubError(1007, wxString("window object already destroyed"))));
}

ZubDescStr ZubJavaScriptWindow::get_class() const
{
    return m_window != nullptr ? ZubDescStr(wxString(m_window->GetClassInfo()->GetClassName()))
                               : ZubInterpretObject::get_class();
}

ZubDescStr ZubJavaScriptTopLevelWindow::get_class() const
{
    return text_of("System.Windows.TopLevelWindow");
}

ZubDescStr ZubJavaScriptDialogBox::get_class() const
{
    return text_of("System.Windows.DialogBox");
}

RuntimeError ZubJavaScriptWindow::set_state(const SZubSOI& id, ZubInterpretStack& stack,
                                            const ZubVariant& value)
{
    if (m_window == nullptr)
        return raise_destroyed(stack);
    const std::int32_t uid = window_table.get().find_uid(id);
    if (uid == member_label)
    {
        ZubDescStr text;
        if (const RuntimeError error = ZubInterpreter::value_text(stack, value, text))
            return error;
        m_window->SetLabel(text.to_wx());
        return 0;
    }
    if (uid < -1)
    {
        const int id = m_window->GetId();
        m_sink.set_handler(handler_event_kind(uid), id, id, value);
        return 0;
    }
    if (uid >= 0)
        return 0; // read-only members ignore writes
    return ZubInterpretObject::set_state(id, stack, value);
}

RuntimeError ZubJavaScriptWindow::fill_local_members_map(ZubInterpretStack& stack,
                                                         CombStorage<SZubSOI>& list, bool all)
{
    if (const RuntimeError error = window_table.get().fill_members_map(list, all))
        return error;
    return ZubInterpretObject::fill_local_members_map(stack, list, all);
}

RuntimeError ZubJavaScriptWindow::get_local_state(const SZubSOI& id, ZubInterpretStack& stack,
                                                  ZubVariant& value)
{
    const std::int32_t uid = window_table.get().find_uid(id);
    if (uid == -1)
        return ZubInterpretObject::get_local_state(id, stack, value);
    if (m_window == nullptr)
        return raise_destroyed(stack);
    if (uid < -1)
    {
        const ZubVariant* handler = m_sink.find_handler(handler_event_kind(uid), m_window->GetId());
        if (handler == nullptr)
            return sst_no_value;
        value = *handler;
        return 0;
    }
    switch (uid)
    {
    case member_label:
        value.set_string(ZubDescStr(m_window->GetLabel()));
        break;
    case member_id:
        value.set_number(m_window->GetId());
        break;
    case member_shown:
        value.set_boolean(m_window->IsShown());
        break;
    default:
        set_window_value(m_window->GetParent(), value);
        break;
    }
    return 0;
}

bool ZubJavaScriptWindow::has_local_property(const SZubSOI& id, ZubInterpretStack& stack,
                                             bool& enumerable, bool& writable)
{
    return window_table.get().has_local_property(id, enumerable, writable) ||
           ZubInterpretObject::has_local_property(id, stack, enumerable, writable);
}

void ZubJavaScriptWindow::gc_mark_used(ZubInterpretHeap& heap) const
{
    m_sink.gc_mark_used(heap);
    ZubInterpretObject::gc_mark_used(heap);
}

// ---- Registry --------------------------------------------------------------------------

ZubJavaScriptWindowingObjectsRegistry::ZubJavaScriptWindowingObjectsRegistry(
    SZubJavaScriptEnvironment& environment)
    : m_environment(environment), m_objects(1024, this), m_on_unknown_shown(&environment.stack)
{
    environment.heap->register_root(&m_objects, true);
    // Worker threads' registries never replace the main thread's.
    if (wxThread::IsMain())
        s_current = this;
}

ZubJavaScriptWindowingObjectsRegistry::~ZubJavaScriptWindowingObjectsRegistry()
{
    if (s_current == this)
        s_current = nullptr;
    watch_destroyed_windows(false);
    watch_shown_windows(false);
    // Detached objects become ordinary values; windows that scripts own go with them.
    m_objects.for_each(
        [](ZubScriptableObject* object)
        {
            if (auto* window = wxDynamicCast(object, ZubJavaScriptWindow))
            {
                if (window->is_owned() && window->get_window() != nullptr)
                    ZubJavaScriptWindow::destroy_deferred(window->get_window());
                window->set_window(nullptr);
            }
        });
    m_environment.heap->register_root(&m_objects, false);
    m_on_unknown_shown.value = ZubVariant();
    m_on_unknown_shown.unlink();
}

ZubJavaScriptWindowingObjectsRegistry* ZubJavaScriptWindowingObjectsRegistry::current()
{
    return s_current;
}

ZubScriptableObject*
ZubJavaScriptWindowingObjectsRegistry::make_object(ZubInterpreter::ObjectRegistry& objects,
                                                   ZubInterpreter::ObjectRegistry::Key key)
{
    auto& self = *static_cast<ZubJavaScriptWindowingObjectsRegistry*>(objects.owner());
    auto* window = reinterpret_cast<wxWindow*>(key);
    ZubJavaScriptWindow* object = nullptr;
    const char* class_name = "System.Windows.Window";
    if (wxDynamicCast(window, wxDialog) != nullptr)
    {
        object = new ZubJavaScriptDialogBox;
        class_name = "System.Windows.DialogBox";
    }
    else if (window->IsTopLevel())
    {
        object = new ZubJavaScriptTopLevelWindow;
        class_name = "System.Windows.TopLevelWindow";
    }
    else if (wxDynamicCast(window, wxControl) != nullptr ||
             wxDynamicCast(window, wxTreeCtrl) != nullptr)
    {
        object = new ZubJavaScriptWidget;
        class_name = "System.Windows.Widget";
    }
    else
        object = new ZubJavaScriptWindow;
    object->get_sink().set_registry(&self);
    object->set_window(window);
    object->create(self.m_environment.heap, true);
    ZubVariant prototype = self.m_environment.get_global(text_of(class_name));
    ZubScriptableObject* prototype_object = nullptr;
    if (prototype.as_object(prototype_object))
        (void)object->set_prototype(self.m_environment.stack, prototype);
    return object;
}

ZubJavaScriptWindow* ZubJavaScriptWindowingObjectsRegistry::get_window_object(wxWindow* window,
                                                                              bool* created)
{
    bool made = false;
    if (created != nullptr)
        *created = false;
    if (window == nullptr)
        return nullptr;
    if (m_objects.count() == 0)
        watch_destroyed_windows(true);
    ZubScriptableObject* object =
        m_objects.find(reinterpret_cast<ZubInterpreter::ObjectRegistry::Key>(window),
                       &make_object, &ZubInterpreter::ObjectRegistry::identity_keyer, made);
    if (created != nullptr)
        *created = made;
    if (object == nullptr && m_objects.count() == 0)
        watch_destroyed_windows(false);
    return wxDynamicCast(object, ZubJavaScriptWindow);
}

void ZubJavaScriptWindowingObjectsRegistry::forget_window(wxWindow* window)
{
    m_objects.remove(reinterpret_cast<ZubInterpreter::ObjectRegistry::Key>(window),
                     &ZubInterpreter::ObjectRegistry::identity_keyer);
    if (m_objects.count() == 0)
        watch_destroyed_windows(false);
}

void ZubJavaScriptWindowingObjectsRegistry::on_window_destroyed(wxWindowDestroyEvent& event)
{
    wxWindow* window = event.GetWindow();
    if (window == nullptr || m_objects.count() == 0)
        return;
    bool created = false;
    ZubScriptableObject* object =
        m_objects.find(reinterpret_cast<ZubInterpreter::ObjectRegistry::Key>(window), nullptr,
                       &ZubInterpreter::ObjectRegistry::identity_keyer, created);
    if (object == nullptr)
        return;
    if (auto* window_object = wxDynamicCast(object, ZubJavaScriptWindow))
        window_object->set_window(nullptr);
    forget_window(window);
}

void ZubJavaScriptWindowingObjectsRegistry::on_window_shown(wxShowEvent& event)
{
    auto* window = wxDynamicCast(event.GetEventObject(), wxWindow);
    if (!event.IsShown() || window == nullptr || !window->IsTopLevel() ||
        !ZubScriptWindows::is_callable(m_on_unknown_shown.value))
        return;
    ZubErrorDescriptionSaver saver;
    bool created = false;
    ZubJavaScriptWindow* object = get_window_object(window, &created);
    if (object == nullptr || !created)
        return;
    ZubScriptableObject* function = nullptr;
    if (!m_on_unknown_shown.value.as_object(function))
        return;
    ZubInterpretStack& stack = m_environment.stack;
    // Kept across the call, which may drop the hook.
    ZubIGCVariant held(&stack, m_on_unknown_shown.value);
    ZubIGCVariant argument(&stack);
    argument.value.set_object(object);
    ZubIGCVariant result(&stack);
    const RuntimeError status =
        function->execute(nullptr, stack, result.value, false, argument.value, ZubVariant(),
                          ZubVariant());
    if (status != 0)
        log_script_failure(status);
}

void ZubJavaScriptWindowingObjectsRegistry::log_script_failure(RuntimeError status)
{
    const ZubDescriptiveError error(m_environment.stack.take_error(status));
    if (IZubScriptUserInterface* ui = m_environment.get_user_interface())
        ui->log_script_error(error.code(), error.get_full_text());
}

void ZubJavaScriptWindowingObjectsRegistry::watch_destroyed_windows(bool on)
{
    if (on == m_destroyed_watch || wxTheApp == nullptr)
        return;
    m_destroyed_watch = on;
    if (on)
        wxTheApp->Bind(wxEVT_DESTROY, &ZubJavaScriptWindowingObjectsRegistry::on_bound_destroy,
                       this, wxID_ANY);
    else
        wxTheApp->Unbind(wxEVT_DESTROY, &ZubJavaScriptWindowingObjectsRegistry::on_bound_destroy,
                         this, wxID_ANY);
}

void ZubJavaScriptWindowingObjectsRegistry::watch_shown_windows(bool on)
{
    if (on == m_shown_watch || wxTheApp == nullptr)
        return;
    m_shown_watch = on;
    if (on)
        wxTheApp->Bind(wxEVT_SHOW, &ZubJavaScriptWindowingObjectsRegistry::on_bound_show, this,
                       wxID_ANY);
    else
        wxTheApp->Unbind(wxEVT_SHOW, &ZubJavaScriptWindowingObjectsRegistry::on_bound_show, this,
                         wxID_ANY);
}

void ZubJavaScriptWindowingObjectsRegistry::set_on_unknown_shown(const ZubVariant& value)
{
    m_on_unknown_shown.value = value;
    watch_shown_windows(ZubScriptWindows::is_callable(value));
}

// ---- System.Windows.TopLevelWindow -------------------------------------------------------

ZubJavaScriptTopLevelWindow::Constructor::~Constructor()
{
    delete m_registry;
}

void ZubJavaScriptTopLevelWindow::Constructor::attach(SZubJavaScriptEnvironment& environment)
{
    if (m_registry != nullptr)
        return;
    m_registry = new ZubJavaScriptWindowingObjectsRegistry(environment);
    // The registry is a heap root and touches the environment's stack: it must go before
    // the environment does, not when the heap finally collects this object.
    environment.add_end_handler([this] { end(); });
}

void ZubJavaScriptTopLevelWindow::Constructor::end()
{
    delete m_registry;
    m_registry = nullptr;
}

bool ZubJavaScriptTopLevelWindow::Constructor::can_put(const SZubSOI& id,
                                                       ZubInterpretStack& stack)
{
    return constructor_table.get().find_uid(id) == member_on_unknown_shown ||
           ZubInterpretNativeFunction::can_put(id, stack);
}

bool ZubJavaScriptTopLevelWindow::Constructor::delete_member(const SZubSOI& id,
                                                             ZubInterpretHeap& heap)
{
    return constructor_table.get().find_uid(id) != member_on_unknown_shown &&
           ZubInterpretNativeFunction::delete_member(id, heap);
}

RuntimeError ZubJavaScriptTopLevelWindow::Constructor::set_state(const SZubSOI& id,
                                                                 ZubInterpretStack& stack,
                                                                 const ZubVariant& value)
{
    if (constructor_table.get().find_uid(id) != member_on_unknown_shown)
        return ZubInterpretNativeFunction::set_state(id, stack, value);
    if (m_registry != nullptr)
        m_registry->set_on_unknown_shown(value);
    return 0;
}

RuntimeError ZubJavaScriptTopLevelWindow::Constructor::fill_local_members_map(
    ZubInterpretStack& stack, CombStorage<SZubSOI>& list, bool all)
{
    if (const RuntimeError error = constructor_table.get().fill_members_map(list, all))
        return error;
    return ZubInterpretNativeFunction::fill_local_members_map(stack, list, all);
}

RuntimeError ZubJavaScriptTopLevelWindow::Constructor::get_local_state(const SZubSOI& id,
                                                                       ZubInterpretStack& stack,
                                                                       ZubVariant& value)
{
    if (constructor_table.get().find_uid(id) != member_on_unknown_shown)
        return ZubInterpretNativeFunction::get_local_state(id, stack, value);
    if (m_registry != nullptr)
        value = m_registry->get_on_unknown_shown();
    else
        value.set_undefined();
    return 0;
}

bool ZubJavaScriptTopLevelWindow::Constructor::has_local_property(const SZubSOI& id,
                                                                  ZubInterpretStack& stack,
                                                                  bool& enumerable,
                                                                  bool& writable)
{
    return constructor_table.get().has_local_property(id, enumerable, writable) ||
           ZubInterpretNativeFunction::has_local_property(id, stack, enumerable, writable);
}

// ---- Installation ------------------------------------------------------------------------

RuntimeError install_windows_module(SZubJavaScriptEnvironment& environment)
{
    (void)window_table.get(environment.heap);
    (void)constructor_table.get(environment.heap);
    auto* global = dynamic_cast<ZubInterpretObject*>(environment.get_global_object());
    if (global == nullptr)
        return 2015;
    ZubVariant system_value;
    if (const RuntimeError error =
            global->get_local_state(SZubSOI::named("System"), environment.stack, system_value))
        return error;
    ZubInterpretObject* system = nullptr;
    if (!system_value.as_object(system) || system == nullptr)
        return 2015;
    ZubIGCVariant windows_value(&environment.stack);
    if (const RuntimeError error = environment.heap->create_object(windows_value.value))
        return error;
    ZubInterpretObject* windows = nullptr;
    (void)windows_value.value.as_object(windows);
    if (const RuntimeError error = ZubInterpretObject::define(system, SZubSOI::named("Windows"),
                                                              windows_value.value, true, true,
                                                              true))
        return error;
    if (const RuntimeError error =
            environment.register_classes(window_classes, std::uint32_t(std::size(window_classes))))
        return error;
    std::uint32_t widget_class_count = 0;
    const SClassDesc* widget_classes = ZubJavaScriptWidget::class_descriptions(widget_class_count);
    if (const RuntimeError error = environment.register_classes(widget_classes, widget_class_count))
        return error;
    const RuntimeError status = environment.define_objects(
        window_objects, std::uint32_t(std::size(window_objects)), windows, nullptr);
    ZubVariant constructor_value;
    ZubJavaScriptTopLevelWindow::Constructor* constructor = nullptr;
    if (windows->get_local_state(SZubSOI::named("TopLevelWindow"), environment.stack,
                                 constructor_value) == 0 &&
        constructor_value.as_object(constructor))
        constructor->attach(environment);
    if (status != 0)
        return status;
    return ZubJavaScriptClock::install(environment, system);
}
