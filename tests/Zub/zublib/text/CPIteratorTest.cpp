// The code-point iterators, read and write cursors and the assembler: worked cases,
// the invalid-character report, and differential checks against python3 and glibc iconv.
#include "EncodingTestSupport.h"
#include "Zub/zublib/text/ZubCPIterators.h"
#include "Zub/zublib/text/ZubInvalidCharacterReport.h"
#include "Zub/zublib/text/ZubMbcsTool.h"
#include "tests/support/TestProcess.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iconv.h>
#include <random>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

using enc_test::bytes;
using enc_test::Bytes;
using enc_test::hex;
using enc_test::thrown_by;

namespace
{
constexpr std::uint32_t INVALID = ZUB_INVALID_CP;
constexpr const char* TOO_LARGE = "in ZubMbcsTool::CPIterator::write, code point to large";

const IZubCPIteratorBase& iterator_of(EEncoding encoding)
{
    return *ZubMbcsTool::get_table(encoding)->iterator;
}

// Removes the report folder that the invalid-character cases make in this process.
class ReportCleanup : public testing::Environment
{
public:
    void TearDown() override
    {
        const std::string folder = ZubInvalidCharacterReport::get_folder();
        if (folder.find("/vindle-report-") != std::string::npos)
        {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
    }
};
[[maybe_unused]] testing::Environment* const g_cleanup =
    testing::AddGlobalTestEnvironment(new ReportCleanup);
} // namespace

// ---- Decoding and encoding one character ---------------------------------------------

TEST(CPIterator, SafeAtDecodesOrRejectsWithTheBytesToSkip)
{
    struct Case
    {
        EEncoding encoding;
        const char* input;
        std::uint32_t code_point;
        std::uint32_t length;
    };
    const Case cases[] = {
        {ZubEnc::utf8, "41", 0x41, 1},
        {ZubEnc::utf8, "C0 80", INVALID, 2}, // over-long zero: decoded value 0
        {ZubEnc::utf8, "C1 81", 0x41, 2},    // other over-long forms pass here
        {ZubEnc::utf8, "80", INVALID, 1},
        {ZubEnc::utf8, "E2 82 AC", 0x20AC, 3},
        {ZubEnc::utf8, "E2 28 AC", INVALID, 1},
        {ZubEnc::utf8, "ED A0 80", 0xD800, 3},
        {ZubEnc::utf8, "F7 BF BF BF", 0x1FFFFF, 4},
        {ZubEnc::utf16_le, "41 00", 0x41, 2},
        {ZubEnc::utf16_le, "3D D8 00 DE", 0x1F600, 4},
        {ZubEnc::utf16_le, "00 DE 41 00", INVALID, 2},
        {ZubEnc::utf16_le, "3D D8 41 00", INVALID, 2},
        {ZubEnc::utf16_be, "D8 3D DE 00", 0x1F600, 4},
        {ZubEnc::utf32_le, "FF FF 10 00", 0x10FFFF, 4},
        {ZubEnc::utf32_le, "00 00 11 00", INVALID, 4},
        {ZubEnc::utf32_be, "00 10 FF FF", 0x10FFFF, 4},
        {ZubEnc::windows_1252, "80", 0x80, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.encoding) + ": " + c.input);
        const Bytes in = bytes(c.input);
        std::uint32_t length = 99;
        EXPECT_EQ(iterator_of(c.encoding).safe_at(in.data(), length), c.code_point);
        EXPECT_EQ(length, c.length);
    }
}

TEST(CPIterator, IncAndAtReadOnlyTheFirstUnit)
{
    struct Case
    {
        EEncoding encoding;
        const char* input;
        std::uint32_t length;
        std::uint32_t code_point;
    };
    const Case cases[] = {
        {ZubEnc::utf8, "41", 1, 0x41},
        {ZubEnc::utf8, "80", 1, 0x80},
        {ZubEnc::utf8, "C3 28", 2, 0xE8}, // continuation not checked
        {ZubEnc::utf8, "E2 82 AC", 3, 0x20AC},
        {ZubEnc::utf8, "F0 9F 98 80", 4, 0x1F600},
        {ZubEnc::utf8, "FF BF BF BF", 4, 0x1FFFFF},
        {ZubEnc::utf16_le, "3D D8 41 00", 4, 0x1F441}, // trailing unit not checked
        {ZubEnc::utf16_be, "00 E9", 2, 0xE9},
        {ZubEnc::utf32_le, "00 F6 01 00", 4, 0x1F600},
        {ZubEnc::utf32_be, "FF FF FF FF", 4, 0xFFFFFFFF},
        {ZubEnc::raw_bytes, "FF", 1, 0xFF},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.encoding) + ": " + c.input);
        const Bytes in = bytes(c.input);
        EXPECT_EQ(iterator_of(c.encoding).inc(in.data()), c.length);
        EXPECT_EQ(iterator_of(c.encoding).at(in.data()), c.code_point);
    }
}

TEST(CPIterator, WriteAtEncodesOrRefusesTooLargeCodePoints)
{
    struct Case
    {
        EEncoding encoding;
        std::uint32_t code_point;
        const char* output; // null: error 1023
    };
    const Case cases[] = {
        {ZubEnc::utf8, 0x41, "41"},
        {ZubEnc::utf8, 0x7FF, "DF BF"},
        {ZubEnc::utf8, 0x800, "E0 A0 80"},
        {ZubEnc::utf8, 0x20AC, "E2 82 AC"},
        {ZubEnc::utf8, 0x1F600, "F0 9F 98 80"},
        {ZubEnc::utf8, 0x1FFFFF, "F7 BF BF BF"},
        {ZubEnc::utf8, 0x200000, nullptr},
        {ZubEnc::utf16_le, 0xE9, "E9 00"},
        {ZubEnc::utf16_le, 0x1F600, "3D D8 00 DE"},
        {ZubEnc::utf16_le, 0x10FFFF, "FF DB FF DF"},
        {ZubEnc::utf16_le, 0x110000, nullptr},
        {ZubEnc::utf16_be, 0x1F600, "D8 3D DE 00"},
        {ZubEnc::utf32_le, 0x1F600, "00 F6 01 00"},
        {ZubEnc::utf32_be, 0x1F600, "00 01 F6 00"},
        {ZubEnc::utf32_le, 0x200000, "00 00 20 00"}, // no range check
        {ZubEnc::windows_1252, 0x1E9, "E9"},         // low 8 bits
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.encoding) + ": " + std::to_string(c.code_point));
        std::uint8_t buffer[8] = {0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55};
        std::uint32_t end = 0;
        const auto t =
            thrown_by([&] { end = iterator_of(c.encoding).write_at(buffer, 2, c.code_point); });
        if (!c.output)
        {
            EXPECT_EQ(t.code, 1023);
            EXPECT_EQ(t.message, TOO_LARGE);
            continue;
        }
        ASSERT_EQ(t.code, 0);
        EXPECT_EQ(hex(buffer + 2, end - 2), c.output);
        EXPECT_EQ(buffer[1], 0x55);
    }
}

// ---- Stepping back ---------------------------------------------------------------------

TEST(CPIterator, DecStepsBackOrRaises)
{
    struct Case
    {
        EEncoding encoding;
        const char* input;
        std::uint32_t position;
        bool conformant;        // dec, else non_conformant_dec
        std::uint32_t expected; // start of the character before position
        int code;               // or the error raised
        const char* kind = "";  // the invalid-character kind in the 1023 message
    };
    const Case cases[] = {
        {ZubEnc::utf8, "41 C3 A9", 3, true, 1, 0},
        {ZubEnc::utf8, "E2 82 AC", 3, true, 0, 0},
        {ZubEnc::utf8, "41", 0, true, 0, 1005},
        // Nothing but trail bytes down to the start: an invalid sequence, not a step
        // before the start.
        {ZubEnc::utf8, "82 AC", 2, true, 0, 1023, "trailing UTF8"},
        {ZubEnc::utf8, "80", 1, true, 0, 1023, "trailing UTF8"},
        {ZubEnc::utf8, "80", 1, false, 0, 1023, "trailing UTF8"},
        {ZubEnc::utf8, "41 C3", 2, true, 0, 1023, "leading UTF8"},
        {ZubEnc::utf8, "41 C3", 2, false, 1, 0},
        {ZubEnc::utf8, "41 82", 2, true, 0, 1023, "trailing UTF8"},
        {ZubEnc::utf8, "E2 82", 2, false, 0, 1023, "trailing UTF8"},
        {ZubEnc::utf16_le, "41 00 3D D8 00 DE", 6, true, 2, 0},
        {ZubEnc::utf16_le, "41", 1, true, 0, 1005},
        {ZubEnc::utf16_le, "00 DE", 2, true, 0, 1023, "trailing UTF16"}, // a lone low surrogate first
        {ZubEnc::utf16_le, "00 DE", 2, false, 0, 1005},
        {ZubEnc::utf16_le, "3D D8", 2, true, 0, 1023, "leading UTF16"},
        {ZubEnc::utf16_le, "3D D8", 2, false, 0, 0},
        {ZubEnc::utf16_le, "41 00 00 DE", 4, true, 0, 1023, "trailing UTF16"},
        {ZubEnc::utf16_le, "41 00 00 DE", 4, false, 0, 0},
        {ZubEnc::utf16_be, "D8 3D DE 00", 4, true, 0, 0},
        {ZubEnc::utf32_le, "41 00 00 00", 4, true, 0, 0},
        {ZubEnc::utf32_le, "41 00 00", 3, true, 0, 1005},
        {ZubEnc::windows_1252, "41", 1, true, 0, 0},
        {ZubEnc::windows_1252, "41", 0, true, 0, 1005},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.encoding) + ": " + c.input + " at " +
                     std::to_string(c.position));
        const Bytes in = bytes(c.input);
        const IZubCPIteratorBase& it = iterator_of(c.encoding);
        std::uint32_t result = 0;
        const auto t = thrown_by(
            [&]
            {
                result = c.conformant ? it.dec(in.data(), c.position)
                                      : it.non_conformant_dec(in.data(), c.position);
            });
        EXPECT_EQ(t.code, c.code);
        if (c.code == 0)
            EXPECT_EQ(result, c.expected);
        else if (c.code == 1005)
            EXPECT_EQ(t.message, ""); // a bare code clears the pending description
        else
            EXPECT_EQ(t.message.rfind(std::string("invalid ") + c.kind + " character found", 0), 0u)
                << t.message;
    }
}

TEST(CPIterator, InvalidCharacterErrorNamesOnePrivateReport)
{
    const Bytes high = bytes("3D D8");
    const auto first = thrown_by([&] { iterator_of(ZubEnc::utf16_le).dec(high.data(), 2); });
    const std::string folder = ZubInvalidCharacterReport::get_folder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(first.code, 1023);
    EXPECT_EQ(first.message,
              "invalid leading UTF16 character found, at end of '3D D8 ', a dump was generated in "
              "folder " +
                  folder);

    struct stat info
    {
    };
    ASSERT_EQ(stat(folder.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    auto files = [&]
    {
        std::vector<std::filesystem::path> found;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            found.push_back(entry.path());
        return found;
    };
    const auto written = files();
    ASSERT_EQ(written.size(), 1u);
    ASSERT_EQ(stat(written[0].c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    std::ifstream archive(written[0], std::ios::binary);
    char magic[4] = {};
    archive.read(magic, 4);
    EXPECT_EQ(std::string(magic, 4), std::string("PK\x03\x04", 4)); // a zip archive

    // A later error, on another thread too, writes nothing and names the same folder.
    const Bytes trailing = bytes("41 82");
    std::string later;
    std::thread(
        [&]
        { later = thrown_by([&] { iterator_of(ZubEnc::utf8).dec(trailing.data(), 2); }).message; })
        .join();
    EXPECT_EQ(later, "invalid trailing UTF8 character found, at end of '41 82 ', a dump was "
                     "generated in folder " +
                         folder);
    EXPECT_EQ(files().size(), 1u);
}

TEST(CPIterator, InvalidCharacterDumpShowsTheLast512Bytes)
{
    Bytes buffer(600, 0x0A);
    buffer[600 - 513] = 0xFF; // just outside the dump
    buffer[600 - 512] = 0x01;
    const std::string dump = ZubInvalidCharacterReport::dump_bytes(buffer.data(), 600);
    EXPECT_EQ(dump.size(), 2u * 511 + 2);
    EXPECT_EQ(dump.substr(0, 6), "1 A A ");
    EXPECT_EQ(ZubInvalidCharacterReport::dump_bytes(buffer.data(), 0), "");
}

TEST(CPIterator, UnknownMultiByteIteratorRefusesToWalk)
{
    const IZubCPIteratorBase& it = iterator_of(932);
    ASSERT_EQ(&it, &ZubUnknownMBCSIterator::instance);
    std::uint8_t buffer[4] = {0x82, 0xA0, 0, 0};
    std::uint32_t length = 0;
    struct Case
    {
        std::function<void()> call;
        int code;
        const char* message;
    };
    const Case cases[] = {
        {[&] { it.inc(buffer); }, 1038, "in MBCSIteratorBase::inc, encoding not handled"},
        {[&] { it.at(buffer); }, 1038, "in MBCSIteratorBase::at, encoding not handled"},
        {[&] { it.safe_at(buffer, length); }, 1038,
         "in MBCSIteratorBase::safe_at, encoding not handled"},
        {[&] { it.write_at(buffer, 0, 0x41); }, 1038,
         "in MBCSIteratorBase::write_at, encoding not handled"},
        {[&] { it.dec(buffer, 2); }, 1101, ""},
        {[&] { it.non_conformant_dec(buffer, 2); }, 1101, ""},
    };
    for (const Case& c : cases)
    {
        const auto t = thrown_by(c.call);
        EXPECT_EQ(t.code, c.code);
        EXPECT_EQ(t.message, c.message);
    }
    EXPECT_EQ(it.get_bce_size(), 1u);
}

TEST(CPIterator, BasicCodeElementSizes)
{
    EXPECT_EQ(iterator_of(ZubEnc::utf8).get_bce_size(), 1u);
    EXPECT_EQ(iterator_of(ZubEnc::utf16_be).get_bce_size(), 2u);
    EXPECT_EQ(iterator_of(ZubEnc::utf32_le).get_bce_size(), 4u);
    EXPECT_EQ(iterator_of(ZubEnc::windows_1252).get_bce_size(), 1u);
}

// ---- Cursors -------------------------------------------------------------------------

TEST(CPIteratorCursor, WalksForwardAndBackOverMixedLengths)
{
    const Bytes text = bytes("41 C3 A9 E2 82 AC F0 9F 98 80");
    const ZubMbcsTool tool(ZubEnc::utf8);
    ZubMbcsTool::CPIterator it(tool, text.data(), 0);
    std::vector<std::uint32_t> starts, code_points;
    while (it.position() < text.size())
    {
        starts.push_back(it.position());
        code_points.push_back(*it);
        const auto old = it++;
        EXPECT_EQ(old.position(), starts.back());
    }
    EXPECT_EQ(starts, (std::vector<std::uint32_t>{0, 1, 3, 6}));
    EXPECT_EQ(code_points, (std::vector<std::uint32_t>{0x41, 0xE9, 0x20AC, 0x1F600}));
    for (auto start = starts.rbegin(); start != starts.rend(); ++start)
    {
        const auto old = it--;
        EXPECT_EQ(it.position(), *start);
        EXPECT_NE(old.position(), it.position());
    }
    EXPECT_EQ(thrown_by([&] { it--; }).code, 1005);
}

TEST(CPIteratorCursor, NextCheckedStopsAtEndAndSkipsBadSequences)
{
    struct Case
    {
        EEncoding encoding;
        const char* input;
        // (code point, position after) per call until the cursor reaches the end
        std::vector<std::pair<std::uint32_t, std::uint32_t>> steps;
    };
    const Case cases[] = {
        {ZubEnc::utf8, "", {}},
        {ZubEnc::utf8, "E2 82", {{INVALID, 1}, {INVALID, 2}}}, // cut off: one unit each
        {ZubEnc::utf8, "41 C3 A9", {{0x41, 1}, {0xE9, 3}}},
        {ZubEnc::utf8, "80 41", {{INVALID, 1}, {0x41, 2}}},
        {ZubEnc::utf8,
         "41 41 41 41 41 C3 28 41",
         {{0x41, 1},
          {0x41, 2},
          {0x41, 3},
          {0x41, 4},
          {0x41, 5},
          {INVALID, 6},
          {0x28, 7},
          {0x41, 8}}},
        {ZubEnc::utf8,
         "41 41 41 41 41 41 E2 82",
         {{0x41, 1},
          {0x41, 2},
          {0x41, 3},
          {0x41, 4},
          {0x41, 5},
          {0x41, 6},
          {INVALID, 7},
          {INVALID, 8}}},
        {ZubEnc::utf16_le, "41 00 3D D8 00", {{0x41, 2}, {INVALID, 4}, {INVALID, 6}}},
        {ZubEnc::utf16_le, "3D D8 00 DE", {{0x1F600, 4}}},
        {ZubEnc::utf16_be, "DE 00 00 41", {{INVALID, 2}, {0x41, 4}}},
        {ZubEnc::utf32_be, "00 00 00 41 00 00", {{0x41, 4}, {INVALID, 8}}},
        {ZubEnc::utf32_le, "00 00 11 00", {{INVALID, 4}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.encoding) + ": " + c.input);
        const Bytes in = bytes(c.input);
        const auto end = static_cast<std::uint32_t>(in.size());
        ZubMbcsTool::CPIterator it(ZubMbcsTool(c.encoding), in.data(), 0);
        for (const auto& [code_point, after] : c.steps)
        {
            EXPECT_EQ(it.next_checked(end), code_point);
            EXPECT_EQ(it.position(), after);
        }
        EXPECT_EQ(it.next_checked(end), INVALID); // at or past the end
    }
}

TEST(CPIteratorCursor, WriteCursorAdvancesByTheEncodedLength)
{
    std::uint8_t buffer[16] = {};
    ZubMbcsTool::CPWriteIterator out(ZubMbcsTool(ZubEnc::utf16_be), buffer, 0);
    out.write(0x41).write(0x1F600).write(0xE9);
    EXPECT_EQ(hex(buffer, out.position()), "00 41 D8 3D DE 00 00 E9");
    EXPECT_EQ(thrown_by([&] { out.write(0x110000); }).code, 1023);
    EXPECT_EQ(out.position(), 8u);
}

// ---- Assembler -------------------------------------------------------------------------

TEST(CPAssembler, CompletesCharactersFedInPieces)
{
    struct Case
    {
        EEncoding encoding;
        std::vector<const char*> pieces; // fed one call each
        std::uint32_t code_point;
        std::size_t left_over; // bytes of the last piece not taken
    };
    const Case cases[] = {
        {ZubEnc::utf8, {"E2", "82 AC"}, 0x20AC, 0},
        {ZubEnc::utf8, {"41 42"}, 0x41, 1},
        {ZubEnc::utf8, {"F0", "9F", "98", "80 41"}, 0x1F600, 1},
        {ZubEnc::utf16_le, {"3D", "D8 00", "DE"}, 0x1F600, 0},
        {ZubEnc::utf16_le, {"E9", "00 41 00"}, 0xE9, 2},
        {ZubEnc::utf16_be, {"D8 3D DE", "00"}, 0x1F600, 0},
        {ZubEnc::utf32_le, {"00 F6", "01 00 00"}, 0x1F600, 1},
        {ZubEnc::windows_1252, {"E9 41"}, 0xE9, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.encoding) + ": " + c.pieces.front());
        ZubMbcsTool::CPAssembler assembler(ZubMbcsTool(c.encoding));
        bool complete = false;
        std::size_t remaining = 0;
        for (std::size_t i = 0; i < c.pieces.size(); ++i)
        {
            EXPECT_FALSE(complete);
            const Bytes piece = bytes(c.pieces[i]);
            const std::uint8_t* cursor = piece.data();
            remaining = piece.size();
            complete = assembler.feed(cursor, remaining);
            EXPECT_EQ(cursor, piece.data() + (piece.size() - remaining));
        }
        EXPECT_TRUE(complete);
        EXPECT_EQ(assembler.get_code_point(), c.code_point);
        EXPECT_EQ(assembler.get_bytes_held(), assembler.get_bytes_needed());
        EXPECT_EQ(remaining, c.left_over);
    }
}

TEST(CPAssembler, ZeroBytesOnlyReportAndACompletedAssemblerStartsAgain)
{
    ZubMbcsTool::CPAssembler assembler(ZubMbcsTool(ZubEnc::utf8));
    const Bytes text = bytes("E2 82 AC C3 A9");
    const std::uint8_t* cursor = text.data();
    std::size_t none = 0;
    EXPECT_FALSE(assembler.feed(cursor, none));
    EXPECT_EQ(assembler.get_bytes_held(), 0u);

    std::size_t one = 1;
    EXPECT_FALSE(assembler.feed(cursor, one));
    EXPECT_EQ(assembler.get_bytes_needed(), 3u);
    std::size_t rest = 4;
    EXPECT_TRUE(assembler.feed(cursor, rest));
    EXPECT_EQ(rest, 2u);
    EXPECT_TRUE(assembler.feed(cursor, none)); // reports, keeps the character
    EXPECT_EQ(assembler.get_code_point(), 0x20AC);

    EXPECT_TRUE(assembler.feed(cursor, rest)); // clears first, then takes C3 A9
    EXPECT_EQ(assembler.get_code_point(), 0xE9);
    EXPECT_EQ(hex(assembler.get_bytes(), assembler.get_bytes_held()), "C3 A9");
    EXPECT_EQ(cursor, text.data() + text.size());
}

// ---- Peers -----------------------------------------------------------------------------

namespace
{
// Runs a python3 script over an input file and returns its output lines.
std::vector<std::string> run_python(const std::string& script, const std::string& mode,
                                    const std::string& input)
{
    char folder_pattern[] = "/tmp/vindle-cp-test-XXXXXX";
    if (!mkdtemp(folder_pattern))
        return {};
    const std::string folder = folder_pattern;
    std::ofstream(folder + "/script.py") << script;
    std::ofstream(folder + "/input.txt") << input;
    const std::string command =
        "python3 " + folder + "/script.py " + mode + " " + folder + "/input.txt";
    std::vector<std::string> lines;
    std::istringstream output(vindle_test::run_command(command));
    for (std::string text; std::getline(output, text);)
        lines.push_back(text);
    std::filesystem::remove_all(folder);
    return lines;
}

// enc: one code point (hex) a line -> its five encodings (surrogates passed through).
// dec: "codec hexbytes" a line -> "cp length" of the first character, or "-".
constexpr const char* k_python_script = R"(import sys
mode, path = sys.argv[1], sys.argv[2]
codecs = ['utf-8', 'utf-16-le', 'utf-16-be', 'utf-32-le', 'utf-32-be']
out = []
for line in open(path):
    f = line.split()
    if mode == 'enc':
        c = chr(int(f[0], 16))
        out.append(' '.join(c.encode(k, 'surrogatepass').hex().upper() for k in codecs))
    else:
        data = bytes.fromhex(f[1])
        res = '-'
        for n in range(1, len(data) + 1):
            try:
                s = data[:n].decode(f[0])
            except UnicodeDecodeError:
                continue
            if len(s) == 1:
                res = '%x %d' % (ord(s), n)
            break
        out.append(res)
print('\n'.join(out))
)";

const EEncoding k_unicode_forms[] = {ZubEnc::utf8, ZubEnc::utf16_le, ZubEnc::utf16_be,
                                     ZubEnc::utf32_le, ZubEnc::utf32_be};
const char* const k_python_codecs[] = {"utf-8", "utf-16-le", "utf-16-be", "utf-32-le", "utf-32-be"};

std::string plain_hex(const std::uint8_t* data, std::size_t size)
{
    std::string spaced = hex(data, size), out;
    for (char c : spaced)
    {
        if (c != ' ')
            out += c;
    }
    return out;
}

// Random scalar values spread over the four UTF-8 lengths; surrogates when asked.
std::uint32_t random_code_point(std::mt19937& rng, bool surrogates)
{
    static const std::pair<std::uint32_t, std::uint32_t> ranges[] = {
        {0x0, 0x7F}, {0x80, 0x7FF}, {0x800, 0xFFFF}, {0x10000, 0x10FFFF}};
    for (;;)
    {
        const auto& range = ranges[rng() % 4];
        const std::uint32_t cp =
            std::uniform_int_distribution<std::uint32_t>(range.first, range.second)(rng);
        if (surrogates || cp < 0xD800 || cp > 0xDFFF)
            return cp;
    }
}
} // namespace

TEST(CPIteratorPeers, WriteAtEncodesLikePython)
{
    std::mt19937 rng(20240611);
    std::vector<std::uint32_t> code_points = {0x0,    0x7F,   0x80,    0x7FF,   0x800,
                                              0xD7FF, 0xD800, 0xDBFF,  0xDC00,  0xDFFF,
                                              0xE000, 0xFFFF, 0x10000, 0x10FFFF};
    for (int i = 0; i < 3000; ++i)
        code_points.push_back(random_code_point(rng, true));
    std::ostringstream input;
    for (std::uint32_t cp : code_points)
        input << std::hex << cp << '\n';
    const auto lines = run_python(k_python_script, "enc", input.str());
    ASSERT_EQ(lines.size(), code_points.size()) << "python3 did not answer";

    for (std::size_t i = 0; i < code_points.size(); ++i)
    {
        std::istringstream expected(lines[i]);
        for (EEncoding encoding : k_unicode_forms)
        {
            std::string want;
            expected >> want;
            std::uint8_t buffer[8];
            const std::uint32_t end = iterator_of(encoding).write_at(buffer, 0, code_points[i]);
            ASSERT_EQ(plain_hex(buffer, end), want)
                << "code point " << std::hex << code_points[i] << " in " << encoding;
        }
    }
}

TEST(CPIteratorPeers, SafeAtAgreesWithPythonExceptWhereLenient)
{
    std::mt19937 rng(7001);
    // Byte classes that make every kind of sequence likely.
    auto utf8_byte = [&]
    {
        static const std::pair<int, int> classes[] = {{0x00, 0x7F}, {0x80, 0xBF}, {0x80, 0xBF},
                                                      {0xC0, 0xDF}, {0xE0, 0xEF}, {0xF0, 0xFF}};
        const auto& c = classes[rng() % 6];
        return static_cast<std::uint8_t>(
            std::uniform_int_distribution<int>(c.first, c.second)(rng));
    };
    auto unit16 = [&]() -> std::uint32_t
    {
        switch (rng() % 4)
        {
        case 0:
            return 0xD800 + rng() % 0x400;
        case 1:
            return 0xDC00 + rng() % 0x400;
        case 2:
            return rng() % 0x80;
        default:
            return rng() % 0x10000;
        }
    };
    auto unit32 = [&]() -> std::uint32_t
    {
        switch (rng() % 4)
        {
        case 0:
            return 0xD800 + rng() % 0x800;
        case 1:
            return 0x10FFF0 + rng() % 0x20;
        case 2:
            return rng();
        default:
            return rng() % 0x110000;
        }
    };

    struct Sample
    {
        int form;
        Bytes data;
    };
    std::vector<Sample> samples;
    std::ostringstream input;
    for (int i = 0; i < 6000; ++i)
    {
        const int form = i % 5;
        Bytes data(4);
        std::uint8_t* p = data.data();
        if (form == 0)
        {
            for (auto& b : data)
                b = utf8_byte();
        }
        else if (form <= 2)
        {
            for (int u = 0; u < 2; ++u)
            {
                const auto value = unit16();
                p[2 * u + (form == 1 ? 0 : 1)] = static_cast<std::uint8_t>(value);
                p[2 * u + (form == 1 ? 1 : 0)] = static_cast<std::uint8_t>(value >> 8);
            }
        }
        else
        {
            iterator_of(k_unicode_forms[form]).write_at(p, 0, unit32());
        }
        input << k_python_codecs[form] << ' ' << plain_hex(p, 4) << '\n';
        samples.push_back({form, data});
    }
    const auto lines = run_python(k_python_script, "dec", input.str());
    ASSERT_EQ(lines.size(), samples.size()) << "python3 did not answer";

    for (std::size_t i = 0; i < samples.size(); ++i)
    {
        const Sample& s = samples[i];
        const EEncoding encoding = k_unicode_forms[s.form];
        std::uint32_t length = 0;
        const std::uint32_t ours = iterator_of(encoding).safe_at(s.data.data(), length);
        SCOPED_TRACE(std::string(k_python_codecs[s.form]) + " " + hex(s.data) +
                     " python: " + lines[i]);
        if (lines[i] != "-")
        {
            std::istringstream answer(lines[i]);
            std::uint32_t cp = 0, n = 0;
            answer >> std::hex >> cp >> std::dec >> n;
            EXPECT_EQ(ours, cp);
            EXPECT_EQ(length, n);
        }
        else if (ours != INVALID)
        {
            // The documented leniency: over-long UTF-8, surrogate values, UTF-8 up to
            // 0x1FFFFF, lead bytes F8..FF read as four-byte forms. UTF-16 has none.
            const bool surrogate = ours >= 0xD800 && ours <= 0xDFFF;
            const bool wide_lead = encoding == ZubEnc::utf8 && s.data[0] >= 0xF8;
            const bool over_long =
                encoding == ZubEnc::utf8 &&
                ZubMbcsTool::get_bytes_needed(encoding, ours) < static_cast<int>(length);
            const bool beyond = encoding == ZubEnc::utf8 && ours > 0x10FFFF;
            EXPECT_TRUE(s.form != 1 && s.form != 2 &&
                        (surrogate || over_long || beyond || wide_lead))
                << "accepted " << std::hex << ours;
        }
    }
}

namespace
{
// The whole of `input` converted by glibc iconv.
Bytes iconv_convert(const char* from, const char* to, const Bytes& input)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return {};
    Bytes output(input.size() * 2 + 16);
    char* in = const_cast<char*>(reinterpret_cast<const char*>(input.data()));
    std::size_t in_left = input.size();
    char* out = reinterpret_cast<char*>(output.data());
    std::size_t out_left = output.size();
    const std::size_t rc = iconv(cd, &in, &in_left, &out, &out_left);
    iconv_close(cd);
    if (rc == static_cast<std::size_t>(-1) || in_left != 0)
        return {};
    output.resize(output.size() - out_left);
    return output;
}
} // namespace

TEST(CPIteratorPeers, RandomTextDecodesAndEncodesLikeIconv)
{
    const char* const iconv_names[] = {"UTF-8", "UTF-16LE", "UTF-16BE", "UTF-32LE", "UTF-32BE"};
    for (std::uint32_t seed : {1u, 2u, 3u})
    {
        std::mt19937 rng(seed);
        std::vector<std::uint32_t> text(4000);
        Bytes utf32;
        for (auto& cp : text)
        {
            cp = random_code_point(rng, false);
            for (int shift = 0; shift < 32; shift += 8)
                utf32.push_back(static_cast<std::uint8_t>(cp >> shift));
        }
        for (int form = 0; form < 5; ++form)
        {
            const EEncoding encoding = k_unicode_forms[form];
            SCOPED_TRACE(std::string(iconv_names[form]) + " seed " + std::to_string(seed));
            const Bytes peer = iconv_convert("UTF-32LE", iconv_names[form], utf32);
            ASSERT_FALSE(peer.empty());
            const auto end = static_cast<std::uint32_t>(peer.size());
            const ZubMbcsTool tool(encoding);

            // Decoding the peer's bytes gives the text back.
            ZubMbcsTool::CPIterator in(tool, peer.data(), 0);
            std::vector<std::uint32_t> decoded, starts;
            while (in.position() < end)
            {
                starts.push_back(in.position());
                decoded.push_back(in.next_checked(end));
            }
            EXPECT_EQ(decoded, text);

            // Stepping back visits the same starts.
            ZubMbcsTool::CPIterator back(tool, peer.data(), end);
            for (auto start = starts.rbegin(); start != starts.rend(); ++start)
            {
                --back;
                ASSERT_EQ(back.position(), *start);
            }

            // Encoding the text gives the peer's bytes.
            Bytes encoded(peer.size() + 8);
            ZubMbcsTool::CPWriteIterator out(tool, encoded.data(), 0);
            for (std::uint32_t cp : text)
                out.write(cp);
            encoded.resize(out.position());
            EXPECT_TRUE(encoded == peer);

            EXPECT_TRUE(ZubMbcsTool::check_conformance(peer.data(), peer.data() + end, encoding));
            EXPECT_EQ(ZubMbcsTool::count_code_points(encoding, peer.data(), end), text.size());
        }
    }
}
