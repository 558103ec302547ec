// SFTP sites: logins by password, private key or key agent; the server key checked by its
// MD5 fingerprint or, without one, against a known-hosts file (never accepted unchecked);
// listings, item queries through the parent's listing, folders, removals and renames by
// quoted commands.
#include "Zub/zublib/core/ZubMD5.h"
#include "Zub/zublib/core/ZubTranslate.h"
#include "pallwick/common/src/remote/ZPFSCUrlFileSystem.h"
#include "pallwick/common/transfers/ZPFSCUrlTransferText.h"

#include <curl/curl.h>
#include <curlpp/Easy.hpp>

#include <cstdlib>
#include <string>
#include <vector>

using Job = ZPFSCUrlFileSystemPlugin::Job;
using zp_transfer::bytes_of;
using zp_transfer::text_of;

namespace
{
// Reads back the pointer that compose_request stored with CURLOPT_PRIVATE; it is null when the
// handle carries no job, so callers test it.
Job* job_of(CURL* handle)
{
    char* job = nullptr;
    curl_easy_getinfo(handle, CURLINFO_PRIVATE, &job);
    return reinterpret_cast<Job*>(job);
}

// Writes the digest as lower-case hex, high half of a byte first: 0xAF gives 'a' (175 >> 4 is 10)
// and then 'f' (175 & 15 is 15). The 16 bytes make 32 digits.
std::string hex_md5(const unsigned char* bytes, std::size_t size)
{
    ZubMD5Context context;
    md5_init(context, 0);
    md5_update(context, bytes, size);
    md5_final(context);
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (std::uint8_t byte : context.digest)
    {
        out += digits[byte >> 4];
        out += digits[byte & 15];
    }
    return out;
}

// The known-hosts check: only a key the file lists for the host passes. The fingerprint is
// kept for the message of a refusal.
int known_host_check(CURL* handle, const curl_khkey*, const curl_khkey* found, curl_khmatch match,
                     void*)
{
    // libcurl passes a length of zero when the key is base64 text instead of raw bytes; no
    // fingerprint is taken then, and a refusal is reported without one.
    if (Job* job = job_of(handle); job && found && found->key)
    {
        if (found->len > 0)
            job->server_key_md5 =
                hex_md5(reinterpret_cast<const unsigned char*>(found->key), found->len);
    }
    // A key that differs from the listed one and a host that is not listed are both refused.
    // libcurl then ends the transfer with CURLE_PEER_FAILED_VERIFICATION, which
    // handle_sftp_failure turns into the message with the fingerprint.
    return match == CURLKHMATCH_OK ? CURLKHSTAT_FINE : CURLKHSTAT_REJECT;
}

bool hex_digits_32(const std::string& text)
{
    if (text.size() != 32)
        return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
            return false;
    return true;
}

// Empty when HOME is unset or empty; setup_ssh_handle then falls back to a path that lists no
// host.
std::string home_known_hosts()
{
    const char* home = std::getenv("HOME");
    return home && *home ? std::string(home) + "/.ssh/known_hosts" : std::string();
}
} // namespace

// Quotes a path for libcurl's SFTP commands, which split their arguments at blanks. A path without
// blanks comes back unchanged; /a "b".txt becomes "/a \"b\".txt", with quotes and backslashes
// escaped inside the outer quotes.
ZubDescStr zp_quote_sftp_path(const ZubDescStr& path)
{
    const std::string bytes = bytes_of(path);
    if (bytes.find_first_of(" \t\r\n") == std::string::npos)
        return path;
    std::string out = "\"";
    for (char c : bytes)
    {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    out += '"';
    return text_of(out);
}

int ZPFSCUrlFileSystemPlugin::setup_ssh_handle(const SRemoteSiteDefinition& definition,
                                               curlpp::Easy& easy)
{
    CURL* handle = easy.getHandle();
    switch (definition.authentication_kind)
    {
    case ezpcurl_auth_private_key:
    {
        // The site's own key file wins over the one in the program's options. libcurl copies
        // string options, so these local texts may end with the block.
        std::string key = bytes_of(definition.private_key_file_path);
        if (key.empty())
            key = bytes_of(m_options->ssh_private_key_path);
        curl_easy_setopt(handle, CURLOPT_SSH_PUBLIC_KEYFILE, "");
        if (!key.empty())
            curl_easy_setopt(handle, CURLOPT_SSH_PRIVATE_KEYFILE, key.c_str());
        const std::string passphrase = bytes_of(definition.private_key_passphrase);
        curl_easy_setopt(handle, CURLOPT_KEYPASSWD, passphrase.c_str());
        curl_easy_setopt(handle, CURLOPT_SSH_AUTH_TYPES, long(CURLSSH_AUTH_PUBLICKEY));
        break;
    }
    case ezpcurl_auth_agent:
        curl_easy_setopt(handle, CURLOPT_SSH_AUTH_TYPES, long(CURLSSH_AUTH_AGENT));
        break;
    default:
        curl_easy_setopt(handle, CURLOPT_SSH_AUTH_TYPES,
                         long(CURLSSH_AUTH_PASSWORD | CURLSSH_AUTH_KEYBOARD));
        break;
    }
    // libcurl would hand a connection of another site, whose key was checked otherwise or
    // not at all, to this one: every SFTP transfer checks the server anew.
    curl_easy_setopt(handle, CURLOPT_FRESH_CONNECT, 1L);
    std::string known_hosts = bytes_of(m_options->ssh_known_hosts_path);
    const std::string md5 = bytes_of(definition.ssh_server_pubkey_md5);
    // A fingerprint of the site is compared by libcurl itself. Without one, the known-hosts file
    // of the options is used, and if none is set there, the one in the home folder.
    if (definition.ssh_verify_server_pubkey_md5)
    {
        if (!md5.empty())
        {
            // libcurl would skip a value that is not 32 characters long: zeros match no key.
            const std::string checked = hex_digits_32(md5) ? md5 : std::string(32, '0');
            curl_easy_setopt(handle, CURLOPT_SSH_HOST_PUBLIC_KEY_MD5, checked.c_str());
        }
        else if (known_hosts.empty())
            known_hosts = home_known_hosts();
        if (md5.empty() && known_hosts.empty())
            known_hosts = "/nonexistent/known_hosts"; // no file: nothing is accepted
    }
    if (!known_hosts.empty())
    {
        curl_easy_setopt(handle, CURLOPT_SSH_KNOWNHOSTS, known_hosts.c_str());
        // libcurl asks this callback once it has looked the key up in the file, and its answer
        // decides whether the connection goes on.
        curl_easy_setopt(handle, CURLOPT_SSH_KEYFUNCTION, &known_host_check);
        curl_easy_setopt(handle, CURLOPT_SSH_KEYDATA, static_cast<void*>(this));
    }
    return 0;
}

// Turns a job into either a folder listing or a list of quoted commands. The address is changed in
// place, and compose_request hands it to libcurl after this returns.
int ZPFSCUrlFileSystemPlugin::compose_sftp_request(Job& job, curlpp::Easy& easy, std::string& address)
{
    CURL* handle = easy.getHandle();
    const auto quoted = [](const IZPDCVFSUrl& url)
    {
        const auto* remote = dynamic_cast<const ZPFSCUrlUrl*>(&url);
        return remote ? bytes_of(zp_quote_sftp_path(remote->path_text())) : std::string();
    };
    // Sends commands without transferring a file: NOBODY suppresses the transfer and QUOTE runs
    // the lines in order. Lines are tested complete, with their paths already quoted.
    const auto commands = [&](const std::vector<std::string>& lines) -> int
    {
        curl_slist* list = nullptr;
        for (const std::string& line : lines)
        {
            if (!zp_transfer::safe_in_command(line))
                return ZubError(1023, "in ZPFSCUrlFileSystemPlugin: path not usable in a command");
            list = curl_slist_append(list, line.c_str());
        }
        // A list left from an earlier attempt is freed first. libcurl keeps the pointer and does
        // not copy the list, so the job owns it until release_handle frees it.
        curl_slist_free_all(job.commands);
        job.commands = list;
        curl_easy_setopt(handle, CURLOPT_NOBODY, 1L);
        curl_easy_setopt(handle, CURLOPT_QUOTE, list);
        // The address must name a folder, not the item the command works on: a path /pub/a.txt is
        // cut to /pub/.
        address.erase(address.rfind('/') + 1);
        return 0;
    };
    switch (job.kind)
    {
    case job_list_folder:
        return compose_listing(job, easy, job.url, false, address);
    case job_query_item:
    {
        // The parent's listing says what the item is.
        ZPUrlPtr parent;
        const int code = IZPDCVFSUrl::get_parent_url(*job.url, parent);
        if (code >= 1000 || !parent)
            return code >= 1000 ? code : int(ZubError(1003, "query item without parent"));
        // The address follows the parent, as the listing to fetch is the parent's and not the
        // item's.
        address.erase(address.rfind('/') + 1);
        return compose_listing(job, easy, parent, false, address);
    }
    case job_create_folder:
        return commands({"mkdir " + quoted(*job.url)});
    case job_remove_folder:
        return commands({"rmdir " + quoted(*job.url)});
    case job_remove_file:
        return commands({"rm " + quoted(*job.url)});
    case job_move:
        if (!job.source_url)
            return ZubError(1003, "move without source");
        // The asterisk tells libcurl to go on when that command fails, so a missing target does
        // not stop the rename.
        if (job.overwrite)
            return commands({"*rm " + quoted(*job.url),
                             "rename " + quoted(*job.source_url) + " " + quoted(*job.url)});
        return commands({"rename " + quoted(*job.source_url) + " " + quoted(*job.url)});
    default:
        return ZubError(1091);
    }
}

// Brings the cache up to date and finishes the job. False means the kind is not handled here, and
// on_transfer_success then finishes the job itself.
bool ZPFSCUrlFileSystemPlugin::on_sftp_success(Job& job)
{
    switch (job.kind)
    {
    case job_list_folder:
        job.finish(merge_listing(job, true));
        return true;
    case job_query_item:
    {
        const ZubDescriptiveError merged = merge_listing(job, false);
        if (merged.code() >= 1000)
        {
            job.finish(merged);
            return true;
        }
        // The merged listing has just filled the cache, so the item is looked up there. A failed
        // look-up or a record without flags means that the parent does not hold it, which still
        // ends the query as a success.
        IZPDCFileSystemItem::SFileMetaData record;
        const int code = job.site->cache().get_metadata(job.url, record);
        ZubError::clear_thread_description();
        // What the parent's listing does not hold is not there.
        if (code >= 1000 || record.flags == 0)
            update_cached_item(job, true, false, -1.0);
        job.finish(ZubDescriptiveError());
        return true;
    }
    case job_create_folder:
        update_cached_item(job, false, true, -1.0);
        break;
    case job_remove_folder:
    case job_remove_file:
        update_cached_item(job, true, false, -1.0);
        break;
    case job_move:
        // A move is two changes to the cache: the source is gone and the target exists. The size
        // of -1 leaves the target's size unmarked.
        update_cached_url(*job.site, *job.source_url, true, false, -1.0, false);
        update_cached_url(*job.site, *job.url, false, false, -1.0, false);
        break;
    default:
        return false;
    }
    job.finish(ZubDescriptiveError());
    return true;
}

// Takes the failures that have a meaning of their own over SFTP; false passes the code on to the
// general policy in handle_transfer_failure.
bool ZPFSCUrlFileSystemPlugin::handle_sftp_failure(const ZubSmartPtr<Job>& job, int curl_code)
{
    if (curl_code == CURLE_REMOTE_FILE_NOT_FOUND && job->kind == job_query_item)
    {
        // No parent folder: no item.
        update_cached_item(*job, true, false, -1.0);
        job->finish(ZubDescriptiveError());
        return true;
    }
    // The fingerprint is there only if known_host_check saw a raw key during this attempt, as
    // service_job clears it at each start. A mismatch with the site's own MD5 value does not run
    // that callback and gets the general message.
    if (curl_code == CURLE_PEER_FAILED_VERIFICATION && !job->server_key_md5.empty())
    {
        const char* text = curl_easy_strerror(CURLcode(curl_code));
        complete_transfer(*job, ZubDescriptiveError(ZubError(
                                    1001, zub_translate("$1 ($0); the server key's MD5 fingerprint is $2"),
                                    job->url->get_editable_path(),
                                    ZubDescStr(text, ZUB_STR_END, ZubEnc::us_ascii),
                                    text_of(job->server_key_md5))));
        return true;
    }
    return false;
}
