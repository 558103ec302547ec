/*
 * Connects events of a native window to script functions. Handler entries sit in a set ordered by
 * event kind and last identifier; a change of handler or target binds or unbinds them, and each
 * binding leads to dispatch. There the entry is looked up again, a script object is built from the
 * native event, the function runs with the owner as `this`, and the object's fields are copied
 * back. The registry supplies the script stack and the failure log, so until one is set events
 * pass on unhandled.
 */
#include "pallwick/common/gui/scriptwindows/ZubJavaScriptWxEventSink.h"

#include "Zub/zublib/core/ZubErrorDescriptionSaver.h"
#include "Zub/zublib/script/ZubInterpretHeap.h"
#include "pallwick/common/gui/scriptwindows/ZubJavaScriptWindowsSupport.h"

#include <wx/window.h>

using ZubScriptWindows::text_of;

namespace
{
// The fields of the event object, all not enumerable, not deletable and writable.
RuntimeError define_field(ZubInterpretObject* object, const char* name, const ZubVariant& value)
{
    return ZubInterpretObject::define(object, SZubSOI::named(name), value, true, true, false);
}

// One status runs through the whole build: after the first failed definition the remaining ones
// are skipped and that error is returned.
RuntimeError make_event_object(ZubInterpretStack& stack,
                               ZubJavaScriptWindowingObjectsRegistry& registry, wxEvent& event,
                               ZubVariant& result)
{
    if (const RuntimeError error = stack.get_heap()->create_object(result))
        return error;
    ZubInterpretObject* object = nullptr;
    (void)result.as_object(object);
    ZubVariant field;
    field.set_number(event.GetEventType());
    RuntimeError status = define_field(object, "event_type", field);
    // The event_object field exists only when the source is a window for which the registry
    // returns an object. For an event sent by a menu, say, the field is not defined at all.
    if (auto* source = wxDynamicCast(event.GetEventObject(), wxWindow);
        source != nullptr && status == 0)
        if (ZubJavaScriptWindow* window = registry.get_window_object(source))
        {
            field.set_object(window);
            status = define_field(object, "event_object", field);
        }
    field.set_number(event.GetId());
    if (status == 0)
        status = define_field(object, "id", field);
    if (auto* command = dynamic_cast<wxCommandEvent*>(&event); command != nullptr && status == 0)
    {
        field.set_number(command->GetInt());
        status = define_field(object, "selection", field);
        field.set_string(ZubDescStr(command->GetString()));
        if (status == 0)
            status = define_field(object, "string", field);
    }
    else if (auto* show = dynamic_cast<wxShowEvent*>(&event); show != nullptr && status == 0)
    {
        field.set_boolean(show->IsShown());
        status = define_field(object, "show", field);
    }
    return status;
}

// Copies what the handler may have changed in the event object back into the native event.
RuntimeError write_back(ZubInterpretStack& stack, const ZubVariant& value, wxEvent& event)
{
    ZubScriptableObject* object = value.get_type() == zvt_object ? value.get_object() : nullptr;
    if (object == nullptr)
        return stack.throw_error(sec_type_error, text_of("unexpected event object"));
    std::int32_t type = 0;
    std::int32_t id = 0;
    if (const RuntimeError error = ZubScriptableObject::get_member_as_int32(
            object, SZubSOI::named("event_type"), stack, type, false))
        return error;
    if (const RuntimeError error = ZubScriptableObject::get_member_as_int32(
            object, SZubSOI::named("id"), stack, id, false))
        return error;
    if (type == wxEVT_BUTTON || type == wxEVT_MENU)
    {
        // The type was read from the script object, where the handler can overwrite it, so the
        // class of the native event is checked on its own. On a mismatch nothing is copied and the
        // call still succeeds.
        auto* command = dynamic_cast<wxCommandEvent*>(&event);
        if (command == nullptr)
            return 0;
        std::int32_t selection = 0;
        if (const RuntimeError error = ZubScriptableObject::get_member_as_int32(
                object, SZubSOI::named("selection"), stack, selection, false))
            return error;
        ZubDescStr text;
        if (const RuntimeError error = ZubScriptableObject::get_member_as_string(
                object, SZubSOI::named("string"), stack, text, false))
            return error;
        // Both values have been converted before either is stored, so a failed conversion leaves
        // the native event as it was.
        command->SetInt(selection);
        command->SetString(text.to_wx());
        return 0;
    }
    if (type == wxEVT_SHOW)
    {
        auto* show = dynamic_cast<wxShowEvent*>(&event);
        if (show == nullptr)
            return 0;
        bool shown = false;
        if (const RuntimeError error = ZubScriptableObject::get_member_as_boolean(
                object, SZubSOI::named("show"), stack, shown, false))
            return error;
        show->SetShow(shown);
        return 0;
    }
    return stack.throw_error(sec_error, text_of("event type not yet supported"));
}
} // namespace

ZubJavaScriptWxEventSink::~ZubJavaScriptWxEventSink()
{
    // A null target takes the bindings off the window and makes bind_entry do nothing. The window
    // must still be alive if entries are bound, since Unbind is called on it.
    set_target(nullptr);
}

void ZubJavaScriptWxEventSink::set_target(wxWindow* target)
{
    // unbind_entry works on m_target, so the old bindings have to go before the pointer changes.
    // This keeps `bound` true only for entries bound on the current target.
    for (const SEventEntry& entry : m_entries)
        unbind_entry(entry);
    m_target = target;
    for (const SEventEntry& entry : m_entries)
        bind_entry(entry);
}

void ZubJavaScriptWxEventSink::set_handler(std::int32_t kind, std::int32_t first, std::int32_t last,
                                           const ZubVariant& handler)
{
    SEventEntry key;
    key.event_kind = kind;
    key.first_id = first;
    key.last_id = last;
    // When the pair of kind and last identifier is already stored, insert returns that entry, so
    // its handler is replaced and no second entry arises.
    const SEventEntry& entry = *m_entries.insert(key).first;
    entry.handler = handler;
    // For an entry that is already bound, bind_entry returns at once. The existing binding serves
    // the new function too, because dispatch reads the handler from the entry when the event
    // arrives.
    if (ZubScriptWindows::is_callable(handler))
        bind_entry(entry);
    else
        unbind_entry(entry);
}

const ZubVariant* ZubJavaScriptWxEventSink::find_handler(std::int32_t kind, std::int32_t last) const
{
    SEventEntry key;
    key.event_kind = kind;
    key.last_id = last;
    const auto it = m_entries.find(key);
    // The pointer leads into the stored entry, so a later set_handler for the same pair changes
    // the value behind it.
    return it != m_entries.end() ? &it->handler : nullptr;
}

void ZubJavaScriptWxEventSink::bind_entry(const SEventEntry& entry)
{
    if (m_target == nullptr || entry.bound || !ZubScriptWindows::is_callable(entry.handler))
        return;
    m_target->Bind(wxEventTypeTag<wxEvent>(entry.event_kind), &ZubJavaScriptWxEventSink::dispatch,
                   this, entry.first_id, entry.last_id);
    entry.bound = true;
}

void ZubJavaScriptWxEventSink::unbind_entry(const SEventEntry& entry)
{
    if (m_target == nullptr || !entry.bound)
        return;
    // The toolkit finds a binding by its event type, method, sink and identifier range, so these
    // arguments must stay equal to those given to Bind.
    m_target->Unbind(wxEventTypeTag<wxEvent>(entry.event_kind), &ZubJavaScriptWxEventSink::dispatch,
                     this, entry.first_id, entry.last_id);
    entry.bound = false;
}

void ZubJavaScriptWxEventSink::dispatch(wxEvent& event)
{
    SEventEntry key;
    key.event_kind = event.GetEventType();
    key.last_id = event.GetId();
    // The set is ordered by last identifier within a kind, so this finds the first range that ends
    // at or after the event's identifier. With a range of 10 to 20 and identifier 15, the entry
    // ending at 20 is found, and matches then checks that 15 is not below 10.
    const auto it = m_entries.lower_bound(key);
    ZubScriptableObject* function = nullptr;
    if (it == m_entries.end() || !it->matches(key.event_kind, key.last_id) ||
        !ZubScriptWindows::is_callable(it->handler) || m_registry == nullptr ||
        !it->handler.as_object(function))
    {
        // No script handler for this one: the event goes on.
        event.Skip();
        return;
    }
    ZubJavaScriptWindowingObjectsRegistry& registry = *m_registry;
    ZubInterpretStack& stack = registry.get_environment().stack;
    const ZubErrorDescriptionSaver saver;
    // Held across the call, which may replace the handler or drop the last reference to
    // the window object.
    ZubIGCVariant handler(&stack, it->handler);
    ZubIGCVariant self(&stack);
    self.value.set_object(&m_owner);
    ZubIGCVariant event_object(&stack);
    // From here on the event is not skipped, so the toolkit takes it as handled even when the
    // script fails.
    RuntimeError status = make_event_object(stack, registry, event, event_object.value);
    if (status == 0)
    {
        ZubIGCVariant result(&stack);
        status = function->execute(&m_owner, stack, result.value, false, event_object.value,
                                   ZubVariant(), ZubVariant());
    }
    // Runs only after a successful call: a handler that failed leaves the native event unchanged.
    if (status == 0)
        status = write_back(stack, event_object.value, event);
    if (status != 0)
        registry.log_script_failure(status);
}

void ZubJavaScriptWxEventSink::gc_mark_used(ZubInterpretHeap& heap) const
{
    // Entries that are not bound are marked as well, since find_handler can still hand out their
    // values.
    for (const SEventEntry& entry : m_entries)
        if (ZubScriptableObject* object = entry.handler.get_held_object())
            heap.mark_used(object);
}
