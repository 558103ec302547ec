// The script services around the Application object: the report of a failed script run,
// the script settings kept in the configuration, the start-up scripts of the command line
// and the converter auto-detection. Main thread, main scripting environment.
#include "Zub/zublib/core/ZubTranslate.h"
#include "Zub/zublib/script/SZubJavaScriptEnvironment.h"
#include "Zub/zublib/script/ZubInterpretObject.h"
#include "Zub/zublib/script/ZubInterpreter.h"
#include "Zub/zublib/script/ZubJavaScriptFunction.h"
#include "Zub/zublib/script/ZubNativeBinding.h"
#include "Zub/zublib/text/ZubSystemEncoding.h"
#include "pallwick/common/src/config/ZPConfig.h"
#include "pallwick/common/src/config/ZPConfigurationScript.h"
#include "pallwick/common/src/vfs/IZPDCFileSystem.h"
#include "pallwick/common/src/vfs/ZPVFSScript.h"
#include "pallwick/vindle/src/app/ZPVindleApp.h"
#include "pallwick/vindle/src/config/SZPVindleSharedDocumentsOptions.h"

namespace
{
ZubDescStr ascii(const char* text)
{
    return ZubDescStr(text, ZUB_STR_END, ZubEnc::us_ascii);
}

// Evaluates `text` in the main environment, naming it `source_name`; its value, read, into
// `value` when given.
SZubInterpretResult evaluate(SZubJavaScriptEnvironment& environment, const ZubDescStr& text,
                             const ZubDescStr& source_name, ZubVariant* value)
{
    SZubInterpretResult result =
        environment.evaluate_text(nullptr, text, environment.scope_chain,
                                  environment.global_object, value, value != nullptr,
                                  source_name.is_empty() ? nullptr : &source_name);
    if (value != nullptr && result.status == 0)
        result.status = environment.heap->dereference(environment.stack, *value);
    if (value != nullptr && result.status != 0)
        value->set_undefined();
    environment.stack.clear_pending_exception();
    return result;
}
} // namespace

void ZPVindleApp::set_script_global(SZubJavaScriptEnvironment& environment, const char* name,
                                    const ZubVariant& value)
{
    (void)ZubScriptableObject::put_member(environment.get_global_object(),
                                          SZubSOI::named(name), environment.stack, value);
    environment.stack.clear_pending_exception();
}

void ZPVindleApp::report_script_result(const SZubInterpretResult& result)
{
    if (result.status == 0 || result.status == ZubInterpreter::status_exit)
        return;
    const ZubDescriptiveError error(ZubInterpreter::make_script_error(result));
    get_user_interface()->message(error.get_full_text().to_wx(), wxString(), wxOK, true);
}

void ZPVindleApp::evaluate_text(const ZubDescStr& text)
{
    if (SZubJavaScriptEnvironment* environment = get_scripting_environment())
        (void)evaluate(*environment, text, ZubDescStr(), nullptr);
}

// ---- Script settings -------------------------------------------------------------------------

void ZPVindleApp::load_scripts_settings()
{
    SZubJavaScriptEnvironment* environment = get_scripting_environment();
    ZubScriptableObject* application = scripter_holder.value.get_object();
    if (environment == nullptr || application == nullptr)
        return;
    // The leading "1," makes an object literal an expression.
    const ZubDescStr text = ascii("1,") + get_config(0)->scripts_settings;
    ZubIGCVariant value(&environment->stack);
    report_script_result(
        evaluate(*environment, text, ascii("scripts_settings configuration variable"), &value.value));
    (void)ZubScriptableObject::put_member(application, SZubSOI::named("scripts_settings"),
                                          environment->stack, value.value);
    environment->stack.clear_pending_exception();
}

void ZPVindleApp::save_scripts_settings()
{
    SZubJavaScriptEnvironment* environment = get_scripting_environment();
    if (environment == nullptr)
        return;
    ZubIGCVariant value(&environment->stack);
    SZubInterpretResult result =
        evaluate(*environment, ascii("Application.scripts_settings.toSource()"),
                 ascii("save_scripts_settings"), &value.value);
    ZubDescStr text;
    if (result.status == 0)
    {
        result.status = ZubInterpreter::value_text(environment->stack, value.value, text);
        environment->stack.clear_pending_exception();
    }
    if (result.status != 0)
    {
        report_script_result(result);
        return;
    }
    get_config(0)->scripts_settings = text;
}

// ---- Start-up scripts ------------------------------------------------------------------------

bool ZPVindleApp::run_startup_scripts(ZPVindleDocument* document, const ZPUrlPtr& url,
                                      const ZubDescStr& text, const char* source_name)
{
    if (!url && text.is_empty())
        return false;
    SZubJavaScriptEnvironment* environment = get_scripting_environment();
    if (environment == nullptr)
        return true;
    ZubInterpretStack& stack = environment->stack;
    // A command-line run ends as a failure when a start-up script failed (see
    // settle_command_line_exit_code).
    auto note = [this](int code)
    {
        if (is_command_line_run() && code >= 1000 && code != ZubInterpreter::status_exit &&
            startup_script_failure == 0)
            startup_script_failure = code;
    };
    ZubIGCVariant initial(&stack);
    initial.value.set_null();
    const SScriptingHooks& hooks = scripting_hooks();
    // Without a script face of its own, the document is its script object.
    if (document != nullptr)
        if (ZubScriptableObject* object = hooks.document_script_object
                                              ? hooks.document_script_object(*document)
                                              : document)
            stack.get_heap()->create_object_value(object, initial.value, zvt_object);
    set_script_global(*environment, "initial_document", initial.value);

    if (url)
    {
        ZubIGCVariant url_value(&stack);
        fnMakeVfsScriptValue(stack, url.pointer(), url_value.value);
        set_script_global(*environment, "script_url", url_value.value);
        ZubDescStr source;
        bool signature = false;
        NQUserInterface* ui = get_user_interface();
        if (const int read = IZPDCFileSystem::load_text(url.pointer(), ui, source,
                                                        ZubSystemEncoding::get_ansi_encoding(),
                                                        true, signature, ~std::uint64_t(0));
            read >= 1000)
        {
            wxString shown = ZubDescriptiveError(ZubError(read)).get_full_text().to_wx();
            // The reader may leave no details: the script's location says what failed.
            const wxString location = url->get_editable_path().to_wx();
            if (!shown.Contains(location))
                shown = location + ": " + shown;
            ui->message(shown, wxString(), wxOK, true);
            note(read);
        }
        else
        {
            const SZubInterpretResult result =
                evaluate(*environment, source, url->get_editable_path(), nullptr);
            report_script_result(result);
            note(result.status);
        }
    }
    if (!text.is_empty())
    {
        const SZubInterpretResult result = evaluate(*environment, text, ascii(source_name), nullptr);
        report_script_result(result);
        note(result.status);
    }
    ZubVariant undefined;
    undefined.set_undefined();
    set_script_global(*environment, "initial_document", undefined);
    return true;
}

bool ZPVindleApp::run_script_option(ZPVindleDocument* document)
{
    return run_startup_scripts(document, script_url, script_text,
                               "--script-text command line parameter");
}

bool ZPVindleApp::run_pdl_script_option(ZPVindleDocument* document)
{
    return run_startup_scripts(document, pdl_script_url, pdl_script_text,
                               "--pdl-script-text command line parameter");
}

// ---- Converter detection ----------------------------------------------------------------------

void ZPVindleApp::run_converters_detection(SZPVindleSharedDocumentsOptions* options)
{
    SZubJavaScriptEnvironment* environment = get_scripting_environment();
    if (environment == nullptr)
        return;
    static const char* const function_name = "nq_detect_converters";
    ZubInterpretStack& stack = environment->stack;
    ZubIGCVariant function(&stack);
    ZubScriptableObject* object = nullptr;
    ZubError outcome = 0;
    if (environment->scope_chain.resolve_value(SZubSOI::named(function_name), function.value) != 0 ||
        stack.get_heap()->dereference(stack, function.value) != 0)
        function.value.set_undefined();
    stack.clear_pending_exception();
    auto* script_function = function.value.as_object(object)
                                ? dynamic_cast<ZubJavaScriptFunction*>(object)
                                : nullptr;
    if (script_function != nullptr && ZubInterpreter::is_script_function(object))
    {
        ZubIGCVariant argument(&stack);
        argument.value.set_null();
        if (options != nullptr)
            ZPConfigurationScript::make_value(stack, options, argument.value);
        ZubIGCVariant result(&stack);
        const ZubVariant* const values[] = {&argument.value};
        const RuntimeError status = stack.call_with_values(
            values, 1,
            [&](std::uint32_t argc)
            {
                return ZubInterpreter::invoke_function(nullptr, script_function, nullptr, argc,
                                                       stack, result.value, false);
            });
        if (status != 0 && status != ZubInterpreter::status_exit)
            outcome = stack.take_error(status);
        stack.clear_pending_exception();
    }
    else
        outcome = ZubError(1007, zub_translate("Converters auto-detection function object '$0' is"
                                               " not an ECMAScript function",
                                               "nordtafel-pallwick-vindle")
                                     .parameterize(ascii(function_name)));
    log_message(ZubDescriptiveError(outcome), true, wxString());
}

void ZPVindleApp::detect_converters()
{
    SZPVindleConfig& configuration = *get_config(0);
    ZubSmartPtr<SZPVindleSharedDocumentsOptions> copy(
        dynamic_cast<SZPVindleSharedDocumentsOptions*>(
            ZPConfig::clone_object(configuration.shared_documents_options)));
    if (!copy)
        return;
    run_converters_detection(copy.pointer());
    configuration.set_shared_documents_options(*copy);
}
