// ZubTextStreamReader: signatures, the Unicode guess, lines, characters and reading to the
// end, over memory streams holding a few bytes written by the tests.
#include "Zub/zublib/text/ZubTextStreamReader.h"

#include "Zub/zublib/core/ZubByteStream.h"
#include "Zub/zublin/platform/CZUBFile.h"
#include "tests/support/TempFile.h"
#include "tests/support/TestProcess.h"
#include "tests/support/ZubTestText.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

using namespace vindle_test;

namespace
{
using namespace std::string_literals;

// A memory stream over its own copy of `bytes`.
struct Source
{
    std::string bytes;
    ZubByteStream stream;
    explicit Source(std::string data) : bytes(std::move(data))
    {
        stream.attach_memory(bytes.data(), bytes.size());
    }
};

TEST(ZubTextStreamReader, SignaturesDecideTheEncoding)
{
    struct Case
    {
        std::string bytes;
        EEncoding encoding;
        std::string text; // bytes of the text read
        std::uint64_t position;
    };
    const Case cases[] = {
        {"\xFF\xFE\0\0A\0\0\0"s, ZubEnc::utf32_le, "A\0\0\0"s, 8},
        {"\xFF\xFE"
         "A\0"s,
         ZubEnc::utf16_le, "A\0"s, 4},
        {"\xFE\xFF\0A"s, ZubEnc::utf16_be, "\0A"s, 4},
        {"\0\0\xFE\xFF\0\0\0A"s, ZubEnc::utf32_be, "\0\0\0A"s, 8},
        {"\xFF\xFE"s, ZubEnc::utf16_le, "", 2},
        {"\xEF\xBB\xBF"s, ZubEnc::utf8, "", 3},
        {"+/v8-A"s, ZubEnc::utf7, "A", 6},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(hex_of(c.bytes));
        Source source(c.bytes);
        ZubTextStreamReader reader(&source.stream, 0, ZubEnc::unknown, true);
        ZubDescStr text;
        EXPECT_TRUE(reader.read_text(text));
        EXPECT_EQ(c.encoding, reader.get_encoding());
        EXPECT_EQ(c.encoding, text.get_encoding());
        EXPECT_TRUE(reader.is_signature_found());
        EXPECT_TRUE(reader.is_encoding_decided());
        EXPECT_EQ(c.text, bytes_of(text));
        EXPECT_EQ(c.position, reader.get_position());
    }
}

TEST(ZubTextStreamReader, NoSignatureTakesTheFallbackAndRestoresThePosition)
{
    struct Case
    {
        EEncoding fallback;
        EEncoding expected;
    };
    for (const Case& c :
         {Case{ZubEnc::unknown, 1252}, Case{1250, 1250}, Case{ZubEnc::utf8, ZubEnc::utf8}})
    {
        Source source("xxAB");
        ZubTextStreamReader reader(&source.stream, 2, ZubEnc::unknown, true);
        reader.detect_signature(c.fallback);
        EXPECT_EQ(c.expected, reader.get_encoding());
        EXPECT_EQ(2u, reader.get_position());
        EXPECT_FALSE(reader.is_signature_found());
        EXPECT_FALSE(reader.is_encoding_decided());
        EXPECT_TRUE(reader.is_signature_checked());
    }
    // A signature-like start shorter than its entry is no signature.
    Source short_source("\xEF\xBB"s);
    ZubTextStreamReader reader(&short_source.stream, 0, ZubEnc::unknown, true);
    reader.detect_signature(ZubEnc::unknown);
    EXPECT_FALSE(reader.is_signature_found());
    EXPECT_EQ(0u, reader.get_position());
}

TEST(ZubTextStreamReader, GuessesUnicodeWithoutSignature)
{
    struct Case
    {
        std::string bytes;
        EEncoding fallback;
        EEncoding expected;
        bool decided;
    };
    const Case cases[] = {
        // UTF-8 with a character of several bytes wins whatever the fallback.
        {"caf\xC3\xA9", ZubEnc::unknown, ZubEnc::utf8, true},
        {"caf\xC3\xA9", 1250, ZubEnc::utf8, true},
        {"caf\xC3\xA9", ZubEnc::utf16_le, ZubEnc::utf8, true},
        // A character cut by the end of the sample is no fault.
        {"\xC3\xA9 \xE2\x82", 1252, ZubEnc::utf8, true},
        // Plain ASCII keeps the fallback (1252 when none) unless it is UTF-8.
        {"abc", ZubEnc::unknown, 1252, false},
        {"abc", 1250, 1250, false},
        {"abc", ZubEnc::utf8, ZubEnc::utf8, true},
        // Over-long forms and encoded surrogates are not UTF-8.
        {"a\xC0\xAF"
         "b",
         1252, 1252, false},
        {"a\xED\xA0\x80"
         "b",
         1252, 1252, false},
        // UTF-16 when enough units are below 0x2000.
        {"A\0B\0"s, 1252, ZubEnc::utf16_le, true},
        {"\0A\0B"s, 1252, ZubEnc::utf16_be, true},
        // UTF-32 as soon as it walks without fault.
        {"A\0\0\0B\0\0\0"s, 1252, ZubEnc::utf32_le, true},
        {"\0\0\0A\0\0\0B"s, 1252, ZubEnc::utf32_be, true},
        // Bytes that fit no candidate.
        {"\xFF\xFF\xFF\xFF\0\0\0\0"s, 1252, 1252, false},
        // Found by fuzzing: lines were read in the fallback, the text as UTF-16.
        {"\x01\0a"s, 1252, ZubEnc::utf16_le, true},
        // The guess sees all of the data, not only the first line.
        {"a\nb\n\xC3\xA9", 1252, ZubEnc::utf8, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(hex_of(c.bytes) + " fallback " + std::to_string(c.fallback));
        Source source(c.bytes);
        ZubTextStreamReader reader(&source.stream, 0, c.fallback, true);
        ZubDescStr text;
        EXPECT_TRUE(reader.read_text(text));
        EXPECT_EQ(c.expected, reader.get_encoding());
        EXPECT_EQ(c.expected, text.get_encoding());
        EXPECT_EQ(c.decided, reader.is_encoding_decided());

        // Lines and characters come in the encoding the whole text gets, and the lines
        // join to the text.
        ZubTextStreamReader by_line(&source.stream, 0, c.fallback, true);
        std::string joined;
        ZubDescStr line;
        for (int guard = 0; guard < 100; ++guard)
        {
            const bool more = by_line.get_line(line, true);
            EXPECT_EQ(c.expected, line.get_encoding());
            joined += bytes_of(line);
            if (!more)
                break;
        }
        EXPECT_EQ(hex_of(bytes_of(text)), hex_of(joined.substr(0, text.get_byte_length())));
        EXPECT_EQ(c.decided, by_line.is_encoding_decided());
        ZubTextStreamReader by_char(&source.stream, 0, c.fallback, true);
        std::uint32_t code_point = 0;
        by_char.get_char(code_point);
        EXPECT_EQ(c.expected, by_char.get_encoding());
    }
    // A NUL byte: never UTF-8, also with UTF-8 as the fallback.
    Source nul("ab\0cd"s);
    ZubTextStreamReader reader(&nul.stream, 0, ZubEnc::utf8, true);
    ZubDescStr text;
    reader.read_text(text);
    EXPECT_NE(ZubEnc::utf8, reader.get_encoding());
    // Without the detect flag nothing is guessed.
    Source plain("caf\xC3\xA9");
    ZubTextStreamReader fixed(&plain.stream, 0, 1252, false);
    fixed.read_text(text);
    EXPECT_EQ(1252u, fixed.get_encoding());
    EXPECT_EQ(5u, text.get_byte_length());
}

TEST(ZubTextStreamReader, ReadTextCutsToWholeUnitsAndHonoursTheLimit)
{
    Source source("a\0b\0c"s);
    ZubTextStreamReader reader(&source.stream, 0, ZubEnc::utf16_le, false);
    ZubDescStr text;
    EXPECT_TRUE(reader.read_text(text, 3));
    EXPECT_EQ("a\0"s, bytes_of(text));
    EXPECT_EQ(2u, reader.get_position());
    EXPECT_TRUE(reader.read_text(text));
    EXPECT_EQ("b\0"s, bytes_of(text));
    EXPECT_EQ(4u, reader.get_position());

    // read_bytes rounds the count down to whole units.
    ZubTextStreamReader bytes_reader(&source.stream, 0, ZubEnc::utf16_le, false);
    char buffer[8] = {};
    std::uint64_t got = 0;
    EXPECT_TRUE(bytes_reader.read_bytes(buffer, 3, got));
    EXPECT_EQ(2u, got);
    EXPECT_TRUE(bytes_reader.read_bytes(buffer, 8, got));
    EXPECT_EQ(2u, got);
    EXPECT_EQ('b', buffer[0]);
    EXPECT_TRUE(bytes_reader.read_bytes(buffer, 8, got));
    EXPECT_EQ(0u, got);

    std::uint64_t units = 0;
    EXPECT_TRUE(bytes_reader.get_length_in_units(units));
    EXPECT_EQ(2u, units);
    ZubTextStreamReader unknown(&source.stream, 0, ZubEnc::unknown, false);
    EXPECT_FALSE(unknown.get_length_in_units(units));
}

TEST(ZubTextStreamReader, ReadsAStreamOfUnknownLengthInBlocks)
{
    // A sequential file: the stream cannot tell its length, so the text comes in blocks;
    // those read before the guess are tagged with the final encoding. The limit keeps the
    // stream in its window, which lets the signature check go back to the start.
    std::string bytes(1500, 'x');
    bytes += "\xC3\xA9";
    TempFile file(bytes);
    auto* io = new CZUBFile(utf8(file.path));
    ASSERT_EQ(0, io->Open(CZUBFile::access_read | CZUBFile::flag_open_existing |
                          CZUBFile::flag_sequential)
                     .code());
    ZubByteStream stream(io, true, ZubByteStream::CACHE_SIZE);
    ZubTextStreamReader reader(&stream, 0, ZubEnc::unknown, true);
    std::uint64_t units = 0;
    EXPECT_FALSE(reader.get_length_in_units(units));
    ZubDescStr text;
    EXPECT_TRUE(reader.read_text(text)) << reader.get_first_error().code();
    EXPECT_TRUE(bytes == bytes_of(text)) << text.get_byte_length();
    EXPECT_EQ(ZubEnc::utf8, text.get_encoding());
}

TEST(ZubTextStreamReader, GetLineSplitsAtEveryDelimiter)
{
    struct Line
    {
        std::string text;
        bool result;
        int delimiter;
    };
    struct Case
    {
        std::string name;
        std::string bytes;
        EEncoding encoding;
        bool with_delimiter;
        std::vector<Line> lines;
    };
    const std::string long_line(1000, 'x');
    const std::string edge(511, 'y');
    const Case cases[] = {
        {"cr-lf then cr",
         "a\r\nb\r",
         1252,
         false,
         {{"a", true, 2}, {"b", true, 1}, {"", false, 0}}},
        {"cr cr", "a\r\rb", 1252, false, {{"a", true, 1}, {"", true, 1}, {"b", false, 0}}},
        {"lf", "a\nb", 1252, false, {{"a", true, 1}, {"b", false, 0}}},
        {"with delimiter",
         "a\r\nb\nc\r",
         1252,
         true,
         {{"a\r\n", true, 2}, {"b\n", true, 1}, {"c\r", true, 1}, {"", false, 0}}},
        {"cr at a block's end", edge + "\r\nz", 1252, false, {{edge, true, 2}, {"z", false, 0}}},
        {"cr at a block's end, kept",
         edge + "\r\nz",
         1252,
         true,
         {{edge + "\r\n", true, 2}, {"z", false, 0}}},
        {"line over several blocks",
         long_line + "\n",
         1252,
         false,
         {{long_line, true, 1}, {"", false, 0}}},
        {"utf-16be", "\0a\0\r\0\n"s, ZubEnc::utf16_be, false, {{"\0a"s, true, 2}, {"", false, 0}}},
        {"utf-16le",
         "a\0\r\0b\0"s,
         ZubEnc::utf16_le,
         false,
         {{"a\0"s, true, 1}, {"b\0"s, false, 0}}},
        {"utf-16le 0D0A inside a unit",
         "\x0D\x0A\n\0"s,
         ZubEnc::utf16_le,
         false,
         {{"\x0D\x0A"s, true, 1}, {"", false, 0}}},
        {"utf-32be",
         "\0\0\0a\0\0\0\r\0\0\0\n"s,
         ZubEnc::utf32_be,
         false,
         {{"\0\0\0a"s, true, 2}, {"", false, 0}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Source source(c.bytes);
        ZubTextStreamReader reader(&source.stream, 0, c.encoding, false);
        for (const Line& expected : c.lines)
        {
            ZubDescStr line;
            int delimiter = -1;
            EXPECT_EQ(expected.result, reader.get_line(line, c.with_delimiter, &delimiter));
            EXPECT_EQ(expected.text, bytes_of(line));
            EXPECT_EQ(expected.delimiter, delimiter);
            EXPECT_EQ(c.encoding, line.get_encoding());
        }
    }
}

TEST(ZubTextStreamReader, GetLineOverAFileAcrossWindowEdges)
{
    // A file stream holds 2048-byte windows: a CR LF and a UTF-16 unit split by the edge.
    std::string bytes(2047, 'x');
    bytes += "\r\nz\n";
    std::string wide;
    for (int i = 0; i < 1023; ++i)
        wide += "y\0"s;
    wide += "\r\0\n\0z\0\n\0"s;
    struct Case
    {
        std::string bytes;
        std::uint64_t start;
        EEncoding encoding;
        std::string first;
    };
    for (const Case& c : {Case{bytes, 0, 1252, std::string(2047, 'x')},
                          Case{"-" + wide, 1, ZubEnc::utf16_le, wide.substr(0, 2046)}})
    {
        TempFile file(c.bytes);
        ZubByteStream stream;
        ASSERT_EQ(0, stream.open_file(utf8(file.path), 0x221).code());
        ZubTextStreamReader reader(&stream, c.start, c.encoding, false);
        ZubDescStr line;
        int delimiter = 0;
        EXPECT_TRUE(reader.get_line(line, false, &delimiter));
        EXPECT_TRUE(c.first == bytes_of(line)) << line.get_byte_length();
        EXPECT_EQ(2, delimiter);
        EXPECT_TRUE(reader.get_line(line, false, &delimiter));
        EXPECT_EQ(c.encoding == 1252 ? "z"s : "z\0"s, bytes_of(line));
    }
}

TEST(ZubTextStreamReader, GetCharToTheEndLeavesLaterReadsWorking)
{
    Source source("\xC3\xA9\xF0\x9F\x98\x80");
    ZubTextStreamReader reader(&source.stream, 0, ZubEnc::utf8, false);
    std::uint32_t code_point = 0;
    ASSERT_TRUE(reader.get_char(code_point));
    EXPECT_EQ(0xE9u, code_point);
    ASSERT_TRUE(reader.get_char(code_point));
    EXPECT_EQ(0x1F600u, code_point);
    EXPECT_FALSE(reader.get_char(code_point));
    EXPECT_EQ(1, reader.get_error().code());
    EXPECT_FALSE(reader.has_error());
    ZubDescStr text;
    EXPECT_TRUE(reader.read_text(text));
    EXPECT_TRUE(text.is_empty());
    reader.set_position(0);
    EXPECT_TRUE(reader.read_text(text));
    EXPECT_EQ(6u, text.get_byte_length());

    // UTF-16: a surrogate pair arrives as one character.
    Source wide("\x3D\xD8\x00\xDE"s);
    ZubTextStreamReader wide_reader(&wide.stream, 0, ZubEnc::utf16_le, false);
    ASSERT_TRUE(wide_reader.get_char(code_point));
    EXPECT_EQ(0x1F600u, code_point);

    // A failure is kept: later errors do not replace it.
    ZubTextStreamReader failing(&source.stream, 0, ZubEnc::utf8, false);
    failing.set_error(ZubDescriptiveError(1090, nullptr));
    failing.set_error(ZubDescriptiveError(1098, nullptr));
    EXPECT_EQ(1090, failing.get_first_error().code());
    EXPECT_FALSE(failing.read_text(text));

    ZubTextStreamReader no_stream;
    EXPECT_FALSE(no_stream.read_text(text));
    EXPECT_EQ(1003, no_stream.get_first_error().code());

    // An encoding without a decoder: the code is answered, nothing is thrown.
    Source sjis(" "s);
    ZubTextStreamReader sjis_reader(&sjis.stream, 0, 932, false);
    bool got = true;
    EXPECT_NO_THROW(got = sjis_reader.get_char(code_point));
    EXPECT_FALSE(got);
    EXPECT_EQ(1038, sjis_reader.get_first_error().code());
}

TEST(ZubTextStreamReader, DetectByReadingAndCopies)
{
    Source source("caf\xC3\xA9");
    ZubTextStreamReader reader(&source.stream, 0, ZubEnc::unknown, true);
    ZubDescStr sample;
    reader.detect_by_reading(3, &sample, true);
    // The first three bytes are plain ASCII: the fallback holds, nothing decided yet.
    EXPECT_EQ("caf", bytes_of(sample));
    EXPECT_EQ(1252u, reader.get_encoding());
    EXPECT_EQ(0u, reader.get_position());
    reader.detect_by_reading(ZubTextStreamReader::NO_LIMIT, nullptr, true);
    EXPECT_EQ(ZubEnc::utf8, reader.get_encoding());
    EXPECT_EQ(0u, reader.get_position());

    // A copy reads on its own, with the same encoding state.
    ZubTextStreamReader copy(reader);
    std::uint32_t code_point = 0;
    ASSERT_TRUE(copy.get_char(code_point));
    EXPECT_EQ(0u, reader.get_position());
    copy.set_position(3);
    ASSERT_TRUE(copy.get_char(code_point));
    EXPECT_EQ(0xE9u, code_point);
    ZubTextStreamReader assigned;
    assigned = copy;
    assigned.set_position(3);
    ASSERT_TRUE(assigned.get_char(code_point));
    EXPECT_EQ(0xE9u, code_point);

    // With a signature, nothing is read.
    Source signed_source("\xEF\xBB\xBF"
                         "abc");
    ZubTextStreamReader signed_reader(&signed_source.stream, 0, ZubEnc::unknown, true);
    signed_reader.detect_by_reading(ZubTextStreamReader::NO_LIMIT, &sample, true);
    EXPECT_EQ(ZubEnc::utf8, signed_reader.get_encoding());
    EXPECT_EQ(3u, signed_reader.get_position());
}
} // namespace

// A rough cross-check of the guess against libmagic (`file -b --mime-encoding`). The two
// answer different questions, so the expected differences are written down here and only
// the agreements are asserted.
TEST(ZubTextStreamReader, GuessAgreesWithFileWhereBothDecide)
{
    int status = -1;
    run_command("file --version", &status);
    if (status != 0)
        GTEST_SKIP() << "file (libmagic) is not installed";
    struct Sample
    {
        std::string bytes;
        const char* magic;  // what `file` answers
        EEncoding expected; // what the reader settles on with fallback 0xFFFF
    };
    const Sample samples[] = {
        {"caf\xC3\xA9 au lait\n", "utf-8", ZubEnc::utf8},
        {"\xEF\xBB\xBFsigned\n", "utf-8", ZubEnc::utf8},
        {"\xFF\xFEh\0i\0\n\0"s, "utf-16le", ZubEnc::utf16_le},
        {"\xFE\xFF\0h\0i\0\n"s, "utf-16be", ZubEnc::utf16_be},
        // `file` names plain ASCII; the reader keeps its fallback (1252 when none).
        {"plain ascii\n", "us-ascii", 1252},
        // `file` calls Latin-1 bytes iso-8859-1; the reader keeps the fallback as well.
        {"caf\xE9\n", "iso-8859-1", 1252},
        // Without a byte-order mark `file` sees binary; the reader counts the 16-bit units.
        {"h\0e\0l\0l\0o\0 \0w\0o\0r\0l\0d\0\n\0"s, "binary", ZubEnc::utf16_le},
    };
    for (const Sample& s : samples)
    {
        SCOPED_TRACE(hex_of(s.bytes));
        TempFile file(s.bytes);
        EXPECT_EQ(run("file -b --mime-encoding " + shell_quoted(file.path)), s.magic);
        Source source(s.bytes);
        ZubTextStreamReader reader(&source.stream, 0, ZubEnc::unknown, true);
        ZubDescStr text;
        EXPECT_TRUE(reader.read_text(text));
        EXPECT_EQ(s.expected, reader.get_encoding());
    }
}

namespace
{
// The UTF-8 step of the guess as written: a character at a time; 0 a fault, 1 plain ASCII,
// 2 a character of several bytes met; a character cut by the end is no fault.
int reference_utf8_walk(const std::string& bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    bool multibyte = false;
    for (std::size_t i = 0; i < n;)
    {
        const unsigned lead = p[i];
        if (lead == 0)
            return 0;
        if (lead < 0x80)
        {
            ++i;
            continue;
        }
        if (lead < 0xC0 || lead >= 0xF8)
            return 0;
        const std::size_t trail = lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
        const std::uint32_t minimum[] = {0, 0x80, 0x800, 0x10000};
        std::uint32_t code_point = lead & (0x3Fu >> trail);
        const std::size_t available = std::min(trail, n - i - 1);
        for (std::size_t k = 1; k <= available; ++k)
        {
            if ((p[i + k] & 0xC0) != 0x80)
                return 0;
            code_point = code_point << 6 | (p[i + k] & 0x3F);
        }
        if (available < trail)
            break;
        if (code_point < minimum[trail] || code_point > 0x10FFFF ||
            (code_point >= 0xD800 && code_point <= 0xDFFF))
            return 0;
        multibyte = true;
        i += trail + 1;
    }
    return multibyte ? 2 : 1;
}
} // namespace

TEST(ZubTextStreamReader, Utf8GuessMatchesACharacterAtATimeWalk)
{
    // Mostly valid texts of many lengths (the blocks checked at once end a few bytes
    // before the end) with one or two faults or cut characters anywhere: boundary code
    // points, overlong forms, surrogates, values past U+10FFFF, stray and missing
    // continuations, NUL, invalid leads; some texts are long runs of ASCII.
    const char* pieces[] = {"a", "bc d", "\xC2\x80", "\xDF\xBF", "\xE0\xA0\x80", "\xEF\xBF\xBF",
                            "\xF0\x90\x80\x80", "\xF4\x8F\xBF\xBF", "\xC3\xA9", "\xE2\x82\xAC",
                            "\xED\x9F\xBF", "\xEE\x80\x80"};
    const char* faults[] = {"\xC0\x80", "\xC1\xBF", "\xE0\x9F\xBF", "\xED\xA0\x80", "\xED\xBF\xBF",
                            "\xF0\x8F\xBF\xBF", "\xF4\x90\x80\x80", "\xF5\x80\x80\x80", "\xF8",
                            "\xFF", "\x80", "\xBF", "\xC3", "\xE2\x82", "\xF0\x90\x80",
                            std::string(1, '\0').c_str(), "\xC3\xA9\x80", "\xE2\x41"};
    std::mt19937 random(30);
    for (int round = 0; round < 20000; ++round)
    {
        std::string bytes;
        const std::size_t length = round % 10 == 0 ? 200 + random() % 3000 : random() % 120;
        while (bytes.size() < length)
            // Every fifth round mostly plain ASCII, so faults also follow long ASCII runs.
            bytes += random() % (round % 5 == 1 ? 24 : 3) == 0 ? pieces[random() % 12]
                                                                : pieces[random() % 2];
        const int fault_count = static_cast<int>(random() % 3);
        for (int f = 0; f < fault_count; ++f)
        {
            const std::size_t at = bytes.empty() ? 0 : random() % (bytes.size() + 1);
            const std::size_t pick = random() % 18;
            bytes.insert(at, pick == 15 ? std::string(1, '\0') : std::string(faults[pick]));
        }
        if (random() % 4 == 0 && !bytes.empty())
            bytes.resize(bytes.size() - random() % std::min<std::size_t>(bytes.size(), 4));
        const int walk = reference_utf8_walk(bytes);
        const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
        for (EEncoding fallback : {ZubEnc::utf8, EEncoding(1252)})
        {
            const EEncoding guessed =
                ZubTextStreamReader::guess_unicode_encoding(data, bytes.size(), fallback);
            if (walk == 2 || (walk == 1 && fallback == ZubEnc::utf8))
                ASSERT_EQ(guessed, ZubEnc::utf8) << hex_of(bytes);
            else if (walk == 1)
                ASSERT_EQ(guessed, ZubEnc::unknown) << hex_of(bytes);
            else
                ASSERT_NE(guessed, ZubEnc::utf8) << hex_of(bytes);
        }
    }
}
