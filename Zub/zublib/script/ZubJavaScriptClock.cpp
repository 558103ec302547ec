/*
 * Lets script code run later: the four script functions convert their arguments and hand them to
 * `add_timer` or `clear_timer`, which keep the timer list and the time-event source in step. When
 * the source reports a due event, `time_event` looks its identifier up in the list and runs the
 * code on the attached environment's stack. `install` must register the class before it looks up
 * the prototype, and it attaches the new clock so that the end of the environment stops it. The
 * clock is a heap object, and marking it also marks the functions its timers hold.
 */
#include "Zub/zublib/script/ZubJavaScriptClock.h"

#include "Zub/zublib/core/ZubDescriptiveError.h"
#include "Zub/zublib/core/ZubErrorDescriptionSaver.h"
#include "Zub/zublib/script/SZubJavaScriptEnvironment.h"
#include "Zub/zublib/script/ZubInterpretHeap.h"
#include "Zub/zublib/script/ZubInterpretObject.h"
#include "Zub/zublib/script/ZubInterpretNativeFunction.h"
#include "Zub/zublib/script/ZubInterpreter.h"
#include "Zub/zublib/script/ZubJavaScriptFunction.h"

wxIMPLEMENT_DYNAMIC_CLASS(ZubJavaScriptClock, ZubPrototypedScriptableObject);

namespace
{
// Asks for the two function classes in turn; an object of another class counts as not callable, so
// `clock_set` turns it into text.
bool is_callable(const ZubVariant& value)
{
    ZubJavaScriptFunction* script = nullptr;
    ZubInterpretNativeFunction* native = nullptr;
    return value.as_object(script) || value.as_object(native);
}

// setTimeout (selector 1) and setInterval (selector 0): code, delay.
RuntimeError clock_set(ZubScriptableObject* self, std::uint32_t argc, ZubInterpretStack& stack,
                       ZubVariant& result, std::uint32_t selector, bool)
{
    // Set before the checks, so a failing conversion leaves undefined as the result.
    result.set_undefined();
    auto* clock = wxDynamicCast(self, ZubJavaScriptClock);
    if (clock == nullptr)
        return stack.throw_error(sec_type_error);
    ZubIGCVariant code(&stack, stack.get_parameter(0, argc));
    if (!is_callable(code.value))
    {
        // The text is made now and not when the timer is due, so later changes to an object passed
        // as code have no effect.
        ZubDescStr text;
        if (const RuntimeError error = stack.get_heap()->to_string(stack, code.value, text))
            return error;
        code.value.set_string(text);
    }
    std::uint32_t delay = 0;
    if (const RuntimeError error = stack.get_heap()->to_uint32(stack, stack.get_parameter(1, argc), delay))
        return error;
    result.set_number(clock->add_timer(std::int32_t(selector), code.value, delay));
    return 0;
}

// clearTimeout (selector 1) and clearInterval (selector 0): identifier.
RuntimeError clock_clear(ZubScriptableObject* self, std::uint32_t argc, ZubInterpretStack& stack,
                         ZubVariant& result, std::uint32_t selector, bool)
{
    result.set_undefined();
    auto* clock = wxDynamicCast(self, ZubJavaScriptClock);
    if (clock == nullptr)
        return stack.throw_error(sec_type_error);
    std::uint32_t identifier = 0;
    if (const RuntimeError error =
            stack.get_heap()->to_uint32(stack, stack.get_parameter(0, argc), identifier))
        return error;
    clock->clear_timer(std::int32_t(selector), std::int32_t(identifier));
    return 0;
}

// The selector doubles as the timer kind. That is how `clock_set` serves both setTimeout and
// setInterval, and `clock_clear` both clearing functions.
constexpr ZubInterpreter::SObjectDesc clock_function(const ZubStaticStrS& name, std::uint32_t arity,
                                                     ZubNativeImplementation call, std::uint32_t selector)
{
    return {name, selector, 0, call, nullptr, arity, zub_static_str(""), wxCLASSINFO(ZubJavaScriptClock),
            nullptr, 0, nullptr, 0, nullptr};
}

const ZubInterpreter::SObjectDesc clock_functions[] = {
    clock_function(zub_static_str("setTimeout"), 2, clock_set, ZubJavaScriptClock::kind_timeout),
    clock_function(zub_static_str("setInterval"), 2, clock_set, ZubJavaScriptClock::kind_interval),
    clock_function(zub_static_str("clearTimeout"), 1, clock_clear, ZubJavaScriptClock::kind_timeout),
    clock_function(zub_static_str("clearInterval"), 1, clock_clear, ZubJavaScriptClock::kind_interval),
};
} // namespace

ZubJavaScriptClock::ZubJavaScriptClock(ZubTimeEventSource::Clock now) : m_source(std::move(now)) {}

ZubJavaScriptClock::~ZubJavaScriptClock()
{
    // The body runs before the members are destroyed, so `m_source` can still take its events
    // back.
    stop();
}

const ZubInterpreter::SClassDesc& ZubJavaScriptClock::class_description()
{
    static const ZubInterpreter::SClassDesc description = {
        zub_static_str("System.Clock"), zub_static_str(""), wxCLASSINFO(ZubInterpretObject), clock_functions,
        std::uint32_t(std::size(clock_functions))};
    return description;
}

RuntimeError ZubJavaScriptClock::install(SZubJavaScriptEnvironment& environment, ZubInterpretObject* owner,
                                         ZubTimeEventSource::Clock now, ZubJavaScriptClock** made)
{
    if (const RuntimeError error = environment.register_classes(&class_description(), 1))
        return error;
    auto* clock = new ZubJavaScriptClock(std::move(now));
    environment.heap->add_object(clock);
    clock->attach(environment);
    ZubIGCVariant value(&environment.stack);
    value.value.set_object(clock);
    // Relies on the registration above. If the global is not an object, no prototype is set here.
    const ZubVariant prototype = environment.get_global(ZubDescStr(wxString("System.Clock")));
    ZubScriptableObject* prototype_object = nullptr;
    if (prototype.as_object(prototype_object))
        (void)clock->set_prototype(environment.stack, prototype);
    // Filled before the member is defined, so the caller has the clock even when that last step
    // fails.
    if (made != nullptr)
        *made = clock;
    return ZubInterpretObject::define(owner, SZubSOI::named("Clock"), value.value, true, true, true);
}

void ZubJavaScriptClock::attach(SZubJavaScriptEnvironment& environment)
{
    m_environment = &environment;
    // Timer code must never run on an environment that is gone.
    environment.add_end_handler(
        [this]
        {
            // Both steps count: the events are withdrawn, and the null pointer makes `time_event`
            // return early should one still arrive.
            stop();
            m_environment = nullptr;
        });
}

void ZubJavaScriptClock::stop()
{
    for (const STimerDescription& timer : m_timers)
        m_source.remove_event(timer.identifier);
    // The list is needed up to here, as it holds the identifiers to remove; the source is rearmed
    // once they are gone.
    m_timers.clear();
    m_source.rearm();
}

std::int32_t ZubJavaScriptClock::add_timer(std::int32_t kind, const ZubVariant& code, std::uint32_t delay)
{
    // The source comes first because it issues the identifier under which the timer is recorded
    // and later found.
    const std::int32_t identifier = m_source.add_event(delay, this, kind == kind_timeout);
    STimerDescription description;
    description.identifier = identifier;
    description.kind = kind;
    description.code = code;
    m_timers.push_back(std::move(description));
    return identifier;
}

void ZubJavaScriptClock::clear_timer(std::int32_t kind, std::int32_t identifier)
{
    // Identifier and kind must both match: clearInterval with an identifier from setTimeout
    // cancels nothing. An unknown identifier is no error.
    for (auto it = m_timers.begin(); it != m_timers.end(); ++it)
        if (it->identifier == identifier && it->kind == kind)
        {
            m_source.remove_event(identifier);
            // Erasing invalidates `it`, so the loop has to end here.
            m_timers.erase(it);
            return;
        }
}

ZubDescStr ZubJavaScriptClock::get_class() const
{
    return ZubDescStr(wxString("System.Clock"));
}

RuntimeError ZubJavaScriptClock::fill_local_members_map(ZubInterpretStack&, CombStorage<SZubSOI>&, bool)
{
    return 0;
}

RuntimeError ZubJavaScriptClock::get_local_state(const SZubSOI&, ZubInterpretStack&, ZubVariant&)
{
    return 2000;
}

bool ZubJavaScriptClock::has_local_property(const SZubSOI&, ZubInterpretStack&, bool&, bool&)
{
    // The clock has no members of its own, so `enumerable` and `writable` stay untouched.
    return false;
}

void ZubJavaScriptClock::gc_mark_used(ZubInterpretHeap& heap) const
{
    // A function passed to setTimeout may be referenced by nothing but its timer; without this
    // marking it could be collected before it is due.
    ZubPrototypedScriptableObject::gc_mark_used(heap);
    for (const STimerDescription& timer : m_timers)
        if (ZubScriptableObject* object = timer.code.get_held_object())
            heap.mark_used(object);
}

void ZubJavaScriptClock::time_event(ZubTimeEventSource&, std::int32_t identifier)
{
    std::size_t index = 0;
    while (index < m_timers.size() && m_timers[index].identifier != identifier)
        ++index;
    if (index == m_timers.size() || m_environment == nullptr)
        return;
    SZubJavaScriptEnvironment& environment = *m_environment;
    ZubInterpretStack& stack = environment.stack;
    const ZubErrorDescriptionSaver saver;
    // Kind and code are copied out because the run may add or clear timers, which shifts or
    // reallocates `m_timers` and makes `index` stale.
    const std::int32_t kind = m_timers[index].kind;
    // Held across the run, which may clear this very timer.
    ZubIGCVariant code(&stack, m_timers[index].code);
    RuntimeError status = 0;
    ZubScriptableObject* function = nullptr;
    if (is_callable(code.value) && code.value.as_object(function))
    {
        ZubIGCVariant result(&stack);
        status = function->execute(nullptr, 0, stack, result.value, false);
    }
    else
    {
        const ZubDescStr name(wxString(kind == kind_timeout ? "timeout script" : "interval timer script"));
        status = environment
                     .evaluate_text(nullptr, code.value.get_string(), environment.scope_chain,
                                    environment.global_object, nullptr, false, &name)
                     .status;
    }
    if (status != 0)
    {
        // The error is taken from the stack even when there is no user interface to log it.
        const ZubDescriptiveError error(stack.take_error(status));
        if (IZubScriptUserInterface* ui = environment.get_user_interface())
            ui->log_script_error(error.code(), error.get_full_text());
    }
    // A timeout stays listed during its run and goes afterwards, whether or not the run failed. If
    // its own code has already cleared it, this finds nothing. An interval stays listed for its
    // next event.
    if (kind == kind_timeout)
        clear_timer(kind_timeout, identifier);
}
