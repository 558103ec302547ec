// The application's scripting: the per-thread environment with the program's modules, the
// main environment's "Application" object and its methods, the globals "gc" and "log" and
// the two functions the application adds to "Machine".
#include "Zub/zublib/core/ZubTranslate.h"
#include "Zub/zublib/script/SZubJavaScriptEnvironment.h"
#include "Zub/zublib/script/ZubInterpretNativeFunction.h"
#include "Zub/zublib/script/ZubInterpretObject.h"
#include "Zub/zublib/script/ZubInterpreter.h"
#include "Zub/zublib/script/ZubInterpreterModule.h"
#include "Zub/zublib/script/ZubJavaScriptArray.h"
#include "Zub/zublib/script/ZubNativeBinding.h"
#include "Zub/zublib/text/ZubNaturalCompare.h"
#include "pallwick/common/src/config/IZPSerializableObject.h"
#include "pallwick/common/src/config/ZPConfig.h"
#include "pallwick/common/src/config/ZPConfigurationScript.h"
#include "pallwick/common/src/services/NQProgramLocation.h"
#include "pallwick/common/src/services/ZPCommandRunners.h"
#include "pallwick/common/src/services/ZPProcessScripter.h"
#include "pallwick/common/src/usersettings/STriStateQuestionAnswers.h"
#include "pallwick/common/src/vfs/ZPVFSScript.h"
#include "pallwick/vindle/src/app/ZPVindleApp.h"
#include "pallwick/vindle/src/config/SZPVindleSharedDocumentsOptions.h"
#include "pallwick/vindle/src/config/ZPVindleConfigurationScript.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentScript.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentType.h"

#include <csignal>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>

using ZubInterpreter::SObjectDesc;

namespace
{
ZubDescStr ascii(const char* text)
{
    return ZubDescStr(text, ZUB_STR_END, ZubEnc::us_ascii);
}

// object.<name> := value, DontEnum, DontDelete and ReadOnly.
RuntimeError define_fixed(ZubInterpretObject* object, const char* name, const ZubVariant& value)
{
    return ZubInterpretObject::define(object, SZubSOI::named(name), value, true, true, true);
}

// Lets a series of steps all run while the earliest failure is remembered: (0, 5) gives 5, (5, 7)
// gives 5 and (5, 0) gives 5.
RuntimeError first_error(RuntimeError result, RuntimeError status)
{
    return result != 0 ? result : status;
}

// A failure of 1000 or more escaping a method becomes a script exception.
template <class F>
RuntimeError guarded(ZubInterpretStack& stack, F&& body)
{
    // Only ZubError is translated; other C++ exceptions pass through. The script methods wrap
    // their calls into the configuration and the window hooks in this.
    try
    {
        return body();
    }
    catch (const ZubError& error)
    {
        return stack.throw_error_from(ZubDescriptiveError(error));
    }
}

// Matches the environment's ui_provider pointer; data is the ui_data stored beside it by
// setup_scripting, which is the application itself.
IZubScriptUserInterface* application_interface(void* data)
{
    return static_cast<ZPVindleApp*>(data)->get_user_interface();
}

// The application's own environment hook for the configuration objects.
SZubJavaScriptEnvironment* application_environment()
{
    ZPVindleApp* app = ZPVindleApp::get();
    // Goes through get_scripting_environment, so a configuration object asking from the main
    // thread can be what triggers the deferred setup.
    return app != nullptr ? app->get_scripting_environment() : nullptr;
}

// ---- Globals and Machine -------------------------------------------------------------------

// gc(): collects the calling environment's heap at once.
RuntimeError global_gc(ZubScriptableObject*, std::uint32_t, ZubInterpretStack& stack,
                       ZubVariant& result, std::uint32_t, bool)
{
    stack.get_heap()->collect_garbage();
    result.set_undefined();
    return 0;
}

// log(text, level): a warning entry when level is "warning" exactly, else an information
// entry, through the environment's user interface (nothing without one).
RuntimeError global_log(ZubScriptableObject*, std::uint32_t argc, ZubInterpretStack& stack,
                        ZubVariant& result, std::uint32_t, bool)
{
    result.set_undefined();
    ZubDescStr text;
    // A text that cannot be converted ends the call with the script's error, and nothing is
    // logged. The level below is treated more leniently.
    if (const RuntimeError error =
            ZubInterpreter::value_text(stack, stack.get_parameter(0, argc), text))
        return error;
    int level = wxLOG_Info;
    ZubDescStr level_name;
    // A level that cannot be converted does not stop the entry. The exception left by the
    // conversion is cleared in the else branch, and the text is logged as information; "Warning"
    // with a capital also ends up there, as the match is exact.
    if (argc > 1 &&
        ZubInterpreter::value_text(stack, stack.get_parameter(1, argc), level_name) == 0 &&
        level_name.compare("warning", ZUB_STR_END, ZubEnc::us_ascii, 0) == 0)
        level = wxLOG_Warning;
    else
        stack.clear_pending_exception();
    // Each cast yields null for a null or unsuitable pointer, so an environment without a link, or
    // with an interface of another kind, logs nothing and still succeeds.
    auto* link = dynamic_cast<SZubJavaScriptEnvironment*>(stack.get_environment_link());
    IZubScriptUserInterface* ui = link != nullptr ? link->get_user_interface() : nullptr;
    if (auto* nq = dynamic_cast<NQUserInterface*>(ui))
        nq->log_with_date(level, text.to_wx(), wxString(), wxDateTime::Now());
    return 0;
}

// Machine.escape_for_command_line(text).
RuntimeError machine_escape(ZubScriptableObject*, std::uint32_t argc, ZubInterpretStack& stack,
                            ZubVariant& result, std::uint32_t, bool)
{
    ZubDescStr text;
    if (const RuntimeError error =
            ZubInterpreter::value_text(stack, stack.get_parameter(0, argc), text))
        return error;
    result.set_string(ZubDescStr(fnEscapeCommandArgument(text.to_wx())));
    return 0;
}

// Machine.which(name): the first file of that name in the folders of PATH, absolute;
// undefined when none.
RuntimeError machine_which(ZubScriptableObject*, std::uint32_t argc, ZubInterpretStack& stack,
                           ZubVariant& result, std::uint32_t, bool)
{
    result.set_undefined();
    ZubDescStr name;
    if (const RuntimeError error =
            ZubInterpreter::value_text(stack, stack.get_parameter(0, argc), name))
        return error;
    // A name ending with a separator names a folder, which is never found.
    const wxString wanted = name.to_wx();
    // The emptiness test must come first, because Last() requires a non-empty string.
    if (wanted.empty() || wanted.Last() == '/')
        return 0;
    // The list is read from the environment at each call, so a changed PATH takes effect at once.
    wxPathList paths;
    paths.AddEnvList("PATH");
    const wxString found = paths.FindAbsoluteValidPath(wanted);
    if (!found.empty())
        result.set_string(ZubDescStr(found));
    return 0;
}

// Fills one row of the tables below. The datum is handed to the native function at each call,
// which lets one function serve two script names; this_class is the class that `this` must have,
// and null sets no such condition.
constexpr SObjectDesc function_entry(const ZubStaticStrS& name, std::uint32_t arity,
                                     ZubNativeImplementation call, std::uint32_t datum = 0,
                                     wxClassInfo* this_class = nullptr)
{
    return {name,       datum,   0, call,    nullptr, arity,  zub_static_str(""),
            this_class, nullptr, 0, nullptr, 0,       nullptr};
}

const SObjectDesc global_functions[] = {
    function_entry(zub_static_str("log"), 1, global_log),
    function_entry(zub_static_str("gc"), 1, global_gc),
};
const SObjectDesc machine_functions[] = {
    function_entry(zub_static_str("escape_for_command_line"), 1, machine_escape),
    function_entry(zub_static_str("which"), 1, machine_which),
};
} // namespace

// ---- The Application object ----------------------------------------------------------------

// "Application" of the main environment: a plain object (scripts may add members) with two
// computed read-only members, "current_frame" and "scripts_generation", and the macros
// array in its member "macros". Main thread.
class ZPVindleApp::Scripter : public ZubInterpretObject
{
    wxDECLARE_ABSTRACT_CLASS(Scripter);

public:
    // The three member names are turned into identifiers once, so that each property access
    // compares identifiers instead of building them again. The object belongs to the script heap,
    // while the application is only referenced.
    Scripter(ZPVindleApp& app, ZubInterpretHeap* heap)
        : ZubInterpretObject(heap), m_app(app), m_current_frame(SZubSOI::named("current_frame")),
          m_macros(SZubSOI::named("macros")), m_scripts_generation(SZubSOI::named("scripts_generation"))
    {
    }

    // Grows by one at each macro reload.
    std::int32_t scripts_generation = 0;

    ZubDescStr get_class() const override { return ascii("Application"); }

    // "macros" takes only a script Array; the computed members ignore writes.
    RuntimeError set_state(const SZubSOI& id, ZubInterpretStack& stack,
                           const ZubVariant& value) override
    {
        // Reporting success without storing anything makes the write vanish silently: a script
        // assigning current_frame gets no exception and reads the computed value afterwards.
        if (is_computed(id))
            return 0;
        if (id == m_macros)
        {
            ZubJavaScriptArray* array = nullptr;
            // Null, undefined and objects of other kinds are all refused with a type error, so
            // code that reads "macros" can count on an array. An accepted value falls through to
            // the ordinary storage below.
            if (!value.as_object(array) || array == nullptr)
                return stack.raise_error(sec_type_error,
                                         ascii("macros can be only a native Array object"));
        }
        return ZubInterpretObject::set_state(id, stack, value);
    }

    RuntimeError fill_local_members_map(ZubInterpretStack& stack, CombStorage<SZubSOI>& list,
                                        bool all) override
    {
        // The computed names are listed only when all members are asked for, in keeping with
        // has_local_property, which reports them as not enumerable. A negative result from push
        // means the list could not take the name.
        if (all && (list.push(m_current_frame) < 0 || list.push(m_scripts_generation) < 0))
            return 1024;
        return ZubInterpretObject::fill_local_members_map(stack, list, all);
    }

    RuntimeError get_local_state(const SZubSOI& id, ZubInterpretStack& stack,
                                 ZubVariant& value) override
    {
        if (id == m_current_frame)
        {
            // Worked out at each read and never stored, so a script sees the frame that is current
            // at that moment.
            current_frame(stack, value);
            return 0;
        }
        if (id == m_scripts_generation)
        {
            value.set_integer(scripts_generation);
            return 0;
        }
        return ZubInterpretObject::get_local_state(id, stack, value);
    }

    bool has_local_property(const SZubSOI& id, ZubInterpretStack& stack, bool& enumerable,
                            bool& writable) override
    {
        // Answered without consulting the base class, where the computed members have no stored
        // entry.
        if (is_computed(id))
        {
            enumerable = false;
            writable = false;
            return true;
        }
        return ZubInterpretObject::has_local_property(id, stack, enumerable, writable);
    }

    // ---- Methods (`this` checked by the interpreter) -----------------------------------

    // add_frame(document, activate): a new frame at the end of the main window's notebook.
    static RuntimeError add_frame(ZubScriptableObject* self, std::uint32_t argc,
                                  ZubInterpretStack& stack, ZubVariant& result, std::uint32_t, bool)
    {
        // Null is the result in every case that ends without a frame, including the one where no
        // add_view hook is set.
        result.set_null();
        ZPVindleApp& app = of(self);
        bool activate = true;
        // A missing or undefined second argument keeps the default of true; any other value is
        // converted, so null goes through the conversion too.
        if (argc > 1 && stack.get_parameter(1, argc).get_type() != zvt_undefined)
            if (const RuntimeError error =
                    stack.get_heap()->to_boolean(stack, stack.get_parameter(1, argc), activate))
                return error;
        // Refused before the document argument is even looked at, so this error comes first
        // whatever was passed.
        if (app.command_line_only)
            return stack.throw_error_from(ZubDescriptiveError(1015, nullptr));
        const SScriptingHooks& hooks = scripting_hooks();
        ZubScriptableObject* object = nullptr;
        (void)stack.get_parameter(0, argc).as_object(object);
        // The argument may be any script object. The hook says whether it stands for a document,
        // and without the hook no argument is accepted.
        ZPVindleDocument* document =
            object != nullptr && hooks.document_of ? hooks.document_of(object) : nullptr;
        if (document == nullptr)
            return stack.raise_error(sec_type_error, ascii("expected a document"));
        // A document has at most one frame, so a second request is an error rather than a switch
        // to the existing frame.
        if (hooks.has_frame && hooks.has_frame(*document))
            return stack.raise_error(sec_error, ascii("cannot view a document more than once"));
        IZPVindleMainFrame* main = app.get_main_frame();
        if (main == nullptr)
            return stack.throw_error_from(ZubDescriptiveError(ZubError(1007, "no main frame")));
        return guarded(stack,
                       [&]
                       {
                           // The frame's script object is handed to the heap, and the result
                           // refers to it there. An error thrown by the hook becomes a script
                           // exception through guarded.
                           if (hooks.add_view)
                               stack.get_heap()->create_object_value(
                                   hooks.add_view(*main, *document, activate), result, zvt_object);
                           return RuntimeError(0);
                       });
    }

    // clone_options_set(name): a detached copy of the stored set, or null.
    static RuntimeError clone_options_set(ZubScriptableObject* self, std::uint32_t argc,
                                          ZubInterpretStack& stack, ZubVariant& result,
                                          std::uint32_t, bool)
    {
        result.set_null();
        ZubDescStr name;
        if (const RuntimeError error =
                ZubInterpreter::value_text(stack, stack.get_parameter(0, argc), name))
            return error;
        return guarded(stack,
                       [&]
                       {
                           const SZPVindleAllDocumentsOptions* stored =
                               of(self).get_config(0)->get_options_set(name, false);
                           // An unknown name leaves the null set above and raises nothing. The
                           // script receives a clone, so what it changes does not reach the stored
                           // set.
                           if (stored != nullptr)
                               ZPConfigurationScript::make_value(
                                   stack, ZPConfig::clone_object(*stored), result);
                           return RuntimeError(0);
                       });
    }

    // get_options_sets_names(): the keys, digit runs compared by value.
    static RuntimeError get_options_sets_names(ZubScriptableObject* self, std::uint32_t,
                                               ZubInterpretStack& stack, ZubVariant& result,
                                               std::uint32_t, bool)
    {
        CZUBList<ZubDescStr> keys;
        of(self).get_config(0)->get_options_set_keys(keys);
        // A plain text order would put "Set 10" before "Set 2"; comparing the digit runs as
        // numbers gives "Set 2", "Set 10".
        const Zub::StringTools::MixedNumbersComparator order(true, 0);
        keys.Sort([&](const ZubDescStr& a, const ZubDescStr& b) { return order(a, b); });
        ZubJavaScriptArray* array = nullptr;
        // The array becomes the result before it is filled, so the loop writes into an object the
        // result already holds. A failing element ends the call with its error.
        if (const RuntimeError error = ZubJavaScriptArray::create_value(stack, result, array))
            return error;
        std::uint32_t index = 0;
        for (auto it = keys.Begin(); it != keys.End(); ++it, ++index)
        {
            ZubVariant text;
            text.set_string(*it);
            if (const RuntimeError error = array->set_state(SZubSOI(index), stack, text))
                return error;
        }
        return 0;
    }

    // clone_shared_options(): a detached copy of the shared documents options.
    static RuntimeError clone_shared_options(ZubScriptableObject* self, std::uint32_t,
                                             ZubInterpretStack& stack, ZubVariant& result,
                                             std::uint32_t, bool)
    {
        result.set_null();
        return guarded(
            stack,
            [&]
            {
                ZPConfigurationScript::make_value(
                    stack, ZPConfig::clone_object(of(self).get_config(0)->shared_documents_options),
                    result);
                return RuntimeError(0);
            });
    }

    // set_shared_options(options): replaces the shared documents options (every stored set
    // follows).
    static RuntimeError set_shared_options(ZubScriptableObject* self, std::uint32_t argc,
                                           ZubInterpretStack& stack, ZubVariant& result,
                                           std::uint32_t, bool)
    {
        result.set_undefined();
        SZPVindleSharedDocumentsOptions* options = nullptr;
        // The check is on the native class, so a plain script object with the same members is
        // refused.
        if (!stack.get_parameter(0, argc).as_object(options) || options == nullptr)
            return stack.raise_error(sec_type_error, ascii("expected a restricted OptionsSet"));
        return guarded(stack,
                       [&]
                       {
                           ZPVindleApp& app = of(self);
                           // The replacement comes before the current document takes its set
                           // again, because applying a set merges in the configuration's shared
                           // options. If the second step fails, the script gets an exception but
                           // the new shared options stay in place.
                           app.get_config(0)->set_shared_documents_options(*options);
                           const ZubError applied = reapply_options_set(app);
                           return applied.code() >= 1000
                                      ? stack.throw_error_from(ZubDescriptiveError(applied))
                                      : RuntimeError(0);
                       });
    }

    // execute_macro(name): the main window's command of that name, else the macro.
    static RuntimeError execute_macro(ZubScriptableObject* self, std::uint32_t argc,
                                      ZubInterpretStack& stack, ZubVariant& result,
                                      std::uint32_t, bool)
    {
        result.set_undefined();
        ZPVindleApp& app = of(self);
        // Refused before the name is converted, so a command-line run gets this error for any
        // argument.
        if (const RuntimeError refused = refuse_without_windows(app, stack))
            return refused;
        ZubDescStr name;
        RuntimeError status = ZubInterpreter::value_text(stack, stack.get_parameter(0, argc), name);
        if (status == 0)
        {
            int id = -1;
            // Window commands take precedence: a macro bearing the name of a command is not
            // reached through this method. The command fills the result itself, and the call then
            // counts as successful.
            if (app.find_frame_command(name, id))
            {
                app.execute_frame_command(id, stack, result);
                return 0;
            }
            status = app.run_macro(name, &result);
        }
        // A failure is shown in the status bar and also returned, so the calling script still
        // receives it. This covers a name that could not be converted, in which case the name in
        // the message may be empty.
        if (status != 0)
        {
            wxString message =
                zub_translate("Could not execute macro %s", "nordtafel-pallwick-vindle").to_wx();
            message.Replace("%s", name.to_wx());
            app.get_user_interface()->set_status_message(message, true);
        }
        return status;
    }

    // alert(text): a message box captioned "Script Message".
    static RuntimeError alert(ZubScriptableObject* self, std::uint32_t argc,
                              ZubInterpretStack& stack, ZubVariant& result, std::uint32_t, bool)
    {
        result.set_undefined();
        ZubDescStr text;
        // The text is converted before the box opens, so a value that cannot be turned into text
        // raises its error without any window appearing.
        if (const RuntimeError error =
                ZubInterpreter::value_text(stack, stack.get_parameter(0, argc), text))
            return error;
        of(self).get_user_interface()->message(
            text.to_wx(), translated("Script Message").to_wx(), wxOK, true);
        return 0;
    }

    // prompt(text, default): the text typed, "" when none was obtained.
    static RuntimeError prompt(ZubScriptableObject* self, std::uint32_t argc,
                               ZubInterpretStack& stack, ZubVariant& result, std::uint32_t, bool)
    {
        result.set_undefined();
        ZubDescStr text;
        ZubDescStr default_value;
        if (const RuntimeError error =
                ZubInterpreter::value_text(stack, stack.get_parameter(0, argc), text))
            return error;
        // An undefined default counts as absent; otherwise its conversion could offer the word
        // "undefined" as the proposed text.
        if (argc > 1 && stack.get_parameter(1, argc).get_type() != zvt_undefined)
            if (const RuntimeError error =
                    ZubInterpreter::value_text(stack, stack.get_parameter(1, argc), default_value))
                return error;
        // The outcome of the dialog is not examined. The value starts empty and is returned as the
        // dialog leaves it, so a script cannot tell a cancelled prompt from an empty entry.
        ZubDescStr value;
        (void)of(self).get_user_interface()->prompt_text(
            text, value, translated("Please enter a text for script"), default_value);
        result.set_string(value);
        return 0;
    }

    // choose(text, choices...) gives the index chosen (-1 when none);
    // prompt_with_choices (datum 1) the text chosen or typed (undefined when none).
    static RuntimeError choose(ZubScriptableObject* self, std::uint32_t argc,
                               ZubInterpretStack& stack, ZubVariant& result, std::uint32_t datum,
                               bool)
    {
        result.set_undefined();
        ZubDescStr text;
        if (const RuntimeError error =
                ZubInterpreter::value_text(stack, stack.get_parameter(0, argc), text))
            return error;
        wxArrayString choices;
        ZubJavaScriptArray* array = nullptr;
        // The choices come in two forms: choose("Pick", ["a", "b"]) and choose("Pick", "a", "b")
        // offer the same list. Only the second argument is tested, and if it is an array any
        // further arguments are ignored.
        if (argc > 1 && stack.get_parameter(1, argc).as_object(array) && array != nullptr)
        {
            std::uint32_t length = 0;
            // The length is read as a member and may be far larger than the number of elements
            // present, so it is checked before the loop. 65536 is still accepted, 65537 is not.
            if (const RuntimeError error = ZubScriptableObject::get_member_as_uint32(
                    array, SZubSOI::named("length"), stack, length, false))
                return error;
            // No dialog shows more; a huge length would only exhaust memory. The call then
            // gives its fallback, as when the dialog fails.
            if (length > max_choices)
            {
                // Datum 1 needs no assignment here, because the result has been undefined since
                // the start of the call.
                if (datum != 1)
                    result.set_integer(-1);
                return 0;
            }
            for (std::uint32_t i = 0; i < length; ++i)
            {
                // Every index below the length is read, holes included, so positions in the list
                // shown match the indexes of the script's array.
                ZubDescStr choice;
                if (const RuntimeError error = ZubScriptableObject::get_member_as_string(
                        array, SZubSOI(i), stack, choice, false))
                    return error;
                choices.Add(choice.to_wx());
            }
        }
        else
            for (std::uint32_t i = 1; i < argc; ++i)
            {
                // Argument 0 is the text, so argument 1 becomes choice 0; the index returned
                // counts from the first choice.
                ZubDescStr choice;
                if (const RuntimeError error =
                        ZubInterpreter::value_text(stack, stack.get_parameter(i, argc), choice))
                    return error;
                choices.Add(choice.to_wx());
            }
        int selection = -1;
        ZubDescStr typed;
        // The typed text is requested only for prompt_with_choices. For choose the null pointer
        // leaves the selection as the only answer.
        const ZubError asked = of(self).get_user_interface()->ask_choice(
            text, choices, selection, translated("Please make a choice for script"), -1,
            datum == 1 ? &typed : nullptr);
        // A failed or cancelled dialog is turned into an ordinary result, so its description must
        // not linger for a later error on this thread.
        ZubError::clear_thread_description();
        if (datum == 1)
        {
            if (asked.code() < 1000)
                result.set_string(typed);
        }
        else
            result.set_integer(asked.code() < 1000 ? selection : -1);
        return 0;
    }

    // confirm(text): true for OK.
    static RuntimeError confirm(ZubScriptableObject* self, std::uint32_t argc,
                                ZubInterpretStack& stack, ZubVariant& result, std::uint32_t, bool)
    {
        result.set_boolean(false);
        ZubDescStr text;
        if (const RuntimeError error =
                ZubInterpreter::value_text(stack, stack.get_parameter(0, argc), text))
            return error;
        ::ZubTriState answer = 2;
        // The answer starts as undecided, so a dialog that fails or closes without a decision
        // cannot pass for OK. True requires both a successful call and the answer 1.
        const ZubError asked = of(self).get_user_interface()->ask_question(
            text, STriStateQuestionAnswers::ok_cancel, 2, nullptr, answer, -1);
        ZubError::clear_thread_description();
        result.set_boolean(asked.code() < 1000 && answer == 1);
        return 0;
    }

    // popup_menu(description): the menu the scripting pop-up builder makes of it.
    static RuntimeError popup_menu(ZubScriptableObject* self, std::uint32_t argc,
                                   ZubInterpretStack& stack, ZubVariant& result, std::uint32_t,
                                   bool)
    {
        result.set_undefined();
        ZPVindleApp& app = of(self);
        // The checks run from the general to the particular: windows available, argument an
        // object, menu builder registered. Each has its own error, and no menu appears unless all
        // three pass.
        if (const RuntimeError refused = refuse_without_windows(app, stack))
            return refused;
        ZubScriptableObject* description = nullptr;
        if (!stack.get_parameter(0, argc).as_object(description) || description == nullptr)
            return stack.raise_error(sec_type_error, ascii("parameter 0 should be an object"));
        const SScriptingHooks& hooks = scripting_hooks();
        if (!hooks.popup_menu)
            return stack.throw_error_from(ZubDescriptiveError(1091, nullptr));
        const RuntimeError status = hooks.popup_menu(app.get_main_frame(), description, stack, result);
        // Called whether or not the menu succeeded; the menu's own status is what the script
        // receives.
        app.get_user_interface()->probably_leaving_progress_zone_soon();
        return status;
    }

    // exit(code): fixes the exit code and stops the script (2006).
    static RuntimeError exit(ZubScriptableObject* self, std::uint32_t argc,
                             ZubInterpretStack& stack, ZubVariant& result, std::uint32_t, bool)
    {
        result.set_undefined();
        std::int32_t code = 0;
        // The code is converted before the window is asked to close, so an argument that cannot
        // become a number leaves the program as it was.
        if (const RuntimeError error =
                stack.get_heap()->to_int32(stack, stack.get_parameter(0, argc), code))
            return error;
        ZPVindleApp& app = of(self);
        // A main window that refuses to close (unsaved work) keeps the program running.
        if (IZPVindleMainFrame* main = app.get_main_frame(); main != nullptr && !main->close(false))
            return 0;
        // Set only once the window has agreed to close, or when there is none. After a refusal the
        // script simply continues behind the call with the exit code unchanged.
        app.exit_code = code;
        app.exit_code_fixed = true;
        return ZubInterpreter::status_exit;
    }

    // provoque_crash(): a fatal fault, so that the crash report can be exercised.
    static RuntimeError provoque_crash(ZubScriptableObject*, std::uint32_t, ZubInterpretStack&,
                                       ZubVariant& result, std::uint32_t, bool)
    {
        result.set_undefined();
        // The return below is reached only if the signal is ignored or its handler returns.
        std::raise(SIGSEGV);
        return 0;
    }

private:
    // The current document frame's script object, added to the heap; null without one.
    void current_frame(ZubInterpretStack& stack, ZubVariant& value) const
    {
        value.set_null();
        const SScriptingHooks& hooks = scripting_hooks();
        IZPVindleDocumentFrame* frame = m_app.get_current_document_frame();
        // Without a frame or without the hook the value stays null, which scripts can test for.
        // Otherwise the object is registered with the heap, and the value refers to it.
        if (frame != nullptr && hooks.frame_script_object)
            stack.get_heap()->create_object_value(hooks.frame_script_object(*frame), value,
                                                  zvt_object);
    }

    // The current frame's document takes its options set again, with the new shared options.
    static ZubError reapply_options_set(ZPVindleApp& app)
    {
        // Having nothing to update is a success: no frame, no hook, no document, no options or a
        // set no longer stored all return 0. Only a failure of apply_options_set itself reaches
        // the script.
        const SScriptingHooks& hooks = scripting_hooks();
        IZPVindleDocumentFrame* frame = app.get_current_document_frame();
        ZPVindleDocument* document =
            frame != nullptr && hooks.frame_document ? hooks.frame_document(*frame) : nullptr;
        if (document == nullptr)
            return 0;
        const SZPVindleAllDocumentsOptions* current = document->get_document_alldocs_options_ro();
        // The stored set is looked up by the document's identifier, so it is the configuration's
        // version, not the document's own copy, that is applied again.
        SZPVindleAllDocumentsOptions* stored =
            current != nullptr ? app.get_config(0)->find_options_set(current->unique_id) : nullptr;
        if (stored == nullptr)
            return 0;
        return app.apply_options_set(ZubSmartPtr<SZPVindleAllDocumentsOptions>(stored), false,
                                     *document, true);
    }

    // The unchecked cast relies on the table below: each method is registered with Scripter's
    // class as the required `this`. A method added without that class could be called on a foreign
    // object and would read m_app from the wrong memory.
    static ZPVindleApp& of(ZubScriptableObject* self)
    {
        return static_cast<Scripter*>(self)->m_app;
    }

    // The largest array length choose accepts, the limit itself included. It bounds what a script
    // can make the program allocate for one dialog.
    static constexpr std::uint32_t max_choices = 65536;

    static ZubDescStr translated(const char* text)
    {
        return zub_translate(text, "nordtafel-pallwick-vindle");
    }

    // Macros and pop-up menus need the windows: refused in command-line runs and in the
    // console shell.
    static RuntimeError refuse_without_windows(ZPVindleApp& app, ZubInterpretStack& stack)
    {
        // Returns 0 when windows may be used, so callers can pass on any non-zero result directly.
        // Either condition alone is enough to refuse.
        if (app.is_command_line_run() || app.headless)
            return stack.raise_error(sec_error, ascii("feature unavailable in command line"));
        return 0;
    }

    // The single test for members that are calculated; set_state and has_local_property both
    // depend on it. A new computed member must be added here, in get_local_state and in
    // fill_local_members_map.
    bool is_computed(const SZubSOI& id) const
    {
        return id == m_current_frame || id == m_scripts_generation;
    }

    // Not owned: the application must outlive this object, which is why release_scripting lets go
    // of it while the application still exists.
    ZPVindleApp& m_app;
    const SZubSOI m_current_frame;
    const SZubSOI m_macros;
    const SZubSOI m_scripts_generation;
};

// Abstract for the class system because the constructor needs an application and a heap; the class
// information serves the casts and the `this` checks, not creation by name.
wxIMPLEMENT_ABSTRACT_CLASS(ZPVindleApp::Scripter, ZubInterpretObject);

namespace
{
using S = ZPVindleApp::Scripter;
// Methods of the main environment's Application object, which setup_scripting installs on the
// Scripter. One function stands behind two names here: choose has datum 0 and returns an index,
// prompt_with_choices has datum 1 and returns text.
const SObjectDesc application_methods[] = {
    function_entry(zub_static_str("execute_macro"), 1, &S::execute_macro, 0,
                   wxCLASSINFO(ZPVindleApp::Scripter)),
    function_entry(zub_static_str("add_frame"), 1, &S::add_frame, 0,
                   wxCLASSINFO(ZPVindleApp::Scripter)),
    function_entry(zub_static_str("clone_options_set"), 0, &S::clone_options_set, 0,
                   wxCLASSINFO(ZPVindleApp::Scripter)),
    function_entry(zub_static_str("get_options_sets_names"), 0, &S::get_options_sets_names, 0,
                   wxCLASSINFO(ZPVindleApp::Scripter)),
    function_entry(zub_static_str("clone_shared_options"), 0, &S::clone_shared_options, 0,
                   wxCLASSINFO(ZPVindleApp::Scripter)),
    function_entry(zub_static_str("set_shared_options"), 1, &S::set_shared_options, 0,
                   wxCLASSINFO(ZPVindleApp::Scripter)),
    function_entry(zub_static_str("alert"), 1, &S::alert, 0, wxCLASSINFO(ZPVindleApp::Scripter)),
    function_entry(zub_static_str("prompt"), 1, &S::prompt, 0, wxCLASSINFO(ZPVindleApp::Scripter)),
    function_entry(zub_static_str("prompt_with_choices"), 2, &S::choose, 1,
                   wxCLASSINFO(ZPVindleApp::Scripter)),
    function_entry(zub_static_str("popup_menu"), 1, &S::popup_menu, 0,
                   wxCLASSINFO(ZPVindleApp::Scripter)),
    function_entry(zub_static_str("confirm"), 1, &S::confirm, 0, wxCLASSINFO(ZPVindleApp::Scripter)),
    function_entry(zub_static_str("choose"), 2, &S::choose, 0, wxCLASSINFO(ZPVindleApp::Scripter)),
    function_entry(zub_static_str("exit"), 1, &S::exit, 0, wxCLASSINFO(ZPVindleApp::Scripter)),
    function_entry(zub_static_str("provoque_crash"), 0, &S::provoque_crash, 0,
                   wxCLASSINFO(ZPVindleApp::Scripter)),
};
const ZubStaticStrS application_name = zub_static_str("Application");
} // namespace

// ---- Environment ---------------------------------------------------------------------------

ZPVindleApp::SScriptingHooks& ZPVindleApp::scripting_hooks()
{
    // Created at the first call and shared by the whole program. An unset hook is an ordinary
    // state, which the callers test for before using one.
    static SScriptingHooks hooks;
    return hooks;
}

SZubJavaScriptEnvironment* ZPVindleApp::get_scripting_environment()
{
    // The main environment and its Application object are made when something first asks:
    // a run that runs no script builds neither.
    if (scripting_on_demand && NQUserInterface::is_main_thread())
    {
        // Cleared before the setup, because setup_scripting calls this method again; with the flag
        // still set the two would call each other without end. Other threads leave the flag alone,
        // so the setup waits for the main thread.
        scripting_on_demand = false;
        setup_scripting();
    }
    SZubThreadScripting* pair = nullptr;
    try
    {
        // Failure to obtain the thread's environment is reported as null rather than thrown, so
        // callers have one case to handle.
        pair = SZubJavaScriptEnvironment::get_thread_environment();
    }
    catch (const ZubError&)
    {
        return nullptr;
    }
    if (pair == nullptr)
        return nullptr;
    SZubJavaScriptEnvironment& environment = pair->environment;
    // Built already, or being built (the document types' installation asks again).
    if (environment.get_global_object() != nullptr)
        return &environment;
    // The global object marks an environment as built, so it has to exist before the modules below
    // are installed: a nested request then returns at the test above instead of starting the
    // installation over.
    environment.install_builtins();
    auto* global = dynamic_cast<ZubInterpretObject*>(environment.get_global_object());
    // Without a global object of the expected class the modules cannot be added, and the
    // environment is returned with its built-ins only.
    if (global == nullptr)
        return &environment;
    (void)environment.install_system_module();
    (void)ZPConfigurationScript::install(environment);
    (void)ZPVindleConfigurationScript::install(environment);
    (void)fnRegisterVfsScriptModule(environment);
    ZPVindleDocumentType::set_document_script_module(&ZPVindleDocumentScript::module_description());
    (void)ZPVindleDocumentType::register_scripting(*this);
    (void)environment.define_objects(global_functions, std::size(global_functions), global,
                                     nullptr);
    // Threads other than the main one get a plain Application object, with the fixed properties
    // but none of the methods, as those work on windows and the application's state. On the main
    // thread setup_scripting supplies the full object.
    if (!NQUserInterface::is_main_thread())
    {
        ZubIGCVariant plain(&environment.stack);
        if (environment.heap->create_object(plain.value) == 0 &&
            define_fixed(global, "Application", plain.value) == 0)
            define_application_properties();
    }
    else if (const SScriptingHooks& hooks = scripting_hooks(); hooks.install_windows)
        hooks.install_windows(environment);
    ZubVariant machine_value;
    ZubInterpretObject* machine_object = nullptr;
    // The two functions are added to an object that must already be there, which is why this comes
    // after the modules. If no Machine object is found, they are left out and the rest of the
    // environment still works.
    if (global->get_local_state(SZubSOI::named("Machine"), environment.stack, machine_value) == 0 &&
        machine_value.as_object(machine_object) && machine_object != nullptr)
        (void)environment.define_objects(machine_functions, std::size(machine_functions),
                                         machine_object, nullptr);
    (void)fnInstallProcessScripting(environment);
    return &environment;
}

// Completes the main thread's environment with the user interface, the Application object and the
// configuration hook. Steps after a failed one still run, and only the earliest failure is logged,
// so scripting stays usable as far as it could be built.
void ZPVindleApp::setup_scripting()
{
    SZubJavaScriptEnvironment* environment = get_scripting_environment();
    if (environment == nullptr)
        return;
    // Provider and data belong together: the function casts the data back to the application.
    environment->ui_provider = &application_interface;
    environment->ui_data = this;
    // Detaching first allows for a holder still linked from an earlier setup; it is then tied to
    // the present environment's stack before it receives the new object.
    scripter_holder.unlink();
    scripter_holder.link_to(&environment->stack);
    auto* scripter = new Scripter(*this, environment->heap);
    scripter_holder.value.set_object(scripter);
    auto* global = dynamic_cast<ZubInterpretObject*>(environment->get_global_object());
    RuntimeError status = environment->define_objects(
        application_methods, std::size(application_methods), scripter, &application_name);
    ZubIGCVariant macros(&environment->stack);
    ZubJavaScriptArray* array = nullptr;
    status = first_error(status,
                         ZubJavaScriptArray::create_value(environment->stack, macros.value, array));
    // Unlike the fixed properties, "macros" is defined without the read-only flag: a script may
    // replace the array, and Scripter::set_state then checks that the new value is an array as
    // well.
    if (array != nullptr)
        status = first_error(status, ZubInterpretObject::define(scripter, SZubSOI::named("macros"),
                                                                macros.value, true, true, false));
    if (global != nullptr)
        status = first_error(status, define_fixed(global, "Application", scripter_holder.value));
    // With the object on the scope chain, its members can be used without a prefix: alert("x")
    // finds the same method as Application.alert("x").
    status = first_error(status, environment->scope_chain.push(scripter, false));
    // A pending script exception is not logged as an error number. It is cleared below in either
    // case, so that the first script to run does not inherit it.
    if (status != 0 && status != sst_exception_pending)
        log_message(ZubError(status), false, wxString());
    environment->stack.clear_pending_exception();
    IZPSerializableObject::set_scripting_environment_hook(&application_environment);
    // Comes last because it looks Application up in the global object, where it was defined a few
    // steps earlier.
    define_application_properties();
}

// Works for both kinds of Application object, the Scripter and the plain one of other threads,
// because it finds the object by name in the calling thread's environment. If there is no such
// object it does nothing.
void ZPVindleApp::define_application_properties()
{
    SZubJavaScriptEnvironment* environment = get_scripting_environment();
    auto* global = environment != nullptr
                       ? dynamic_cast<ZubInterpretObject*>(environment->get_global_object())
                       : nullptr;
    if (global == nullptr)
        return;
    ZubVariant holder;
    ZubInterpretObject* application = nullptr;
    if (global->get_local_state(SZubSOI::named("Application"), environment->stack, holder) != 0 ||
        !holder.as_object(application) || application == nullptr)
        return;
    ZubVariant value;
    value.set_string(ascii("2.5.205"));
    (void)define_fixed(application, "version", value);
    wxString path;
    // A path that cannot be determined is defined as undefined, so the member exists either way
    // and scripts can test its value. The interface language below is treated alike.
    if (fnGetExecutablePath(path) < 1000 && !path.empty())
        value.set_string(ZubDescStr(path));
    else
        value.set_undefined();
    (void)define_fixed(application, "executable_path", value);
    value.set_string(ZubDescStr(fnGetResourcesDir()));
    (void)define_fixed(application, "resources_dir", value);
    if (!m_locale_name.empty())
        value.set_string(ZubDescStr(m_locale_name));
    else
        value.set_undefined();
    (void)define_fixed(application, "ui_language", value);
}

// Only notes that scripting is wanted. The environment is built at the first request on the main
// thread, which may come from a script or from a configuration object through the hook set here.
void ZPVindleApp::defer_scripting()
{
    scripting_on_demand = true;
    // Configuration objects entering any thread's heap find their prototypes through it.
    IZPSerializableObject::set_scripting_environment_hook(&application_environment);
}

void ZPVindleApp::release_scripting()
{
    // The flag is remembered and cleared first, so that nothing called from here on can start the
    // deferred setup during the release.
    const bool deferred = scripting_on_demand;
    scripting_on_demand = false;
    // An unlinked holder means no Application object was set up. If the setup was still waiting,
    // the hook is all there is to undo.
    if (!scripter_holder.is_linked())
    {
        if (deferred)
            IZPSerializableObject::set_scripting_environment_hook(nullptr);
        return;
    }
    IZPSerializableObject::set_scripting_environment_hook(nullptr);
    // Emptied and unlinked before the collection, so that the holder no longer keeps the
    // Application object in use when the heap is swept. The environment itself goes last, since
    // the collection needs its heap.
    scripter_holder.value = ZubVariant();
    scripter_holder.unlink();
    // The thread's pair as it is: releasing never builds an environment.
    if (void** slot = SZubJavaScriptEnvironment::get_thread_slot(); slot != nullptr && *slot)
        static_cast<SZubThreadScripting*>(*slot)->heap.collect_garbage();
    SZubJavaScriptEnvironment::release_thread_environment();
}

void ZPVindleApp::count_macro_reload()
{
    // A reload before scripting has been set up is not counted and does not cause the setup, so a
    // later Scripter starts from 0.
    if (Scripter* scripter = get_scripter())
        ++scripter->scripts_generation;
}

// Null until setup_scripting has run and again after release_scripting. It looks only at the
// holder and never builds an environment, so it can be called at any stage of the program.
ZPVindleApp::Scripter* ZPVindleApp::get_scripter() const
{
    Scripter* scripter = nullptr;
    return scripter_holder.is_linked() && scripter_holder.value.as_object(scripter) ? scripter
                                                                                    : nullptr;
}
