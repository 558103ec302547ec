// Zub::IOByteFilter: translation by table, pieces, and errors that wait for the flush.
#include "extractor/ZubIOByteFilter.h"

#include <gtest/gtest.h>
#include <string>

namespace
{
// Reads from offset 0 whatever the position of any iterator on the stream, so it can be called
// right after a filter has written.
std::string stream_bytes(ZubByteStream& stream)
{
    std::uint64_t length = 0;
    EXPECT_TRUE(stream.get_length(length));
    std::string bytes(length, '\0');
    EXPECT_TRUE(stream.read(0, bytes.data(), length));
    return bytes;
}

// A middle value of 1 drops the byte and 0 replaces it with the last value: NUL disappears and `A`
// becomes `B`.
const Zub::IOByteFilter::SRule k_rules[] = {{0x00, 1, 0x00}, {0x41, 0, 0x42}};

TEST(IOByteFilter, DropsAndReplacesAcrossPieceSizes)
{
    for (std::size_t size : {std::size_t(1), std::size_t(1023), std::size_t(1024),
                             std::size_t(3000)})
    {
        std::string input;
        while (input.size() < size)
            input += std::string("A\0B", 3);
        // Cuts the pattern to the exact size: 1024 bytes are 341 whole groups and a final `A`,
        // which give 2 * 341 + 1 = 683 bytes of output.
        input.resize(size);
        std::string expected;
        for (char c : input)
            if (c != '\0')
                expected += c == 'A' ? 'B' : c;

        ZubByteStream target;
        ZubByteStreamIter at(&target);
        Zub::IOByteFilter filter(&at, k_rules, 2);
        std::uint64_t written = 0;
        EXPECT_EQ(0, filter.Write(input.data(), input.size(), &written).code());
        // The count is of input taken, not of bytes passed on: for 3000 it is 3000, while the
        // target holds 2000.
        EXPECT_EQ(input.size(), written);
        EXPECT_EQ(expected, stream_bytes(target)) << size;
        EXPECT_EQ(expected.size(), at.get_position());
    }
}

TEST(IOByteFilter, LaterRuleForTheSameByteWins)
{
    // Both orders are tried, drop then replace and replace then drop, so the result shows that
    // position decides and not the kind of rule.
    const Zub::IOByteFilter::SRule rules[] = {{'x', 1, 0}, {'x', 0, 'y'}, {'z', 0, 'q'},
                                              {'z', 1, 0}};
    ZubByteStream target;
    ZubByteStreamIter at(&target);
    Zub::IOByteFilter filter(&at, rules, 4);
    filter.Write("xzx", 3);
    EXPECT_EQ("yy", stream_bytes(target));
}

TEST(IOByteFilter, IsWriteOnly)
{
    ZubByteStream target;
    ZubByteStreamIter at(&target);
    Zub::IOByteFilter filter(&at, k_rules, 2);
    char buffer[4];
    // Starts at a value other than 0 so that the check below proves Read sets it.
    std::uint64_t got = 7;
    EXPECT_EQ(1002, filter.Read(buffer, 4, &got).code());
    EXPECT_EQ(0u, got);
    EXPECT_EQ(1002, filter.Seek(0, CFileSeekFromStart).code());
    EXPECT_FALSE(filter.IsSeekable());
    EXPECT_EQ(0u, filter.Length());
    EXPECT_EQ(0, filter.Close().code());
}

// A descriptor whose writes fail.
class FailingDesc : public CZUBIODesc
{
public:
    ZubError Write(const void*, std::uint64_t, std::uint64_t* written) override
    {
        if (written != nullptr)
            *written = 0;
        return ZubError(1013, "disk full in test");
    }
    // Succeeds, so the 1013 expected from the filter can only stem from an earlier write.
    ZubError Flush() override { return 0; }
};

TEST(IOByteFilter, TargetFailureShowsOnlyAtFlush)
{
    for (bool write_buffers : {false, true})
    {
        FailingDesc desc;
        ZubByteStream target(&desc, false);
        ZubByteStreamIter at(&target);
        Zub::IOByteFilter filter(&at, k_rules, 2);
        const std::string big(5000, 'a');
        std::uint64_t written = 0;
        // Write reports full success even though nothing can be stored; a caller learns of the
        // failure only by flushing.
        EXPECT_EQ(0, filter.Write(big.data(), big.size(), &written).code());
        EXPECT_EQ(big.size(), written);
        // Each round has a new filter and target, so both ways of flushing must report the waiting
        // error by themselves.
        const ZubError error = write_buffers ? filter.WriteBuffers() : filter.Flush();
        EXPECT_EQ(1013, error.code());
        target.clear();
    }
}

TEST(IOByteFilter, WithoutTargetFlushesSucceed)
{
    // With no iterator the filter has nowhere to write, yet every call must still return 0.
    Zub::IOByteFilter filter(nullptr, k_rules, 2);
    EXPECT_EQ(0, filter.Write("abc", 3).code());
    EXPECT_EQ(0, filter.Flush().code());
    EXPECT_EQ(0, filter.WriteBuffers().code());
    EXPECT_EQ(0, filter.Abort().code());
    EXPECT_EQ(0, filter.Validate().code());
}
} // namespace
