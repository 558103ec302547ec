// ZPFSCliSccFileSystemPlugin: the source-control plug-in: the one instance, its sites, the
// user's source-control options it works with, the queue of jobs handed over by the sites,
// the working thread that runs them as tool processes, the mapping of local folders to
// repositories, the auto-detection of tools, and the hooks through which the comment and
// source dialogs and the options pages plug in. Its job record `Job`.
#pragma once

#include "Zub/zublib/core/CZUBList.h"
#include "Zub/zublib/core/ZubCriticalSection.h"
#include "Zub/zublib/core/ZubDate.h"
#include "Zub/zublib/core/ZubDescriptiveError.h"
#include "Zub/zublib/core/ZubRunnable.h"
#include "Zub/zublib/core/ZubWatched.h"
#include "pallwick/common/src/config/IZPConfigurationObject.h"
#include "pallwick/common/src/vfs/IZPDCFileSystemPlugin.h"
#include "pallwick/common/src/vfs/ZPVFSJob.h"
#include "pallwick/common/src/vfs/ZPVFSSiteQueue.h"
#include "pallwick/common/src/zpfsclisccplugin/IZPFSCliScc.h"

#include <atomic>
#include <functional>
#include <memory>

class NQUILog;
class ZPFSCache;
class ZPFSCliSccFileSystem;
class ZPFSCliSccGlobalOptions;
struct SNQUserSettings;

class ZPFSCliSccFileSystemPlugin : public IZPDCFileSystemPlugin
{
public:
    // What a job asks of the tool (`command_kind`); 0 for a source-control action.
    enum EJobKind : std::int32_t
    {
        job_action = 0,
        job_list_folder = 1,
        job_create_folder = 2,
        job_remove_folder = 3,
        job_download = 4,
        job_upload = 5,
        job_remove_file = 6,
        job_move = 7,
        job_copy = 8,
        job_set_dates = 9,
        job_query_item = 11,
        job_apply_options = 12
    };
    // `scc_action` of a job that is no source-control action.
    static constexpr std::int32_t no_action = 13;

    using WorkingThread = ZPVFSPluginThread;

    // One operation handed to the working thread, waited for as a runnable (reference counts
    // and completion as every file-system job has them); the operation record the tool reads
    // and what the waiter needs. Threads: built on the caller's thread, run step by step on
    // the working thread only; `cancel`, `is_task_finished` and the completion from any.
    class Job : public ZPVFSJob, public IZPFSCliScc::SActionInfo
    {
    public:
        Job(std::int32_t kind, std::int32_t action, NQUserInterface* ui);
        ~Job() override;

        // One step (working thread): the command lines made on the first step, each started
        // on the step after its predecessor ended, their outputs read once the last ended.
        // `again` is false once the job is finished.
        void run(bool threaded, bool& again, ZubRunnableBreaker* breaker) override;
        // Finished: nothing. Otherwise completes with 1004 and asks for a scheduling pass;
        // the processes end when the last reference to the job goes.
        void cancel() override;

        // Stores the outcome, then marks the job finished. A failed folder test that stood in
        // for a listing of the parent succeeds instead, the item being reported an existing
        // file (the next operation on it shows the tool's failure).
        void finish(const ZubDescriptiveError& outcome);

        // A folder test turned into a listing of the parent keeps its kind and URL here.
        std::int32_t saved_kind = 0;
        ZPUrlPtr saved_url;
        NQUserInterface* user_interface; // not owned, may be null
        SNQUserSettings* user_settings = nullptr; // not owned; actions only
        ZubSmartPtr<NQUILog> log; // the user interface's, taken at submission
        ZubSmartPtr<IZPDCFolderContents> contents;
        // list_folder: the oldest listing taken.
        ZubDate date;
        // apply_options: the new options.
        ZubSmartPtr<IZPConfigurationObject> options;
        IZPFSCliScc::ProcessHolders holders;
        // The first command line not yet ended.
        int current_process = 0;
        // Kept as the tool reports it: the command lines always run one after another.
        bool sequence = false;

    private:
        friend class ZPFSCliSccFileSystemPlugin;
        // One step; throws what the tool or the URLs throw.
        bool step();
        // After a successful parse, by kind.
        void complete();
        // A failed "is-dir" turns the job into a listing of the parent; false when it cannot.
        bool list_parent_after_failed_test(const ZubDescriptiveError& failure);

        bool m_commands_made = false;
        // The failure of the tool's own folder test, answered when the parent tells nothing.
        bool m_test_failed = false;
        ZubDescriptiveError m_test_failure;
        std::unique_ptr<ZPFSCache> m_listing; // the listing_cache
    };

    // What the dialogs of the source-control sources offer; registered by the GUI layer.
    // Without a hook a run with windows answers as if the dialog were cancelled.
    struct SDialogHooks
    {
        // The comment for an action: true when accepted, with the comment and whether the
        // user ticked "do not ask again".
        std::function<bool(wxWindow* parent, const ZubDescStr& title,
                           const CZUBList<ZubDescStr>& recent, ZubDescStr& comment,
                           bool& dont_ask_again)>
            ask_comment;
        // The source dialog: the URL the user built, null when cancelled.
        std::function<ZPUrlPtr(wxWindow* parent, const ZPUrlPtr& initial)> select_url;
        // The options pages for tools and mappings.
        std::function<ZubSmartPtr<IZPPanelProvider>()> options_panel;
    };
    static SDialogHooks& dialog_hooks();

    // The registry's factory and destroy function; `get_instance` without an instance makes
    // it. `destroy_instance` also releases the tool families.
    static IZPDCFileSystemPlugin* get_instance(ZPVindleApp* app);
    static ZPFSCliSccFileSystemPlugin* get_instance();
    static void destroy_instance();
    static ZPFSCliSccFileSystemPlugin* existing_instance();

    // A text whose scheme (before its first ":") a tool family describes, ignoring case,
    // and whose flags do not mark it temporary; the URL is made with a final separator
    // removed (not the root's).
    bool handles_url(const ZubDescStr& text, const IZPDCVFSUrl::SFlags& flags, ZubError& error,
                     ZPUrlPtr* out, ZubScriptableObject* options) override;
    // A local file inside the folder of the active mapping with the longest local path: its
    // repository URL with the rest of the name appended. False without one, or when the
    // mapping has no repository URL or the rest cannot be appended.
    bool handles_scc_mapped_operation(EVFSSCCAction action, const CZUBFileName& local,
                                      ZPUrlPtr& out) override;
    // One "Select ... (SCC)..." entry, icon "scc-16"; none when `other` is set.
    void get_open_url_menu_item_info(const SOpenUrlConstraints& constraints,
                                     CZUBList<SMenuItemInfo>& items) override;
    // Through the selector hook; null without one or when cancelled.
    ZPUrlPtr open_url_selector(wxWindow* parent, const ZPUrlPtr& current,
                               const ZPUrlPtr& reference, bool folder, bool for_writing,
                               const wxString& wildcard, int* filter_index) override;
    // Through the options-page hook; null without one.
    ZubSmartPtr<IZPPanelProvider> get_options_panel_provider() override;
    // The plug-in's options into the configuration's (made when absent); nothing when
    // "cliscc" holds another class.
    void save_configuration(ZPConfig& config) const override;
    // Options different from the plug-in's are applied at once when no working thread runs
    // (none is started), else by an apply_options job, waited for with the user interface as
    // breaker; nothing is reported.
    void load_configuration(const ZPConfig& config, NQUserInterface* ui) override;
    // Each described tool's detection script (main thread, the application's scripting
    // environment) with the tool's configuration object as `plugin_settings`; failures are
    // logged, one entry per tool. Always true.
    bool run_auto_detection(ZPConfig& config, NQUserInterface* ui) override;
    // "cliscc".
    ZubDescStr get_plugin_config_key() const override;
    // Stops the working thread; the queue, every site's cache and jobs and the site list
    // are emptied.
    void clean_plugin_up() override;
    // Stops and joins the working thread for good (never from that thread).
    void disable_any_threading() override;

    // A new site with default options, kept in the site list.
    ZubSmartPtr<ZPFSCliSccFileSystem> create_site();
    // Hands a job over: 1023 without one, 1004 once threading is disabled, the thread's
    // failure when it cannot start, else 0 with the job queued.
    int submit_job(const ZubSmartPtr<Job>& job);
    // `submit_job`, then the wait with the user interface as breaker (no limit).
    int submit_job_and_wait(const ZubSmartPtr<Job>& job, NQUserInterface* ui);
    // 0 when the thread runs or has been started; 1004 once threading is disabled; the
    // thread error (1110, 1119, 1001) when it cannot be made.
    int start_working_thread();

    // The ids of the active tools that have a program, given to the tools' queries.
    IZPFSCliScc::ToolIds active_tools() const;
    // A copy of the plug-in's own options.
    ZubSmartPtr<ZPFSCliSccGlobalOptions> options_copy() const;
    // Takes the tools and mappings of `options`, lists the active tools again and lets every
    // site learn its case handling (what an apply_options job does).
    void apply_options(const ZPFSCliSccGlobalOptions& options);
    // The running application's services, when the registry was given them.
    static ZPApp* application();

    // ---- Test seams --------------------------------------------------------------------
    // With `on`, no working thread starts: handed-over jobs stay in the pending list.
    static void set_keep_jobs_pending(bool on);
    CZUBList<ZubSmartPtr<Job>> pending_jobs();
    void clear_pending_jobs();
    std::size_t site_count();
    bool has_working_thread();
    // The jobs the working thread runs for `site`.
    std::size_t running_job_count(ZPFSCliSccFileSystem& site);
    // Called on the working thread at each step of a job, before the step; may throw.
    static void set_step_hook(std::function<void(Job&)> hook);

private:
    ZPFSCliSccFileSystemPlugin();
    ~ZPFSCliSccFileSystemPlugin() override;

    // ---- Working thread (ZPFSCliSccWorkingThread.cpp) ----------------------------------
    std::int32_t run_working_thread(WorkingThread& thread);
    // Under the queue lock: unused sites dropped; the sites in `freed` (a job of theirs
    // ended) start their waiting jobs while they have room; then every pending job leaves the
    // queue: apply_options at once, a job whose site has room and nothing waiting starts,
    // any other waits in its site's list. Each job is looked at once while it waits.
    void schedule_jobs(CZUBList<ZubSmartPtr<Job>>& running,
                       CZUBList<ZubSmartPtr<ZPFSCliSccFileSystem>>& freed);
    // Starts `job` on `site`; a failure (returned or thrown) finishes it.
    void start_or_finish(const ZubSmartPtr<Job>& job, ZPFSCliSccFileSystem& site,
                         CZUBList<ZubSmartPtr<Job>>& running);
    int start_job(const ZubSmartPtr<Job>& job, ZPFSCliSccFileSystem& site,
                  CZUBList<ZubSmartPtr<Job>>& running);
    void run_apply_options(Job& job);
    void request_reschedule() { m_reschedule.store(true, std::memory_order_release); }

    ZPVFSSiteQueue<ZPFSCliSccFileSystem, Job> m_queue;
    std::atomic<bool> m_reschedule{false};
    ZubSmartPtr<ZPFSCliSccGlobalOptions> m_options;
    IZPFSCliScc::ToolIds m_active_tools;
};
