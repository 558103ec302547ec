// The source-control plug-in: its one instance, the recognition of source-control texts,
// the sites, the options it works with and the hand-over of jobs; the jobs' reference
// counts, completion and cancellation.
#include "pallwick/common/src/zpfsclisccplugin/ZPFSCliSccFileSystemPlugin.h"

#include "Zub/zublib/core/ZubLocker.h"
#include "Zub/zublib/core/ZubTranslate.h"
#include "pallwick/common/src/services/NQUserInterface.h"
#include "pallwick/common/src/zpfsclisccplugin/ZPFSCliSccFamilies.h"
#include "pallwick/common/src/zpfsclisccplugin/ZPFSCliSccFileSystem.h"
#include "pallwick/common/src/zpfsclisccplugin/ZPFSCliSccGlobalOptions.h"

#include <string>

using Job = ZPFSCliSccFileSystemPlugin::Job;

namespace
{
std::atomic<ZPFSCliSccFileSystemPlugin*> instance{nullptr};
std::atomic<bool> keep_jobs_pending{false};

// Holds a recursive lock for a scope.
struct Guard
{
    explicit Guard(ZubCriticalSection& lock) : held(lock) { (void)held.lock(-1); }
    ~Guard() { (void)held.unlock(); }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
    ZubCriticalSection& held;
};
} // namespace

// ---- Jobs --------------------------------------------------------------------------------

Job::Job(std::int32_t kind, std::int32_t action, NQUserInterface* ui) : user_interface(ui)
{
    command_kind = kind;
    scc_action = action;
}

Job::~Job()
{
    m_watched.kill_watchable();
}

void Job::finish(const ZubDescriptiveError& outcome)
{
    store_completion(outcome);
    set_started();
    set_task_finished();
}

void Job::cancel()
{
    if (ZubRunnable::is_task_finished())
        return;
    finish(ZubDescriptiveError(1004, nullptr));
}

// ---- The plug-in -------------------------------------------------------------------------

ZPFSCliSccFileSystemPlugin::SDialogHooks& ZPFSCliSccFileSystemPlugin::dialog_hooks()
{
    static SDialogHooks hooks;
    return hooks;
}

ZPFSCliSccFileSystemPlugin::ZPFSCliSccFileSystemPlugin() : m_options(new ZPFSCliSccGlobalOptions())
{
    add_ref();
    m_active_tools = m_options->active_tool_ids();
}

ZPFSCliSccFileSystemPlugin::~ZPFSCliSccFileSystemPlugin()
{
    clean_plugin_up();
    ZPFSCliSccFileSystemPlugin* self = this;
    if (instance.compare_exchange_strong(self, nullptr))
        fnSetCliSccActiveToolsSource({});
}

IZPDCFileSystemPlugin* ZPFSCliSccFileSystemPlugin::get_instance(ZPVindleApp* app)
{
    (void)app; // the framework reaches the application through the registry's `ZPApp`
    return get_instance();
}

ZPFSCliSccFileSystemPlugin* ZPFSCliSccFileSystemPlugin::get_instance()
{
    ZPFSCliSccFileSystemPlugin* plugin = instance.load(std::memory_order_acquire);
    if (plugin)
        return plugin;
    plugin = new ZPFSCliSccFileSystemPlugin();
    instance.store(plugin, std::memory_order_release);
    fnSetCliSccActiveToolsSource(
        [](IZPFSCliScc::ToolIds& tools)
        {
            if (ZPFSCliSccFileSystemPlugin* live = existing_instance())
                tools = live->active_tools();
        });
    return plugin;
}

ZPFSCliSccFileSystemPlugin* ZPFSCliSccFileSystemPlugin::existing_instance()
{
    return instance.load(std::memory_order_acquire);
}

void ZPFSCliSccFileSystemPlugin::destroy_instance()
{
    ZPFSCliSccFileSystemPlugin* plugin = instance.exchange(nullptr);
    if (plugin)
    {
        fnSetCliSccActiveToolsSource({});
        plugin->release();
    }
    fnReleaseCliSccFamilies();
}

ZPApp* ZPFSCliSccFileSystemPlugin::application()
{
    return IZPDCFileSystemPlugin::get_application_services();
}

bool ZPFSCliSccFileSystemPlugin::handles_url(const ZubDescStr& text, const IZPDCVFSUrl::SFlags& flags,
                                             ZubError& error, ZPUrlPtr* out,
                                             ZubScriptableObject* options)
{
    (void)error;
    const ZubDescStr utf8 = text.converted(ZubEnc::utf8, false);
    std::string bytes(reinterpret_cast<const char*>(utf8.get_data()), utf8.get_byte_length());
    if (bytes.empty() && out)
        *out = ZPUrlPtr();
    const std::size_t colon = bytes.find(':');
    if (colon == std::string::npos)
        return false;
    if (!fnFindCliSccFamilyForScheme(ZubDescStr(bytes.data(), colon, ZubEnc::utf8)))
        return false;
    if (flags.bits & IZPDCVFSUrl::auto_delete)
        return false;
    if (!out)
        return true;
    // A final separator goes, except the root's (the first "/" after "://").
    const std::size_t authority = bytes.find("://");
    const std::size_t root =
        authority == std::string::npos ? colon + 1 : bytes.find('/', authority + 3);
    if (root != std::string::npos && bytes.size() > root + 1 && bytes.back() == '/')
        bytes.pop_back();
    *out = new ZPFSCliSccUrl(ZubDescStr(bytes.data(), bytes.size(), ZubEnc::utf8), flags, options);
    return true;
}

void ZPFSCliSccFileSystemPlugin::get_open_url_menu_item_info(const SOpenUrlConstraints& constraints,
                                                             CZUBList<SMenuItemInfo>& items)
{
    if (constraints.other)
        return;
    const char* format = !constraints.files    ? "Select directory ($0)..."
                         : constraints.folders ? "Select file or directory ($0)..."
                                               : "Select file ($0)...";
    SMenuItemInfo item;
    item.text = zub_translate(format).parameterize(zub_translate("{Filesystem}SCC")).to_wx();
    item.icon_name = wxString::FromUTF8("scc-16");
    item.kind = 0;
    items.AddTail(item);
}

ZPUrlPtr ZPFSCliSccFileSystemPlugin::open_url_selector(wxWindow* parent, const ZPUrlPtr& current,
                                                       const ZPUrlPtr& reference, bool folder,
                                                       bool for_writing, const wxString& wildcard,
                                                       int* filter_index)
{
    (void)reference, (void)folder, (void)for_writing, (void)wildcard, (void)filter_index;
    const SDialogHooks& hooks = dialog_hooks();
    if (!hooks.select_url)
        return ZPUrlPtr();
    return hooks.select_url(parent, current);
}

ZubDescStr ZPFSCliSccFileSystemPlugin::get_plugin_config_key() const
{
    return ZPFSCliSccGlobalOptions::configuration_key();
}

void ZPFSCliSccFileSystemPlugin::clean_plugin_up()
{
    disable_any_threading();
    CZUBList<ZubSmartPtr<Job>> pending;
    CZUBList<ZubSmartPtr<ZPFSCliSccFileSystem>> sites;
    {
        Guard guard(m_lock);
        pending = m_pending;
        sites = m_sites;
        m_pending.Empty();
        m_sites.Empty();
    }
    // Nobody serves them any more: their waiters are answered.
    for (auto it = pending.Begin(); it != pending.End(); ++it)
        (*it)->finish(ZubDescriptiveError(1004, nullptr));
    for (auto it = sites.Begin(); it != sites.End(); ++it)
    {
        (*it)->cache().clear();
        (*it)->running_jobs.Empty();
    }
}

void ZPFSCliSccFileSystemPlugin::disable_any_threading()
{
    Guard guard(m_lock);
    m_threading_disabled = true;
}

ZubSmartPtr<ZPFSCliSccFileSystem> ZPFSCliSccFileSystemPlugin::create_site()
{
    ZubSmartPtr<ZPFSCliSccFileSystem> site(new ZPFSCliSccFileSystem());
    Guard guard(m_lock);
    // Sites nobody else refers to go first, so that the list stays as long as the sites in
    // use.
    for (auto it = m_sites.Begin(); it != m_sites.End();)
    {
        auto* node = it.node();
        ++it;
        if (node->value->get_ref_count() == 1 && node->value->running_jobs.is_empty())
            m_sites.remove_node(node);
    }
    if (!m_threading_disabled)
        m_sites.AddTail(site);
    return site;
}

int ZPFSCliSccFileSystemPlugin::submit_job(const ZubSmartPtr<Job>& job)
{
    if (!job)
        return ZubError(1023);
    if (job->user_interface)
        job->log = job->user_interface->get_log();
    {
        ZubLocker locker(&m_lock);
        (void)locker.lock(-1, 5);
        if (m_threading_disabled)
            return ZubError(1004);
        m_pending.AddTail(job);
    }
    if (!keep_jobs_pending.load())
    {
        // Nothing serves the queue: the job is answered at once.
        {
            Guard guard(m_lock);
            for (auto it = m_pending.Begin(); it != m_pending.End(); ++it)
                if (it->pointer() == job.pointer())
                {
                    m_pending.remove_node(it.node());
                    break;
                }
        }
        job->finish(ZubDescriptiveError(1091, nullptr));
    }
    return 0;
}

int ZPFSCliSccFileSystemPlugin::submit_job_and_wait(const ZubSmartPtr<Job>& job, NQUserInterface* ui)
{
    const int code = submit_job(job);
    if (code >= 1000)
        return code;
    return IZPDCFileSystem::wait_for_runnable(ZubSmartPtr<ZubRunnable>(job.pointer()), ui, -1);
}

IZPFSCliScc::ToolIds ZPFSCliSccFileSystemPlugin::active_tools() const
{
    Guard guard(m_lock);
    return m_active_tools;
}

ZubSmartPtr<ZPFSCliSccGlobalOptions> ZPFSCliSccFileSystemPlugin::options_copy() const
{
    Guard guard(m_lock);
    return ZubSmartPtr<ZPFSCliSccGlobalOptions>(new ZPFSCliSccGlobalOptions(*m_options));
}

void ZPFSCliSccFileSystemPlugin::apply_options(const ZPFSCliSccGlobalOptions& options)
{
    CZUBList<ZubSmartPtr<ZPFSCliSccFileSystem>> sites;
    {
        Guard guard(m_lock);
        *m_options = options;
        m_active_tools = m_options->active_tool_ids();
        sites = m_sites;
    }
    for (auto it = sites.Begin(); it != sites.End(); ++it)
        (*it)->update_case_handling();
}

void ZPFSCliSccFileSystemPlugin::set_keep_jobs_pending(bool on)
{
    keep_jobs_pending.store(on);
}

CZUBList<ZubSmartPtr<Job>> ZPFSCliSccFileSystemPlugin::pending_jobs()
{
    Guard guard(m_lock);
    return m_pending;
}

void ZPFSCliSccFileSystemPlugin::clear_pending_jobs()
{
    CZUBList<ZubSmartPtr<Job>> pending;
    Guard guard(m_lock);
    pending = m_pending;
    m_pending.Empty();
}

std::size_t ZPFSCliSccFileSystemPlugin::site_count()
{
    Guard guard(m_lock);
    return std::size_t(m_sites.Count());
}
