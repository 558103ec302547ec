// ZPFSCUrlFileSystem: one remote site as a file system: its definition, its listing cache,
// its connection limit and failure state; every network operation becomes a job handed to
// the remote-site plug-in. ZPFSCUrlFileSystemItem: a bound remote URL with its file and
// folder facets.
#pragma once

#include "Zub/zublib/core/ZubDescriptiveError.h"
#include "pallwick/common/src/remote/SRemoteSiteDefinition.h"
#include "pallwick/common/src/remote/ZPFSCUrlFileSystemPlugin.h"
#include "pallwick/common/src/remote/ZPFSCUrlUrl.h"
#include "pallwick/common/src/vfs/ZPFSCache.h"
#include "pallwick/common/src/vfs/ZPVFSCachedItem.h"

class ZPFSCUrlFileSystemItem;

// Operations run on the caller's thread: they build jobs and read the cache under its own
// lock. The transfer state (limits, features, handles, running jobs) belongs to the working
// thread; the refused error, the transcript switch and the prompt count are shared.
class ZPFSCUrlFileSystem : public IZPDCFileSystem
{
public:
    ZPFSCUrlFileSystem();
    ~ZPFSCUrlFileSystem() override;

    int append_path(const IZPDCVFSUrl& url, const ZubDescStr& steps, ZPUrlPtr& out) override;
    ZubSmartPtr<IZPDCFileSystemItem> bind_url(const IZPDCVFSUrl& url) override;
    ZubSmartPtr<IZPDCFileSystemItem> create_file(const IZPDCVFSUrl& url, int mode, bool flag,
                                                 NQUserInterface* ui,
                                                 ZubSmartPtr<IZPDCFileStream>& stream,
                                                 const IZPDCVFSUrl* attribute_template) override;
    ZubSmartPtr<IZPDCFileSystemItem> create_folder(const IZPDCVFSUrl& url, int mode,
                                                   bool create_parents,
                                                   NQUserInterface* ui) override;
    void create_folder(const IZPDCVFSUrl& url, int mode, bool create_parents,
                       NQUserInterface* ui, ZubSmartPtr<ZubRunnable>& runnable) override;
    int move(const IZPDCVFSUrl& from, const IZPDCVFSUrl& to, bool overwrite, NQUserInterface* ui,
             ZubSmartPtr<ZubRunnable>& runnable) override;
    int copy_file(const IZPDCVFSUrl& from, const IZPDCVFSUrl& to, NQUserInterface* ui,
                  ZubSmartPtr<ZubRunnable>& runnable) override;
    int get(const IZPDCVFSUrl& from, const CZUBFileName& local, NQUserInterface* ui,
            ZubSmartPtr<ZubRunnable>& runnable) override;
    int put(const CZUBFileName& local, const IZPDCVFSUrl& to, NQUserInterface* ui,
            ZubSmartPtr<ZubRunnable>& runnable) override;
    void notify_new_user_volunteer_action() override;
    ZubSmartPtr<IZPDCFileSystemPlugin> plugin() override;
    // 0x2403 for FTP, FTPS and SFTP; 0x400 for HTTP and HTTPS.
    std::uint32_t get_capabilities() const override;
    // Mask 0: nothing can be changed on a remote site.
    int get_changeable_access_rights(const IZPDCVFSUrl& url, std::uint32_t& rights) const override;
    // The learned limit, else "max_connections".
    int get_parallel_connections_count() const override;
    int watch_item(const ZPUrlPtr& url, const ZubSmartPtr<MetadataEventQueue>& queue,
                   ERecursivity recursivity, ZubSmartPtr<KeepAlive>& keep_alive,
                   void* tag) override;
    void signal_system_event(const IZPDCVFSUrl& url, bool merge,
                             const IZPDCFileSystemItem::SFileMetaData& metadata, bool create,
                             bool complete) override;

    // A job of `kind` (move 7 or copy 8) between two URLs of this site; 1091 between sites.
    int move_or_copy(EJobKind kind, const IZPDCVFSUrl& from, const IZPDCVFSUrl& to,
                     bool overwrite, NQUserInterface* ui, ZubSmartPtr<ZubRunnable>& runnable);
    // A download (4) or upload (5) job with a new progress object.
    int get_or_put(EJobKind kind, const CZUBFileName& local, const IZPDCVFSUrl& url,
                   NQUserInterface* ui, ZubSmartPtr<ZubRunnable>& runnable);
    // A listing of `url`: from the cache when one not older than `oldest` is there (no
    // runnable), else a list_folder job returned as the runnable. 0 or the hand-over code.
    int list_folder(const ZPUrlPtr& url, const ZubDate& oldest, NQUserInterface* ui,
                    const ZubSmartPtr<IZPDCFolderContents>& contents, bool recursive,
                    ZubSmartPtr<ZubRunnable>& runnable);

    // Copies the definition; a protocol other than FTP drops the MLST and MLSD features.
    // The working thread reads it through `definition_copy`, so both go under a lock.
    void set_site_definition(const SRemoteSiteDefinition& definition);
    // For the thread that sets the definition (the main thread).
    const SRemoteSiteDefinition& site_definition() const { return m_definition; }
    // A copy, safe on any thread.
    SRemoteSiteDefinition definition_copy() const;
    ZPFSCache& cache() { return m_cache; }

    // A job of `kind` on this site for `url`.
    ZubSmartPtr<ZPFSCUrlFileSystemPlugin::Job> make_job(EJobKind kind, const IZPDCVFSUrl& url,
                                                        NQUserInterface* ui);
    // Drops the running jobs and the idle connections (plug-in clean-up, no thread left).
    void release_connections();
    // Deletes every idle handle; their number.
    int drop_idle_handles();

    // The error of the last refused credentials dialog (code 0: none); any thread.
    ZubDescriptiveError refused_error() const;
    void set_refused_error(const ZubDescriptiveError& error);

    // Both threads write these.
    std::atomic<bool> keep_transcript{true};
    std::atomic<int> credentials_prompt_count{0};

    // Transfer state, kept by the working thread.
    bool reconnect_pending = false;
    ZubDate reconnect_at;
    int reconnection_count = 0;
    int connection_limit = -1;
    // Two bits per optional FTP feature from the low bits: SITE UTIME, MDTM set, REST
    // download, resumed upload, MLST, MLSD; 2 is "to be tried", 0 unsupported.
    std::uint32_t server_features = 0xaaa;
    enum EServerFeature
    {
        feature_site_utime = 0,
        feature_mdtm_set = 1,
        feature_rest_download = 2,
        feature_resume_upload = 3,
        feature_mlst = 4,
        feature_mlsd = 5
    };
    bool feature_usable(EServerFeature feature) const
    {
        return ((server_features >> (2 * feature)) & 3) != 0;
    }
    void feature_unsupported(EServerFeature feature)
    {
        server_features &= ~(std::uint32_t(3) << (2 * feature));
    }
    CZUBList<ZubSmartPtr<ZPFSCUrlFileSystemPlugin::Job>> running_jobs;
    // Which running handle was told which server data port (FTP).
    struct SPortAssoc
    {
        curlpp::Easy* easy = nullptr;
        std::uint32_t port = 0;
    };
    CZUBList<SPortAssoc> port_associations;
    // Handles kept between transfers (FTP and SFTP), oldest first; owned.
    CZUBList<curlpp::Easy*> idle_handles;

private:
    mutable ZubCriticalSection m_state_lock; // the definition and the refused error
    SRemoteSiteDefinition m_definition;
    ZubDescriptiveError m_last_refused_error;
    ZPFSCache m_cache;

    wxDECLARE_ABSTRACT_CLASS(ZPFSCUrlFileSystem);
};

// Keeps a copy of what was known when bound; only a refreshing `get_metadata`, the folder
// test and `change_access_rights` update it. One thread at a time.
class ZPFSCUrlFileSystemItem : public ZPVFSCachedItem
{
public:
    // Throws 1003 for an empty URL. `folderity`: 0 file, 1 folder, 2 not known.
    ZPFSCUrlFileSystemItem(const ZubSmartPtr<ZPFSCUrlUrl>& url, const SFileMetaData& record,
                           int folderity);

    SFileMetaData get_metadata(std::uint32_t wanted, bool read_again, NQUserInterface* ui) override;
    int is_object_folder_safe(bool& folder, NQUserInterface* ui, bool check_again) override;
    int change_access_rights(std::uint32_t mask, std::uint32_t values,
                             CZUBIODesc::Breaker* breaker) override;
    int set_dates(NQUserInterface* ui, const ZubDate* access, const ZubDate* modification,
                  const ZubDate* creation) override;
    int remove(bool recursive, SNQUserSettings& answers, int question, NQUserInterface* ui) override;


    // `recursive`: a recursive listing is wanted (taken when the site allows it).
    ZubSmartPtr<IZPDCFolderContents> get_contents(const ZubDate& oldest, NQUserInterface* ui,
                                                  ZubSmartPtr<ZubRunnable>& runnable,
                                                  bool recursive) override;
    void refresh_contents(const ZubDate& oldest, NQUserInterface* ui,
                          ZubSmartPtr<ZubRunnable>& runnable, bool recursive) override;

private:
    ZPFSCUrlFileSystem& site() const { return *m_url->site(); }

    ZubSmartPtr<ZPFSCUrlUrl> m_url;

    wxDECLARE_ABSTRACT_CLASS(ZPFSCUrlFileSystemItem);
};
