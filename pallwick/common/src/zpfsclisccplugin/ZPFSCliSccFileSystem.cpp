// The source-control file system and its items: composition under the protected prefix,
// binding from the cache, capabilities, listings, file retrieval and source-control actions
// packed into jobs for the plug-in, and the comment prompt.
#include "pallwick/common/src/zpfsclisccplugin/ZPFSCliSccFileSystem.h"

#include "Zub/zublib/core/ZubTranslate.h"
#include "pallwick/common/src/config/ZPXmlValues.h"
#include "pallwick/common/src/services/NQUserInterface.h"
#include "pallwick/common/src/services/ZPLaunch.h"
#include "pallwick/common/src/services/ZPApp.h"
#include "pallwick/common/src/usersettings/SNQUserSettings.h"
#include "pallwick/common/src/zpfsclisccplugin/ZPFSCliSccFamilies.h"
#include "pallwick/common/src/zpfsclisccplugin/ZPFSCliSccGlobalOptions.h"

#include <string>

wxIMPLEMENT_ABSTRACT_CLASS(ZPFSCliSccFileSystem, IZPDCFileSystem);
wxIMPLEMENT_DYNAMIC_CLASS(ZPFSCliSccFileSystemItem, IZPDCFileSystemItem);

namespace
{
using Record = IZPDCFileSystemItem::SFileMetaData;
using Job = ZPFSCliSccFileSystemPlugin::Job;
using ZPXmlItem::utf8;

// The question whose stored answer is the comment of actions.
constexpr std::int32_t comment_question = 1000;

// The source-control URL `url` is, or a thrown 1003 naming `operation`.
const ZPFSCliSccUrl& scc_or_throw(const IZPDCVFSUrl* url, const char* operation)
{
    const auto* scc = dynamic_cast<const ZPFSCliSccUrl*>(url);
    if (!scc || !scc->site())
        throw ZubError(1003, ZubDescStr("ZPFSCliSccFileSystem::") + utf8(operation)
                                 + utf8(" called with wrong URL"));
    return *scc;
}

// Hands `job` over; on success it becomes the runnable.
int hand_over(const ZubSmartPtr<Job>& job, ZubSmartPtr<ZubRunnable>& runnable)
{
    const int code = ZPFSCliSccFileSystemPlugin::get_instance()->submit_job(job);
    if (code >= 1000)
        return code;
    runnable = job.pointer();
    return 0;
}

IZPFSCliScc::ToolIds active_tools()
{
    return ZPFSCliSccFileSystemPlugin::get_instance()->active_tools();
}
} // namespace

ZPFSCliSccFileSystem::ZPFSCliSccFileSystem()
{
    m_options.reset();
}

IZPFSCliScc* ZPFSCliSccFileSystem::tool() const
{
    return fnFindCliSccFamilyForScheme(m_options.scheme());
}

void ZPFSCliSccFileSystem::set_site_definition(const ZPFSCliSccRemoteSiteOptions& options)
{
    m_options = options;
    m_protected_steps = -1;
    update_case_handling();
}

void ZPFSCliSccFileSystem::update_case_handling()
{
    if (m_options.cached_indicator != case_unknown)
        return;
    const std::uint32_t capabilities = get_capabilities();
    if (capabilities == 0)
        return;
    m_options.cached_indicator =
        (capabilities & cap_case_insensitive) != 0 ? case_ignored : case_exact;
    m_cache.reset(m_options.cached_indicator);
}

std::int32_t ZPFSCliSccFileSystem::get_protected_path_steps()
{
    if (m_protected_steps < 0)
    {
        const IZPFSCliScc* family = tool();
        const std::int32_t steps =
            family ? family->get_protected_path_steps(m_options.scheme(), nullptr) : 0;
        m_protected_steps = steps < 0 ? 0 : steps;
    }
    return m_protected_steps;
}

std::size_t ZPFSCliSccFileSystem::protected_length(const std::string& path)
{
    std::size_t length = !path.empty() && path[0] == '/' ? 1 : 0;
    for (std::int32_t step = get_protected_path_steps(); step > 0 && length < path.size(); --step)
    {
        const std::size_t separator = path.find('/', length);
        length = separator == std::string::npos ? path.size() : separator + 1;
    }
    return length;
}

bool ZPFSCliSccFileSystem::is_protected(const ZPFSCliSccUrl& url)
{
    const std::string path = ZPLaunch::utf8_bytes(url.path_text());
    return path.size() <= protected_length(path);
}

int ZPFSCliSccFileSystem::append_path(const IZPDCVFSUrl& url, const ZubDescStr& steps, ZPUrlPtr& out)
{
    const auto* scc = dynamic_cast<const ZPFSCliSccUrl*>(&url);
    if (!scc || !scc->site())
        return ZubError(1003, "URL not supported by this file system");
    const std::string path = ZPLaunch::utf8_bytes(scc->path_text());
    // ".." never climbs into the protected prefix.
    const std::size_t floor = protected_length(path);
    CZUBFileName composed(scc->path_text());
    if (!composed.ResolveRelative(steps.converted(ZubEnc::utf8, false), std::int64_t(floor)))
        return ZubError(1042, zub_translate("could not compose steps $1 to path $0, leading to wrong path.")
                                  .parameterize(2, scc->path_text(), steps));
    out = new ZPFSCliSccUrl(scc->site(), composed, IZPDCVFSUrl::SFlags(url.get_flags()));
    return 0;
}

ZubSmartPtr<IZPDCFileSystemItem> ZPFSCliSccFileSystem::bind_url(const IZPDCVFSUrl& url)
{
    const auto& bound = scc_or_throw(&url, "bind_url");
    return ZPVFSCachedItem::bind_from_cache<ZPFSCliSccFileSystemItem>(*this, bound.site()->cache(), bound);
}

ZubSmartPtr<IZPDCFileSystemItem>
ZPFSCliSccFileSystem::create_file(const IZPDCVFSUrl& url, int mode, bool flag, NQUserInterface* ui,
                                  ZubSmartPtr<IZPDCFileStream>& stream,
                                  const IZPDCVFSUrl* attribute_template)
{
    (void)url, (void)mode, (void)flag, (void)ui, (void)stream, (void)attribute_template;
    throw ZubError(1091);
}

ZubSmartPtr<IZPDCFileSystemItem> ZPFSCliSccFileSystem::create_folder(const IZPDCVFSUrl& url, int mode,
                                                                     bool create_parents,
                                                                     NQUserInterface* ui)
{
    (void)url, (void)mode, (void)create_parents, (void)ui;
    throw ZubError(1091);
}

int ZPFSCliSccFileSystem::get(const IZPDCVFSUrl& from, const CZUBFileName& local,
                              NQUserInterface* ui, ZubSmartPtr<ZubRunnable>& runnable)
{
    return get_or_put(ZPFSCliSccFileSystemPlugin::job_download, local, from, ui, runnable);
}

int ZPFSCliSccFileSystem::get_or_put(std::int32_t kind, const CZUBFileName& local,
                                     const IZPDCVFSUrl& url, NQUserInterface* ui,
                                     ZubSmartPtr<ZubRunnable>& runnable)
{
    const ZPFSCliSccUrl& scc = scc_or_throw(&url, "get_or_put");
    ZubSmartPtr<Job> job = make_job(kind, ZPFSCliSccFileSystemPlugin::no_action, scc, ui);
    job->argument = local;
    return hand_over(job, runnable);
}

int ZPFSCliSccFileSystem::list_folder(const ZPUrlPtr& url, const ZubDate& oldest,
                                      NQUserInterface* ui,
                                      const ZubSmartPtr<IZPDCFolderContents>& contents,
                                      ZubSmartPtr<ZubRunnable>& runnable)
{
    runnable = ZubSmartPtr<ZubRunnable>();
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
    ZubSmartPtr<Job> job =
        make_job(ZPFSCliSccFileSystemPlugin::job_list_folder, ZPFSCliSccFileSystemPlugin::no_action,
                 *url, ui);
    job->date = oldest;
    job->contents = contents;
    return hand_over(job, runnable);
}

ZubSmartPtr<IZPDCFileSystemPlugin> ZPFSCliSccFileSystem::plugin()
{
    return ZubSmartPtr<IZPDCFileSystemPlugin>(ZPFSCliSccFileSystemPlugin::get_instance());
}

std::uint32_t ZPFSCliSccFileSystem::get_capabilities() const
{
    const IZPFSCliScc* family = tool();
    if (!family)
        return 0;
    const IZPFSCliScc::ToolIds active = active_tools();
    return family->get_fs_capabilities(m_options.scheme(), &active);
}

std::uint32_t ZPFSCliSccFileSystem::get_scc_capabilities() const
{
    const IZPFSCliScc* family = tool();
    if (!family)
        return 0;
    const IZPFSCliScc::ToolIds active = active_tools();
    return family->get_scc_capabilities(m_options.scheme(), &active);
}

int ZPFSCliSccFileSystem::get_changeable_access_rights(const IZPDCVFSUrl& url,
                                                       std::uint32_t& rights) const
{
    (void)url;
    rights = 0;
    return 0;
}

int ZPFSCliSccFileSystem::get_parallel_connections_count() const
{
    return m_options.max_connections;
}

int ZPFSCliSccFileSystem::watch_item(const ZPUrlPtr& url, const ZubSmartPtr<MetadataEventQueue>& queue,
                                     ERecursivity recursivity, ZubSmartPtr<KeepAlive>& keep_alive,
                                     void* tag)
{
    const ZPFSCliSccUrl& scc = scc_or_throw(url.pointer(), "watch_item");
    (void)scc.site()->cache().watch_item(url, queue, recursivity, keep_alive, tag);
    ZubError::clear_thread_description();
    return 0;
}

void ZPFSCliSccFileSystem::signal_system_event(const IZPDCVFSUrl& url, bool merge,
                                               const Record& metadata, bool create, bool complete)
{
    m_cache.signal_learnt_event(ZPUrlPtr(const_cast<IZPDCVFSUrl*>(&url)), merge, metadata, create,
                                complete);
}

int ZPFSCliSccFileSystem::scc_do(EVFSSCCAction action, const IZPDCVFSUrl& url,
                                 const ZubDescStr& argument, NQUserInterface* ui,
                                 SNQUserSettings* answers, ZubSmartPtr<ZubRunnable>& runnable)
{
    const auto* scc = dynamic_cast<const ZPFSCliSccUrl*>(&url);
    const IZPFSCliScc* family = scc && scc->site() ? scc->site()->tool() : nullptr;
    if (!family)
        throw ZubError(1003, "ZPFSCliSccFileSystem::scc_do called with wrong URL");
    const IZPFSCliScc::ToolIds active = active_tools();
    const std::uint32_t flags =
        family->get_scc_action_flags(scc->site()->site_definition().scheme(), action, &active);
    ZubDescStr comment;
    if (flags & 1)
    {
        if (!answers)
            return ZubError(1023);
        const ZubVariant stored = answers->get_value(comment_question);
        // A stored value that is not a text (a yes or no given through an answers string)
        // is no comment: the user is asked.
        if (stored.get_type() == zvt_string)
            comment = ZubDescStr(stored.get_string());
        else
        {
            bool dont_ask_again = false;
            const int code = ask_comment(ui, scc->get_editable_path(), comment, dont_ask_again);
            if (code >= 1000)
                return code;
            if (dont_ask_again)
            {
                ZubVariant value;
                value.set_string(comment);
                answers->set_value(comment_question, value);
            }
        }
    }
    ZubSmartPtr<Job> job = scc->site()->make_job(ZPFSCliSccFileSystemPlugin::job_action, action, *scc, ui);
    job->user_settings = answers;
    job->argument = argument;
    job->comment = comment;
    return hand_over(job, runnable);
}

int ZPFSCliSccFileSystem::ask_comment(NQUserInterface* ui, const ZubDescStr& path,
                                      ZubDescStr& comment, bool& dont_ask_again)
{
    dont_ask_again = false;
    const ZubDescStr title = zub_translate("Comment for $0").parameterize(1, path);
    wxWindow* window = ui ? ui->ui_get_scope() : nullptr;
    if (!window)
    {
        comment = ZubDescStr();
        if (!ui || !ui->prompt_text(title, comment, title, ZubDescStr()))
            return ZubError(1004);
        return 0;
    }
    ZPApp* app = ZPFSCliSccFileSystemPlugin::application();
    ZPConfig* configuration = app ? const_cast<ZPConfig*>(app->get_plugin_config()) : nullptr;
    const ZPFSCliSccGlobalOptions::Ptr options =
        configuration ? ZPFSCliSccGlobalOptions::get(*configuration) : ZPFSCliSccGlobalOptions::Ptr();
    CZUBList<ZubDescStr> recent;
    if (options)
        for (auto it = options->comments_mru.Begin(); it != options->comments_mru.End(); ++it)
            recent.AddTail(*it);
    const auto& hook = ZPFSCliSccFileSystemPlugin::dialog_hooks().ask_comment;
    comment = ZubDescStr();
    if (!hook || !hook(window, title, recent, comment, dont_ask_again))
    {
        dont_ask_again = false;
        return ZubError(1004);
    }
    if (options && !comment.is_empty())
        options->note_comment(comment);
    return 0;
}

ZubSmartPtr<Job> ZPFSCliSccFileSystem::make_job(std::int32_t kind, std::int32_t action,
                                                const IZPDCVFSUrl& url, NQUserInterface* ui)
{
    ZubSmartPtr<Job> job(new Job(kind, action, ui));
    job->url = ZPUrlPtr(const_cast<IZPDCVFSUrl*>(&url));
    return job;
}

// ---- Items -------------------------------------------------------------------------------

ZPFSCliSccFileSystemItem::ZPFSCliSccFileSystemItem() = default;

ZPFSCliSccFileSystemItem::ZPFSCliSccFileSystemItem(const ZubSmartPtr<ZPFSCliSccUrl>& url,
                                                   const SFileMetaData& record, int kind)
    : ZPVFSCachedItem(ZPUrlPtr(url.pointer()), record, kind,
                      "Wrong initialization: url empty in ZPFSCliSccFileSystemItem"),
      m_url(url)
{
}

ZPFSCliSccFileSystem& ZPFSCliSccFileSystemItem::site() const
{
    if (!m_url || !m_url->site())
        throw ZubError(1003, "Wrong initialization: url empty in ZPFSCliSccFileSystemItem");
    return *m_url->site();
}

Record ZPFSCliSccFileSystemItem::get_metadata(std::uint32_t wanted, bool read_again,
                                              NQUserInterface* ui)
{
    if (!read_again || wanted == 0)
        return m_metadata;
    Record record;
    (void)site().cache().get_metadata(get_url(), record);
    ZubError::clear_thread_description();
    record.path = CZUBFileName(m_url->path_text());
    if (wanted & SFileMetaData::present_folder)
    {
        bool folder = false;
        const int code = is_object_folder_safe(folder, ui, false);
        if (code >= 1000 && code != 1064) // a missing item is told by its record
            throw ZubError(code);
        // What the test learnt goes into the returned record.
        (void)site().cache().get_metadata(get_url(), record);
        ZubError::clear_thread_description();
        record.path = CZUBFileName(m_url->path_text());
        if (!record.has(SFileMetaData::present_folder))
        {
            record.flags |= SFileMetaData::present_folder;
            record.is_folder = folder;
        }
    }
    m_metadata = record;
    return m_metadata;
}

int ZPFSCliSccFileSystemItem::is_object_folder_safe(bool& folder, NQUserInterface* ui,
                                                    bool check_again)
{
    if (answers_known_kind(check_again, folder))
        return 0;
    if (site().is_protected(*m_url))
    {
        mark_folder();
        folder = true;
        return 0;
    }
    ZubSmartPtr<Job> job =
        site().make_job(ZPFSCliSccFileSystemPlugin::job_query_item,
                        ZPFSCliSccFileSystemPlugin::no_action, *m_url, ui);
    const int code = ZPFSCliSccFileSystemPlugin::get_instance()->submit_job_and_wait(job, ui);
    if (code >= 1000)
        return code;
    Record record;
    (void)site().cache().get_metadata(get_url(), record);
    ZubError::clear_thread_description();
    if (record.has(SFileMetaData::present_deleted) && record.deleted)
        return ZubError(1064, "File system item not found");
    if (!record.has(SFileMetaData::present_folder))
        return ZubError(1003, "is_object_folder_safe, folderity unknown!");
    m_metadata.flags |= SFileMetaData::present_folder;
    m_metadata.is_folder = record.is_folder;
    folder = record.is_folder;
    return 0;
}

int ZPFSCliSccFileSystemItem::change_access_rights(std::uint32_t mask, std::uint32_t values,
                                                   CZUBIODesc::Breaker* breaker)
{
    (void)mask, (void)values, (void)breaker;
    return ZubError(1091);
}

int ZPFSCliSccFileSystemItem::set_dates(NQUserInterface* ui, const ZubDate* access,
                                        const ZubDate* modification, const ZubDate* creation)
{
    (void)ui, (void)access, (void)modification, (void)creation;
    return ZubError(1091);
}

int ZPFSCliSccFileSystemItem::remove(bool recursive, SNQUserSettings& answers, int question,
                                     NQUserInterface* ui)
{
    (void)recursive, (void)answers, (void)question, (void)ui;
    return ZubError(1091);
}

ZubSmartPtr<IZPDCFolderContents> ZPFSCliSccFileSystemItem::get_contents(const ZubDate& oldest,
                                                                        NQUserInterface* ui,
                                                                        ZubSmartPtr<ZubRunnable>& runnable,
                                                                        bool recursive)
{
    (void)recursive;
    ZubSmartPtr<IZPDCFolderContents> contents(new IZPDCFolderContents());
    const int code = site().list_folder(get_url(), oldest, ui, contents, runnable);
    if (code >= 1000)
        throw ZubError(code);
    return contents;
}

void ZPFSCliSccFileSystemItem::refresh_contents(const ZubDate& oldest, NQUserInterface* ui,
                                                ZubSmartPtr<ZubRunnable>& runnable, bool recursive)
{
    (void)recursive;
    const int code =
        site().list_folder(get_url(), oldest, ui, ZubSmartPtr<IZPDCFolderContents>(), runnable);
    if (code >= 1000)
        throw ZubError(code);
}
