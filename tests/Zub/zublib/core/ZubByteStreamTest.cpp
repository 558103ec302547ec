#include "Zub/zublib/core/ZubByteStream.h"

#include "Zub/zublib/core/CZUBIODummyDesc.h"
#include "Zub/zublib/core/ZubMessageDigest.h"
#include "Zub/zublin/platform/CZUBFile.h"
#include "tests/support/Utf8Text.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

using Bytes = std::vector<std::uint8_t>;

// A memory-backed test descriptor, seekable or sequential, that records its calls.
class TestDesc : public CZUBIODesc
{
public:
    explicit TestDesc(bool seekable, Bytes data = {}) : m_seekable(seekable), data(std::move(data))
    {
    }

    bool IsSeekable() const override { return m_seekable; }
    std::uint64_t Length() override
    {
        if (!m_seekable)
            throw ZubError(1091, "no length");
        return data.size();
    }
    ZubError Seek(std::int64_t offset, CFileSeekMode mode, std::uint64_t* new_position) override
    {
        std::int64_t base = mode == CFileSeekFromStart     ? 0
                            : mode == CFileSeekFromCurrent ? std::int64_t(position)
                                                           : std::int64_t(data.size());
        std::int64_t target = base + offset;
        if (target < 0)
            return ZubError(1005);
        if (std::uint64_t(target) != position && !m_seekable)
            return ZubError(1091);
        position = std::uint64_t(target);
        if (new_position)
            *new_position = position;
        return 0;
    }
    ZubError Read(void* buffer, std::uint64_t count, std::uint64_t* read) override
    {
        std::uint64_t n =
            position >= data.size() ? 0 : std::min<std::uint64_t>(count, data.size() - position);
        std::copy_n(data.begin() + std::ptrdiff_t(position), n, static_cast<std::uint8_t*>(buffer));
        reads.push_back({position, count});
        max_read_end = std::max(max_read_end, position + n);
        position += n;
        if (read)
            *read = n;
        return n == 0 && count > 0 ? ZubError(1) : ZubError(0);
    }
    ZubError Write(const void* buffer, std::uint64_t count, std::uint64_t* written) override
    {
        const auto* in = static_cast<const std::uint8_t*>(buffer);
        if (data.size() < position + count)
            data.resize(position + count);
        std::copy_n(in, count, data.begin() + std::ptrdiff_t(position));
        writes.push_back({position, count});
        position += count;
        if (written)
            *written = count;
        return 0;
    }
    ZubError Close() override
    {
        ++closes;
        return close_result;
    }
    ZubError Flush() override { return 0; }
    ZubError WriteBuffers() override
    {
        ++write_buffers;
        return 0;
    }

    struct Call
    {
        std::uint64_t position;
        std::uint64_t count;
    };
    bool m_seekable;
    Bytes data;
    std::uint64_t position = 0;
    std::vector<Call> reads;
    std::vector<Call> writes;
    std::uint64_t max_read_end = 0;
    int closes = 0;
    int write_buffers = 0;
    ZubError close_result = 0;
};

Bytes pattern(std::size_t n, std::uint32_t seed = 1)
{
    Bytes out(n);
    std::mt19937 rng(seed);
    for (auto& b : out)
        b = std::uint8_t(rng());
    return out;
}

Bytes read_all(ZubByteStream& s, std::uint64_t position, std::uint64_t n)
{
    Bytes out(n);
    if (!s.read(position, out.data(), n))
        return {};
    return out;
}

std::string message_of(const ZubByteStream& s)
{
    auto* d = s.get_error_description().pointer();
    return d ? utf8_text(d->message) : std::string();
}

} // namespace

// ---- Memory streams ------------------------------------------------------------------------

TEST(ZubByteStream, GrowableReadPastEnd)
{
    ZubByteStream s;
    Bytes ten = pattern(10);
    s.write(0, ten.data(), 10);
    std::uint8_t buf[10] = {};
    EXPECT_FALSE(s.read(5, buf, 10));
    std::uint64_t got = 0;
    EXPECT_TRUE(s.read_some(5, buf, 10, got));
    EXPECT_EQ(got, 5u);
    EXPECT_EQ(Bytes(buf, buf + 5), Bytes(ten.begin() + 5, ten.end()));
    std::uint64_t length = 0;
    EXPECT_TRUE(s.get_length(length));
    EXPECT_EQ(length, 10u);
    EXPECT_TRUE(s.is_ok());
}

TEST(ZubByteStream, GrowableGapReadsZeros)
{
    ZubByteStream s;
    s.write_byte(5000, 0xAB); // crosses into the third 2048-byte block
    Bytes all = read_all(s, 0, 5001);
    ASSERT_EQ(all.size(), 5001u);
    for (std::size_t i = 0; i < 5000; ++i)
        ASSERT_EQ(all[i], 0) << i;
    EXPECT_EQ(all[5000], 0xAB);
}

TEST(ZubByteStream, GrowableDifferentialAgainstVector)
{
    std::mt19937 rng(42);
    ZubByteStream s;
    Bytes model;
    for (int step = 0; step < 2000; ++step)
    {
        std::uint64_t p = rng() % 9000, n = rng() % 3000;
        if (rng() % 2)
        {
            Bytes src = pattern(n, rng());
            s.write(p, src.data(), n);
            if (model.size() < p + n)
                model.resize(p + n, 0);
            std::copy(src.begin(), src.end(), model.begin() + std::ptrdiff_t(p));
        }
        else
        {
            Bytes buf(n + 1);
            std::uint64_t got = 0;
            bool ok = s.read_some(p, buf.data(), n, got);
            std::uint64_t expect =
                p >= model.size() ? 0 : std::min<std::uint64_t>(n, model.size() - p);
            ASSERT_EQ(got, expect);
            ASSERT_EQ(ok, expect > 0 || n == 0);
            ASSERT_TRUE(std::equal(buf.begin(), buf.begin() + std::ptrdiff_t(got),
                                   model.begin() +
                                       std::ptrdiff_t(std::min<std::uint64_t>(p, model.size()))));
            ASSERT_EQ(s.read(p, buf.data(), n), p + n <= model.size());
        }
    }
    CZUBIODummyDesc sink;
    EXPECT_TRUE(s.save_to(&sink));
    EXPECT_EQ(sink.get_extent(), model.size());
}

TEST(ZubByteStream, FixedMemoryIsReadOnlyAndFailureSticks)
{
    const std::uint8_t block[] = {1, 2, 3, 4};
    ZubByteStream s;
    s.attach_memory(block, 4);
    std::uint32_t v = 0;
    EXPECT_TRUE(s.read_u32(0, v));
    EXPECT_EQ(v, 0x04030201u);
    std::uint64_t available = 0;
    EXPECT_EQ(s.get_chunk(1, available), block + 1);
    EXPECT_EQ(available, 3u);
    s.write_byte(0, 9);
    EXPECT_EQ(s.get_error().code(), 1024);
    EXPECT_EQ(message_of(s), "in ZubByteStream");
    EXPECT_FALSE(s.read_u32(0, v)); // sticks
    s.attach_memory(block, 4);
    EXPECT_TRUE(s.is_ok());

    ZubByteStream g;
    g.write_byte(0, 7);
    g.note_error(ZubError(1050, "first"));
    g.note_error(ZubError(1060, "second"));
    g.write_byte(1, 8);
    std::uint8_t b = 0;
    EXPECT_FALSE(g.read_byte(0, b));
    EXPECT_EQ(g.get_error().code(), 1050);
    EXPECT_EQ(message_of(g), "first");
    g.clear();
    std::uint64_t length = 9;
    EXPECT_TRUE(g.get_length(length));
    EXPECT_EQ(length, 0u);
}

TEST(ZubByteStream, ExtendIoLimitMisuseThrows)
{
    ZubByteStream s;
    try
    {
        s.extend_io_limit(10);
        FAIL();
    }
    catch (const ZubError& e)
    {
        EXPECT_EQ(e.code(), 1003);
        EXPECT_EQ(utf8_text(ZubError::get_thread_description().message),
                  "in ZubByteStream::extend_io_limit, extending IO limit on non-IO or already not "
                  "limited");
    }
    TestDesc io(true, pattern(100));
    ZubByteStream unlimited(&io, false);
    EXPECT_THROW(unlimited.extend_io_limit(1), ZubError);
}

// ---- Accessors -----------------------------------------------------------------------------

TEST(ZubByteStream, FixedWidthLayouts)
{
    ZubByteStream s;
    ZubByteStreamIter it = s.begin_write();
    it.write_u32(0x01020304);
    it.write_be_u32(0x01020304);
    it.write_u16(0x0102);
    it.write_be_u16(0x0102);
    it.write_u64(0x0102030405060708ull);
    it.write_be_u64(0x0102030405060708ull);
    EXPECT_EQ(read_all(s, 0, 28), (Bytes{4, 3, 2, 1, 1, 2, 3, 4, 2, 1, 1, 2, 8, 7,
                                         6, 5, 4, 3, 2, 1, 1, 2, 3, 4, 5, 6, 7, 8}));
    ZubByteStreamConstIter r = s.begin_read();
    std::uint32_t a, b;
    std::uint16_t c, d;
    std::uint64_t e, f;
    ASSERT_TRUE(r.read_u32(a) && r.read_be_u32(b) && r.read_u16(c) && r.read_be_u16(d) &&
                r.read_u64(e) && r.read_be_u64(f));
    EXPECT_EQ(a, 0x01020304u);
    EXPECT_EQ(b, 0x01020304u);
    EXPECT_EQ(c, 0x0102);
    EXPECT_EQ(d, 0x0102);
    EXPECT_EQ(e, 0x0102030405060708ull);
    EXPECT_EQ(f, 0x0102030405060708ull);
    EXPECT_EQ(r.get_position(), 28u);
    EXPECT_FALSE(r.read_byte(*reinterpret_cast<std::uint8_t*>(&a)));
    EXPECT_EQ(r.get_position(), 28u);
}

TEST(ZubByteStream, Leb128Cases)
{
    struct Case
    {
        Bytes bytes;
        bool uok;
        std::uint64_t u;
        bool sok;
        std::int64_t sv;
    };
    const Case cases[] = {
        {{0x7F}, true, 127, true, -1},
        {{0x00}, true, 0, true, 0},
        {{0xAC, 0x02}, true, 300, true, 300},
        {{0xC0, 0x00}, true, 64, true, 64},
        {{0x80, 0x7F}, true, 16256, true, -128},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}, true, ~0ull, false, 0},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}, false, 0, true, -1},
        {{0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x02}, false, 0, false, 0},
        {Bytes(10, 0x80), false, 0, false, 0}, // eleven continuation bytes once followed
    };
    for (const Case& c : cases)
    {
        Bytes data = c.bytes;
        data.push_back(0x80); // a following continuation byte
        data.push_back(0x00);
        ZubByteStream s;
        s.attach_memory(data.data(), data.size());
        std::uint64_t u = 0, used = 0;
        EXPECT_EQ(s.read_uleb128(0, u, used), c.uok);
        if (c.uok)
        {
            EXPECT_EQ(u, c.u);
            EXPECT_EQ(used, c.bytes.size());
        }
        else
            EXPECT_EQ(s.get_error().code(), 1090);
        s.attach_memory(data.data(), data.size());
        std::int64_t v = 0;
        EXPECT_EQ(s.read_sleb128(0, v, used), c.sok);
        if (c.sok)
            EXPECT_EQ(v, c.sv);
        else
            EXPECT_EQ(s.get_error().code(), 1090);
    }
}

TEST(ZubByteStream, Leb128NarrowAndWriters)
{
    ZubByteStream s;
    EXPECT_EQ(s.write_sleb128(0, 64), 2u);
    EXPECT_EQ(read_all(s, 0, 2), (Bytes{0xC0, 0x00}));
    EXPECT_EQ(s.write_uleb128(2, 1ull << 32), 5u);
    std::uint32_t v = 0;
    std::uint64_t used = 0;
    EXPECT_FALSE(s.read_uleb128_u32(2, v, used));
    EXPECT_EQ(s.get_error().code(), 1090);

    ZubByteStream t;
    ZubByteStreamIter w = t.begin_write();
    w.write_sleb128(INT32_MIN);
    w.write_sleb128(std::int64_t(INT32_MAX) + 1);
    w.write_uleb128(0xFFFFFFFFu);
    ZubByteStreamConstIter r = t.begin_read();
    std::int32_t i = 0;
    EXPECT_TRUE(r.read_sleb128_i32(i));
    EXPECT_EQ(i, INT32_MIN);
    EXPECT_FALSE(r.read_sleb128_i32(i));
    EXPECT_EQ(t.get_error().code(), 1090);

    // Seeded round trip against a simple model coder.
    std::mt19937_64 rng(7);
    ZubByteStream m;
    ZubByteStreamIter mw = m.begin_write();
    std::vector<std::int64_t> values;
    Bytes model;
    for (int k = 0; k < 3000; ++k)
    {
        std::int64_t x = std::int64_t(rng() >> (rng() % 64));
        if (rng() % 2)
            x = -x;
        values.push_back(x);
        mw.write_sleb128(x);
        std::int64_t y = x;
        while (true)
        {
            std::uint8_t byte = std::uint8_t(y & 0x7F);
            y >>= 7;
            bool done = (y == 0 && !(byte & 0x40)) || (y == -1 && (byte & 0x40));
            model.push_back(done ? byte : byte | 0x80);
            if (done)
                break;
        }
    }
    EXPECT_EQ(read_all(m, 0, model.size()), model);
    ZubByteStreamConstIter mr = m.begin_read();
    for (std::int64_t x : values)
    {
        std::int64_t y = 0;
        ASSERT_TRUE(mr.read_sleb128(y));
        ASSERT_EQ(y, x);
    }
}

TEST(ZubByteStream, Leb128AcrossWindows)
{
    Bytes data(2046, 0);
    data.push_back(0xFF);
    data.push_back(0xFF);
    data.push_back(0xFF);
    data.push_back(0x03); // 0xFFFFF... spread over bytes 2046..2049
    TestDesc io(true, data);
    ZubByteStream s(&io, false);
    std::uint64_t v = 0, used = 0;
    ASSERT_TRUE(s.read_uleb128(2046, v, used));
    EXPECT_EQ(v, (3ull << 21) | 0x1FFFFF);
    EXPECT_EQ(used, 4u);
    // The same through a sequential descriptor.
    TestDesc seq(false, data);
    ZubByteStream q(&seq, false);
    ZubByteStreamConstIter r = q.begin_read();
    std::uint8_t skip[2046];
    ASSERT_TRUE(r.read(skip, 2046));
    ASSERT_TRUE(r.read_uleb128(v));
    EXPECT_EQ(v, (3ull << 21) | 0x1FFFFF);
}

// ---- Descriptor-backed streams -------------------------------------------------------------

TEST(ZubByteStream, WindowWrites)
{
    TestDesc io(true);
    {
        ZubByteStream s(&io, false);
        Bytes big = pattern(3000);
        s.write(0, big.data(), 3000);
        ASSERT_EQ(io.writes.size(), 1u);
        EXPECT_EQ(io.writes[0].count, 3000u);
        EXPECT_EQ(io.data, big);
    }
    TestDesc io2(true);
    ZubByteStream s(&io2, false);
    Bytes a = pattern(1500, 2), b = pattern(1000, 3);
    s.write(0, a.data(), 1500);
    s.write(1500, b.data(), 1000);
    ASSERT_EQ(io2.writes.size(), 1u);
    EXPECT_EQ(io2.writes[0].count, 2048u);
    // The 452 remaining bytes are still in the window: readable, not yet on the descriptor.
    EXPECT_EQ(io2.data.size(), 2048u);
    EXPECT_EQ(read_all(s, 2048, 452), Bytes(b.begin() + 548, b.end()));
    s.flush(true);
    EXPECT_EQ(io2.data.size(), 2500u);
    Bytes both = a;
    both.insert(both.end(), b.begin(), b.end());
    EXPECT_EQ(io2.data, both);
    EXPECT_EQ(io2.write_buffers, 1);
}

TEST(ZubByteStream, DescriptorDifferentialAgainstVector)
{
    std::mt19937 rng(99);
    TestDesc io(true);
    Bytes model;
    {
        ZubByteStream s(&io, false);
        for (int step = 0; step < 3000; ++step)
        {
            std::uint64_t p = rng() % 12000;
            std::uint64_t n = rng() % 8 == 0 ? rng() % 5000 : rng() % 300;
            if (p > model.size())
                p = model.size(); // the test descriptor has no holes
            if (rng() % 2)
            {
                Bytes src = pattern(n, rng());
                s.write(p, src.data(), n);
                if (model.size() < p + n)
                    model.resize(p + n, 0);
                std::copy(src.begin(), src.end(), model.begin() + std::ptrdiff_t(p));
            }
            else if (p + n <= model.size())
            {
                Bytes buf(n);
                ASSERT_TRUE(s.read(p, buf.data(), n)) << step;
                ASSERT_TRUE(std::equal(buf.begin(), buf.end(), model.begin() + std::ptrdiff_t(p)))
                    << step;
            }
            ASSERT_TRUE(s.is_ok());
        }
    }
    EXPECT_EQ(io.data, model);
}

TEST(ZubByteStream, SequentialRefusesEarlierPosition)
{
    TestDesc io(false);
    ZubByteStream s(&io, false);
    Bytes ten = pattern(10);
    s.write(0, ten.data(), 10);
    s.flush();
    EXPECT_FALSE(s.io_seek(2));
    EXPECT_EQ(s.get_error().code(), 1091);
    EXPECT_EQ(message_of(s), "in ZubByteStream::io_seek, IO descriptor not seek-able");
    s.write(10, ten.data(), 10);
    s.flush();
    EXPECT_EQ(io.data, ten);
    EXPECT_FALSE(s.IsSeekable());
    std::uint64_t length = 0;
    EXPECT_FALSE(s.get_length(length));
}

TEST(ZubByteStream, LimitIsNeverPassed)
{
    Bytes data = pattern(40000);
    struct Access
    {
        std::uint64_t position, count;
    };
    const Access accesses[] = {{0, 1},     {16380, 10}, {16383, 1},
                               {16384, 1}, {20000, 4},  {10000, 5000}};
    for (const Access& a : accesses)
    {
        TestDesc io(true, data);
        ZubByteStream s(&io, false, 16384);
        Bytes buf(a.count);
        std::uint64_t got = 0;
        s.read_some(a.position, buf.data(), a.count, got);
        std::uint64_t expect =
            a.position >= 16384 ? 0 : std::min<std::uint64_t>(a.count, 16384 - a.position);
        EXPECT_EQ(got, expect) << a.position;
        EXPECT_LE(io.max_read_end, 16384u);
        std::uint64_t available = 0;
        s.get_chunk(a.position, available);
        EXPECT_LE(io.max_read_end, 16384u);
    }
    // A whole sequential pass with the LEB128 reader.
    TestDesc io(true, data);
    ZubByteStream s(&io, false, 16384);
    ZubByteStreamConstIter r = s.begin_read();
    std::uint8_t b;
    std::uint64_t n = 0;
    while (r.read_byte(b))
        ++n;
    EXPECT_EQ(n, 16384u);
    EXPECT_LE(io.max_read_end, 16384u);
    s.extend_io_limit(100);
    EXPECT_TRUE(r.read_byte(b));
    EXPECT_EQ(b, data[16384]);
}

TEST(ZubByteStream, AppendOpenCountFromSequential)
{
    Bytes ten = pattern(10);
    TestDesc io(false, ten);
    ZubByteStream source(&io, false);
    ZubByteStream target;
    ZubByteStreamConstIter from = source.begin_read();
    ZubByteStreamIter to = target.begin_write();
    ZubMessageDigest digest;
    ZubError result = to.append(from, ~0ull, &digest);
    EXPECT_EQ(result.code(), 1039);
    EXPECT_EQ(utf8_text(ZubError::get_thread_description().message),
              "in ZubByteStreamIter::append");
    EXPECT_EQ(read_all(target, 0, 10), ten);
    EXPECT_EQ(from.get_position(), 10u);
    EXPECT_EQ(to.get_position(), 10u);
    ZubMessageDigest expect;
    expect.update(ten.data(), 10);
    expect.finalize();
    digest.finalize();
    EXPECT_TRUE(digest == expect);
}

TEST(ZubByteStream, AppendCases)
{
    Bytes big = pattern(300000);
    // Count 0, a known empty remainder, a known count from memory, a large buffered copy.
    ZubByteStream memory;
    memory.write(0, big.data(), 1000);
    ZubByteStream target;
    ZubByteStreamConstIter from = memory.begin_read();
    ZubByteStreamIter to = target.begin_write();
    EXPECT_EQ(to.append(from, 0).code(), 0);
    EXPECT_EQ(to.append(from, ~0ull).code(), 0);
    EXPECT_EQ(to.append(from, ~0ull).code(), 1);
    EXPECT_EQ(read_all(target, 0, 1000), Bytes(big.begin(), big.begin() + 1000));

    TestDesc io(true, big);
    ZubByteStream source(&io, false);
    ZubByteStream copy;
    ZubByteStreamConstIter f = source.begin_read();
    ZubByteStreamIter t = copy.begin_write();
    EXPECT_EQ(t.append(f, 300000, nullptr, 65536).code(), 0);
    EXPECT_EQ(read_all(copy, 0, 300000), big);
    ZubByteStreamConstIter f2 = source.begin_read();
    ZubByteStreamIter t2 = copy.begin_write();
    EXPECT_EQ(t2.append(f2, 300001).code(), 1039);
}

TEST(ZubByteStream, OpenFileAndCloseIo)
{
    auto path =
        std::filesystem::temp_directory_path() / ("vindle-bytestream-" + std::to_string(getpid()));
    Bytes data = pattern(5000);
    {
        ZubByteStream s;
        ASSERT_EQ(
            s.open_file(ZubDescStr(path.string().c_str()), 3 | CZUBFile::flag_create_always).code(),
            0);
        ZubByteStreamIter w = s.begin_write();
        w.write(data.data(), 100);
        w.write(data.data() + 100, 4900);
        EXPECT_EQ(s.close_io().code(), 0);
        EXPECT_EQ(s.get_io(), nullptr);
    }
    EXPECT_EQ(std::filesystem::file_size(path), 5000u);
    ZubByteStream s;
    ASSERT_EQ(
        s.open_file(ZubDescStr(path.string().c_str()), 1 | CZUBFile::flag_open_existing).code(), 0);
    EXPECT_EQ(read_all(s, 0, 5000), data);
    std::uint64_t length = 0;
    EXPECT_TRUE(s.get_length(length));
    EXPECT_EQ(length, 5000u);
    s.clear();
    std::filesystem::remove(path);
    EXPECT_TRUE(s.open_file(ZubDescStr(path.string().c_str()), 1 | CZUBFile::flag_open_existing)
                    .is_failure());

    // close_io keeps the first failure, also one of Close.
    auto* io = new TestDesc(true);
    io->close_result = ZubError(1001);
    ZubByteStream c(io, true);
    c.write_byte(0, 1);
    EXPECT_EQ(c.close_io().code(), 1001);
    EXPECT_EQ(c.get_error().code(), 1001);
}

TEST(ZubByteStream, MoveFrom)
{
    TestDesc io(true);
    ZubByteStream a(&io, false);
    a.write_byte(0, 5);
    ZubByteStream b;
    b.move_from(a);
    EXPECT_EQ(a.get_io(), nullptr);
    EXPECT_EQ(b.get_io(), &io);
    b.clear();
    EXPECT_EQ(io.data, Bytes{5});
}

// ---- CZUBIODescOverByteStream --------------------------------------------------------------

TEST(CZUBIODescOverByteStream, SeekCases)
{
    ZubByteStream s;
    Bytes ten = pattern(10);
    s.write(0, ten.data(), 10);
    CZUBIODescOverByteStream d(s);
    struct Case
    {
        std::int64_t offset;
        int mode;
        int code;
        std::uint64_t position;
    };
    const Case cases[] = {{-1, 0, 1005, 0}, {0, 3, 1023, 0}, {4, 0, 0, 4},
                          {2, 1, 0, 6},     {-3, 2, 0, 7},   {-8, 1, 1005, 7}};
    for (const Case& c : cases)
    {
        std::uint64_t position = 99;
        ZubError r = d.Seek(c.offset, CFileSeekMode(c.mode), &position);
        EXPECT_EQ(r.code(), c.code);
        d.Seek(0, CFileSeekFromCurrent, &position);
        EXPECT_EQ(position, c.position);
    }
    std::uint8_t buf[10];
    std::uint64_t got = 0;
    EXPECT_EQ(d.Read(buf, 10, &got).code(), 0);
    EXPECT_EQ(got, 3u);
    EXPECT_EQ(d.Read(buf, 10, &got).code(), 0);
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(d.Length(), 10u);
}

TEST(CZUBIODescOverByteStream, LengthUnknownAndClose)
{
    TestDesc io(false);
    ZubByteStream s(&io, false);
    CZUBIODescOverByteStream d(s);
    try
    {
        d.Length();
        FAIL();
    }
    catch (const ZubError& e)
    {
        EXPECT_EQ(e.code(), 1007);
        EXPECT_EQ(utf8_text(ZubError::get_thread_description().message),
                  "calling CZUBIODescOverByteStream::Length, but length is unknown");
    }
    std::uint64_t written = 0;
    EXPECT_EQ(d.Write("abc", 3, &written).code(), 0);
    EXPECT_EQ(written, 3u);
    EXPECT_EQ(d.Seek(0, CFileSeekFromStart).code(), 1091);
    EXPECT_EQ(d.Close().code(), 0);
    EXPECT_EQ(io.data, (Bytes{'a', 'b', 'c'}));
    EXPECT_EQ(d.get_stream().get_io(), nullptr);

    const std::uint8_t block[] = {1};
    ZubByteStream f;
    f.attach_memory(block, 1);
    CZUBIODescOverByteStream e(f);
    EXPECT_EQ(e.Write("x", 1, &written).code(), 1024);
    EXPECT_EQ(e.Flush().code(), 1024);
    EXPECT_EQ(e.Close().code(), 1024);
    EXPECT_TRUE(e.get_stream().is_ok());
}

TEST(ZubByteStream, BigReadsBypassAndSmallLimitRefills)
{
    Bytes data = pattern(10000);
    TestDesc io(true, data);
    ZubByteStream s(&io, false);
    Bytes buf(5000);
    ASSERT_TRUE(s.read(100, buf.data(), 5000));
    EXPECT_EQ(buf, Bytes(data.begin() + 100, data.begin() + 5100));
    ASSERT_EQ(io.reads.size(), 1u);
    EXPECT_EQ(io.reads[0].count, 5000u);
    std::uint8_t b = 0;
    ASSERT_TRUE(s.read_byte(5100, b)); // a window refill right after the bypass
    EXPECT_EQ(b, data[5100]);
    EXPECT_EQ(io.reads.back().count, 2048u);

    // A limit of 2048 or less: read_some goes through the window, never past the limit.
    TestDesc small(true, data);
    ZubByteStream t(&small, false, 1000);
    std::uint64_t got = 0;
    EXPECT_TRUE(t.read_some(0, buf.data(), 5000, got));
    EXPECT_EQ(got, 1000u);
    EXPECT_EQ(small.max_read_end, 1000u);
    EXPECT_FALSE(t.read_some(1000, buf.data(), 10, got));
    EXPECT_EQ(got, 0u);
    EXPECT_TRUE(t.is_ok());
}

TEST(ZubByteStream, ConstIterNavigation)
{
    ZubByteStream s;
    Bytes data = pattern(5000);
    s.write(0, data.data(), 5000);
    ZubByteStreamConstIter r = s.begin_read();
    std::uint64_t remaining = 0;
    EXPECT_TRUE(r.get_remaining(remaining));
    EXPECT_EQ(remaining, 5000u);
    std::uint64_t available = 0;
    const std::uint8_t* chunk = r.get_chunk(available, 100, true);
    ASSERT_NE(chunk, nullptr);
    EXPECT_EQ(available, 100u);
    EXPECT_EQ(r.get_position(), 100u);
    chunk = r.get_chunk(available);
    EXPECT_EQ(available, 2048u - 100u); // to the end of the first cache block
    EXPECT_TRUE(r.seek_to(4000));
    EXPECT_TRUE(r.seek_to(10));
    EXPECT_FALSE(r.skip(5000));
    EXPECT_EQ(r.get_position(), 10u);
    std::uint8_t b = 0;
    EXPECT_TRUE(r.read_byte(b));
    EXPECT_EQ(b, data[10]);

    TestDesc io(false, data);
    ZubByteStream q(&io, false);
    ZubByteStreamConstIter qr = q.begin_read();
    EXPECT_FALSE(qr.get_remaining(remaining));
    EXPECT_TRUE(qr.seek_to(3000));
    EXPECT_FALSE(qr.seek_to(2000));
    EXPECT_TRUE(qr.read_byte(b));
    EXPECT_EQ(b, data[3000]);
}

TEST(CZUBIODescOverByteStream, AbortDropsAndValidateWrites)
{
    TestDesc io(true);
    {
        ZubByteStream s(&io, false);
        CZUBIODescOverByteStream d(s);
        d.Write("abc", 3);
        EXPECT_EQ(d.Abort().code(), 1091); // the test descriptor keeps the base Abort
        d.get_stream().clear();
        EXPECT_TRUE(io.data.empty());
    }
    TestDesc io2(true);
    ZubByteStream s(&io2, false);
    CZUBIODescOverByteStream d(s);
    d.Write("abc", 3);
    EXPECT_EQ(d.WriteBuffers().code(), 0);
    EXPECT_EQ(io2.data, (Bytes{'a', 'b', 'c'}));
    EXPECT_EQ(io2.write_buffers, 1);
    CZUBIODescOverByteStream empty;
    EXPECT_EQ(empty.Abort().code(), 0);
    EXPECT_EQ(empty.Validate().code(), 0);
    EXPECT_EQ(empty.Length(), 0u);
}
