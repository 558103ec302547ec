// Floats read from bytes: every half-precision pattern, single and double values with
// NaN, infinite and subnormal patterns in both byte orders, against python3's struct.
#include "Zub/zublib/text/ZubFloatBytes.h"

#include "tests/support/TestProcess.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace
{

bool have_python()
{
    int status = -1;
    vindle_test::run_command("python3 -c pass 2>/dev/null", &status);
    return status == 0;
}

// Empty when `ours` agrees with the peer's double bits, else both values. Python gives
// every NaN its default payload, so NaNs agree by sign alone; other values agree bit for
// bit (the sign of zero included).
std::string mismatch(double ours, std::uint64_t peer_bits)
{
    const double peer = std::bit_cast<double>(peer_bits);
    const bool same = std::isnan(peer)
                          ? std::isnan(ours) && std::signbit(ours) == std::signbit(peer)
                          : std::bit_cast<std::uint64_t>(ours) == peer_bits;
    if (same)
        return {};
    std::ostringstream out;
    out << "ours " << ours << ", python " << peer;
    return out.str();
}

// The double bits python3 reads from each hexadecimal pattern with the struct format.
std::vector<std::uint64_t> python_values(const char* format, const std::vector<std::string>& hex)
{
    std::string command = std::string("python3 -c 'import struct, sys\n"
                                      "for h in sys.stdin.read().split():\n"
                                      "    v = struct.unpack(\"") +
                          format +
                          "\", bytes.fromhex(h))[0]\n"
                          "    print(struct.unpack(\"<Q\", struct.pack(\"<d\", v))[0])' <<'EOF'\n";
    for (const std::string& h : hex)
        command += h + "\n";
    command += "EOF\n";
    std::istringstream out(vindle_test::run_command(command));
    std::vector<std::uint64_t> values;
    std::uint64_t v;
    while (out >> v)
        values.push_back(v);
    return values;
}

std::string hex_of(const std::uint8_t* bytes, std::size_t count)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < count; ++i)
    {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 0xF];
    }
    return out;
}

TEST(ZubFloatBytesTest, HalfPrecisionExamples)
{
    const struct
    {
        std::uint8_t bytes[2];
        double expected;
    } cases[] = {
        {{0x3C, 0x00}, 1.0},
        {{0xC0, 0x00}, -2.0},
        {{0x7B, 0xFF}, 65504.0},
        {{0x00, 0x01}, std::ldexp(1.0, -24)},
        {{0x03, 0xFF}, std::ldexp(1023.0, -24)},
        {{0x04, 0x00}, std::ldexp(1.0, -14)},
        {{0x7C, 0x00}, std::numeric_limits<double>::infinity()},
        {{0xFC, 0x00}, -std::numeric_limits<double>::infinity()},
    };
    for (const auto& c : cases)
    {
        double value = 0;
        fnLoadFloat16(c.bytes, value, false);
        EXPECT_EQ(value, c.expected) << hex_of(c.bytes, 2);
        // The same bytes swapped, read in the machine's order (little-endian here).
        const std::uint8_t swapped[2] = {c.bytes[1], c.bytes[0]};
        fnLoadFloat16(swapped, value, true);
        EXPECT_EQ(value, c.expected) << hex_of(c.bytes, 2);
    }
    double value = 1;
    const std::uint8_t negative_zero[2] = {0x80, 0x00};
    fnLoadFloat16(negative_zero, value, false);
    EXPECT_TRUE(value == 0 && std::signbit(value));
    // A NaN keeps its sign and its payload.
    const std::uint8_t nan[2] = {0xFD, 0x01};
    fnLoadFloat16(nan, value, false);
    EXPECT_TRUE(std::isnan(value) && std::signbit(value));
    EXPECT_EQ(std::bit_cast<std::uint64_t>(value), 0xFFF4040000000000ull);
}

TEST(ZubFloatBytesTest, EveryHalfPatternMatchesPython)
{
    if (!have_python())
        GTEST_SKIP() << "python3 not available";
    // Python walks the patterns itself: a list of them would pass the shell's argument limit.
    std::istringstream out(
        vindle_test::run_command("python3 -c 'import struct\n"
                                 "for v in range(0x10000):\n"
                                 "    d = struct.unpack(\">e\", v.to_bytes(2, \"big\"))[0]\n"
                                 "    print(struct.unpack(\"<Q\", struct.pack(\"<d\", d))[0])'"));
    std::vector<std::uint64_t> peer;
    for (std::uint64_t bits; out >> bits;)
        peer.push_back(bits);
    ASSERT_EQ(peer.size(), 0x10000u);
    std::string differences;
    int count = 0;
    for (unsigned v = 0; v < 0x10000; ++v)
    {
        const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(v >> 8),
                                       static_cast<std::uint8_t>(v)};
        double value = 0;
        fnLoadFloat16(bytes, value, false);
        const std::string difference = mismatch(value, peer[v]);
        if (!difference.empty() && ++count <= 10)
            differences += hex_of(bytes, 2) + ": " + difference + "\n";
    }
    EXPECT_EQ(count, 0) << differences;
}

TEST(ZubFloatBytesTest, SingleAndDoubleInBothOrdersMatchPython)
{
    if (!have_python())
        GTEST_SKIP() << "python3 not available";
    // Big-endian patterns: zeros, ones, extremes, subnormals, infinities, quiet and
    // signalling NaNs.
    const std::vector<std::string> singles = {
        "00000000", "80000000", "3f800000", "c0490fdb", "7f7fffff", "00800000", "00000001",
        "807fffff", "7f800000", "ff800000", "7fc00000", "ffc00001", "7f800001", "7fbfffff"};
    const std::vector<std::string> doubles = {
        "0000000000000000", "8000000000000000", "3ff0000000000000", "400921fb54442d18",
        "7fefffffffffffff", "0010000000000000", "0000000000000001", "800fffffffffffff",
        "7ff0000000000000", "fff0000000000000", "7ff8000000000000", "fff8000000000001",
        "7ff0000000000001", "7ff7ffffffffffff"};
    auto bytes_of = [](const std::string& hex)
    {
        std::vector<std::uint8_t> out;
        for (std::size_t i = 0; i < hex.size(); i += 2)
            out.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
        return out;
    };
    const std::vector<std::uint64_t> single_peer = python_values(">f", singles);
    const std::vector<std::uint64_t> double_peer = python_values(">d", doubles);
    ASSERT_EQ(single_peer.size(), singles.size());
    ASSERT_EQ(double_peer.size(), doubles.size());
    for (std::size_t i = 0; i < singles.size(); ++i)
    {
        // One byte in front: the loads need no alignment.
        std::vector<std::uint8_t> big = bytes_of(singles[i]);
        big.insert(big.begin(), 0xEE);
        std::vector<std::uint8_t> little(big.begin() + 1, big.end());
        std::reverse(little.begin(), little.end());
        little.insert(little.begin(), 0xEE);
        EXPECT_EQ(mismatch(fnLoadFloat32BE(big.data() + 1), single_peer[i]), "") << singles[i];
        EXPECT_EQ(mismatch(fnLoadFloat32(little.data() + 1), single_peer[i]), "") << singles[i];
        // Payloads and signalling NaNs are kept bit for bit.
        std::uint32_t bits;
        const float loaded = fnLoadFloat32BE(big.data() + 1);
        std::memcpy(&bits, &loaded, 4);
        EXPECT_EQ(bits, std::stoul(singles[i], nullptr, 16)) << singles[i];
    }
    for (std::size_t i = 0; i < doubles.size(); ++i)
    {
        std::vector<std::uint8_t> big = bytes_of(doubles[i]);
        big.insert(big.begin(), 0xEE);
        std::vector<std::uint8_t> little(big.begin() + 1, big.end());
        std::reverse(little.begin(), little.end());
        little.insert(little.begin(), 0xEE);
        EXPECT_EQ(mismatch(fnLoadDoubleBE(big.data() + 1), double_peer[i]), "") << doubles[i];
        EXPECT_EQ(mismatch(fnLoadDouble(little.data() + 1), double_peer[i]), "") << doubles[i];
        EXPECT_EQ(std::bit_cast<std::uint64_t>(fnLoadDoubleBE(big.data() + 1)),
                  std::stoull(doubles[i], nullptr, 16))
            << doubles[i];
    }
}

TEST(ZubFloatBytesTest, InfinityTestAndQuadSupport)
{
    const struct
    {
        double value;
        bool infinite;
    } cases[] = {
        {std::numeric_limits<double>::infinity(), true},
        {-std::numeric_limits<double>::infinity(), true},
        {std::numeric_limits<double>::quiet_NaN(), false},
        {-std::numeric_limits<double>::quiet_NaN(), false},
        {std::numeric_limits<double>::max(), false},
        {-std::numeric_limits<double>::max(), false},
        {std::numeric_limits<double>::denorm_min(), false},
        {0.0, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(zub_is_infinite(c.value), c.infinite) << c.value;
    EXPECT_FALSE(fnIsFloat128Supported());
}

} // namespace
