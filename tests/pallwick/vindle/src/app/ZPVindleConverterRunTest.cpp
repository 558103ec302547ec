// Converters run by the built program on the command line. One configured the way a user's
// configuration holds it: "*.doc" through the built clisorbane: the report shows the
// converted texts, while a patch describes the documents as stored. The same without any
// configuration, found by the start's detection with clisorbane on the PATH. One activated
// and named by scripts, with iconv as its program: its patch is GNU diff's on iconv's
// output. Fresh HOME and
// XDG folders, DISPLAY ":987" (no such display), LANG=C.UTF-8.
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

    // The configuration file of the fresh settings folder: the shared loading filters, and
    // with them the default options set's, hold `converter`, by default one of "*.doc"
    // through the built clisorbane (the start stores the shared options back into every set).
    void configure(ZPVindleUserFilterOptions* converter = nullptr)
    {
        ZPClientConfiguration config;
        SZPVindleAllDocumentsOptions* set = config.get_default_options_set();
        ASSERT_NE(nullptr, set);
        if (!converter)
        {
            converter = new ZPVindleUserFilterOptions;
            converter->set_name(text("Word documents"));
            converter->set_program(text(CLISORBANE_PATH), text("-o $(output) $(input)"));
            converter->set_activation(true, text("*.doc"), nullptr, ZubDescStr(), false, false);
            converter->set_output_naming(true, text("txt"), ZubDescStr());
        }
        config.shared_documents_options.filters.loading.set_member(text("0"), converter);
        config.set_shared_documents_options(config.shared_documents_options);
        ASSERT_TRUE(set->shared_options_cache.filters.loading.get_member(text("0"), false));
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
    // `path`, when given, is the PATH of the run.
    int vindle(const std::string& args, std::string& out, const std::string& path = "")
    {
        const std::string h = home();
        const std::string search = path.empty() ? "" : " PATH=" + shell_quoted(path);
        return shell("cd " + shell_quoted(dir.path) + " && env -u WAYLAND_DISPLAY DISPLAY=:987" +
                     search +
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
    write_doc("a.doc", paragraphs(14, "", "line"));
    write_doc("b.doc", paragraphs(14, "6 11", "CHANGED"));

    // The comparison reads the converted texts: the report shows the changed paragraphs.
    std::string report;
    ASSERT_EQ(0, vindle("--cli a.doc b.doc", report)) << read_file(dir.file(".stderr"));
    EXPECT_NE(std::string::npos, report.find("CHANGED 6")) << report;
    EXPECT_NE(std::string::npos, report.find("CHANGED 11")) << report;

    // A patch describes the files it names, as stored: GNU patch turns a copy of the first
    // document into the second, and back.
    std::string patch;
    ASSERT_EQ(0, vindle("--cli a.doc b.doc -u", patch)) << read_file(dir.file(".stderr"));
    std::ofstream(dir.file("ours.patch"), std::ios::binary) << patch;
    EXPECT_EQ(0u, patch.find("--- a.doc\t")) << patch.substr(0, 200);
    EXPECT_EQ(0, shell("cd " + shell_quoted(dir.path) + " && cp a.doc a2.doc && patch -s a2.doc"
                       " ours.patch && cmp a2.doc b.doc && patch -s -R a2.doc ours.patch"
                       " && cmp a2.doc a.doc"));
}

TEST_F(ZPVindleConverterRunTest, WordDocumentsFoundByTheDetectionWithoutConfiguring)
{
    // The detection finds the extractor by name on the PATH.
    std::filesystem::create_directories(dir.file("bin"));
    std::filesystem::create_symlink(CLISORBANE_PATH, dir.file("bin/clisorbane"));
    write_doc("a.doc", paragraphs(9, "", "line"));
    write_doc("b.doc", paragraphs(9, "4", "CHANGED"));
    // Without it on the PATH no type handles the documents.
    std::string report;
    EXPECT_NE(0, vindle("--cli a.doc b.doc", report, "/usr/bin:/bin"));
    EXPECT_EQ(std::string::npos, report.find("CHANGED 4")) << report;

    // With it, the start adds the converter (and keeps it in the configuration).
    ASSERT_EQ(0, vindle("--cli a.doc b.doc", report, dir.file("bin") + ":/usr/bin:/bin"))
        << read_file(dir.file(".stderr"));
    EXPECT_NE(std::string::npos, report.find("CHANGED 4")) << report;
    ASSERT_EQ(0, vindle("--cli a.doc b.doc", report, "/usr/bin:/bin"))
        << read_file(dir.file(".stderr"));
    EXPECT_NE(std::string::npos, report.find("CHANGED 4")) << report;
}

TEST_F(ZPVindleConverterRunTest, ScriptsActivateAndNameTheConverter)
{
    // UTF-16 texts that iconv turns into UTF-8, named by `naming`.
    auto make_converter = [](const char* naming)
    {
        auto* converter = new ZPVindleUserFilterOptions;
        converter->set_name(text("from UTF-16"));
        converter->set_program(text("/usr/bin/iconv"),
                               text("-f UTF-16 -t UTF-8 -o $(output) $(input)"));
        converter->set_activation(
            false, ZubDescStr(), nullptr,
            text("return expects == '' && !child && /\\.x$/.test(undecorated_filename) &&"
                 " filename == undecorated_filename;"),
            false, false);
        converter->set_output_naming(false, ZubDescStr(), text(naming));
        return converter;
    };
    configure(make_converter("return undecorated_filename + '.utf8';"));
    auto write_utf16 = [&](const std::string& name, const std::string& utf8)
    {
        std::ofstream(dir.file(name + ".in"), std::ios::binary) << utf8;
        ASSERT_EQ(0, shell("iconv -f UTF-8 -t UTF-16 -o " + shell_quoted(dir.file(name)) + " " +
                           shell_quoted(dir.file(name + ".in"))));
    };
    write_utf16("a.x", "one\ntwo\nthree\nfour\n");
    write_utf16("b.x", "one\n2\nthree\nfour\nfive\n");

    std::string patch;
    ASSERT_EQ(0, vindle("--cli -u a.x b.x", patch)) << read_file(dir.file(".stderr"));
    // GNU diff on iconv's own conversions, without the two header lines.
    ASSERT_EQ(0, shell("cd " + shell_quoted(dir.path) + " && iconv -f UTF-16 -t UTF-8 a.x >"
                       " a.peer && iconv -f UTF-16 -t UTF-8 b.x > b.peer"));
    std::string peer;
    shell("cd " + shell_quoted(dir.path) + " && diff -u a.peer b.peer | tail -n +3", &peer);
    ASSERT_FALSE(peer.empty());
    const std::size_t hunk = patch.find("@@");
    ASSERT_NE(std::string::npos, hunk) << patch;
    EXPECT_EQ(peer, patch.substr(hunk));
}
