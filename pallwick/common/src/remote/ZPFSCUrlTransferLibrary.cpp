// The transfer library's provider.
#include "pallwick/common/src/remote/ZPFSCUrlTransferLibrary.h"

#include <atomic>

namespace
{
std::atomic<ZPTransferLibraryProvider> installed{nullptr};
} // namespace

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
