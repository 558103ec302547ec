// The entry of the program's remote module, which the first remote job loads: the transfer
// library's services (libcurl, with the libraries it brings along).
#include "pallwick/common/src/remote/ZPFSCUrlTransferLibrary.h"
#include "pallwick/vindle/src/app/ZPVindleModules.h"

#include <type_traits>

extern "C" __attribute__((visibility("default"))) const SZPTransferLibrary* vindle_remote_transfer_library()
{
    static_assert(std::is_same_v<decltype(vindle_remote_transfer_library), ZPVindleRemoteModule::Services>);
    return fnLinkedTransferLibrary();
}
