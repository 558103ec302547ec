// The source-control plug-in: its one instance, the recognition of source-control texts,
// the mapped folders, the open-URL entry, the options under "cliscc" and the detection of
// tools by their scripts, the sites and the hand-over of jobs; the jobs' reference counts,
// completion and cancellation. The working thread is ZPFSCliSccWorkingThread.cpp.
#include "pallwick/common/src/zpfsclisccplugin/ZPFSCliSccFileSystemPlugin.h"

#include "Zub/zublib/core/ZubLocker.h"
#include "Zub/zublib/core/ZubTranslate.h"
#include "Zub/zublib/script/SZubJavaScriptEnvironment.h"
#include "Zub/zublib/script/ZubInterpretStack.h"
#include "Zub/zublib/script/ZubInterpreter.h"
#include "Zub/zublib/script/ZubJavaScriptFunction.h"
#include "pallwick/common/src/config/ZPConfigurationScript.h"
#include "pallwick/common/src/services/NQUserInterface.h"
#include "pallwick/common/src/services/ZPApp.h"
#include "pallwick/common/src/vfs/ZPFSCache.h"
#include "pallwick/common/src/vfs/ZPVFSSiteSupport.h"
#include "pallwick/common/src/zpfsclisccplugin/ZPFSCliSccFamilies.h"
#include "pallwick/common/src/zpfsclisccplugin/ZPFSCliSccFileSystem.h"
#include "pallwick/common/src/zpfsclisccplugin/ZPFSCliSccGlobalOptions.h"

#include <string>

using Job = ZPFSCliSccFileSystemPlugin::Job;
using Options = ZPFSCliSccGlobalOptions;

namespace
{
using Instance = ZPVFSPluginInstance<ZPFSCliSccFileSystemPlugin>;
std::atomic<bool> keep_jobs_pending{false};

std::string utf8_bytes(const ZubDescStr& text)
{
    const ZubDescStr utf8 = text.converted(ZubEnc::utf8, false);
    return std::string(reinterpret_cast<const char*>(utf8.get_data()), utf8.get_byte_length());
}

ZubDescStr utf8_text(const std::string& bytes)
{
    return ZubDescStr(bytes.data(), bytes.size(), ZubEnc::utf8);
}

// Walks the mappings: keeps the active one whose whole local path is the longest leading
// part of the file name (the first of equals).
class IsUrlContainedByMappingConfigDoer : public ZPConfig::Doer
{
public:
    explicit IsUrlContainedByMappingConfigDoer(const std::string& file) : file(file) {}

    bool operator()(const ZPConfig& configuration, const ZubDescStr& key,
                    IZPConfigurationObject* object) override
    {
        (void)configuration, (void)key;
        auto* mapping = dynamic_cast<Options::SMapping*>(object);
        if (!mapping || !mapping->active)
            return true;
        const std::string local = utf8_bytes(mapping->local_path);
        std::uint64_t in_local = 0;
        std::uint64_t common = 0;
        try
        {
            common = CZUBFileName(utf8_text(file)).CommonPart(utf8_text(local), 3, &in_local);
        }
        catch (const ZubError&)
        {
            ZubError::clear_thread_description();
            return true;
        }
        if (local.empty() || in_local != local.size() || common <= best_length)
            return true;
        best = mapping;
        best_length = common;
        return true;
    }

    std::string file;
    ZubSmartPtr<Options::SMapping> best;
    std::uint64_t best_length = 0;
};

// Runs one tool's detection script as "1, function (plugin_settings) { script }" with the
// tool's settings as the argument; the script error or exception as a code.
ZubError run_detection_script(SZubJavaScriptEnvironment& environment, const ZubDescStr& script,
                              const ZubSmartPtr<Options::STool>& tool)
{
    ZubInterpretStack& stack = environment.stack;
    const ZubDescStr source =
        ZubDescStr("1, function (plugin_settings) { $0 }", ZUB_STR_END, ZubEnc::utf8).parameterize(script);
    ZubIGCVariant function(&stack);
    SZubInterpretResult result =
        environment.evaluate_text(nullptr, source, environment.scope_chain,
                                  environment.global_object, &function.value, true, nullptr);
    if (result.status == 0)
        result.status = environment.heap->dereference(stack, function.value);
    if (result.status != 0)
    {
        stack.clear_pending_exception();
        return ZubInterpreter::make_script_error(result);
    }
    ZubScriptableObject* object = nullptr;
    auto* script_function =
        function.value.as_object(object) ? dynamic_cast<ZubJavaScriptFunction*>(object) : nullptr;
    if (!script_function)
        return ZubError(1007, "auto-detection script is not a function");
    // The settings reach the script through the heap; `tool` keeps them alive meanwhile.
    ZubIGCVariant argument(&stack);
    argument.value.set_null();
    if (tool)
        ZPConfigurationScript::make_value(stack, tool.pointer(), argument.value);
    ZubIGCVariant answer(&stack);
    const ZubVariant* const values[] = {&argument.value};
    const RuntimeError status = stack.call_with_values(
        values, 1,
        [&](std::uint32_t argc)
        {
            return ZubInterpreter::invoke_function(nullptr, script_function, nullptr, argc, stack,
                                                   answer.value, false);
        });
    const ZubError outcome =
        status != 0 && status != ZubInterpreter::status_exit ? stack.take_error(status) : ZubError(0);
    stack.clear_pending_exception();
    return outcome;
}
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
    listing_cache = nullptr;
}

void Job::cancel()
{
    if (ZubRunnable::is_task_finished())
        return;
    if (ZPFSCliSccFileSystemPlugin* plugin = ZPFSCliSccFileSystemPlugin::existing_instance())
    {
        ZPVFSLockGuard guard(plugin->m_queue.lock);
        plugin->request_reschedule();
    }
    store_completion(ZubDescriptiveError(1004, nullptr));
    set_started();
    set_task_finished();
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
    if (Instance::forget(this))
        fnSetCliSccActiveToolsSource({});
}

IZPDCFileSystemPlugin* ZPFSCliSccFileSystemPlugin::get_instance(ZPVindleApp* app)
{
    (void)app; // the framework reaches the application through the registry's `ZPApp`
    return get_instance();
}

ZPFSCliSccFileSystemPlugin* ZPFSCliSccFileSystemPlugin::get_instance()
{
    return Instance::get([] { return new ZPFSCliSccFileSystemPlugin(); },
                         []
                         {
                             fnSetCliSccActiveToolsSource(
                                 [](IZPFSCliScc::ToolIds& tools)
                                 {
                                     if (ZPFSCliSccFileSystemPlugin* live = existing_instance())
                                         tools = live->active_tools();
                                 });
                         });
}

ZPFSCliSccFileSystemPlugin* ZPFSCliSccFileSystemPlugin::existing_instance()
{
    return Instance::existing();
}

void ZPFSCliSccFileSystemPlugin::destroy_instance()
{
    if (ZPFSCliSccFileSystemPlugin* plugin = Instance::take())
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
    zp_drop_final_url_separator(bytes);
    *out = new ZPFSCliSccUrl(ZubDescStr(bytes.data(), bytes.size(), ZubEnc::utf8), flags, options);
    return true;
}

void ZPFSCliSccFileSystemPlugin::get_open_url_menu_item_info(const SOpenUrlConstraints& constraints,
                                                             CZUBList<SMenuItemInfo>& items)
{
    if (!constraints.other)
        items.AddTail(zp_site_open_url_entry(constraints, "{Filesystem}SCC", "scc-16"));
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

ZubSmartPtr<IZPPanelProvider> ZPFSCliSccFileSystemPlugin::get_options_panel_provider()
{
    const SDialogHooks& hooks = dialog_hooks();
    return hooks.options_panel ? hooks.options_panel() : ZubSmartPtr<IZPPanelProvider>();
}

bool ZPFSCliSccFileSystemPlugin::handles_scc_mapped_operation(EVFSSCCAction action,
                                                              const CZUBFileName& local, ZPUrlPtr& out)
{
    (void)action;
    const std::string file = utf8_bytes(local);
    IsUrlContainedByMappingConfigDoer doer(file);
    {
        ZPVFSLockGuard guard(m_queue.lock);
        (void)m_options->mappings.for_each(doer);
    }
    if (!doer.best || !doer.best->repository_url)
        return false;
    const ZPUrlPtr repository = doer.best->repository_url;
    if (doer.best_length + 1 < file.size())
    {
        // The rest after the separator that ends the common part.
        const ZubSmartPtr<IZPDCFileSystem> fs = repository->get_file_system();
        if (!fs)
            return false;
        ZPUrlPtr appended;
        const int code = fs->append_path(*repository, utf8_text(file.substr(doer.best_length + 1)), appended);
        if (code >= 1000)
        {
            ZubError::clear_thread_description();
            return false;
        }
        out = appended;
        return true;
    }
    out = repository;
    return true;
}

void ZPFSCliSccFileSystemPlugin::save_configuration(ZPConfig& config) const
{
    const Options::Ptr stored = Options::get_or_create(config);
    ZPVFSLockGuard guard(m_queue.lock);
    if (stored && stored.pointer() != m_options.pointer())
        *stored = *m_options;
}

void ZPFSCliSccFileSystemPlugin::load_configuration(const ZPConfig& config, NQUserInterface* ui)
{
    const ZPConfig::ObjectPtr stored = config.get_member(get_plugin_config_key(), true);
    auto* loaded = dynamic_cast<Options*>(stored.pointer());
    if (!loaded || *loaded == *options_copy())
        return;
    // Without a working thread no job runs, so the options apply at once: a start-up that
    // runs no source-control job starts no thread. A running thread takes them between jobs.
    if (!keep_jobs_pending.load() && !m_queue.has_thread())
    {
        apply_options(*loaded);
        return;
    }
    ZubSmartPtr<Job> job(new Job(job_apply_options, no_action, ui));
    job->options = stored;
    (void)submit_job_and_wait(job, ui);
    ZubError::clear_thread_description();
}

bool ZPFSCliSccFileSystemPlugin::run_auto_detection(ZPConfig& config, NQUserInterface* ui)
{
    (void)ui;
    const Options::Ptr options = Options::get_or_create(config);
    if (!options)
        return true; // another class under "cliscc": nothing detected
    ZPApp* app = application();
    SZubJavaScriptEnvironment* environment = app ? app->get_scripting_environment() : nullptr;
    const ZPCliSccFamilies& families = fnGetCliSccFamilies();
    for (auto family = families.Begin(); family != families.End(); ++family)
    {
        const IZPFSCliScc::SDescription& description = (*family)->get_description();
        for (auto tool = description.tools.Begin(); tool != description.tools.End(); ++tool)
        {
            const ZubSmartPtr<Options::STool> settings(
                dynamic_cast<Options::STool*>(options->tools.get_member(tool->tool_id, true).pointer()));
            if (tool->auto_detection_script.is_empty() || !environment)
                continue;
            const ZubError outcome = run_detection_script(*environment, tool->auto_detection_script, settings);
            if (outcome.code() >= 1000 && app)
                app->log_message(ZubDescriptiveError(outcome), false,
                                 zub_translate("CLISCC Plugin Auto-detection", "nordtafel-pallwick-common").to_wx());
            ZubError::clear_thread_description();
        }
    }
    return true;
}

ZubDescStr ZPFSCliSccFileSystemPlugin::get_plugin_config_key() const
{
    return ZPFSCliSccGlobalOptions::configuration_key();
}

void ZPFSCliSccFileSystemPlugin::clean_plugin_up()
{
    disable_any_threading();
    m_queue.clear_all(
        [](ZPFSCliSccFileSystem& site)
        {
            site.cache().clear();
            site.running_jobs.Empty();
            site.waiting_jobs.Empty();
        });
}

void ZPFSCliSccFileSystemPlugin::disable_any_threading()
{
    m_queue.stop_thread();
}

ZubSmartPtr<ZPFSCliSccFileSystem> ZPFSCliSccFileSystemPlugin::create_site()
{
    ZubSmartPtr<ZPFSCliSccFileSystem> site(new ZPFSCliSccFileSystem());
    m_queue.add_site(site);
    return site;
}

int ZPFSCliSccFileSystemPlugin::start_working_thread()
{
    if (keep_jobs_pending.load())
    {
        ZPVFSLockGuard guard(m_queue.lock);
        return m_queue.threading_disabled ? int(ZubError(1004)) : 0;
    }
    return m_queue.start_thread([this](ZPVFSPluginThread& thread) { return run_working_thread(thread); });
}

int ZPFSCliSccFileSystemPlugin::submit_job(const ZubSmartPtr<Job>& job)
{
    if (!job)
        return ZubError(1023);
    if (job->user_interface)
        job->log = job->user_interface->get_log();
    const int code = start_working_thread();
    if (code >= 1000)
        return code;
    m_queue.enqueue(job, false);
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
    ZPVFSLockGuard guard(m_queue.lock);
    return m_active_tools;
}

ZubSmartPtr<ZPFSCliSccGlobalOptions> ZPFSCliSccFileSystemPlugin::options_copy() const
{
    ZPVFSLockGuard guard(m_queue.lock);
    return ZubSmartPtr<ZPFSCliSccGlobalOptions>(new ZPFSCliSccGlobalOptions(*m_options));
}

void ZPFSCliSccFileSystemPlugin::apply_options(const ZPFSCliSccGlobalOptions& options)
{
    CZUBList<ZubSmartPtr<ZPFSCliSccFileSystem>> sites;
    {
        ZPVFSLockGuard guard(m_queue.lock);
        *m_options = options;
        m_active_tools = m_options->active_tool_ids();
        sites = m_queue.sites;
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
    return m_queue.pending_copy();
}

void ZPFSCliSccFileSystemPlugin::clear_pending_jobs()
{
    m_queue.clear_pending();
}

std::size_t ZPFSCliSccFileSystemPlugin::site_count()
{
    return m_queue.site_count();
}

bool ZPFSCliSccFileSystemPlugin::has_working_thread()
{
    return m_queue.has_thread();
}

std::size_t ZPFSCliSccFileSystemPlugin::running_job_count(ZPFSCliSccFileSystem& site)
{
    ZPVFSLockGuard guard(m_queue.lock);
    return std::size_t(site.running_jobs.Count());
}
