// The transfer library's provider.
#include "pallwick/common/src/remote/ZPFSCUrlTransferLibrary.h"

#include <atomic>

namespace
{
std::atomic<ZPTransferLibraryProvider> installed{nullptr};
std::atomic<const SZPTransferLibrary*> active{nullptr};
} // namespace

void fnSetActiveTransferLibrary(const SZPTransferLibrary* library)
{
    active.store(library);
}

void fnDeleteTransferHandle(curlpp::Easy* handle)
{
    if (handle != nullptr)
        active.load()->delete_handle(handle);
}

void fnFreeTransferCommands(curl_slist* commands)
{
    if (commands != nullptr)
        active.load()->free_commands(commands);
}

void fnSetTransferLibraryProvider(ZPTransferLibraryProvider provider)
{
    installed.store(provider);
}

const SZPTransferLibrary* fnTransferLibrary(std::string& error)
{
    const ZPTransferLibraryProvider provider = installed.load();
    if (provider == nullptr)
    {
        error = "no transfer library is installed";
        return nullptr;
    }
    const SZPTransferLibrary* services = provider(error);
    if (services == nullptr && error.empty())
        error = "the transfer library gives no services";
    return services;
}
