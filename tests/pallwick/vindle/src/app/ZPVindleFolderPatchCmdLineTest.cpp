// The patch of a folder comparison from the command line (`vindle --cli -u L R`), checked
// against GNU patch and git: applied to a copy of L it gives R (changed, added and removed
// files, nested folders, a last line without its LF), identical pairs add nothing, and the
// patch has no header of its own; normal patches hold GNU diff's hunks pair by pair.
#include "tests/support/TempFile.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace
{
using vindle_test::shell_quoted;

class ZPVindleFolderPatchCmdLineTest : public testing::Test
{
protected:
    // `line` under bash in the test's folder, $VINDLE naming the program; its exit status,
    // standard output in `out`.
    int shell(const std::string& line, std::string& out)
    {
        const std::string home = dir.file("home");
        const std::string out_file = dir.file(".out");
        const std::string command = "cd " + shell_quoted(dir.path) +
                                    " && env -u DISPLAY -u WAYLAND_DISPLAY LANG=C.UTF-8 HOME=" +
                                    home + " XDG_CONFIG_HOME=" + home + "/config XDG_DATA_HOME=" +
                                    home + "/data XDG_CACHE_HOME=" + home +
                                    "/cache VINDLE=" VINDLE_PATH " bash -c " + shell_quoted(line) +
                                    " >" + out_file + " 2>" + dir.file(".err");
        int status = -1;
        vindle_test::run_command(command, &status);
        out = vindle_test::read_file(out_file);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    void write(const std::string& name, const std::string& text)
    {
        const std::filesystem::path path(dir.file(name));
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    // L and R: a changed file, an identical one, files only in L (one in a folder only L
    // has), files only in R, a nested change and a last line without LF.
    void make_trees()
    {
        write("L/changed.txt", "one\ntwo\nthree\nfour\nfive\nsix\nseven\n");
        write("R/changed.txt", "one\nTWO\nthree\nfour\nfive\nsix\nseven, edited\n");
        write("L/same.txt", "identical\n");
        write("R/same.txt", "identical\n");
        write("L/removed.txt", "only left\nsecond line\n");
        write("L/old/deep/file.txt", "in a folder only L has\n");
        write("R/added.txt", "only right\n");
        write("R/new/inner.txt", "in a folder only R has\n");
        write("L/sub/nested.txt", "a\nb\nc\n");
        write("R/sub/nested.txt", "a\nb\nc\nd");
        write("L/sub/tail.txt", "no end");
        write("R/sub/tail.txt", "no end, changed");
    }
    vindle_test::TempDir dir;
};

TEST_F(ZPVindleFolderPatchCmdLineTest, FolderPatchesApplyWithGnuPatchAndGit)
{
    make_trees();
    // The headers name absolute paths: drop every component of L's path and its slash.
    const std::string left = dir.file("L");
    const int steps = int(std::count(left.begin(), left.end(), '/')) + 1;
    const std::string p = " -p" + std::to_string(steps);
    for (const std::string format : {"-u", "-c", "-U 0"})
    {
        std::string patch, out;
        ASSERT_EQ(0, shell("\"$VINDLE\" --cli " + format + " \"$PWD/L\" \"$PWD/R\" > f.patch && cat f.patch",
                           patch))
            << format << ": " << vindle_test::read_file(dir.file(".err"));
        // File patches only, the first one at the start; the identical pair is left out.
        ASSERT_FALSE(patch.empty()) << format;
        EXPECT_EQ(0u, patch.find(format == "-c" ? "*** " : "--- ")) << format;
        EXPECT_EQ(std::string::npos, patch.find("same.txt")) << format;
        EXPECT_EQ(0, shell("rm -rf C && cp -r L C && cd C && patch -s -E" + p + " < ../f.patch", out))
            << format << ": " << out;
        EXPECT_EQ(0, shell("diff -r C R", out)) << format << ":\n" << out << patch;
        EXPECT_FALSE(std::filesystem::exists(dir.file("C/old"))) << format;
        if (format != "-c")
        {
            // git wants hunks without context announced.
            const std::string zero = format == "-U 0" ? " --unidiff-zero" : "";
            EXPECT_EQ(0, shell("rm -rf G && cp -r L G && cd G && git init -q . && git apply --check" +
                                   zero + p + " ../f.patch 2>&1",
                               out))
                << format << ": " << out;
        }
    }
    // Normal patches name no files: each pair's hunks, under the pair's two name lines, are
    // GNU diff's for those two files.
    std::string normal;
    ASSERT_EQ(0, shell("\"$VINDLE\" --cli --normal \"$PWD/L\" \"$PWD/R\"", normal));
    std::istringstream lines(normal);
    std::string line, left_name, hunks;
    int pairs = 0;
    const auto check_pair = [&] {
        if (left_name.empty())
            return;
        ++pairs;
        const std::string right_name = dir.file("R") + left_name.substr(dir.file("L").size());
        std::string gnu;
        shell("diff -N " + shell_quoted(left_name) + " " + shell_quoted(right_name), gnu);
        EXPECT_EQ(gnu, hunks) << left_name;
    };
    while (std::getline(lines, line))
    {
        if (line.rfind("Left file: ", 0) == 0)
        {
            check_pair();
            left_name = line.substr(11, line.find('\t') - 11);
            hunks.clear();
        }
        else if (line.rfind("Right file: ", 0) != 0)
            hunks += line + "\n";
    }
    check_pair();
    EXPECT_EQ(7, pairs);

    // Identical trees: an empty patch.
    std::string out;
    ASSERT_EQ(0, shell("\"$VINDLE\" --cli -u \"$PWD/R\" \"$PWD/C\"", out));
    EXPECT_EQ("", out);
}
} // namespace
