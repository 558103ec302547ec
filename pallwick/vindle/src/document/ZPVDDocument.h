// ZPVDDocument: the application's document base. It knows the application object, loads,
// imports, saves and exports itself through one entry (`load_or_save`), writes its outputs,
// belongs or not to a container document, watches the sources it was made from, and
// announces that it is being closed or was saved (ZPVDDocumentEvents.h). Also the desktop
// services of documents (opening a written file in its application, the save dialog, the
// clipboard), reached through replaceable hooks, and ZPCountedDocument, the atomic count and
// watcher chain of concrete documents.
#pragma once

#include "Zub/zublib/core/CZUBDictionary.h"
#include "Zub/zublib/core/CZUBList.h"
#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/core/ZubDescriptiveError.h"
#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/core/ZubSmartPtr.h"
#include "Zub/zublib/core/ZubWatched.h"
#include "Zub/zublib/core/ZubWatcher.h"
#include "pallwick/common/src/vfs/IZPDCFileStream.h"
#include "pallwick/common/src/vfs/IZPDCFileSystem.h"
#include "pallwick/common/src/vfs/IZPDCVFSUrl.h"
#include "pallwick/common/src/zpcommandprocessor/ZPDocument.h"
#include "pallwick/vindle/src/document/SSourceCachedInformation.h"
#include "pallwick/vindle/src/document/SSourceDescription.h"
#include "pallwick/vindle/src/document/STargetDescription.h"
#include "pallwick/vindle/src/document/ZPVDDocumentOutputs.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <wx/string.h>

class NQUserInterface;
class ZPMainFrame;
class ZPVindleApp;
class ZPVindleDocumentExportOptions;
class ZPVindleDocumentType;
class ZubByteStreamIter;
class wxDataObject;
class wxWindow;
struct SNQUserSettings;

// Abstract. Operations that a document does not support clear the calling thread's pending
// error description and return 1091. Codes are ZubError codes (0 success, 1000 and above
// failure; 1004 the user cancelled). Settings, user interface and options may be null
// wherever they are pointers.
//
// Ownership: held through ZubSmartPtr everywhere; the count is atomic because comparison
// tasks on worker threads keep documents alive. Everything else: main thread.
class ZPVDDocument : public ZPDocument, public ZPVDDocumentOutputs
{
    wxDECLARE_ABSTRACT_CLASS(ZPVDDocument);

public:
    // The filter of `get_completeness_error`: true for the load errors it keeps.
    using CompletenessFilter = bool (*)(std::int32_t code);
    // Keeps codes of 1000 and above.
    static bool completeness_error_any(std::int32_t code) { return code >= 1000; }

    // `app` may be null (set later by `set_application`); not owned.
    explicit ZPVDDocument(ZPVindleApp* app);
    // Ends the watches (the keep-alive table), then drops the watch queue. Concrete
    // destructors call `kill_before_destruction` first.
    ~ZPVDDocument() override;

    // ---- Virtual operations, in slot order -----------------------------------------------
    // `set_modified_state` (modified, 2).
    void document_was_updated(bool modified) override;
    // The document now equals what was saved.
    virtual void mark_as_saved() = 0;
    // Stores the application pointer (not owned) and the flag.
    virtual void set_application(ZPVindleApp* app, bool flag);
    virtual const ZPVindleDocumentType* get_document_type() const = 0;
    // Fills `caches` with the source caches of the document's sources (borrowed) and
    // returns the document type. `options` are the document's options (may be null).
    virtual const ZPVindleDocumentType* resolve_document_type(
        const IZPConfigurationObject* options, NQUserInterface* ui,
        CZUBList<SSourceCachedInformation*>& caches) = 0;
    // The document type's viewable and collection flags (false without a type).
    virtual bool is_viewable() const;
    virtual bool is_collection() const;
    // `save_on_close`; when its code is below 1000 and not `content_only`:
    // `detach_from_container` (no user interface, result ignored), then event 2001. A
    // failed or cancelled save sends nothing.
    virtual ZubError close_document(SNQUserSettings* settings, NQUserInterface* ui,
                                    bool content_only);
    // Asks question 38 when the document needs saving and saves it (see the source file).
    virtual ZubError save_on_close(SNQUserSettings* settings, NQUserInterface* ui,
                                   bool content_only);
    // The EMergeDocumentFormat that saving on close uses.
    virtual std::int32_t get_format_to_save_on_close() const = 0;
    // Base: 1091.
    virtual ZubError detach_from_container(NQUserInterface* ui);
    // The one entry of every load, import, save and export (see the source file).
    // `format`: EMergeDocumentFormat. `flags`: 0 never asks for a location, 1 always asks,
    // 2 asks when the output location is not defined.
    virtual ZubError load_or_save(bool saving, int flags, std::int32_t format,
                                  SNQUserSettings* settings, NQUserInterface* ui,
                                  ZPVindleDocumentExportOptions* options);
    // After a successful import: 1 show in a new view, 2 save (format 0), 3 to 12 the
    // options' `on_import_success`, others nothing; nothing at all when question 45
    // ("simulate") is answered yes in `settings`.
    virtual ZubError apply_import_usage(std::int32_t usage, std::int32_t format,
                                        SNQUserSettings* settings, NQUserInterface* ui,
                                        ZPVindleDocumentExportOptions* options,
                                        ZPDocumentImportExportState* state);
    // Base: 1091.
    virtual ZubError import_data(std::int32_t format, ZPDocumentImportExportData* data,
                                 ZPVindleDocumentExportOptions* options,
                                 SNQUserSettings* settings, NQUserInterface* ui,
                                 ZPDocumentImportExportState* state);
    // Writes the document in `format` through `writer` (positioned at 0) for `target`
    // (`output_index`: the target's role, -1 for none).
    virtual ZubError serialize_output(ZubByteStreamIter& writer, std::int32_t format,
                                      const STargetDescription& target,
                                      std::int32_t output_index, NQUserInterface* ui,
                                      ZPVindleDocumentExportOptions* options,
                                      SNQUserSettings* settings, int flags) = 0;
    // Base: false.
    virtual bool on_disk_document(ZPUrlPtr& url, int kind);
    // True when every source is loaded; `error` receives the first load error that
    // `filter` accepts (success when none).
    virtual bool get_completeness_error(ZubDescriptiveError& error,
                                        CompletenessFilter filter) = 0;
    // All sources loaded and the kept error below 1000; otherwise false with `error` set
    // (1007 "Document not yet loaded completely" while a source is loading).
    virtual bool is_complete_enough(SNQUserSettings* settings, NQUserInterface* ui,
                                    ZubDescriptiveError& error);
    // Loads the sources and computes the comparison.
    virtual ZubError load(NQUserInterface* ui) = 0;
    // Base: 1091.
    virtual ZubError unload(NQUserInterface* ui);
    // Base: success, nothing changes.
    virtual ZubError set_read_only_mode(bool read_only, NQUserInterface* ui);
    virtual bool is_read_only() const = 0;
    virtual bool is_mono_file() const = 0;
    virtual bool must_be_saved() const = 0;
    // Base: `must_be_saved`.
    virtual bool content_must_be_saved() const;
    // Records the must-be-saved state; kind 2 leaves a derived document's second flag.
    virtual void set_modified_state(bool modified, int kind) = 0;
    // Base: success.
    virtual ZubError ensure_serializable(std::int32_t format, NQUserInterface* ui);
    // Base: true (no unresolved conflict).
    virtual bool is_in_fully_solved_state(SNQUserSettings* settings, NQUserInterface* ui);
    // Base: none. Borrowed.
    virtual ZPVDDocument* get_container_document() const;
    // `get_container_document` gives a document.
    virtual bool is_sub_document() const;
    // A sub-document starts / ended writing its content. Base: nothing.
    virtual void notify_sub_document_output(ZPVDDocument* sub_document);
    virtual void notify_sub_document_output_end(ZPVDDocument* sub_document, bool success);
    // The options of an export (`saving`) or import format. Base: 1091.
    virtual ZubError find_or_create_inout_options(
        bool saving, std::int32_t format, ZubSmartPtr<ZPVindleDocumentExportOptions>& options,
        bool create);
    virtual ZubError find_inout_options(bool saving, std::int32_t format,
                                        ZubSmartPtr<ZPVindleDocumentExportOptions>& options);
    // The targets to write for `format` (appended to `targets`).
    virtual ZubError get_output_targets(bool saving, std::int32_t format,
                                        CZUBList<STargetDescription>& targets,
                                        ZPVindleDocumentExportOptions* options) = 0;
    // First step of `load_or_save`: may change `effective_format` (it starts as `format`),
    // may handle the whole request (`handled`).
    virtual ZubError prepare_load_or_save(bool saving, int flags, std::int32_t format,
                                          SNQUserSettings* settings, NQUserInterface* ui,
                                          std::int32_t& effective_format,
                                          ZPVindleDocumentExportOptions* options,
                                          bool& handled) = 0;
    // Another document that must carry out the request, or none (`document` emptied).
    virtual ZubError find_document_for_format(bool saving, std::int32_t format,
                                              SNQUserSettings* settings, NQUserInterface* ui,
                                              ZPVindleDocumentExportOptions* options,
                                              ZubSmartPtr<ZPVDDocument>& document) = 0;
    // Drops the open input stream of every source cache, so sources can be overwritten.
    virtual void release_cached_streams() = 0;
    // Base: 1091.
    virtual ZubError refresh(bool flag, NQUserInterface* ui);
    // The output's name for the save-on-close question.
    virtual ZubDescStr get_output_display_name(bool mono_file, std::int32_t format) const = 0;
    // Appends the URLs to watch. Base: nothing.
    virtual void gather_watched_urls(CZUBList<ZPUrlPtr>& urls);

    // ---- What the workspaces-and-sessions store records of a document -------------------
    // Base answers: GUI type 0, empty descriptions, no output URL, the document type's
    // name, empty options-set name and title, `save_as_template` 1091.
    virtual std::int32_t get_gui_type() const;
    // Role 0 to 3; a description without URL when the role has no source.
    virtual const SSourceDescription& get_source(int role) const;
    virtual ZPUrlPtr get_output_url() const;
    virtual ZubDescStr get_document_type_name() const;
    virtual ZubDescStr get_options_set_name() const;
    virtual ZubDescStr make_sources_title() const;
    // Saves the document as a template (format 2) at the local path.
    virtual ZubError save_as_template(const ZubDescStr& path);

    // ---- Non-virtual operations ---------------------------------------------------------
    ZPVindleApp* get_application() const { return m_app; }
    bool get_application_flag() const { return m_app_flag; }
    // Watches the URLs of `gather_watched_urls`: a URL watched already keeps its token, a
    // new one asks its file system's `watch_item` (a failure leaves it unwatched), a URL no
    // longer gathered loses its token, which ends its watch. Called after loading.
    void update_watched_urls();
    // Ends every watch and drops the watch queue.
    void stop_watching_urls();
    // The queue the watched URLs report to; null before the first `update_watched_urls`.
    const ZubSmartPtr<IZPDCFileSystem::MetadataEventQueue>& get_watch_queue() const
    {
        return m_watch_queue;
    }
    // The number of URLs watched now.
    int get_watched_url_count() const;
    // Takes one reference for good, then `kill_watchable`: every watcher is told while the
    // document is whole. Every concrete destructor calls it first.
    void kill_before_destruction();
    // The application's MIME type of the file at the URL's path (the document types'
    // recognisers, then the system's); 1111 with `mime` emptied when none recognises it.
    static ZubError get_url_mime_type(const IZPDCVFSUrl& url, ZubDescStr& mime);
    // Clipboard output (access mode 1): writes `format` into a temporary UTF-8 file, reads
    // it back and puts the text on the clipboard. Only formats 3, 4 and 5 (else 1091).
    ZubError output_to_clipboard(std::int32_t format, SNQUserSettings* settings,
                                 NQUserInterface* ui, ZPVindleDocumentExportOptions* options);
    // The first steps of the clipboard output: the written text, converted to UTF-8.
    ZubError make_clipboard_data(std::int32_t format, SNQUserSettings* settings,
                                 NQUserInterface* ui, ZPVindleDocumentExportOptions* options,
                                 wxString& text);
    // Puts `text` (the clipboard data of a document, Unicode text) on the clipboard through
    // fnSetClipboardData; the document's clipboard output is its caller.
    ZubError set_clipboard_data(const wxString& text);
    // Puts `text` on the clipboard through the desktop hook, returning its code; without one
    // (headless) 1001 "could not gain access to the clipboard" at once.
    static ZubError fnSetClipboardData(const wxString& text);
    // The documents' entry to the clipboard for a plain text: fnSetClipboardData's code
    // unchanged.
    static ZubError fnCopyTextToClipboard(const wxString& text);

    // The sub-document output scope of a save of the document's content: when the document
    // is a sub-document, its container hears `notify_sub_document_output` at `begin`, then
    // `end` (success) after the write, and a final end (false) when the scope closes, on
    // every way out.
    class SubDocumentOutputScope : private IZubWatcher
    {
    public:
        SubDocumentOutputScope() = default;
        SubDocumentOutputScope(const SubDocumentOutputScope&) = delete;
        SubDocumentOutputScope& operator=(const SubDocumentOutputScope&) = delete;
        ~SubDocumentOutputScope() override { close(); }
        // Nothing unless `document` is a sub-document; else watches it (replacing any
        // document watched before) and tells its container.
        void begin_sub_document_output(ZPVDDocument& document);
        // Tells the container the write's outcome (when a document is watched).
        void end(bool success);
        // A final end (false), then stops watching. Idempotent.
        void close();

    private:
        ZubWatcher<ZPVDDocument> m_watcher{this};
    };

    // ---- Static services -----------------------------------------------------------------
    // `load_or_save`, then a failure other than 1004 is shown through `ui`'s `message`
    // ("Could not save the document because of the following error:\n%s" or "Could not
    // load/import ..."; title "Error", style 516).
    static ZubError load_or_save_reporting_errors(ZPVDDocument& document, bool saving,
                                                  int flags, std::int32_t format,
                                                  SNQUserSettings* settings,
                                                  NQUserInterface* ui,
                                                  ZPVindleDocumentExportOptions* options);
    // Writes the document in `format` to `targets`. `folder_item`: the folder document
    // writes one of its items. `skipped` is set when nothing was written by choice.
    static ZubError write_targets(ZPVDDocument& document, CZUBList<STargetDescription>& targets,
                                  std::int32_t format, bool folder_item, bool& skipped,
                                  SNQUserSettings* settings, NQUserInterface* ui,
                                  ZPVindleDocumentExportOptions* options);
    // Opens the file or folder at `url` in the application the system associates with it
    // for the first action of `actions` (";"-separated, e.g. "open;edit"); folders and
    // browser content go to the browser launcher. Commands start as argument vectors, the
    // path always one argument. 1001 "Could not execute command: $0" when the command
    // cannot start; the associations' 1111 passes through. `document` may be null.
    static ZubError open_with_action(ZPVDDocument* document, const IZPDCVFSUrl& url,
                                     const ZubDescStr& actions);
    // The system's save dialog; the chosen path (with `default_extension` appended when
    // the name matches none of the filter's patterns) as a URL. 1004 when cancelled.
    static ZubError ask_save_location(const wxString& message, const wxString& default_extension,
                                      const wxString& filter, ZPUrlPtr& url, wxWindow* parent);
    // Shows a failure (not 1004, not below 1000) through the application's error report,
    // outside any progress display. The code's description is the thread's pending one.
    static void report_error(ZPVDDocument* document, const ZubError& code, NQUserInterface* ui);
    // `ask_save_location`'s naming rule: `name` as typed when its extension equals one of the
    // filter's pattern extensions (or a pattern has none, or "*"); else with the default
    // extension appended (a dot added unless it has one). `filter`: "label|patterns|..."
    // with ";"-separated patterns, or bare patterns.
    static wxString complete_save_name(const wxString& name, const wxString& default_extension,
                                       const wxString& filter);

    // The desktop as documents reach it. Every member may be replaced (the GUI layer
    // installs its clipboard and save dialog; tests install fakes); an empty member takes
    // the built-in behaviour given with it. Main thread.
    struct SDesktopHooks
    {
        // Starts `argv` without waiting. 0, or 1001 when it cannot start. Built-in: the
        // process launcher (argv[0] looked up in PATH first).
        std::function<ZubError(const std::vector<std::string>& argv)> start_command;
        // Shows `address` (a local path or an address) in the web browser or, with
        // `folder`, in the file manager. Built-in: "xdg-open" through `start_command`.
        std::function<void(const ZubDescStr& address, bool folder)> launch_browser;
        // The command line that opens `path` for the first of `actions`; 1111 when none.
        // Built-in: fnGetDefaultApplicationCommand.
        std::function<ZubError(const ZubDescStr& path, ZubDescStr& command,
                               const ZubDescStr& actions, const ZubDescStr& mime_type)>
            default_application_command;
        // The terminal template with "$0" for a marked command. Built-in: the application's
        // `gui_terminal_command`, else "xterm -e sh -c \"$0\"".
        std::function<ZubDescStr()> terminal_command;
        // Puts a text on the clipboard. Built-in (no windows): 1001 "could not gain access
        // to the clipboard".
        std::function<ZubError(const wxString& text)> set_clipboard_text;
        // Reads the clipboard's text: 0 with `has_text` telling whether it offered text (then
        // in `text`), 1001 when the clipboard cannot be opened. Built-in (no windows): none,
        // the clipboard cannot open.
        std::function<ZubError(wxString& text, bool& has_text)> get_clipboard_text;
        // A new empty data object of the toolkit's Unicode text (the caller owns it), and
        // the text of such an object (false for another kind of object). Built-in (no
        // windows): none.
        std::function<wxDataObject*()> make_text_data_object;
        std::function<bool(const wxDataObject& object, wxString& text)> get_data_object_text;
        // The save dialog: the chosen path, empty when cancelled. Built-in: empty.
        std::function<wxString(const wxString& message, const wxString& default_extension,
                               const wxString& filter, wxWindow* parent)>
            choose_save_file;
        // Opens `document` in a new view of the main window `frame` (import usage 1).
        // Built-in: nothing, success.
        std::function<ZubError(ZPMainFrame* frame, ZPVDDocument& document)> add_view;
        // Whether the application runs with its user interface locked ("lockedui").
        // Built-in: the application's flag (false without one).
        std::function<bool()> is_ui_locked;
        // The application's error report. Built-in: the application's `log_message`
        // (shown), else nothing.
        std::function<void(const ZubDescriptiveError& error)> report_error;
    };
    static SDesktopHooks& desktop_hooks();
    // Whether the user interface is locked: the hook `is_ui_locked`, else the application's
    // flag (false without application).
    bool is_ui_locked() const;
    // Starts `argv` without waiting through the hook `start_command` (or the built-in
    // launcher); 0, or 1001 when it cannot start.
    static ZubError start_command(const std::vector<std::string>& argv);

protected:
    // 1091 with the pending description cleared.
    static ZubError not_supported();

private:
    using KeepAliveTable = CZUBDictionary<ZPUrlPtr, ZubSmartPtr<IZPDCFileSystem::KeepAlive>,
                                          IZPDCVFSUrl::Hash, IZPDCVFSUrl::Equal>;

    // The write steps of `load_or_save` (saving).
    ZubError save_steps(int flags, std::int32_t format, SNQUserSettings& settings,
                        NQUserInterface* ui, ZPVindleDocumentExportOptions* options);
    // The read steps of `load_or_save` (loading).
    ZubError load_steps(std::int32_t format, SNQUserSettings& settings, NQUserInterface* ui,
                        ZPVindleDocumentExportOptions* options);

    ZubSmartPtr<IZPDCFileSystem::MetadataEventQueue> m_watch_queue;
    std::unique_ptr<KeepAliveTable> m_keep_alive;
    ZPVindleApp* m_app;
    bool m_app_flag = false;
};

// A new, empty in-memory file opened for writing and reading (a "memory://" URL with a
// drawn name, created through a silent user interface), for a side without a file of its
// own. The file is forgotten when the returned stream's last holder lets it go. Throws the
// file system's ZubError when it cannot be made.
ZubSmartPtr<IZPDCFileStream> fnNewMemoryStream();

// The count and the watcher chain of a concrete document: `add_ref`, `release` (deletes the
// document at zero) and `get_ref_count` over an atomic 32-bit counter, and the five watcher
// operations forwarded to a ZubWatched. The concrete destructor still calls
// `kill_before_destruction` first.
template <class Base>
class ZPCountedDocument : public ZubWatchableForwarder<Base>
{
public:
    using ZubWatchableForwarder<Base>::ZubWatchableForwarder;

    void add_ref(int n = 0) override
    {
        (void)n;
        m_count.fetch_add(1, std::memory_order_relaxed);
    }
    bool release(int n = 0) override
    {
        (void)n;
        if (m_count.fetch_sub(1, std::memory_order_acq_rel) != 1)
            return false;
        delete this;
        return true;
    }
    std::int32_t get_ref_count() const override
    {
        return m_count.load(std::memory_order_acquire);
    }

private:
    std::atomic<std::int32_t> m_count{0};
};
