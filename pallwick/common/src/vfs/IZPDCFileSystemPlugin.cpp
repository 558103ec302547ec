// The plug-in registry: URL parsing, source-control mapping, temporary URLs, the layer's
// start and stop (a wxWidgets module) and its global critical section.
#include "pallwick/common/src/vfs/IZPDCFileSystemPlugin.h"

#include "Zub/zublib/core/ZubCriticalSection.h"
#include "Zub/zublin/platform/ZubFileSystem.h"

#include <wx/module.h>

// Turns texts into URLs by asking registered plug-ins, and keeps the state that the whole
// file-system layer shares. Registration stores just a pair of functions; the plug-in itself is
// made when `make_url` or `get_default_url_handler` first reaches its entry, so the application
// pointers have to be set before that. The other walks over the registry use `existing()` and
// leave unmade plug-ins alone. Temporary URLs go through `make_url` like other texts, so they need
// a registered plug-in that takes plain paths. `uninstall_all` ends the registry, while the global
// lock has its own start and stop, driven by a wxWidgets module.
wxIMPLEMENT_ABSTRACT_CLASS(IZPDCFileSystemPlugin, IZPDCUnknown);

namespace
{
// Entries are owned by the list; created by the first registration, deleted by uninstall_all.
CZUBList<IZPDCFileSystemPlugin::SPluginInstance*>* registry = nullptr;
// Passed to each factory at the moment its plug-in is made; changing it later does not reach
// plug-ins that already exist.
ZPVindleApp* application = nullptr;
ZPApp* running_application = nullptr;
std::atomic<ZubCriticalSection*> global_lock{nullptr};
} // namespace

// ---- Plug-in defaults -------------------------------------------------------------------

bool IZPDCFileSystemPlugin::default_url_handler() const
{
    return false;
}

// False lets `map_scc_operation` go on to the next plug-in, so one without source control needs no
// override.
bool IZPDCFileSystemPlugin::handles_scc_mapped_operation(EVFSSCCAction, const CZUBFileName&,
                                                         ZPUrlPtr&)
{
    return false;
}

ZubSmartPtr<IZPPanelProvider> IZPDCFileSystemPlugin::get_options_panel_provider()
{
    return ZubSmartPtr<IZPPanelProvider>();
}

void IZPDCFileSystemPlugin::save_configuration(ZPConfig&) const
{
}

void IZPDCFileSystemPlugin::load_configuration(const ZPConfig&, NQUserInterface*)
{
}

bool IZPDCFileSystemPlugin::run_auto_detection(ZPConfig&, NQUserInterface*)
{
    return false;
}

ZubDescStr IZPDCFileSystemPlugin::get_plugin_config_key() const
{
    return ZubDescStr();
}

void IZPDCFileSystemPlugin::clean_plugin_up()
{
}

void IZPDCFileSystemPlugin::disable_any_threading()
{
}

// ---- Registry ---------------------------------------------------------------------------

IZPDCFileSystemPlugin* IZPDCFileSystemPlugin::SPluginInstance::get_plugin(SPluginInstance& entry)
{
    // An entry with no factory never enters the once block and yields null, which callers treat as
    // "skip this entry".
    if (!entry.plugin && entry.factory)
    {
        // make_url may run on several threads while a plug-in is made on first use.
        std::call_once(entry.m_once, [&entry] {
            // If the factory throws, the once flag stays unset and the next caller tries again; if
            // it returns null, the flag is spent and the entry stays without a plug-in. A factory
            // must not ask for its own entry, directly or through `make_url`, because that would
            // enter the same once flag again.
            IZPDCFileSystemPlugin* made = entry.factory(application);
            entry.plugin = made;
            // The release store pairs with the acquire loads below and in `existing()`: a thread
            // that sees the pointer also sees the finished object.
            entry.m_created.store(made, std::memory_order_release);
        });
    }
    return entry.m_created.load(std::memory_order_acquire);
}

IZPDCFileSystemPlugin::SPluginInstance& IZPDCFileSystemPlugin::register_plugin(Factory factory,
                                                                               Destroy destroy)
{
    if (!registry)
        registry = new CZUBList<SPluginInstance*>();
    // Entries are allocated one by one and listed by pointer, since a once flag and an atomic
    // cannot be copied. The returned reference therefore stays valid while the list grows, until
    // `uninstall_all` deletes the entry.
    auto* entry = new SPluginInstance();
    entry->factory = factory;
    entry->destroy = destroy;
    registry->AddTail(entry);
    return *entry;
}

CZUBList<IZPDCFileSystemPlugin::SPluginInstance*> IZPDCFileSystemPlugin::get_registry()
{
    // The list is a copy but its pointers are the live entries, so they must not be used after
    // `uninstall_all`.
    return registry ? *registry : CZUBList<SPluginInstance*>();
}

ZPApp* IZPDCFileSystemPlugin::get_running_application()
{
    return running_application;
}

void IZPDCFileSystemPlugin::set_application(ZPVindleApp* app, ZPApp* running)
{
    application = app;
    running_application = running;
}

ZPUrlPtr IZPDCFileSystemPlugin::make_url(const ZubDescStr& text, const IZPDCVFSUrl::SFlags& flags,
                                         ZubScriptableObject* options)
{
    if (!registry)
        return ZPUrlPtr();
    // Handlers may fill this, but it is not read here: the answer true or false alone decides
    // whether the search goes on.
    ZubError error;
    ZPUrlPtr out;
    IZPDCFileSystemPlugin* default_handler = nullptr;
    for (auto it = registry->Begin(); it != registry->End(); ++it)
    {
        IZPDCFileSystemPlugin* plugin = SPluginInstance::get_plugin(**it);
        if (!plugin)
            continue;
        if (plugin->default_url_handler())
        {
            // Only remembered, so that a catch-all registered first cannot take texts meant for a
            // more specific plug-in registered after it.
            default_handler = plugin;
            continue;
        }
        if (plugin->handles_url(text, flags, error, &out, options))
            return out;
    }
    if (default_handler && default_handler->handles_url(text, flags, error, &out, nullptr))
        return out;
    // Tested after the handlers, so a plug-in still has the chance to take an empty text.
    if (text.is_empty())
        return ZPUrlPtr();
    throw ZubError(1002, ZubDescStr("no file system plugin defined to handle url $0", ZUB_STR_END,
                                    ZubEnc::utf8),
                   text.converted(ZubEnc::utf8, false));
}

ZPUrlPtr IZPDCFileSystemPlugin::make_url(const ZubDescStr& text)
{
    return make_url(text, IZPDCVFSUrl::SFlags());
}

IZPDCFileSystemPlugin* IZPDCFileSystemPlugin::get_default_url_handler()
{
    if (!registry)
        return nullptr;
    for (auto it = registry->Begin(); it != registry->End(); ++it)
    {
        IZPDCFileSystemPlugin* plugin = SPluginInstance::get_plugin(**it);
        if (plugin && plugin->default_url_handler())
            return plugin;
    }
    return nullptr;
}

bool IZPDCFileSystemPlugin::map_scc_operation(EVFSSCCAction action, const CZUBFileName& local,
                                              ZPUrlPtr& out)
{
    if (!registry)
        return false;
    for (auto it = registry->Begin(); it != registry->End(); ++it)
    {
        // A plug-in that has not been made yet is passed over, so asking for a mapping never runs
        // a factory.
        IZPDCFileSystemPlugin* plugin = (*it)->existing();
        if (plugin && plugin->handles_scc_mapped_operation(action, local, out))
            return true;
    }
    return false;
}

int IZPDCFileSystemPlugin::make_url_from_base(const ZPUrlPtr& base, const ZubDescStr& text,
                                              ZPUrlPtr& out)
{
    // Emptied first so that the early returns below leave no old URL behind. `base` and `out` must
    // be different variables, because `base` is read after this.
    out.empty();
    if (text.is_empty())
        return 0;
    ZPUrlPtr parsed;
    try
    {
        parsed = make_url(text);
    }
    catch (const ZubError& error)
    {
        // Codes from 1000 up are failures: an unhandled text gives 1002 here. A lower code falls
        // through with `parsed` null, which ends as a null `out` and 0.
        if (error.code() >= 1000)
            return error.code();
    }
    // With no base, or nothing parsed, there is nothing to rebuild and the parsed URL is the
    // answer as it stands.
    if (!base || !parsed)
    {
        out = parsed;
        return 0;
    }
    const ZubSmartPtr<IZPDCFileSystem> base_fs = base->get_file_system();
    const ZubSmartPtr<IZPDCFileSystem> parsed_fs = parsed->get_file_system();
    // The plug-ins are compared, not the file systems, so two file-system objects of one plug-in
    // still count as related. URLs of different plug-ins skip the rebuild and the parsed one is
    // returned unchanged.
    if (base_fs && parsed_fs && base_fs->plugin() == parsed_fs->plugin())
    {
        try
        {
            return base->modify_url(parsed, out);
        }
        catch (const ZubError& error)
        {
            // Drops whatever `modify_url` may have stored before it threw, so a failure code never
            // comes with a URL.
            out.empty();
            return error.code();
        }
    }
    out = parsed;
    return 0;
}

// ---- Temporary URLs ---------------------------------------------------------------------

ZPUrlPtr IZPDCFileSystemPlugin::make_temporary_url_with_suffix(const ZubDescStr& suffix)
{
    const ZubDescStr name = ZubFileSystem::get_temporary_file_name();
    IZPDCVFSUrl::SFlags flags(IZPDCVFSUrl::auto_delete);
    if (suffix.is_empty())
        return make_url(name, flags);
    // The reserved bare name lives, and is deleted, with the suffixed URL; the suffixed name
    // itself is left for its writer to create (no other user can enter the private folder).
    flags.keep_alive_urls.AddTail(make_url(name, IZPDCVFSUrl::SFlags(IZPDCVFSUrl::auto_delete)));
    // With a reserved name "zub7" and suffix ".txt", the result is "zub7.txt" and its flags hold
    // the URL of "zub7".
    return make_url(name + suffix.converted(ZubEnc::utf8, false), flags);
}

ZPUrlPtr IZPDCFileSystemPlugin::make_temporary_url()
{
    return make_temporary_url_with_suffix(ZubDescStr());
}

ZPUrlPtr IZPDCFileSystemPlugin::make_temporary_item_url(bool folder, const ZubDescStr& suffix)
{
    // A folder needs a suffix because the bare name is already reserved: with none given, "zub7"
    // becomes the folder "zub7.dir". A suffix from the caller is used unchanged, and a file may
    // have none.
    const ZubDescStr used = folder && suffix.is_empty()
                                ? ZubDescStr(".dir", ZUB_STR_END, ZubEnc::utf8)
                                : suffix;
    ZPUrlPtr url = make_temporary_url_with_suffix(used);
    // Mode 0700 gives access to the owner alone.
    if (folder && url)
        (void)ZubFileSystem::create_folder(url->get_path(), true, false, 0700);
    return url;
}

// ---- Lifecycle --------------------------------------------------------------------------

void IZPDCFileSystemPlugin::disable_all_threading()
{
    if (!registry)
        return;
    for (auto it = registry->Begin(); it != registry->End(); ++it)
        if (IZPDCFileSystemPlugin* plugin = (*it)->existing())
            plugin->disable_any_threading();
}

void IZPDCFileSystemPlugin::uninstall_all()
{
    if (registry)
    {
        // Clean-up has a loop of its own, ahead of the destroy loop, so that a plug-in can still
        // reach the others while it cleans up.
        for (auto it = registry->Begin(); it != registry->End(); ++it)
            if (IZPDCFileSystemPlugin* plugin = (*it)->existing())
                plugin->clean_plugin_up();
        for (auto it = registry->Begin(); it != registry->End(); ++it)
        {
            // Runs for entries whose plug-in was never made too, so a destroy function has to cope
            // with having nothing to destroy.
            if ((*it)->destroy)
                (*it)->destroy();
            delete *it;
        }
        delete registry;
        // Null makes later lookups answer as if nothing was registered, and lets a new
        // registration start a fresh list.
        registry = nullptr;
    }
    // Outside the test, so the folder goes even when no plug-in was ever registered, and after the
    // plug-ins that might still use files in it.
    ZubFileSystem::remove_private_temporary_folder();
}

ZubCriticalSection* IZPDCFileSystemPlugin::get_global_critical_section()
{
    return global_lock.load(std::memory_order_acquire);
}

bool IZPDCFileSystemPlugin::start_layer()
{
    // A second start keeps the existing lock; replacing it would leave current holders on a
    // different object.
    if (!global_lock.load(std::memory_order_acquire))
        global_lock.store(new ZubCriticalSection(), std::memory_order_release);
    return true;
}

void IZPDCFileSystemPlugin::stop_layer()
{
    // The pointer is swapped for null before the delete, so a repeated stop deletes null, which
    // does nothing.
    delete global_lock.exchange(nullptr, std::memory_order_acq_rel);
}

// Starts the file-system layer when wxWidgets initialises its modules, and stops it when it
// cleans them up.
class FSDataCollectorInterfaceModule : public wxModule
{
public:
    // wxWidgets gives up its start-up when a module answers false; `start_layer` answers true on
    // every path.
    bool OnInit() override { return IZPDCFileSystemPlugin::start_layer(); }
    void OnExit() override { IZPDCFileSystemPlugin::stop_layer(); }

private:
    wxDECLARE_DYNAMIC_CLASS(FSDataCollectorInterfaceModule);
};

// wxWidgets finds modules through this class information and creates them itself, so no code here
// makes an instance.
wxIMPLEMENT_DYNAMIC_CLASS(FSDataCollectorInterfaceModule, wxModule);
