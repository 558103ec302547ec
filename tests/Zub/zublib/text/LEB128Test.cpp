// LEB128 codecs: worked encodings, values cut between buffers, malformed data, sign
// extension, and a python3 codec as a peer over random 64-bit values.
#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/text/ZubLEB128.h"
#include "tests/support/TestProcess.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

using Bytes = std::vector<std::uint8_t>;

// Gives two-digit upper-case pairs separated by single spaces, the form of the expected strings in
// the worked cases. An empty vector gives an empty string.
std::string hex(const Bytes& bytes)
{
    std::string out;
    // Room for a space, two digits and the terminating zero; with less, snprintf would cut off the
    // last digit.
    char digits[4];
    for (std::uint8_t b : bytes)
    {
        // `out` is empty only for the first byte, so only later bytes get a leading space: {0xAC,
        // 0x02} becomes "AC 02".
        std::snprintf(digits, sizeof digits, out.empty() ? "%02X" : " %02X", b);
        out += digits;
    }
    return out;
}

// The length is not known before encoding, so the buffer starts at the maximum size and is then
// trimmed to the count the encoder returns.
Bytes encode_signed(std::int64_t value)
{
    Bytes out(ZUB_LEB128_MAX_BYTES);
    out.resize(fnEncodeSignedLEB128(out.data(), value));
    return out;
}

Bytes encode_unsigned(std::uint64_t value)
{
    Bytes out(ZUB_LEB128_MAX_BYTES);
    out.resize(fnEncodeUnsignedLEB128(out.data(), value));
    return out;
}

// The code thrown by `body` (0 when nothing is thrown) and the pending message.
int code_thrown_by(const std::function<void()>& body, bool* message_ok = nullptr)
{
    // Only ZubError is caught; an exception of another type leaves the helper and fails the test.
    try
    {
        body();
    }
    catch (const ZubError& error)
    {
        // The message is compared inside the handler, from the calling thread's description. When
        // nothing is thrown `message_ok` is not written, so the caller has to initialise it to
        // false.
        if (message_ok)
            *message_ok = ZubError::get_thread_description().message ==
                          "malformed data, needs to read after end of buffer";
        return error.code();
    }
    return 0;
}

TEST(LEB128Test, EncodesAndDecodesWorkedValues)
{
    struct Case
    {
        bool is_signed;
        std::int64_t value; // the bits of the unsigned value for unsigned cases
        const char* bytes;
    };
    // Each byte carries seven bits, lowest group first, with 0x80 set while more follow. 300 is 2
    // * 128 + 44, so it gives 0x2C | 0x80 = AC, then 02. In signed form bit 6 of the last byte is
    // the sign: 64 alone would be 40, which reads as -64, so it needs a second group, C0 00. In
    // the same way -65 leaves 3F with a clear sign bit and needs 7F after it.
    const Case cases[] = {
        {true, 0, "00"},
        {true, 63, "3F"},
        {true, 64, "C0 00"},
        {true, -1, "7F"},
        {true, -64, "40"},
        {true, -65, "BF 7F"},
        {true, 300, "AC 02"},
        {true, 16384, "80 80 01"},
        {true, std::numeric_limits<std::int64_t>::max(), "FF FF FF FF FF FF FF FF FF 00"},
        {true, std::numeric_limits<std::int64_t>::min(), "80 80 80 80 80 80 80 80 80 7F"},
        {false, 0, "00"},
        {false, 127, "7F"},
        {false, 128, "80 01"},
        {false, 300, "AC 02"},
        {false, -1, "FF FF FF FF FF FF FF FF FF 01"},
    };
    for (const Case& c : cases)
    {
        // For unsigned cases the conversion to uint64_t keeps the bits, so -1 is encoded as the
        // largest 64-bit value.
        const Bytes bytes = c.is_signed ? encode_signed(c.value) : encode_unsigned(c.value);
        EXPECT_EQ(hex(bytes), c.bytes) << c.value;
        // Decoding stops after the value even when more bytes follow.
        Bytes buffer = bytes;
        // The extra byte has its continuation bit and its lowest bit set, so a decoder that ran on
        // would be noticed.
        buffer.push_back(0x81);
        std::uint64_t consumed = 0;
        const std::int64_t back =
            c.is_signed ? fnDecodeSignedLEB128(buffer.data(), buffer.size(), consumed)
                        : static_cast<std::int64_t>(
                              fnDecodeUnsignedLEB128(buffer.data(), buffer.size(), consumed));
        EXPECT_EQ(back, c.value) << c.bytes;
        EXPECT_EQ(consumed, bytes.size()) << c.bytes;
    }
}

TEST(LEB128Test, ValueCutByTheEndOfTheBytes)
{
    // Both bytes announce another group, so the value is unfinished at the end of the buffer.
    const std::uint8_t cut[] = {0x80, 0x80};
    std::uint64_t consumed = 0;
    bool message_ok = false;
    EXPECT_EQ(code_thrown_by([&] { fnDecodeUnsignedLEB128(cut, 2, consumed); }, &message_ok), 1005);
    EXPECT_TRUE(message_ok);
    EXPECT_EQ(code_thrown_by([&] { fnDecodeSignedLEB128(cut, 2, consumed); }), 1005);
    // Without a state even an empty buffer is an error, because no value can be completed.
    EXPECT_EQ(code_thrown_by([&] { fnDecodeUnsignedLEB128(cut, 0, consumed); }), 1005);

    // With a group state the pieces are decoded one buffer at a time.
    std::uint32_t state = 0;
    // Given a state, running out of bytes does not throw: the state keeps the number of groups
    // read so far, here 2.
    std::uint64_t value = fnDecodeUnsignedLEB128(cut, 2, consumed, &state);
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(consumed, 2u);
    EXPECT_EQ(state, 2u);
    const std::uint8_t rest[] = {0x01, 0x55};
    // The two earlier groups put 0x01 at bit 14, which gives 16384. Pieces come back already
    // shifted, so OR joins them. `consumed` counts this call only and leaves 0x55 unread;
    // completing the value resets the state.
    value |= fnDecodeUnsignedLEB128(rest, 2, consumed, &state);
    EXPECT_EQ(value, 16384u);
    EXPECT_EQ(consumed, 1u);
    EXPECT_EQ(state, 0u);

    // An empty buffer leaves the state as it is.
    state = 3;
    EXPECT_EQ(fnDecodeUnsignedLEB128(rest, 0, consumed, &state), 0u);
    EXPECT_EQ(consumed, 0u);
    EXPECT_EQ(state, 3u);

    // Signed values cut anywhere: the completing piece carries the sign extension.
    for (std::int64_t v : {std::int64_t(-65), std::int64_t(-1) << 40, std::int64_t(123456789),
                           std::numeric_limits<std::int64_t>::min()})
    {
        const Bytes bytes = encode_signed(v);
        // The split stays below the size, so the second piece always holds the final byte. Split 0
        // makes the first piece empty.
        for (std::size_t split = 0; split < bytes.size(); ++split)
        {
            state = 0;
            std::int64_t got = fnDecodeSignedLEB128(bytes.data(), split, consumed, &state);
            EXPECT_EQ(state, split);
            // The first piece must come back without sign extension, since OR cannot clear bits.
            // For -65 split at 1, BF gives 63, then 7F at bit 7 gives -128, and 63 | -128 is -65.
            got |=
                fnDecodeSignedLEB128(bytes.data() + split, bytes.size() - split, consumed, &state);
            EXPECT_EQ(got, v) << "split at " << split;
            EXPECT_EQ(state, 0u);
        }
    }
}

TEST(LEB128Test, AnEleventhGroupIsMalformed)
{
    // The last byte ends the value and the others carry zero bits, so neither a short buffer nor
    // lost bits explain the error, only the number of groups.
    Bytes eleven(10, 0x80);
    eleven.push_back(0x01);
    std::uint64_t consumed = 0;
    EXPECT_EQ(code_thrown_by([&] { fnDecodeUnsignedLEB128(eleven.data(), 11, consumed); }), 1005);
    EXPECT_EQ(code_thrown_by([&] { fnDecodeSignedLEB128(eleven.data(), 11, consumed); }), 1005);
    // Also when the groups arrive in pieces; the state is then dropped.
    std::uint32_t state = 0;
    EXPECT_EQ(fnDecodeUnsignedLEB128(eleven.data(), 6, consumed, &state), 0u);
    EXPECT_EQ(state, 6u);
    // Four more groups bring the count to ten, and the fifth byte is the eleventh group.
    EXPECT_EQ(
        code_thrown_by([&] { fnDecodeUnsignedLEB128(eleven.data() + 6, 5, consumed, &state); }),
        1005);
    // Although the call throws, the state is back at 0, so the next value does not start at a
    // stale shift.
    EXPECT_EQ(state, 0u);
    // Ten groups are a whole value; the bits above 63 of the tenth are dropped.
    const Bytes ten = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F};
    // Nine groups fill bits 0 to 62, so only the lowest bit of the tenth fits.
    EXPECT_EQ(fnDecodeUnsignedLEB128(ten.data(), ten.size(), consumed), ~std::uint64_t(0));
    EXPECT_EQ(consumed, 10u);
}

TEST(LEB128Test, SignExtend)
{
    struct Case
    {
        std::uint64_t value;
        std::uint32_t bit;
        std::uint64_t result;
    };
    // `bit` is the index of the sign bit, which is copied into all the bits above it. At 63
    // nothing lies above, and a larger index also leaves the value unchanged.
    const Case cases[] = {
        {0x40, 6, 0xFFFFFFFFFFFFFFC0},
        {0x3F, 6, 0x3F},
        {0xFFFFFFFFFFFFFF7F, 7, 0x7F}, // a clear bit clears everything above it
        {0x80, 7, 0xFFFFFFFFFFFFFF80},
        {0x1, 0, 0xFFFFFFFFFFFFFFFF},
        {0x4000000000000000, 62, 0xC000000000000000},
        {0x1234, 63, 0x1234},
        {0x1234, 70, 0x1234},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fnSignExtend64(c.value, c.bit), c.result) << std::hex << c.value << " " << c.bit;
}

// ---- Peer: a python3 codec --------------------------------------------------------------

// For each value (decimal, one a line) prints its unsigned encoding, its signed encoding
// (the same 64 bits read as signed), and the values its own decoder reads back from them.
constexpr const char* k_leb128_script = R"(import sys
def enc_u(v):
    out = bytearray()
    while True:
        b, v = v & 0x7F, v >> 7
        out.append(b | (0x80 if v else 0))
        if not v: return bytes(out)
def enc_s(v):
    out = bytearray()
    while True:
        b, v = v & 0x7F, v >> 7
        done = (v == 0 and not b & 0x40) or (v == -1 and b & 0x40)
        out.append(b | (0 if done else 0x80))
        if done: return bytes(out)
def dec(data, signed):
    v = sum((b & 0x7F) << (7 * i) for i, b in enumerate(data))
    if signed and data[-1] & 0x40: v -= 1 << (7 * len(data))
    return v
for line in open(sys.argv[1]):
    u = int(line)
    s = u - (1 << 64) if u >> 63 else u
    print(enc_u(u).hex(), enc_s(s).hex(), dec(enc_u(u), False), dec(enc_s(s), True))
)";

// No separators and lower-case digits, to match what Python's bytes.hex() prints.
std::string lower_hex(const Bytes& bytes)
{
    std::string out;
    char digits[3];
    for (std::uint8_t b : bytes)
    {
        std::snprintf(digits, sizeof digits, "%02x", b);
        out += digits;
    }
    return out;
}

TEST(LEB128Test, AgreesWithPythonOnRandomValues)
{
    // Fixed values sit on both sides of length changes: 0x3FFF is the last two-byte unsigned value
    // and 0x4000 the first of three bytes. The last two, read as signed, are -64 and -65, where
    // the signed form grows from one byte to two.
    std::vector<std::uint64_t> values = {0,
                                         1,
                                         63,
                                         64,
                                         127,
                                         128,
                                         0x3FFF,
                                         0x4000,
                                         0x7FFFFFFFFFFFFFFF,
                                         0x8000000000000000,
                                         0xFFFFFFFFFFFFFFFF,
                                         0xFFFFFFFFFFFFFFC0,
                                         0xFFFFFFFFFFFFFFBF};
    // The fixed seed repeats the same values on every run, so a failure can be reproduced.
    std::mt19937_64 random(2106);
    for (int i = 0; i < 2000; ++i)
    {
        // Every length: a random value shifted right by a random count.
        const std::uint64_t v = random() >> (random() % 64);
        values.push_back(v);
        values.push_back(~v); // negative values of every length
    }

    // mkdtemp writes the final name over the X's, so this must be a writable array, copied only
    // after the call.
    char folder_pattern[] = "/tmp/vindle-leb128-test-XXXXXX";
    ASSERT_TRUE(mkdtemp(folder_pattern));
    const std::string folder = folder_pattern;
    // The temporary stream closes at the end of the statement, so the script is completely written
    // before python3 opens it.
    std::ofstream(folder + "/leb128.py") << k_leb128_script;
    {
        // The enclosing block closes this file before the command reads it.
        std::ofstream input(folder + "/values.txt");
        for (std::uint64_t v : values)
            input << v << "\n";
    }
    int status = -1;
    std::istringstream output(vindle_test::run_command(
        "python3 " + folder + "/leb128.py " + folder + "/values.txt", &status));
    // Removed before the status check, because a failing ASSERT returns from the test and would
    // leave the folder behind. The output is already held in memory.
    std::filesystem::remove_all(folder);
    ASSERT_EQ(status, 0);

    std::size_t index = 0;
    for (std::string line; std::getline(output, line); ++index)
    {
        // Output lines pair with `values` by position; surplus lines must stop here before
        // indexing past the end.
        ASSERT_LT(index, values.size());
        const std::uint64_t v = values[index];
        const auto s = static_cast<std::int64_t>(v);
        std::istringstream fields(line);
        std::string unsigned_hex, signed_hex;
        std::uint64_t python_u = 0;
        std::int64_t python_s = 0;
        // The order follows the script's print: both encodings, then both decoded values.
        fields >> unsigned_hex >> signed_hex >> python_u >> python_s;
        const Bytes u_bytes = encode_unsigned(v);
        const Bytes s_bytes = encode_signed(s);
        EXPECT_EQ(lower_hex(u_bytes), unsigned_hex) << v;
        EXPECT_EQ(lower_hex(s_bytes), signed_hex) << s;
        // These two check the script's own round trip, so a mistake in the peer is not taken for
        // one in the codec.
        EXPECT_EQ(python_u, v);
        EXPECT_EQ(python_s, s);
        std::uint64_t consumed = 0;
        EXPECT_EQ(fnDecodeUnsignedLEB128(u_bytes.data(), u_bytes.size(), consumed), v);
        EXPECT_EQ(consumed, u_bytes.size());
        EXPECT_EQ(fnDecodeSignedLEB128(s_bytes.data(), s_bytes.size(), consumed), s);
        EXPECT_EQ(consumed, s_bytes.size());
    }
    // Catches output that stops early; with no lines at all the loop would check nothing.
    EXPECT_EQ(index, values.size());
}

} // namespace
