// The FTP requests besides whole files: folder listings (MLSD, LIST, recursive LIST), item
// queries (MLST, SIZE or a listing of the item), folder creation and removal, file
// removal, dates (SITE UTIME or MDTM), renames within a folder; their success branches,
// the fallbacks when a server lacks a feature, and the server data-port check.
#include "Zub/zublib/core/ZubTranslate.h"
#include "pallwick/common/src/remote/ZPFSCUrlFileSystem.h"
#include "pallwick/common/transfers/ZPFSCUrlTransferText.h"

#include <curl/curl.h>
#include <curlpp/Easy.hpp>

#include <ctime>
#include <string>
#include <string_view>

using Job = ZPFSCUrlFileSystemPlugin::Job;
using ListHandler = ZPFSCUrlFileSystemPlugin::ListHandler;
using Record = IZPDCFileSystemItem::SFileMetaData;
using Feature = ZPFSCUrlFileSystem::EServerFeature;

using zp_transfer::bytes_of;

namespace
{
size_t list_callback(char* data, size_t size, size_t count, void* handler)
{
    return (*static_cast<ListHandler*>(handler))(data, size, count);
}

// libcurl reads URL paths from the login folder: a command that names an item by its path
// reads it the same way, without the leading "/".
std::string command_path(const IZPDCVFSUrl& url)
{
    const auto* remote = dynamic_cast<const ZPFSCUrlUrl*>(&url);
    std::string path = remote ? bytes_of(remote->path_text()) : std::string();
    const std::size_t start = path.find_first_not_of('/');
    return start == std::string::npos ? std::string() : path.substr(start);
}

std::string name_of(const IZPDCVFSUrl& url)
{
    return bytes_of(url.get_path().GetName(true));
}

// The folder of a "/"-separated path: everything before its last "/".
std::string folder_of(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

void cut_to_folder(std::string& address)
{
    address.erase(address.rfind('/') + 1);
}

void end_with_slash(std::string& address)
{
    if (address.empty() || address.back() != '/')
        address += '/';
}

// The date as 14 digits in UTC with the seconds "00": servers read 12 digits followed by a
// name as the date of a file named "<digits> <name>".
std::string minute_stamp(std::int64_t seconds)
{
    const std::time_t at = std::time_t(seconds);
    std::tm fields{};
    if (!gmtime_r(&at, &fields))
        return std::string();
    char text[32];
    if (std::strftime(text, sizeof text, "%Y%m%d%H%M00", &fields) == 0)
        return std::string();
    return text;
}

std::int64_t cut_to_minute(std::int64_t seconds)
{
    std::int64_t minutes = seconds / 60;
    if (seconds % 60 < 0)
        --minutes;
    return minutes * 60;
}

bool tracks_data_port(const Job& job)
{
    return job.kind == job_list_folder || job.kind == job_download || job.kind == job_upload;
}

// The running job of `easy` on `site`, or null.
Job* running_job_of(ZPFSCUrlFileSystem& site, curlpp::Easy* easy)
{
    for (auto it = site.running_jobs.Begin(); it != site.running_jobs.End(); ++it)
        if ((*it)->easy_handle == easy)
            return it->pointer();
    return nullptr;
}
} // namespace

// ---- Requests ----------------------------------------------------------------------------

int ZPFSCUrlFileSystemPlugin::compose_listing(Job& job, curlpp::Easy& easy, const ZPUrlPtr& folder,
                                              bool recursive, std::string& address)
{
    CURL* handle = easy.getHandle();
    end_with_slash(address);
    int format = 0;
    // SFTP: libcurl's own listing, "ls -l" lines.
    const bool ftp = job.site->definition_copy().protocol == ezpcurl_ftp;
    if (ftp && job.site->feature_usable(ZPFSCUrlFileSystem::feature_mlsd))
    {
        curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, "MLSD");
        format = 1;
    }
    else if (recursive && ftp)
        curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, "LIST -lR");
    job.list_handler = new ListHandler(folder, format);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &list_callback);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, job.list_handler.pointer());
    return 0;
}

int ZPFSCUrlFileSystemPlugin::compose_ftp_request(Job& job, curlpp::Easy& easy, std::string& address)
{
    CURL* handle = easy.getHandle();
    ZPFSCUrlFileSystem& site = *job.site;
    job.mlst_sent = false;
    job.size_sent = false;
    job.item_listed = false;
    const std::string name = name_of(*job.url);
    // A command on the item's folder, sent after the CWD to it.
    const auto on_folder = [&](std::initializer_list<std::string> lines) -> int
    {
        if (name.empty())
            return ZubError(1023, "in ZPFSCUrlFileSystemPlugin: no name for an FTP command");
        cut_to_folder(address);
        curl_easy_setopt(handle, CURLOPT_NOBODY, 1L);
        curl_slist* commands = nullptr;
        for (const std::string& line : lines)
            commands = curl_slist_append(commands, line.c_str());
        job.commands = commands;
        curl_easy_setopt(handle, CURLOPT_PREQUOTE, commands);
        return 0;
    };
    // MLST or SIZE from the login folder, without any CWD.
    const auto query = [&](const std::string& line)
    {
        end_with_slash(address);
        curl_easy_setopt(handle, CURLOPT_NOBODY, 1L);
        curl_easy_setopt(handle, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_NOCWD));
        job.commands = curl_slist_append(nullptr, line.c_str());
        curl_easy_setopt(handle, CURLOPT_QUOTE, job.commands);
    };
    switch (job.kind)
    {
    case job_list_folder:
        return compose_listing(job, easy, job.url, job.recursive, address);
    case job_query_item:
    {
        if (site.feature_usable(ZPFSCUrlFileSystem::feature_mlst))
        {
            ZPUrlPtr parent;
            const int code = IZPDCVFSUrl::get_parent_url(*job.url, parent);
            if (code >= 1000 || !parent)
                return code >= 1000 ? code : int(ZubError(1003, "query item without parent"));
            query("MLST " + command_path(*job.url));
            job.list_handler = new ListHandler(parent, 2, job.url->get_path().GetName(true));
            curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &list_callback);
            curl_easy_setopt(handle, CURLOPT_HEADERDATA, job.list_handler.pointer());
            job.mlst_sent = true;
            return 0;
        }
        if (job.size_next)
        {
            // The reply lines are not read: a SIZE that succeeds names a file.
            query("SIZE " + command_path(*job.url));
            job.size_sent = true;
            return 0;
        }
        job.size_next = true;
        job.item_listed = true;
        return compose_listing(job, easy, job.url, false, address);
    }
    case job_create_folder:
        return on_folder({"MKD " + name});
    case job_remove_folder:
        // Kept connections may sit in the folder (some servers then refuse to remove it);
        // libcurl's pool keeps them past their handles, so the removal takes a new one.
        curl_easy_setopt(handle, CURLOPT_FRESH_CONNECT, 1L);
        return on_folder({"RMD " + name});
    case job_remove_file:
        return on_folder({"DELE " + name});
    case job_set_dates:
    {
        const std::string stamp = minute_stamp(cut_to_minute(job.date.to_time_t(true)));
        if (stamp.empty())
            return ZubError(1023, "in ZPFSCUrlFileSystemPlugin: date out of range");
        if (site.feature_usable(ZPFSCUrlFileSystem::feature_site_utime))
            return on_folder({"SITE UTIME " + stamp + " " + name});
        if (site.feature_usable(ZPFSCUrlFileSystem::feature_mdtm_set))
            return on_folder({"MDTM " + stamp + " " + name});
        return ZubError(1091, zub_translate("The server does not support this feature"));
    }
    case job_move:
    {
        if (!job.source_url || command_path(*job.source_url).empty())
            return ZubError(1023, "in ZPFSCUrlFileSystemPlugin: move without source");
        if (folder_of(command_path(*job.source_url)) != folder_of(command_path(*job.url)))
            return ZubError(1091);
        if (!job.overwrite)
        {
            // RNTO replaces an existing target: its folder's listing tells first.
            ZPUrlPtr parent;
            const int parent_code = IZPDCVFSUrl::get_parent_url(*job.url, parent);
            if (parent_code >= 1000 || !parent)
                return parent_code >= 1000 ? parent_code : int(ZubError(1003, "move without parent"));
            Record record;
            const int code = site.cache().get_item_metadata(parent, CZUBFileName(job.url->get_path().GetName(true)), record);
            if (code == 1124)
            {
                ZubError::clear_thread_description();
                if (job.target_folder_listed)
                    return ZubError(1001, "in ZPFSCUrlFileSystemPlugin: the target's folder is not listed");
                cut_to_folder(address);
                return compose_listing(job, easy, parent, false, address);
            }
            if (code >= 1000)
                return code;
            if (!record.is_deleted())
                return ZubError(1049);
        }
        return on_folder({"RNFR " + name_of(*job.source_url), "RNTO " + name});
    }
    default:
        return ZubError(1091);
    }
}

// ---- Success -----------------------------------------------------------------------------

ZubDescriptiveError ZPFSCUrlFileSystemPlugin::merge_listing(Job& job, bool fill_contents)
{
    ListHandler& handler = *job.list_handler;
    if (handler.finish() >= 1000)
        return handler.failure;
    if (fill_contents && job.contents)
    {
        ZPFSCache::SFolderAccess access = handler.cache.get_folder(handler.listed, true, false);
        if (access.folder)
            access.folder->fill_contents(*job.contents);
    }
    update_cached_url(*job.site, *handler.listed, false, true, -1.0, false);
    job.site->cache().merge_from(handler.cache);
    return ZubDescriptiveError();
}

bool ZPFSCUrlFileSystemPlugin::on_ftp_success(Job& job)
{
    ZPFSCUrlFileSystem& site = *job.site;
    switch (job.kind)
    {
    case job_create_folder:
        update_cached_item(job, false, true, -1.0);
        job.finish(ZubDescriptiveError());
        return true;
    case job_remove_folder:
    case job_remove_file:
        if (!job.best_effort)
            update_cached_item(job, true, false, -1.0);
        job.finish(ZubDescriptiveError());
        return true;
    case job_set_dates:
    {
        Record record;
        record.path = job.url->get_path().GetName(true);
        record.flags = Record::present_path | Record::present_modification_date;
        record.modification_date = ZubDate::from_time_t(cut_to_minute(job.date.to_time_t(true)), true);
        ZPUrlPtr parent;
        if (IZPDCVFSUrl::get_parent_url(*job.url, parent) < 1000 && parent)
            site.signal_system_event(*parent, true, record, true, false);
        ZubError::clear_thread_description();
        job.finish(ZubDescriptiveError());
        return true;
    }
    case job_move:
    {
        if (job.list_handler)
        {
            // The target's folder is listed: the rename itself runs next.
            const ZubDescriptiveError listed = merge_listing(job, false);
            if (listed.code() >= 1000)
                job.finish(listed);
            else
            {
                job.target_folder_listed = true;
                hand_over_again(ZubSmartPtr<Job>(&job), true);
            }
            return true;
        }
        bool folder = false;
        double size = -1.0;
        if (ZubSmartPtr<IZPDCFileSystemItem> source = IZPDCVFSUrl::bind(*job.source_url))
        {
            folder = source->is_object_folder() == 1;
            const Record record = source->get_metadata(Record::present_size, false, nullptr);
            if (record.has(Record::present_size))
                size = record.size;
        }
        ZubError::clear_thread_description();
        update_cached_url(site, *job.url, false, folder, size, false);
        update_cached_url(site, *job.source_url, true, false, -1.0, false);
        job.finish(ZubDescriptiveError());
        return true;
    }
    case job_query_item:
    {
        if (job.mlst_sent)
        {
            Record record;
            const ListHandler& handler = *job.list_handler;
            const int code = job.list_handler->cache.get_item_metadata(
                handler.listed, CZUBFileName(job.url->get_path().GetName(true)), record);
            ZubError::clear_thread_description();
            if (code >= 1000 || record.flags == 0)
            {
                // A reply without a fact line we can read: the other ways are tried.
                site.feature_unsupported(ZPFSCUrlFileSystem::feature_mlst);
                hand_over_again(ZubSmartPtr<Job>(&job), false);
                return true;
            }
            update_cached_url(site, *job.url, record.is_deleted(), record.is_a_folder(),
                              record.has(Record::present_size) ? record.size : -1.0, false);
            job.finish(ZubDescriptiveError());
            return true;
        }
        if (job.size_sent)
        {
            update_cached_item(job, false, false, -1.0);
            job.finish(ZubDescriptiveError());
            return true;
        }
        job.finish(merge_listing(job, false));
        return true;
    }
    case job_list_folder:
        job.finish(merge_listing(job, true));
        return true;
    default:
        return false;
    }
}

// ---- Failures ----------------------------------------------------------------------------

bool ZPFSCUrlFileSystemPlugin::handle_ftp_failure(const ZubSmartPtr<Job>& job, int curl_code,
                                                  long response_code, bool& handled)
{
    ZPFSCUrlFileSystem& site = *job->site;
    handled = true;
    const auto again = [&]
    {
        hand_over_again(job, false);
        return true;
    };
    if (job->list_handler && job->list_handler->listing_format != 2
        && job->list_handler->result >= 1000)
    {
        // The handler stopped the transfer: its failure is the job's.
        job->finish(job->list_handler->failure);
        return true;
    }
    switch (curl_code)
    {
    case CURLE_FTP_COULDNT_RETR_FILE:
        if (job->list_handler && job->list_handler->listing_format == 1
            && site.feature_usable(ZPFSCUrlFileSystem::feature_mlsd))
        {
            site.feature_unsupported(ZPFSCUrlFileSystem::feature_mlsd);
            // The item is listed again, now with LIST, before any SIZE.
            if (job->kind == job_query_item)
                job->size_next = false;
            handled = retry(job, response_code);
            return true;
        }
        if (job->kind == job_query_item && job->item_listed)
            return again();
        return false;
    case CURLE_REMOTE_ACCESS_DENIED:
        // A file's path listed as a folder: its CWD is refused, the next run sends SIZE.
        if (job->kind == job_query_item && job->item_listed)
            return again();
        return false;
    case CURLE_QUOTE_ERROR:
        if (job->kind == job_set_dates)
        {
            if (site.feature_usable(ZPFSCUrlFileSystem::feature_site_utime))
            {
                site.feature_unsupported(ZPFSCUrlFileSystem::feature_site_utime);
                return again();
            }
            // Only a command the server does not know marks MDTM unsupported.
            if (response_code >= 500 && response_code <= 504)
                site.feature_unsupported(ZPFSCUrlFileSystem::feature_mdtm_set);
            handled = false;
            return true;
        }
        if (job->kind == job_query_item)
        {
            if ((job->mlst_sent && response_code == 550) || job->size_sent)
            {
                update_cached_item(*job, true, false, -1.0);
                job->finish(ZubDescriptiveError());
                return true;
            }
            if (job->mlst_sent)
                site.feature_unsupported(ZPFSCUrlFileSystem::feature_mlst);
            return again();
        }
        handled = false;
        return true;
    default:
        return false;
    }
}

// ---- Data ports --------------------------------------------------------------------------

void ZPFSCUrlFileSystemPlugin::inspect_debug_text(Job& job, curlpp::Easy* easy, const char* text,
                                                  std::size_t size)
{
    if (!job.site || !tracks_data_port(job) || job.site->definition_copy().protocol != ezpcurl_ftp)
        return;
    const std::string_view line(text, size);
    constexpr std::string_view server_port = "Server port ";
    if (line.starts_with(server_port))
    {
        std::size_t at = server_port.size();
        std::uint64_t port = 0;
        while (at < line.size() && line[at] >= '0' && line[at] <= '9' && port <= 0xffffffffu)
            port = port * 10 + std::uint64_t(line[at++] - '0');
        if (at == server_port.size() || port > 0xffffffffu)
            return;
        if (line.substr(at).starts_with(" connecting"))
            record_data_port(*job.site, easy, std::uint32_t(port));
        else
            forget_data_port(*job.site, easy);
    }
    else if (line.starts_with("Secondary connection OK"))
        forget_data_port(*job.site, easy);
}

void ZPFSCUrlFileSystemPlugin::record_data_port(ZPFSCUrlFileSystem& site, curlpp::Easy* easy,
                                                std::uint32_t port)
{
    for (auto it = site.port_associations.Begin(); it != site.port_associations.End(); ++it)
        if (it->port == port && it->easy != easy)
        {
            // Two transfers were told one data port: either could get the other's bytes,
            // so both start again from the beginning.
            for (curlpp::Easy* each : {it->easy, easy})
                if (Job* job = running_job_of(site, each))
                {
                    job->resume_allowed = false;
                    job->restart_requested = true;
                }
            wake();
            return;
        }
    for (auto it = site.port_associations.Begin(); it != site.port_associations.End(); ++it)
        if (it->easy == easy)
        {
            it->port = port;
            return;
        }
    site.port_associations.AddTail(ZPFSCUrlFileSystem::SPortAssoc{easy, port});
}

void ZPFSCUrlFileSystemPlugin::forget_data_port(ZPFSCUrlFileSystem& site, curlpp::Easy* easy)
{
    for (auto it = site.port_associations.Begin(); it != site.port_associations.End(); ++it)
        if (it->easy == easy)
        {
            site.port_associations.remove_node(it.node());
            return;
        }
}
