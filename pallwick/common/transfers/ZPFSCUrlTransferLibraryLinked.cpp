// The transfer library's services over the linked libcurl: what the program's remote module
// hands the plug-in, and what tests install.
#include "pallwick/common/src/remote/ZPFSCUrlTransferLibrary.h"

#include <curlpp/Exception.hpp>
#include <curlpp/cURLpp.hpp>

namespace
{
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

const SZPTransferLibrary linked = {&initialize, &terminate};
} // namespace

const SZPTransferLibrary* fnLinkedTransferLibrary()
{
    return &linked;
}
