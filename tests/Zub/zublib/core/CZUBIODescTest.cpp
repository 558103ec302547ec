// Tests of the I/O descriptor base: its refusals, the exact-transfer loops, ReadAt, and the
// null sink CZUBIODummyDesc.
#include "Zub/zublib/core/CZUBIODesc.h"

#include "Zub/zublib/core/CZUBIODummyDesc.h"
#include "Zub/zublib/core/ZubError.h"
#include "tests/support/Utf8Text.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

using ::testing::_;
using ::testing::DoAll;
using ::testing::InSequence;
using ::testing::Invoke;
using ::testing::Return;
using ::testing::SetArgPointee;

namespace
{
// A descriptor that overrides nothing.
class BareDesc : public CZUBIODesc
{
};

class MockDesc : public CZUBIODesc
{
public:
    MOCK_METHOD(ZubError, Seek, (std::int64_t, CFileSeekMode, std::uint64_t*), (override));
    MOCK_METHOD(ZubError, Read, (void*, std::uint64_t, std::uint64_t*), (override));
    MOCK_METHOD(ZubError, Write, (const void*, std::uint64_t, std::uint64_t*), (override));
};

// Serves `data` in reads of at most `chunk` bytes, and takes writes in pieces of at most
// `chunk` bytes; records the counts asked.
class ChunkedDesc : public CZUBIODesc
{
public:
    ChunkedDesc(std::string data, std::uint64_t chunk) : m_data(std::move(data)), m_chunk(chunk) {}

    ZubError Read(void* buffer, std::uint64_t count, std::uint64_t* read) override
    {
        asked.push_back(count);
        const std::uint64_t n = std::min({count, m_chunk, m_data.size() - m_position});
        std::memcpy(buffer, m_data.data() + m_position, n);
        m_position += n;
        *read = n;
        return ZubError(0);
    }
    ZubError Write(const void* buffer, std::uint64_t count, std::uint64_t* written) override
    {
        asked.push_back(count);
        const std::uint64_t n = std::min(count, m_chunk);
        received.append(static_cast<const char*>(buffer), n);
        *written = n;
        return ZubError(0);
    }

    std::vector<std::uint64_t> asked;
    std::string received;

private:
    std::string m_data;
    std::uint64_t m_chunk;
    std::size_t m_position = 0;
};

// Code and pending message of a returned or thrown ZubError, with a stale description set
// first so that a cleared or missing description shows.
struct Outcome
{
    int code;
    std::string message;
};
Outcome outcome_of(const std::function<ZubError()>& call)
{
    ZubError(9, "stale");
    try
    {
        const ZubError result = call();
        return {result.code(), utf8_text(ZubError::get_thread_description().message)};
    }
    catch (const ZubError& e)
    {
        return {-e.code(), utf8_text(ZubError::get_thread_description().message)};
    }
}

class Progress : public CZUBIODesc::Breaker
{
public:
    bool viod_yield() override { return true; }
};
} // namespace

TEST(CZUBIODesc, BaseRefusalsTellTheirKindByCode)
{
    BareDesc d;
    char buffer[4] = {};
    std::uint64_t count = 77;
    std::uint64_t position = 0;
    Progress breaker;
    // Thrown codes are shown negative.
    const struct
    {
        const char* what;
        std::function<ZubError()> call;
        int code;
        const char* message;
    } cases[] = {
        {"Read", [&] { return d.Read(buffer, 4, &count); }, 1002, "CZUBIODesc::Read"},
        {"Write", [&] { return d.Write(buffer, 4); }, 1002, "CZUBIODesc::Write"},
        {"Close", [&] { return d.Close(); }, 1002, "CZUBIODesc::Close"},
        {"Flush", [&] { return d.Flush(); }, 1002, "CZUBIODesc::Flush"},
        {"SetBlockingMode", [&] { return d.SetBlockingMode(true); }, 1002,
         "CZUBIODesc::SetBlockingMode"},
        {"set_breaker", [&] { return d.set_breaker(&breaker); }, 1091, "set_breaker not supported"},
        {"Abort", [&] { return d.Abort(); }, 1091, ""},
        {"Validate", [&] { return d.Validate(); }, 1091, ""},
        {"WriteBuffers", [&] { return d.WriteBuffers(); }, 0, "stale"},
        {"Seek", [&] { return d.Seek(0, CFileSeekFromStart); }, -1091,
         "CZUBIODesc does not have Seek"},
        {"Tell", [&] { return d.Tell(position); }, -1091, "CZUBIODesc does not have Seek"},
        {"Length", [&] { return ZubError(static_cast<int>(d.Length())); }, -1091,
         "CZUBIODesc does not have Length"},
    };
    for (const auto& c : cases)
    {
        const Outcome o = outcome_of(c.call);
        EXPECT_EQ(o.code, c.code) << c.what;
        EXPECT_EQ(o.message, c.message) << c.what;
    }
    EXPECT_EQ(count, 0u) << "a refused Read reports nothing read";
    EXPECT_EQ(d.get_breaker(), nullptr);
    EXPECT_FALSE(d.IsSeekable());
    breaker.viod_report_progress(10); // the default does nothing
}

TEST(CZUBIODesc, TellAsksSeekForTheCurrentPosition)
{
    MockDesc d;
    EXPECT_CALL(d, Seek(0, CFileSeekFromCurrent, _))
        .WillOnce(DoAll(SetArgPointee<2>(42u), Return(ZubError(0))));
    std::uint64_t position = 0;
    EXPECT_EQ(d.Tell(position), 0);
    EXPECT_EQ(position, 42u);
}

TEST(CZUBIODesc, ReadExactlyStopsWhenTheSourceRunsDry)
{
    MockDesc d;
    char buffer[10];
    {
        InSequence order;
        EXPECT_CALL(d, Read(buffer, 10u, _))
            .WillOnce(DoAll(SetArgPointee<2>(6u), Return(ZubError(0))));
        EXPECT_CALL(d, Read(buffer + 6, 4u, _))
            .WillOnce(DoAll(SetArgPointee<2>(0u), Return(ZubError(0))));
    }
    const Outcome o = outcome_of([&] { return d.ReadExactly(buffer, 10); });
    EXPECT_EQ(o.code, 1039);
    EXPECT_EQ(o.message, "in CZUBIODesc::ReadExactly");
}

TEST(CZUBIODesc, ExactLoopsIgnoreWarningsAndPassFailuresOn)
{
    char buffer[8];
    {
        // The end-of-file warning of a file does not stop a loop that got bytes.
        MockDesc d;
        InSequence order;
        EXPECT_CALL(d, Read(buffer, 8u, _))
            .WillOnce(DoAll(SetArgPointee<2>(3u), Return(ZubError(1))));
        EXPECT_CALL(d, Read(buffer + 3, 5u, _))
            .WillOnce(DoAll(SetArgPointee<2>(5u), Return(ZubError(1))));
        EXPECT_EQ(d.ReadExactly(buffer, 8), 0);
    }
    {
        MockDesc d;
        EXPECT_CALL(d, Read(_, _, _))
            .WillOnce(Invoke(
                [](void*, std::uint64_t, std::uint64_t* read)
                {
                    *read = 2;
                    return ZubError(1064, "disk gone");
                }));
        const Outcome o = outcome_of([&] { return d.ReadExactly(buffer, 8); });
        EXPECT_EQ(o.code, 1064);
        EXPECT_EQ(o.message, "disk gone");
    }
    {
        MockDesc d;
        EXPECT_CALL(d, Write(_, _, _))
            .WillOnce(Invoke(
                [](const void*, std::uint64_t, std::uint64_t* written)
                {
                    *written = 1;
                    return ZubError(1006, "read-only");
                }));
        const Outcome o = outcome_of([&] { return d.WriteExactly(buffer, 8); });
        EXPECT_EQ(o.code, 1006);
        EXPECT_EQ(o.message, "read-only");
    }
    {
        MockDesc d;
        InSequence order;
        EXPECT_CALL(d, Write(buffer, 8u, _))
            .WillOnce(DoAll(SetArgPointee<2>(5u), Return(ZubError(0))));
        EXPECT_CALL(d, Write(buffer + 5, 3u, _))
            .WillOnce(DoAll(SetArgPointee<2>(0u), Return(ZubError(0))));
        const Outcome o = outcome_of([&] { return d.WriteExactly(buffer, 8); });
        EXPECT_EQ(o.code, 1001);
        EXPECT_EQ(o.message, "in CZUBIODesc::WriteExactly, cannot write all data");
    }
}

TEST(CZUBIODesc, ExactLoopsOfNothingCallNothing)
{
    MockDesc d;
    EXPECT_CALL(d, Read(_, _, _)).Times(0);
    EXPECT_CALL(d, Write(_, _, _)).Times(0);
    EXPECT_EQ(d.ReadExactly(nullptr, 0), 0);
    EXPECT_EQ(d.WriteExactly(nullptr, 0), 0);
}

TEST(CZUBIODesc, ExactLoopsGatherChunksIntoTheRestOfTheBuffer)
{
    const std::string data = "0123456789abcdef";
    ChunkedDesc source(data, 3);
    std::string buffer(11, '.');
    ASSERT_EQ(source.ReadExactly(buffer.data(), 11), 0);
    EXPECT_EQ(buffer, data.substr(0, 11));
    EXPECT_EQ(source.asked, (std::vector<std::uint64_t>{11, 8, 5, 2}));

    ChunkedDesc sink("", 4);
    ASSERT_EQ(sink.WriteExactly(data.data(), 10), 0);
    EXPECT_EQ(sink.received, data.substr(0, 10));
    EXPECT_EQ(sink.asked, (std::vector<std::uint64_t>{10, 6, 2}));
}

TEST(CZUBIODesc, ExactLoopsSurviveAnImplementationThatOverstatesItsCount)
{
    // A faulty Read reporting more than asked must not run the missing count below zero
    // (which would loop on, writing past the buffer).
    MockDesc d;
    char buffer[4];
    EXPECT_CALL(d, Read(buffer, 4u, _))
        .WillOnce(DoAll(SetArgPointee<2>(100u), Return(ZubError(0))));
    EXPECT_EQ(d.ReadExactly(buffer, 4), 0);
    EXPECT_CALL(d, Write(buffer, 4u, _))
        .WillOnce(DoAll(SetArgPointee<2>(100u), Return(ZubError(0))));
    EXPECT_EQ(d.WriteExactly(buffer, 4), 0);
}

TEST(CZUBIODesc, ReadAtSeeksFromTheStartThenReads)
{
    char buffer[5];
    {
        MockDesc d;
        InSequence order;
        EXPECT_CALL(d, Seek(1234, CFileSeekFromStart, _)).WillOnce(Return(ZubError(0)));
        EXPECT_CALL(d, Read(buffer, 5u, _))
            .WillOnce(DoAll(SetArgPointee<2>(1u), Return(ZubError(1))));
        std::uint64_t read = 0;
        EXPECT_EQ(d.ReadAt(1234, buffer, 5, &read), 1);
        EXPECT_EQ(read, 1u);
    }
    {
        // A failed Seek ends it, nothing read.
        MockDesc d;
        EXPECT_CALL(d, Seek(_, _, _))
            .WillOnce(Invoke([](std::int64_t, CFileSeekMode, std::uint64_t*)
                             { return ZubError(1091, "not seekable"); }));
        EXPECT_CALL(d, Read(_, _, _)).Times(0);
        const Outcome o = outcome_of([&] { return d.ReadAt(7, buffer, 5); });
        EXPECT_EQ(o.code, 1091);
        EXPECT_EQ(o.message, "not seekable");
    }
    {
        // An offset Seek cannot take as a signed value would land elsewhere: refused.
        MockDesc d;
        EXPECT_CALL(d, Seek(_, _, _)).Times(0);
        EXPECT_CALL(d, Read(_, _, _)).Times(0);
        EXPECT_EQ(d.ReadAt(std::uint64_t(1) << 63, buffer, 5), 1005);
    }
}

TEST(CZUBIODummyDesc, TakesEverythingAndReadsBackZerosUpToTheExtent)
{
    CZUBIODummyDesc d;
    std::uint64_t position = 99;
    EXPECT_EQ(d.Seek(-5, CFileSeekFromStart, &position), 0);
    EXPECT_EQ(position, 0u);

    const std::string bytes(100, 'x');
    std::uint64_t written = 0;
    EXPECT_EQ(d.Write(bytes.data(), 100, &written), 0);
    EXPECT_EQ(written, 100u);
    EXPECT_EQ(d.Seek(0, CFileSeekFromEnd, &position), 0);
    EXPECT_EQ(position, 100u);
    EXPECT_EQ(d.Length(), 100u);

    ASSERT_EQ(d.Seek(80, CFileSeekFromStart), 0);
    std::string buffer(50, '\xAA');
    std::uint64_t read = 0;
    EXPECT_EQ(d.Read(buffer.data(), 50, &read), 0);
    EXPECT_EQ(read, 20u);
    EXPECT_EQ(buffer, std::string(20, '\0') + std::string(30, '\xAA'));
    EXPECT_EQ(d.Tell(position), 0);
    EXPECT_EQ(position, 100u);

    // Past the extent nothing is read; writing there moves the extent.
    ASSERT_EQ(d.Seek(50, CFileSeekFromCurrent), 0);
    EXPECT_EQ(d.Read(buffer.data(), 10, &read), 0);
    EXPECT_EQ(read, 0u);
    EXPECT_EQ(d.Write(bytes.data(), 10), 0);
    EXPECT_EQ(d.get_extent(), 160u);
    // Writing below the extent leaves it.
    ASSERT_EQ(d.Seek(0, CFileSeekFromStart), 0);
    EXPECT_EQ(d.Write(bytes.data(), 10), 0);
    EXPECT_EQ(d.Length(), 160u);
    // Exact loops and ReadAt keep the base behaviour over it.
    EXPECT_EQ(d.ReadAt(150, buffer.data(), 10, &read), 0);
    EXPECT_EQ(read, 10u);
    EXPECT_EQ(d.ReadExactly(buffer.data(), 1), 1039);
}

TEST(CZUBIODummyDesc, SeekOriginsAndLimits)
{
    constexpr std::int64_t lowest = std::numeric_limits<std::int64_t>::min();
    constexpr std::int64_t highest = std::numeric_limits<std::int64_t>::max();
    constexpr std::uint64_t top = std::numeric_limits<std::uint64_t>::max();
    // Position 30, extent 40 before each seek.
    const struct
    {
        std::int64_t offset;
        int mode;
        std::uint64_t expected;
    } cases[] = {
        {5, 0, 5},
        {5, 1, 35},
        {5, 2, 45},
        {-10, 2, 30},
        {-50, 2, 0},
        {-31, 1, 0},
        {5, 7, 35},
        {lowest, 1, 0},
        {highest, 2, std::uint64_t(highest) + 40},
        {highest, 0, std::uint64_t(highest)},
    };
    for (const auto& c : cases)
    {
        CZUBIODummyDesc d;
        d.Write(nullptr, 40);
        d.Seek(30, CFileSeekFromStart);
        std::uint64_t position = 0;
        EXPECT_EQ(d.Seek(c.offset, static_cast<CFileSeekMode>(c.mode), &position), 0);
        EXPECT_EQ(position, c.expected) << c.offset << " from " << c.mode;
    }
    // Positions stop at the top of the range instead of wrapping to small values.
    CZUBIODummyDesc d;
    d.Seek(highest, CFileSeekFromStart);
    d.Seek(highest, CFileSeekFromCurrent);
    std::uint64_t position = 0;
    d.Seek(highest, CFileSeekFromCurrent, &position);
    EXPECT_EQ(position, top);
    d.Write(nullptr, 10);
    EXPECT_EQ(d.get_position(), top);
    EXPECT_EQ(d.Length(), top);
}

TEST(CZUBIODummyDesc, AcceptsTheRestOfTheContract)
{
    CZUBIODummyDesc d;
    Progress breaker;
    EXPECT_EQ(d.set_breaker(&breaker), 0);
    EXPECT_EQ(d.get_breaker(), nullptr);
    EXPECT_TRUE(d.IsSeekable());
    EXPECT_EQ(d.Close(), 0);
    EXPECT_EQ(d.Flush(), 0);
    EXPECT_EQ(d.Abort(), 0);
    EXPECT_EQ(d.Validate(), 0);
    EXPECT_EQ(d.WriteBuffers(), 0);
    EXPECT_EQ(d.SetBlockingMode(false), 1002);
}
