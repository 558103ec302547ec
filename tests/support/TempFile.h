// Scratch files and folders for handing data to a peer program, and whole-file reading and
// writing.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace vindle_test
{
// The whole content of a file as bytes (empty when it cannot be read).
inline std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces the file's content by `bytes` (creates it when absent).
inline void write_file(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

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
