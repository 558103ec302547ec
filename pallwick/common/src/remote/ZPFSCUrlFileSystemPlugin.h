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
#include "Zub/zublib/core/CZUBIODesc.h"
#include "Zub/zublib/core/ZubFtpListingParser.h"
#include "pallwick/common/src/remote/ZPFSCUrlRemoteSiteOptions.h"
#include "pallwick/common/src/vfs/IZPDCFileSystemPlugin.h"
#include "pallwick/common/src/vfs/ZPFSCacheListFeederTool.h"
#include "pallwick/common/src/vfs/ZPVFSJob.h"
#include "pallwick/common/src/vfs/ZPVFSSiteQueue.h"

#include <atomic>
#include <functional>
#include <string>

class NQUILog;
struct curl_slist;
namespace curlpp
{
class Easy;
class Multi;
} // namespace curlpp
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
    class FileHandler;
    class ListHandler;
    using WorkingThread = ZPVFSPluginThread;

    // One network operation, waited for as a runnable. Built on the caller's thread, served
    // by the working thread. Two reference counts: index 0 counts the users (callers and
    // queues), index 1 the internal references plus one for all users together; the last
    // user release cancels the job, the last internal one destroys it.
    //
    // Threads: the transfer fields (handle, stream, handler, flags other than the three
    // atomics) belong to the working thread while the job is pending or running. The
    // completion is stored before `finished` or `waiting` is published (release, acquire).
    class Job : public ZPVFSJob
    {
    public:
        Job(EJobKind job_kind, NQUserInterface* ui);
        ~Job() override;

        // Answers the waiter at once with 1004; the transfer itself runs to its end.
        void cancel() override;
        // Finished: true. Suspended for the main thread: hands the job over again (1013),
        // asks for credentials through the site hooks (1095) or completes it.
        bool is_task_finished() const override;
        ZubSmartPtr<Zub::INoLockProgress> get_progress_object() const override;

        // Stores the outcome, then marks the job finished and not waiting, and wakes the
        // main thread.
        void finish(const ZubDescriptiveError& outcome);
        // Stores the outcome and marks the job waiting for the main thread.
        void suspend(const ZubDescriptiveError& outcome);
        bool is_waiting() const { return m_waiting.load(std::memory_order_acquire); }

        EJobKind kind;
        NQUserInterface* user_interface; // not owned, may be null; never read by the thread
        ZubSmartPtr<NQUILog> ui_log;     // taken at the first hand-over
        ZubSmartPtr<NQUILog> transcript;
        // The MD5 fingerprint of the server key that the last SSH connection saw.
        std::string server_key_md5;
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

        // ---- Transfer state (working thread) -------------------------------------------
        bool size_next = false;
        bool size_sent = false;
        // What the running query item sent: MLST, or a listing of the item.
        bool mlst_sent = false;
        bool item_listed = false;
        // A move without overwrite listed the target's folder (once per job).
        bool target_folder_listed = false;
        ZubSmartPtr<ListHandler> list_handler;
        bool resume_allowed = true;
        bool restart_requested = false;
        bool asks_credentials = false;
        bool handed_over = false;
        curlpp::Easy* easy_handle = nullptr; // owned while running
        ZubSmartPtr<FileHandler> file_handler;
        CZUBIODesc* local_stream = nullptr; // owned
        // FTP upload: the hidden name the bytes go to before the rename over the target.
        ZubDescStr upload_temporary_name;
        // A clean-up nobody waits for: a failure is not retried.
        bool best_effort = false;
        // What the running request's handle points at.
        std::string address;
        curl_slist* commands = nullptr;

    private:
        std::atomic<bool> m_waiting{false};
        std::atomic<bool> m_cancelled{false};
    };

    // Receives the bytes of a download or gives those of an upload (libcurl's data
    // callbacks), moving the job's progress to the stream's position.
    class FileHandler : public ZubRefCounted
    {
    public:
        FileHandler(CZUBIODesc* stream, bool uploading, const ZubSmartPtr<Zub::NoLockProgress>& progress)
            : stream(stream), uploading(uploading), progress(progress)
        {
        }
        std::size_t operator()(char* data, std::size_t size, std::size_t count);

        int result = 0;
        CZUBIODesc* stream; // the job's
        bool uploading;
        ZubSmartPtr<Zub::NoLockProgress> progress;
    };

    // Receives a folder listing (LIST or MLSD data) or the reply lines of an MLST query and
    // records the items, as they arrive, in a private cache that the job merges into the
    // site's cache once the listing has succeeded. Threads: the working thread only.
    class ListHandler : public ZubRefCounted
    {
    public:
        // Formats: 0 plain listing (LIST, recursive headers included), 1 MLSD data, 2 the
        // reply lines of "MLST", whose fact line becomes the record of `item_name` in
        // `base`. `base` is the listed folder (0, 1) or the item's parent (2).
        ListHandler(const ZPUrlPtr& base, int listing_format, const ZubDescStr& item_name = {});
        // The bytes accepted: all of them, or 0 once a step failed (libcurl then ends the
        // transfer and the job takes `result`).
        std::size_t operator()(const char* data, std::size_t size, std::size_t count);
        // Parses the last line left without its delimiter; the code of the listing.
        int finish();

        ZPUrlPtr listed; // `base`
        ZPFSCache cache;
        int listing_format;
        int result = 0;
        ZubDescriptiveError failure; // the failed step with its description

    private:
        void feed(const char* data, std::size_t size, bool more);
        void take_mlst_line(const char* data, std::size_t size);
        void add(const ZubFtpListingEntry& entry);

        ZPFSCache::ListFeederTool m_sink;
        ZubFtpListingParser m_parser;
        ZubDescStr m_item_name;
        ZubDescStr m_header; // the recursive listing's last folder header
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

    // The plug-in's options; the working thread changes them (under the lock) only when it
    // runs an apply_options job. A copy made under the lock.
    ZPFSCUrlRemoteSiteOptions options_copy() const;
    // The running application, when the registry was given one.
    static ZPApp* application();

    // Sets the wake flag: the working thread runs a scheduling pass soon.
    void wake() { m_wake.store(true, std::memory_order_release); }
    bool wake_requested() const { return m_wake.load(std::memory_order_acquire); }
    // One informational text line of libcurl about `easy` (running `job`): FTP listings and
    // whole-file transfers track the server's data port, and two handles of a site told
    // the same port both restart from the beginning.
    void inspect_debug_text(Job& job, curlpp::Easy* easy, const char* text, std::size_t size);
    // One callback's protocol text of `job` into the transfer log: the user interface's log
    // with log_cmds on, and the job's transcript when it keeps one. `direction` is '>', '<'
    // or 'c'.
    void log_transfer_text(Job& job, char direction, const char* text, std::size_t size);
    // Queues a job again from the working thread or a waiter: at the head (a restart) or
    // the end (a retry) of the pending list. The job's user interface is not read.
    void hand_over_again(const ZubSmartPtr<Job>& job, bool at_head);

    // ---- Test seams --------------------------------------------------------------------
    // With `on`, no working thread starts: handed-over jobs stay in the pending list.
    static void set_keep_jobs_pending(bool on);
    CZUBList<ZubSmartPtr<Job>> pending_jobs();
    void clear_pending_jobs();
    std::size_t site_count();
    bool has_working_thread();
    // Called on the working thread just before each job is started; may throw.
    static void set_serve_hook(std::function<void(Job&)> hook);
    // Seconds under 1 byte per second after which a transfer counts as stalled (120).
    static void set_stall_seconds(long seconds);

private:
    // The transfer library's side (pallwick/common/transfers/), which runs `run_loop`.
    friend struct ZPFSCUrlTransferEngine;

    ZPFSCUrlFileSystemPlugin();
    ~ZPFSCUrlFileSystemPlugin() override;

    // The working thread's body: the transfer library's `serve_jobs`, which runs `run_loop`.
    std::int32_t serve_jobs(WorkingThread& thread);

    // ---- Working thread (transfers/ZPFSCUrlWorkingThread.cpp) ----------------------------
    std::int32_t run_loop(WorkingThread& thread);
    // One pass under the lock; true when a transfer was added or removed.
    bool schedule_jobs(curlpp::Multi& multi, int& running);
    void restart_flagged_jobs(curlpp::Multi& multi, int& running);
    static bool can_start(ZPFSCUrlFileSystem& site, const Job& job);
    static bool jobs_conflict(const Job& added, const Job& running);
    static bool needs_server(const Job& job, ZPFSCUrlFileSystem& site);
    static void answer_from_cache(Job& job);
    void apply_plugin_options(Job& job, curlpp::Multi& multi, int& running);
    // Takes every running transfer out of the multi handle and the sites' running lists
    // (lock held); the jobs keep their local files, so a new run may resume.
    CZUBList<ZubSmartPtr<Job>> stop_running_transfers(curlpp::Multi& multi);
    // What the loop leaves behind when it ends: running jobs end with 1004.
    void end_running_jobs(curlpp::Multi& multi);

    // ---- Transfers (transfers/ZPFSCUrlTransfers.cpp) ---------------------------------------
    int service_job(curlpp::Multi& multi, ZPFSCUrlFileSystem& site,
                    const ZubSmartPtr<Job>& job, int& running);
    int setup_easy_handle(const SRemoteSiteDefinition& definition, curlpp::Easy& easy);
    int compose_request(Job& job, const SRemoteSiteDefinition& definition, curlpp::Easy& easy);
    int compose_file_transfer(Job& job, const SRemoteSiteDefinition& definition,
                              curlpp::Easy& easy, std::string& address);
    std::string make_user_password(const SRemoteSiteDefinition& definition) const;
    // Handles one finished transfer; removes the handle from the multi handle unless the
    // job waits for a restart.
    void on_transfer_done(curlpp::Multi& multi, curlpp::Easy* easy, int curl_code, int& running);
    void on_transfer_success(Job& job);
    bool handle_transfer_failure(const ZubSmartPtr<Job>& job, int curl_code, long response_code);
    bool reconnect(const ZubSmartPtr<Job>& job);
    bool retry(const ZubSmartPtr<Job>& job, long response_code);
    // Completes a transfer job: its local file closed, a failed upload's hidden name removed.
    void complete_transfer(Job& job, const ZubDescriptiveError& outcome);
    void release_handle(ZPFSCUrlFileSystem& site, Job& job);
    // Records what a transfer learnt about the job's item in its site's cache.
    static void update_cached_item(Job& job, bool deleted, bool folder, double size);
    static void update_cached_url(ZPFSCUrlFileSystem& site, const IZPDCVFSUrl& url, bool deleted,
                                  bool folder, double size, bool created);
    // The FTP requests besides whole files (transfers/ZPFSCUrlFtpRequests.cpp).
    int compose_ftp_request(Job& job, curlpp::Easy& easy, std::string& address);
    // A listing of `folder` (MLSD while the server may know it) into a new list handler.
    int compose_listing(Job& job, curlpp::Easy& easy, const ZPUrlPtr& folder, bool recursive,
                        std::string& address);
    // Ends the job's listing: the contents target filled (`fill_contents`), the folder
    // recorded as such and the private cache merged into the site's.
    ZubDescriptiveError merge_listing(Job& job, bool fill_contents);
    // The success branches of the FTP requests; false for the kinds they do not cover.
    bool on_ftp_success(Job& job);
    // The failure rows of FTP listings, item queries and dates; true when dealt with.
    bool handle_ftp_failure(const ZubSmartPtr<Job>& job, int curl_code, long response_code,
                            bool& handled);
    // HTTP and HTTPS (transfers/ZPFSCUrlHttpRequests.cpp): the handle options of one
    // request, an item query as a HEAD request, and the answers outside 2xx.
    static void setup_http_handle(curlpp::Easy& easy);
    int compose_http_request(Job& job, curlpp::Easy& easy);
    bool on_http_success(Job& job, curlpp::Easy& easy);
    // A final answer outside 200 to 299 (libcurl code 22, or an answer libcurl let pass);
    // true when dealt with, else the caller completes the job with `curl_code`'s failure.
    bool handle_http_failure(const ZubSmartPtr<Job>& job, int& curl_code, long response_code);
    // SFTP (transfers/ZPFSCUrlSftpRequests.cpp): the login and server-key options, the
    // requests besides whole files, and their success and failure rows.
    int setup_ssh_handle(const SRemoteSiteDefinition& definition, curlpp::Easy& easy);
    int compose_sftp_request(Job& job, curlpp::Easy& easy, std::string& address);
    bool on_sftp_success(Job& job);
    bool handle_sftp_failure(const ZubSmartPtr<Job>& job, int curl_code);
    void record_data_port(ZPFSCUrlFileSystem& site, curlpp::Easy* easy, std::uint32_t port);
    void forget_data_port(ZPFSCUrlFileSystem& site, curlpp::Easy* easy);

    // The sites, the pending jobs, the thread and the lock guarding them.
    ZPVFSSiteQueue<ZPFSCUrlFileSystem, Job> m_queue;
    // Counts hand-overs, so that the thread sees every one, also between two passes.
    std::atomic<std::uint64_t> m_handed_over{0};
    std::atomic<bool> m_wake{false};
    ZubDate m_wake_date; // working thread
    ZubSmartPtr<ZPFSCUrlRemoteSiteOptions> m_options;
    // Set up by the first `start_working_thread`; null until then or when that failed,
    // with the reason.
    const SZPTransferLibrary* m_transfer_library = nullptr;
    bool m_transfer_library_tried = false;
    std::string m_transfer_library_error;
    CZUBList<curlpp::Easy*> m_handles_to_destroy; // working thread

    bool set_transfer_library_up(std::string& reason);
};

// The completion of a failed transfer: 1025 for a refused access (libcurl code 9), else
// 1001, described "$1 ($0)" with libcurl's message and the URL's editable path.
ZubDescriptiveError zp_curl_failure(int curl_code, const IZPDCVFSUrl& url);

// `path` ("/"-separated, decoded) with every byte but letters, digits, "-._$&,:@~" and "/"
// percent-encoded.
ZubDescStr zp_escape_remote_path(const ZubDescStr& path);
// A path for an SFTP command: in double quotes, backslashes and double quotes escaped, when
// it holds a blank, a tab, a carriage return or a line feed; else unchanged.
ZubDescStr zp_quote_sftp_path(const ZubDescStr& path);
