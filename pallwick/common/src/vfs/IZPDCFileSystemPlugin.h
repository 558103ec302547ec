// IZPDCFileSystemPlugin: a file-system plug-in, which recognises texts as URLs of its file
// system; and the process-wide registry of plug-ins that turns texts into URLs (the default
// handler asked last), maps source-control operations, makes temporary URLs, and the
// file-system layer's global critical section.
#pragma once

#include "Zub/zublib/core/CZUBFileName.h"
#include "Zub/zublib/core/CZUBList.h"
#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/core/ZubSmartPtr.h"
#include "pallwick/common/src/vfs/IZPDCFileSystem.h"
#include "pallwick/common/src/vfs/IZPDCUnknown.h"
#include "pallwick/common/src/vfs/IZPDCVFSUrl.h"
#include "pallwick/common/src/vfs/IZPPanelProvider.h"

#include <wx/string.h>

#include <atomic>
#include <mutex>

class NQUserInterface;
class ZPApp;
class ZPConfig;
class ZPVindleApp;
class ZubCriticalSection;
class ZubScriptableObject;
class wxWindow;

class IZPDCFileSystemPlugin : public IZPDCUnknown
{
public:
    // What an open-URL request accepts; every request of this program leaves `other` false.
    struct SOpenUrlConstraints
    {
        bool files = false;
        bool folders = false;
        bool other = false;
    };
    // One entry of the open-URL menu.
    struct SMenuItemInfo
    {
        wxString text;
        wxString icon_name; // UTF-8
        int kind = 0;       // 0 choose a file, 1 choose a folder
    };

    using Factory = IZPDCFileSystemPlugin* (*)(ZPVindleApp* app);
    using Destroy = void (*)();

    // One registry entry. The plug-in is made on first use (once, even when several threads
    // ask) and lives until `uninstall_all`; the registry does not count references to it.
    struct SPluginInstance
    {
        IZPDCFileSystemPlugin* plugin = nullptr;
        Factory factory = nullptr;
        Destroy destroy = nullptr;

        // The plug-in, made through the factory with the running application on first use.
        static IZPDCFileSystemPlugin* get_plugin(SPluginInstance& entry);
        // The plug-in when it exists; never creates it.
        IZPDCFileSystemPlugin* existing() const { return m_created.load(std::memory_order_acquire); }

        std::once_flag m_once;
        std::atomic<IZPDCFileSystemPlugin*> m_created{nullptr};
    };

    // ---- Operations, in slot order -----------------------------------------------------
    // Takes the texts that no other plug-in takes. Default false.
    virtual bool default_url_handler() const;
    // True when the plug-in recognises `text`; it then stores the URL made with `flags`
    // into `*out` when given. A plug-in that cannot make its URL answers false.
    virtual bool handles_url(const ZubDescStr& text, const IZPDCVFSUrl::SFlags& flags,
                             ZubError& error, ZPUrlPtr* out, ZubScriptableObject* options) = 0;
    // Maps `action` on a local file to one of the plug-in's URLs. Default false.
    virtual bool handles_scc_mapped_operation(EVFSSCCAction action, const CZUBFileName& local,
                                              ZPUrlPtr& out);
    virtual void get_open_url_menu_item_info(const SOpenUrlConstraints& constraints,
                                             CZUBList<SMenuItemInfo>& items) = 0;
    // The chosen URL, null when the user cancels.
    virtual ZPUrlPtr open_url_selector(wxWindow* parent, const ZPUrlPtr& current,
                                       const ZPUrlPtr& reference, bool folder, bool for_writing,
                                       const wxString& wildcard, int* filter_index) = 0;
    // The plug-in's options page. Default null.
    virtual ZubSmartPtr<IZPPanelProvider> get_options_panel_provider();
    // Default nothing.
    virtual void save_configuration(ZPConfig& config) const;
    virtual void load_configuration(const ZPConfig& config, NQUserInterface* ui);
    // True when settings changed. Default false.
    virtual bool run_auto_detection(ZPConfig& config, NQUserInterface* ui);
    // The key of the plug-in's settings; default empty.
    virtual ZubDescStr get_plugin_config_key() const;
    // Called once before the program ends, while every plug-in still exists.
    virtual void clean_plugin_up();
    // From now on work runs in the calling thread.
    virtual void disable_any_threading();

    // ---- The registry (main thread, except `make_url` and what it calls) ---------------
    // Appends an entry with no plug-in yet.
    static SPluginInstance& register_plugin(Factory factory, Destroy destroy);
    // The entries in registration order (empty before the first registration).
    static CZUBList<SPluginInstance*> get_registry();
    // The application handed to factories, and the same application's services as the
    // framework sees them (both set by the application; null by default). Any thread reads.
    static void set_application(ZPVindleApp* app, ZPApp* services);
    static ZPApp* get_application_services();

    // The URL of a text: the plug-ins in registration order, then the default handler
    // (without the options object). Null with nothing registered, and for an empty text
    // nobody takes; other texts nobody takes throw 1002 "no file system plugin defined to
    // handle url $0". Any thread once the plug-ins exist.
    static ZPUrlPtr make_url(const ZubDescStr& text, const IZPDCVFSUrl::SFlags& flags,
                             ZubScriptableObject* options = nullptr);
    // With flags cleared and no options object.
    static ZPUrlPtr make_url(const ZubDescStr& text);
    // The first plug-in that is the default handler (made on demand); null when none.
    static IZPDCFileSystemPlugin* get_default_url_handler();
    // Asks the plug-ins that exist, none created.
    static bool map_scc_operation(EVFSSCCAction action, const CZUBFileName& local, ZPUrlPtr& out);
    // `text` parsed; with a base of the same plug-in, rebuilt on the base (`modify_url`).
    // Never throws: thrown codes are returned with `out` null.
    static int make_url_from_base(const ZPUrlPtr& base, const ZubDescStr& text, ZPUrlPtr& out);

    // A temporary file URL (`auto_delete`) in the process's private temporary folder: a
    // reserved "zub..." name, followed by `suffix`; with a suffix the reserved name's URL is
    // kept alive by the result, and the suffixed name itself is not created. Throws.
    static ZPUrlPtr make_temporary_url_with_suffix(const ZubDescStr& suffix);
    static ZPUrlPtr make_temporary_url();
    // With `folder` the suffix defaults to ".dir" and the folder is created (mode 0700).
    static ZPUrlPtr make_temporary_item_url(bool folder, const ZubDescStr& suffix);

    static void disable_all_threading();
    // `clean_plugin_up` on every existing plug-in, then every destroy function (created or
    // not), then the registry is empty as before the first registration; the private
    // temporary folder is removed with its content.
    static void uninstall_all();

    // The layer's recursive lock, guarding the event lists of metadata event queues; made
    // by the module's start, null before and after. Taken with `lock_global`.
    static ZubCriticalSection* get_global_critical_section();
    // Starts and stops the layer (the module's OnInit and OnExit; callable directly).
    static bool start_layer();
    static void stop_layer();

    wxDECLARE_ABSTRACT_CLASS(IZPDCFileSystemPlugin);
};
