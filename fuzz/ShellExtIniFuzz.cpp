// The shellext.ini reader (fnVDShellExtLoadMemorizedFiles).
// Input: the file's bytes, written to shellext.ini under a temporary HOME made once.
// Checks: a found value holds no line feed and is a piece of the input; every value freed.
#include "finder/shellext/VindleShellExt.h"
#include "fuzz/FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
std::string make_home()
{
    char pattern[] = "/tmp/shellext-fuzz-XXXXXX";
    if (!mkdtemp(pattern))
        abort();
    const std::string home = pattern;
    std::string folder = home;
    for (const char* part : {"/.config", "/Nordtafel", "/Pallwick"}) {
        folder += part;
        mkdir(folder.c_str(), 0700);
    }
    setenv("HOME", home.c_str(), 1);
    return home;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using vindle_fuzz::check;
    static const std::string home = make_home();
    const std::string ini = home + "/.config/Nordtafel/Pallwick/shellext.ini";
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
