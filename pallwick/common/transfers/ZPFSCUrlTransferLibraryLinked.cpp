// The transfer library's services over the linked libcurl: what the program's remote module
// hands the plug-in, and what tests install.
#include "pallwick/common/src/remote/ZPFSCUrlTransferLibrary.h"

#include "pallwick/common/src/remote/ZPFSCUrlFileSystemPlugin.h"

#include <curl/curl.h>
#include <curlpp/Easy.hpp>
#include <curlpp/Exception.hpp>
#include <curlpp/cURLpp.hpp>

namespace
{
// Turns curlpp's exception into a plain false, since the caller reaches this through a function
// pointer and gets the outcome as a value.
bool initialize()
{
    try
    {
        curlpp::initialize(CURL_GLOBAL_ALL);
        return true;
    }
    catch (const curlpp::RuntimeError&)
    {
        return false;
    }
}

void terminate()
{
    curlpp::terminate();
}

void delete_handle(curlpp::Easy* handle)
{
    delete handle;
}

void free_commands(curl_slist* commands)
{
    curl_slist_free_all(commands);
}

} // namespace

// Gives the library table a static function for the plug-in's loop. The cast is unchecked: the
// thread passed in must be a WorkingThread.
struct ZPFSCUrlTransferEngine
{
    static std::int32_t serve_jobs(ZPFSCUrlFileSystemPlugin& plugin, ZubThreadHelper& thread)
    {
        return plugin.run_loop(static_cast<ZPFSCUrlFileSystemPlugin::WorkingThread&>(thread));
    }
};

namespace
{
// The entries are matched by position, so their order must follow the fields of
// SZPTransferLibrary.
const SZPTransferLibrary linked = {&initialize, &terminate, &ZPFSCUrlTransferEngine::serve_jobs, &delete_handle,
                                   &free_commands};
} // namespace

// The table has static lifetime; callers must not free it.
const SZPTransferLibrary* fnLinkedTransferLibrary()
{
    return &linked;
}
