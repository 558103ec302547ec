// The encodings the platform implies, and the locale encoding read in child processes
// that run this test binary under another LC_ALL.
#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/text/ZubMbcsTool.h"
#include "Zub/zublib/text/ZubSystemEncoding.h"
#include "tests/support/TestProcess.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <unistd.h>

namespace
{

// Set in a child process: the LC_ALL value the probe test runs under.
constexpr const char* kProbeVariable = "VINDLE_LOCALE_ENCODING_PROBE";

TEST(SystemEncoding, FixedEncodings)
{
    EXPECT_EQ(ZubSystemEncoding::get_filesystem_encoding(), 65001u);
    EXPECT_EQ(ZubSystemEncoding::get_ansi_encoding(), 1252u);
}

// In the test run: the process runs under C.UTF-8. In a child started by the test below:
// the first call reads the probe's locale, and a second call after LC_ALL changed still
// gives the first answer; both are printed for the parent.
TEST(SystemEncoding, LocaleEncodingProbe)
{
    const char* probe = std::getenv(kProbeVariable);
    if (!probe)
    {
        EXPECT_EQ(ZubSystemEncoding::get_locale_encoding(), 65001u);
        return;
    }
    setenv("LC_ALL", probe, 1);
    const EEncoding first = ZubSystemEncoding::get_locale_encoding();
    setenv("LC_ALL", std::string(probe) == "C" ? "C.UTF-8" : "C", 1);
    const EEncoding second = ZubSystemEncoding::get_locale_encoding();
    std::printf("locale-encoding %u %u\n", first, second);
}

TEST(SystemEncoding, LocaleEncodingInChildProcesses)
{
    char self[PATH_MAX] = {};
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(length, 0);
    const std::pair<const char*, EEncoding> cases[] = {
        {"C.UTF-8", 65001}, {"C", 20127}, {"POSIX", 20127}};
    for (const auto& [locale, expected] : cases)
    {
        SCOPED_TRACE(locale);
        // The peer: what `locale charmap` says under the same LC_ALL, read by the name table.
        const std::string charmap = vindle_test::run_command(std::string("LC_ALL=") + locale +
                                                             " locale charmap 2>/dev/null");
        if (!charmap.empty())
        {
            const std::string name = charmap.substr(0, charmap.find('\n'));
            EXPECT_EQ(ZubMbcsTool::get_encoding_from_name(
                          ZubDescStr(name.data(), name.size(), ZubEnc::utf8)),
                      expected)
                << charmap;
        }

        const std::string output =
            vindle_test::run_command(std::string(kProbeVariable) + "=" + locale + " '" + self +
                                     "' --gtest_filter=SystemEncoding.LocaleEncodingProbe 2>&1");
        const std::size_t at = output.find("locale-encoding ");
        ASSERT_NE(at, std::string::npos) << output;
        std::istringstream line(output.substr(at + 16));
        EEncoding first = 0;
        EEncoding second = 0;
        line >> first >> second;
        EXPECT_EQ(first, expected);
        EXPECT_EQ(second, expected) << "computed again after the locale changed";
    }
}

} // namespace
