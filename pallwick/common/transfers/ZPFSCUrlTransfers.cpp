// Remote transfers over libcurl, the part every scheme shares: starting a job on a pooled
// or new handle, the site-wide handle options, the transfer address and credentials,
// whole-file downloads and uploads with resumption, completion into the site cache, the
// failure policy, reconnection and the handle pool.
#include "Zub/zublib/core/ZubLocker.h"
#include "Zub/zublib/core/ZubTranslate.h"
#include "Zub/zublin/platform/CZUBFile.h"
#include "pallwick/common/src/services/NQUILog.h"
#include "pallwick/common/src/remote/ZPFSCUrlFileSystem.h"
#include "pallwick/common/src/remote/ZPFSCUrlTransferLog.h"
#include "pallwick/common/src/remote/ZPFSCUrlFileSystemPlugin.h"
#include "pallwick/common/transfers/ZPFSCUrlTransferText.h"

#include "pallwick/common/src/services/ZPApp.h"

#include <curl/curl.h>
#include <curlpp/Easy.hpp>
#include <curlpp/Multi.hpp>

#include <atomic>
#include <wx/log.h>
#include <wx/filename.h>
#include <random>
#include <string>

using Job = ZPFSCUrlFileSystemPlugin::Job;
using Record = IZPDCFileSystemItem::SFileMetaData;

using zp_transfer::bytes_of;
using zp_transfer::text_of;

namespace
{
// Atomic because set_stall_seconds may run on another thread than the transfers. A new value takes
// effect when a handle is next set up, not for running transfers.
std::atomic<long> stall_seconds{120};

// Finds the job through the pointer compose_request stored in the handle. The reset in
// release_handle clears it, so a pooled handle gives null.
Job* job_of_handle(CURL* handle)
{
    char* job = nullptr;
    curl_easy_getinfo(handle, CURLINFO_PRIVATE, &job);
    return reinterpret_cast<Job*>(job);
}

// The verbose lines go to the transfer log; the informational ones also tell which data
// port the server uses. Transferred bytes and TLS data are never logged.
int debug_lines(CURL* handle, curl_infotype type, char* text, size_t size, void* plugin)
{
    // libcurl ignores the result of a debug callback, but zero is what it asks for, hence the zero
    // on each path.
    if (!plugin)
        return 0;
    char direction = 0;
    switch (type)
    {
    case CURLINFO_HEADER_IN:
        direction = '<';
        break;
    case CURLINFO_HEADER_OUT:
        direction = '>';
        break;
    case CURLINFO_TEXT:
        direction = 'c';
        break;
    default:
        return 0;
    }
    Job* job = job_of_handle(handle);
    if (!job)
        return 0;
    auto* owner = static_cast<ZPFSCUrlFileSystemPlugin*>(plugin);
    try
    {
        // The text is inspected for the data port only while the job still owns this very handle.
        if (type == CURLINFO_TEXT && job->easy_handle && job->easy_handle->getHandle() == handle)
            owner->inspect_debug_text(*job, job->easy_handle, text, size);
        owner->log_transfer_text(*job, direction, text, size);
    }
    catch (...)
    {
        // Logging never changes the transfer.
    }
    return 0;
}

// Bridges libcurl's C callback to the job's FileHandler for reading and writing alike;
// compose_file_transfer passes the handler as the callback's data.
size_t data_callback(char* data, size_t size, size_t count, void* handler)
{
    return (*static_cast<ZPFSCUrlFileSystemPlugin::FileHandler*>(handler))(data, size, count);
}

// Web downloads: only the body of a 2xx answer is content (a redirection's page is not).
size_t web_data_callback(char* data, size_t size, size_t count, void* job_pointer)
{
    // Gets the job and not its file handler, because the answer's code has to be read from the
    // handle. Returning 0 for a block with data makes libcurl stop with CURLE_WRITE_ERROR, which
    // on_transfer_done then reads as the failure of a non-2xx answer.
    Job& job = *static_cast<Job*>(job_pointer);
    long response_code = 0;
    if (!job.easy_handle || !job.file_handler
        || curl_easy_getinfo(job.easy_handle->getHandle(), CURLINFO_RESPONSE_CODE, &response_code)
               != CURLE_OK
        || response_code < 200 || response_code > 299)
        return 0;
    return (*job.file_handler)(data, size, count);
}

Job* job_of_handle(curlpp::Easy* easy)
{
    return job_of_handle(easy->getHandle());
}

// A URL whose path would carry a line break or NUL into a command on the control
// connection.
bool path_unsafe(const ZPUrlPtr& url)
{
    // A null URL, such as the source of a job that has none, or a URL of another kind counts as
    // not unsafe, so both of a job's URLs can be tested without checking first.
    auto* remote = dynamic_cast<ZPFSCUrlUrl*>(url.pointer());
    return remote && !zp_transfer::safe_in_command(bytes_of(remote->path_text()));
}

// A name fit for an FTP command.
bool safe_in_command(const std::string& name)
{
    return !name.empty() && zp_transfer::safe_in_command(name);
}

// The hidden name an upload writes first: a dot, the target's name, a dot and random
// letters and digits.
std::string temporary_name_for(const std::string& name)
{
    // For a.txt this gives a name such as .a.txt.k3v9q0zb. The array's size is 37 with its closing
    // NUL, so the remainder is taken by 36 and the NUL is never picked. The generator is one per
    // thread and needs no lock.
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937 random{std::random_device{}()};
    std::string out = "." + name + ".";
    for (int i = 0; i < 8; ++i)
        out += alphabet[random() % (sizeof alphabet - 1)];
    return out;
}

} // namespace

void ZPFSCUrlFileSystemPlugin::set_stall_seconds(long seconds)
{
    stall_seconds.store(seconds);
}

void ZPFSCUrlFileSystemPlugin::log_transfer_text(Job& job, char direction, const char* text,
                                                 std::size_t size)
{
    // The line can go to two places: the user's log, if the option asks for it, and the job's
    // transcript, if the site keeps one. With neither, the work of building the line is skipped.
    const bool to_ui = job.ui_log && m_options->log_cmds;
    if ((!to_ui && !job.transcript) || !job.site)
        return;
    const SRemoteSiteDefinition definition = job.site->definition_copy();
    SSchemeDescription scheme;
    std::string label;
    if (fnGetSchemeDescription(definition.protocol, definition.security, scheme, true) < 1000)
        label = bytes_of(scheme.label);
    // A failed look-up of the scheme just leaves the label empty; its error text must not stay
    // behind on the thread.
    ZubError::clear_thread_description();
    // The direction characters chosen in debug_lines are cast straight to EDirection, so the two
    // sets of values must stay in step.
    const std::string shown = zp_transfer_log::line(
        label, bytes_of(definition.server()), zp_transfer_log::EDirection(direction),
        zp_transfer_log::shown_text(text, size));
    const wxString entry = wxString::FromUTF8(shown.data(), shown.size());
    const wxDateTime now = wxDateTime::Now();
    if (to_ui)
        job.ui_log->add_entry(wxLOG_Info, now, entry, wxString());
    if (job.transcript)
        job.transcript->add_entry(wxLOG_Info, now, entry, wxString());
}

// Escapes the path piece by piece so that the slashes stay separators: /pub/a#b is split into an
// empty piece, "pub" and "a#b", and the slashes are put back between them. Empty pieces are kept,
// so leading, trailing and double slashes survive.
ZubDescStr zp_escape_remote_path(const ZubDescStr& path)
{
    const std::string bytes = bytes_of(path);
    std::string out;
    std::size_t start = 0;
    for (;;)
    {
        const std::size_t slash = bytes.find('/', start);
        const std::string part = bytes.substr(start, slash == std::string::npos ? std::string::npos
                                                                                : slash - start);
        out += bytes_of(NQUri::escape(text_of(part), true, true, true));
        if (slash == std::string::npos)
            break;
        out += '/';
        start = slash + 1;
    }
    return text_of(out);
}

// Access denied gets a code of its own; other libcurl failures share one. The placeholders count
// from zero, so the text reads as libcurl's message followed by the path in parentheses.
ZubDescriptiveError zp_curl_failure(int curl_code, const IZPDCVFSUrl& url)
{
    const char* message = curl_easy_strerror(CURLcode(curl_code));
    return ZubDescriptiveError(ZubError(curl_code == CURLE_REMOTE_ACCESS_DENIED ? 1025 : 1001,
                                        zub_translate("$1 ($0)"), url.get_editable_path(),
                                        ZubDescStr(message, ZUB_STR_END, ZubEnc::us_ascii)));
}

// ---- File data ---------------------------------------------------------------------------

std::size_t ZPFSCUrlFileSystemPlugin::FileHandler::operator()(char* data, std::size_t size,
                                                             std::size_t count)
{
    // The file callback for both directions. The stream's own result is kept in the handler, since
    // libcurl can only be told that the callback failed.
    const std::size_t n = size * count;
    const auto report = [&]
    {
        // Progress is the stream's position and not a sum of the blocks, so a resumed download
        // goes on from where it stopped. A position that cannot be read shows as zero.
        std::uint64_t position = 0;
        if (stream->Tell(position) >= 1000)
            position = 0;
        if (progress)
            progress->set_value(position);
    };
    if (uploading)
    {
        std::uint64_t read = 0;
        // Zero bytes read without an error tell libcurl that the upload is complete; a read error
        // has to abort, or a cut-off file would pass as whole.
        result = stream->Read(data, n, &read);
        if (result >= 1000)
            return CURL_READFUNC_ABORT;
        report();
        return std::size_t(read);
    }
    // Anything less than the full count is an error to libcurl, so a failed write returns 0 and
    // ends the transfer.
    result = stream->WriteExactly(data, n);
    if (result >= 1000)
        return 0;
    report();
    return n;
}

// ---- Starting a job ----------------------------------------------------------------------

int ZPFSCUrlFileSystemPlugin::service_job(curlpp::Multi& multi, ZPFSCUrlFileSystem& site,
                                          const ZubSmartPtr<Job>& job, int& running)
{
    // Paths are tested before a handle is taken, so a refusal leaves the pool and the counters as
    // they were. Codes from 1000 up are failures throughout these methods.
    if (path_unsafe(job->url) || path_unsafe(job->source_url))
        return ZubError(1023, "in ZPFSCUrlFileSystemPlugin: path not usable in a command");
    // Idle handles are given up before a folder is removed, so this request does not run on a
    // pooled connection.
    if (job->kind == job_remove_folder)
        site.drop_idle_handles();
    curlpp::Easy* easy = nullptr;
    // A pooled handle was reset by release_handle but may still hold an open connection to the
    // site. Its options are back at their defaults, so they are set again below just as for a new
    // handle.
    if (!site.idle_handles.is_empty())
    {
        easy = *site.idle_handles.Begin();
        site.idle_handles.remove_node(site.idle_handles.Begin().node());
    }
    else
    {
        try
        {
            easy = new curlpp::Easy();
        }
        catch (...)
        {
            return ZubError(1024);
        }
    }
    // What an earlier attempt of the same job left behind must go, or a later failure would show
    // the key of another connection.
    job->server_key_md5.clear();
    job->transcript = site.keep_transcript.load() ? ZubSmartPtr<NQUILog>(new NQUILog())
                                                  : ZubSmartPtr<NQUILog>();
    const SRemoteSiteDefinition definition = site.definition_copy();
    int code = setup_easy_handle(definition, *easy);
    if (code < 1000)
        code = compose_request(*job, definition, *easy);
    if (code >= 1000)
    {
        // A handle with half its options set does not go back to the pool. The job does not point
        // to it yet, so nothing else needs undoing.
        delete easy;
        return code;
    }
    // The job must know its handle before the transfer runs: debug_lines and web_data_callback
    // both look at it.
    job->easy_handle = easy;
    try
    {
        multi.add(easy);
    }
    catch (...)
    {
        // The handle never joined the multi handle, so it can be deleted here, and the job must
        // not keep a pointer to it.
        job->easy_handle = nullptr;
        delete easy;
        return ZubError(1001, "in ZPFSCUrlFileSystemPlugin::service_job");
    }
    // The counter and the running list change together; on_transfer_done takes both back.
    ++running;
    site.running_jobs.AddTail(job);
    return 0;
}

// Sets what depends on the site and not on the job. It runs before compose_request, and for pooled
// handles too, so an option left out here falls back to libcurl's default.
int ZPFSCUrlFileSystemPlugin::setup_easy_handle(const SRemoteSiteDefinition& definition,
                                                curlpp::Easy& easy)
{
    CURL* handle = easy.getHandle();
    // Keeps libcurl from using signals for its time-outs, which a program with several threads
    // needs.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    // libcurl calls the debug function only in verbose mode. This is on even when nothing is
    // logged, because inspect_debug_text reads the lines as well; log_transfer_text decides what
    // is shown.
    curl_easy_setopt(handle, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(handle, CURLOPT_DEBUGFUNCTION, &debug_lines);
    curl_easy_setopt(handle, CURLOPT_DEBUGDATA, static_cast<void*>(this));
    const bool ftp = definition.protocol == ezpcurl_ftp;
    if (definition.protocol == ezpcurl_http)
        setup_http_handle(easy);
    if (definition.protocol == ezpcurl_sftp)
        (void)setup_ssh_handle(definition, easy);
    if (ftp)
    {
        curl_easy_setopt(handle, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_SINGLECWD));
        // Active mode: the server connects to a port of this machine's address.
        if (!definition.passive_mode)
            curl_easy_setopt(handle, CURLOPT_FTPPORT, "-");
    }
    if (definition.security != ezpcurl_security_none || definition.explicit_auth)
    {
        // Without a bundle in the resources folder, libcurl's store (the system's) applies.
        ZPApp* app = application();
        const wxString resources = app ? app->get_resources_dir() : wxString();
        if (!resources.empty())
        {
            const wxString bundle = wxFileName(resources, "ca-bundle.crt").GetFullPath();
            if (wxFileName::FileExists(bundle))
                curl_easy_setopt(handle, CURLOPT_CAINFO, bundle.utf8_str().data());
        }
        // The two checks are separate: the first tests the certificate's chain, the second whether
        // it was issued for this host, for which libcurl wants the value 2 and not 1.
        curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, definition.ssl_verify_peer ? 1L : 0L);
        curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, definition.ssl_verify_host ? 2L : 0L);
        if (ftp)
        {
            // Control and data connections must both use TLS; if the server refuses it, the
            // transfer fails instead of going on in plain text.
            curl_easy_setopt(handle, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
            if (definition.explicit_auth)
                curl_easy_setopt(handle, CURLOPT_FTPSSLAUTH, long(CURLFTPAUTH_TLS));
        }
    }
    // A server that stops sending ends the transfer, which then goes through the
    // reconnection policy; the connection time-out is libcurl's.
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // curl's own receive buffer: SFTP reads and local writes in larger pieces.
    curl_easy_setopt(handle, CURLOPT_BUFFERSIZE, 100L * 1024);
    // Together with the limit of 1 byte per second, a transfer that stays below that speed for
    // this long ends with CURLE_OPERATION_TIMEDOUT. With the initial value that takes 120 seconds,
    // and handle_transfer_failure then calls reconnect.
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, stall_seconds.load());
    NQUri* proxy = nullptr;
    if (m_options->choose_proxy(definition, proxy) && proxy)
    {
        // Web requests keep libcurl's default way through a proxy; for the other schemes the
        // option decides whether the proxy is asked for a tunnel.
        if (definition.protocol != ezpcurl_http)
            curl_easy_setopt(handle, CURLOPT_HTTPPROXYTUNNEL, m_options->http_tunnel ? 1L : 0L);
        // The proxy's own user information travels with its address.
        const std::string address = bytes_of(proxy->text(false));
        curl_easy_setopt(handle, CURLOPT_PROXY, address.c_str());
    }
    else
        curl_easy_setopt(handle, CURLOPT_PROXY, "");
    ZubError::clear_thread_description();
    // An empty result leaves the option unset, so no login is offered. libcurl copies the text,
    // and the local string may go.
    const std::string credentials = make_user_password(definition);
    if (!credentials.empty())
        curl_easy_setopt(handle, CURLOPT_USERPWD, credentials.c_str());
    return 0;
}

// Builds the name and password, with a colon between them, that CURLOPT_USERPWD takes.
std::string ZPFSCUrlFileSystemPlugin::make_user_password(const SRemoteSiteDefinition& definition) const
{
    switch (definition.authentication_kind)
    {
    case ezpcurl_auth_anonymous:
    {
        if (definition.protocol == ezpcurl_sftp)
            return "anonymous:";
        // Anonymous access to a web site means sending no credentials.
        if (definition.protocol != ezpcurl_ftp)
            return std::string();
        const std::string email = bytes_of(m_options->anonymous_email);
        // The e-mail address serves as the password of an anonymous FTP login. Escaping turns its
        // '@' into %40; the escaped text belongs to libcurl and is released with curl_free.
        char* escaped = curl_easy_escape(nullptr, email.data(), int(email.size()));
        std::string out = "anonymous:" + std::string(escaped ? escaped : "");
        curl_free(escaped);
        return out;
    }
    case ezpcurl_auth_password:
        return bytes_of(definition.user_info());
    default:
        // Key and agent logins need the user name alone; the colon after it stands for an empty
        // password.
        return bytes_of(definition.user()) + ":";
    }
}

// Builds the address from the site and the job's path, then lets the method for the job's kind and
// scheme set the rest. File transfers share one method across the schemes, while other kinds go to
// the scheme's own.
int ZPFSCUrlFileSystemPlugin::compose_request(Job& job, const SRemoteSiteDefinition& definition,
                                              curlpp::Easy& easy)
{
    CURL* handle = easy.getHandle();
    // Set before anything else, as the callbacks and on_transfer_done find the job through this
    // pointer. The job must therefore outlive the transfer; the running list holds it meanwhile.
    curl_easy_setopt(handle, CURLOPT_PRIVATE, &job);
    auto* remote = dynamic_cast<ZPFSCUrlUrl*>(job.url.pointer());
    if (!remote)
        return ZubError(1003, "ZPFSCUrlFileSystem: job without remote URL");
    // Credentials travel only through CURLOPT_USERPWD; the path is escaped so that "#",
    // "?", "%" and blanks of a name reach the server as part of that name.
    NQUri address_uri = definition;
    address_uri.clear_user_info();
    address_uri.clear_path_query_fragment();
    address_uri.set_path(zp_escape_remote_path(remote->path_text()));
    address_uri.set_query(remote->query());
    std::string address = bytes_of(address_uri.text(false));
    int code = 0;
    switch (job.kind)
    {
    case job_download:
    case job_upload:
        code = compose_file_transfer(job, definition, easy, address);
        break;
    case job_copy:
        // No scheme copies on the server; a plain transfer would write to standard output.
        return ZubError(1091);
    default:
        if (definition.protocol == ezpcurl_http)
            code = compose_http_request(job, easy);
        else if (definition.protocol == ezpcurl_sftp)
            code = compose_sftp_request(job, easy, address);
        else if (definition.protocol != ezpcurl_ftp)
            return ZubError(1091);
        else
            code = compose_ftp_request(job, easy, address);
        break;
    }
    // The address is handed over last because the methods above may have changed it, for instance
    // to the hidden name of an upload or to the parent folder.
    if (code >= 1000)
        return code;
    job.address = address;
    curl_easy_setopt(handle, CURLOPT_URL, job.address.c_str());
    return 0;
}

int ZPFSCUrlFileSystemPlugin::compose_file_transfer(Job& job, const SRemoteSiteDefinition& definition,
                                                    curlpp::Easy& easy, std::string& address)
{
    CURL* handle = easy.getHandle();
    const bool upload = job.kind == job_upload;
    // FTP and SFTP can go on from an offset; web transfers start anew each time.
    const bool resumable = definition.protocol == ezpcurl_ftp || definition.protocol == ezpcurl_sftp;
    curl_easy_setopt(handle, CURLOPT_UPLOAD, upload ? 1L : 0L);
    bool reopen = true;
    // A stream and its handler exist here only if an earlier attempt of this job left them; a
    // first attempt goes straight to opening the file.
    if (resumable && job.resume_allowed && job.file_handler && job.local_stream)
    {
        ZPFSCUrlFileSystem& site = *job.site;
        // The stream goes back to its start because libcurl passes over the part the server has by
        // reading it through the callback. If 600 of 1000 bytes arrived, it reads and drops 600
        // and sends the last 400.
        if (upload && site.feature_usable(ZPFSCUrlFileSystem::feature_resume_upload)
            && job.local_stream->Seek(0, CFileSeekFromStart) < 1000)
        {
            // libcurl asks the server how much is there and continues after it.
            curl_easy_setopt(handle, CURLOPT_RESUME_FROM_LARGE, curl_off_t(-1));
            reopen = false;
        }
        else if (!upload && site.feature_usable(ZPFSCUrlFileSystem::feature_rest_download))
        {
            // The position of the local stream is the number of bytes already written: at 4096 the
            // server is asked to continue from offset 4096. At zero the open stream is simply used
            // again without an offset.
            std::uint64_t position = 0;
            if (job.local_stream->Tell(position) < 1000)
            {
                if (position != 0)
                    curl_easy_setopt(handle, CURLOPT_RESUME_FROM_LARGE, curl_off_t(position));
                reopen = false;
            }
        }
    }
    if (reopen)
    {
        // The handler points to the stream without owning it, so it goes before the stream is
        // deleted.
        job.file_handler = ZubSmartPtr<FileHandler>();
        delete job.local_stream;
        job.local_stream = nullptr;
        auto* file = new (std::nothrow) CZUBFile(job.local_file);
        if (!file)
            return ZubError(1024);
        // A download writes the local stream's temporary copy anew; an upload reads it.
        const int code = file->Open(upload ? kRead | kOpenExisting : kWrite | kCreateAlways);
        if (code >= 1000)
        {
            delete file;
            return code;
        }
        // From here the job owns the stream, across retries, until complete_transfer closes it or
        // a reopening replaces it.
        job.local_stream = file;
        job.file_handler = new FileHandler(file, upload, job.progress);
    }
    if (upload && definition.protocol == ezpcurl_sftp)
    {
        // As over FTP, the bytes go to a hidden name first; SFTP's rename refuses an
        // existing target, which is removed first (a missing one is no failure).
        const std::string name = bytes_of(job.url->get_path().GetName(true));
        // The name is made once and kept over retries. A resumed upload depends on that: libcurl
        // asks for the size of the hidden file, and a new name would find nothing there.
        if (job.upload_temporary_name.get_length() == 0)
            job.upload_temporary_name = text_of(temporary_name_for(name));
        ZPUrlPtr parent, hidden;
        if (IZPDCVFSUrl::get_parent_url(*job.url, parent) >= 1000 || !parent
            || job.site->append_path(*parent, job.upload_temporary_name, hidden) >= 1000)
            return ZubError(1003, "in ZPFSCUrlFileSystemPlugin: no hidden upload name");
        const auto* target_url = dynamic_cast<const ZPFSCUrlUrl*>(job.url.pointer());
        const auto* hidden_url = dynamic_cast<const ZPFSCUrlUrl*>(hidden.pointer());
        if (!target_url || !hidden_url)
            return ZubError(1003, "in ZPFSCUrlFileSystemPlugin: upload without remote URL");
        // The quoted commands take full paths, so both names are built from their URLs and quoted,
        // then tested in the form in which they are sent.
        const std::string target = bytes_of(zp_quote_sftp_path(target_url->path_text()));
        const std::string temporary = bytes_of(zp_quote_sftp_path(hidden_url->path_text()));
        if (!safe_in_command(target) || !safe_in_command(temporary))
            return ZubError(1023, "in ZPFSCUrlFileSystemPlugin: name not usable in a command");
        // The last part of the address is replaced: /dir/a.txt becomes /dir/ followed by the
        // escaped hidden name.
        address.erase(address.rfind('/') + 1);
        address += bytes_of(NQUri::escape(job.upload_temporary_name, true, true, true));
        // libcurl runs these once the upload has succeeded, so a broken upload leaves the target
        // as it was. Without the asterisk, a target that does not exist would fail the upload.
        curl_slist* commands = curl_slist_append(nullptr, ("*rm " + target).c_str());
        commands = curl_slist_append(commands, ("rename " + temporary + " " + target).c_str());
        // The list is not copied by libcurl; it has to live until the handle is out of the multi
        // handle, and release_handle frees it.
        job.commands = commands;
        curl_easy_setopt(handle, CURLOPT_POSTQUOTE, commands);
    }
    if (upload && definition.protocol == ezpcurl_ftp)
    {
        // The server empties the target at the first byte: the bytes go to a hidden name
        // beside it, renamed over the target once they are all there.
        const std::string name = bytes_of(job.url->get_path().GetName(true));
        if (job.upload_temporary_name.get_length() == 0)
            job.upload_temporary_name = text_of(temporary_name_for(name));
        const std::string hidden = bytes_of(job.upload_temporary_name);
        // RNFR and RNTO take the rest of their line as the name, so no quoting is needed, but a
        // line break or an empty name must be refused.
        if (!safe_in_command(name) || !safe_in_command(hidden))
            return ZubError(1023, "in ZPFSCUrlFileSystemPlugin: name not usable in an FTP command");
        address.erase(address.rfind('/') + 1);
        address += bytes_of(NQUri::escape(text_of(hidden), true, true, true));
        // Bare names are enough: with CURLFTPMETHOD_SINGLECWD, set in setup_easy_handle, libcurl
        // has changed into the target's folder before it transfers.
        curl_slist* commands = curl_slist_append(nullptr, ("RNFR " + hidden).c_str());
        commands = curl_slist_append(commands, ("RNTO " + name).c_str());
        job.commands = commands;
        curl_easy_setopt(handle, CURLOPT_POSTQUOTE, commands);
    }
    if (!upload && definition.protocol == ezpcurl_http)
    {
        // Web downloads pass the job itself, so that the callback can test the answer's code
        // before a byte reaches the file.
        curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &web_data_callback);
        curl_easy_setopt(handle, CURLOPT_WRITEDATA, static_cast<void*>(&job));
        return 0;
    }
    curl_easy_setopt(handle, upload ? CURLOPT_READFUNCTION : CURLOPT_WRITEFUNCTION, &data_callback);
    curl_easy_setopt(handle, upload ? CURLOPT_READDATA : CURLOPT_WRITEDATA, job.file_handler.pointer());
    return 0;
}

// ---- Completion --------------------------------------------------------------------------

void ZPFSCUrlFileSystemPlugin::on_transfer_done(curlpp::Multi& multi, curlpp::Easy* easy,
                                                int curl_code, int& running)
{
    // A handle without a job cannot be assigned to a site's pool, so it is taken out and put on
    // the list for destruction.
    Job* found = job_of_handle(easy);
    if (!found)
    {
        multi.remove(easy);
        --running;
        m_handles_to_destroy.AddTail(easy);
        return;
    }
    // Counted before the running list gives up its own reference, so that the job stays alive to
    // the end of this method.
    const ZubSmartPtr<Job> job(found);
    if (job->restart_requested)
        return; // the restart step takes it out
    ZPFSCUrlFileSystem& site = *job->site;
    // Remembered so that the end of the method can tell whether this transfer led to a
    // reconnection.
    const int reconnections = site.reconnection_count;
    long response_code = 0;
    curl_easy_getinfo(easy->getHandle(), CURLINFO_RESPONSE_CODE, &response_code);
    {
        // The site list's clean-up reads the running lists under the lock.
        ZubLocker locker(&m_queue.lock);
        (void)locker.lock(-1, 0);
        for (auto it = site.running_jobs.Begin(); it != site.running_jobs.End(); ++it)
            if (it->pointer() == job.pointer())
            {
                site.running_jobs.remove_node(it.node());
                break;
            }
    }
    // The handle must be out of the multi handle before release_handle resets it and puts it back
    // into the pool.
    multi.remove(easy);
    --running;
    // As at the start: whatever goes wrong while a transfer ends ends that job only.
    try
    {
        const bool http = site.definition_copy().protocol == ezpcurl_http;
        long connect_code = 0;
        curl_easy_getinfo(easy->getHandle(), CURLINFO_HTTP_CONNECTCODE, &connect_code);
        if (http && connect_code == 407)
            response_code = 407; // the proxy refused the tunnel
        // FAILONERROR covers codes from 400 up, so a 302 can arrive here as CURLE_OK, or as
        // CURLE_WRITE_ERROR when web_data_callback refused its page. A code of 0 means that no
        // answer came, and other libcurl errors, such as a time-out, keep their own code; both go
        // through the general branches below.
        if (http && response_code != 0 && (response_code < 200 || response_code > 299)
            && (curl_code == CURLE_OK || curl_code == CURLE_HTTP_RETURNED_ERROR
                || curl_code == CURLE_WRITE_ERROR))
        {
            // Only 2xx answers are content: a redirection or an error page is a failure.
            int code = curl_code;
            // A true result means that the job has been dealt with, by finishing it, suspending it
            // or handing it over again. Only when both decline is the failure reported.
            if (!handle_http_failure(job, code, response_code)
                && !handle_transfer_failure(job, code, response_code))
                complete_transfer(*job, zp_curl_failure(code, *job->url));
        }
        else if (curl_code == CURLE_OK && http && on_http_success(*job, *easy))
            job->site->keep_transcript = false;
        else if (curl_code == CURLE_OK)
            on_transfer_success(*job);
        else if (!handle_transfer_failure(job, curl_code, response_code))
            complete_transfer(*job, zp_curl_failure(curl_code, *job->url));
    }
    catch (const ZubError& error)
    {
        job->finish(ZubDescriptiveError(error));
    }
    catch (...)
    {
        job->finish(ZubDescriptiveError(1001, nullptr));
    }
    // A transfer that ended without asking for a reconnection shows that the server can be reached
    // again, so the count of losses starts over. While a wait is pending, the count stays.
    if (!site.reconnect_pending && site.reconnection_count == reconnections)
        site.reconnection_count = 0;
    // The pool of idle handles is changed under the queue's lock. This comes last because the
    // failure methods still read details from the job's handle.
    ZubLocker locker(&m_queue.lock);
    (void)locker.lock(-1, 0);
    release_handle(site, *job);
}

void ZPFSCUrlFileSystemPlugin::on_transfer_success(Job& job)
{
    job.site->keep_transcript = false;
    switch (job.kind)
    {
    case job_upload:
    {
        // The stream's position after the last read is the number of bytes sent, and so the new
        // size of the file. It is read now because complete_transfer deletes the stream.
        std::uint64_t position = 0;
        if (!job.local_stream || job.local_stream->Tell(position) >= 1000)
            position = 0;
        // The hidden name is now the target: only the target is news to the cache.
        job.upload_temporary_name = ZubDescStr();
        update_cached_item(job, false, false, double(position));
        complete_transfer(job, ZubDescriptiveError());
        break;
    }
    case job_download:
        complete_transfer(job, ZubDescriptiveError());
        break;
    default:
        // The scheme's method updates the cache and finishes the job; if it does not handle the
        // kind, the job ends here without an error.
        if (job.site->definition_copy().protocol == ezpcurl_sftp ? !on_sftp_success(job)
                                                                 : !on_ftp_success(job))
            job.finish(ZubDescriptiveError());
        break;
    }
}

// The last argument marks a folder as newly created, which holds only for a job that creates one
// and not for a query that found one.
void ZPFSCUrlFileSystemPlugin::update_cached_item(Job& job, bool deleted, bool folder, double size)
{
    update_cached_url(*job.site, *job.url, deleted, folder, size,
                      folder && job.kind == job_create_folder);
}

void ZPFSCUrlFileSystemPlugin::update_cached_url(ZPFSCUrlFileSystem& site, const IZPDCVFSUrl& url,
                                                 bool deleted, bool folder, double size,
                                                 bool created)
{
    Record record;
    record.path = url.get_path().GetName(true);
    // The flags tell the receiver which fields carry a value. A deleted item has just its path and
    // the deleted mark; a file of 2048 bytes also has the folder and size marks; a size of -1
    // leaves the size unmarked, so it is not taken for a real one.
    record.flags = Record::present_path | Record::present_deleted;
    record.deleted = deleted;
    if (!deleted)
    {
        record.flags |= Record::present_folder;
        record.is_folder = folder;
        if (!folder && size >= 0)
        {
            record.flags |= Record::present_size;
            record.size = size;
        }
    }
    ZPUrlPtr parent;
    // The change is reported to the item's parent folder; an item without one changes nothing in
    // the cache.
    if (IZPDCVFSUrl::get_parent_url(url, parent) < 1000 && parent)
        site.signal_system_event(*parent, true, record, true, created);
    ZubError::clear_thread_description();
}

// The end of a file transfer, successful or not: the stream is closed, an unfinished upload is
// cleaned up and the job is finished last. It also serves jobs without a stream.
void ZPFSCUrlFileSystemPlugin::complete_transfer(Job& job, const ZubDescriptiveError& outcome)
{
    ZubDescriptiveError result = outcome;
    job.file_handler = ZubSmartPtr<FileHandler>();
    if (job.local_stream)
    {
        // Data may reach the disk only on closing, so a failed close turns a success into a
        // failure. An earlier failure is kept, as it is the cause.
        const int closed = job.local_stream->Close();
        if (result.code() < 1000 && closed >= 1000)
            result = ZubDescriptiveError(ZubError(closed));
        delete job.local_stream;
        job.local_stream = nullptr;
    }
    if (job.upload_temporary_name.get_length() != 0 && job.site)
    {
        // At best effort: the hidden name of a failed upload goes; nobody waits for that.
        ZPUrlPtr parent, hidden;
        if (IZPDCVFSUrl::get_parent_url(*job.url, parent) < 1000 && parent
            && job.site->append_path(*parent, job.upload_temporary_name, hidden) < 1000)
        {
            // The removal is a job of its own, queued like others. Marked as best effort, it gets
            // no retries, reconnections or questions for a password from handle_transfer_failure.
            ZubSmartPtr<Job> removal = job.site->make_job(job_remove_file, *hidden, nullptr);
            removal->best_effort = true;
            hand_over_again(removal, false);
        }
        ZubError::clear_thread_description();
        job.upload_temporary_name = ZubDescStr();
    }
    job.finish(result);
}

// ---- Failures ----------------------------------------------------------------------------

bool ZPFSCUrlFileSystemPlugin::retry(const ZubSmartPtr<Job>& job, long response_code)
{
    // The FTP answer 550 refuses the file or action itself, and another attempt would get the same
    // answer; false lets the caller report the failure.
    if (response_code == 550)
        return false;
    hand_over_again(job, false);
    return true;
}

bool ZPFSCUrlFileSystemPlugin::reconnect(const ZubSmartPtr<Job>& job)
{
    ZPFSCUrlFileSystem& site = *job->site;
    const std::int32_t after = m_options->automatic_reconnection_after;
    // A negative delay switches reconnection off. The count is left alone here, so
    // on_transfer_done sets it back to zero unless a wait is pending, and a later job gets its
    // full number of attempts.
    if (after < 0 || site.reconnection_count >= m_options->max_reconnection_count)
    {
        complete_transfer(*job, ZubDescriptiveError(1060, zub_translate("The connection with the server was lost")));
        return true;
    }
    // Several jobs may lose their connections together. While a wait is pending, the others are
    // just queued again, so one outage is not counted once per job.
    if (!site.reconnect_pending)
    {
        // The first reconnection is immediate, the later ones wait.
        if (site.reconnection_count > 0)
        {
            site.reconnect_pending = true;
            // Dates count in days, so the delay in seconds is divided by 86400: 30 seconds add
            // about 0.00035. With the count at 0 the job goes back at once and the count becomes
            // 1; the next loss sets the wait and makes it 2.
            site.reconnect_at = ZubDate::now() + double(after) / 86400.0;
        }
        ++site.reconnection_count;
    }
    hand_over_again(job, false);
    return true;
}

// Decides between trying again, suspending the job and giving up. True means that the job has been
// taken care of; false leaves it to the caller to report the failure.
bool ZPFSCUrlFileSystemPlugin::handle_transfer_failure(const ZubSmartPtr<Job>& job, int curl_code,
                                                       long response_code)
{
    // Nobody waits for a best-effort job, so it fails at the first error.
    if (job->best_effort)
        return false;
    ZPFSCUrlFileSystem& site = *job->site;
    bool handled = false;
    if (site.definition_copy().protocol == ezpcurl_sftp && handle_sftp_failure(job, curl_code))
        return true;
    // A true result means that the FTP method has decided the case, and its decision is in the
    // last argument; otherwise the general rules below apply.
    if (handle_ftp_failure(job, curl_code, response_code, handled))
        return handled;
    // Tested before the reconnection below, which takes the same codes: a proxy that wants
    // credentials would refuse each new attempt in the same way.
    switch (curl_code)
    {
    case CURLE_FTP_WEIRD_PASV_REPLY:
    case CURLE_PARTIAL_FILE:
    case CURLE_UPLOAD_FAILED:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    {
        long connect_code = 0;
        if (job->easy_handle)
            curl_easy_getinfo(job->easy_handle->getHandle(), CURLINFO_HTTP_CONNECTCODE, &connect_code);
        if (connect_code == 407)
        {
            // The proxy refused the tunnel: its credentials are asked for.
            ZubSmartPtr<ZubError::Description, 0> detail(new ZubError::Description());
            detail->message = zub_translate("The proxy asks for credentials");
            detail->sub_code = 100;
            job->suspend(ZubDescriptiveError(1095, detail));
            return true;
        }
        break;
    }
    default:
        break;
    }
    switch (curl_code)
    {
    case CURLE_FTP_WEIRD_PASV_REPLY:
    case CURLE_PARTIAL_FILE:
    case CURLE_UPLOAD_FAILED:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_OPERATION_TIMEDOUT: // a stalled server
        return reconnect(job);
    case CURLE_FTP_COULDNT_USE_REST:
        // With the feature marked as unusable, compose_file_transfer opens the local file anew on
        // the next attempt and asks for no offset.
        site.feature_unsupported(ZPFSCUrlFileSystem::feature_rest_download);
        return retry(job, response_code);
    case CURLE_BAD_DOWNLOAD_RESUME:
        // The offset was refused for this file, so just this job starts again from the beginning;
        // the site's other downloads may still resume.
        job->resume_allowed = false;
        return retry(job, response_code);
    case CURLE_LOGIN_DENIED:
    {
        // A refused login may mean wrong credentials or too many connections. The steps below free
        // what connections they can and try again; the user is asked only when there was nothing
        // to free.
        job->resume_allowed = false;
        const ZubDescStr server = site.definition_copy().server();
        int deleted = 0;
        {
            ZubLocker locker(&m_queue.lock);
            (void)locker.lock(-1, 0);
            for (auto it = m_queue.sites.Begin(); it != m_queue.sites.End(); ++it)
            {
                ZPFSCUrlFileSystem& other = **it;
                // Other sites on the same server share its limit of logins, so their idle
                // connections are given up too. This site is left out, as its own are counted
                // below.
                if (&other == &site || other.definition_copy().server().compare(server, 0) != 0)
                    continue;
                deleted += other.drop_idle_handles();
                other.cache().drop_unwatched();
            }
        }
        // on_transfer_done has already taken this job off the running list, so the sum covers the
        // site's other connections. With two running and one idle, the limit becomes 3, the idle
        // one is closed and the job tries again.
        const int connections = site.idle_handles.Count() + site.running_jobs.Count();
        if (connections > 0)
        {
            // The server takes fewer logins at once than the site tried.
            site.connection_limit = connections;
            site.drop_idle_handles();
        }
        else if (deleted == 0)
        {
            job->suspend(ZubDescriptiveError(1095, zub_translate("Authentication failed")));
            return true;
        }
        return retry(job, response_code);
    }
    default:
        return false;
    }
}

// Detaches the handle from a job that has ended or will run again. on_transfer_done calls it with
// the queue's lock held and after removing the handle from the multi handle.
void ZPFSCUrlFileSystemPlugin::release_handle(ZPFSCUrlFileSystem& site, Job& job)
{
    curlpp::Easy* easy = job.easy_handle;
    job.easy_handle = nullptr;
    // Freed here and not earlier, because libcurl uses the list up to the end of the transfer.
    // Freeing an empty list does nothing.
    curl_slist_free_all(job.commands);
    job.commands = nullptr;
    job.list_handler = ZubSmartPtr<ListHandler>();
    if (!easy)
        return;
    // Done while the handle is still this job's, before it can serve another one from the pool.
    forget_data_port(site, easy);
    // Every option back to its default, private data included; open connections stay.
    easy->reset();
    const SRemoteSiteDefinition definition = site.definition_copy();
    // FTP and SFTP handles go back to the site for its next job; web handles are put on the list
    // for destruction, since their connections are not used again.
    if (definition.protocol == ezpcurl_ftp || definition.protocol == ezpcurl_sftp)
        site.idle_handles.AddTail(easy);
    else
        m_handles_to_destroy.AddTail(easy);
}
