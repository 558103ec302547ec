// The remote file system and its items: composition, binding from the cache, listings,
// and every network operation packed into a job for the remote-site plug-in.
#include "pallwick/common/src/remote/ZPFSCUrlFileSystem.h"
#include "pallwick/common/src/remote/ZPFSCUrlTransferLibrary.h"

#include "Zub/zublib/core/ZubLocker.h"
#include "Zub/zublib/core/ZubTranslate.h"
#include "pallwick/common/src/config/ZPXmlValues.h"
#include "pallwick/common/src/services/NQUserInterface.h"
#include "pallwick/common/src/vfs/ZPVFSLocalStream.h"


wxIMPLEMENT_ABSTRACT_CLASS(ZPFSCUrlFileSystem, IZPDCFileSystem);
wxIMPLEMENT_ABSTRACT_CLASS(ZPFSCUrlFileSystemItem, IZPDCFileSystemItem);

namespace
{
using Record = IZPDCFileSystemItem::SFileMetaData;
using ZPXmlItem::utf8;

// The remote URL `url` is, or a thrown 1003 naming `operation`.
const ZPFSCUrlUrl& remote_or_throw(const IZPDCVFSUrl& url, const char* operation)
{
    const auto* remote = dynamic_cast<const ZPFSCUrlUrl*>(&url);
    if (!remote || !remote->site())
        throw ZubError(1003, ZubDescStr("ZPFSCUrlFileSystem::") + utf8(operation)
                                 + utf8(" called with wrong URL"));
    return *remote;
}

ZubSmartPtr<ZPFSCUrlUrl> remote_ptr(const ZPFSCUrlUrl& url)
{
    return ZubSmartPtr<ZPFSCUrlUrl>(const_cast<ZPFSCUrlUrl*>(&url));
}

// Hands `job` over; on success it becomes the runnable.
int hand_over(const ZubSmartPtr<ZPFSCUrlFileSystemPlugin::Job>& job,
              ZubSmartPtr<ZubRunnable>& runnable)
{
    const int code = ZPFSCUrlFileSystemPlugin::get_instance()->submit_job(job);
    if (code >= 1000)
        return code;
    runnable = job.pointer();
    return 0;
}

int wait_job(const ZubSmartPtr<ZPFSCUrlFileSystemPlugin::Job>& job, NQUserInterface* ui)
{
    return ZPFSCUrlFileSystemPlugin::get_instance()->submit_job_and_wait(job, ui);
}
} // namespace

ZPFSCUrlFileSystem::ZPFSCUrlFileSystem()
{
    m_definition.reset();
}

ZPFSCUrlFileSystem::~ZPFSCUrlFileSystem()
{
    drop_idle_handles();
}

int ZPFSCUrlFileSystem::append_path(const IZPDCVFSUrl& url, const ZubDescStr& steps, ZPUrlPtr& out)
{
    const auto* remote = dynamic_cast<const ZPFSCUrlUrl*>(&url);
    if (!remote || !remote->site())
        return ZubError(1003, "URL not supported by this file system");
    CZUBFileName path(remote->path_text());
    if (!path.ResolveRelative(steps.converted(ZubEnc::utf8, false), 1))
        return ZubError(1042, zub_translate("could not compose steps $1 to path $0, leading to wrong path.")
                                  .parameterize(2, remote->path_text(), steps));
    out = new ZPFSCUrlUrl(remote->site(), path, ZubDescStr(), IZPDCVFSUrl::SFlags(url.get_flags()));
    return 0;
}

ZubSmartPtr<IZPDCFileSystemItem> ZPFSCUrlFileSystem::bind_url(const IZPDCVFSUrl& url)
{
    const auto& bound = remote_or_throw(url, "bind_url");
    return ZPVFSCachedItem::bind_from_cache<ZPFSCUrlFileSystemItem>(*this, bound.site()->cache(), bound);
}

ZubSmartPtr<IZPDCFileSystemItem>
ZPFSCUrlFileSystem::create_file(const IZPDCVFSUrl& url, int mode, bool flag, NQUserInterface* ui,
                                ZubSmartPtr<IZPDCFileStream>& stream,
                                const IZPDCVFSUrl* attribute_template)
{
    (void)flag;
    (void)attribute_template;
    ZPUrlPtr parent;
    const int parent_code = IZPDCVFSUrl::get_parent_url(url, parent);
    if (parent_code >= 1000)
        throw ZubError(parent_code);
    const ZPFSCUrlUrl& remote = remote_or_throw(url, "create_file");
    ZubSmartPtr<ZPVFSLocalStream> local(new ZPVFSLocalStream());
    const int code = local->open(remote, ZubSmartPtr<IZPDCFileSystemItem>(), mode, ui, true);
    if (code >= 1000)
        throw ZubError(code);
    stream = local.pointer();
    return bind_url(remote);
}

ZubSmartPtr<IZPDCFileSystemItem> ZPFSCUrlFileSystem::create_folder(const IZPDCVFSUrl& url, int mode,
                                                                   bool create_parents,
                                                                   NQUserInterface* ui)
{
    ZubSmartPtr<ZubRunnable> runnable;
    create_folder(url, mode, create_parents, ui, runnable);
    const int code = wait_for_runnable(runnable, ui, -1);
    if (code >= 1000)
        throw ZubError(code);
    return bind_url(url);
}

void ZPFSCUrlFileSystem::create_folder(const IZPDCVFSUrl& url, int mode, bool create_parents,
                                       NQUserInterface* ui, ZubSmartPtr<ZubRunnable>& runnable)
{
    (void)mode;
    (void)create_parents;
    const ZPFSCUrlUrl& remote = remote_or_throw(url, "create_folder");
    const int code = hand_over(make_job(job_create_folder, remote, ui), runnable);
    if (code >= 1000)
        throw ZubError(code);
}

int ZPFSCUrlFileSystem::move(const IZPDCVFSUrl& from, const IZPDCVFSUrl& to, bool overwrite,
                             NQUserInterface* ui, ZubSmartPtr<ZubRunnable>& runnable)
{
    return move_or_copy(job_move, from, to, overwrite, ui, runnable);
}

int ZPFSCUrlFileSystem::copy_file(const IZPDCVFSUrl& from, const IZPDCVFSUrl& to,
                                  NQUserInterface* ui, ZubSmartPtr<ZubRunnable>& runnable)
{
    return move_or_copy(job_copy, from, to, true, ui, runnable);
}

int ZPFSCUrlFileSystem::move_or_copy(EJobKind kind, const IZPDCVFSUrl& from, const IZPDCVFSUrl& to,
                                     bool overwrite, NQUserInterface* ui,
                                     ZubSmartPtr<ZubRunnable>& runnable)
{
    const ZPFSCUrlUrl& source = remote_or_throw(from, "move_or_copy");
    const ZPFSCUrlUrl& target = remote_or_throw(to, "move_or_copy");
    if (source.site().pointer() != target.site().pointer())
        return ZubError(1091, "cannot move from a site to another with a simple move");
    ZubSmartPtr<ZPFSCUrlFileSystemPlugin::Job> job = make_job(kind, target, ui);
    job->source_url = ZPUrlPtr(remote_ptr(source).pointer());
    job->overwrite = overwrite;
    return hand_over(job, runnable);
}

int ZPFSCUrlFileSystem::get(const IZPDCVFSUrl& from, const CZUBFileName& local, NQUserInterface* ui,
                            ZubSmartPtr<ZubRunnable>& runnable)
{
    return get_or_put(job_download, local, from, ui, runnable);
}

int ZPFSCUrlFileSystem::put(const CZUBFileName& local, const IZPDCVFSUrl& to, NQUserInterface* ui,
                            ZubSmartPtr<ZubRunnable>& runnable)
{
    return get_or_put(job_upload, local, to, ui, runnable);
}

int ZPFSCUrlFileSystem::get_or_put(EJobKind kind, const CZUBFileName& local,
                                   const IZPDCVFSUrl& url, NQUserInterface* ui,
                                   ZubSmartPtr<ZubRunnable>& runnable)
{
    const ZPFSCUrlUrl& remote = remote_or_throw(url, "get_or_put");
    ZubSmartPtr<ZPFSCUrlFileSystemPlugin::Job> job = make_job(kind, remote, ui);
    job->local_file = local;
    job->progress = new Zub::NoLockProgress(0);
    return hand_over(job, runnable);
}

int ZPFSCUrlFileSystem::list_folder(const ZPUrlPtr& url, const ZubDate& oldest, NQUserInterface* ui,
                                    const ZubSmartPtr<IZPDCFolderContents>& contents,
                                    bool recursive, ZubSmartPtr<ZubRunnable>& runnable)
{
    {
        ZPFSCache::SFolderAccess access = m_cache.get_folder(url, false, true);
        if (access.folder && access.folder->is_complete()
            && (oldest.is_null() || ZubDate::compare(access.folder->listing_date, oldest) >= 0))
        {
            if (contents)
                access.folder->fill_contents(*contents);
            return 0;
        }
    }
    ZubSmartPtr<ZPFSCUrlFileSystemPlugin::Job> job = make_job(job_list_folder, *url, ui);
    job->date = oldest;
    job->contents = contents;
    job->recursive = recursive && m_definition.try_recursive;
    return hand_over(job, runnable);
}

void ZPFSCUrlFileSystem::notify_new_user_volunteer_action()
{
    set_refused_error(ZubDescriptiveError());
    credentials_prompt_count = 0;
    keep_transcript = true;
}

ZubSmartPtr<IZPDCFileSystemPlugin> ZPFSCUrlFileSystem::plugin()
{
    return ZubSmartPtr<IZPDCFileSystemPlugin>(ZPFSCUrlFileSystemPlugin::get_instance());
}

std::uint32_t ZPFSCUrlFileSystem::get_capabilities() const
{
    switch (m_definition.protocol)
    {
    case ezpcurl_ftp:
    case ezpcurl_sftp:
        return 0x2403;
    case ezpcurl_http:
    case ezpcurl_http_alike:
        return 0x400;
    default:
        return 0;
    }
}

int ZPFSCUrlFileSystem::get_changeable_access_rights(const IZPDCVFSUrl& url,
                                                     std::uint32_t& rights) const
{
    (void)url;
    rights = 0;
    return 0;
}

int ZPFSCUrlFileSystem::get_parallel_connections_count() const
{
    return connection_limit != -1 ? connection_limit : m_definition.max_connections;
}

int ZPFSCUrlFileSystem::watch_item(const ZPUrlPtr& url, const ZubSmartPtr<MetadataEventQueue>& queue,
                                   ERecursivity recursivity, ZubSmartPtr<KeepAlive>& keep_alive,
                                   void* tag)
{
    if (!url)
        throw ZubError(1003, "ZPFSCUrlFileSystem::watch_item called with wrong URL");
    const ZPFSCUrlUrl& remote = remote_or_throw(*url, "watch_item");
    remote.site()->cache().watch_item(url, queue, recursivity, keep_alive, tag);
    return 0;
}

void ZPFSCUrlFileSystem::signal_system_event(const IZPDCVFSUrl& url, bool merge,
                                             const Record& metadata, bool create, bool complete)
{
    m_cache.signal_learnt_event(ZPUrlPtr(const_cast<IZPDCVFSUrl*>(&url)), merge, metadata, create,
                                complete);
}

void ZPFSCUrlFileSystem::set_site_definition(const SRemoteSiteDefinition& definition)
{
    ZubLocker held(&m_state_lock);
    (void)held.lock(-1, 0);
    m_definition = definition;
    if (definition.protocol != ezpcurl_ftp)
        server_features &= ~std::uint32_t(0xf00); // MLST and MLSD
}

SRemoteSiteDefinition ZPFSCUrlFileSystem::definition_copy() const
{
    ZubLocker held(&m_state_lock);
    (void)held.lock(-1, 0);
    return m_definition;
}

ZubDescriptiveError ZPFSCUrlFileSystem::refused_error() const
{
    ZubLocker held(&m_state_lock);
    (void)held.lock(-1, 0);
    return m_last_refused_error;
}

void ZPFSCUrlFileSystem::set_refused_error(const ZubDescriptiveError& error)
{
    ZubLocker held(&m_state_lock);
    (void)held.lock(-1, 0);
    m_last_refused_error = error;
}

ZubSmartPtr<ZPFSCUrlFileSystemPlugin::Job>
ZPFSCUrlFileSystem::make_job(EJobKind kind, const IZPDCVFSUrl& url, NQUserInterface* ui)
{
    ZubSmartPtr<ZPFSCUrlFileSystemPlugin::Job> job(new ZPFSCUrlFileSystemPlugin::Job(kind, ui));
    job->site = this;
    job->url = ZPUrlPtr(const_cast<IZPDCVFSUrl*>(&url));
    return job;
}

void ZPFSCUrlFileSystem::release_connections()
{
    running_jobs.Empty();
    drop_idle_handles();
}

int ZPFSCUrlFileSystem::drop_idle_handles()
{
    int count = 0;
    for (auto it = idle_handles.Begin(); it != idle_handles.End(); ++it, ++count)
        fnDeleteTransferHandle(*it);
    idle_handles.Empty();
    return count;
}

// ---- Items -------------------------------------------------------------------------------

ZPFSCUrlFileSystemItem::ZPFSCUrlFileSystemItem(const ZubSmartPtr<ZPFSCUrlUrl>& url,
                                               const SFileMetaData& record, int folderity)
    : ZPVFSCachedItem(ZPUrlPtr(url.pointer()), record, folderity,
                      "Wrong initialization: url empty in ZPFSCUrlFileSystemItem"),
      m_url(url)
{
}

Record ZPFSCUrlFileSystemItem::get_metadata(std::uint32_t wanted, bool read_again,
                                            NQUserInterface* ui)
{
    if (!read_again)
        return m_metadata;
    Record record;
    (void)site().cache().get_metadata(get_url(), record);
    ZubError::clear_thread_description();
    if (wanted & SFileMetaData::present_folder)
    {
        bool folder = false;
        const int code = is_object_folder_safe(folder, ui, false);
        if (code >= 1000 && code != 1064)
            throw ZubError(code);
        record.is_folder = folder;
    }
    record.path = CZUBFileName(m_url->path_text());
    m_metadata = record;
    return m_metadata;
}

int ZPFSCUrlFileSystemItem::is_object_folder_safe(bool& folder, NQUserInterface* ui,
                                                  bool check_again)
{
    if (answers_known_kind(check_again, folder))
        return 0;
    const ZubDescriptiveError refused = site().refused_error();
    if (refused.code() >= 1000)
        return refused.as_error();
    const ZubDescStr& path = m_url->path_text();
    if (path.get_length() == 0 || (path.get_length() == 1 && path.get_data()[0] == '/'))
    {
        mark_folder();
        folder = true;
        return 0;
    }
    const int code = wait_job(site().make_job(job_query_item, *m_url, ui), ui);
    if (code >= 1000)
        return code;
    Record record;
    (void)site().cache().get_metadata(get_url(), record);
    ZubError::clear_thread_description();
    record.path = CZUBFileName(m_url->path_text());
    m_metadata = record;
    if (record.is_deleted())
        return ZubError(1064);
    if (!record.has(SFileMetaData::present_folder))
        return ZubError(1003, "is_object_folder_safe, folderity unknown!");
    folder = record.is_folder;
    return 0;
}

int ZPFSCUrlFileSystemItem::change_access_rights(std::uint32_t mask, std::uint32_t values,
                                                 CZUBIODesc::Breaker* breaker)
{
    (void)breaker;
    if (m_metadata.has(SFileMetaData::present_access_rights))
        m_metadata.access_rights = (m_metadata.access_rights & ~mask) | (values & mask);
    return 0;
}

int ZPFSCUrlFileSystemItem::set_dates(NQUserInterface* ui, const ZubDate* access,
                                      const ZubDate* modification, const ZubDate* creation)
{
    if (access || creation)
        return ZubError(1002);
    if (!modification)
        return 0;
    ZubSmartPtr<ZPFSCUrlFileSystemPlugin::Job> job = site().make_job(job_set_dates, *m_url, ui);
    job->date = *modification;
    return wait_job(job, ui);
}

int ZPFSCUrlFileSystemItem::remove(bool recursive, SNQUserSettings& answers, int question,
                                   NQUserInterface* ui)
{
    if (recursive)
        return remove_recursively(*this, answers, question, ui, true);
    bool folder = false;
    const int test = is_object_folder_safe(folder, ui, false);
    if (test >= 1000)
        return test;
    const int code =
        wait_job(site().make_job(folder ? job_remove_folder : job_remove_file, *m_url, ui), ui);
    return code >= 1000 ? code : 0;
}

ZubSmartPtr<IZPDCFolderContents> ZPFSCUrlFileSystemItem::get_contents(const ZubDate& oldest,
                                                                      NQUserInterface* ui,
                                                                      ZubSmartPtr<ZubRunnable>& runnable,
                                                                      bool recursive)
{
    ZubSmartPtr<IZPDCFolderContents> contents(new IZPDCFolderContents());
    const int code = site().list_folder(get_url(), oldest, ui, contents, recursive, runnable);
    if (code >= 1000)
        throw ZubError(code);
    return contents;
}

void ZPFSCUrlFileSystemItem::refresh_contents(const ZubDate& oldest, NQUserInterface* ui,
                                              ZubSmartPtr<ZubRunnable>& runnable, bool recursive)
{
    site().notify_new_user_volunteer_action();
    const int code = site().list_folder(get_url(), oldest, ui, ZubSmartPtr<IZPDCFolderContents>(),
                                        recursive, runnable);
    if (code >= 1000)
        throw ZubError(code);
}
