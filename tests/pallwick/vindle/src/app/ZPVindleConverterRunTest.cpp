// A converter configured the way a user's configuration holds it, run by the built program:
// "*.doc" through the built clisorbane, compared on the command line. The patch's hunks are
// those GNU diff writes on the two texts clisorbane writes itself. Fresh HOME and XDG
// folders, DISPLAY ":987" (no such display), LANG=C.UTF-8.
#include "pallwick/vindle/src/config/SZPVindleAllDocumentsOptions.h"
#include "pallwick/vindle/src/config/ZPClientConfiguration.h"
#include "pallwick/vindle/src/document/ZPVindleUserFilterOptions.h"
#include "tests/support/TempFile.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace
{
using vindle_test::shell_quoted;

ZubDescStr text(const std::string& s)
{
    return ZubDescStr(wxString::FromUTF8(s));
}

std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

int shell(const std::string& command, std::string* out = nullptr)
{
    int status = -1;
    const std::string written = vindle_test::run_command(command, &status);
    if (out)
        *out = written;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// `count` paragraphs "line N" (N 1-based), those listed in `changed_at` (blank-separated)
// with `word` in place of "line", as the Word writer's escaped text (paragraph ends "\r").
std::string paragraphs(int count, const std::string& changed_at, const std::string& word)
{
    std::string out;
    for (int i = 1; i <= count; ++i)
    {
        const bool changed = (" " + changed_at + " ").find(" " + std::to_string(i) + " ") !=
                             std::string::npos;
        out += (changed ? word : std::string("line")) + " " + std::to_string(i) + "\\r";
    }
    return out;
}

class ZPVindleConverterRunTest : public testing::Test
{
protected:
    std::string home() const { return dir.file("home"); }

    // The configuration file of the fresh settings folder: the default options set's loading
    // filters hold one converter of "*.doc" through the built clisorbane.
    void configure()
    {
        ZPClientConfiguration config;
        SZPVindleAllDocumentsOptions* set = config.get_default_options_set();
        ASSERT_NE(nullptr, set);
        auto* converter = new ZPVindleUserFilterOptions;
        converter->set_name(text("Word documents"));
        converter->set_program(text(CLISORBANE_PATH), text("-o $(output) $(input)"));
        converter->set_activation(true, text("*.doc"), nullptr, ZubDescStr(), false, false);
        converter->set_output_naming(true, text("txt"), ZubDescStr());
        set->shared_options_cache.filters.loading.set_member(text("0"), converter);
        const std::string folder = home() + "/config/Nordtafel/Pallwick";
        std::filesystem::create_directories(folder);
        ASSERT_EQ(0, config.save(text(folder + "/vindleconfig.xml")).code());
    }

    // A Word document of the escaped text written by the extractor tests' Word writer.
    void write_doc(const std::string& name, const std::string& escaped)
    {
        ASSERT_EQ(0, shell("/usr/bin/python3 " +
                           shell_quoted(std::string(VINDLE_SOURCE_DIR) +
                                        "/tests/extractor/word_writer.py") +
                           " text " + shell_quoted(dir.file(name)) + " " + shell_quoted(escaped)));
    }

    // The built program on the command line, in the fixtures' folder; standard output back.
    int vindle(const std::string& args, std::string& out)
    {
        const std::string h = home();
        return shell("cd " + shell_quoted(dir.path) + " && env -u WAYLAND_DISPLAY DISPLAY=:987"
                     " LANG=C.UTF-8 HOME=" + h + " XDG_CONFIG_HOME=" + h + "/config XDG_DATA_HOME="
                     + h + "/data XDG_CACHE_HOME=" + h + "/cache " VINDLE_PATH " " + args +
                     " 2>" + shell_quoted(dir.file(".stderr")) + " </dev/null", &out);
    }

    vindle_test::TempDir dir;
};
} // namespace

TEST_F(ZPVindleConverterRunTest, WordDocumentsComparedThroughClisorbane)
{
    configure();
    // The first paragraph stays out of every hunk: clisorbane's texts begin with a byte-order
    // mark, which diff keeps in the line and a text comparison reads as the encoding.
    write_doc("a.doc", paragraphs(14, "", "line"));
    write_doc("b.doc", paragraphs(14, "6 11", "CHANGED"));

    std::string patch;
    ASSERT_EQ(0, vindle("--cli a.doc b.doc -u", patch)) << read_file(dir.file(".stderr"));
    std::ofstream(dir.file("ours.patch"), std::ios::binary) << patch;
    EXPECT_NE(std::string::npos, patch.find("+CHANGED 6\n")) << patch;

    // The same documents through clisorbane by hand, then GNU diff.
    for (const char* side : {"a", "b"})
        ASSERT_EQ(0, shell(shell_quoted(CLISORBANE_PATH) + " -o " +
                           shell_quoted(dir.file(std::string(side) + ".txt")) + " " +
                           shell_quoted(dir.file(std::string(side) + ".doc"))));
    std::string theirs;
    EXPECT_EQ(1, shell("cd " + shell_quoted(dir.path) + " && diff -u a.txt b.txt", &theirs));
    std::ofstream(dir.file("theirs.patch"), std::ios::binary) << theirs;

    // Header lines out. The patch of UTF-8 texts begins with a byte-order mark and ends its
    // own header, range and separator lines with CR LF (the copied lines keep their LF);
    // count-less ranges (",1" implied) are written out.
    const std::string hunks = " | sed -e '1s/^\\xEF\\xBB\\xBF//' -e 's/\\r$//'"
                              " | grep -v -e '^--- ' -e '^+++ ' -e '^$'"
                              " | sed -E 's/^@@ -([0-9]+) /@@ -\\1,1 /; s/ \\+([0-9]+) @@/ +\\1,1 @@/'";
    std::string ours_hunks, theirs_hunks;
    shell("cd " + shell_quoted(dir.path) + " && cat ours.patch" + hunks, &ours_hunks);
    shell("cd " + shell_quoted(dir.path) + " && cat theirs.patch" + hunks, &theirs_hunks);
    EXPECT_NE("", theirs_hunks);
    EXPECT_EQ(theirs_hunks, ours_hunks) << patch << "\n----\n" << theirs;

    // GNU patch turns clisorbane's first text into its second with our patch, and back.
    EXPECT_EQ(0, shell("cd " + shell_quoted(dir.path) + " && cp a.txt a2.txt && patch -s a2.txt"
                       " ours.patch && cmp a2.txt b.txt && patch -s -R a2.txt ours.patch"
                       " && cmp a2.txt a.txt"));
}
