// HTTP and HTTPS sites: whole files only. Every request opens its own connection; an
// answer outside 200 to 299 is a failure and never becomes a local copy; an item query is
// a HEAD request.
#include "Zub/zublib/core/ZubTranslate.h"
#include "pallwick/common/src/remote/ZPFSCUrlFileSystem.h"

#include <curl/curl.h>
#include <curlpp/Easy.hpp>

using Job = ZPFSCUrlFileSystemPlugin::Job;

namespace
{
bool success_answer(long response_code)
{
    return response_code >= 200 && response_code <= 299;
}
} // namespace

void ZPFSCUrlFileSystemPlugin::setup_http_handle(curlpp::Easy& easy)
{
    CURL* handle = easy.getHandle();
    // Error pages are not content; redirections are not followed, and fail below.
    curl_easy_setopt(handle, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(handle, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(handle, CURLOPT_FORBID_REUSE, 1L);
}

int ZPFSCUrlFileSystemPlugin::compose_http_request(Job& job, curlpp::Easy& easy)
{
    if (job.kind != job_query_item)
        return ZubError(1091);
    curl_easy_setopt(easy.getHandle(), CURLOPT_NOBODY, 1L);
    return 0;
}

bool ZPFSCUrlFileSystemPlugin::on_http_success(Job& job, curlpp::Easy& easy)
{
    if (job.kind != job_query_item)
        return false;
    curl_off_t length = -1;
    if (curl_easy_getinfo(easy.getHandle(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK)
        length = -1;
    update_cached_item(job, false, false, length >= 0 ? double(length) : -1.0);
    job.finish(ZubDescriptiveError());
    return true;
}

bool ZPFSCUrlFileSystemPlugin::handle_http_failure(const ZubSmartPtr<Job>& job, int& curl_code,
                                                   long response_code)
{
    if (success_answer(response_code) || response_code == 0)
        return false;
    // A write stopped by the data callback on such an answer is that answer's failure.
    curl_code = CURLE_HTTP_RETURNED_ERROR;
    if (job->kind == job_query_item && (response_code == 404 || response_code == 410))
    {
        update_cached_item(*job, true, false, -1.0);
        job->finish(ZubDescriptiveError());
        return true;
    }
    if (response_code == 401)
    {
        curl_code = CURLE_LOGIN_DENIED; // the credentials path
        return false;
    }
    if (response_code == 407 && !job->best_effort)
    {
        ZubSmartPtr<ZubError::Description, 0> detail(new ZubError::Description());
        detail->message = zub_translate("The proxy asks for credentials");
        detail->sub_code = 100;
        job->suspend(ZubDescriptiveError(1095, detail));
        return true;
    }
    return false;
}
