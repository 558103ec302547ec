// ZubBinarySerializer: packed and fixed encodings per value type, strings, reading failures
// (missing bytes, out-of-range packed values, sticky failure), offsets, and a seeded
// round trip of a random structure.
#include "Zub/zublib/core/ZubBinarySerializer.h"

#include "Zub/zublib/core/ZubByteStream.h"
#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/core/ZubError.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace
{

using Bytes = std::vector<std::uint8_t>;

std::string hex(const Bytes& bytes)
{
    std::string out;
    char digits[4];
    for (std::uint8_t b : bytes)
    {
        std::snprintf(digits, sizeof digits, out.empty() ? "%02X" : " %02X", b);
        out += digits;
    }
    return out;
}

Bytes content(ZubByteStream& stream)
{
    std::uint64_t length = 0;
    EXPECT_TRUE(stream.get_length(length));
    Bytes out(length);
    if (length)
    {
        EXPECT_TRUE(stream.read(0, out.data(), length));
    }
    return out;
}

// The bytes one writing exchange produces.
Bytes written(bool packed, const std::function<void(ZubBinarySerializer&)>& body)
{
    ZubByteStream stream;
    ZubBinarySerializer context;
    EXPECT_TRUE(context.start(&stream, true));
    context.set_packed(packed);
    body(context);
    EXPECT_TRUE(context.is_ok());
    return content(stream);
}

// A reading context over `bytes` (a fixed memory block).
struct Reader
{
    explicit Reader(const Bytes& bytes, bool packed) : data(bytes)
    {
        stream.attach_memory(data.data(), data.size());
        context.start(&stream, false);
        context.set_packed(packed);
    }
    Bytes data;
    ZubByteStream stream;
    ZubBinarySerializer context;
};

// Writes `value`, compares the bytes, reads them back into a different value.
template <class T>
void check_value(T value, bool packed, const std::string& expected)
{
    SCOPED_TRACE(std::to_string(value) + (packed ? " packed" : " fixed"));
    const Bytes bytes = written(packed, [&](ZubBinarySerializer& c) { c.exchange(value); });
    EXPECT_EQ(hex(bytes), expected);
    Reader reader(bytes, packed);
    T back = static_cast<T>(~value);
    reader.context.exchange(back);
    EXPECT_TRUE(reader.context.is_ok());
    EXPECT_EQ(back, value);
}

TEST(ZubBinarySerializerTest, PackedEncodings)
{
    check_value<std::uint8_t>(0x7F, true, "7F");
    check_value<std::uint8_t>(0x80, true, "80 01");
    check_value<std::uint16_t>(300, true, "AC 02");
    check_value<unsigned int>(300, true, "AC 02");
    check_value<unsigned int>(0xFFFFFFFFu, true, "FF FF FF FF 0F");
    check_value<unsigned long>(0, true, "00");
    check_value<unsigned long long>(~0ull, true, "FF FF FF FF FF FF FF FF FF 01");
    check_value<std::int8_t>(-1, true, "FF 01");
    check_value<std::int8_t>(5, true, "05");
    check_value<std::int16_t>(-1, true, "FF FF 03");
    check_value<int>(-1, true, "FF FF FF FF 0F");
    check_value<int>(64, true, "C0 00");
    check_value<long>(-1, true, "7F");
    check_value<long long>(-1, true, "7F");
    check_value<long>(64, true, "C0 00");
    check_value<long long>(std::numeric_limits<long long>::min(), true,
                           "80 80 80 80 80 80 80 80 80 7F");
}

TEST(ZubBinarySerializerTest, FixedEncodings)
{
    check_value<std::uint8_t>(0xAB, false, "AB");
    check_value<std::uint16_t>(258, false, "01 02");
    check_value<unsigned int>(258, false, "00 00 01 02");
    check_value<unsigned long>(258, false, "00 00 00 00 00 00 01 02");
    check_value<unsigned long long>(0x0102030405060708ull, false, "01 02 03 04 05 06 07 08");
    check_value<std::int8_t>(-2, false, "FE");
    check_value<std::int16_t>(-2, false, "FF FE");
    check_value<int>(-2, false, "FF FF FF FE");
    check_value<long>(-2, false, "FF FF FF FF FF FF FF FE");
    check_value<long long>(258, false, "00 00 00 00 00 00 01 02");
}

TEST(ZubBinarySerializerTest, StringsAndBytes)
{
    // "a" and U+00E9 in UTF-8: 3 bytes.
    ZubDescStr text("a\xC3\xA9", 3, ZubEnc::utf8);
    const Bytes bytes = written(false, [&](ZubBinarySerializer& c) { c.exchange(text); });
    EXPECT_EQ(hex(bytes), "00 00 FD E9 00 00 00 03 61 C3 A9");
    Reader reader(bytes, false);
    ZubDescStr back("old", 3, ZubEnc::windows_1252);
    reader.context.exchange(back);
    EXPECT_TRUE(reader.context.is_ok());
    EXPECT_EQ(back.get_encoding(), ZubEnc::utf8);
    EXPECT_TRUE(back.is_same(text));

    // Packed: the same parts with LEB128 numbers; an empty string reads back empty.
    ZubDescStr empty_text("", 0, ZubEnc::utf8);
    const Bytes packed =
        written(true, [&](ZubBinarySerializer& c) { c.exchange(text).exchange(empty_text); });
    EXPECT_EQ(hex(packed), "E9 FB 03 03 61 C3 A9 E9 FB 03 00");
    Reader packed_reader(packed, true);
    ZubDescStr first, second("x", 1, ZubEnc::utf8);
    packed_reader.context.exchange(first).exchange(second);
    EXPECT_TRUE(packed_reader.context.is_ok());
    EXPECT_TRUE(first.is_same(text));
    EXPECT_TRUE(second.is_empty());
    EXPECT_EQ(second.get_encoding(), ZubEnc::utf8);

    // A string whose encoding is not chosen yet keeps that tag.
    ZubDescStr untagged;
    const Bytes unchosen = written(false, [&](ZubBinarySerializer& c) { c.exchange(untagged); });
    EXPECT_EQ(hex(unchosen), "00 00 FF FF 00 00 00 00");
    Reader unchosen_reader(unchosen, false);
    ZubDescStr untagged_back("x", 1, ZubEnc::utf8);
    unchosen_reader.context.exchange(untagged_back);
    EXPECT_TRUE(unchosen_reader.context.is_ok());
    EXPECT_TRUE(untagged_back.is_empty());
    EXPECT_EQ(untagged_back.get_encoding(), 0xFFFFu);

    // Bytes go as they are, without a length prefix.
    std::uint8_t raw[3] = {1, 2, 3};
    EXPECT_EQ(hex(written(true, [&](ZubBinarySerializer& c) { c.exchange(raw, 3); })), "01 02 03");
}

// A sequential descriptor over bytes in memory: the stream cannot tell its length.
class SequentialDesc : public CZUBIODesc
{
public:
    explicit SequentialDesc(Bytes bytes) : m_bytes(std::move(bytes)) {}
    bool IsSeekable() const override { return false; }
    ZubError Read(void* buffer, std::uint64_t count, std::uint64_t* read) override
    {
        const std::uint64_t n = std::min<std::uint64_t>(count, m_bytes.size() - m_position);
        if (n)
            std::memcpy(buffer, m_bytes.data() + m_position, n);
        m_position += n;
        if (read)
            *read = n;
        return n == 0 ? ZubError(1) : ZubError(0);
    }
    ZubError Close() override { return 0; }

private:
    Bytes m_bytes;
    std::uint64_t m_position = 0;
};

// Encoding numbers and lengths read from data are checked before they are used: an
// encoding that names nothing known is not this format (1090, the string untouched), and a
// length beyond the stream's bytes fails like any short stream, before memory is reserved.
TEST(ZubBinarySerializerTest, StringHeadersFromDataAreCheckedBeforeUse)
{
    struct Case
    {
        const char* name;
        Bytes bytes;
        bool packed;
        int stream_error;   // what the stream notes: 1090 for data not in this format
        bool left_as_it_was; // else emptied
    };
    const Case cases[] = {
        // Taken for a table address once stored in the encoding word.
        {"encoding 0x00030000", {0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x41}, false,
         1090, true},
        {"encoding 0x20000 packed", {0x80, 0x80, 0x08, 0x01, 0x41}, true, 1090, true},
        {"encoding 12345 (no such code page)", {0x00, 0x00, 0x30, 0x39, 0x00, 0x00, 0x00, 0x00},
         false, 1090, true},
        // 4 GiB asked by 8 bytes: encoding 43 names nothing.
        {"encoding 43, length F7F4090D", {0x00, 0x00, 0x00, 0x2B, 0xF7, 0xF4, 0x09, 0x0D}, false,
         1090, true},
        {"UTF-8, length F7F4090D, no data", {0x00, 0x00, 0xFD, 0xE9, 0xF7, 0xF4, 0x09, 0x0D},
         false, 0, false},
        // No string block holds 4 GiB and a terminator.
        {"UTF-8, length FFFFFFFF", {0x00, 0x00, 0xFD, 0xE9, 0xFF, 0xFF, 0xFF, 0xFF}, false, 1090,
         true},
        {"UTF-8, length 4, 3 bytes", {0x00, 0x00, 0xFD, 0xE9, 0x00, 0x00, 0x00, 0x04, 1, 2, 3},
         false, 0, false},
        // 2^30 UTF-32 units need 4 GiB: no string block holds them.
        {"UTF-32, length 2^30", {0x00, 0x01, 0x00, 0x1D, 0x40, 0x00, 0x00, 0x00}, false, 1090,
         true},
        {"packed UTF-16, length 2^31", {0x9B, 0x80, 0x04, 0x80, 0x80, 0x80, 0x80, 0x08}, true,
         1090, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Reader reader(c.bytes, c.packed);
        ZubDescStr text("old", 3, ZubEnc::windows_1252);
        EXPECT_NO_THROW(reader.context.exchange(text));
        EXPECT_TRUE(reader.context.has_failed());
        EXPECT_FALSE(reader.context.is_ok());
        EXPECT_EQ(reader.stream.get_error().code(), c.stream_error);
        if (c.left_as_it_was)
        {
            EXPECT_EQ(text.get_encoding(), ZubEnc::windows_1252);
            EXPECT_TRUE(text.is_same(ZubDescStr("old", 3, ZubEnc::windows_1252)));
        }
        else
        {
            EXPECT_TRUE(text.is_empty());
            // Nothing was reserved for the length the data claimed.
            EXPECT_LE(text.get_capacity(), 64u);
        }
        // The failure sticks.
        std::uint8_t next = 9;
        reader.context.exchange(next);
        EXPECT_EQ(next, 0u);
    }

    // The known encodings and the unset tag still read back.
    for (EEncoding encoding : {ZubEnc::unknown, ZubEnc::utf8, ZubEnc::utf16_be, ZubEnc::raw_bytes,
                               EEncoding(1251), EEncoding(28605), ZubEnc::two_byte_default})
    {
        SCOPED_TRACE(encoding);
        ZubDescStr text(encoding);
        const Bytes bytes = written(true, [&](ZubBinarySerializer& c) { c.exchange(text); });
        Reader reader(bytes, true);
        ZubDescStr back("old", 3, ZubEnc::windows_1252);
        reader.context.exchange(back);
        EXPECT_TRUE(reader.context.is_ok());
        EXPECT_EQ(back.get_encoding(), encoding);
    }
}

// A stream that cannot tell its length: the string's block grows with the bytes that
// arrive, so a corrupt length costs at most a step ahead of them.
TEST(ZubBinarySerializerTest, StringOfUnknownLengthStreamIsReadInBoundedSteps)
{
    Bytes header = {0x00, 0x00, 0xFD, 0xE9, 0xF7, 0xF4, 0x09, 0x0D};
    for (std::size_t body : {0u, 5u, 3000u, 1500000u})
    {
        SCOPED_TRACE(body);
        Bytes bytes = header;
        bytes.resize(header.size() + body, 'x');
        SequentialDesc desc(bytes);
        ZubByteStream stream(&desc, false);
        ZubBinarySerializer context;
        ASSERT_TRUE(context.start(&stream, false));
        ZubDescStr text("old", 3, ZubEnc::windows_1252);
        EXPECT_NO_THROW(context.exchange(text));
        EXPECT_TRUE(context.has_failed());
        EXPECT_TRUE(text.is_empty());
        EXPECT_LE(text.get_capacity(), 2 * body + (2u << 20));
    }

    // A whole string arrives through the same steps, longer than one of them.
    ZubDescStr long_text(std::string(3u << 20, 'q').c_str(), 3u << 20, ZubEnc::utf8);
    const Bytes bytes = written(false, [&](ZubBinarySerializer& c) { c.exchange(long_text); });
    SequentialDesc desc(bytes);
    ZubByteStream stream(&desc, false);
    ZubBinarySerializer context;
    ASSERT_TRUE(context.start(&stream, false));
    ZubDescStr back;
    context.exchange(back);
    EXPECT_TRUE(context.is_ok());
    EXPECT_TRUE(back.is_same(long_text));
}

TEST(ZubBinarySerializerTest, ReadingFailuresYieldZeroAndStick)
{
    struct Case
    {
        const char* name;
        Bytes bytes;
        bool packed;
        std::function<std::uint64_t(ZubBinarySerializer&)> read;
        std::uint64_t expected = 0; // what arrived before the end is kept
    };
    auto u8 = [](ZubBinarySerializer& c) -> std::uint64_t
    {
        std::uint8_t v = 9;
        c.exchange(v);
        return v;
    };
    auto u16 = [](ZubBinarySerializer& c) -> std::uint64_t
    {
        std::uint16_t v = 9;
        c.exchange(v);
        return v;
    };
    auto i8 = [](ZubBinarySerializer& c) -> std::uint64_t
    {
        std::int8_t v = 9;
        c.exchange(v);
        return static_cast<std::uint64_t>(v);
    };
    auto i16 = [](ZubBinarySerializer& c) -> std::uint64_t
    {
        std::int16_t v = 9;
        c.exchange(v);
        return static_cast<std::uint64_t>(v);
    };
    auto u32 = [](ZubBinarySerializer& c) -> std::uint64_t
    {
        unsigned int v = 9;
        c.exchange(v);
        return v;
    };
    auto bytes4 = [](ZubBinarySerializer& c) -> std::uint64_t
    {
        std::uint8_t v[4] = {};
        c.exchange(v, 4);
        return v[0] | v[1] << 8 | v[2] << 16 | v[3] << 24;
    };
    const Case cases[] = {
        {"fixed u16 from 1 byte", {0x01}, false, u16},
        {"fixed u32 from 3 bytes", {1, 2, 3}, false, u32},
        {"fixed u8 from nothing", {}, false, u8},
        {"packed u16 cut", {0xAC}, true, u16, 0x2C},
        {"packed u16 cut after two groups", {0xAC, 0x82}, true, u16, 0x12C},
        {"packed i16 cut", {0xFF}, true, i16, 0x7F},
        {"packed u16 from nothing", {}, true, u16},
        {"packed u8 of 300", {0xAC, 0x02}, true, u8},
        {"packed u16 of 65536", {0x80, 0x80, 0x04}, true, u16},
        {"packed u32 of 2^32", {0x80, 0x80, 0x80, 0x80, 0x10}, true, u32},
        {"packed i8 of 256", {0x80, 0x02}, true, i8},
        {"packed i8 of -1 (not a writer's pattern)", {0x7F}, true, i8},
        {"packed i16 of -1 (not a writer's pattern)", {0x7F}, true, i16},
        {"bytes 4 of 2", {0xAA, 0xBB}, false, bytes4, 0xBBAA},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Reader reader(c.bytes, c.packed);
        EXPECT_EQ(c.read(reader.context), c.expected);
        EXPECT_FALSE(reader.context.is_ok());
        EXPECT_TRUE(reader.context.has_failed());
        // Failure sticks: later exchanges yield 0, even where bytes remain.
        EXPECT_EQ(u8(reader.context), 0u);
        EXPECT_FALSE(reader.context.is_ok());
    }
}

TEST(ZubBinarySerializerTest, SwitchingModesAndMismatch)
{
    std::uint16_t a = 300, b = 300;
    const Bytes bytes = written(false,
                                [&](ZubBinarySerializer& c)
                                {
                                    c.exchange(a);
                                    const bool previous = c.set_packed(true);
                                    EXPECT_FALSE(previous);
                                    c.exchange(b);
                                    c.set_packed(previous);
                                    c.exchange(a);
                                });
    EXPECT_EQ(hex(bytes), "01 2C AC 02 01 2C");

    // A packed reader of the fixed field reads something else.
    Reader mismatch(bytes, true);
    std::uint16_t value = 0;
    mismatch.context.exchange(value);
    EXPECT_TRUE(mismatch.context.is_ok());
    EXPECT_NE(value, 300);
}

TEST(ZubBinarySerializerTest, StartOffsetsAndWriteFailures)
{
    // Writing at an offset leaves the bytes before it alone (a growable gap reads as 0).
    ZubByteStream stream;
    ZubBinarySerializer context;
    context.set_packed(true);
    EXPECT_TRUE(context.start(&stream, true, 3));
    EXPECT_FALSE(context.is_packed());
    std::uint16_t value = 258;
    context.exchange(value);
    EXPECT_EQ(hex(content(stream)), "00 00 00 01 02");

    // Reading skips the offset; a skip past the end returns false but does not fail.
    ZubBinarySerializer reader;
    EXPECT_TRUE(reader.start(&stream, false, 3));
    value = 0;
    reader.exchange(value);
    EXPECT_EQ(value, 258);
    EXPECT_TRUE(reader.is_ok());
    EXPECT_FALSE(reader.start(&stream, false, 6));
    EXPECT_TRUE(reader.is_ok());

    // A write to a fixed memory block: the stream holds 1024, failed stays clear.
    const std::uint8_t block[2] = {0, 0};
    ZubByteStream fixed;
    fixed.attach_memory(block, 2);
    ZubBinarySerializer writer;
    EXPECT_TRUE(writer.start(&fixed, true));
    writer.exchange(value);
    EXPECT_FALSE(writer.is_ok());
    EXPECT_FALSE(writer.has_failed());
    EXPECT_EQ(fixed.get_error().code(), 1024);
}

// A structure with one member of each type, serialised by one routine.
struct Sample
{
    std::uint8_t u8 = 0;
    std::uint16_t u16 = 0;
    unsigned int u32 = 0;
    unsigned long ul = 0;
    unsigned long long u64 = 0;
    std::int8_t i8 = 0;
    std::int16_t i16 = 0;
    int i32 = 0;
    long il = 0;
    long long i64 = 0;
    std::uint8_t raw[5] = {};
    std::string text;
    bool packed_numbers = false;

    void serialise(ZubBinarySerializer& c)
    {
        std::uint8_t flag = packed_numbers;
        c.exchange(flag);
        packed_numbers = flag != 0;
        const bool previous = c.set_packed(packed_numbers);
        c.exchange(u8).exchange(u16).exchange(u32).exchange(ul).exchange(u64);
        c.exchange(i8).exchange(i16).exchange(i32).exchange(il).exchange(i64);
        c.set_packed(previous);
        c.exchange(raw, sizeof raw);
        ZubDescStr desc(text.data(), text.size(), ZubEnc::utf8);
        c.exchange(desc);
        if (!c.is_writing())
            text.assign(reinterpret_cast<const char*>(desc.get_data()), desc.get_byte_length());
    }

    bool operator==(const Sample&) const = default;
};

template <class T>
T random_value(std::mt19937_64& random)
{
    // Small and extreme values as often as arbitrary ones.
    switch (random() % 4)
    {
    case 0:
        return static_cast<T>(random() % 200);
    case 1:
        return std::numeric_limits<T>::min();
    case 2:
        return std::numeric_limits<T>::max();
    default:
        return static_cast<T>(random());
    }
}

void fill_random(Sample& s, std::mt19937_64& random)
{
    s.packed_numbers = random() % 2;
    s.u8 = random_value<std::uint8_t>(random);
    s.u16 = random_value<std::uint16_t>(random);
    s.u32 = random_value<unsigned int>(random);
    s.ul = random_value<unsigned long>(random);
    s.u64 = random_value<unsigned long long>(random);
    s.i8 = random_value<std::int8_t>(random);
    s.i16 = random_value<std::int16_t>(random);
    s.i32 = random_value<int>(random);
    s.il = random_value<long>(random);
    s.i64 = random_value<long long>(random);
    for (std::uint8_t& b : s.raw)
        b = static_cast<std::uint8_t>(random());
    s.text.assign(random() % 40, 'a');
    for (char& ch : s.text)
        ch = static_cast<char>('a' + random() % 26);
}

// Through a descriptor-backed stream: values cross the 2048-byte cache windows.
TEST(ZubBinarySerializerTest, RoundTripOverDescriptor)
{
    std::mt19937_64 random(13);
    std::vector<Sample> samples(400);
    for (Sample& s : samples)
        fill_random(s, random);
    ZubByteStream memory;
    CZUBIODescOverByteStream io(memory);
    {
        ZubByteStream stream(&io, false);
        ZubBinarySerializer writer;
        ASSERT_TRUE(writer.start(&stream, true));
        for (Sample& s : samples)
            s.serialise(writer);
        stream.flush(true);
        ASSERT_TRUE(writer.is_ok());
    }
    ASSERT_GT(io.Length(), 3 * ZubByteStream::CACHE_SIZE);
    ASSERT_EQ(io.Seek(0, CFileSeekFromStart).code(), 0);
    ZubByteStream stream(&io, false);
    ZubBinarySerializer reader;
    ASSERT_TRUE(reader.start(&stream, false));
    std::vector<Sample> back(samples.size());
    for (Sample& s : back)
        s.serialise(reader);
    EXPECT_TRUE(reader.is_ok());
    EXPECT_TRUE(back == samples);
}

TEST(ZubBinarySerializerTest, RoundTripOfRandomStructures)
{
    std::mt19937_64 random(20261217);
    for (int round = 0; round < 300; ++round)
    {
        std::vector<Sample> samples(random() % 4 + 1);
        for (Sample& s : samples)
            fill_random(s, random);
        const bool outer_packed = random() % 2;
        ZubByteStream stream;
        ZubBinarySerializer writer;
        ASSERT_TRUE(writer.start(&stream, true));
        writer.set_packed(outer_packed);
        for (Sample& s : samples)
            s.serialise(writer);
        ASSERT_TRUE(writer.is_ok());

        ZubBinarySerializer reader;
        ASSERT_TRUE(reader.start(&stream, false));
        reader.set_packed(outer_packed);
        std::vector<Sample> back(samples.size());
        for (Sample& s : back)
            s.serialise(reader);
        ASSERT_TRUE(reader.is_ok()) << "round " << round;
        ASSERT_TRUE(back == samples) << "round " << round;

        // Any cut of the bytes fails and never reads beyond them.
        const Bytes all = content(stream);
        Reader cut(Bytes(all.begin(), all.begin() + random() % all.size()), outer_packed);
        for (Sample& s : back)
            s.serialise(cut.context);
        ASSERT_FALSE(cut.context.is_ok()) << "round " << round;
    }
}

} // namespace
