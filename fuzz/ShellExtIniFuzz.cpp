// The shellext.ini reader (fnVDShellExtLoadMemorizedFiles).
// Input: the file's bytes, written to shellext.ini under a temporary HOME made once.
// Checks: a found value holds no line feed and is a piece of the input; every value freed.
#include "finder/shellext/VindleShellExt.h"
#include "fuzz/FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The temporary HOME, made at the first input and removed when the process ends.
struct TemporaryHome
{
    std::string path;
    TemporaryHome()
    {
        char pattern[] = "/tmp/shellext-fuzz-XXXXXX";
        if (!mkdtemp(pattern))
            abort();
        path = pattern;
        std::string folder = path;
        for (const char* part : {"/.config", "/Nordtafel", "/Pallwick"}) {
            folder += part;
            mkdir(folder.c_str(), 0700);
        }
        setenv("HOME", path.c_str(), 1);
    }
    ~TemporaryHome() { std::filesystem::remove_all(path); }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using vindle_fuzz::check;
    static const TemporaryHome home;
    const std::string ini = home.path + "/.config/Nordtafel/Pallwick/shellext.ini";
    FILE* file = fopen(ini.c_str(), "wb");
    check(file != nullptr, "the temporary shellext.ini can be written");
    fwrite(data, 1, size, file);
    fclose(file);

    // The reader's diagnostics go to standard error; keep the run's output readable.
    fflush(stderr);
    const int saved = dup(2);
    FILE* null = fopen("/dev/null", "w");
    dup2(fileno(null), 2);
    char* values[kMemorizedCount];
    fnVDShellExtLoadMemorizedFiles(values);
    dup2(saved, 2);
    close(saved);
    fclose(null);

    const std::string_view input(reinterpret_cast<const char*>(data), size);
    for (char* value : values) {
        if (!value)
            continue;
        check(strchr(value, '\n') == nullptr, "a value holds no line feed");
        check(input.find(value) != std::string_view::npos, "a value is a piece of the file");
    }
    fnFreeMemorizedFiles(values);
    return 0;
}
