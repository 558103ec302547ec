// ZubSystem: the errno table checked by name with python3, system information against
// coreutils and wxWidgets, environment variables, ICU normalisation against python3's unicodedata,
// shell escaping against wxWidgets' command-line splitter, and ZubGuid::generate.
#include "Zub/zublin/platform/ZubSystem.h"

#include "Zub/zublib/core/ZubGuid.h"
#include "Zub/zublib/text/ZubStringTools.h"
#include "tests/support/TestProcess.h"
#include "tests/support/Utf8Text.h"
#include "tests/support/ZubTestText.h"

#include <cerrno>
#include <climits>
#include <utility>
#include <cstdlib>
#include <gtest/gtest.h>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <wx/arrstr.h>
#include <wx/cmdline.h>
#include <wx/utils.h>

namespace
{
using vindle_test::bytes_of;
using vindle_test::hex_of;
using vindle_test::run;
using vindle_test::utf8;

// Asks ZubSystem for an answer and compares it with a fixed code or with what a command such as
// python3 or uname prints for the same question. The command output returned by `run` is compared
// directly, so it has to arrive without its final newline. Several tests go through process-wide
// state: errno, the last-error slot, the environment and the replaceable processor source. Each of
// them sets that state itself right before reading it, so no test relies on another having run
// first.
TEST(ZubSystemTest, MapSystemErrorByNameAgainstPython)
{
    // Values looked up by name in python3's errno module.
    struct Case
    {
        const char* name;
        int code;
    };
    // Several errno names share one code: ENOMEM and ENOBUFS both give 1024, ENOTDIR and EISDIR
    // both 1040. ENOTSUP and EOPNOTSUPP are the same number on Linux, so their two rows must carry
    // the same code.
    const Case cases[] = {
        {"EPERM", 1006},       {"ENOENT", 1064},       {"EINTR", 1022},        {"EBADF", 1019},
        {"ENOMEM", 1024},      {"ENOBUFS", 1024},      {"EACCES", 1025},       {"EBUSY", 1027},
        {"EEXIST", 1049},      {"ENOTDIR", 1040},      {"EISDIR", 1040},       {"EINVAL", 1023},
        {"ENFILE", 1110},      {"EMFILE", 1110},       {"ERANGE", 1005},       {"EOVERFLOW", 1005},
        {"EAGAIN", 1032},      {"EILSEQ", 1098},       {"EINPROGRESS", 1033},  {"EALREADY", 1048},
        {"EMSGSIZE", 1057},    {"ENOTSUP", 1091},      {"EOPNOTSUPP", 1091},   {"EADDRINUSE", 1056},
        {"ENETUNREACH", 1055}, {"EISCONN", 1046},      {"ENOTCONN", 1047},     {"ETIMEDOUT", 1030},
        {"ETIME", 1030},       {"ECONNREFUSED", 1054}, {"ENAMETOOLONG", 1035}, {"ENOSYS", 1002},
        {"ECANCELED", 1004},   {"ENODATA", 1039},      {"ENOSPC", 1001},       {"EROFS", 1001},
        {"EXDEV", 1001},
    };
    // Builds a quoted Python list such as 'EPERM','ENOENT'. Python prints the numbers in the same
    // order, so the loop below can read them in step with the table.
    std::string names;
    for (const Case& c : cases)
        names += std::string(names.empty() ? "" : ",") + "'" + c.name + "'";
    std::istringstream values(
        run("python3 -c \"import errno; print(' '.join(str(getattr(errno, n)) for n in [" + names +
            "]))\""));
    for (const Case& c : cases)
    {
        // If python3 printed nothing, the read leaves -1 here; if it printed something that is no
        // number, the read stores 0. Both stop the test at the assertion below, before a wrong
        // value is mapped.
        int value = -1;
        values >> value;
        ASSERT_GT(value, 0) << c.name;
        EXPECT_EQ(c.code, ZubSystem::map_system_error(value)) << c.name;
        // The overload without an argument takes its input from errno, which almost any library
        // call may overwrite. It is therefore set immediately before the call, after the first
        // comparison has finished.
        errno = value;
        EXPECT_EQ(c.code, ZubSystem::map_system_error()) << c.name;
    }
    // Zero and negative values are no errno at all and get 1001, the code that ENOSPC, EROFS and
    // EXDEV have in the table.
    EXPECT_EQ(1001, ZubSystem::map_system_error(0));
    EXPECT_EQ(1001, ZubSystem::map_system_error(-5));

    // The described form.
    const ZubError error = ZubSystem::from_errno(ENOENT, utf8("/x/y"));
    EXPECT_EQ(1064, error.code());
    // The text is read from the thread's description, not from the returned error. The path given
    // to from_errno ends up behind "for item".
    EXPECT_EQ("System error (File system item not found) for item /x/y",
              utf8_text(ZubError::get_thread_description().message));
}

TEST(ZubSystemTest, LastErrorSlot)
{
    errno = EACCES;
    // The setters return what they store, so each step is checked through the return value and
    // again through the getter. EACCES gives 1025, as in the table of the first test.
    EXPECT_EQ(1025, ZubSystem::set_last_error_from_errno());
    EXPECT_EQ(1025, ZubSystem::get_last_error());
    // A code passed in directly is stored as it is, with no errno mapping: 1234 comes back as
    // 1234.
    EXPECT_EQ(1234, ZubSystem::set_last_error(1234));
    EXPECT_EQ(1234, ZubSystem::get_last_error());
    EXPECT_EQ(0, ZubSystem::clear_last_error());
    EXPECT_EQ(0, ZubSystem::get_last_error());
}

TEST(ZubSystemTest, SystemInformation)
{
    // 99 differs from the expected 2, so a call that returned 0 without filling in the kind would
    // still fail.
    std::uint32_t kind = 99, major = 0, minor = 0;
    EXPECT_EQ(0, ZubSystem::get_os_version(kind, major, minor).code());
    EXPECT_EQ(2u, kind);
    EXPECT_FALSE(ZubSystem::is_windows(kind));
    EXPECT_TRUE(ZubSystem::is_windows(0));
    EXPECT_TRUE(ZubSystem::is_windows(1));
    // A release such as 6.8.0-generic is cut at the dots, giving "6" for the major and "8" for the
    // minor number.
    EXPECT_EQ(run("uname -r | cut -d. -f1"), std::to_string(major));
    EXPECT_EQ(run("uname -r | cut -d. -f2"), std::to_string(minor));
    // The answers wxWidgets gives by running `uname` through a shell, read from the kernel.
    int wx_major = 0, wx_minor = 0;
    EXPECT_EQ(wxOS_UNIX_LINUX, wxGetOsVersion(&wx_major, &wx_minor));
    EXPECT_EQ(std::uint32_t(wx_major), major);
    EXPECT_EQ(std::uint32_t(wx_minor), minor);

    ZubDescStr description;
    EXPECT_EQ(0, ZubSystem::get_os_description(description).code());
    EXPECT_EQ(run("uname -s -r -m"), bytes_of(description));
    EXPECT_EQ(std::string(wxGetOsDescription().utf8_str()), bytes_of(description));

    ZubDescStr host;
    EXPECT_EQ(0, ZubSystem::get_host_name(host).code());
    // `hostname -s` stops at the first dot, so the expected name carries no domain.
    EXPECT_EQ(run("hostname -s"), bytes_of(host));

    EXPECT_EQ(0, ZubSystem::get_file_name_comparison_mode());
    EXPECT_EQ(0, ZubDescStr::resolve_compare_mode(3));
    EXPECT_EQ(ZubEnc::utf8, ZubSystem::get_filesystem_encoding());
    EXPECT_EQ(ZubEnc::windows_1252, ZubSystem::get_ansi_encoding());
}

TEST(ZubSystemTest, LocalAddresses)
{
    CZUBList<ZubDescStr> addresses;
    // This entry shows what each call does to a list that is already filled: the refused call must
    // leave it in place, and the later successful one must not return it among the addresses.
    addresses.AddTail(utf8("stale"));
    EXPECT_EQ(1002, ZubSystem::get_local_addresses(addresses, true).code());
    EXPECT_EQ(1, addresses.Count()); // nothing resolved, nothing touched

    // Against iproute2: IPv4 addresses of interfaces that are up, loopback excluded.
    int status = -1;
    // The fourth column has the form address/prefix length. Splitting it at the slash leaves the
    // bare address, and the interface named lo is skipped.
    const std::string peer = vindle_test::run_command(
        "ip -4 -o addr show up 2>/dev/null | awk '$2 != \"lo\" {split($4, a, \"/\"); print a[1]}'",
        &status);
    // A multiset ignores the order in which the two sides list the addresses but still counts one
    // that appears twice. Addresses starting with 127. are left out whatever interface they belong
    // to.
    std::multiset<std::string> expected;
    std::istringstream lines(peer);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && line.rfind("127.", 0) != 0)
            expected.insert(line);

    const int code = ZubSystem::get_local_addresses(addresses, false).code();
    std::multiset<std::string> got;
    for (auto it = addresses.Begin(); it != addresses.End(); ++it)
        got.insert(bytes_of(*it));
    // With no address to report the call gives 1064 and still empties the list, so "stale" is gone
    // in this case too.
    if (expected.empty())
    {
        EXPECT_EQ(1064, code);
        EXPECT_TRUE(got.empty());
    }
    else
    {
        EXPECT_EQ(0, code);
        if (status == 0)
        {
            EXPECT_EQ(expected, got);
        }
    }
}

TEST(ZubSystemTest, EnvironmentVariables)
{
    // The byte E9 followed by '=' is not valid UTF-8. The value must come back byte for byte all
    // the same, labelled as UTF-8, and the '=' inside it must not cut it short.
    setenv("ZUB_TEST_VALUE", "v\xE9=1", 1);
    ZubDescStr value = utf8("untouched");
    EXPECT_EQ(0, ZubSystem::get_environment_variable(utf8("ZUB_TEST_VALUE"), value).code());
    EXPECT_EQ("v\xE9=1", bytes_of(value));
    EXPECT_EQ(ZubEnc::utf8, value.get_encoding());

    ZubDescStr wide = utf8("ZUB_TEST_VALUE");
    ASSERT_LT(wide.convert_to(ZubEnc::utf16_le, true), 1000);
    // The environment holds plain bytes, so a UTF-16 name is found only if it is converted before
    // the lookup.
    EXPECT_EQ(0, ZubSystem::get_environment_variable(wide, value).code());

    unsetenv("ZUB_TEST_VALUE");
    // The reads above have filled this variable, so it is reset to show that a failed lookup
    // leaves the caller's text alone.
    value = utf8("untouched");
    // The explicit length 6 keeps the zero byte inside the third name. A lookup that stopped at
    // that byte would find PATH and return 0 instead of 1064. "A=B" can never be a variable's
    // name, because '=' ends the name.
    for (const std::string& name : {std::string("ZUB_TEST_VALUE"), std::string("A=B"),
                                    std::string("PATH\0X", 6), std::string()})
    {
        EXPECT_EQ(1064, ZubSystem::get_environment_variable(utf8(name), value).code());
        EXPECT_EQ("untouched", bytes_of(value));
    }
}

TEST(ZubSystemTest, NormalizeUnicode)
{
    struct Case
    {
        const char* text;
        // 0 is NFD, 1 NFKD, 2 NFC and 3 NFKC, the order of the `forms` array further down.
        int form;
        const char* expected;
    };
    const Case cases[] = {
        {"\xC3\xA9", 0, "e\xCC\x81"},        // é -> e + combining acute
        {"e\xCC\x81", 2, "\xC3\xA9"},        // and back
        {"\xEF\xAC\x81", 1, "fi"},           // ﬁ ligature
        {"\xEF\xAC\x81", 0, "\xEF\xAC\x81"}, // canonical forms keep it
        {"\xEF\xAC\x81\xC3\xA9", 3, "fi\xC3\xA9"},
        {"", 0, ""},
    };
    for (const Case& c : cases)
    {
        ZubDescStr text = utf8(c.text);
        EXPECT_EQ(0, ZubSystem::normalize_unicode(text, c.form).code()) << c.text;
        EXPECT_EQ(c.expected, bytes_of(text)) << c.text;
    }

    // Random text in the four forms against python3.
    std::mt19937 random(12);
    // The pool favours characters that interact. U+0327 and U+0323 sort before U+0301 when marks
    // are put in canonical order, U+1100 with U+1161 composes to U+AC00, U+212B turns into U+00C5,
    // U+0344 splits into two marks, and U+1D400 needs a surrogate pair in UTF-16.
    const char32_t pool[] = {U'a',          U'A',      U'\u00E9', U'\u0301', U'\u0327',
                             U'\u00C5',     U'\u212B', U'\uFB01', U'\u1E9B', U'\u0323',
                             U'\uAC00',     U'\u1100', U'\u1161', U'\u2460', U'\u00BD',
                             U'\U0001D400', U' ',      U'\u0344', U'\u0F73'};
    std::u32string source;
    for (int i = 0; i < 400; ++i)
        source += pool[random() % std::size(pool)];
    // The length is given in bytes, four for each character. Labelling the raw memory as
    // little-endian is right only on a little-endian machine.
    ZubDescStr wide(reinterpret_cast<const std::uint8_t*>(source.data()), source.size() * 4,
                    ZubEnc::utf32_le);
    ZubDescStr as_utf8 = wide;
    ASSERT_EQ(0, as_utf8.convert_to(ZubEnc::utf8, true));
    // Hex digits pass through the shell and the Python string without quoting, and a mismatch
    // stays readable when combining marks would not.
    const std::string hex = hex_of(bytes_of(as_utf8));
    const char* forms[] = {"NFD", "NFKD", "NFC", "NFKC"};
    for (int form = 0; form < 4; ++form)
    {
        const std::string expected =
            run(std::string("python3 -c \"import sys, unicodedata; s = bytes.fromhex('") + hex +
                "').decode(); sys.stdout.write(unicodedata.normalize('" + forms[form] +
                "', s).encode().hex())\"");
        // Normalisation and conversion change the text in place, so every form starts from a fresh
        // copy of the same source.
        ZubDescStr text = as_utf8;
        EXPECT_EQ(0, ZubSystem::normalize_unicode(text, form).code()) << forms[form];
        EXPECT_EQ(expected, hex_of(bytes_of(text))) << forms[form];
        // A UTF-32 text stays UTF-32.
        ZubDescStr in_wide = wide;
        EXPECT_EQ(0, ZubSystem::normalize_unicode(in_wide, form).code());
        EXPECT_EQ(ZubEnc::utf32_le, in_wide.get_encoding());
        // The encoding is checked before this conversion, which replaces it; only then can the
        // bytes be compared with python3's UTF-8.
        ASSERT_EQ(0, in_wide.convert_to(ZubEnc::utf8, true));
        EXPECT_EQ(expected, hex_of(bytes_of(in_wide))) << forms[form];
    }

    // A single-byte text whose decomposition it cannot hold comes back as UTF-8.
    ZubDescStr latin("\xE9", 1, ZubEnc::windows_1252);
    EXPECT_EQ(0, ZubSystem::normalize_unicode(latin, 0).code());
    EXPECT_EQ(ZubEnc::utf8, latin.get_encoding());
    EXPECT_EQ("e\xCC\x81", bytes_of(latin));
    ZubDescStr composed("e\xCC\x81", 3, ZubEnc::utf8);
    // The counterpart of the single-byte case: UTF-16 can hold the composed é, so the text keeps
    // its encoding.
    ASSERT_LT(composed.convert_to(ZubEnc::utf16_le, true), 1000);
    EXPECT_EQ(0, ZubSystem::normalize_unicode(composed, 2).code());
    EXPECT_EQ(ZubEnc::utf16_le, composed.get_encoding());

    // Invalid UTF-8 and unknown forms leave the text alone.
    ZubDescStr invalid = utf8("a\xFF");
    EXPECT_EQ(1098, ZubSystem::normalize_unicode(invalid, 0).code());
    EXPECT_EQ("a\xFF", bytes_of(invalid));
    ZubDescStr text = utf8("\xC3\xA9");
    // 4 and -1 lie just outside the valid forms 0 to 3. They give 1023, the code of EINVAL, while
    // the broken text above gives 1098, the code of EILSEQ.
    EXPECT_EQ(1023, ZubSystem::normalize_unicode(text, 4).code());
    EXPECT_EQ(1023, ZubSystem::normalize_unicode(text, -1).code());
    EXPECT_EQ("\xC3\xA9", bytes_of(text));
}

TEST(ZubSystemTest, EscapeForShellGivesOneWord)
{
    struct Case
    {
        const char* text;
        const char* expected;
    };
    // A backslash goes before blanks, tabs, newlines, both kinds of quotes and the backslash
    // itself. The row with ; $ ` and * passes through unchanged. The eight characters of say "hi"
    // become eleven, with one backslash for the space and one for each quote.
    const Case cases[] = {
        {"a b", "a\\ b"},
        {"it's", "it\\'s"},
        {"back\\slash", "back\\\\slash"},
        {"say \"hi\"", "say\\ \\\"hi\\\""},
        {"tab\there", "tab\\\there"},
        {"line\nend", "line\\\nend"},
        {"plain;$`*", "plain;$`*"},
        {"", ""},
        {" ", "\\ "},
    };
    for (const Case& c : cases)
    {
        const ZubDescStr escaped = ZubSystem::escape_for_shell(utf8(c.text));
        EXPECT_EQ(c.expected, bytes_of(escaped)) << c.text;
        EXPECT_EQ(bytes_of(shell_escape_minimal(utf8(c.text))), bytes_of(escaped)) << c.text;
        // The splitter that wxExecute applies to a command string reads one word back.
        if (*c.text)
        {
            // An empty text escapes to nothing and leaves no word to read back, which is why it is
            // kept out of this check.
            const wxArrayString words =
                wxCmdLineParser::ConvertStringToArgs(escaped.to_wx(), wxCMD_LINE_SPLIT_UNIX);
            ASSERT_EQ(1u, words.size()) << c.text;
            EXPECT_EQ(std::string(c.text), std::string(words[0].utf8_str().data())) << c.text;
        }
    }
    // Other encodings keep theirs.
    ZubDescStr wide = utf8("a b");
    ASSERT_LT(wide.convert_to(ZubEnc::utf16_le, true), 1000);
    ZubDescStr escaped = ZubSystem::escape_for_shell(wide);
    EXPECT_EQ(ZubEnc::utf16_le, escaped.get_encoding());
    // The UTF-16 bytes contain zero bytes between the letters, so the result is converted before
    // it is compared with a plain literal.
    ASSERT_LT(escaped.convert_to(ZubEnc::utf8, true), 1000);
    EXPECT_EQ("a\\ b", bytes_of(escaped));
}

TEST(ZubSystemTest, GuidGenerateGivesVersion4Uuids)
{
    ZubGuid first;
    first.generate();
    ZubGuid second;
    second.generate();
    EXPECT_NE(first, second);
    EXPECT_NE(ZubGuid(ZubGuid::ENone), first);
    for (const ZubGuid& guid : {first, second})
    {
        // 32 hex digits for the 16 bytes, plus a terminator that the zero initialisation already
        // supplies.
        char digits[33] = {};
        guid.to_hex(digits);
        // Python takes the version from the high half of byte 6 and the variant from the top bits
        // of byte 8. The answer therefore also depends on to_hex writing the bytes in standard
        // UUID order.
        const std::string answer =
            run(std::string("python3 -c \"import uuid; u = uuid.UUID(bytes=bytes.fromhex('") +
                digits + "')); print(u.version, u.variant == uuid.RFC_4122)\"");
        EXPECT_EQ("4 True", answer);
    }
}

TEST(ZubSystemTest, SmallHelpers)
{
    char buffer[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    fnFillMemory(buffer + 2, 0xAB, 4);
    // Four bytes from offset 2 are filled; 2 and 7 on either side must survive, which shows that
    // the fill stays inside its range.
    EXPECT_EQ(std::string("\x01\x02\xAB\xAB\xAB\xAB\x07\x08", 8), std::string(buffer, 8));
    // With length 0 a null pointer is accepted.
    fnFillMemory(nullptr, 0, 0);
    fnSleepMilliseconds(0);
    fnSleepMilliseconds(2);
    fnYieldEvents(); // no GUI event loop here: harmless
}

// The processors online as getconf counts them (not the affinity mask); at least 1 when the
// system answers 0 or fails.
TEST(ZubSystemTest, OnlineProcessorCount)
{
    const long online = std::stol(run("getconf _NPROCESSORS_ONLN"));
    EXPECT_EQ(online, ZubSystem::get_online_processor_count());
    // Pinned to one processor, getconf still reports the full count, which confirms that the
    // reference value ignores the affinity mask.
    EXPECT_EQ(online, std::stol(run("taskset -c 0 getconf _NPROCESSORS_ONLN")));
    // 4294967296 is 2 to the power 32. Cutting it to 32 bits would give 0, so the expected
    // INT32_MAX shows that the count is limited before it is narrowed.
    for (const auto& [answer, expected] :
         {std::pair<long, int>{0, 1}, {-1, 1}, {5, 5}, {4294967296L, INT32_MAX}})
    {
        // The source is a lambda without captures, so it can read the answer only from a variable
        // with static storage.
        static long source_answer;
        source_answer = answer;
        ZubSystem::online_processor_source = [] { return source_answer; };
        EXPECT_EQ(ZubSystem::get_online_processor_count(), expected) << answer;
        // The query passes the source's answer on unchanged; the limits of 1 and INT32_MAX are
        // applied in get_online_processor_count.
        EXPECT_EQ(ZubSystem::query_online_processors(), answer);
    }
    // Null brings back the real system query. Without this reset, later callers in the same
    // process would go on getting the last faked answer.
    ZubSystem::online_processor_source = nullptr;
    EXPECT_EQ(online, ZubSystem::get_online_processor_count());
}
} // namespace
