// A converter configured the way a user's configuration holds it, run by the built program:
// "*.doc" through the built clisorbane, compared on the command line: the report shows the
// converted texts, while a patch describes the documents as stored. Fresh HOME and XDG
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

    // The configuration file of the fresh settings folder: the shared loading filters, and
    // with them the default options set's, hold one converter of "*.doc" through the built
    // clisorbane (the start stores the shared options back into every set).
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
