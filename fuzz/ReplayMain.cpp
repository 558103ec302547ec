// Main of the replay executables of the normal build: feeds every regular file of the
// folders and files named on the command line to the target's entry point, once each,
// folders in name order. Exits non-zero when an argument does not exist or an input lets
// an exception escape; a broken invariant aborts the process.
//
// As libFuzzer's memory limit does, the address space is capped (outside sanitizer builds,
// which reserve far more than they use), so that an input making the code reserve
// gigabytes fails at once instead of paging.
#include "Zub/zublib/core/ZubLeakCheckHooks.h"
#include "Zub/zublib/core/ZubError.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <vector>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VINDLE_REPLAY_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define VINDLE_REPLAY_SANITIZED 1
#endif
#endif

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace
{
std::string read_file(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
} // namespace

int main(int argc, char** argv)
{
#ifndef VINDLE_REPLAY_SANITIZED
    constexpr rlim_t kAddressSpace = rlim_t(1) << 30;
    const rlimit limit{kAddressSpace, kAddressSpace};
    setrlimit(RLIMIT_AS, &limit);
#endif
    LLVMFuzzerInitialize(&argc, &argv);
    namespace fs = std::filesystem;
    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i)
    {
        fs::path arg = argv[i];
        if (fs::is_directory(arg))
        {
            std::vector<fs::path> found;
            for (const auto& entry : fs::directory_iterator(arg))
                if (entry.is_regular_file())
                    found.push_back(entry.path());
            std::sort(found.begin(), found.end());
            inputs.insert(inputs.end(), found.begin(), found.end());
        }
        else if (fs::is_regular_file(arg))
            inputs.push_back(arg);
        else
        {
            std::fprintf(stderr, "replay: %s does not exist\n", argv[i]);
            return 2;
        }
    }

    int failures = 0;
    for (const fs::path& path : inputs)
    {
        // Printed first, so that the input of an abort is the last name shown.
        std::printf("replay: %s\n", path.c_str());
        std::fflush(stdout);
        std::string bytes = read_file(path);
        try
        {
            LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        }
        catch (const ZubError& error)
        {
            std::fprintf(stderr, "replay: %s lets error %d escape\n", path.c_str(), error.code());
            ++failures;
        }
        catch (...)
        {
            std::fprintf(stderr, "replay: %s lets an exception escape\n", path.c_str());
            ++failures;
        }
    }
    std::printf("replay: %zu inputs, %d failed\n", inputs.size(), failures);
    return failures ? 1 : 0;
}
