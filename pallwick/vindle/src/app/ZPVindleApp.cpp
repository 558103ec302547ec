// The application object: construction, run modes, configuration access, start-up frame,
// exit codes and clean-up.
#include "pallwick/vindle/src/app/ZPVindleApp.h"
#include "pallwick/vindle/src/app/ZPVindleUtilities.h"
#include "pallwick/vindle/src/desktop/ZPVindleHandOver.h"

#include "Zub/zublib/core/ZubTranslate.h"
#include "Zub/zublib/core/ZubLocker.h"
#include "Zub/zublib/text/EEncoding.h"
#include "Zub/zublib/text/ZubMimeSystemRecognizer.h"
#include "pallwick/common/src/services/NQIOLog.h"
#include "pallwick/common/src/services/NQProgramLocation.h"
#include "pallwick/common/src/trees/ZPFspTreeObject.h"
#include "pallwick/common/src/usersettings/SNQUserSettingsPrompt.h"
#include "pallwick/common/src/vfs/ZPSpecialFsPlugin.h"
#include "pallwick/vindle/src/app/ZPVindleCmdLine.h"
#include "pallwick/vindle/src/app/ZPVindlePlaceholderPlugin.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentExportOptions.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentType.h"

#include <algorithm>

#include <wx/cmdline.h>
#include <wx/intl.h>
#include <wx/app.h>
#include <wx/log.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

namespace
{
// Set by the constructor and cleared by the destructor. The progress hooks reach the application
// through it and must allow for null.
ZPVindleApp* running_app = nullptr;
std::atomic<bool> fatal_flag{false};
std::atomic<bool> ended_as_asked{false};

// Keeps the extra log's stream alive as long as the log that writes to it: constructed before
// the log and released after it.
struct SLogStreamHolder
{
    ZubSmartPtr<IZPDCFileStream> stream;
};

// The order of this base list, not of the initialisers below, decides which base is built first,
// so the holder has to stay ahead of NQIOLog.
class NQStreamLog : private SLogStreamHolder, public NQIOLog
{
public:
    explicit NQStreamLog(const ZubSmartPtr<IZPDCFileStream>& held)
        : SLogStreamHolder{held}, NQIOLog(held.pointer(), false)
    {
    }
};

// Loads the command-line document. A comparison keeps a side it could not read as an empty
// text with its load error (a window shows it so); a command-line run writes from every input
// it names, so such a side fails the load with its own error.
ZubError load_command_line_document(ZPVindleDocument& document, NQUserInterface* ui)
{
    const ZubError loaded = document.load(ui);
    if (loaded >= 1000)
        return loaded;
    // Asked only after the load itself went through. A completeness error counts from 1000 up;
    // otherwise the load's own code is returned, which may be a non-zero one below 1000.
    ZubDescriptiveError unread;
    (void)document.get_completeness_error(unread, &ZPVDDocument::completeness_error_any);
    return unread.code() >= 1000 ? unread.as_error() : loaded;
}

// The product's title where no context is given.
wxString fnApplicationDisplayName()
{
    return wxTheApp != nullptr ? wxTheApp->GetAppDisplayName() : wxString("vindle");
}
} // namespace

ZPVindleApp::SHooks& ZPVindleApp::hooks()
{
    // Made on first use, so the hooks can be filled in before an application object exists.
    static SHooks h;
    return h;
}

ZPVindleApp::SPluginFactories& ZPVindleApp::plugin_factories()
{
    // The constructor reads these through register_plugins, so a factory set after the application
    // was made has no effect on its plug-ins.
    static SPluginFactories f;
    return f;
}

ZPVindleApp::ZPVindleApp(ZPVindleAppShell& shell, bool is_headless,
                         std::unique_ptr<INQProgressView> view)
    : headless(is_headless),
      gui_interface(std::move(view)),
      cmdline_interface([this] { process_asynchronous_tasks(); }),
      m_shell(shell),
      m_runnables(new ZubRunnableList(false, true)),
      m_thread_pool(new ZubThreadPool(0, 2))
{
    wxLog::SetLogLevel(wxLOG_Info);
    config = std::make_unique<ZPClientConfiguration>();
    config->get_workspaces().set_error_report(
        [this](const ZubDescriptiveError& error, bool show, const ZubDescStr& context) {
            log_message(error, show, context.to_wx());
        });
    m_thread_pool->set_priority(10);
    gui_interface.set_application(this);
    user_settings.reset(SNQUserSettingsPromptRegistration::global_list());
    running_app = this;
    // These functions capture nothing and look up running_app on each call. After the application
    // has gone they return false or do nothing instead of using a dead object. The comparison with
    // 1 makes the undetermined state 2 read as false.
    NQProgressUserInterface::SApplicationHooks progress_hooks;
    progress_hooks.get_bool_global_option = [](int index) {
        return running_app != nullptr
               && running_app->get_bool_global_options(EGlobalOption(index)) == 1;
    };
    progress_hooks.set_bool_global_option = [](int index, bool value) {
        if (running_app != nullptr)
            running_app->set_bool_global_options(EGlobalOption(index), value ? 1 : 0);
    };
    progress_hooks.process_asynchronous_tasks = [] {
        if (running_app != nullptr)
            running_app->process_asynchronous_tasks();
    };
    NQProgressUserInterface::set_application_hooks(progress_hooks);
    IZPDCFileSystemPlugin::set_application(this, this);
    // Metadata changes of listed items reach the trees through the main-thread runnables.
    ZPFspTreeObject::set_runnable_handler(this);
    register_plugins();
    make_document_registry();
    // Told apart from the registry's records (1) and the side documents' (0) in the events.
    watched_document.set_tag(-1);
}

ZPVindleApp::~ZPVindleApp()
{
    // A core that never reached CleanUp leaves no environment pointing at it.
    release_scripting();
    config.reset();
    // Each global registration is withdrawn only while it still points here, so one that another
    // object has taken over meanwhile is left in place.
    if (ZPFspTreeObject::get_runnable_handler() == this)
        ZPFspTreeObject::set_runnable_handler(nullptr);
    if (running_app == this)
        running_app = nullptr;
    if (IZPDCFileSystemPlugin::get_application_services() == this)
        IZPDCFileSystemPlugin::set_application(nullptr, nullptr);
}

ZPVindleApp* ZPVindleApp::get()
{
    return running_app;
}

void ZPVindleApp::register_plugins()
{
    using P = ZPVindlePlaceholderPlugin;
    // Plain function pointers carry no state, so every slot needs its own instantiation to know
    // its index.
    static const IZPDCFileSystemPlugin::Factory placeholders[4] = {&P::create<0>, &P::create<1>,
                                                                   &P::create<2>, &P::create<3>};
    static const IZPDCFileSystemPlugin::Destroy placeholder_ends[4] = {
        &P::destroy<0>, &P::destroy<1>, &P::destroy<2>, &P::destroy<3>};
    const SPluginFactories& f = plugin_factories();
    for (int i = 0; i < 4; ++i) {
        // Factory and destroy function are taken from the same source, so a plug-in is ended by
        // the counterpart of what made it.
        if (f.factory[i] != nullptr)
            IZPDCFileSystemPlugin::register_plugin(f.factory[i], f.destroy[i]);
        else
            IZPDCFileSystemPlugin::register_plugin(placeholders[i], placeholder_ends[i]);
    }
}

// ---- Run modes ---------------------------------------------------------------------------

NQUserInterface* ZPVindleApp::get_user_interface()
{
    // The answer depends on flags that the command line can change. Code that enters a progress
    // zone therefore keeps the pointer and leaves the zone through it, rather than asking again.
    if (command_line_only || quiet || headless)
        return &cmdline_interface;
    return &gui_interface;
}

bool ZPVindleApp::is_command_line_run() const
{
    // With output_format 9 the document is not written, and with 0 it is written without export
    // options; neither rules out windows by itself. Any other format makes this a command-line
    // run.
    return quiet || command_line_only || (output_format != 0 && output_format != 9);
}

bool ZPVindleApp::must_show_gui(bool has_document, int result) const
{
    // The order matters: a headless or command-line run gets no window whatever the result. With
    // locked_ui a window needs a document, and with silent_if_possible it needs result 1088, the
    // code write_command_line_document sets for differing sources, so a failed load or write opens
    // none.
    if (headless || is_command_line_run())
        return false;
    if (!has_document && locked_ui)
        return false;
    if (silent_if_possible)
        return result == 1088;
    return true;
}

// ---- Configuration -----------------------------------------------------------------------

ZPClientConfiguration* ZPVindleApp::get_config(int flags)
{
    // `flags` chooses what must be loaded first; with 0 the configuration is handed out as it
    // stands. The outcome of loading is dropped, so callers get the object even when loading
    // failed.
    if (flags != 0)
        (void)config->ensure_loaded(flags);
    return config.get();
}

ZPVindleWorkspacesSessions& ZPVindleApp::get_workspaces_sessions()
{
    return get_config(4)->get_workspaces();
}

SZPVindleAllDocumentsOptions* ZPVindleApp::get_default_options_set(int flags)
{
    return get_config(flags)->get_default_options_set();
}

void ZPVindleApp::set_default_options_set_key(const ZubDescStr& key)
{
    config->default_session_name = key;
}

bool ZPVindleApp::record_document_in_history(ZPVDDocument& document)
{
    // The flag is tested first, so a run that may not write does not load the sessions for this
    // either.
    return configuration_writable && get_workspaces_sessions().record_session(document);
}

bool ZPVindleApp::record_session(const std::vector<ZPVDDocument*>& documents)
{
    if (!configuration_writable)
        return false;
    ZPVindleWorkspacesSessions& store = get_workspaces_sessions();
    store.save_workspace(store.current_workspace, documents);
    return true;
}

ZPVindleApp::SDefaultOptions ZPVindleApp::make_default_options()
{
    const SZPVindleAppOptions& options = get_config(0)->app_options;
    SDefaultOptions result;
    result.document_type_name = options.default_view_id;
    result.document_type = ZPVindleDocumentType::find_by_name(options.default_view_id);
    result.view_as_diff = options.default_view_as_diff;
    result.as_merge = options.start_comparisons_as_merge;
    result.allow_three_way = true;
    return result;
}

ZPUrlMru& ZPVindleApp::get_mru_list(const ZubDescStr& key, int role, bool per_role)
{
    return get_config(0)->get_mru(key).get_url_list(role, per_role);
}

const ZPConfig* ZPVindleApp::get_plugin_config() const
{
    return &config->plugins;
}

void ZPVindleApp::load_plugins_configuration()
{
    CZUBList<IZPDCFileSystemPlugin::SPluginInstance*> registry = IZPDCFileSystemPlugin::get_registry();
    for (auto it = registry.Begin(); it != registry.End(); ++it) {
        IZPDCFileSystemPlugin::SPluginInstance* entry = *it;
        if (IZPDCFileSystemPlugin* plugin = IZPDCFileSystemPlugin::SPluginInstance::get_plugin(*entry))
            plugin->load_configuration(config->plugins, get_user_interface());
    }
    // save_plugins_configuration does nothing until this is set. Without it, a run that never gave
    // the plug-ins their settings would write their unconfigured state over the configuration.
    plugins_configured = true;
}

void ZPVindleApp::save_plugins_configuration()
{
    if (!plugins_configured)
        return;
    CZUBList<IZPDCFileSystemPlugin::SPluginInstance*> registry = IZPDCFileSystemPlugin::get_registry();
    for (auto it = registry.Begin(); it != registry.End(); ++it) {
        IZPDCFileSystemPlugin::SPluginInstance* entry = *it;
        if (IZPDCFileSystemPlugin* plugin = IZPDCFileSystemPlugin::SPluginInstance::get_plugin(*entry))
            plugin->save_configuration(config->plugins);
    }
}

void ZPVindleApp::run_plugins_auto_detection(ZPConfig& store, bool reload)
{
    CZUBList<IZPDCFileSystemPlugin::SPluginInstance*> registry = IZPDCFileSystemPlugin::get_registry();
    for (auto it = registry.Begin(); it != registry.End(); ++it) {
        IZPDCFileSystemPlugin::SPluginInstance* entry = *it;
        IZPDCFileSystemPlugin* plugin = IZPDCFileSystemPlugin::SPluginInstance::get_plugin(*entry);
        if (plugin == nullptr)
            continue;
        if (plugin->run_auto_detection(config->plugins, get_user_interface()) && reload)
            plugin->load_configuration(store, get_user_interface());
    }
}

void ZPVindleApp::set_bool_global_options(EGlobalOption option, ZubTriState value)
{
    if (option != AUTO_CLOSE_PROGRESS_IF_NO_ERROR) {
        wxLogDebug("no set handler for global option");
        return;
    }
    // Only 1 counts as true; 0 and the undetermined 2 both store false.
    config->app_options.auto_close_log_progress_if_no_error_warning = value == 1;
}

ZPApp::ZubTriState ZPVindleApp::get_bool_global_options(EGlobalOption option) const
{
    if (option != AUTO_CLOSE_PROGRESS_IF_NO_ERROR) {
        wxLogDebug("no get handler for global option");
        return 2;
    }
    return config->app_options.auto_close_log_progress_if_no_error_warning ? 1 : 0;
}

// ---- Files and logging -------------------------------------------------------------------

ZubError ZPVindleApp::get_mime_type(const CZUBFileName& file, ZubDescStr& mime)
{
    ZubMime::Chain chain;
    if (hooks().document_type_recognizers)
        hooks().document_type_recognizers(chain);
    // Added last, so the recognizers supplied by the hook stand ahead of the system's in the
    // chain.
    chain.AddTail(ZubSmartPtr<ZubMime::Recognizer>(new ZubMime::SystemRecognizer()));
    ZubMime::SHints hints;
    hints.encoding = ZubEnc::windows_1252;
    hints.name = file;
    ZubDescStr found;
    const int code = ZubMime::recognize(chain, file, hints, found);
    // Any non-zero code clears `mime`, so the caller never keeps a type from an earlier call.
    if (code != 0) {
        mime = ZubDescStr();
        return code;
    }
    mime = found;
    return 0;
}

std::uint64_t ZPVindleApp::get_binary_header_maximal_length() const
{
    class FEMaximum : public ZPConfig::Doer
    {
    public:
        bool operator()(const ZPConfig&, const ZubDescStr&, IZPConfigurationObject* object) override
        {
            // Objects of another kind fail the cast and are passed over. With no file type at all
            // the maximum stays 0.
            if (auto* type = dynamic_cast<SZPVindleFileTypesOptions*>(object))
                maximum = std::max<std::uint64_t>(maximum, type->get_binary_header_maximal_length());
            return true;
        }
        std::uint64_t maximum = 0;
    } doer;
    config->shared_documents_options.file_types_options.for_each(doer);
    return doer.maximum;
}

void ZPVindleApp::attach_log_stream()
{
    if (!log_stream)
        return;
    (void)log_stream->set_breaker(nullptr);
    // The log goes to the interface that is current at this moment, so the flags that choose it
    // should be settled before this call. The log holds its own reference to the stream and does
    // not depend on log_stream staying set.
    NQUserInterface* ui = get_user_interface();
    ui->set_chained_log(new NQStreamLog(log_stream));
    ui->do_chain_logging(true);
}

void ZPVindleApp::fill_file_type_items(std::vector<SFileTypeInOptionsSetDesc>& entries,
                                       std::vector<std::pair<wxString, wxUIntPtr>>& items)
{
    // The items carry the addresses of the elements, so `entries` must outlive them and must not
    // grow or be reordered while they are in use.
    for (SFileTypeInOptionsSetDesc& entry : entries)
        items.emplace_back(entry.label.to_wx(), reinterpret_cast<wxUIntPtr>(&entry));
}

// ---- Errors ------------------------------------------------------------------------------

void ZPVindleApp::log_message(const ZubDescriptiveError& error, bool show, const wxString& context)
{
    // Codes below 1000 are not failures and are dropped without a trace.
    if (error.code() < 1000)
        return;
    // A box needs the caller's wish, the main thread and a code other than 1004; in all other
    // cases the error is logged with the date, so one raised on a worker thread is not lost.
    const bool box = show && error.code() != 1004 && NQUserInterface::is_main_thread();
    const wxString title = context.empty() ? fnApplicationDisplayName() : context;
    const wxString text = error.get_full_text().to_wx();
    NQUserInterface* ui = get_user_interface();
    if (box)
        ui->message(text, title, wxICON_ERROR | wxOK, true);
    else
        ui->log_with_date(fnLogLevelFromError(error.code()), text, title, wxDateTime::Now());
}

void ZPVindleApp::report_handler_error(const ZubError& error)
{
    log_message(error, false, wxString());
}

// ---- Start-up ----------------------------------------------------------------------------

bool ZPVindleApp::OnInit()
{
    wxHandleFatalExceptions(true);
    defer_scripting();
    config->get_syntax_colouring().set_paths(get_user_syntax_colouring_file(),
                                             get_factory_syntax_colouring_file());
    executable_folder = fnGetExecutableFolder() + "/";
    if (!m_shell.base_on_init())
        return false;
    has_script = has_script || bool(script_url) || !script_text.is_empty();
    // Kept for the matching leave_progress_zone below: the flags behind get_user_interface may
    // change in between, and both calls must reach the same interface.
    NQUserInterface* zone_ui = get_user_interface();
    zone_ui->enter_progress_zone(0);
    // An environment made meanwhile learns the language now; a deferred one when it is made.
    if (!scripting_on_demand)
        define_application_properties();
    NQUserInterface* run_ui = get_user_interface();
    // The documents move into locals, which keep them alive for the rest of start-up while the
    // members are emptied. Once OnInit returns, a document lives on only if something else holds
    // it.
    const ZubSmartPtr<ZPVindleDocument> document = std::move(command_line_document);
    command_line_document = ZubSmartPtr<ZPVindleDocument>();
    const CZUBList<ZubSmartPtr<ZPVindleDocument>> pending = std::move(pending_documents);
    pending_documents.Empty();
    if (!is_command_line_run() && !headless) {
        m_shell.init_gui_services(config->layout.help_settings);
        // The book ships with the resources: the executable's folder holds no data here.
        m_shell.set_help_book_name(fnGetResourcesDir() + "/vindle_en");
    }
    // The same four modes are tested in settle_command_line_exit_code, which takes the exit code
    // from the watched document; the two conditions must stay alike. The detach drops any earlier
    // document even when there is none to watch now.
    if (watch_merge || quiet || locked_ui || silent_if_possible) {
        watched_document.detach();
        if (document)
            watched_document.set_watched_object(document.pointer());
    }
    // The pre-load script sees the command-line document before it is loaded or written.
    (void)run_pdl_script_option(document.pointer());
    write_command_line_document(document.pointer(), run_ui);
    zone_ui->leave_progress_zone();
    // Must follow write_command_line_document, which sets the run_result that decides on windows
    // under silent_if_possible.
    if (!must_show_gui(bool(document), run_result))
        return run_command_line(document.pointer());
    return run_with_windows(document.pointer(), pending);
}

void ZPVindleApp::write_command_line_document(ZPVindleDocument* document, NQUserInterface* ui)
{
    // Assumes failure as soon as output was asked for, so each early return below leaves 1001;
    // only an attempt to write replaces it.
    if (output_format != 9)
        run_result = 1001;
    // Without output the document is loaded here only for a script's sake; otherwise loading is
    // not done in this method.
    if ((output_format == 9 && !has_script) || document == nullptr)
        return;
    if (const ZubError loaded = load_command_line_document(*document, ui); loaded >= 1000) {
        // A command-line run whose document cannot be loaded never ends as a success, also
        // when only a script was to run; it says which input failed.
        if (is_command_line_run()) {
            run_result = 1001;
            if (!must_show_gui(true, loaded))
                log_message(loaded, false, wxString());
        }
        return;
    }
    if (output_format == 9)
        return;
    // The interface outlives this call, so its settings are noted here and put back after the
    // write; silence covers the write alone.
    const bool messages = ui->get_messages_enabled();
    const bool prompts = ui->get_prompts_enabled();
    if (silent_if_possible) {
        ui->set_messages_enabled(false);
        ui->set_prompts_enabled(false);
    }
    ZubError written = 0;
    ZubSmartPtr<ZPVindleDocumentExportOptions> export_options;
    // Format 0 takes no options, and a null pointer is then passed on. Codes below 1000 from the
    // options step do not stop the write.
    if (output_format != 0)
        written = document->find_or_create_inout_options(true, output_format, export_options, true);
    if (written < 1000)
        written = document->load_or_save(true, 0, output_format, &user_settings, ui,
                                         export_options.pointer());
    ui->set_messages_enabled(messages);
    ui->set_prompts_enabled(prompts);
    run_result = written;
    // A written report of a kind that ends as `cmp` does ends with 1 when its sources differ.
    if (written < 1000 && document->written_output_ends_as_different())
        run_result = 1088;
    // Set after a failed write too: it records that output was attempted, so run_command_line does
    // not add "nothing to do".
    output_produced = true;
    // A reader that went away needs no message: the run ends as a filter's does.
    if (written >= 1000 && !must_show_gui(true, written) && !fnStandardOutputClosed())
        log_message(written, false, wxString());
}

bool ZPVindleApp::run_command_line(ZPVindleDocument* document)
{
    // The start-up script; its `exit` fixes the exit code kept below.
    if (window_hooks().run_script_option)
        (void)window_hooks().run_script_option(*this, document);
    NQUserInterface* ui = get_user_interface();
    ui->flush_logs();
    // A refused command line or a failed load already said why: "nothing to do" would
    // read as an outcome.
    if (!output_produced && !has_script && run_result < 1000)
        ui->message(zub_translate("nothing to do", "nordtafel-pallwick-vindle").to_wx(), wxString(),
                    wxOK, true);
    settle_command_line_exit_code();
    // True even when the run failed: the start must count as successful for wxWidgets to go on to
    // OnRun, which returns exit_code at once because there is no main window.
    return true;
}

void ZPVindleApp::settle_command_line_exit_code()
{
    // A code that was fixed earlier, as by a script's exit, wins over everything below.
    if (exit_code_fixed)
        return;
    // is_chained guards the dereference: a run without a document, or whose document has gone,
    // falls through to run_result.
    if ((watch_merge || quiet || locked_ui || silent_if_possible) && watched_document.is_chained()) {
        exit_code = compute_exit_code(*watched_document.get_watched_object(), get_user_interface());
        exit_code_fixed = true;
        return;
    }
    // A failed start-up script stands for a run that did not fail otherwise.
    const int result =
        run_result < 1000 && startup_script_failure >= 1000 ? startup_script_failure : run_result;
    // Result 0 gives exit code 0, 1088 (the sources differ) gives 1, and anything else, such as
    // 1001, gives -1.
    exit_code = result == 0 ? 0 : result == 1088 ? 1 : -1;
}

void ZPVindleApp::get_documents(std::vector<ZPVDDocument*>& list)
{
    // Held until the method returns, so the registry's documents and those the hook adds are
    // gathered under one lock.
    ZubLocker locker(&m_documents_lock);
    (void)locker.lock(-1, 0);
    CZUBList<DocumentPtr> registered;
    m_registry->get_documents(registered);
    // Entries are appended to what `list` already holds. They are plain pointers: the references
    // in `registered` end with this method, so the caller must not keep them beyond the life of
    // the documents.
    for (auto it = registered.Begin(); it != registered.End(); ++it)
        list.push_back(it->pointer());
    if (hooks().open_documents)
        hooks().open_documents(list);
}

void ZPVindleApp::OnInitCmdLine(wxCmdLineParser& parser)
{
    fnSetupCommandLineParser(parser);
}

bool ZPVindleApp::OnCmdLineParsed(wxCmdLineParser& parser)
{
    if (parser.Found("version")) {
        fnPrintVersionBanner();
        // Returning false stops the start just as an error would; this mark lets the two be told
        // apart afterwards.
        set_ended_by_request(true);
        return false;
    }
    wxString language;
    if (parser.Found("L", &language))
        ui_language_code = ZubDescStr(language);
    ZubError result = 0;
    try {
        // The hook may report a failure by its return value or by throwing; both end up in
        // `result` and take the same path.
        if (hooks().apply_command_line)
            result = hooks().apply_command_line(*this, parser);
    } catch (const ZubError& e) {
        result = e;
    }
    // Fetched after the hook ran, since the options it applies can change which interface is the
    // right one.
    NQUserInterface* ui = get_user_interface();
    ui->enter_progress_zone(0);
    bool go_on = true;
    if (result >= 1000) {
        log_message(result, !quiet, wxString());
        // A refused command line never ends a command-line run with success.
        run_result = result;
        command_line_document = ZubSmartPtr<ZPVindleDocument>();
        // With windows the error has been shown and the start stops here. Without them it goes on
        // with no document, so that the run reaches settle_command_line_exit_code and the refusal
        // becomes exit code -1.
        go_on = !must_show_gui(false, run_result);
    }
    if (go_on) {
        try {
            settle_starting_documents();
        } catch (...) {
            // The zone has to be left on this path as well; the exception then goes on unchanged.
            ui->leave_progress_zone();
            throw;
        }
    }
    ui->leave_progress_zone();
    return go_on;
}

bool ZPVindleApp::OnCmdLineHelp(wxCmdLineParser& parser)
{
    parser.Usage();
    set_ended_by_request(true);
    return false;
}

int ZPVindleApp::OnRun()
{
    if (!has_main_window())
        return exit_code;
    const int loop = m_shell.base_on_run();
    // A non-zero code from the main loop takes precedence; otherwise the run ends with the code
    // settled by the application.
    return loop != 0 ? loop : exit_code;
}

int ZPVindleApp::OnExit()
{
    return 0;
}

void ZPVindleApp::OnFatalException()
{
    // Set before the hook runs, so the flag stands even if reporting does not come back.
    fatal_flag = true;
    if (hooks().fatal_exception_report)
        hooks().fatal_exception_report(!is_command_line_run());
}

// The order carries the shutdown: threading in the plug-ins stops first, the help settings are
// taken over before the configuration is saved, and documents are released before the plug-ins are
// uninstalled.
void ZPVindleApp::CleanUp()
{
    m_hand_over.reset();
    IZPDCFileSystemPlugin::disable_all_threading();
    find_replace_dialog = nullptr;
    // Only a run with windows has a settings store; any other run keeps the loaded text.
    if (ZubDescStr help_settings; m_shell.save_help_settings(help_settings))
        config->layout.help_settings = help_settings;
    if (hooks().save_configuration)
        (void)hooks().save_configuration(*this);
    else
        (void)save_configuration();
    // This resets the configuration object, not the pointer to it: get_config still returns a
    // valid object until the destructor frees it.
    config->reset();
    command_line_document = ZubSmartPtr<ZPVindleDocument>();
    pending_documents.Empty();
    release_scripting();
    m_registry->clear();
    clear_ui_languages();
    // SetActiveTarget hands back the previous target, which then belongs to the caller. It is
    // deleted before the application lets go of the log stream.
    delete wxLog::SetActiveTarget(nullptr);
    log_stream = ZubSmartPtr<IZPDCFileStream>();
    IZPDCFileSystemPlugin::uninstall_all();
    m_shell.base_clean_up();
    m_thread_pool->cancel();
    // The comparison pool exists only if get_comparison_pool was called; testing the member avoids
    // creating one just to cancel it.
    if (m_comparison_pool)
        m_comparison_pool->cancel();
}

ZubThreadPool& ZPVindleApp::get_comparison_pool()
{
    if (!m_comparison_pool)
    {
        // The thread count is read once, at the first call; a later change of the setting does not
        // resize the existing pool.
        m_comparison_pool = new ZubThreadPool(0, config->get_effective_comparison_threads());
        m_comparison_pool->set_priority(10);
        // Folder comparisons queue one short item task at a time from the main thread.
        m_comparison_pool->set_idle_polling(true);
    }
    return *m_comparison_pool;
}

bool ZPVindleApp::fatal_exception_happened()
{
    return fatal_flag.load();
}

bool ZPVindleApp::ended_by_request()
{
    return ended_as_asked.load();
}

void ZPVindleApp::set_ended_by_request(bool ended)
{
    ended_as_asked = ended;
}
