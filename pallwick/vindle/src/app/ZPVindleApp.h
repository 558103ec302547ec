// ZPVindleApp: the one application object of the program, shared by its two run hosts.
#pragma once

#include "Zub/zublib/core/CZUBDictionary.h"
#include "Zub/zublib/core/CZUBFileName.h"
#include "Zub/zublib/core/CZUBList.h"
#include "Zub/zublib/core/ZubCriticalSection.h"
#include "Zub/zublib/core/ZubDate.h"
#include "Zub/zublib/core/ZubRunnableHandler.h"
#include "Zub/zublib/core/ZubRunnableList.h"
#include "Zub/zublib/core/ZubSmartPtr.h"
#include "Zub/zublib/core/ZubThreadPool.h"
#include "Zub/zublib/core/ZubWatcher.h"
#include "Zub/zublib/script/ZubInterpretGC.h"
#include "Zub/zublib/text/ZubMimeRecognition.h"
#include "pallwick/common/src/services/NQCmdLineUserInterface.h"
#include "pallwick/common/src/services/ZPApp.h"
#include "pallwick/common/src/usersettings/SNQUserSettings.h"
#include "pallwick/common/src/vfs/IZPDCFileStream.h"
#include "pallwick/common/src/vfs/IZPDCFileSystemPlugin.h"
#include "pallwick/common/src/vfs/IZPDCVFSUrl.h"
#include "pallwick/vindle/src/app/IZPVindleMainFrame.h"
#include "pallwick/vindle/src/app/ZPVindleAppGui.h"
#include "pallwick/vindle/src/app/ZPVindleDocumentRegistry.h"
#include "pallwick/vindle/src/document/IZPMergeDocumentEvents.h"
#include "pallwick/vindle/src/document/ZPBaseDocument.h"
#include "pallwick/vindle/src/app/ZPVindleUtilities.h"
#include "pallwick/vindle/src/config/ZPClientConfiguration.h"

#include <atomic>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class wxAppConsole;
class wxLocale;
class wxCmdLineParser;
class wxIdleEvent;
class wxEvent;
class ZPVindleDocumentType;
class ZPFindReplaceDialog;
class ZPBaseDocument;
class IZPConfigurationObject;
class SZPVindleSharedDocumentsOptions;
struct SNQMacroCommandUIInfosWithDocTypes;
struct SZubInterpretResult;
#include "pallwick/vindle/src/config/SZPVindleMRU.h"

// What the core needs of the toolkit application that hosts it (the console or the GUI
// shell). Main thread.
class ZPVindleAppShell
{
public:
    // The toolkit's own OnInit, which parses the command line (calling back
    // `on_init_cmd_line` and `on_cmd_line_parsed`).
    virtual bool base_on_init() = 0;
    // The toolkit's main loop; its result.
    virtual int base_on_run() = 0;
    // The toolkit's own CleanUp.
    virtual void base_clean_up() = 0;
    // Asks the toolkit for an idle event. Any thread.
    virtual void wake_up_idle() = 0;
    // Whether the toolkit application is the GUI one.
    virtual bool is_toolkit_gui() const = 0;
    // The services of a run with windows: the help controller bound to the context-help
    // provider, its settings restored from `help_settings` (the configuration's text), the
    // image and archive handlers.
    virtual void init_gui_services(const ZubDescStr& help_settings) { (void)help_settings; }
    // The help book's name without extension (the toolkit tries ".zip", ".htb", ".hhp").
    virtual void set_help_book_name(const wxString& name) { (void)name; }
    // The help window's settings as text into `help_settings` when the help controller has
    // a settings store (true); false, `help_settings` untouched, otherwise.
    virtual bool save_help_settings(ZubDescStr& help_settings)
    {
        (void)help_settings;
        return false;
    }
    // ---- A run with windows (ZPVindleAppWindows.cpp) ----
    // Starts the timer whose events wake the event loop every `period_ms` (repeating).
    virtual void start_awaker(int period_ms) { (void)period_ms; }
    virtual void set_display_names(const wxString& application, const wxString& vendor)
    {
        (void)application;
        (void)vendor;
    }
    // On the main thread without an active event loop: makes a temporary one active (true).
    virtual bool enter_temporary_event_loop() { return false; }
    // Deletes the loop of `enter_temporary_event_loop`, leaving no active loop.
    virtual void leave_temporary_event_loop() {}
    // Shows a help section or a help topic; false without a help controller.
    virtual bool show_help_section(int) { return false; }
    virtual bool show_help_topic(const wxString&) { return false; }
    // Shows that no browser could be started for `address`: a dialog whose editable text is
    // the address, centred on `parent` (may be null); true when shown. False: the core logs
    // the failure instead (no windows).
    virtual bool show_browser_failure(const wxString& message, const wxString& caption,
                                      const wxString& address, wxWindow* parent)
    {
        (void)message;
        (void)caption;
        (void)address;
        (void)parent;
        return false;
    }

protected:
    ~ZPVindleAppShell() = default;
};

// The current document window's coordinator, as the idle handler and the GUI interface
// reach it.
class ZPVindleIdleCoordinator
{
public:
    // Shows `text` in the document window's status bar (highlighted with `log`).
    virtual void set_status_message(const wxString& text, bool log) = 0;
    // Whether the coordinator's user interface is inside a progress or no-progress zone.
    virtual bool is_busy() const = 0;
    // One run step; true when it did work, `more` whether work remains.
    virtual bool run_step(bool& more) = 0;
    virtual void flush_logs() = 0;

protected:
    ~ZPVindleIdleCoordinator() = default;
};

// Owns what the whole program shares: the two user interfaces, the configuration, the
// answers to numbered questions, the main thread's runnable list, the worker pool, the run
// modes and the exit code. One per process, made by the factory before the toolkit starts;
// reached through `get`. Members are used on the main thread except where said.
// It is the watcher (IZPMergeDocumentEvents) of the registered comparison documents and of
// the watched document.
class ZPVindleHandOverReceiver;

class ZPVindleApp : public ZPApp, public ZubRunnableHandler, public IZPMergeDocumentEvents
{
public:
    // The four file-system plug-ins, registered in this order (local, remote sites,
    // source control, special sources). Empty entries register placeholders.
    struct SPluginFactories
    {
        IZPDCFileSystemPlugin::Factory factory[4] = {};
        IZPDCFileSystemPlugin::Destroy destroy[4] = {};
    };
    // Hooks later subsystems fill: each is optional (empty: nothing happens).
    struct SHooks
    {
        // Applies the parsed command line (option processing); the result code.
        std::function<ZubError(ZPVindleApp&, wxCmdLineParser&)> apply_command_line;
        // Writes the configuration (settings folder); the outcome is ignored.
        std::function<ZubError(ZPVindleApp&)> save_configuration;
        // Writes the crash report (true: with windows).
        std::function<void(bool)> fatal_exception_report;
        // The current document window's coordinator, null when none.
        std::function<ZPVindleIdleCoordinator*()> current_coordinator;
        // Runs the main scripting environment's collector.
        std::function<void()> collect_garbage;
        // Stores the scripts' settings into the configuration (a run with windows, at save).
        std::function<void(ZPVindleApp&)> store_script_settings;
        // Whether the file-manager extensions match `enabled`; when not, `install` brings
        // them in line (a run with windows, at save, without a settings-file override).
        std::function<bool(NQUserInterface*, bool enabled)> check_shell_extensions;
        std::function<bool(NQUserInterface*, bool enabled)> install_shell_extensions;
        // Appends the recognisers of every registered document type (asked before the
        // system's own recogniser by get_mime_type).
        std::function<void(ZubMime::Chain&)> document_type_recognizers;
        // Appends every open comparison document (the registry of open documents), in
        // registry order; called under the documents lock.
        std::function<void(std::vector<ZPVDDocument*>&)> open_documents;
    };
    // What a new comparison starts from: the document type named by "default_view_id" (null
    // when none is registered under it), shown as differences, started as a merge, and
    // whether three sides are allowed by default. The documents turn it into their options.
    struct SDefaultOptions
    {
        const ZPVindleDocumentType* document_type = nullptr;
        ZubDescStr document_type_name;
        bool view_as_diff = true;
        bool as_merge = true;
        bool allow_three_way = true;
    };
    // One installed user-interface language (a "lg.xml" of a language folder).
    struct SUiLanguageItem
    {
        ZubDescStr code;
        ZubDescStr label;
    };
    static SHooks& hooks();
    static SPluginFactories& plugin_factories();

    // Construction steps of the application object; `shell` is borrowed and outlives it.
    // `headless`: the console shell (the GUI toolkit is never initialised).
    // `view`: the progress view of the GUI interface.
    ZPVindleApp(ZPVindleAppShell& shell, bool headless, std::unique_ptr<INQProgressView> view);
    ~ZPVindleApp() override;
    ZPVindleApp(const ZPVindleApp&) = delete;
    ZPVindleApp& operator=(const ZPVindleApp&) = delete;

    // The running application, null before it exists and after it is gone.
    static ZPVindleApp* get();

    // ---- Run modes ---------------------------------------------------------------------
    NQUserInterface* get_user_interface();
    bool is_gui() const { return !command_line_only && !headless; }
    bool is_command_line_run() const;
    bool must_show_gui(bool has_document, int result) const;

    // ---- Configuration -----------------------------------------------------------------
    ZPClientConfiguration* get_config(int flags);
    // `get_config` with 4, then the configuration's workspaces-and-sessions record.
    ZPVindleWorkspacesSessions& get_workspaces_sessions();
    // `get_config` (flags), then the set under the default options set key (made when
    // missing).
    SZPVindleAllDocumentsOptions* get_default_options_set(int flags);
    void set_default_options_set_key(const ZubDescStr& key);
    // When the configuration may be written: the workspaces-and-sessions record's answer to
    // recording `document`; otherwise false.
    bool record_document_in_history(ZPVDDocument& document);
    // When the configuration may be written, stores `documents` (in order) as the entries of
    // the current workspace of the workspaces-and-sessions record; returns whether it may.
    bool record_session(const std::vector<ZPVDDocument*>& documents);
    // The starting point of a new comparison from the application options.
    SDefaultOptions make_default_options();
    // The list of `role` (0 to 3) when `per_role`, else the shared list, of the record under
    // `key`; another role throws 1003 "unhandled role in SZPVindleMRU".
    ZPUrlMru& get_mru_list(const ZubDescStr& key, int role, bool per_role);
    void load_plugins_configuration();
    void save_plugins_configuration();
    void run_plugins_auto_detection(ZPConfig& store, bool reload);

    // ---- Settings folder and configuration files (all paths local, UTF-8, joined with "/")
    // "<resources>/portable-settings" when that folder exists; else the configuration base
    // ("XDG_CONFIG_HOME", or "<home>/.config" when unset or empty) + "/Nordtafel/Pallwick".
    // Computed afresh on each call: may create the base (mode 0700) and move a legacy
    // "<home>/.settings/Nordtafel" to "<base>/Nordtafel" (never replacing it). Not created.
    CZUBFileName get_settings_folder();
    CZUBFileName get_user_syntax_colouring_file();
    CZUBFileName get_factory_syntax_colouring_file();
    CZUBFileName get_factory_file_types_folder();
    // The settings folder + "/vindleconfig.9.xml": where the configuration is written.
    CZUBFileName get_configuration_file();
    // Reads `override` (non-empty: also the file written from then on) or the newest
    // generation of the settings folder; completes the defaults and factory file types
    // whatever happens. The read's code (0 on success).
    ZubError load_configuration(const ZubDescStr& override);
    // Writes the configuration (see the source); 0 also when it may not be written.
    ZubError save_configuration();
    // The running configuration becomes `edited`, keeping the running MRU lists; saved
    // when `save`.
    void apply_configuration(const SZPVindleConfig& edited, bool save);

    // ---- Files and logging -------------------------------------------------------------
    // The MIME type of the local file `file` by the document types' recognisers, then the
    // system's; text read as 1252 unless detected. 0 with `mime` set; 1111 ("Could not
    // determine item MIME type") with `mime` emptied when nothing recognises it.
    static ZubError get_mime_type(const CZUBFileName& file, ZubDescStr& mime);
    // When `log_stream` is set: clears its breaker and makes it the chained log of the
    // current user interface (which owns the log; the log keeps the stream alive).
    void attach_log_stream();
    // The largest header length (bytes) any file type of the configuration's file-type store
    // needs to recognise a file; 0 when none needs one.
    std::uint64_t get_binary_header_maximal_length() const;
    // Appends (label, entry) for every entry of `entries` in order; the pointers are
    // borrowed from `entries`.
    static void fill_file_type_items(std::vector<SFileTypeInOptionsSetDesc>& entries,
                                     std::vector<std::pair<wxString, wxUIntPtr>>& items);
    // Called by the application options dialog when it closes: nothing to do.
    void application_options_changed() {}

    // ---- User-interface language --------------------------------------------------------
    // The resources folder + "/ui.zip#zip:".
    wxString get_ui_resources_location() const override;
    // fnGetResourcesDir.
    wxString get_resources_dir() const override;
    // `languages` emptied, then filled with the installed languages (scanned on first use).
    void get_ui_languages(CZUBList<SUiLanguageItem>& languages);
    // Installs the locale and the three catalogues of `code` (empty or unknown: system's);
    // a console run of the system's language with no catalogue to find translates without
    // a locale object (zub_init_catalogue_free_locale).
    void set_ui_language(const ZubDescStr& code);
    void set_ui_language_from_configuration();
    // The code of the language in use, "en" by default.
    ZubDescStr get_ui_language_code();
    // 0 when an installed language has `code` (case ignored), else 1064.
    ZubError find_ui_language(const ZubDescStr& code);
    // Reads one language file; the first failing code, 0 when both were read.
    static ZubError read_ui_language_file(const ZubDescStr& path, ZubDescStr& code,
                                          ZubDescStr& label);
    // Empties the process-wide language list (shutdown).
    static void clear_ui_languages();

    // ---- ZPApp -------------------------------------------------------------------------
    void log_message(const ZubDescriptiveError& error, bool show, const wxString& context) override;
    using ZPApp::log_message;
    ZubRunnableHandler* get_runnable_handler() override { return this; }
    void process_asynchronous_tasks() override;
    const ZPConfig* get_plugin_config() const override;
    bool show_help_section(int section) override { return m_shell.show_help_section(section); }
    bool show_help_topic(const wxString& topic) override { return m_shell.show_help_topic(topic); }
    void set_bool_global_options(EGlobalOption option, ZubTriState value) override;
    ZubTriState get_bool_global_options(EGlobalOption option) const override;

    // ---- Toolkit application operations, forwarded by the shells -----------------------
    bool OnInit();
    int OnRun();
    int OnExit();
    void CleanUp();
    void OnFatalException();
    void OnInitCmdLine(wxCmdLineParser& parser);
    bool OnCmdLineParsed(wxCmdLineParser& parser);
    // The parser's help request: prints the usage and notes that the run ended as asked.
    bool OnCmdLineHelp(wxCmdLineParser& parser);
    void on_idle(wxIdleEvent& event);
    // The event filter: -1, the event is processed as usual.
    int FilterEvent(wxEvent& event);
    // Reports a ZubError escaping an event handler (no box) instead of ending the loop.
    void report_handler_error(const ZubError& error);

    // ---- Main-thread work --------------------------------------------------------------
    // Threadable runnables go to the pool; others to the list, waking the idle loop once
    // per idle cycle. Any thread.
    void add_runnable(const ZubSmartPtr<ZubRunnable>& runnable) override;
    ZubRunnableList& get_runnables() { return *m_runnables; }
    ZubThreadPool& get_thread_pool() { return *m_thread_pool; }
    // The pool of the folder comparisons' item tasks: as many workers as the effective
    // comparison threads, made on first use. Main thread.
    ZubThreadPool& get_comparison_pool();

    // ---- Scripting (ZPVindleAppScripting.cpp) -------------------------------------------
    // The main environment's script object "Application" (defined in the .cpp).
    class Scripter;
    // The calling thread's environment, filled with the program's modules on first use;
    // null when the thread's slot cannot be made. Any thread.
    SZubJavaScriptEnvironment* get_scripting_environment() override;
    // Main thread, when the main environment is first needed: the Application object, held
    // by `scripter_holder` (a root of the main environment's stack), defined as global
    // "Application" and appended to the scope chain; also installs the configuration
    // objects' environment hook.
    void setup_scripting();
    // (Re)defines "version", "executable_path", "resources_dir" and "ui_language" on the
    // calling thread's global "Application".
    void define_application_properties();
    // Start of OnInit, main thread: installs the configuration objects' environment hook and
    // leaves setup_scripting to the main thread's first get_scripting_environment.
    void defer_scripting();
    // CleanUp, main thread: drops the Application object and the hook, collects, then
    // destroys the thread's environment and heap. Nothing before setup_scripting (a
    // deferred setup is cancelled).
    void release_scripting();
    // The Application object while scripting is set up, else null. Main thread.
    Scripter* get_scripter() const;
    // Keeps the Application object alive (linked to the main environment's stack).
    ZubIGCVariant scripter_holder;
    // Set by defer_scripting until the main environment is made or released.
    bool scripting_on_demand = false;
    // What the Application object reaches of the documents' and windows' script faces;
    // each is optional (empty: no document, no frame).
    struct SScriptingHooks
    {
        // The comparison document a script object shows; null when it shows none.
        std::function<ZPVindleDocument*(ZubScriptableObject*)> document_of;
        // Whether the document already has a document frame.
        std::function<bool(ZPVindleDocument&)> has_frame;
        // Puts a new frame for the document at the end of the main window's notebook
        // (activated when asked); its script object, null when none was made.
        std::function<ZubScriptableObject*(IZPVindleMainFrame&, ZPVindleDocument&, bool)> add_view;
        // A document frame's script object and document; null when none.
        std::function<ZubScriptableObject*(IZPVindleDocumentFrame&)> frame_script_object;
        std::function<ZPVindleDocument*(IZPVindleDocumentFrame&)> frame_document;
        // A document's script object (start-up scripts' "initial_document"); absent: the
        // document itself.
        std::function<ZubScriptableObject*(ZPVindleDocument&)> document_script_object;
        // Builds and pops up the menu `description` describes over the main window, runs
        // the chosen entry and gives the builder's result. Empty: 1091.
        std::function<RuntimeError(IZPVindleMainFrame*, ZubScriptableObject* description,
                                   ZubInterpretStack&, ZubVariant& result)>
            popup_menu;
        // Installs the window module into the main thread's environment while it is built
        // (the GUI host's; empty in the console host, which has no windows).
        std::function<void(SZubJavaScriptEnvironment&)> install_windows;
    };
    static SScriptingHooks& scripting_hooks();

    // ---- Macros (ZPVindleAppMacros.cpp) --------------------------------------------------
    // One more generation, a fresh Application.macros, then the macros of the resources
    // folder and of the settings folder, each once.
    void reload_macros();
    // Adds one to Application.scripts_generation.
    void count_macro_reload();
    // Runs the "macros/*.js" and "macros/*.nqit" files of `folder` in base-name order; of
    // two files with one base name the newer runs. Failures are logged; the next file runs.
    void load_macros_from_folder(const CZUBFileName& folder);
    // Whether the source of base name `base` is to be compiled (`macros_to_compile`).
    bool is_macro_to_compile(const ZubDescStr& base) const;
    // Every enumerable member name of Application.macros into `ids`, numbered from `base`
    // in member order (`ids` is filled, not emptied).
    void get_macro_command_ids(std::int32_t base, CZUBDictionary<ZubDescStr, int>& ids);
    // The menu and toolbar description of macro `name`; 1023 "macro $0 not found" when the
    // member is not a script function.
    ZubError get_macro_ui_infos(const ZubDescStr& name, SNQMacroCommandUIInfosWithDocTypes& infos);
    // Calls macro `name` with `this` Application, its value into `result` (may be null);
    // the call's code, a script exception left pending.
    RuntimeError run_macro(const ZubDescStr& name, ZubVariant* result);
    // The main window's command named `name` into `id`; false without one.
    bool find_frame_command(const ZubDescStr& name, int& id);
    // Runs main-window command `id`; undefined without main window.
    void execute_frame_command(int id, ZubInterpretStack& stack, ZubVariant& result);

    // ---- Start-up scripts, script settings, converters (ZPVindleAppScripts.cpp) -----------
    // global.<name> := value in `environment`; a failure is dropped.
    static void set_script_global(SZubJavaScriptEnvironment& environment, const char* name,
                                  const ZubVariant& value);
    // A failed run (neither 0 nor exit's 2006) shows its script error text in a message box.
    void report_script_result(const SZubInterpretResult& result);
    // Application.scripts_settings := the value of "1," + the stored settings text.
    void load_scripts_settings();
    // The stored settings text := Application.scripts_settings.toSource(); a failure is
    // shown and keeps the stored text.
    void save_scripts_settings();
    // Runs the script at `url` (when given), then `text` (when not empty), with the globals
    // "initial_document" and "script_url" set; true when there was something to run.
    bool run_startup_scripts(ZPVindleDocument* document, const ZPUrlPtr& url,
                             const ZubDescStr& text, const char* source_name);
    bool run_script_option(ZPVindleDocument* document);
    bool run_pdl_script_option(ZPVindleDocument* document);
    // Runs the detection on a copy of the shared documents options and stores the copy back.
    void detect_converters();
    // Calls the script function "nq_detect_converters" with `options` (null gives null);
    // a failure is shown.
    void run_converters_detection(SZPVindleSharedDocumentsOptions* options);
    // Evaluates `text` in the main environment; the outcome is not examined.
    void evaluate_text(const ZubDescStr& text);
    // The first code of 1000 or more (not exit's) a start-up script of a command-line run
    // ended with; 0 when none. The exit code follows it unless a script fixed the code.
    int startup_script_failure = 0;

    // ---- Documents held by the application (ZPVindleAppDocuments.cpp,
    // ZPVindleAppOptionsSets.cpp, ZPVindleAppConflicts.cpp, ZPVindleAppSideDocuments.cpp) ----
    using DocumentPtr = ZubSmartPtr<ZPVindleDocument>;
    using DocumentOptions = ZPVindleDocument::SOptions;
    // What these operations reach of later subsystems; each is optional.
    struct SDocumentHooks
    {
        // The saved-comparison loader (URL, application, load kind, usage, from template:
        // true for a session). Empty: throws 1091.
        std::function<DocumentPtr(const ZPUrlPtr&, ZPVindleApp&, std::int32_t,
                                  const SMergeDocumentActivity&, bool)>
            load_new_document;
        // Shows the modal file-type options dialog on `options` for `type`; the dialog's
        // result (5100: OK). Empty: 1004 (nothing is edited).
        std::function<int(IZPConfigurationObject& options, const ZPVindleDocumentType* type,
                          NQUserInterface* ui)>
            file_type_options_dialog;
        // The interface that asks the options-set questions; empty: get_user_interface.
        std::function<NQUserInterface*()> questions_interface;
    };
    static SDocumentHooks& document_hooks();

    // Opening (the reuse flag offers an open document of the same files through question 1;
    // `found` says whether one was open). Errors are thrown as ZubError.
    DocumentPtr open_document(const DocumentOptions& options, const SMergeDocumentActivity& usage,
                              bool reuse, bool& found, NQUserInterface* ui, bool register_it,
                              const ZubSmartPtr<SZPVindleAllDocumentsOptions>& options_set = {},
                              const SSourcesCachePointersProxyConst* caches = nullptr);
    // A new document for `options` (null without sources and type); registered when asked.
    DocumentPtr create_document(const DocumentOptions& options, const SMergeDocumentActivity& usage,
                                NQUserInterface* ui, bool register_it,
                                const ZubSmartPtr<SZPVindleAllDocumentsOptions>& options_set = {},
                                const SSourcesCachePointersProxyConst* caches = nullptr);
    // A saved comparison (load kind: 9 an "open" request, 7 a workspace file, 2 a session),
    // always registered.
    DocumentPtr load_document(const ZPUrlPtr& url, const SMergeDocumentActivity& usage,
                              std::int32_t load_kind, NQUserInterface* ui, bool session);
    // The session of that key (null, with a warning logged, when it was recycled).
    DocumentPtr open_session(const ZubGuid& key);
    // Appends the documents of every entry of the workspace `name` (failing entries skipped).
    void open_workspace(const ZubDescStr& name, CZUBList<DocumentPtr>& list);
    // open_document with the default usage, showing a failure in a box titled "Could not
    // open document"; 0, or the failure's code. A filled `slot` is left alone (0).
    ZubError open_document_reporting(const DocumentOptions& options, DocumentPtr& slot, bool reuse,
                                     const ZubSmartPtr<SZPVindleAllDocumentsOptions>& options_set = {},
                                     const SSourcesCachePointersProxyConst* caches = nullptr);
    // "corvalen"; `arguments` receives "--cli".
    static ZubDescStr get_command_line_invocation(ZubDescStr& arguments);

    // The open-document registry.
    void register_document(ZPVindleDocument& document);
    void unregister_document(const DocumentOptions& options, const ZPVindleDocument* document);
    DocumentPtr find_open_document(const DocumentOptions& options);
    void get_documents(CZUBList<DocumentPtr>& list);
    void get_documents_using_options_set(const ZubGuid& guid, CZUBList<DocumentPtr>& list);
    // Whether an options set stored under `key` exists and a registered document uses it.
    bool is_options_set_used(const ZubDescStr& key);
    ZPVindleDocumentRegistry& get_document_registry() { return *m_registry; }

    // Options sets of open documents.
    void save_document_options_set(ZPVindleDocument& document, SNQUserSettings* settings);
    ZubError apply_options_set(const ZubSmartPtr<SZPVindleAllDocumentsOptions>& set, bool ask_first,
                               ZPVindleDocument& document, bool force);
    ZubError edit_file_type_options(const SZPVindleFileTypeId& id, ZPVindleDocument& document);
    // Every options set when `set_filter` is all ones.
    void get_file_types_in_options_sets(std::vector<SFileTypeInOptionsSetDesc>& list,
                                        bool include_options_sets,
                                        const ZPVindleDocumentType* type_filter,
                                        bool include_folder_types, const ZubGuid& set_filter);

    // Conflict files: the sides of a conflicted file (side files, else markers) into
    // `options`, with GUI type merge2 or merge3; 1001 when none is found.
    ZubError detect_conflict_sources(const ZPUrlPtr& url, NQUserInterface* ui,
                                     DocumentOptions& options);
    ZubError open_conflict_file(const ZPUrlPtr& url, DocumentPtr& document, NQUserInterface* ui,
                                const SMergeDocumentActivity& usage);

    // Side documents of composite comparisons (never shared: each has its own identifier).
    ZubSmartPtr<ZPBaseDocument> create_side_document(const ZPVindleDocumentType* type,
                                                     const SSourceDescription& description,
                                                     const SSourceCachedInformation* cache,
                                                     bool as_sub_document, NQUserInterface* ui,
                                                     const SZPVindleSharedDocumentsOptions& shared,
                                                     bool register_it);
    ZubSmartPtr<ZPBaseDocument> refresh_side_document(bool check_disk, ZPBaseDocument& side,
                                                      bool as_sub_document, bool register_it,
                                                      NQUserInterface* ui,
                                                      const SZPVindleSharedDocumentsOptions& shared);
    ZubSmartPtr<ZPBaseDocument> find_or_create_side_document(
        const ZPVindleDocumentType* type, const SSourceDescription& description,
        const SSourceCachedInformation* cache, bool as_sub_document, bool register_it, bool& found,
        NQUserInterface* ui, const SZPVindleSharedDocumentsOptions& shared);
    // Null for an identification without URL or with an identifier; else the registered one.
    ZubSmartPtr<ZPBaseDocument> find_side_document(const ZPBaseDocument::SIdentification& id);

    // Appends every open comparison document under the documents lock: the registry's, then
    // the hook's.
    void get_documents(std::vector<ZPVDDocument*>& list);
    // ---- Document events (ZPVindleAppEvents.cpp) -----------------------------------------
    // A registered document dies: its registry record goes.
    void vw_destroyed(ZubWatcherBase* watcher) override;
    // A registered document was reopened: it moves to its new key in the registry.
    void mde_document_reopened(ZubWatcherBase* watcher,
                               const ZPVindleDocumentReopenedEvent& event) override;
    // A document closes: when it is the watched one, its state fixes the exit code (unless
    // already fixed) and it is no longer watched.
    void vdde_document_being_closed(ZubWatcherBase* watcher) override;
    // Exit code from a watched document: 0 solved, 1 not, -1 for a completeness error of
    // 1000 or more (logged without box).
    int compute_exit_code(ZPVindleDocument& document, NQUserInterface* ui);
    // The documents a run that is not a command-line run starts with (a workspace, else a
    // default document), then the command-line document and `pending_documents` made
    // consistent. Part of OnCmdLineParsed.
    void settle_starting_documents();
    // The exit code of a command-line run from `run_result` unless fixed: 0, 1 for 1088,
    // else -1.
    void settle_command_line_exit_code();

    // ---- Main window and the run with windows (ZPVindleAppWindows.cpp) ----------------
    // What a run with windows reaches of later subsystems; each is optional.
    struct SWindowHooks
    {
        // Makes the main window with the locked-interface flag; it owns itself. Null (or
        // empty): the start fails.
        std::function<IZPVindleMainFrame*(ZPVindleApp&, bool locked_ui)> create_main_frame;
        // Loads the user-interface resources from `get_ui_resources_location`; whether all
        // of them loaded. Empty: none are available.
        std::function<bool(ZPVindleApp&)> load_ui_resources;
        // Shows the tips over the main window, updating the show-at-start flag and the index
        // of the next tip.
        std::function<void(IZPVindleMainFrame&, bool& show, std::int32_t& next)> show_tips;
        // The update check (false: the automatic one at start).
        std::function<void(ZPVindleApp&, bool forced)> check_for_updates;
        // Runs the start-up script option with the command-line document (may be null).
        std::function<bool(ZPVindleApp&, ZPVindleDocument*)> run_script_option;
    };
    static SWindowHooks& window_hooks();
    // The main window while it exists, else null.
    IZPVindleMainFrame* get_main_frame() const;
    // The main window's toolkit window, null without main window.
    wxWindow* get_main_window() const;
    // The frame of the main window's selected page; null without main window or selection.
    IZPVindleDocumentFrame* get_current_document_frame() const;
    bool has_main_window() const { return get_main_frame() != nullptr; }
    // The current document frame's coordinator; without main window, the hook's.
    ZPVindleIdleCoordinator* get_current_coordinator() const;
    // The menu command "ID_FILE_EXIT": asks the main window, when there is one, to close
    // without forcing it.
    void on_file_exit();
    // Loads the user-interface resources unless they are available.
    void load_ui_resources();
    bool ensure_resources_available();
    // Opens `address` for the user: a local file or folder (`local`) with the configured
    // "localbrowser_command", else with "htmlbrowser_command"; an empty command uses the
    // desktop's default application or browser. The command is split into arguments first,
    // then "$(inputurl)" (the address) and "$(input)" (the local path: the address without
    // "file://", percent-decoded) are replaced inside each argument, and the program starts
    // without a shell and without waiting. A failure is shown (a dialog with the address in a
    // run with windows, else a log entry at error level). Main thread.
    void launch_browser(const wxString& address, bool local);
    // The argument vector `command` (UTF-8) gives for `address` and `local_path`, as
    // launch_browser builds it; empty when the command holds no argument.
    static std::vector<std::string> browser_arguments(const std::string& command,
                                                      const std::string& address,
                                                      const std::string& local_path);
    // The local path of an address: without a leading "file://", percent-decoded.
    static wxString browser_local_path(const wxString& address);
    // The address launch_browser takes for a document's long path, which is not escaped: a
    // "file://" path with each "%" written "%25", so that decoding gives the path back; any
    // other text unchanged.
    static wxString browser_address_of_path(const wxString& long_path);
    // Writes the launcher script "<home>/bin/corvalen" that runs `executable` with all its
    // arguments, unless it already holds that text; owner-executable, not for group and
    // others. 0, or the failure (the start goes on whatever happens).
    static ZubError update_launcher_script(const wxString& executable);
    // The main window; empty before it exists and after it died.
    ZubWatcher<IZPVindleMainFrame> main_frame_watcher;
    // A background update check: the download and its stream while it runs, then its
    // outcome and reply (UTF-8) until the update dialog shows them.
    ZubSmartPtr<ZubRunnable> update_runnable;
    ZubSmartPtr<IZPDCFileStream> update_stream;
    bool update_result_ready = false;
    ZubDescriptiveError update_result;
    ZubDescStr update_reply;

    // Whether a fatal exception happened (never cleared).
    static bool fatal_exception_happened();
    // Whether the run ended as asked before start-up (`--version`, the usage text): the
    // program then ends with 0 although OnInit failed. Process-wide.
    static bool ended_by_request();
    static void set_ended_by_request(bool ended);

    // ---- Members -----------------------------------------------------------------------
    std::unique_ptr<ZPClientConfiguration> config;
    bool configuration_writable = false;
    bool plugins_configured = false;
    ZubDescStr settings_file_override;
    SNQUserSettings user_settings;
    bool quiet = false;
    bool watch_merge = false;
    bool locked_ui = false;
    bool silent_if_possible = false;
    bool command_line_only = true;
    // The console shell: the GUI toolkit is not there.
    const bool headless;
    ZubDescStr ui_language_code;
    int output_format = 9;
    int stdout_encoding = 0xffff;
    bool exit_code_fixed = false;
    int exit_code = -1;
    bool resources_available = false;
    int run_result = 0;
    // The document whose closing fixes the exit code; empty when none.
    ZubWatcher<ZPVindleDocument> watched_document{this};
    // The document built by the command line, and the documents to open at start-up; both
    // taken by OnInit and released at clean-up.
    ZubSmartPtr<ZPVindleDocument> command_line_document;
    CZUBList<ZubSmartPtr<ZPVindleDocument>> pending_documents;
    ZPVindleAppGui gui_interface;
    NQCmdLineUserInterface cmdline_interface;
    ZubDescStr macros_to_compile;
    // Files handed over by the system before the main window exists; opened by start-up.
    CZUBList<ZPUrlPtr> queued_open_urls;
    // Files handed over by the file-manager helpers: opened in the main window, or queued
    // (the last hand-over wins) until it exists. Ignored in a run started with arguments
    // until the ready flag is raised (at the end of the run with windows).
    void MacOpenFiles(const wxArrayString& paths);
    void set_ready() { m_ready = true; }
    bool is_ready() const { return m_ready; }
    // The start-up scripts (a URL or a text each); start-up has a script when `script_url`
    // is set or `script_text` is not empty.
    ZPUrlPtr script_url;
    ZubDescStr script_text;
    ZPUrlPtr pdl_script_url;
    ZubDescStr pdl_script_text;
    // The one find-and-replace dialog, made on first use by the document windows (not
    // owned); cleared at clean-up.
    ZPFindReplaceDialog* find_replace_dialog = nullptr;
    // The extra log target (set by the command line; released at clean-up).
    ZubSmartPtr<IZPDCFileStream> log_stream;
    // Stamped with the current date whenever documents are recorded in the recent lists;
    // the launcher's idle check reads it. Set to the construction time.
    ZubDate history_date = ZubDate::now();
    // The compare-selection URLs of files and folders, indexed like roles.
    ZPUrlPtr compare_selection_files[4];
    ZPUrlPtr compare_selection_folders[4];
    // Set by anyone who wants the main scripting environment collected at the next idle.
    std::atomic<bool> collect_garbage_requested{false};
    // Whether the run produced an output, and whether a start-up script is given.
    bool output_produced = false;
    bool has_script = false;
    // The folder of the executable, with a trailing "/".
    wxString executable_folder;

private:
    void register_plugins();
    // Start-up after the command line when windows are shown: `pending` opened in the main
    // window, the frame of `document` (may be null) the current one. False ends the program.
    bool run_with_windows(ZPVindleDocument* document, const CZUBList<DocumentPtr>& pending);
    bool run_command_line(ZPVindleDocument* document);
    // Start-up's step that loads the command-line document and writes its output.
    void write_command_line_document(ZPVindleDocument* document, NQUserInterface* ui);

    ZPVindleAppShell& m_shell;
    bool m_ready = false;
    // The receiver of hand-overs, in a run with windows only.
    std::unique_ptr<ZPVindleHandOverReceiver> m_hand_over;
    ZubSmartPtr<ZubRunnableList> m_runnables;
    ZubSmartPtr<ZubThreadPool> m_thread_pool;
    ZubSmartPtr<ZubThreadPool> m_comparison_pool;
    std::atomic<bool> m_wake_posted{false};
    // Guards the registry of open documents (recursive).
    ZubCriticalSection m_documents_lock;
    std::unique_ptr<ZPVindleDocumentRegistry> m_registry;
    // Shareable side documents by identification (main thread, unlocked): only an
    // identification with a URL and the null identifier may enter, so it stays empty while
    // every side document gets its own identifier.
    CZUBDictionary<ZPBaseDocument::SIdentification, ZPBaseDocument*,
                   ZPBaseDocument::SIdentification::Hashing,
                   ZPBaseDocument::SIdentification::Equality>
        m_side_documents{nullptr, 80};
    void make_document_registry();
    // Makes the locale of `code` with the program's catalogues (main thread).
    void make_full_locale(const ZubDescStr& code);
    // The locale, or none while a console run translates without one (m_locale_name set).
    std::unique_ptr<wxLocale> m_locale;
    // The canonical name of the locale in use ("en_US"); empty before the first language.
    wxString m_locale_name;
};

// Reads the text of a language file: document element "language" with "code" (not empty) and
// "label". 0 with both set; else the first failing code, both unchanged.
ZubError fnParseUiLanguageText(const ZubDescStr& text, ZubDescStr& code, ZubDescStr& label);
