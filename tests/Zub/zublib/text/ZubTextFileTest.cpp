// fnReadTextFile and fnWriteTextFile over scratch files; python3 writes the fixtures.
#include "Zub/zublib/text/ZubTextFile.h"

#include "tests/support/TempFile.h"
#include "tests/support/TestProcess.h"
#include "tests/support/ZubTestText.h"

#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <unistd.h>

using namespace vindle_test;

namespace
{
using namespace std::string_literals;

// Checks whole-file text reading and writing against real files, comparing result codes, encodings
// and raw bytes. Each table row gets its own scratch file, so no row sees bytes left by another.
// The read rows go from a Python expression through the shell to disk and back through
// fnReadTextFile; the write rows start from a file holding "old" and are read back here in binary
// mode, which keeps line ends as stored.
std::string file_bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Write access, creating or truncating the file.
constexpr std::uint32_t WRITE_FLAGS = 0x02 | 0x08;

TEST(ZubTextFile, ReadsWithSignatureDetection)
{
    int status = -1;
    run_command("command -v python3 >/dev/null 2>&1", &status);
    if (status != 0)
        GTEST_SKIP() << "python3 is not installed";
    struct Case
    {
        std::string python; // expression giving the file's bytes
        bool signature;
        EEncoding encoding;
    };
    // Python's plain utf-16 and utf-32 codecs add a byte-order mark and use the machine's byte
    // order, so those two rows expect a little-endian machine. The utf-16-be codec adds no mark,
    // hence the FE FF put in front by hand.
    const Case cases[] = {
        {"'\\u00e9'.encode('utf-16')", true, ZubEnc::utf16_le},
        {"b'\\xfe\\xff' + '\\u00e9'.encode('utf-16-be')", true, ZubEnc::utf16_be},
        // No signature: the guess finds UTF-16BE.
        {"'\\u00e9'.encode('utf-16-be')", false, ZubEnc::utf16_be},
        {"'\\u00e9'.encode('utf-8-sig')", true, ZubEnc::utf8},
        {"'\\u00e9'.encode('utf-32')", true, ZubEnc::utf32_le},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.python);
        TempFile file("");
        run("python3 -c " + shell_quoted("open('" + file.path + "','wb').write(" + c.python + ")"));
        ZubDescStr text;
        // Starting from the opposite of the expected answer makes the check fail if the call
        // leaves the flag unset.
        bool found = !c.signature;
        EXPECT_EQ(0, fnReadTextFile(utf8(file.path), text, ZubEnc::unknown, true, &found).code());
        EXPECT_EQ(c.signature, found);
        EXPECT_EQ(c.encoding, text.get_encoding());
        // Compared as UTF-8, the rows share one expected character, and a signature left in the
        // text would show up here.
        EXPECT_EQ("\xC3\xA9", utf8_of(text));
    }
}

TEST(ZubTextFile, ReadErrorsAndLimits)
{
    ZubDescStr text;
    EXPECT_EQ(1064,
              fnReadTextFile(utf8("/tmp/vindle-no-such-dir/none.txt"), text, 1252, true).code());

    TempFile file("caf\xC3\xA9 au lait");
    // The limit counts bytes: three for "caf" and two for "é" make 5, so the cut falls just behind
    // a whole character.
    EXPECT_EQ(0, fnReadTextFile(utf8(file.path), text, ZubEnc::unknown, true, nullptr, 5).code());
    EXPECT_EQ("caf\xC3\xA9", bytes_of(text));
    EXPECT_EQ(ZubEnc::utf8, text.get_encoding());
    // Without detection the given encoding holds.
    EXPECT_EQ(0, fnReadTextFile(utf8(file.path), text, 1252, false).code());
    EXPECT_EQ(1252u, text.get_encoding());
}

TEST(ZubTextFile, WritesStrictlyWithTheSignatureOnlyWhenAsked)
{
    struct Case
    {
        std::string text; // UTF-8
        EEncoding encoding;
        bool signature;
        int code;
        std::string expected;
    };
    // The 1252 row asks for a signature and gets none, since that encoding has no such mark. With
    // an unknown encoding the text's own bytes are written.
    const Case cases[] = {
        {"a\r\nb\n\xC3\xA9", ZubEnc::utf8, false, 0, "a\r\nb\n\xC3\xA9"},
        {"a\n", ZubEnc::utf8, true, 0,
         "\xEF\xBB\xBF"
         "a\n"},
        {"a", ZubEnc::utf16_le, true, 0,
         "\xFF\xFE"
         "a\0"s},
        {"a\xC3\xA9", 1252, true, 0, "a\xE9"},
        {"a", ZubEnc::unknown, false, 0, "a"},
        // A refused character leaves the existing file untouched.
        {"\xC3\xA9", ZubEnc::us_ascii, true, 1098, "old"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(hex_of(c.text));
        TempFile file("old");
        EXPECT_EQ(c.code, fnWriteTextFile(utf8(file.path), utf8(c.text), c.encoding, c.signature,
                                          WRITE_FLAGS)
                              .code());
        EXPECT_EQ(hex_of(c.expected), hex_of(file_bytes(file.path)));
    }
    // An open failure is returned.
    EXPECT_EQ(1064, fnWriteTextFile(utf8("/tmp/vindle-no-such-dir/x.txt"), utf8("a"), ZubEnc::utf8,
                                    false, 0x02 | 0x20)
                        .code());
}
} // namespace
