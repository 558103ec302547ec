// ZubGuid: named values, the 32-digit text form (checked against python3's uuid module),
// reading errors, ordering and the dictionary hash.
#include "Zub/zublib/core/ZubGuid.h"

#include "Zub/zublib/core/ZubDescStr.h"
#include "tests/support/TestProcess.h"
#include "tests/support/Utf8Text.h"

#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace
{
// None of these bytes is 0x00 or 0xFF, so a byte that was not written stands out against both
// named values.
const std::uint8_t pattern[16] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF,
                                  0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
const char pattern_text[] = "0123456789ABCDEF0123456789ABCDEF";
const char wrong_text_message[] =
    "ZubGuid::ZubGuid wrong initialization, wrong character or wrong number of digits";

// The length is passed explicitly because the 32 characters fill the buffer and leave no room for
// a terminator.
std::string hex_of(const ZubGuid& guid)
{
    char out[32];
    guid.to_hex(out);
    return std::string(out, 32);
}

ZubDescStr utf8(const char* text)
{
    ZubDescStr s;
    s.set_static(text, ZUB_STR_END, ZubEnc::utf8);
    return s;
}

bool all_bytes(const ZubGuid& guid, std::uint8_t value)
{
    for (int i = 0; i < 16; ++i)
        if (guid.get_bytes()[i] != value)
            return false;
    return true;
}
} // namespace

TEST(ZubGuid, NamedValues)
{
    EXPECT_TRUE(all_bytes(ZubGuid(ZubGuid::ENone), 0xFF));
    EXPECT_TRUE(all_bytes(ZubGuid(ZubGuid::EZero), 0x00));
    EXPECT_EQ(ZubGuid(), ZubGuid(ZubGuid::ENone));
    EXPECT_NE(ZubGuid(ZubGuid::ENone), ZubGuid(ZubGuid::EZero));
    // Passing the bare enumerator relies on the implicit conversion from a named value to a
    // ZubGuid.
    EXPECT_EQ(hex_of(ZubGuid::ENone), std::string(32, 'F'));
    EXPECT_EQ(hex_of(ZubGuid::EZero), std::string(32, '0'));
}

TEST(ZubGuid, TextFormRoundTrips)
{
    const ZubGuid guid(pattern);
    EXPECT_EQ(hex_of(guid), pattern_text);

    // set_from_text in several encodings, from_hex, and the literal constructor.
    ZubDescStr wide(ZubEnc::utf16_le);
    // Each digit takes two bytes here, the second of them zero, so the text must be read by
    // character and not by byte.
    wide.concatc_raw(u"0123456789ABCDEF0123456789ABCDEF", ZUB_STR_END, ZubEnc::utf16_le);
    for (const ZubDescStr& text : {utf8(pattern_text), wide})
    {
        // Starting from zero means a read that stored nothing, or stopped early, cannot pass as
        // the pattern.
        ZubGuid read(ZubGuid::EZero);
        EXPECT_EQ(read.set_from_text(text).code(), 0);
        EXPECT_EQ(read, guid);
    }
    ZubGuid from_hex(ZubGuid::EZero);
    from_hex.from_hex(pattern_text);
    EXPECT_EQ(from_hex, guid);
    // from_hex takes lower-case digits as well, while set_from_text refuses the same text with
    // 1003 in the bad cases below.
    from_hex.from_hex("0123456789abcdef0123456789abcdef");
    EXPECT_EQ(from_hex, guid);
    EXPECT_EQ(ZubGuid(zub_static_str("0123456789ABCDEF0123456789ABCDEF")), guid);

    // assign_hex_text replaces any previous text and tags it US-ASCII.
    ZubDescStr text(ZubEnc::utf16_le);
    // Text in another encoding is put in first, so an append or a kept encoding tag would show in
    // the checks that follow.
    text.concatc_raw(u"old", ZUB_STR_END, ZubEnc::utf16_le);
    char digits[32];
    guid.to_hex(digits);
    ASSERT_TRUE(ZubGuid::assign_hex_text(digits, text));
    EXPECT_EQ(text.get_encoding(), ZubEnc::us_ascii);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(text.get_data()), text.get_byte_length()),
              pattern_text);
}

TEST(ZubGuid, TextFormMatchesPythonUuid)
{
    // Besides the pattern, the two named values cover the extreme digits: FF in each byte, and
    // zeros that must not be dropped from the front.
    std::vector<ZubGuid> guids = {ZubGuid(pattern), ZubGuid::ENone, ZubGuid::EZero};
    // The fixed seed gives the same eight extra values on each run, so a mismatch can be
    // reproduced.
    std::mt19937 random(20240611);
    for (int i = 0; i < 8; ++i)
    {
        ZubGuid guid;
        for (int b = 0; b < 16; ++b)
            guid.get_bytes()[b] = static_cast<std::uint8_t>(random());
        guids.push_back(guid);
    }
    std::string script = "import uuid\nfor b in [";
    std::string expected;
    for (const ZubGuid& guid : guids)
    {
        // Python accepts a trailing comma in a list, so neither the bytes nor the guids need a
        // special case for the last one.
        script += "[";
        for (int b = 0; b < 16; ++b)
            script += std::to_string(guid.get_bytes()[b]) + ",";
        script += "],";
        expected += hex_of(guid) + "\n";
    }
    // UUID(bytes=...) keeps the byte order it is given, and hex has no hyphens but is lower case,
    // hence upper(). print ends each line with the newline that expected also carries.
    script += "]:\n    print(uuid.UUID(bytes=bytes(b)).hex.upper())\n";
    int status = -1;
    const std::string output = vindle_test::run_command("python3 -c '" + script + "'", &status);
    // Checked before the comparison, so a failed python3 run is reported with its own output.
    ASSERT_EQ(status, 0) << output;
    EXPECT_EQ(output, expected);
}

TEST(ZubGuid, BadTextsRecord1003)
{
    const char* cases[] = {
        "0123456789ABCDEF0123456789ABCDE",             // 31 digits
        "0123456789ABCDEF0123456789ABCDEF0",           // 33 digits
        "0123456789abcdef0123456789abcdef",            // lower case
        "{0123456789ABCDEF0123456789ABCDEF}",          // braces
        "01234567-89AB-CDEF-0123-456789ABCDEF",        // separators
        "",                                            // nothing
        "0123456789ABCDEF0123456789ABCDE\xEF\xBC\x90", // a full-width zero
        "0123456789ABCDEF0123456789ABCDE\xC3",         // a cut character
    };
    for (const char* text : cases)
    {
        // The description belongs to the thread and would outlast an iteration. Clearing it proves
        // that the message checked below comes from this text.
        ZubError::clear_thread_description();
        ZubGuid guid(ZubGuid::EZero);
        // The success code is only a starting value: if the call threw, the check for 1003 would
        // fail too.
        ZubError result(0);
        EXPECT_NO_THROW(result = guid.set_from_text(utf8(text))) << text;
        EXPECT_EQ(result.code(), 1003) << text;
        EXPECT_EQ(utf8_text(ZubError::get_thread_description().message), wrong_text_message)
            << text;
    }

    // Whole bytes read before the failure are stored; the rest keep their values.
    ZubGuid guid(ZubGuid::EZero);
    // Thirty good digits fill bytes 0 to 14. The x is the first digit of byte 15, which therefore
    // keeps the zero it started with.
    EXPECT_EQ(guid.set_from_text(utf8("0123456789ABCDEF0123456789ABCDx0")).code(), 1003);
    std::uint8_t expected[16];
    std::memcpy(expected, pattern, 16);
    expected[15] = 0;
    EXPECT_EQ(guid, ZubGuid(expected));
    // 33 digits: all 16 bytes are read before the extra one is seen.
    ZubGuid longer(ZubGuid::EZero);
    EXPECT_EQ(longer.set_from_text(utf8("0123456789ABCDEF0123456789ABCDEF0")).code(), 1003);
    // The value is complete although the call returned 1003, so an error code does not mean that
    // the guid was left untouched.
    EXPECT_EQ(longer, ZubGuid(pattern));
    // The literal constructor ignores the error: bytes not read stay "none".
    EXPECT_EQ(ZubGuid(zub_static_str("0123")).get_bytes()[1], 0x23);
    // The four digits give bytes 0x01 and 0x23, so index 2 is the first byte left at 0xFF.
    EXPECT_EQ(ZubGuid(zub_static_str("0123")).get_bytes()[2], 0xFF);
}

TEST(ZubGuid, CompareIsUnsignedByteOrder)
{
    std::uint8_t low[16] = {0x01};
    // Read as a signed char, 0xFF would be -1 and sort below 0x01. The low and high pair catches
    // that.
    std::uint8_t high[16] = {0xFF};
    std::uint8_t last[16] = {0x01};
    // This differs from low in byte 15 alone, so the comparison has to run to the very end to see
    // it.
    last[15] = 1;
    struct Case
    {
        const std::uint8_t* a;
        const std::uint8_t* b;
        int expected;
    } cases[] = {
        {low, high, -1}, {high, low, 1}, {low, low, 0}, {low, last, -1}, {last, low, 1},
    };
    for (const Case& c : cases)
    {
        std::uint8_t a[16], b[16];
        std::memcpy(a, c.a, 16);
        std::memcpy(b, c.b, 16);
        // The result is compared exactly, so compare must return -1, 0 or 1 and not just a value
        // of the right sign.
        EXPECT_EQ(ZubGuid(a).compare(ZubGuid(b)), c.expected);
        EXPECT_EQ(ZubGuid(a) == ZubGuid(b), c.expected == 0);
    }
}

TEST(ZubGuid, HashIsTheXorOfTheFourWordsAndKeysDictionaries)
{
    const ZubGuid guid(pattern);
    std::uint32_t words[4];
    // Copying gives the words in the machine's own byte order. The pattern repeats after eight
    // bytes, so word 0 cancels word 2 and word 1 cancels word 3, and the expected hash is 0.
    std::memcpy(words, pattern, 16);
    EXPECT_EQ(guid.hash(), words[0] ^ words[1] ^ words[2] ^ words[3]);
    EXPECT_EQ(CZUBDictionaryHash<ZubGuid>()(guid), guid.hash());
    EXPECT_EQ(ZubGuid(ZubGuid::ENone).hash(), 0u);

    CZUBDictionary<ZubGuid, int> dictionary(-1);
    // Under the XOR rule these three keys all hash to 0, so the dictionary can tell them apart
    // only by comparing the keys themselves.
    std::vector<ZubGuid> keys = {ZubGuid(pattern), ZubGuid::ENone, ZubGuid::EZero};
    std::uint8_t bytes[16] = {};
    for (int i = 0; i < 50; ++i)
    {
        // The array carries over between rounds and one byte changes each time, which keeps the
        // keys distinct. Byte 1, for instance, is 38 at i = 1 and becomes 118 at i = 17, from 630
        // modulo 256.
        bytes[i % 16] = static_cast<std::uint8_t>(i * 37 + 1);
        keys.push_back(ZubGuid(bytes));
    }
    for (std::size_t i = 0; i < keys.size(); ++i)
        ASSERT_TRUE(dictionary.Add(keys[i], static_cast<int>(i)));
    // Looking up starts after all 53 insertions, so an early key lost while the dictionary filled
    // up would be noticed.
    for (std::size_t i = 0; i < keys.size(); ++i)
    {
        // The copy has its own address, so the key must be found by value.
        const ZubGuid copy = keys[i];
        auto it = dictionary.Find(copy);
        ASSERT_NE(it, dictionary.End());
        EXPECT_EQ(*it, static_cast<int>(i));
    }
    // No key above starts with 0x42: the changing first byte takes the values 1, 81, 161 and 241.
    std::uint8_t absent[16] = {0x42};
    EXPECT_EQ(dictionary.Find(ZubGuid(absent)), dictionary.End());
}
