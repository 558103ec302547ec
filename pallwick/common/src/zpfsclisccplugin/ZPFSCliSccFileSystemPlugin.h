// ZPFSCliSccFileSystemPlugin: the source-control plug-in: the one instance, its sites, the
// user's source-control options it works with, the queue of jobs handed over by the sites,
// and the hooks through which the comment and source dialogs plug in. Its job record `Job`.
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
#include "pallwick/common/src/zpfsclisccplugin/IZPFSCliScc.h"

#include <atomic>
#include <functional>

class NQUILog;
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

    // One operation handed to the working thread, waited for as a runnable (reference counts
    // and completion as every file-system job has them); the operation record the tool reads
    // and what the waiter needs.
    class Job : public ZPVFSJob, public IZPFSCliScc::SActionInfo
    {
    public:
        Job(std::int32_t kind, std::int32_t action, NQUserInterface* ui);
        ~Job() override;

        // Finished: nothing. Otherwise completes with 1004.
        void cancel() override;

        // Stores the outcome, then marks the job finished.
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
        int current_process = 0;
        bool sequence = false;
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
    // One "Select ... (SCC)..." entry, icon "scc-16"; none when `other` is set.
    void get_open_url_menu_item_info(const SOpenUrlConstraints& constraints,
                                     CZUBList<SMenuItemInfo>& items) override;
    // Through the selector hook; null without one or when cancelled.
    ZPUrlPtr open_url_selector(wxWindow* parent, const ZPUrlPtr& current,
                               const ZPUrlPtr& reference, bool folder, bool for_writing,
                               const wxString& wildcard, int* filter_index) override;
    // "cliscc".
    ZubDescStr get_plugin_config_key() const override;
    void clean_plugin_up() override;
    void disable_any_threading() override;

    // A new site with default options, kept in the site list.
    ZubSmartPtr<ZPFSCliSccFileSystem> create_site();
    // Hands a job over: 1023 without one, 1004 once threading is disabled, else 0 with the
    // job queued. No working thread serves the queue yet: a job completes at once with 1091,
    // unless the test switch keeps it pending.
    int submit_job(const ZubSmartPtr<Job>& job);
    // `submit_job`, then the wait with the user interface as breaker (no limit).
    int submit_job_and_wait(const ZubSmartPtr<Job>& job, NQUserInterface* ui);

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
    // With `on`, handed-over jobs stay in the pending list.
    static void set_keep_jobs_pending(bool on);
    CZUBList<ZubSmartPtr<Job>> pending_jobs();
    void clear_pending_jobs();
    std::size_t site_count();

private:
    ZPFSCliSccFileSystemPlugin();
    ~ZPFSCliSccFileSystemPlugin() override;

    mutable ZubCriticalSection m_lock;
    bool m_threading_disabled = false;
    CZUBList<ZubSmartPtr<ZPFSCliSccFileSystem>> m_sites;
    CZUBList<ZubSmartPtr<Job>> m_pending;
    ZubSmartPtr<ZPFSCliSccGlobalOptions> m_options;
    IZPFSCliScc::ToolIds m_active_tools;
};
