// ZPFSCUrlTransferLibrary: the transfer library (libcurl) as the remote-site plug-in reaches
// it without linking it, so that a run that touches no remote site never loads libcurl and
// the few dozen libraries it brings along. The services come from a provider the program
// installs (its remote module, loaded on first use); a program or test that links the
// transfer library itself installs the linked ones (`fnLinkedTransferLibrary`, in the
// library pallwick_common_transfers).
//
// Threads: the provider is installed at start-up, before any plug-in exists; the services
// are asked for by the plug-in under its own lock.
#pragma once

#include <cstdint>
#include <string>

class ZPFSCUrlFileSystemPlugin;
class ZubThreadHelper;
struct curl_slist;
namespace curlpp
{
class Easy;
}

struct SZPTransferLibrary
{
    // The library's process-wide set-up; false when it failed (jobs then fail).
    bool (*initialize)();
    // Undoes one successful `initialize`.
    void (*terminate)();
    // The body of the plug-in's working thread (`thread`, a
    // `ZPFSCUrlFileSystemPlugin::WorkingThread`): serves every job until threading ends.
    std::int32_t (*serve_jobs)(ZPFSCUrlFileSystemPlugin& plugin, ZubThreadHelper& thread);
    // Free what the transfers made and the framework keeps (pooled handles, a job's
    // handle and command list).
    void (*delete_handle)(curlpp::Easy* handle);
    void (*free_commands)(curl_slist* commands);
};

// The services, or null with the reason in `error`.
using ZPTransferLibraryProvider = const SZPTransferLibrary* (*)(std::string& error);

// Installs the provider (null: none, so that no transfer library is set up).
void fnSetTransferLibraryProvider(ZPTransferLibraryProvider provider);
// The services of the installed provider; null, with the reason in `error`, without a
// provider or when the provider has none.
const SZPTransferLibrary* fnTransferLibrary(std::string& error);

// The services set up by the plug-in, through which the framework frees transfer
// resources: they exist only once a library was set up.
void fnSetActiveTransferLibrary(const SZPTransferLibrary* library);
// Free a handle or a command list through the active services; null does nothing.
void fnDeleteTransferHandle(curlpp::Easy* handle);
void fnFreeTransferCommands(curl_slist* commands);

// The services over the linked libcurl (pallwick_common_transfers only).
const SZPTransferLibrary* fnLinkedTransferLibrary();
