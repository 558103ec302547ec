// ZPFSCliSccFileSystem: one source-control site as a file system: its options, the path
// steps its tool keeps fixed, its metadata cache; listings, file retrieval and
// source-control actions become jobs handed to the plug-in. ZPFSCliSccFileSystemItem: a bound
// source-control URL with its file and folder facets.
#pragma once

#include "pallwick/common/src/vfs/IZPDCFileSystem.h"
#include "pallwick/common/src/vfs/ZPFSCache.h"
#include "pallwick/common/src/vfs/ZPVFSCachedItem.h"
#include "pallwick/common/src/zpfsclisccplugin/ZPFSCliSccFileSystemPlugin.h"
#include "pallwick/common/src/zpfsclisccplugin/ZPFSCliSccUrl.h"

// Operations run on the caller's thread; the cache locks itself and is also written by the
// working thread. The site keeps no pointer to a tool family: it looks the family of its
// scheme up in the registry each time, so releasing the families leaves nothing dangling.
// The options are set on the main thread (`set_site_definition`); the working thread reads
// them through its running jobs.
class ZPFSCliSccFileSystem : public IZPDCFileSystem
{
public:
    // Case handling of the site's paths.
    static constexpr std::int32_t case_exact = 0;
    static constexpr std::int32_t case_ignored = 1;
    static constexpr std::int32_t case_unknown = 200;
    // The capability bit telling that the tool ignores case.
    static constexpr std::uint32_t cap_case_insensitive = 0x4000;

    ZPFSCliSccFileSystem();

    int append_path(const IZPDCVFSUrl& url, const ZubDescStr& steps, ZPUrlPtr& out) override;
    ZubSmartPtr<IZPDCFileSystemItem> bind_url(const IZPDCVFSUrl& url) override;
    // 1091, thrown (as the inherited move, copy, put and merge operations return it).
    ZubSmartPtr<IZPDCFileSystemItem> create_file(const IZPDCVFSUrl& url, int mode, bool flag,
                                                 NQUserInterface* ui,
                                                 ZubSmartPtr<IZPDCFileStream>& stream,
                                                 const IZPDCVFSUrl* attribute_template) override;
    ZubSmartPtr<IZPDCFileSystemItem> create_folder(const IZPDCVFSUrl& url, int mode,
                                                   bool create_parents,
                                                   NQUserInterface* ui) override;
    // A download job writing the local file.
    int get(const IZPDCVFSUrl& from, const CZUBFileName& local, NQUserInterface* ui,
            ZubSmartPtr<ZubRunnable>& runnable) override;
    ZubSmartPtr<IZPDCFileSystemPlugin> plugin() override;
    // The tool's file-system capabilities for the scheme; 0 without a tool.
    std::uint32_t get_capabilities() const override;
    std::uint32_t get_scc_capabilities() const override;
    int get_changeable_access_rights(const IZPDCVFSUrl& url, std::uint32_t& rights) const override;
    int get_parallel_connections_count() const override;
    int watch_item(const ZPUrlPtr& url, const ZubSmartPtr<MetadataEventQueue>& queue,
                   ERecursivity recursivity, ZubSmartPtr<KeepAlive>& keep_alive,
                   void* tag) override;
    void signal_system_event(const IZPDCVFSUrl& url, bool merge,
                             const IZPDCFileSystemItem::SFileMetaData& metadata, bool create,
                             bool complete) override;
    // A job for the action. An action taking a comment reads the answer stored for
    // question 1000, else asks (`ask_comment`); a refused comment (1004) queues nothing.
    int scc_do(EVFSSCCAction action, const IZPDCVFSUrl& url, const ZubDescStr& argument,
               NQUserInterface* ui, SNQUserSettings* answers,
               ZubSmartPtr<ZubRunnable>& runnable) override;

    // A download (4) or upload (5) job whose argument is the local file.
    int get_or_put(std::int32_t kind, const CZUBFileName& local, const IZPDCVFSUrl& url,
                   NQUserInterface* ui, ZubSmartPtr<ZubRunnable>& runnable);
    // A listing of `url`: from the cache when one not older than `oldest` is there (no
    // runnable), else a list_folder job given as the runnable. 0 or the hand-over code.
    int list_folder(const ZPUrlPtr& url, const ZubDate& oldest, NQUserInterface* ui,
                    const ZubSmartPtr<IZPDCFolderContents>& contents,
                    ZubSmartPtr<ZubRunnable>& runnable);
    // The comment for an action on `path`: the dialog hook when the user interface has a
    // window, else the interface's `prompt_text`; 1004 when refused. An accepted comment
    // goes first in the recent comments of the application's configuration.
    static int ask_comment(NQUserInterface* ui, const ZubDescStr& path, ZubDescStr& comment,
                           bool& dont_ask_again);

    // Copies the options and runs `update_case_handling`.
    void set_site_definition(const ZPFSCliSccRemoteSiteOptions& options);
    const ZPFSCliSccRemoteSiteOptions& site_definition() const { return m_options; }
    // The options a running job's record points at (working thread).
    ZPFSCliSccRemoteSiteOptions& site_options() { return m_options; }
    // The family whose scheme descriptions hold the site's scheme; null when none.
    IZPFSCliScc* tool() const;
    // Asked once of the tool and remembered; 0 without tool or for a negative answer.
    std::int32_t get_protected_path_steps();
    // While the case handling is unknown: 1 or 0 by the capability bit 0x4000 once the
    // capabilities are known (non-zero); the cache then compares the same way.
    void update_case_handling();
    std::int32_t case_handling() const { return m_options.cached_indicator; }
    // The length of the root and the first N steps of `path` (N the protected steps).
    std::size_t protected_length(const std::string& path);
    bool is_protected(const ZPFSCliSccUrl& url);
    ZPFSCache& cache() { return m_cache; }

    // A job on this site for `url`.
    ZubSmartPtr<ZPFSCliSccFileSystemPlugin::Job> make_job(std::int32_t kind, std::int32_t action,
                                                          const IZPDCVFSUrl& url,
                                                          NQUserInterface* ui);

    // The jobs of this site that the working thread runs, and those that wait for room, in
    // submission order (working thread, under the plug-in's queue lock).
    CZUBList<ZubSmartPtr<ZPFSCliSccFileSystemPlugin::Job>> running_jobs;
    CZUBList<ZubSmartPtr<ZPFSCliSccFileSystemPlugin::Job>> waiting_jobs;

private:
    ZPFSCliSccRemoteSiteOptions m_options;
    std::int32_t m_protected_steps = -1;
    ZPFSCache m_cache;

    wxDECLARE_ABSTRACT_CLASS(ZPFSCliSccFileSystem);
};

// Keeps a copy of what was known when bound; a refreshing `get_metadata` and the folder
// test update it. One thread at a time.
class ZPFSCliSccFileSystemItem : public ZPVFSCachedItem
{
public:
    // For the class registry: no URL.
    ZPFSCliSccFileSystemItem();
    // Throws 1003 for an empty URL. `kind`: 0 file, 1 folder, 2 not known.
    ZPFSCliSccFileSystemItem(const ZubSmartPtr<ZPFSCliSccUrl>& url, const SFileMetaData& record,
                             int kind);

    SFileMetaData get_metadata(std::uint32_t wanted, bool read_again, NQUserInterface* ui) override;
    int is_object_folder_safe(bool& folder, NQUserInterface* ui, bool check_again) override;
    int change_access_rights(std::uint32_t mask, std::uint32_t values,
                             CZUBIODesc::Breaker* breaker) override;
    int set_dates(NQUserInterface* ui, const ZubDate* access, const ZubDate* modification,
                  const ZubDate* creation) override;
    int remove(bool recursive, SNQUserSettings& answers, int question, NQUserInterface* ui) override;


    // The flag is not used.
    ZubSmartPtr<IZPDCFolderContents> get_contents(const ZubDate& oldest, NQUserInterface* ui,
                                                  ZubSmartPtr<ZubRunnable>& runnable,
                                                  bool recursive) override;
    void refresh_contents(const ZubDate& oldest, NQUserInterface* ui,
                          ZubSmartPtr<ZubRunnable>& runnable, bool recursive) override;

private:
    ZPFSCliSccFileSystem& site() const;

    ZubSmartPtr<ZPFSCliSccUrl> m_url;

    wxDECLARE_DYNAMIC_CLASS(ZPFSCliSccFileSystemItem);
};
