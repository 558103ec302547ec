// ZubTextStreamIter: delimiter rewriting, signatures, strict conversion, the delimiter
// kinds and texts, and copy_from_reader checked against iconv.
#include "Zub/zublib/text/ZubTextStreamIter.h"

#include "Zub/zublib/core/ZubByteStream.h"
#include "Zub/zublib/text/ZubTextStreamReader.h"
#include "tests/support/TempFile.h"
#include "tests/support/TestProcess.h"
#include "tests/support/ZubTestText.h"

#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

using namespace vindle_test;

namespace
{
using namespace std::string_literals;

// The bytes written into a growable memory stream.
std::string content(ZubByteStream& stream)
{
    // The buffer must have its full size before the read fills it. An empty stream is not read at
    // all and gives an empty string.
    std::uint64_t length = 0;
    stream.get_length(length);
    std::string bytes(length, '\0');
    if (length > 0)
        stream.read(0, bytes.data(), length);
    return bytes;
}

// The shell's `command -v` exits with zero only for a program it can find, so tests that need an
// outside tool can skip where it is absent.
bool have(const char* program)
{
    int status = -1;
    run_command(std::string("command -v ") + program + " >/dev/null 2>&1", &status);
    return status == 0;
}

std::string file_bytes(const std::string& path)
{
    // Binary mode matters because the results are compared byte for byte, line ends included.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

TEST(ZubTextStreamIter, MaintainedDelimitersBecomeTheWritersKind)
{
    struct Case
    {
        std::string name;
        EEncoding encoding;
        // 1 stands for CR LF, 2 for CR and 3 for LF; 100 leaves the choice to the first delimiter
        // in the text.
        int kind;
        std::vector<std::string> pieces; // UTF-8
        std::string expected;
        int final_kind;
    };
    // With kind 100, "a\nb\r\nc\rd" meets LF first, which fixes kind 3, and the later CR LF and CR
    // both turn into LF. A CR at the end of a piece may be half of a CR LF, so it is held: "a\r"
    // followed by "\nb" gives one line end, not two.
    const Case cases[] = {
        {"macos", 1252, 2, {"a\r\nb\nc"}, "a\rb\rc", 2},
        {"first met fixes the kind", 1252, 100, {"a\r\nb\nc"}, "a\r\nb\r\nc", 1},
        {"first met is lf", 1252, 100, {"a\nb\r\nc\rd"}, "a\nb\nc\nd", 3},
        {"first met is cr", 1252, 100, {"a\rb\nc"}, "a\rb\rc", 2},
        {"cr lf across pieces", 1252, 3, {"a\r", "\nb"}, "a\nb", 3},
        {"cr ending the last piece stays pending", 1252, 3, {"a\r"}, "a", 3},
        {"utf-16le units", ZubEnc::utf16_le, 3, {"a\r\nb"}, "a\0\n\0b\0"s, 3},
        {"utf-16be units", ZubEnc::utf16_be, 1, {"a\nb"}, "\0a\0\r\0\n\0b"s, 1},
        {"utf-32be units", ZubEnc::utf32_be, 2, {"a\n"}, "\0\0\0a\0\0\0\r"s, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZubByteStream stream;
        ZubByteStreamIter output(&stream);
        // The flags after the encoding are, in order, signature, strictness and delimiter
        // maintenance; the kind comes last.
        ZubTextStreamIter writer(&output, c.encoding, false, true, true, c.kind);
        for (const std::string& piece : c.pieces)
            writer.write(utf8(piece));
        EXPECT_EQ(hex_of(c.expected), hex_of(content(stream)));
        // The kind is read after the writes because an open kind 100 is replaced once a delimiter
        // has been met.
        EXPECT_EQ(c.final_kind, writer.get_line_delimiter_kind());
    }
}

TEST(ZubTextStreamIter, ExplicitLineEnds)
{
    struct Case
    {
        std::string name;
        int kind;
        std::string text;
        std::string expected;
        // Kinds 0 and 100 write the same CR LF here but end differently: 0 settles on 1, while 100
        // stays open for a delimiter still to come in the text.
        int final_kind;
    };
    const Case cases[] = {
        // No delimiter met yet: the encoding's default, and the kind stays open.
        {"kind still open", 100, "a", "a\r\n", 100},
        {"default kind", 0, "a", "a\r\n", 1},
        {"pending cr joins the line end", 3, "a\r", "a\n", 3},
        {"unix", 3, "a", "a\n", 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZubByteStream stream;
        ZubByteStreamIter output(&stream);
        ZubTextStreamIter writer(&output, ZubEnc::utf8, false, true, true, c.kind);
        // The second argument asks for a line end after the text. It also settles a held CR, so
        // "a\r" with kind 3 becomes "a\n" and not "a\n\n".
        writer.write(utf8(c.text), true);
        EXPECT_EQ(hex_of(c.expected), hex_of(content(stream)));
        EXPECT_EQ(c.final_kind, writer.get_line_delimiter_kind());
    }
    // Without maintenance, delimiters in the text pass unchanged.
    ZubByteStream stream;
    ZubByteStreamIter output(&stream);
    ZubTextStreamIter writer(&output, 1252, false, true, false, 3);
    // Kind 3 governs only the requested line end here. The CR closing the first piece stays a CR
    // in front of "c", and the final LF comes from the flag on the second write.
    writer.write(utf8("a\r\nb\r"));
    writer.write(utf8("c"), true);
    EXPECT_EQ("a\r\nb\rc\n", content(stream));
}

TEST(ZubTextStreamIter, SignaturesAndConversion)
{
    struct Case
    {
        EEncoding encoding;
        std::string expected; // signature and "A"
    };
    // The UTF-7 signature is itself a shifted run, and its closing "-" returns to direct
    // characters before the "A". Encoding 1252 has no signature, so only the letter is written.
    const Case cases[] = {
        {ZubEnc::utf8, "\xEF\xBB\xBF"
                       "A"},
        {ZubEnc::utf16_le, "\xFF\xFE"
                           "A\0"s},
        {ZubEnc::utf16_be, "\xFE\xFF\0A"s},
        {ZubEnc::utf32_le, "\xFF\xFE\0\0A\0\0\0"s},
        {ZubEnc::utf32_be, "\0\0\xFE\xFF\0\0\0A"s},
        {ZubEnc::utf7, "+/v8-A"},
        {1252, "A"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.encoding);
        ZubByteStream stream;
        ZubByteStreamIter output(&stream);
        ZubTextStreamIter writer(&output, c.encoding, true);
        writer.write(utf8("A"));
        writer.write(utf8("")); // the signature comes once
        EXPECT_EQ(hex_of(c.expected), hex_of(content(stream)));
        // The pending state must clear for 1252 too, although no signature bytes were written for
        // it.
        EXPECT_FALSE(writer.is_signature_pending());
    }

    // A strict US-ASCII writer refuses "é".
    ZubByteStream stream;
    ZubByteStreamIter output(&stream);
    ZubTextStreamIter strict(&output, ZubEnc::us_ascii, false, true);
    // A refused character leaves write as an exception, while copy_from_reader hands the same code
    // 1098 back as its result.
    EXPECT_EQ(1098, thrown_by([&] { strict.write(utf8("\xC3\xA9")); }).code);

    // A writer without encoding adopts the first text's.
    ZubByteStream adopted_stream;
    ZubByteStreamIter adopted_output(&adopted_stream);
    ZubTextStreamIter adopting(&adopted_output);
    // The first text is UTF-16BE, so its bytes 00 E9 go out as they are. The euro sign then
    // arrives as UTF-8 and must be converted to the adopted encoding, giving 20 AC.
    adopting.write(in(ZubEnc::utf16_be, "\xC3\xA9"));
    EXPECT_EQ(ZubEnc::utf16_be, adopting.get_encoding());
    EXPECT_TRUE(adopting.is_strict());
    adopting.write(utf8("\xE2\x82\xAC"));
    EXPECT_EQ("\0\xE9\x20\xAC"s, content(adopted_stream));
}

TEST(ZubTextStreamIter, WrittenTextsAreTheirConvertedCopies)
{
    // ASCII texts between encodings where ASCII reads alike skip the conversion: the bytes
    // and the failures must stay those of `converted`, with and without a context for the
    // pair (28602 names no character set), whatever the text and the strictness.
    const EEncoding targets[] = {1252, 28591, 28605, 28602, ZubEnc::us_ascii, 1250, 932,
                                 ZubEnc::utf16_le, ZubEnc::utf8};
    // The texts mix pure ASCII under three encodings, an empty text and characters above 0x7F, so
    // both the skipped and the real conversions are met. Nine targets, two strictness settings and
    // six texts make 108 combinations.
    const ZubDescStr texts[] = {utf8("ab\r\nc d"), utf8(""), utf8("caf\xC3\xA9"),
                                raw("plain", ZubEnc::us_ascii), raw("x\xE9y", 1252),
                                raw("tab\tend", 1252)};
    for (const EEncoding target : targets)
        for (const bool strict : {false, true})
            for (const ZubDescStr& text : texts)
            {
                SCOPED_TRACE(std::to_string(target) + (strict ? " strict " : " lenient ") +
                             std::to_string(text.get_encoding()) + " " + bytes_of(text));
                std::string expected;
                // The direct conversion supplies the reference. If it throws, only its code counts
                // and the expected bytes stay unused.
                const Thrown expected_failure =
                    thrown_by([&] { expected = bytes_of(text.converted(target, strict)); });
                ZubByteStream stream;
                ZubByteStreamIter output(&stream);
                ZubTextStreamIter writer(&output, target, false, strict);
                // Twice: the second write meets the pair already asked about.
                const Thrown failure = thrown_by(
                    [&]
                    {
                        writer.write(text);
                        writer.write(text);
                    });
                EXPECT_EQ(expected_failure.code, failure.code);
                if (expected_failure.code == 0)
                {
                    // Both writes must add the same bytes, so a result remembered from the first
                    // write may not change the second.
                    EXPECT_EQ(hex_of(expected + expected), hex_of(content(stream)));
                }
            }
}

TEST(ZubTextStreamIter, WriteMatchesIconv)
{
    if (!have("iconv"))
        GTEST_SKIP() << "iconv is not installed";
    // The characters take 1, 2, 3, 4 and 1 bytes in UTF-8. The four-byte one, U+1F600, lies above
    // U+FFFF and needs the surrogate pair D83D DE00 in UTF-16 but a single unit in UTF-32.
    const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z";
    TempFile source(text);
    // Names that state the byte order make iconv leave out the byte-order mark, which matches a
    // writer built without a signature.
    for (const auto& [encoding, name] :
         std::vector<std::pair<EEncoding, std::string>>{{ZubEnc::utf16_be, "UTF-16BE"},
                                                        {ZubEnc::utf32_le, "UTF-32LE"},
                                                        {ZubEnc::utf16_le, "UTF-16LE"}})
    {
        SCOPED_TRACE(name);
        ZubByteStream stream;
        ZubByteStreamIter output(&stream);
        ZubTextStreamIter writer(&output, encoding, false, true);
        writer.write(utf8(text));
        const std::string expected =
            run_command("iconv -f UTF-8 -t " + name + " " + shell_quoted(source.path));
        EXPECT_EQ(hex_of(expected), hex_of(content(stream)));
    }
}

TEST(ZubTextStreamIter, LineDelimiterTexts)
{
    struct Case
    {
        EEncoding encoding;
        int kind;
        std::string expected;
    };
    // Kind 0 takes the encoding's default: CR LF for UTF-8 and UTF-16LE, LF for 1252, and 0D 25
    // for 37, where 0x25 is the line feed. Kind 4 names that last pair outright, and in UTF-16LE
    // each of its values is widened to a unit, giving 0D 00 25 00.
    const Case cases[] = {
        {ZubEnc::utf16_be, 3, "\0\n"s},
        {ZubEnc::utf8, 0, "\r\n"},
        {37, 0, "\x0D\x25"},
        {1252, 0, "\n"},
        {1252, 2, "\r"},
        {ZubEnc::utf32_be, 1, "\0\0\0\r\0\0\0\n"s},
        {ZubEnc::utf16_le, 0, "\r\0\n\0"s},
        {ZubEnc::utf16_le, 4, "\r\0%\0"s},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.encoding) + " kind " + std::to_string(c.kind));
        const ZubDescStr text = ZubTextStreamIter::get_line_delimiter_text(c.encoding, c.kind);
        EXPECT_EQ(hex_of(c.expected), hex_of(bytes_of(text)));
        EXPECT_EQ(c.encoding, text.get_encoding());
    }
    // An explicit kind does not help without an encoding, because the width and order of the units
    // would be unknown. The call throws instead of returning an empty text.
    const Thrown wrong =
        thrown_by([] { ZubTextStreamIter::get_line_delimiter_text(ZubEnc::unknown, 1); });
    EXPECT_EQ(1023, wrong.code);
    EXPECT_EQ("wrong encoding in ZubTextStreamIter::get_line_delimiter_text", wrong.message);

    struct Shown
    {
        EEncoding encoding;
        int kind;
        std::string expected;
    };
    for (const Shown& s :
         {Shown{ZubEnc::utf8, 1, "CR LF"}, Shown{ZubEnc::utf16_be, 2, "CR"}, Shown{1252, 0, "LF"},
          Shown{37, 0, "CR LF"}, Shown{ZubEnc::utf32_le, 1, "CR LF"}})
    {
        // The display text is UTF-8 whatever encoding was asked about. Kind 0 is resolved first,
        // so 37 shows "CR LF" although its line feed byte is 0x25.
        const ZubDescStr shown = ZubTextStreamIter::get_line_delimiter_display(s.encoding, s.kind);
        EXPECT_EQ(s.expected, bytes_of(shown)) << s.encoding;
        EXPECT_EQ(ZubEnc::utf8, shown.get_encoding());
    }
}

TEST(ZubTextStreamIter, DetectsKindsAndNames)
{
    struct Case
    {
        ZubDescStr text;
        int expected;
    };
    // The answer is 100 when no delimiter can be named, as for the empty text or two CRs in a row.
    // An LF answers 3 even with a CR behind it, and in 37 a lone 0x25 is enough for kind 4. The
    // last two rows need whole units to be compared, not bytes.
    const Case cases[] = {
        {utf8("a\n\r"), 3},
        {utf8("a\r"), 2},
        {utf8("a\r\n"), 1},
        {utf8("a"), 100},
        {utf8(""), 100},
        {utf8("a\r\r"), 100},
        {utf8("a\n"), 3},
        {raw("a\x25", 37), 4},
        {raw("\0a\0\r\0\n"s, ZubEnc::utf16_be), 1},
        {raw("a\0\0\0\r\0\0\0"s, ZubEnc::utf32_le), 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, ZubTextStreamIter::detect_line_delimiter(c.text))
            << hex_of(bytes_of(c.text));

    struct Named
    {
        std::string name;
        int kind;
    };
    // Names match in lower case only, so "DOS" gives 100 just like an unknown name.
    for (const Named& n : {Named{"dos", 1}, Named{"macos", 2}, Named{"unix", 3}, Named{"ebcdic", 4},
                           Named{"DOS", 100}, Named{"", 100}, Named{"unknown", 100}})
        EXPECT_EQ(n.kind, ZubTextStreamIter::get_line_delimiter_kind(utf8(n.name))) << n.name;
    // The name is compared as characters: in UTF-16LE "dos" takes six bytes and is still found.
    EXPECT_EQ(1, ZubTextStreamIter::get_line_delimiter_kind(in(ZubEnc::utf16_le, "dos")));
    // The way back is not one to one: 0 has an empty name and 7 is "unknown", yet both names lead
    // to 100 when looked up.
    const std::pair<int, std::string> names[] = {{0, ""},         {1, "dos"},    {2, "macos"},
                                                 {3, "unix"},     {4, "ebcdic"}, {7, "unknown"},
                                                 {100, "unknown"}};
    for (const auto& [kind, name] : names)
        EXPECT_EQ(name, bytes_of(ZubTextStreamIter::get_line_delimiter_name(kind))) << kind;
}

// ---- copy_from_reader ------------------------------------------------------------

struct Copied
{
    // No expected code is negative, so a result that was never filled in cannot pass.
    int code = -1;
    std::string bytes;
    std::uint64_t reader_position = 0;
};

// Runs one copy wholly in memory, from a stream over the source bytes through a reader and a
// writer into a growable stream. The output and the reader's position are collected after a
// failure too, so callers can check what was written before it.
Copied copy(const std::string& source_bytes, EEncoding source, bool detect, EEncoding target,
            bool strict = true)
{
    ZubByteStream in_stream;
    in_stream.attach_memory(source_bytes.data(), source_bytes.size());
    ZubTextStreamReader reader(&in_stream, 0, source, detect);
    ZubByteStream out_stream;
    ZubByteStreamIter output(&out_stream);
    ZubTextStreamIter writer(&output, target, false, strict);
    Copied result;
    result.code = writer.copy_from_reader(reader).code();
    result.bytes = content(out_stream);
    result.reader_position = reader.get_position();
    return result;
}

TEST(ZubTextStreamIter, CopyFromReaderOutcomes)
{
    struct Case
    {
        std::string name;
        std::string source;
        EEncoding source_encoding;
        EEncoding target;
        int code;
        std::string expected;
        std::uint64_t position;
    };
    // Code 1100 means the data ended inside a character or unit. In "ab\xE2\x82" the last two
    // bytes begin a three-byte character, so "ab" is still written and the reader stands at 2, the
    // first byte not converted. Codes 1097 and 1098 leave the output empty in these rows.
    const Case cases[] = {
        {"same encoding", "a\r\nb\xE9", 1252, 1252, 0, "a\r\nb\xE9", 5},
        {"writer adopts", "a\xE9", 1252, ZubEnc::unknown, 0, "a\xE9", 2},
        {"utf-8 to utf-16be", "a\xC3\xA9", ZubEnc::utf8, ZubEnc::utf16_be, 0, "\0a\0\xE9"s, 3},
        {"ends inside a character", "ab\xE2\x82", ZubEnc::utf8, ZubEnc::utf16_le, 1100, "a\0b\0"s,
         2},
        // A code unit cut by the end of the data is held back too (iconv: "incomplete
        // character or shift sequence at end of buffer").
        {"ends inside a unit", "a\0b"s, ZubEnc::utf16_le, ZubEnc::utf8, 1100, "a", 2},
        {"ends inside a unit, same encoding", "a\0b"s, ZubEnc::utf16_le, ZubEnc::utf16_le, 1100,
         "a\0"s, 2},
        {"ends inside a utf-32 unit", "a\0\0\0b\0"s, ZubEnc::utf32_le, ZubEnc::utf8, 1100, "a", 4},
        {"no conversion", "ab", ZubEnc::utf8, ZubEnc::raw_bytes, 1097, "", 0},
        {"strict refusal", "\xC3\xA9", ZubEnc::utf8, ZubEnc::us_ascii, 1098, "", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Copied result = copy(c.source, c.source_encoding, false, c.target);
        EXPECT_EQ(c.code, result.code);
        EXPECT_EQ(hex_of(c.expected), hex_of(result.bytes));
        // The position matters where reading could go on: after a full copy, or in front of a cut
        // character once more data has come.
        if (c.code == 0 || c.code == 1100)
        {
            EXPECT_EQ(c.position, result.reader_position);
        }
    }
}

// A source ending with CR keeps its last line end when delimiters are rewritten.
TEST(ZubTextStreamIter, CopyFromReaderRewritesAFinalCr)
{
    // A CR at the very end could still be half of a CR LF, so a plain write holds it back. The
    // copy knows that no more data follows and must write it: with kind 1, "a\r\nb\r" grows from
    // five bytes to six.
    const struct
    {
        std::string source;
        EEncoding target;
        int kind;
        std::string expected;
    } cases[] = {
        {"a\rb\r", 1252, 3, "a\nb\n"},
        {"a\rb\r", 1252, 100, "a\rb\r"},
        {"a\r\nb\r", 1252, 1, "a\r\nb\r\n"},
        {"a\rb\r", ZubEnc::utf16_le, 3, "a\0\n\0b\0\n\0"s},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(hex_of(c.source) + " kind " + std::to_string(c.kind));
        ZubByteStream in_stream;
        in_stream.attach_memory(c.source.data(), c.source.size());
        // Detection is off, so the few source bytes are read as 1252 and not guessed to be
        // something else.
        ZubTextStreamReader reader(&in_stream, 0, 1252, false);
        ZubByteStream out_stream;
        ZubByteStreamIter output(&out_stream);
        ZubTextStreamIter writer(&output, c.target, false, true, true, c.kind);
        EXPECT_EQ(0, writer.copy_from_reader(reader).code());
        EXPECT_EQ(hex_of(c.expected), hex_of(content(out_stream)));
    }
}

TEST(ZubTextStreamIter, CopyFromReaderMatchesIconv)
{
    if (!have("iconv") || !have("python3"))
        GTEST_SKIP() << "iconv or python3 is not installed";
    // python3 writes UTF-16 with a byte-order mark (little-endian on this platform).
    char dir_template[] = "/tmp/vindle-stream-XXXXXX";
    // mkdtemp replaces the X characters in place, so the template has to be a writable array and
    // not a string literal.
    ASSERT_NE(nullptr, mkdtemp(dir_template));
    const std::string dir = dir_template;
    const std::string path = dir + "/utf16.txt";
    run("python3 -c " +
        shell_quoted("open('" + path +
                     "','wb').write('A \\u00e9 \\u20ac \\U0001F600\\r\\nz'.encode('utf-16'))"));
    const std::string source = file_bytes(path);
    // The rest relies on a little-endian mark, so another byte order stops the test here.
    ASSERT_EQ("\xFF\xFE"s, source.substr(0, 2));
    // The mark decides the encoding and is not copied as a character; iconv's UTF-16 input drops
    // it in the same way, so the two outputs can be compared directly.
    const Copied result = copy(source, ZubEnc::unknown, true, ZubEnc::utf8);
    EXPECT_EQ(0, result.code);
    EXPECT_EQ(hex_of(run_command("iconv -f UTF-16 -t UTF-8 " + shell_quoted(path))),
              hex_of(result.bytes));

    // UTF-7 output ends its last shifted run.
    const Copied seven = copy("a\xC3\xA9", ZubEnc::utf8, false, ZubEnc::utf7);
    // "é" has to be written as a shifted run in UTF-7. With no character after it, only the end of
    // the copy can close that run.
    EXPECT_EQ(0, seven.code);
    TempFile seven_source("a\xC3\xA9");
    EXPECT_EQ(run_command("iconv -f UTF-8 -t UTF-7 " + shell_quoted(seven_source.path)),
              seven.bytes);
    // rmdir removes only an empty directory, so the file has to go first.
    std::remove(path.c_str());
    rmdir(dir.c_str());
}

TEST(ZubTextStreamIter, CopyFromReaderOfFiftyMegabytes)
{
    if (!have("iconv"))
        GTEST_SKIP() << "iconv is not installed";
    // Characters of 1, 2, 3 and 4 bytes in a 10-byte cycle: the 10240-byte passes end
    // inside characters again and again.
    const std::string cycle = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
    std::string source;
    source.reserve(50u << 20);
    // The 10-byte cycle fits exactly 5,242,880 times into 52,428,800 bytes. The three bytes added
    // afterwards make the source 52,428,803 bytes long.
    while (source.size() + cycle.size() <= (50u << 20))
        source += cycle;
    source += "\xC3\xA9x";
    char dir_template[] = "/tmp/vindle-stream-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(dir_template));
    const std::string dir = dir_template;
    const std::string in_path = dir + "/in.txt";
    const std::string out_path = dir + "/out.txt";
    {
        // The inner block closes the file, which flushes it before iconv opens it by name.
        std::ofstream out(in_path, std::ios::binary);
        out.write(source.data(), std::streamsize(source.size()));
    }
    const Copied result = copy(source, ZubEnc::utf8, false, ZubEnc::utf16_le);
    EXPECT_EQ(0, result.code);
    // The reader must have used up the source to its last byte, so no held-back tail is left.
    EXPECT_EQ(source.size(), result.reader_position);
    run("iconv -f UTF-8 -t UTF-16LE " + shell_quoted(in_path) + " > " + shell_quoted(out_path));
    const std::string expected = file_bytes(out_path);
    // Each cycle becomes five UTF-16 units, again 10 bytes, and the tail adds 4, so both sizes
    // should be 52,428,804. A separate size check tells a short copy from a wrong one.
    EXPECT_EQ(expected.size(), result.bytes.size());
    // A plain comparison inside EXPECT_TRUE keeps a mismatch from printing both 50-megabyte
    // strings.
    EXPECT_TRUE(expected == result.bytes) << "the copy differs from iconv's output";
    std::remove(in_path.c_str());
    std::remove(out_path.c_str());
    rmdir(dir.c_str());
}
} // namespace
