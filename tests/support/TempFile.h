// A scratch file under /tmp for handing data to a peer program.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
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

// A scratch folder under $TMPDIR (the tests' own folder), removed with its content with the
// object; `path` is empty when it could not be made.
struct TempDir
{
    std::string path;
    TempDir()
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp ? tmp : "/tmp") + "/vindle-dir-XXXXXX";
        if (mkdtemp(pattern.data()))
            path = pattern;
    }
    ~TempDir()
    {
        if (!path.empty())
            std::filesystem::remove_all(path);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string file(const std::string& name) const { return path + "/" + name; }
};
} // namespace vindle_test
