// ZubMessageDigest and the MD5 core: the RFC 1321 suite, lengths around the block edges
// against python3's hashlib, seeds, finalising, comparing, and descriptors against md5sum.
#include "Zub/zublib/core/ZubMessageDigest.h"

#include "Zub/zublib/core/CZUBIODesc.h"
#include "Zub/zublib/core/ZubByteStream.h"
#include "Zub/zublin/platform/CZUBFile.h"
#include "tests/support/TempFile.h"
#include "tests/support/TestProcess.h"
#include "tests/support/Utf8Text.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// The high half of each byte comes first and letters are lower case, as md5sum and hexdigest print
// them.
std::string hex(const std::uint8_t* bytes, std::size_t length)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < length; ++i)
    {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

// The digest can be read only after finalize. The other tests use this single-update result as
// their reference for pieces, descriptors and streams.
std::string md5_of(const std::string& bytes)
{
    ZubMessageDigest digest;
    digest.update(bytes.data(), bytes.size());
    digest.finalize();
    return hex(digest.get_digest(), 16);
}

// Byte i of the test patterns.
std::uint8_t pattern_byte(std::size_t i)
{
    return static_cast<std::uint8_t>(i * 131 + 7);
}

// As 131 is odd, the pattern repeats only after 256 bytes. Neighbouring 64-byte blocks therefore
// differ, and skipping or swapping one changes the digest.
std::string pattern(std::size_t length)
{
    std::string out(length, '\0');
    for (std::size_t i = 0; i < length; ++i)
        out[i] = static_cast<char>(pattern_byte(i));
    return out;
}

// A seekable descriptor over memory.
class MemoryDesc : public CZUBIODesc
{
public:
    explicit MemoryDesc(std::string bytes) : m_bytes(std::move(bytes)) {}
    bool IsSeekable() const override { return true; }
    std::uint64_t Length() override { return m_bytes.size(); }
    ZubError Read(void* buffer, std::uint64_t count, std::uint64_t* read) override
    {
        // The position never passes the size, so the subtraction cannot wrap. At the end it gives
        // 0.
        const std::uint64_t n = std::min<std::uint64_t>(count, m_bytes.size() - m_position);
        std::memcpy(buffer, m_bytes.data() + m_position, n);
        m_position += n;
        if (read != nullptr)
            *read = n;
        ++reads;
        // Code 1 reports that nothing was read. It is below 1000, so it marks the end of the data
        // and not a failure.
        return ZubError(n == 0 ? 1 : 0);
    }
    std::uint64_t position() const { return m_position; }
    int reads = 0;

private:
    std::string m_bytes;
    std::uint64_t m_position = 0;
};

// A descriptor whose reads fail.
class FailingDesc : public CZUBIODesc
{
public:
    ZubError Read(void*, std::uint64_t, std::uint64_t* read) override
    {
        // The count is cleared even on failure, so a caller that looks at it finds no bytes to
        // digest.
        if (read != nullptr)
            *read = 0;
        return ZubError(1006);
    }
};
} // namespace

TEST(ZubMD5, RfcSuite)
{
    struct Case
    {
        const char* text;
        const char* digest;
    };
    // The last two texts have 62 and 80 bytes. The first leaves no room for the length in its
    // block, and the second is itself longer than a block; the others need one block only.
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"1234567890123456789012345678901234567890123456789012345678901234567890123456789"
         "0",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(md5_of(c.text), c.digest) << c.text;
}

TEST(ZubMD5, LengthsAgreeWithHashlib)
{
    // Every length up to three blocks, and some larger ones.
    std::vector<std::size_t> lengths;
    // Each remainder modulo 64 occurs at least three times in this range, including the edges at
    // 55, 56, 63 and 64.
    for (std::size_t n = 0; n <= 192; ++n)
        lengths.push_back(n);
    for (std::size_t n : {1000u, 4095u, 4096u, 4097u, 100000u})
        lengths.push_back(n);
    std::string arguments;
    for (std::size_t n : lengths)
        arguments += " " + std::to_string(n);
    const std::string script = "import hashlib, sys\n"
                               "for n in sys.argv[1:]:\n"
                               "    d = bytes((i * 131 + 7) % 256 for i in range(int(n)))\n"
                               "    print(hashlib.md5(d).hexdigest())\n";
    // One python3 run digests all the lengths and prints one line for each, in the order of the
    // arguments, so the loop below must walk lengths in the same order.
    std::istringstream expected(
        vindle_test::run("python3 -c " + vindle_test::shell_quoted(script) + arguments));
    for (std::size_t n : lengths)
    {
        // Declared inside the loop so that it is empty if the output runs short, which fails the
        // comparison instead of reusing the previous digest.
        std::string line;
        std::getline(expected, line);
        const std::string bytes = pattern(n);
        EXPECT_EQ(md5_of(bytes), line) << n;
        // Fed in uneven pieces: the same digest.
        ZubMessageDigest pieces;
        // The steps run 1, 4, 13, 40, 24, 73 and so on, never above 97, so some pieces stay within
        // a block and others cross its edge. The minimum cuts the last piece to what is left.
        for (std::size_t at = 0, step = 1; at < n; at += step, step = step * 3 % 97 + 1)
            pieces.update(bytes.data() + at, std::min(step, n - at));
        pieces.finalize();
        EXPECT_EQ(hex(pieces.get_digest(), 16), line) << n;
    }
}

TEST(ZubMD5, RandomLengthsAgreeWithMd5sum)
{
    // Random bytes of random lengths up to 10,000, each fed whole and in random pieces;
    // md5sum digests all the files in one run.
    std::mt19937 random(20251218);
    std::vector<std::string> inputs;
    // The files are kept in this vector so that their paths remain usable until md5sum has read
    // them.
    std::vector<std::unique_ptr<vindle_test::TempFile>> files;
    std::string command = "md5sum";
    // Both ends of the range are put in explicitly, as the random lengths might miss them.
    for (std::size_t length : {std::size_t(0), std::size_t(10000)})
        inputs.emplace_back(length, '\0');
    while (inputs.size() < 60)
        inputs.emplace_back(std::uniform_int_distribution<std::size_t>(0, 10000)(random), '\0');
    for (std::string& input : inputs)
    {
        for (char& c : input)
            c = static_cast<char>(random());
        files.push_back(std::make_unique<vindle_test::TempFile>(input));
        command += " " + vindle_test::shell_quoted(files.back()->path);
    }
    std::istringstream expected(vindle_test::run(command));
    for (const std::string& input : inputs)
    {
        std::string line;
        std::getline(expected, line);
        // md5sum prints the file name after the 32 digits, so only the digits are compared.
        EXPECT_EQ(md5_of(input), line.substr(0, 32)) << input.size();
        ZubMessageDigest pieces;
        for (std::size_t at = 0; at < input.size();)
        {
            // A step of 0 is possible, so an update with no bytes must leave the digest unchanged.
            // The loop then simply draws again.
            const std::size_t step = std::min<std::size_t>(
                std::uniform_int_distribution<std::size_t>(0, 300)(random), input.size() - at);
            pieces.update(input.data() + at, step);
            at += step;
        }
        pieces.finalize();
        EXPECT_EQ(hex(pieces.get_digest(), 16), line.substr(0, 32)) << input.size();
    }
}

TEST(ZubMD5, SeededStart)
{
    ZubMD5Context context;
    // The seed is multiplied by 11, 71, 37 and 97 and added to the four standard start values.
    // Arithmetic is modulo 2^32, so 0xFFFFFFFF acts as -1 and the same amounts are subtracted.
    const struct
    {
        std::uint32_t seed;
        std::uint32_t a, b, c, d;
    } cases[] = {
        {0, 0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476},
        {1, 0x67452301 + 11, 0xEFCDAB89 + 71, 0x98BADCFE + 37, 0x10325476 + 97},
        {0xFFFFFFFF, 0x67452301 - 11, 0xEFCDAB89 - 71, 0x98BADCFE - 37, 0x10325476 - 97},
    };
    for (const auto& c : cases)
    {
        md5_init(context, c.seed);
        EXPECT_EQ(context.bit_count[0], 0u);
        EXPECT_EQ(context.bit_count[1], 0u);
        EXPECT_EQ(context.state[0], c.a);
        EXPECT_EQ(context.state[1], c.b);
        EXPECT_EQ(context.state[2], c.c);
        EXPECT_EQ(context.state[3], c.d);
    }
    ZubMD5Context seeded;
    md5_init(seeded, 1);
    md5_final(seeded);
    // The constant is the ordinary MD5 of empty input, so the seed must affect the result even
    // when no data is fed.
    EXPECT_NE(hex(seeded.digest, 16), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST(ZubMD5, FinalBlocksAndBitCount)
{
    // 55 bytes leave room for the length in the same block, 56 do not: the padding then
    // fills 8 + 64 bytes.
    for (std::size_t n : {55u, 56u, 63u, 64u})
    {
        ZubMD5Context context;
        md5_init(context, 0);
        const std::string bytes = pattern(n);
        md5_update(context, bytes.data(), n);
        EXPECT_EQ(context.bit_count[0], 8 * n);
        md5_final(context);
        // Padding passes through the bit count but the eight length bytes do not. For 55 bytes the
        // total is 64, so the count ends at 8 * 56 = 448; for 56, 63 and 64 bytes it is 128, and
        // the count ends at 960.
        const std::size_t padded = n % 64 < 56 ? n / 64 * 64 + 64 : n / 64 * 64 + 128;
        EXPECT_EQ(context.bit_count[0], 8 * (padded - 8)) << n;
    }
    // The high word carries.
    ZubMD5Context context;
    md5_init(context, 0);
    // Setting the count directly avoids feeding half a gigabyte. Eight more bits take the low word
    // from 0xFFFFFFF8 to 2^32, which leaves 0 and carries 1.
    context.bit_count[0] = 0xFFFFFFF8u;
    md5_update(context, "x", 1);
    EXPECT_EQ(context.bit_count[0], 0u);
    EXPECT_EQ(context.bit_count[1], 1u);
}

TEST(ZubMessageDigest, FinalizeUpdateAndCompare)
{
    ZubMessageDigest first;
    first.update("abc", 3);
    first.finalize();
    const std::string once = hex(first.get_digest(), 16);
    first.finalize();
    EXPECT_EQ(hex(first.get_digest(), 16), once);
    // Once finalised, a digest ignores further data until reset is called.
    first.update("more", 4);
    EXPECT_EQ(hex(first.get_digest(), 16), once);

    ZubMessageDigest second;
    second.update("ab", 2);
    try
    {
        (void)(first == second);
        ADD_FAILURE() << "no throw";
    }
    catch (const ZubError& error)
    {
        EXPECT_EQ(error.code(), 1003);
        EXPECT_EQ(utf8_text(ZubError::get_thread_description().message),
                  "in ZubMessageDigest::operator==,trying to compare non finalized digest");
    }
    // The operand order makes no difference: one open digest on either side is enough to throw.
    EXPECT_THROW((void)(second == first), ZubError);
    // The failed comparisons left the digest open, so it can still take the missing byte. Being
    // fed as ab and c, it must equal abc fed at once.
    second.update("c", 1);
    second.finalize();
    EXPECT_TRUE(first == second);
    // Without the reset the next update would be ignored, and the digest would still equal the
    // first.
    second.reset();
    EXPECT_FALSE(second.is_finalized());
    second.update("abd", 3);
    second.finalize();
    EXPECT_FALSE(first == second);
}

TEST(ZubMessageDigest, DigestIoCounts)
{
    struct Case
    {
        std::size_t size;
        std::uint64_t count;
        int code;
        std::size_t digested;
    };
    // An explicit count is a demand: asking for 10 of 6 bytes gives 1039 after all 6 were
    // digested. ALL accepts the end wherever it comes, even at once. 8193 is two 4096-byte reads
    // and one byte more.
    const Case cases[] = {
        {6, 10, 1039, 6},
        {6, ZubMessageDigest::ALL, 0, 6},
        {6, 6, 0, 6},
        {6, 4, 0, 4},
        {0, ZubMessageDigest::ALL, 0, 0},
        {0, 0, 0, 0},
        {10000, ZubMessageDigest::ALL, 0, 10000},
        {10000, 8193, 0, 8193},
    };
    for (const Case& c : cases)
    {
        MemoryDesc io(pattern(c.size));
        ZubMessageDigest digest;
        const ZubError result = digest.digest_io(io, c.count, true);
        EXPECT_EQ(result.code(), c.code) << c.size << " " << c.count;
        // The position shows that nothing beyond the requested count was taken from the
        // descriptor.
        EXPECT_EQ(io.position(), c.digested);
        if (c.code == 0)
        {
            EXPECT_TRUE(digest.is_finalized());
            EXPECT_EQ(hex(digest.get_digest(), 16), md5_of(pattern(c.digested)));
        }
        else
        {
            EXPECT_FALSE(digest.is_finalized());
            EXPECT_EQ(utf8_text(ZubError::get_thread_description().message),
                      "while computing file digest");
            // A short read leaves the digest open with the bytes it got, so the caller can still
            // finalise it and obtain the digest of those 6 bytes.
            digest.finalize();
            EXPECT_EQ(hex(digest.get_digest(), 16), md5_of(pattern(c.digested)));
        }
    }
    MemoryDesc pieces(pattern(10000));
    ZubMessageDigest digest;
    EXPECT_EQ(digest.digest_io(pieces, 10000, false).code(), 0);
    EXPECT_FALSE(digest.is_finalized());
    // The count is reached exactly, so no further read is made to look for the end.
    EXPECT_EQ(pieces.reads, 3); // 4096, 4096, 1808

    FailingDesc failing;
    // The descriptor's own error code comes back unchanged, not turned into the 1039 of a short
    // read.
    EXPECT_EQ(digest.digest_io(failing, ZubMessageDigest::ALL, true).code(), 1006);
}

TEST(ZubMessageDigest, FileAgreesWithMd5sum)
{
    // The sizes cover an empty file, one far smaller than a read, one that fills a 4096-byte read
    // exactly, and one that needs many reads.
    for (std::size_t size : {0u, 5u, 4096u, 70000u})
    {
        vindle_test::TempFile file(pattern(size));
        CZUBFile io(ZubDescStr(file.path.c_str(), ZUB_STR_END, ZubEnc::utf8));
        ASSERT_EQ(io.Open(CZUBFile::access_read | CZUBFile::flag_open_existing).code(), 0);
        ZubMessageDigest digest;
        EXPECT_EQ(digest.digest_io(io, ZubMessageDigest::ALL, true).code(), 0);
        const std::string peer = vindle_test::run("md5sum " + vindle_test::shell_quoted(file.path));
        EXPECT_EQ(hex(digest.get_digest(), 16), peer.substr(0, 32)) << size;
    }
}

TEST(ZubMessageDigest, DigestStreamRanges)
{
    const std::string bytes = pattern(70000);
    struct Case
    {
        std::uint64_t start;
        std::uint64_t count;
        std::uint64_t digested;
    };
    const Case cases[] = {
        {0, ZubMessageDigest::ALL, 70000},
        {0, 70000, 70000},
        {100, 5000, 5000},
        {69990, ZubMessageDigest::ALL, 10},
    };
    // The same ranges run over attached memory and over data written into the stream, so both ways
    // of storing it must give equal digests.
    for (bool in_memory : {true, false})
        for (const Case& c : cases)
        {
            ZubByteStream stream;
            if (in_memory)
                stream.attach_memory(bytes.data(), bytes.size());
            else
            {
                ZubByteStreamIter writer(&stream);
                writer.write(bytes.data(), bytes.size());
            }
            ZubByteStreamConstIter source(&stream, c.start);
            ZubMessageDigest digest;
            // Codes below 1000 are accepted because reaching the end of the stream may be reported
            // as a warning.
            EXPECT_LT(digest.digest_stream(source, c.count).code(), 1000);
            // The caller's iterator itself moves forward by what was digested: from 100 with a
            // count of 5000 it ends at 5100.
            EXPECT_EQ(source.get_position(), c.start + c.digested);
            // digest_stream leaves the digest open, so the caller has to finalise it before
            // reading the result.
            EXPECT_FALSE(digest.is_finalized());
            digest.finalize();
            EXPECT_EQ(hex(digest.get_digest(), 16), md5_of(bytes.substr(c.start, c.digested)))
                << in_memory << " " << c.start;
        }
}
