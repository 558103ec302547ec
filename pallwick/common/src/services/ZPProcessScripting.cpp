// The script functions of processes and waitables: "System.Process.launch",
// "System.Synchronization.Waitable.wait", "System.Synchronization.sleep", the waitable's
// "cancel", and their installation under "System".
#include "Zub/zublib/core/ZubRunnableBreaker.h"
#include "Zub/zublib/script/SZubJavaScriptEnvironment.h"
#include "Zub/zublib/script/ZubInterpretHeap.h"
#include "Zub/zublib/script/ZubInterpretObject.h"
#include "Zub/zublib/script/ZubInterpreterModule.h"
#include "Zub/zublib/script/ZubJavaScriptArray.h"
#include "Zub/zublib/script/ZubNativeBinding.h"
#include "Zub/zublin/platform/ZubSystem.h"
#include "pallwick/common/src/services/ZPProcessScripter.h"

#include <iterator>
#include <vector>

using ZubInterpreter::SClassDesc;
using ZubInterpreter::SModuleDesc;
using ZubInterpreter::SObjectDesc;

namespace
{
ZubDescStr ascii(const char* text)
{
    return ZubDescStr(text, ZUB_STR_END, ZubEnc::us_ascii);
}

bool is_absent(const ZubVariant& value)
{
    return value.get_type() == zvt_none || value.get_type() == zvt_undefined;
}

SZubJavaScriptEnvironment* environment_of(ZubInterpretStack& stack)
{
    return dynamic_cast<SZubJavaScriptEnvironment*>(stack.get_environment_link());
}

// The first failure of a call that goes on after it: its exception is kept aside (rooted)
// and raised again when the call ends.
class SDeferredFailure
{
public:
    explicit SDeferredFailure(ZubInterpretStack& stack) : m_stack(stack), m_kept(&stack) {}

    void keep(RuntimeError status)
    {
        if (status == 0)
            return;
        if (m_status == 0)
        {
            m_status = status;
            m_kept.value = m_stack.get_pending_exception();
        }
        m_stack.clear_pending_exception();
    }
    bool is_set() const { return m_status != 0; }
    RuntimeError raise()
    {
        if (m_status == 0)
            return 0;
        if (m_kept.value.get_type() == zvt_none)
            return m_status;
        return m_stack.set_pending_exception(m_kept.value);
    }

private:
    ZubInterpretStack& m_stack;
    ZubIGCVariant m_kept;
    RuntimeError m_status = 0;
};

// ---- wait ----------------------------------------------------------------------------------

struct SWaitList
{
    std::vector<NQWaitableObjectScripter*> waitables;
    std::size_t finished = 0;
};

bool task_finished(const NQWaitableObjectScripter& waitable)
{
    const ZubSmartPtr<ZubRunnable>& task = waitable.get_task();
    return !task || task->is_task_finished();
}

// The first waitable of the list whose task has finished, by index.
bool first_finished(void* data)
{
    auto& list = *static_cast<SWaitList*>(data);
    for (std::size_t i = 0; i < list.waitables.size(); ++i)
        if (task_finished(*list.waitables[i]))
        {
            list.finished = i;
            return true;
        }
    return false;
}

// Waits through the environment's user interface until a waitable of the list has finished;
// false when the interface broke the wait. Without a user interface the thread polls alone.
bool wait_for_first(ZubInterpretStack& stack, SWaitList& list)
{
    SZubJavaScriptEnvironment* environment = environment_of(stack);
    IZubScriptUserInterface* ui = environment ? environment->get_user_interface() : nullptr;
    if (ZubRunnableBreaker* breaker = ui ? ui->get_breaker() : nullptr)
        return breaker->vrb_wait_until(&first_finished, &list, -1);
    while (!first_finished(&list))
        fnSleepMilliseconds(1);
    return true;
}

const char* const wait_type_message =
    "parameter 0 should be a System.Synchronization.Waitable object or an Array of such objects";

// The waitables named by `argument`: one waitable, or an Array of them.
RuntimeError collect_waitables(ZubInterpretStack& stack, const ZubVariant& argument,
                               SWaitList& list, ZubJavaScriptArray*& array)
{
    array = nullptr;
    NQWaitableObjectScripter* waitable = nullptr;
    if (argument.as_object(waitable) && waitable)
    {
        list.waitables.push_back(waitable);
        return 0;
    }
    if (!argument.as_object(array) || !array)
        return stack.raise_error(sec_type_error, ascii(wait_type_message));
    std::uint32_t length = 0;
    if (const RuntimeError error = ZubInterpretStack::get_length_property(stack, array, length))
        return error;
    for (std::uint32_t i = 0; i < length; ++i)
    {
        ZubVariant element;
        if (const RuntimeError error = ZubScriptableObject::get_member(array, SZubSOI(i), stack, element))
            return error;
        if (!element.as_object(waitable) || !waitable)
            return stack.raise_error(sec_type_error, ascii(wait_type_message));
        list.waitables.push_back(waitable);
    }
    return 0;
}

// Removes element `index` of the array through its "splice".
RuntimeError splice_out(ZubInterpretStack& stack, ZubJavaScriptArray& array, std::uint32_t index)
{
    ZubIGCVariant splice(&stack);
    if (const RuntimeError error =
            ZubScriptableObject::get_member(&array, SZubSOI::named("splice"), stack, splice.value))
        return error;
    ZubScriptableObject* function = nullptr;
    if (!splice.value.as_object(function) || !function)
        return stack.raise_error(sec_type_error, ascii("Array splice is not a function"));
    ZubVariant start;
    start.set_number(index);
    ZubVariant count;
    count.set_number(1);
    ZubIGCVariant removed(&stack);
    return function->execute(&array, stack, removed.value, false, start, count, ZubVariant());
}

// wait (waitable or Array): the first waitable found finished, taken out of the Array; null
// at once for an empty Array. 1004 when the user interface breaks the wait.
RuntimeError wait_on(ZubInterpretStack& stack, const ZubVariant& argument, ZubVariant& result)
{
    result.set_null();
    SWaitList list;
    ZubJavaScriptArray* array = nullptr;
    if (const RuntimeError error = collect_waitables(stack, argument, list, array))
        return error;
    if (list.waitables.empty())
        return 0;
    if (!wait_for_first(stack, list))
    {
        ZubError::clear_thread_description();
        return stack.throw_error_from(ZubDescriptiveError(1004, nullptr));
    }
    NQWaitableObjectScripter* winner = list.waitables[list.finished];
    if (const RuntimeError error = winner->raise_poll_failure(stack))
        return error;
    stack.get_heap()->create_object_value(winner, result, zvt_object);
    if (array)
        return splice_out(stack, *array, std::uint32_t(list.finished));
    return 0;
}

RuntimeError waitable_wait(ZubScriptableObject*, std::uint32_t argc, ZubInterpretStack& stack,
                           ZubVariant& result, std::uint32_t, bool)
{
    return wait_on(stack, stack.get_parameter(0, argc), result);
}

RuntimeError waitable_cancel(ZubScriptableObject* this_object, std::uint32_t, ZubInterpretStack&,
                             ZubVariant& result, std::uint32_t, bool)
{
    result.set_undefined();
    // The function checked the receiver's class.
    static_cast<NQWaitableObjectScripter*>(this_object)->cancel_from_script();
    return 0;
}

// ---- launch --------------------------------------------------------------------------------

// launch (command, options): starts the command (split by the launcher's rules, never run
// through a shell); the process object when "asynchronous" is true, else undefined once the
// child has ended and its results are published.
RuntimeError process_launch(ZubScriptableObject*, std::uint32_t argc, ZubInterpretStack& stack,
                            ZubVariant& result, std::uint32_t, bool)
{
    result.set_undefined();
    SZubJavaScriptEnvironment* environment = environment_of(stack);
    if (!environment)
        return sst_internal_state;
    auto* process = new ZPProcessScripter(*environment);
    ZubIGCVariant held(&stack);
    stack.get_heap()->create_object_value(process, held.value, zvt_object);
    if (ZubScriptableObject* prototype = environment->get_class_prototype(process->get_class()))
    {
        ZubVariant value;
        value.set_object(prototype);
        (void)process->set_prototype(stack, value);
    }

    ZubDescStr command;
    if (const RuntimeError error = stack.get_heap()->to_string(stack, stack.get_parameter(0, argc), command))
        return error;
    // An empty command would never end: refused before anything starts.
    if (command.is_empty())
        return stack.raise_error(sec_type_error, ascii("parameter 0 should be a non-empty command line"));

    SDeferredFailure failure(stack);
    ZubScriptableObject* options = nullptr;
    const ZubVariant& second = stack.get_parameter(1, argc);
    if (!is_absent(second) && (!second.as_object(options) || !options))
    {
        options = nullptr;
        failure.keep(stack.raise_error(sec_type_error,
                                       ascii("parameter 1, when provided, should be an Object")));
    }
    process->set_options(options);
    if (options)
    {
        ZubVariant value;
        ZubScriptableObject* redirections = nullptr;
        if (ZubScriptableObject::get_member(options, SZubSOI::named("redirections"), stack, value) != 0)
            stack.clear_pending_exception();
        else if (value.as_object(redirections) && redirections)
            process->set_redirections(redirections);
    }
    if (process->get_redirections())
        for (auto which : {ZPProcessScripter::stream_input, ZPProcessScripter::stream_output,
                           ZPProcessScripter::stream_error})
            if (const RuntimeError error = process->set_up_redirection(stack, which))
                return error;

    bool asynchronous = false;
    if (options)
        failure.keep(ZubScriptableObject::get_member_as_boolean(
            options, SZubSOI::named("asynchronous"), stack, asynchronous, true));
    process->command = command;

    const ZubError started = process->start();
    if (asynchronous)
    {
        result = held.value;
        return failure.raise();
    }
    if (started.code() >= 1000)
        failure.keep(stack.throw_error_from(ZubDescriptiveError(started)));
    ZubIGCVariant waited(&stack);
    const RuntimeError waiting = wait_on(stack, held.value, waited.value);
    result.set_undefined();
    if (failure.is_set())
    {
        stack.clear_pending_exception();
        return failure.raise();
    }
    return waiting;
}

// ---- Module --------------------------------------------------------------------------------

constexpr SObjectDesc function_entry(const ZubStaticStrS& name, std::uint32_t arity,
                                     ZubNativeImplementation call, wxClassInfo* this_class = nullptr)
{
    return {name,       0,       0, call,    nullptr, arity,  zub_static_str(""),
            this_class, nullptr, 0, nullptr, 0,       nullptr};
}

// A plain object that cannot be called, holding its members.
constexpr SObjectDesc holder_object(const ZubStaticStrS& name, const SObjectDesc* members,
                                    std::uint32_t count)
{
    return {name, 0, 0, nullptr, nullptr, 0, zub_static_str(""), nullptr, members, count,
            nullptr, 0, nullptr};
}

const SObjectDesc waitable_functions[] = {
    function_entry(zub_static_str("wait"), 1, waitable_wait)};
const SObjectDesc synchronization_members[] = {
    holder_object(zub_static_str("Waitable"), waitable_functions, 1),
    function_entry(zub_static_str("sleep"), 1, zub_script_sleep),
};
const SObjectDesc process_functions[] = {
    function_entry(zub_static_str("launch"), 2, process_launch)};
const SObjectDesc system_objects[] = {
    holder_object(zub_static_str("Synchronization"), synchronization_members,
                  std::uint32_t(std::size(synchronization_members))),
    holder_object(zub_static_str("Process"), process_functions, 1),
};
const SObjectDesc waitable_methods[] = {function_entry(
    zub_static_str("cancel"), 1, waitable_cancel, wxCLASSINFO(NQWaitableObjectScripter))};
// A process object is a waitable: its class inherits the waitable's "cancel".
const SClassDesc process_classes[] = {
    {zub_static_str("System.Process"), zub_static_str("System.Synchronization.Waitable"),
     wxCLASSINFO(ZubInterpretObject), nullptr, 0},
    {zub_static_str("System.Synchronization.Waitable"), zub_static_str("Object"),
     wxCLASSINFO(ZubInterpretObject), waitable_methods, 1},
};
const SModuleDesc process_module = {system_objects, std::uint32_t(std::size(system_objects)),
                                    process_classes, std::uint32_t(std::size(process_classes))};
} // namespace

RuntimeError fnInstallProcessScripting(SZubJavaScriptEnvironment& environment)
{
    (void)NQWaitableObjectScripter::member_table();
    (void)ZPProcessScripter::member_table();
    auto* global = environment.get_global_object();
    if (!global)
        return 0;
    ZubVariant system;
    if (const RuntimeError error =
            ZubScriptableObject::get_member(global, SZubSOI::named("System"), environment.stack, system))
        return error;
    ZubInterpretObject* parent = nullptr;
    if (!system.as_object(parent) || !parent)
        return 0;
    return environment.register_module(process_module, parent);
}
