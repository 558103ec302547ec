// Line breaking on random texts against a simple reference: the text array's line tokens
// (whole and in random chunks) and the stream reader's `get_line` (from memory and from a
// file, with and without delimiters) in UTF-8, UTF-16LE/BE and 1252, with CR, LF and
// CR LF mixed, invalid bytes, and CRs at the end of every block the reader uses.
#include "Zub/zublib/core/ZubByteStream.h"
#include "Zub/zublib/diff/ZubTextBreakingLineAlgorithm.h"
#include "Zub/zublib/text/ZubTextArray.h"
#include "Zub/zublib/text/ZubTextStreamReader.h"
#include "tests/support/TempFile.h"
#include "tests/Zub/zublib/text/TextArrayTestSupport.h"
#include "tests/support/ZubTestText.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace
{
using vindle_test::bytes_of;
using vindle_test::hex_of;
using vindle_test::raw;
using Ranges = std::vector<std::pair<std::uint64_t, std::uint64_t>>;

struct Form
{
    EEncoding encoding;
    std::uint32_t unit;
};
const Form FORMS[] = {{ZubEnc::utf8, 1},
                      {ZubEnc::utf16_le, 2},
                      {ZubEnc::utf16_be, 2},
                      {ZubEnc::windows_1252, 1}};

// One code unit holding `value` in the form's byte order.
std::string unit_bytes(const Form& form, std::uint32_t value)
{
    if (form.unit == 1)
        return std::string(1, static_cast<char>(value));
    const char high = static_cast<char>(value >> 8);
    const char low = static_cast<char>(value);
    return form.encoding == ZubEnc::utf16_le ? std::string{low, high} : std::string{high, low};
}

// A random text of about `units` code units: ordinary characters, CR, LF, CR LF, and
// invalid sequences (stray and truncated UTF-8 bytes, lone surrogates, units whose bytes
// are 0D or 0A without being line ends); a CR is placed on the last unit of every block
// edge in `edges` (bytes).
std::string random_text(const Form& form, std::size_t units, std::mt19937& random,
                        const std::vector<std::size_t>& edges)
{
    std::string out;
    while (out.size() < units * form.unit)
    {
        const unsigned pick = random() % 16;
        if (pick < 2)
            out += unit_bytes(form, '\r');
        else if (pick < 4)
            out += unit_bytes(form, '\n');
        else if (pick < 5)
            out += unit_bytes(form, '\r') + unit_bytes(form, '\n');
        else if (pick < 7)
        {
            // Invalid or unusual sequences.
            if (form.encoding == ZubEnc::utf8)
            {
                const char* bad[] = {"\x80", "\xE0", "\xF3\x80", "\xC3", "\xFF", "\xED\xA0\x80"};
                out += bad[random() % 6];
            }
            else if (form.unit == 2)
            {
                const std::uint32_t bad[] = {0xD800, 0xDC00, 0x0D0A, 0x0A0D, 0x0D00, 0xDBFF};
                out += unit_bytes(form, bad[random() % 6]);
            }
            else
                out += static_cast<char>(0x80 + random() % 0x80);
        }
        else
        {
            const std::uint32_t c = "abcxyz 0"[random() % 8];
            out += unit_bytes(form, c);
            if (form.encoding == ZubEnc::utf8 && random() % 4 == 0)
                out += "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
            else if (form.unit == 2 && random() % 4 == 0)
                out += unit_bytes(form, 0x20AC) + unit_bytes(form, 0xD83D) +
                       unit_bytes(form, 0xDE00);
        }
    }
    for (std::size_t edge : edges)
    {
        if (edge >= form.unit && edge <= out.size())
            out.replace(edge - form.unit, form.unit, unit_bytes(form, '\r'));
    }
    return out;
}

std::uint32_t unit_at(const Form& form, const std::string& bytes, std::size_t k)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + k * form.unit;
    if (form.unit == 1)
        return p[0];
    return form.encoding == ZubEnc::utf16_le ? std::uint32_t(p[0] | p[1] << 8)
                                             : std::uint32_t(p[0] << 8 | p[1]);
}

// Lines by units: LF, CR LF and a lone CR end a line; an empty text or one ending with
// a line end has a last empty line.
Ranges reference_lines(const Form& form, const std::string& bytes)
{
    const std::size_t n = bytes.size() / form.unit;
    Ranges out;
    std::size_t start = 0;
    for (std::size_t i = 0; i < n; ++i)
    {
        const std::uint32_t u = unit_at(form, bytes, i);
        if (u == '\r' && i + 1 < n && unit_at(form, bytes, i + 1) == '\n')
            ++i;
        else if (u != '\r' && u != '\n')
            continue;
        out.emplace_back(start, i + 1);
        start = i + 1;
    }
    out.emplace_back(start, n);
    return out;
}

using vindle_test::tokens_of;

struct Line
{
    std::string bytes;
    bool result;
    int delimiter;
    bool operator==(const Line& o) const
    {
        return bytes == o.bytes && result == o.result && delimiter == o.delimiter;
    }
};

std::ostream& operator<<(std::ostream& out, const Line& line)
{
    return out << hex_of(line.bytes) << " " << line.result << " " << line.delimiter;
}

// What `get_line` answers, line after line, up to the first answer without a delimiter.
std::vector<Line> reference_get_line(const Form& form, const std::string& bytes,
                                     bool with_delimiter)
{
    std::vector<Line> out;
    const std::size_t n = bytes.size() / form.unit;
    std::size_t start = 0;
    for (std::size_t i = 0; i < n; ++i)
    {
        const std::uint32_t u = unit_at(form, bytes, i);
        if (u != '\r' && u != '\n')
            continue;
        int delimiter = 1;
        std::size_t end = i + 1;
        if (u == '\r' && i + 1 < n && unit_at(form, bytes, i + 1) == '\n')
        {
            delimiter = 2;
            ++end;
        }
        const std::size_t content_end = with_delimiter ? end : i;
        out.push_back({bytes.substr(start * form.unit, (content_end - start) * form.unit), true,
                       delimiter});
        start = end;
        i = end - 1;
    }
    out.push_back({bytes.substr(start * form.unit, (n - start) * form.unit), false, 0});
    return out;
}

std::vector<Line> read_lines(ZubByteStream& stream, const Form& form, bool with_delimiter)
{
    ZubTextStreamReader reader(&stream, 0, form.encoding, false);
    std::vector<Line> out;
    ZubDescStr line;
    for (int guard = 0; guard < 100000; ++guard)
    {
        int delimiter = -1;
        const bool result = reader.get_line(line, with_delimiter, &delimiter);
        out.push_back({bytes_of(line), result, delimiter});
        EXPECT_EQ(line.get_encoding(), form.encoding);
        if (!result)
            break;
    }
    return out;
}

TEST(LineBreakingDifferentialTest, TextArrayTokensMatchTheReference)
{
    std::mt19937 random(25);
    for (const Form& form : FORMS)
    {
        SCOPED_TRACE(form.encoding);
        for (int round = 0; round < 60; ++round)
        {
            const std::string bytes = random_text(form, random() % 300, random, {});
            const Ranges expected = reference_lines(form, bytes);

            ZubTextArray whole;
            ASSERT_EQ(whole.set_text(raw(bytes, form.encoding)).code(), 0);
            ASSERT_EQ(tokens_of(whole), expected) << hex_of(bytes);

            // The same text in random chunks cut on unit boundaries (after CRs too).
            ZubTextArray chunked;
            std::size_t at = 0;
            while (at < bytes.size())
            {
                const std::size_t units_left = (bytes.size() - at) / form.unit;
                const std::size_t take = (random() % 8 == 0 ? 0 : 1 + random() % 12);
                const std::size_t n = std::min(take, units_left) * form.unit;
                ASSERT_EQ(chunked.add_chunk(raw(bytes.substr(at, n), form.encoding)).code(), 0);
                at += n;
            }
            ASSERT_EQ(chunked.add_chunk(raw("", form.encoding)).code(), 0);
            ASSERT_EQ(chunked.rebreak().code(), 0);
            ASSERT_EQ(tokens_of(chunked), expected) << hex_of(bytes);
        }
    }
}

// The line breaker under another type: the text array runs it as it is, with no short cut.
class PlainLineBreaker : public ZubTextBreaking::LineAlgorithm
{
public:
    using LineAlgorithm::LineAlgorithm;
};

// One code unit of `unit` bytes holding `value`, in the given byte order.
std::string unit_of(std::uint32_t value, std::uint32_t unit, bool big_endian)
{
    std::string out(unit, '\0');
    for (std::uint32_t i = 0; i < unit; ++i)
        out[big_endian ? unit - 1 - i : i] = static_cast<char>(value >> (8 * i));
    return out;
}

TEST(LineBreakingDifferentialTest, WholeTextLinesMatchTheBreaker)
{
    // A whole text's lines up to its last line end are cut by scanning the units; the
    // breaker takes over from there. Against the breaker run over the whole text: random
    // texts in UTF-8, single-byte encodings, UTF-16 and UTF-32 of both orders with CR, LF
    // and CR LF, overlong and invalid forms of CR and LF, stray units, at the start, after
    // line ends and at the end; with and without the final empty line, lines ending at CR
    // too or at LF alone; both breakers end with no more items.
    struct Wide
    {
        EEncoding encoding;
        std::uint32_t unit;
        bool big_endian;
        std::vector<std::uint32_t> odd; // unusual unit values
    };
    const Wide forms[] = {
        {ZubEnc::utf16_le, 2, false, {0xD800, 0xDC00, 0x0A0D, 0x0D0A, 0x0A00, 0x2028, 0x85}},
        {ZubEnc::utf16_be, 2, true, {0xD800, 0xDC00, 0x0A0D, 0x0D0A, 0x0A00, 0x2028, 0x85}},
        {ZubEnc::utf32_le, 4, false, {0x0A000000, 0x110000, 0xD800, 0x0D0A, 0x10000A, 0x85}},
        {ZubEnc::utf32_be, 4, true, {0x0A000000, 0x110000, 0xD800, 0x0D0A, 0x10000A, 0x85}},
        {ZubEnc::utf8, 1, false, {}},
        // Single-byte texts: bytes of 0x80 and above are characters, never line ends.
        {ZubEnc::windows_1252, 1, false, {}},
        {ZubEnc::raw_bytes, 1, false, {}},
    };
    const char* odd_utf8[] = {"\xC0\x8A", "\xC0\x8D", "\xE0\x80\x8A", "\xF0\x80\x80\x8A",
                              "\xC3", "\x80", "\xC2\x85", "\xED\xA0\x80", "\xC3\xA9", "\xFF"};
    std::mt19937 random(29);
    for (const Wide& form : forms)
    {
        SCOPED_TRACE(form.encoding);
        auto unit = [&](std::uint32_t value) { return unit_of(value, form.unit, form.big_endian); };
        for (int round = 0; round < 300; ++round)
        {
            std::string bytes;
            const int pieces = static_cast<int>(random() % 40);
            for (int i = 0; i < pieces; ++i)
            {
                const unsigned pick = random() % 10;
                if (pick < 2)
                    bytes += unit('\r');
                else if (pick < 4)
                    bytes += unit('\n');
                else if (pick < 5)
                    bytes += unit('\r') + unit('\n');
                else if (pick < 7)
                    bytes += form.unit == 1 ? std::string(odd_utf8[random() % 10])
                                            : unit(form.odd[random() % form.odd.size()]);
                else
                    bytes += unit("ab z"[random() % 4]);
            }
            for (int variant = 0; variant < 4; ++variant)
            {
                const bool final_empty_line = variant % 2 == 0;
                const bool lf_only = variant >= 2;
                ZubTextArray fast;
                fast.set_algorithm(new ZubTextBreaking::LineAlgorithm(final_empty_line, lf_only));
                ASSERT_EQ(fast.set_text(raw(bytes, form.encoding)).code(), 0);
                ZubTextArray plain;
                plain.set_algorithm(new PlainLineBreaker(final_empty_line, lf_only));
                ASSERT_EQ(plain.set_text(raw(bytes, form.encoding)).code(), 0);
                ASSERT_EQ(tokens_of(fast), tokens_of(plain)) << hex_of(bytes);
                std::uint64_t start = 0;
                std::uint64_t end = 0;
                std::uint8_t type = 0;
                EXPECT_EQ(fast.get_algorithm()->get_next_item(start, end, type), 1);
                EXPECT_EQ(plain.get_algorithm()->get_next_item(start, end, type), 1);
            }
        }
    }
}

TEST(LineBreakingDifferentialTest, GetLineMatchesTheReference)
{
    std::mt19937 random(26);
    // CRs on the last unit before every 512-byte block edge and every 2048-byte window
    // edge of a file stream.
    std::vector<std::size_t> edges;
    for (std::size_t edge = 512; edge <= 6144; edge += 512)
        edges.push_back(edge);
    for (const Form& form : FORMS)
    {
        SCOPED_TRACE(form.encoding);
        for (int round = 0; round < 12; ++round)
        {
            const std::size_t units = round < 4 ? random() % 40 : 1000 + random() % 2600;
            const std::string bytes = random_text(form, units, random, edges);
            for (bool with_delimiter : {false, true})
            {
                const std::vector<Line> expected = reference_get_line(form, bytes, with_delimiter);
                std::string copy = bytes;
                ZubByteStream memory;
                memory.attach_memory(copy.data(), copy.size());
                EXPECT_EQ(read_lines(memory, form, with_delimiter), expected)
                    << hex_of(bytes.substr(0, 64));

                vindle_test::TempFile file(bytes);
                ZubByteStream stream;
                ASSERT_EQ(stream.open_file(raw(file.path), 0x221).code(), 0);
                EXPECT_EQ(read_lines(stream, form, with_delimiter), expected)
                    << hex_of(bytes.substr(0, 64));
            }
        }
    }
}

// A descriptor that hands out the bytes in random pieces of 1 to 9000 bytes per call, as a
// pipe or a network file system might: pieces cut code units and line ends anywhere.
// Seekable or sequential.
class ShortReadDesc : public CZUBIODesc
{
public:
    ShortReadDesc(std::string bytes, std::uint32_t seed, bool seekable)
        : m_bytes(std::move(bytes)), m_random(seed), m_seekable(seekable)
    {
    }

    bool IsSeekable() const override { return m_seekable; }
    std::uint64_t Length() override { return m_bytes.size(); }
    ZubError Seek(std::int64_t offset, CFileSeekMode mode, std::uint64_t* position) override
    {
        const std::int64_t base = mode == CFileSeekFromCurrent ? std::int64_t(m_position)
                                  : mode == CFileSeekFromEnd   ? std::int64_t(m_bytes.size())
                                                               : 0;
        if (!m_seekable || base + offset < 0)
            return ZubError(1091);
        m_position = std::min<std::uint64_t>(std::uint64_t(base + offset), m_bytes.size());
        if (position)
            *position = m_position;
        return ZubError(0);
    }
    ZubError Read(void* buffer, std::uint64_t count, std::uint64_t* read) override
    {
        std::uint64_t n = std::min<std::uint64_t>(count, m_bytes.size() - m_position);
        n = std::min<std::uint64_t>(n, 1 + m_random() % 9000);
        std::memcpy(buffer, m_bytes.data() + m_position, n);
        m_position += n;
        if (read)
            *read = n;
        return n == 0 ? ZubError(1) : ZubError(0);
    }
    ZubError Write(const void*, std::uint64_t, std::uint64_t*) override { return ZubError(1003); }

private:
    std::string m_bytes;
    std::uint64_t m_position = 0;
    std::mt19937 m_random;
    bool m_seekable;
};

TEST(LineBreakingDifferentialTest, GetLineMatchesTheReferenceAcrossReadAheadBlocks)
{
    // get_line reads a file 64 KiB at a time: CRs on the last unit before the block edges,
    // a line longer than a block, and a pipe that cuts units and CR LF pairs anywhere.
    std::mt19937 random(27);
    const std::vector<std::size_t> edges = {65536, 131072, 196608};
    for (const Form& form : FORMS)
    {
        SCOPED_TRACE(form.encoding);
        for (int round = 0; round < 2; ++round)
        {
            std::string bytes = random_text(form, 150000 / form.unit, random, {});
            if (round == 1)
            {
                std::string long_line;
                for (int i = 0; i < 70000; ++i)
                    long_line += unit_bytes(form, 'a' + i % 26);
                bytes.insert(bytes.size() / form.unit / 3 * form.unit, long_line);
            }
            for (std::size_t edge : edges)
            {
                if (edge <= bytes.size())
                    bytes.replace(edge - form.unit, form.unit, unit_bytes(form, '\r'));
            }
            for (bool with_delimiter : {false, true})
            {
                const std::vector<Line> expected = reference_get_line(form, bytes, with_delimiter);
                vindle_test::TempFile file(bytes);
                ZubByteStream stream;
                ASSERT_EQ(stream.open_file(raw(file.path), 0x221).code(), 0);
                EXPECT_EQ(read_lines(stream, form, with_delimiter), expected);

                for (bool seekable : {true, false})
                {
                    ZubByteStream pieces(new ShortReadDesc(bytes, 28 + round, seekable), true,
                                         ZubByteStream::NO_LIMIT);
                    EXPECT_EQ(read_lines(pieces, form, with_delimiter), expected) << seekable;
                }
            }
        }
    }
}

TEST(LineBreakingDifferentialTest, OtherReadsGoOnWhereTheLinesEnded)
{
    // After lines, the other reads start at the reader's position: from a file (the
    // read-ahead is dropped) and from a pipe (no read-ahead, the stream's window goes on).
    const std::string bytes = "one\ntwo\n" + std::string(5000, 'x') + "\nlast";
    for (bool seekable : {true, false})
    {
        ZubByteStream stream(new ShortReadDesc(bytes, 31, seekable), true, ZubByteStream::NO_LIMIT);
        ZubTextStreamReader reader(&stream, 0, ZubEnc::utf8, false);
        ZubDescStr line;
        ASSERT_TRUE(reader.get_line(line));
        ASSERT_TRUE(reader.get_line(line));
        EXPECT_EQ(bytes_of(line), "two");
        std::uint32_t c = 0;
        ASSERT_TRUE(reader.get_char(c));
        EXPECT_EQ(c, std::uint32_t('x'));
        ZubDescStr rest;
        EXPECT_TRUE(reader.read_text(rest)) << seekable;
        EXPECT_EQ(bytes_of(rest), bytes.substr(9)) << seekable;
    }
}

TEST(LineBreakingDifferentialTest, RepositioningDropsTheReadAhead)
{
    // Bytes read ahead are the reader's until it is repositioned: then it reads afresh.
    vindle_test::TempFile file("one\ntwo\nthree\n");
    ZubByteStream stream;
    ASSERT_EQ(stream.open_file(raw(file.path), 0x221).code(), 0);
    ZubTextStreamReader reader(&stream, 0, ZubEnc::utf8, false);
    ZubDescStr line;
    ASSERT_TRUE(reader.get_line(line));
    EXPECT_EQ(bytes_of(line), "one");
    {
        FILE* out = std::fopen(file.path.c_str(), "r+b");
        ASSERT_NE(out, nullptr);
        std::fseek(out, 4, SEEK_SET);
        std::fputs("TWO\nTHREE\n", out);
        std::fclose(out);
    }
    reader.set_position(reader.get_position());
    ASSERT_TRUE(reader.get_line(line));
    EXPECT_EQ(bytes_of(line), "TWO");
    ASSERT_TRUE(reader.get_line(line));
    EXPECT_EQ(bytes_of(line), "THREE");
    EXPECT_FALSE(reader.get_line(line));
    EXPECT_FALSE(reader.has_error());
}
} // namespace

namespace
{
TEST(LineBreakingDifferentialTest, GetLineReusesTheLineBufferAndKeepsCopies)
{
    // Once the line's buffer has grown, reading more lines allocates nothing: the line
    // keeps its bytes' address. Copies kept by the caller are not overwritten.
    std::string bytes = std::string(300, 'x') + "\n";
    for (int i = 0; i < 50; ++i)
        bytes += std::string(static_cast<std::size_t>(i % 7) * 40, 'a' + i % 26) + "\r\n";
    ZubByteStream stream;
    stream.attach_memory(bytes.data(), bytes.size());
    ZubTextStreamReader reader(&stream, 0, ZubEnc::utf8, false);
    ZubDescStr line;
    ASSERT_TRUE(reader.get_line(line));
    const std::uint8_t* address = line.get_data();
    for (int i = 0; i < 50; ++i)
    {
        ASSERT_TRUE(reader.get_line(line));
        if (!line.is_empty())
        {
            EXPECT_EQ(line.get_data(), address) << i;
        }
    }

    // Copies of earlier lines stay as they were read.
    ZubTextStreamReader again(&stream, 0, ZubEnc::utf8, false);
    std::vector<ZubDescStr> kept;
    while (again.get_line(line))
        kept.push_back(line);
    ASSERT_EQ(kept.size(), 51u);
    EXPECT_EQ(bytes_of(kept[0]), std::string(300, 'x'));
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(bytes_of(kept[static_cast<std::size_t>(i) + 1]),
                  std::string(static_cast<std::size_t>(i % 7) * 40, 'a' + i % 26));
}
} // namespace
