// FileSystemDataCollector: the local file system. One process-wide object is both the
// plug-in that turns local path texts and "file://" texts into local URLs (the registry's
// default handler) and the file system acting on them: binding, creating, moving, copying,
// watching, and listing folders on its own one-thread pool with a metadata cache.
#pragma once

#include "Zub/zublib/core/ZubThreadPool.h"
#include "pallwick/common/src/vfs/IZPDCFileSystem.h"
#include "pallwick/common/src/vfs/IZPDCFileSystemPlugin.h"
#include "pallwick/common/src/vfs/ZPFSCache.h"

#include <atomic>

class IZPFileSystemDCUrl;

// Operations run in the calling thread (any thread); only listings started on the main
// thread run on the pool's worker. Every change made on the disk is reported to the cache,
// whose watchers learn of it. The singleton keeps one reference of its own on each base:
// releases never delete it, only `fnDestroyLocalFileSystemPlugin` does.
class FileSystemDataCollector : public IZPDCFileSystem, public IZPDCFileSystemPlugin
{
public:
    // Capabilities: writable (0x1, 0x2), 0x80, streams (0x200), local paths (0x800),
    // listing (0x2000).
    static constexpr std::uint32_t capabilities = 0x2A83;
    // The twelve permission bits in the access-rights encoding (mode times 2^18).
    static constexpr std::uint32_t changeable_rights = 0x3FFC0000;

    // The application's information log ("log_message"), set by the application; tests
    // record the lines. Called on the listing's thread. Null: nothing is logged.
    using LogHook = void (*)(const ZubDescStr& message);
    static void set_log_hook(LogHook hook);
    // The system's file or folder selector, set by the graphical layer: the chosen path
    // (UTF-8), empty when cancelled. `start_folder` and `name` may be empty.
    using SelectorHook = wxString (*)(wxWindow* parent, bool folder, bool for_writing,
                                      const wxString& start_folder, const wxString& name,
                                      const wxString& wildcard, int* filter_index);
    static void set_selector_hook(SelectorHook hook);

    explicit FileSystemDataCollector(ZPVindleApp* app);
    ~FileSystemDataCollector() override;

    // ---- IZPDCFileSystem ----------------------------------------------------------------
    // Not a local URL: 1003 "URL not supported by this file system", returned.
    int append_path(const IZPDCVFSUrl& url, const ZubDescStr& steps, ZPUrlPtr& out) override;
    // Null for a missing item (nothing thrown); 1003 thrown for another kind of URL.
    ZubSmartPtr<IZPDCFileSystemItem> bind_url(const IZPDCVFSUrl& url) override;
    // The file item with its stream open in `mode`; failures thrown.
    ZubSmartPtr<IZPDCFileSystemItem> create_file(const IZPDCVFSUrl& url, int mode, bool flag,
                                                 NQUserInterface* ui,
                                                 ZubSmartPtr<IZPDCFileStream>& stream,
                                                 const IZPDCVFSUrl* attribute_template) override;
    // `mode` of kCreateAlways, kCreateNew and kOpenAlways only (else 1023); an existing
    // folder is taken only under exactly kOpenAlways, emptied under kCreateAlways, else 1049.
    ZubSmartPtr<IZPDCFileSystemItem> create_folder(const IZPDCVFSUrl& url, int mode,
                                                   bool create_parents,
                                                   NQUserInterface* ui) override;
    using IZPDCFileSystem::create_folder;
    // Renames; the same path is 0 and nothing done; 1049 onto an existing item without
    // `overwrite`. Failures returned.
    int move(const IZPDCVFSUrl& from, const IZPDCVFSUrl& to, bool overwrite, NQUserInterface* ui,
             ZubSmartPtr<ZubRunnable>& runnable) override;
    // Replaces the target only by a complete copy. A source of another kind: 1091 returned;
    // a target of another kind: 1003 thrown.
    int copy_file(const IZPDCVFSUrl& from, const IZPDCVFSUrl& to, NQUserInterface* ui,
                  ZubSmartPtr<ZubRunnable>& runnable) override;
    void notify_new_user_volunteer_action() override {}
    ZubSmartPtr<IZPDCFileSystemPlugin> plugin() override;
    std::uint32_t get_capabilities() const override { return capabilities; }
    int get_changeable_access_rights(const IZPDCVFSUrl& url, std::uint32_t& rights) const override;
    // Registers with the cache (its answer dropped, 0); 1003 thrown for another kind of URL.
    int watch_item(const ZPUrlPtr& url, const ZubSmartPtr<MetadataEventQueue>& queue,
                   ERecursivity recursivity, ZubSmartPtr<KeepAlive>& keep_alive,
                   void* tag) override;

    // ---- IZPDCFileSystemPlugin ----------------------------------------------------------
    bool default_url_handler() const override { return true; }
    // "file://", "file:" (case ignored) or no scheme; relative paths are made absolute
    // ("~" the home folder); "%XX" kept. Empty: false. Without `out` any other text: true.
    bool handles_url(const ZubDescStr& text, const IZPDCVFSUrl::SFlags& flags, ZubError& error,
                     ZPUrlPtr* out, ZubScriptableObject* options) override;
    void get_open_url_menu_item_info(const SOpenUrlConstraints& constraints,
                                     CZUBList<SMenuItemInfo>& items) override;
    // Through the selector hook; null without one or when cancelled.
    ZPUrlPtr open_url_selector(wxWindow* parent, const ZPUrlPtr& current,
                               const ZPUrlPtr& reference, bool folder, bool for_writing,
                               const wxString& wildcard, int* filter_index) override;
    // Threading off, cache emptied.
    void clean_plugin_up() override;
    // Drops queued listings; from now on listings run in the calling thread.
    void disable_any_threading() override;

    // ---- Shared with the items and listings -------------------------------------------
    // The metadata cache of local folders (exact names).
    ZPFSCache& cache() { return m_cache; }
    bool is_threading_disabled() const { return m_threading_disabled.load(); }
    bool is_cleaned_up() const { return m_cleaned_up; }
    // The application given to the factory (null in tests and tools).
    ZPVindleApp* get_application() const { return m_application; }
    // Queues a listing on the pool's worker.
    void queue_listing(const ZubSmartPtr<ZubRunnable>& listing);
    // Reports `record` (its path the item's name) for the item at `path` to its parent
    // folder's cache entry; `create` makes the entry when absent.
    void report_record(const CZUBFileName& path, const IZPDCFileSystemItem::SFileMetaData& record,
                       bool create);
    // Reads the item at `path` and reports what it is now.
    void report_new_state(const CZUBFileName& path, bool create);
    // Reports the item at `path` as gone (flags 0x101, deleted).
    void report_deletion(const CZUBFileName& path);
    static void log_message(const ZubDescStr& message);

private:
    ZubSmartPtr<ZubThreadPool> m_listing_pool;
    ZPVindleApp* m_application;
    bool m_cleaned_up = false;
    std::atomic<bool> m_threading_disabled{false};
    ZPFSCache m_cache;
};

// The local URL of `url`, or null for a URL of another kind (derived classes count).
const IZPFileSystemDCUrl* fnAsLocalUrl(const IZPDCVFSUrl& url);

// The registry's factory and destroy function of the local file system: the factory makes
// the singleton on its first call (later arguments ignored); destroy deletes it.
IZPDCFileSystemPlugin* fnCreateLocalFileSystemPlugin(ZPVindleApp* app);
void fnDestroyLocalFileSystemPlugin();
// The local file system, made with the registry's application when needed.
ZubSmartPtr<IZPDCFileSystem> fnGetLocalFileSystem();
// The singleton itself, made when needed.
FileSystemDataCollector& fnGetLocalFileSystemCollector();
