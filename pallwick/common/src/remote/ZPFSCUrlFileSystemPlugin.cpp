// The remote-site plug-in: recognition of remote texts, the open-URL entry, the options
// under "curl", the sites and the hand-over of jobs; the transfer library's global set-up.
#include "pallwick/common/src/remote/ZPFSCUrlFileSystemPlugin.h"

#include "Zub/zublib/core/ZubLocker.h"
#include "Zub/zublib/core/ZubTranslate.h"
#include "pallwick/common/src/config/ZPConfig.h"
#include "pallwick/common/src/remote/ZPFSCUrlFileSystem.h"
#include "pallwick/common/src/remote/ZPFSCUrlTransferLibrary.h"
#include "pallwick/common/src/services/NQUserInterface.h"
#include "pallwick/common/src/vfs/ZPVFSSiteSupport.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace
{
using Instance = ZPVFSPluginInstance<ZPFSCUrlFileSystemPlugin>;
std::atomic<bool> keep_jobs_pending{false};

const char* const prefixes[] = {"ftp://", "ftps://", "http://", "https://", "sftp://"};

bool starts_with_ignoring_case(const std::string& text, const char* prefix)
{
    const std::size_t n = std::strlen(prefix);
    if (text.size() < n)
        return false;
    for (std::size_t i = 0; i < n; ++i)
        if (std::tolower((unsigned char)text[i]) != prefix[i])
            return false;
    return true;
}

bool live_passive_mode()
{
    ZPFSCUrlFileSystemPlugin* plugin = ZPFSCUrlFileSystemPlugin::existing_instance();
    return plugin ? plugin->options_copy().ftp_passive : true;
}
} // namespace

// ---- The plug-in -------------------------------------------------------------------------

ZPFSCUrlFileSystemPlugin::SDialogHooks& ZPFSCUrlFileSystemPlugin::dialog_hooks()
{
    static SDialogHooks hooks;
    return hooks;
}

ZPFSCUrlFileSystemPlugin::ZPFSCUrlFileSystemPlugin() : m_options(new ZPFSCUrlRemoteSiteOptions())
{
    add_ref();
}

ZPFSCUrlFileSystemPlugin::~ZPFSCUrlFileSystemPlugin()
{
    clean_plugin_up();
    (void)Instance::forget(this);
    SRemoteSiteDefinition::set_passive_mode_source(nullptr);
    if (m_transfer_library)
        m_transfer_library->terminate();
}

IZPDCFileSystemPlugin* ZPFSCUrlFileSystemPlugin::get_instance(ZPVindleApp* app)
{
    (void)app; // the framework reaches the application through the registry's `ZPApp`
    return get_instance();
}

ZPFSCUrlFileSystemPlugin* ZPFSCUrlFileSystemPlugin::get_instance()
{
    return Instance::get([] { return new ZPFSCUrlFileSystemPlugin(); },
                         [] { SRemoteSiteDefinition::set_passive_mode_source(&live_passive_mode); });
}

ZPFSCUrlFileSystemPlugin* ZPFSCUrlFileSystemPlugin::existing_instance()
{
    return Instance::existing();
}

void ZPFSCUrlFileSystemPlugin::destroy_instance()
{
    if (ZPFSCUrlFileSystemPlugin* plugin = Instance::take())
        plugin->release();
}

ZPApp* ZPFSCUrlFileSystemPlugin::application()
{
    return IZPDCFileSystemPlugin::get_application_services();
}

bool ZPFSCUrlFileSystemPlugin::handles_url(const ZubDescStr& text, const IZPDCVFSUrl::SFlags& flags,
                                           ZubError& error, ZPUrlPtr* out,
                                           ZubScriptableObject* options)
{
    (void)error;
    const ZubDescStr utf8 = text.converted(ZubEnc::utf8, false);
    std::string bytes(reinterpret_cast<const char*>(utf8.get_data()), utf8.get_byte_length());
    if (bytes.empty() && out)
        *out = ZPUrlPtr();
    if (std::none_of(std::begin(prefixes), std::end(prefixes),
                     [&](const char* prefix) { return starts_with_ignoring_case(bytes, prefix); }))
        return false;
    if (flags.bits & IZPDCVFSUrl::auto_delete)
        return false; // temporary items are never remote
    if (!out)
        return true;
    zp_drop_final_url_separator(bytes);
    *out = new ZPFSCUrlUrl(ZubDescStr(bytes.data(), bytes.size(), ZubEnc::utf8), flags, options);
    return true;
}

void ZPFSCUrlFileSystemPlugin::get_open_url_menu_item_info(const SOpenUrlConstraints& constraints,
                                                           CZUBList<SMenuItemInfo>& items)
{
    items.AddTail(zp_site_open_url_entry(constraints, "{Filesystem}Web", "ftp-16"));
}

ZPUrlPtr ZPFSCUrlFileSystemPlugin::open_url_selector(wxWindow* parent, const ZPUrlPtr& current,
                                                     const ZPUrlPtr& reference, bool folder,
                                                     bool for_writing, const wxString& wildcard,
                                                     int* filter_index)
{
    (void)reference;
    (void)folder;
    (void)for_writing;
    (void)wildcard;
    (void)filter_index;
    const SDialogHooks& hooks = dialog_hooks();
    if (!hooks.select_url)
        return ZPUrlPtr();
    return hooks.select_url(parent, current ? current->clone() : ZPUrlPtr());
}

ZPFSCUrlRemoteSiteOptions ZPFSCUrlFileSystemPlugin::options_copy() const
{
    ZPVFSLockGuard guard(m_queue.lock);
    return *m_options;
}

void ZPFSCUrlFileSystemPlugin::save_configuration(ZPConfig& config) const
{
    ZPFSCUrlRemoteSiteOptions::Ptr stored = ZPFSCUrlRemoteSiteOptions::get_or_create_in_config(config);
    ZPVFSLockGuard guard(m_queue.lock);
    if (stored && stored.pointer() != m_options.pointer())
        *stored = *m_options;
}

void ZPFSCUrlFileSystemPlugin::load_configuration(const ZPConfig& config, NQUserInterface* ui)
{
    auto* loaded = dynamic_cast<ZPFSCUrlRemoteSiteOptions*>(
        config.get_member(get_plugin_config_key(), true).pointer());
    if (!loaded || *loaded == options_copy())
        return;
    ZubSmartPtr<Job> job(new Job(job_apply_options, ui));
    job->new_options = new ZPFSCUrlRemoteSiteOptions(*loaded);
    (void)submit_job_and_wait(job, ui);
}

ZubDescStr ZPFSCUrlFileSystemPlugin::get_plugin_config_key() const
{
    return ZubDescStr("curl", ZUB_STR_END, ZubEnc::utf8);
}

void ZPFSCUrlFileSystemPlugin::clean_plugin_up()
{
    disable_any_threading();
    m_queue.clear_all(
        [](ZPFSCUrlFileSystem& site)
        {
            site.cache().clear();
            site.release_connections();
        });
}

void ZPFSCUrlFileSystemPlugin::disable_any_threading()
{
    m_queue.stop_thread();
}

ZubSmartPtr<ZPFSCUrlFileSystem> ZPFSCUrlFileSystemPlugin::create_site()
{
    ZubSmartPtr<ZPFSCUrlFileSystem> site(new ZPFSCUrlFileSystem());
    m_queue.add_site(site);
    return site;
}

int ZPFSCUrlFileSystemPlugin::start_working_thread()
{
    ZubLocker locker(&m_queue.lock);
    (void)locker.lock(-1, 5);
    if (m_queue.thread)
        return 0;
    if (m_queue.threading_disabled)
        return ZubError(1004);
    if (keep_jobs_pending.load())
        return 0;
    std::string reason;
    if (!set_transfer_library_up(reason))
        return ZubError(1001, zub_translate("The transfer library could not be set up: $0"),
                        ZubDescStr(reason.c_str(), ZUB_STR_END, ZubEnc::utf8));
    return m_queue.start_thread([this](WorkingThread& thread) { return serve_jobs(thread); });
}

bool ZPFSCUrlFileSystemPlugin::set_transfer_library_up(std::string& reason)
{
    // Once, before the first transfer rather than when the plug-in is made: most runs make
    // it and never transfer, and loading the library costs more than the rest of their
    // start. Without it no job can be served.
    if (!m_transfer_library_tried)
    {
        m_transfer_library_tried = true;
        const SZPTransferLibrary* library = fnTransferLibrary(m_transfer_library_error);
        if (library != nullptr && library->initialize())
        {
            m_transfer_library = library;
            fnSetActiveTransferLibrary(library);
        }
        else if (library != nullptr)
            m_transfer_library_error = "its initialisation failed";
    }
    reason = m_transfer_library_error;
    return m_transfer_library != nullptr;
}

std::int32_t ZPFSCUrlFileSystemPlugin::serve_jobs(WorkingThread& thread)
{
    // Set before the thread was started, never changed afterwards.
    return m_transfer_library->serve_jobs(*this, thread);
}

bool ZPFSCUrlFileSystemPlugin::transfer_library_ready() const
{
    ZPVFSLockGuard guard(m_queue.lock);
    return m_transfer_library != nullptr;
}

int ZPFSCUrlFileSystemPlugin::submit_job(const ZubSmartPtr<Job>& job)
{
    if (!job)
        return ZubError(1023);
    // The log is taken here, on the caller's thread, once: later hand-overs come from the
    // working thread, which never reads the caller's user interface.
    if (!job->handed_over && job->user_interface)
        job->ui_log = job->user_interface->get_log();
    job->handed_over = true;
    const int code = start_working_thread();
    if (code >= 1000)
        return code;
    hand_over_again(job, false);
    return 0;
}

void ZPFSCUrlFileSystemPlugin::hand_over_again(const ZubSmartPtr<Job>& job, bool at_head)
{
    m_queue.enqueue(job, at_head);
    m_handed_over.fetch_add(1, std::memory_order_release);
}

bool ZPFSCUrlFileSystemPlugin::has_working_thread()
{
    return m_queue.has_thread();
}

int ZPFSCUrlFileSystemPlugin::submit_job_and_wait(const ZubSmartPtr<Job>& job, NQUserInterface* ui)
{
    const int code = submit_job(job);
    if (code >= 1000)
        return code;
    return IZPDCFileSystem::wait_for_runnable(ZubSmartPtr<ZubRunnable>(job.pointer()), ui, -1);
}

void ZPFSCUrlFileSystemPlugin::set_keep_jobs_pending(bool on)
{
    keep_jobs_pending.store(on);
}

CZUBList<ZubSmartPtr<ZPFSCUrlFileSystemPlugin::Job>> ZPFSCUrlFileSystemPlugin::pending_jobs()
{
    return m_queue.pending_copy();
}

void ZPFSCUrlFileSystemPlugin::clear_pending_jobs()
{
    m_queue.clear_pending();
}

std::size_t ZPFSCUrlFileSystemPlugin::site_count()
{
    return m_queue.site_count();
}
