// The local file system: the singleton, URL recognition, operations, change reports and
// folder listings.
#include "pallwick/common/src/vfs/local/FileSystemDataCollector.h"

#include "Zub/zublib/core/CZUBFileTree.h"
#include "Zub/zublib/core/ZubTranslate.h"
#include "Zub/zublib/core/ZubWatched.h"
#include "Zub/zublib/script/SZubJavaScriptEnvironment.h"
#include "Zub/zublin/platform/ZubFileCopy.h"
#include "Zub/zublin/platform/ZubFileSystem.h"
#include "pallwick/common/src/remote/NQUri.h"
#include "pallwick/common/src/services/NQUserInterface.h"
#include "pallwick/common/src/vfs/IZPFileSystemDCUrl.h"
#include "pallwick/common/src/vfs/ZPVFSScript.h"
#include "pallwick/common/src/vfs/local/IZPFileSystemDCFileSystemItem.h"

#include <wx/thread.h>

#include <mutex>

namespace
{
using Record = IZPDCFileSystemItem::SFileMetaData;

FileSystemDataCollector* singleton = nullptr;
std::mutex singleton_lock;
std::atomic<FileSystemDataCollector::LogHook> log_hook{nullptr};
std::atomic<FileSystemDataCollector::SelectorHook> selector_hook{nullptr};

ZubDescStr utf8(const char* text)
{
    return ZubDescStr(text, ZUB_STR_END, ZubEnc::utf8);
}


// One folder listed from the disk into the cache (and the contents, when given).
class ListingRunnable : public ZubWatchableForwarder<ZubCountedRunnable<ZubRunnable>>
{
public:
    ListingRunnable(FileSystemDataCollector& fs, const ZPUrlPtr& url,
                    const ZubSmartPtr<IZPDCFolderContents>& contents, const ZubDate& date)
        : m_fs(fs), m_url(url), m_contents(contents), m_date(date)
    {
    }

    void run(bool threaded, bool& again, ZubRunnableBreaker* breaker) override
    {
        (void)threaded;
        (void)breaker; // a listing runs to its end
        again = false;
        if (is_task_finished())
            return;
        set_started();
        try
        {
            perform();
        }
        catch (const ZubError& error)
        {
            m_completion = ZubDescriptiveError(error);
        }
        set_task_finished();
    }
    void cancel() override {}
    ZubError get_completion_state() const override { return m_completion.as_error(); }

private:
    void perform();

    FileSystemDataCollector& m_fs; // outlives its pool, hence its queued listings
    ZPUrlPtr m_url;
    ZubSmartPtr<IZPDCFolderContents> m_contents;
    ZubDate m_date;
    ZubDescriptiveError m_completion;
};

// Reads the folder `path` into `set`; the empty path lists the root "/".
ZubError read_folder(const CZUBFileName& path, ZPFSCache::RecordTree& set)
{
    if (path.is_empty())
    {
        Record root;
        root.access_rights = kFileAttrDirectory;
        root.is_folder = true;
        root.size = 0;
        root.path = utf8("/");
        root.flags = 0x18D;
        set.insert(root);
        return 0;
    }
    const ZubDescStr line = zub_translate("getting list of local files for $0").parameterize(path);
    FileSystemDataCollector::log_message(line);

    CZUBFileTree tree(path);
    tree.set_mark_links(true);
    const ZubError code = tree.Scan(1);
    if (code.is_failure())
        return code;
    auto& nodes = tree.GetTree();
    for (auto child = nodes.FirstSonIterator(nodes.Root()); !child.IsEnd(); ++child)
    {
        Record record = IZPFileSystemDCFileSystemItem::record_from(ZubError(0), *child, child->name);
        set.insert(record);
    }
    return 0;
}

void ListingRunnable::perform()
{
    ZPFSCache::RecordTree set(ZPFSCache::MetadataComparator{0});
    const ZubError code = read_folder(m_url->get_path(), set);
    if (code.is_failure())
    {
        m_completion = ZubDescriptiveError(code);
        return;
    }
    ZPFSCache& cache = m_fs.cache();
    ZPFSCache::SFolderAccess access = cache.get_folder(m_url, !m_contents, true);
    if (!access.folder)
        return;
    access.folder->merge_listing(m_date, set);
    if (m_contents)
        access.folder->fill_contents(*m_contents);
}
} // namespace

// ---- Singleton and hooks -------------------------------------------------------------------

const IZPFileSystemDCUrl* fnAsLocalUrl(const IZPDCVFSUrl& url)
{
    return dynamic_cast<const IZPFileSystemDCUrl*>(&url);
}

IZPDCFileSystemPlugin* fnCreateLocalFileSystemPlugin(ZPVindleApp* app)
{
    std::lock_guard<std::mutex> guard(singleton_lock);
    if (!singleton)
        singleton = new FileSystemDataCollector(app);
    return singleton;
}

void fnDestroyLocalFileSystemPlugin()
{
    FileSystemDataCollector* doomed = nullptr;
    {
        std::lock_guard<std::mutex> guard(singleton_lock);
        doomed = singleton;
        singleton = nullptr;
    }
    delete doomed;
}

FileSystemDataCollector& fnGetLocalFileSystemCollector()
{
    {
        std::lock_guard<std::mutex> guard(singleton_lock);
        if (singleton)
            return *singleton;
    }
    return *static_cast<FileSystemDataCollector*>(fnCreateLocalFileSystemPlugin(nullptr));
}

ZubSmartPtr<IZPDCFileSystem> fnGetLocalFileSystem()
{
    return ZubSmartPtr<IZPDCFileSystem>(&fnGetLocalFileSystemCollector());
}

void FileSystemDataCollector::set_log_hook(LogHook hook)
{
    log_hook.store(hook);
}

void FileSystemDataCollector::set_selector_hook(SelectorHook hook)
{
    selector_hook.store(hook);
}

void FileSystemDataCollector::log_message(const ZubDescStr& message)
{
    if (LogHook hook = log_hook.load())
        hook(message);
}

FileSystemDataCollector::FileSystemDataCollector(ZPVindleApp* app)
    : m_listing_pool(new ZubThreadPool(0, 1)), m_application(app), m_cache(0)
{
    // The singleton's own references: its users' releases never delete it.
    IZPDCFileSystem::add_ref();
    IZPDCFileSystemPlugin::add_ref();
}

FileSystemDataCollector::~FileSystemDataCollector()
{
    // Queued listings go and a running one ends before anything they use.
    m_listing_pool->cancel();
    {
        std::lock_guard<std::mutex> guard(singleton_lock);
        if (singleton == this)
            singleton = nullptr;
    }
    m_cache.clear();
    m_listing_pool.empty();
}

// ---- Plug-in -----------------------------------------------------------------------------

bool FileSystemDataCollector::handles_url(const ZubDescStr& text, const IZPDCVFSUrl::SFlags& flags,
                                          ZubError& error, ZPUrlPtr* out,
                                          ZubScriptableObject* options)
{
    (void)error;
    if (text.is_empty())
        return false;
    const std::string bytes = IZPFileSystemDCUrl::bytes_of(text);
    static const char scheme[] = "file://";
    std::size_t matched = 0;
    while (matched < 7 && matched < bytes.size() &&
           std::tolower(static_cast<unsigned char>(bytes[matched])) == scheme[matched])
        ++matched;
    const std::size_t start = matched == 7 ? 7 : matched >= 5 ? 5 : 0;
    if (!out)
        return true;
    std::string typed = bytes.substr(start);
    if (options)
    {
        // A URI given as a script object: its path, decoded, replaces the text's.
        SZubJavaScriptEnvironment* environment = IZPSerializableObject::get_scripting_environment();
        if (environment)
        {
            NQUri uri;
            fnGetUriComponents(environment->stack, *options, uri);
            if (!uri.path().is_empty())
                typed = IZPFileSystemDCUrl::bytes_of(NQUri::unescape(uri.path()));
        }
    }
    if (typed.size() > 1 && typed.back() == '/')
        typed.pop_back();
    CZUBFileName path(ZubDescStr(typed.data(), typed.size(), ZubEnc::utf8));
    try
    {
        (void)ZubFileSystem::make_absolute(path);
    }
    catch (const ZubError&)
    {
    }
    *out = ZPUrlPtr(new IZPFileSystemDCUrl(path, flags));
    return true;
}

void FileSystemDataCollector::get_open_url_menu_item_info(const SOpenUrlConstraints& constraints,
                                                          CZUBList<SMenuItemInfo>& items)
{
    const ZubDescStr label = zub_translate("{Filesystem}Local");
    const auto add = [&](const char* text, const char* icon, int kind) {
        SMenuItemInfo entry;
        entry.text = zub_translate(text).parameterize(label).to_wx();
        entry.icon_name = icon;
        entry.kind = kind;
        items.AddTail(entry);
    };
    if (constraints.files)
        add("Select file ($0)...", "open-file-16", 0);
    if (constraints.folders)
        add("Select directory ($0)...", "open-16", 1);
}

ZPUrlPtr FileSystemDataCollector::open_url_selector(wxWindow* parent, const ZPUrlPtr& current,
                                                    const ZPUrlPtr& reference, bool folder,
                                                    bool for_writing, const wxString& wildcard,
                                                    int* filter_index)
{
    const SelectorHook hook = selector_hook.load();
    if (!hook)
        return ZPUrlPtr();
    wxString start;
    wxString name;
    if (current)
    {
        const CZUBFileName path = current->get_path();
        if (folder)
            start = path.to_wx();
        else
        {
            CZUBFileName parent;
            if (IZPFileSystemDCUrl::compose_path(path, utf8(".."), parent))
                start = parent.to_wx();
            name = IZPFileSystemDCUrl::name_of(path).to_wx();
        }
    }
    else if (reference)
        start = reference->get_path().to_wx();
    const wxString chosen = hook(parent, folder, for_writing, start, name, wildcard, filter_index);
    if (chosen.empty())
        return ZPUrlPtr();
    ZubError error;
    ZPUrlPtr url;
    const wxScopedCharBuffer chars = chosen.utf8_str();
    handles_url(ZubDescStr(chars.data(), chars.length(), ZubEnc::utf8), IZPDCVFSUrl::SFlags(),
                error, &url, nullptr);
    return url;
}

void FileSystemDataCollector::clean_plugin_up()
{
    m_cleaned_up = true;
    disable_any_threading();
    m_cache.clear();
}

void FileSystemDataCollector::disable_any_threading()
{
    m_threading_disabled.store(true);
    m_listing_pool->cancel();
}

void FileSystemDataCollector::queue_listing(const ZubSmartPtr<ZubRunnable>& listing)
{
    m_listing_pool->add_runnable(listing);
}

// ---- File system -------------------------------------------------------------------------

namespace
{
const IZPFileSystemDCUrl& local_or_throw(const IZPDCVFSUrl& url, const char* message)
{
    const IZPFileSystemDCUrl* local = fnAsLocalUrl(url);
    if (!local)
        throw ZubError(1003, message);
    return *local;
}

// A counted reference to `url`; a copy for a URL that nobody counts (one on the stack).
ZPUrlPtr held_url(const IZPDCVFSUrl& url)
{
    if (url.get_ref_count() > 0)
        return ZPUrlPtr(const_cast<IZPDCVFSUrl*>(&url));
    return url.clone();
}
} // namespace

int FileSystemDataCollector::append_path(const IZPDCVFSUrl& url, const ZubDescStr& steps,
                                         ZPUrlPtr& out)
{
    const IZPFileSystemDCUrl* local = fnAsLocalUrl(url);
    if (!local)
        return ZubError(1003, "URL not supported by this file system");
    return local->compose(steps, out);
}

ZubSmartPtr<IZPDCFileSystemItem> FileSystemDataCollector::bind_url(const IZPDCVFSUrl& url)
{
    const IZPFileSystemDCUrl& local =
        local_or_throw(url, "FileSystemDataCollector::bind_url called with wrong URL");
    const Record record = IZPFileSystemDCFileSystemItem::read_from_disk(local.get_path());
    if (record.is_deleted() || record.in_error.code() >= 1000)
        return ZubSmartPtr<IZPDCFileSystemItem>();
    const ZPUrlPtr item_url = held_url(url);
    if (record.is_a_folder())
        return ZubSmartPtr<IZPDCFileSystemItem>(new IZPFileSystemDCFolder(item_url, &record));
    return ZubSmartPtr<IZPDCFileSystemItem>(new IZPFileSystemDCFile(item_url, &record));
}

ZubSmartPtr<IZPDCFileSystemItem> FileSystemDataCollector::create_file(
    const IZPDCVFSUrl& url, int mode, bool flag, NQUserInterface* ui,
    ZubSmartPtr<IZPDCFileStream>& stream, const IZPDCVFSUrl* attribute_template)
{
    (void)flag;
    const IZPFileSystemDCUrl& local =
        local_or_throw(url, "FileSystemDataCollector::create_file called with wrong URL");
    ZubSmartPtr<IZPFileSystemDCFile> file(new IZPFileSystemDCFile(held_url(url), nullptr));
    stream = file->open(mode, ui, attribute_template);
    const CZUBFileName path = local.get_path();
    Record record = IZPFileSystemDCFileSystemItem::read_from_disk(path);
    report_record(path, record, true);
    file->store(record);
    return ZubSmartPtr<IZPDCFileSystemItem>(static_cast<IZPFileSystemDCFileSystemItem*>(file.pointer()));
}

ZubSmartPtr<IZPDCFileSystemItem> FileSystemDataCollector::create_folder(const IZPDCVFSUrl& url,
                                                                        int mode,
                                                                        bool create_parents,
                                                                        NQUserInterface* ui)
{
    (void)ui;
    const IZPFileSystemDCUrl& local =
        local_or_throw(url, "FileSystemDataCollector::create_folder called with wrong URL");
    ZubSmartPtr<IZPFileSystemDCFolder> folder(new IZPFileSystemDCFolder(held_url(url), nullptr));
    if (mode & ~(kCreateAlways | kCreateNew | kOpenAlways))
        throw ZubError(1023, "FileSystemDataCollector::create_folder invalid open_mode parameter");
    const CZUBFileName path = local.get_path();
    ZubError code = ZubFileSystem::create_folder(path, create_parents, mode == kOpenAlways);
    if (code.code() == 1049)
    {
        if (!(mode & kCreateAlways))
            throw code;
        // Replaced by an empty folder; a link there goes as a link.
        const Record existing = IZPFileSystemDCFileSystemItem::read_from_disk(path);
        const bool link = (existing.access_rights & kFileAttrSymLink) != 0;
        code = ZubFileSystem::remove(path, existing.is_a_folder() && !link, true);
        if (code.is_failure())
            throw code;
        code = ZubFileSystem::create_folder(path, create_parents, false);
    }
    if (code.is_failure())
        throw code;
    const Record record = IZPFileSystemDCFileSystemItem::read_from_disk(path);
    report_record(path, record, true);
    folder->store(record);
    return ZubSmartPtr<IZPDCFileSystemItem>(
        static_cast<IZPFileSystemDCFileSystemItem*>(folder.pointer()));
}

int FileSystemDataCollector::move(const IZPDCVFSUrl& from, const IZPDCVFSUrl& to, bool overwrite,
                                  NQUserInterface* ui, ZubSmartPtr<ZubRunnable>& runnable)
{
    (void)ui;
    runnable.empty();
    const char* message = "FileSystemDataCollector::rename called with wrong URL";
    const CZUBFileName source = local_or_throw(from, message).get_path();
    const CZUBFileName target = local_or_throw(to, message).get_path();
    if (source.Compare(target, 0) == 0)
        return 0;
    const ZubError code = ZubFileSystem::move(source, target, overwrite);
    if (code.is_failure())
        return code;
    report_deletion(source);
    report_new_state(target, false);
    return 0;
}

int FileSystemDataCollector::copy_file(const IZPDCVFSUrl& from, const IZPDCVFSUrl& to,
                                       NQUserInterface* ui, ZubSmartPtr<ZubRunnable>& runnable)
{
    (void)ui;
    runnable.empty();
    const IZPFileSystemDCUrl* target = fnAsLocalUrl(to);
    if (!target)
        throw ZubError(1003);
    const IZPFileSystemDCUrl* source = fnAsLocalUrl(from);
    if (!source)
        return ZubError(1091, zub_translate("copy_file: source not valid or heterogeneous"));
    const ZubError code =
        ZubCopyFileSystemItem(source->get_path(), target->get_path(), true, false, 0, nullptr);
    if (code.is_failure())
        return code;
    report_new_state(target->get_path(), false);
    return 0;
}

ZubSmartPtr<IZPDCFileSystemPlugin> FileSystemDataCollector::plugin()
{
    return ZubSmartPtr<IZPDCFileSystemPlugin>(static_cast<IZPDCFileSystemPlugin*>(this));
}

int FileSystemDataCollector::get_changeable_access_rights(const IZPDCVFSUrl& url,
                                                          std::uint32_t& rights) const
{
    (void)url;
    rights = changeable_rights;
    return 0;
}

int FileSystemDataCollector::watch_item(const ZPUrlPtr& url,
                                        const ZubSmartPtr<MetadataEventQueue>& queue,
                                        ERecursivity recursivity,
                                        ZubSmartPtr<KeepAlive>& keep_alive, void* tag)
{
    if (!url || !fnAsLocalUrl(*url))
        throw ZubError(1003, "FileSystemDataCollector::watch_item called with wrong URL");
    (void)m_cache.watch_item(url, queue, recursivity, keep_alive, tag);
    return 0;
}

// ---- Change reports ----------------------------------------------------------------------

void FileSystemDataCollector::report_record(const CZUBFileName& path, const Record& record,
                                            bool create)
{
    CZUBFileName parent;
    if (!IZPFileSystemDCUrl::compose_path(path, utf8(".."), parent))
        return;
    const ZPUrlPtr folder(new IZPFileSystemDCUrl(parent));
    m_cache.signal_system_event(folder, record, create, false);
}

void FileSystemDataCollector::report_new_state(const CZUBFileName& path, bool create)
{
    report_record(path, IZPFileSystemDCFileSystemItem::read_from_disk(path), create);
}

void FileSystemDataCollector::report_deletion(const CZUBFileName& path)
{
    Record record;
    record.path = IZPFileSystemDCUrl::name_of(path);
    record.deleted = true;
    record.flags = Record::present_path | Record::present_deleted;
    report_record(path, record, false);
}

// ---- Listings ----------------------------------------------------------------------------

ZubSmartPtr<IZPDCFolderContents> IZPFileSystemDCFolder::get_contents(
    const ZubDate& oldest, NQUserInterface* ui, ZubSmartPtr<ZubRunnable>& runnable, bool for_removal)
{
    (void)for_removal;
    runnable.empty();
    ZubSmartPtr<IZPDCFolderContents> contents(new IZPDCFolderContents());
    {
        ZPFSCache::SFolderAccess access =
            fnGetLocalFileSystemCollector().cache().get_folder(m_url, true, true);
        if (access.folder && access.folder->is_complete() &&
            (oldest.is_null() || ZubDate::compare(access.folder->listing_date, oldest) >= 0))
        {
            access.folder->fill_contents(*contents);
            return contents;
        }
    }
    start_listing(m_url, oldest, ui, contents, runnable);
    return contents;
}

void IZPFileSystemDCFolder::refresh_contents(const ZubDate& oldest, NQUserInterface* ui,
                                             ZubSmartPtr<ZubRunnable>& runnable, bool for_removal)
{
    (void)for_removal;
    start_listing(m_url, oldest, ui, ZubSmartPtr<IZPDCFolderContents>(), runnable);
}

void IZPFileSystemDCFolder::start_listing(const ZPUrlPtr& url, const ZubDate& date,
                                          NQUserInterface* ui,
                                          const ZubSmartPtr<IZPDCFolderContents>& contents,
                                          ZubSmartPtr<ZubRunnable>& runnable)
{
    FileSystemDataCollector& fs = fnGetLocalFileSystemCollector();
    runnable = ZubSmartPtr<ZubRunnable>(new ListingRunnable(fs, url, contents, date));
    if (fs.is_threading_disabled() || !wxThread::IsMain())
    {
        bool again = false;
        runnable->run(false, again, ui ? static_cast<ZubRunnableBreaker*>(ui) : nullptr);
        if (again)
            runnable->cancel();
        return;
    }
    fs.queue_listing(runnable);
}
