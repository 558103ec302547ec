// A scratch file under /tmp for handing data to a peer program.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace vindle_test
{
// A scratch file holding `bytes`, removed with the object.
struct TempFile
{
    std::string path;
    explicit TempFile(const std::string& bytes)
    {
        char name[] = "/tmp/vindle-test-XXXXXX";
        const int fd = mkstemp(name);
        path = name;
        if (fd >= 0)
        {
            (void)!write(fd, bytes.data(), bytes.size());
            close(fd);
        }
    }
    ~TempFile() { std::remove(path.c_str()); }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
};
} // namespace vindle_test
