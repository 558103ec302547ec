// Loading the program's modules.
#include "pallwick/vindle/src/app/ZPVindleModules.h"

#include <dlfcn.h>
#include <limits.h>
#include <map>
#include <mutex>
#include <unistd.h>

namespace
{
// The folder of the running executable, from the kernel's link (no toolkit needed).
std::string program_folder()
{
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (length <= 0)
        return ".";
    const std::string whole(path, std::size_t(length));
    const std::size_t slash = whole.rfind('/');
    return slash == std::string::npos ? std::string(".") : whole.substr(0, slash);
}

std::map<std::string, void*>& loaded_modules()
{
    static std::map<std::string, void*> modules;
    return modules;
}

std::mutex modules_lock;
} // namespace

void* fnLoadProgramModule(const char* name, std::string& error)
{
    const std::lock_guard<std::mutex> guard(modules_lock);
    void*& handle = loaded_modules()[name];
    if (handle != nullptr)
        return handle;
    const std::string path = program_folder() + "/../lib/vindle/" + name + ".so";
    // Every symbol at once, so that a missing one fails here rather than in the middle of a run.
    handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* reason = dlerror();
        error = reason != nullptr ? reason : path;
    }
    return handle;
}

void* fnProgramModuleSymbol(const char* name, const char* symbol, std::string& error)
{
    void* module = fnLoadProgramModule(name, error);
    if (module == nullptr)
        return nullptr;
    dlerror();
    void* entry = dlsym(module, symbol);
    if (entry == nullptr) {
        const char* reason = dlerror();
        error = reason != nullptr ? reason : symbol;
    }
    return entry;
}

const SZPTransferLibrary* fnRemoteModuleTransferLibrary(std::string& error)
{
    auto* entry = fnProgramModuleEntry<ZPVindleRemoteModule::Services>(
        ZPVindleRemoteModule::name, ZPVindleRemoteModule::services, error);
    return entry != nullptr ? entry() : nullptr;
}
