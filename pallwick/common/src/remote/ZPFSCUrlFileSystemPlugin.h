// ZPFSCUrlFileSystemPlugin: the remote-site plug-in, which takes "ftp://", "ftps://",
// "http://", "https://" and "sftp://" texts, owns the sites, the jobs handed over and the
// options stored under "curl", and sets the transfer library (libcurl) up before its first
// job; its job record
// `Job` and the hooks through which the site dialogs plug in.
#pragma once

#include "Zub/zublib/core/CZUBList.h"
#include "Zub/zublib/core/ZubCriticalSection.h"
#include "Zub/zublib/core/ZubDate.h"
#include "Zub/zublib/core/ZubDescriptiveError.h"
#include "Zub/zublib/core/NoLockProgress.h"
#include "Zub/zublib/core/ZubRunnable.h"
#include "Zub/zublib/core/ZubWatched.h"
#include "pallwick/common/src/remote/ZPFSCUrlRemoteSiteOptions.h"
#include "pallwick/common/src/vfs/IZPDCFileSystemPlugin.h"

#include <atomic>
#include <functional>

class NQUILog;
class ZPApp;
class ZPFSCUrlFileSystem;
struct SZPTransferLibrary;

// The kinds of remote jobs (10 is not used).
enum EJobKind : int
{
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

class ZPFSCUrlFileSystemPlugin : public IZPDCFileSystemPlugin
{
public:
    // One network operation, waited for as a runnable. Built on the caller's thread, run by
    // the working thread; finished once `finish` ran.
    class Job : public ZubWatchableForwarder<ZubCountedRunnable<ZubRunnable>>
    {
    public:
        Job(EJobKind job_kind, NQUserInterface* ui);
        ~Job() override;

        // A job is never run by a runnable list: nothing.
        void run(bool threaded, bool& again, ZubRunnableBreaker* breaker) override;
        ZubError get_completion_state() const override { return completion.as_error(); }
        ZubSmartPtr<Zub::INoLockProgress> get_progress_object() const override;
        // Records the outcome and marks the job finished.
        void finish(const ZubDescriptiveError& outcome);

        EJobKind kind;
        NQUserInterface* user_interface; // not owned, may be null
        ZubSmartPtr<NQUILog> ui_log;     // set at hand-over
        ZubDescriptiveError completion;
        ZubSmartPtr<ZPFSCUrlFileSystem> site;
        ZPUrlPtr url;        // the URL worked on (the target of a move or copy)
        ZPUrlPtr source_url; // the source of a move or copy
        CZUBFileName local_file;
        ZubDate date; // list_folder: oldest listing taken; set_dates: the new date
        ZubSmartPtr<IZPDCFolderContents> contents;
        bool overwrite = false;
        bool recursive = false;
        ZubSmartPtr<ZPFSCUrlRemoteSiteOptions> new_options;
        ZubSmartPtr<Zub::NoLockProgress> progress;
    };

    // What the site dialogs offer; registered by the GUI layer. Without a hook the selector
    // answers no URL and a credentials request counts as cancelled.
    struct SDialogHooks
    {
        std::function<ZPUrlPtr(wxWindow* parent, const ZPUrlPtr& initial)> select_url;
        // New credentials for the site in `definition` (true: accepted), showing `transcript`.
        std::function<bool(wxWindow* parent, SRemoteSiteDefinition& definition,
                           const wxString& transcript)>
            edit_site_credentials;
        std::function<bool(wxWindow* parent, NQUri& proxy, const wxString& transcript)>
            edit_proxy;
        std::function<bool(wxWindow* parent, CZUBFileName& file)> browse_local_file;
    };
    static SDialogHooks& dialog_hooks();

    // The registry's factory and destroy function; `get_instance` without an instance makes
    // it with the registry's application.
    static IZPDCFileSystemPlugin* get_instance(ZPVindleApp* app);
    static ZPFSCUrlFileSystemPlugin* get_instance();
    static void destroy_instance();
    // The instance when it exists.
    static ZPFSCUrlFileSystemPlugin* existing_instance();

    bool handles_url(const ZubDescStr& text, const IZPDCVFSUrl::SFlags& flags, ZubError& error,
                     ZPUrlPtr* out, ZubScriptableObject* options) override;
    void get_open_url_menu_item_info(const SOpenUrlConstraints& constraints,
                                     CZUBList<SMenuItemInfo>& items) override;
    // Through the selector hook; null without one or when cancelled.
    ZPUrlPtr open_url_selector(wxWindow* parent, const ZPUrlPtr& current,
                               const ZPUrlPtr& reference, bool folder, bool for_writing,
                               const wxString& wildcard, int* filter_index) override;
    void save_configuration(ZPConfig& config) const override;
    void load_configuration(const ZPConfig& config, NQUserInterface* ui) override;
    // "curl".
    ZubDescStr get_plugin_config_key() const override;
    void clean_plugin_up() override;
    void disable_any_threading() override;

    // A new site with per-site defaults, kept in the site list.
    ZubSmartPtr<ZPFSCUrlFileSystem> create_site();
    // Hands a job over: 1023 without one, 1004 once threading is disabled, else 0. Until a
    // working thread serves the list, a job completes at once with 1091, unless the test
    // switch keeps it pending.
    int submit_job(const ZubSmartPtr<Job>& job);
    // `submit_job`, then the wait with the user interface as breaker (no limit).
    int submit_job_and_wait(const ZubSmartPtr<Job>& job, NQUserInterface* ui);
    // 0, or 1004 once threading is disabled. The first call sets the transfer library up
    // (`fnTransferLibrary`), which the working thread's transfers need.
    int start_working_thread();
    // Whether the transfer library is set up.
    bool transfer_library_ready() const;

    const ZPFSCUrlRemoteSiteOptions& options() const { return *m_options; }
    // The running application, when the registry was given one.
    static ZPApp* application();

    // ---- Test switch ------------------------------------------------------------------
    // With `on`, handed-over jobs stay in the pending list and nothing completes them.
    static void set_keep_jobs_pending(bool on);
    CZUBList<ZubSmartPtr<Job>> pending_jobs();
    void clear_pending_jobs();
    std::size_t site_count();

private:
    ZPFSCUrlFileSystemPlugin();
    ~ZPFSCUrlFileSystemPlugin() override;

    mutable ZubCriticalSection m_lock;
    bool m_threading_disabled = false;
    CZUBList<ZubSmartPtr<ZPFSCUrlFileSystem>> m_sites;
    CZUBList<ZubSmartPtr<Job>> m_pending;
    ZubSmartPtr<ZPFSCUrlRemoteSiteOptions> m_options;
    // Set up by the first `start_working_thread`; null until then or when that failed.
    const SZPTransferLibrary* m_transfer_library = nullptr;
    bool m_transfer_library_tried = false;

    void set_transfer_library_up();
};
