// The system objects of scripts: LinearRange, Machine, Environment, I18N, System with its
// Console and Threading.Thread, and their installation into an environment.
#include "Zub/zublib/core/ZubDescriptiveError.h"
#include "Zub/zublib/core/ZubLogCapture.h"
#include "Zub/zublib/core/ZubRunnableBreaker.h"
#include "Zub/zublib/core/ZubTranslate.h"
#include "Zub/zublib/script/SZubJavaScriptEnvironment.h"
#include "Zub/zublib/script/ZubInterpretConsole.h"
#include "Zub/zublib/script/ZubInterpretObject.h"
#include "Zub/zublib/script/ZubInterpreterModule.h"
#include "Zub/zublib/script/ZubLinearRange.h"
#include "Zub/zublin/platform/ZubSystem.h"

#include <chrono>
#include <string>
#include <wx/intl.h>
#include <wx/log.h>

using ZubInterpreter::SClassDesc;
using ZubInterpreter::SModuleDesc;
using ZubInterpreter::SObjectDesc;

namespace
{
ZubDescStr ascii(const char* text)
{
    return ZubDescStr(text, ZUB_STR_END, ZubEnc::us_ascii);
}

RuntimeError first_error(RuntimeError result, RuntimeError status)
{
    return result != 0 ? result : status;
}

bool is_undefined(const ZubVariant& value)
{
    return value.get_type() == zvt_undefined || value.get_type() == zvt_none;
}

// Defines object.<name> := value, DontEnum, DontDelete and ReadOnly.
RuntimeError define_fixed(ZubInterpretObject* object, const char* name, const ZubVariant& value)
{
    return ZubInterpretObject::define(object, SZubSOI::named(name), value, true, true, true);
}

// ---- Environment ---------------------------------------------------------------------------

// get_value (name): the variable's value as a string, undefined when it is not set.
RuntimeError environment_get_value(ZubScriptableObject*, std::uint32_t argc,
                                   ZubInterpretStack& stack, ZubVariant& result, std::uint32_t,
                                   bool)
{
    result.set_undefined();
    ZubDescStr name;
    const RuntimeError error =
        stack.get_heap()->to_string(stack, stack.get_parameter(0, argc), name);
    if (error != 0)
        return error;
    ZubDescStr value;
    ZubError found;
    {
        wxLogNull silent;
        found = ZubSystem::get_environment_variable(name, value);
    }
    if (found.code() != 0)
        ZubError::clear_thread_description();
    else
        result.set_string(ZubInterpretConsole::outside_text(value));
    return 0;
}

// ---- I18N ----------------------------------------------------------------------------------

// translate (text[, plural, n][, domain]): the translation; the untranslated text when the
// catalogues have none.
RuntimeError i18n_translate(ZubScriptableObject*, std::uint32_t argc, ZubInterpretStack& stack,
                            ZubVariant& result, std::uint32_t, bool)
{
    ZubInterpretHeap& heap = *stack.get_heap();
    const bool plural_form =
        argc > 2 && (!is_undefined(stack.get_parameter(2, argc)) ||
                     (argc > 3 && !is_undefined(stack.get_parameter(3, argc))));
    // Conversions stop at the first failure (a pending exception must not meet further
    // script code); the translation of what was converted is the result even then.
    ZubDescStr text;
    RuntimeError status = heap.to_string(stack, stack.get_parameter(0, argc), text);
    ZubDescStr plural;
    std::uint32_t n = 0;
    if (plural_form && status == 0)
        status = heap.to_string(stack, stack.get_parameter(1, argc), plural);
    if (plural_form && status == 0)
        status = heap.to_uint32(stack, stack.get_parameter(2, argc), n);
    const std::uint32_t domain_index = plural_form ? 3 : 1;
    std::string domain;
    if (status == 0 && !is_undefined(stack.get_parameter(domain_index, argc)))
    {
        ZubDescStr given;
        status = heap.to_string(stack, stack.get_parameter(domain_index, argc), given);
        if (status == 0)
        {
            // Catalogue names are file names.
            const ZubDescStr name = given.converted(ZubSystem::get_filesystem_encoding(), false);
            domain.assign(reinterpret_cast<const char*>(name.get_data()), name.get_byte_length());
        }
    }
    const char* domain_name = domain.empty() ? nullptr : domain.c_str();
    result.set_string(plural_form ? zub_translate_plural_str(text, plural, n, domain_name)
                                  : zub_translate_str(text, domain_name));
    return status;
}

// load_catalog (name): adds the catalogue to the current wxLocale's translations. Adding a
// catalogue while another thread translates is not safe (ZubTranslate.h): it belongs to the
// scripts of the main thread, or to moments when no other thread translates.
RuntimeError i18n_load_catalog(ZubScriptableObject*, std::uint32_t argc, ZubInterpretStack& stack,
                               ZubVariant& result, std::uint32_t, bool)
{
    result.set_undefined();
    ZubDescStr name;
    const RuntimeError error =
        stack.get_heap()->to_string(stack, stack.get_parameter(0, argc), name);
    if (error != 0)
        return error;
    bool has_locale = false;
    bool loaded = true;
    wxString log_text;
    {
        // wxWidgets reports why a catalogue cannot be loaded only through its log.
        ZubLogCapture capture;
        if (wxLocale* locale = zub_active_locale())
        {
            has_locale = true;
            const wxString domain = name.to_wx();
            if (!locale->IsLoaded(domain))
                loaded = locale->AddCatalog(domain);
        }
        log_text = capture.get_text();
    }
    if (!has_locale)
        return stack.throw_error(sec_error, ascii("no locale object configured"));
    if (!loaded)
        return stack.throw_error(sec_error, ZubDescStr(log_text, ZubEnc::utf8));
    return 0;
}

// ---- Threading -----------------------------------------------------------------------------

struct SSleepClock
{
    std::chrono::steady_clock::time_point start;
    std::int32_t milliseconds;
};

bool sleep_elapsed(void* data)
{
    const auto* clock = static_cast<const SSleepClock*>(data);
    const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - clock->start);
    return elapsed.count() / 1000 >= clock->milliseconds;
}
} // namespace

RuntimeError zub_script_sleep(ZubScriptableObject*, std::uint32_t argc, ZubInterpretStack& stack,
                              ZubVariant& result, std::uint32_t, bool)
{
    result.set_undefined();
    std::int32_t milliseconds = 0;
    if (argc > 0)
    {
        const RuntimeError error =
            stack.get_heap()->to_int32(stack, stack.get_parameter(0, argc), milliseconds);
        if (error != 0)
            return error;
    }
    auto* environment = dynamic_cast<SZubJavaScriptEnvironment*>(stack.get_environment_link());
    IZubScriptUserInterface* ui = environment ? environment->get_user_interface() : nullptr;
    ZubRunnableBreaker* breaker = milliseconds > 100 && ui ? ui->get_breaker() : nullptr;
    if (!breaker)
    {
        fnSleepMilliseconds(milliseconds > 0 ? std::uint32_t(milliseconds) : 0);
        return 0;
    }
    SSleepClock clock{std::chrono::steady_clock::now(), milliseconds};
    if (!breaker->vrb_wait_until(&sleep_elapsed, &clock, -1))
    {
        // Raised here rather than thrown, so that the message is the cancellation's own.
        ZubError::clear_thread_description();
        return stack.throw_error_from(ZubDescriptiveError(1004, nullptr));
    }
    return 0;
}

namespace
{
// ---- Module descriptions -------------------------------------------------------------------

constexpr SObjectDesc function_entry(const ZubStaticStrS& name, std::uint32_t arity,
                                     ZubNativeImplementation call)
{
    return {name,    0,       0, call,    nullptr, arity,  zub_static_str(""),
            nullptr, nullptr, 0, nullptr, 0,       nullptr};
}

// An object that cannot be called, whose "prototype" is the class's registered prototype.
constexpr SObjectDesc class_object(const ZubStaticStrS& name, const ZubStaticStrS& class_name,
                                   const SObjectDesc* members, std::uint32_t member_count)
{
    return {name,         0,       0, nullptr, nullptr, 0, class_name, nullptr, members,
            member_count, nullptr, 0, nullptr};
}

const SObjectDesc environment_methods[] = {
    function_entry(zub_static_str("get_value"), 1, environment_get_value)};
const SClassDesc environment_classes[] = {{zub_static_str("Environment"), zub_static_str("Object"),
                                           wxCLASSINFO(ZubInterpretObject), environment_methods,
                                           1}};
const SObjectDesc environment_objects[] = {
    class_object(zub_static_str("Environment"), zub_static_str("Environment"), nullptr, 0)};
const SModuleDesc environment_module = {environment_objects, 1, environment_classes, 1};

const SObjectDesc i18n_methods[] = {
    function_entry(zub_static_str("translate"), 1, i18n_translate),
    function_entry(zub_static_str("load_catalog"), 1, i18n_load_catalog),
};
const SClassDesc i18n_classes[] = {{zub_static_str("I18N"), zub_static_str("Object"),
                                    wxCLASSINFO(ZubInterpretObject), i18n_methods, 2}};
const SObjectDesc i18n_objects[] = {
    class_object(zub_static_str("I18N"), zub_static_str("I18N"), nullptr, 0)};
const SModuleDesc i18n_module = {i18n_objects, 1, i18n_classes, 1};

const SObjectDesc thread_members[] = {function_entry(zub_static_str("sleep"), 0, zub_script_sleep)};
const SClassDesc threading_classes[] = {{zub_static_str("System.Threading.Thread"),
                                         zub_static_str("Object"), wxCLASSINFO(ZubInterpretObject),
                                         nullptr, 0}};
const SObjectDesc threading_objects[] = {class_object(
    zub_static_str("Thread"), zub_static_str("System.Threading.Thread"), thread_members, 1)};
const SModuleDesc threading_module = {threading_objects, 1, threading_classes, 1};
} // namespace

RuntimeError SZubJavaScriptEnvironment::install_system_module()
{
    auto* global = dynamic_cast<ZubInterpretObject*>(get_global_object());
    // Nothing can be installed without the built-ins' global object.
    if (global == nullptr)
        return sst_internal_state;
    RuntimeError result =
        register_module(ZubInterpreter::LinearRange::module_description(), global);

    ZubDescStr description;
    ZubSystem::get_os_description(description);
    std::uint32_t kind = 0;
    std::uint32_t major = 0;
    std::uint32_t minor = 0;
    ZubSystem::get_os_version(kind, major, minor);
    // Each new object is held until a member of the global object holds it: every addition
    // to the heap may collect.
    ZubIGCVariant machine(&stack);
    result = first_error(result, heap->create_object(machine.value));
    ZubInterpretObject* machine_object = nullptr;
    if (machine.value.as_object(machine_object))
    {
        result = first_error(result, define_fixed(global, "Machine", machine.value));
        ZubVariant value;
        value.set_string(description);
        result = first_error(result, define_fixed(machine_object, "system_name", value));
        value.set_number(double(major));
        result = first_error(result, define_fixed(machine_object, "system_major_version", value));
        value.set_number(double(minor));
        result = first_error(result, define_fixed(machine_object, "system_minor_version", value));
    }

    result = first_error(result, register_module(environment_module, global));
    result =
        first_error(result, define_fixed(global, "Environment", get_global(ascii("Environment"))));
    result = first_error(result, register_module(i18n_module, global));
    result = first_error(result, define_fixed(global, "I18N", get_global(ascii("I18N"))));

    ZubIGCVariant system(&stack);
    result = first_error(result, heap->create_object(system.value));
    ZubInterpretObject* system_object = nullptr;
    if (!system.value.as_object(system_object))
        return result;
    result = first_error(result, define_fixed(global, "System", system.value));

    ZubInterpretConsole::ignore_broken_pipe();
    result =
        first_error(result, register_module(ZubInterpretConsole::module_description(), global));
    result = first_error(
        result, define_fixed(system_object, "Console", get_global(ascii("System.Console"))));

    ZubIGCVariant threading(&stack);
    result = first_error(result, heap->create_object(threading.value));
    ZubInterpretObject* threading_object = nullptr;
    if (!threading.value.as_object(threading_object))
        return result;
    result = first_error(result, register_module(threading_module, threading_object));
    result = first_error(result, define_fixed(system_object, "Threading", threading.value));
    return result;
}
