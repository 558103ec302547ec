// ZubBase64: texts checked against python3's base64 module, strict decoding, room checks.
#include "Zub/zublib/core/ZubBase64.h"

#include "tests/support/TestProcess.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<std::uint8_t>;

// Takes the byte count from the descriptor, so a zero byte would not end the text early.
std::string text_of(const ZubDescStr& s)
{
    return std::string(reinterpret_cast<const char*>(s.get_data()), s.get_byte_length());
}

// The explicit size lets texts with a zero byte inside reach the decoder whole, as
// FailedDecodeWritesNothing needs.
ZubDescStr ascii(const std::string& text)
{
    return ZubDescStr(text.data(), text.size(), ZubEnc::us_ascii);
}

// Lower-case digits match what python3's hex() prints, so the two can be compared as strings.
std::string hex(const Bytes& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (std::uint8_t b : bytes)
    {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// The output starts with other text and another encoding, so encode must replace both rather than
// append or keep the old tag.
std::string encoded(const Bytes& input)
{
    ZubDescStr out("stale", ZUB_STR_END, ZubEnc::utf8);
    EXPECT_EQ(0, ZubBase64().encode(input, out).code());
    EXPECT_EQ(out.get_encoding(), ZubEnc::us_ascii);
    return text_of(out);
}

// For each text, python3's b64decode(validate=True) result in hex, or "invalid".
std::vector<std::string> peer_decodings(const std::vector<std::string>& texts)
{
    // One python3 process handles all the texts and prints one line for each in order, so result i
    // belongs to text i.
    const std::string script = "import base64, binascii, sys\n"
                               "for t in sys.argv[1:]:\n"
                               "    try:\n"
                               "        print(base64.b64decode(t, validate=True).hex())\n"
                               "    except (binascii.Error, ValueError):\n"
                               "        print('invalid')\n";
    std::string command = "python3 -c " + vindle_test::shell_quoted(script);
    // Quoting is needed because the texts hold spaces, a line break and "*", which the shell would
    // otherwise split or expand.
    for (const std::string& text : texts)
        command += " " + vindle_test::shell_quoted(text);
    std::istringstream lines(vindle_test::run_command(command));
    std::vector<std::string> out;
    for (std::string line; std::getline(lines, line);)
        out.push_back(line);
    return out;
}
} // namespace

TEST(ZubBase64, EncodeLengthsAndPadding)
{
    struct Case
    {
        std::size_t length;
        std::size_t text_length;
        int padding;
    };
    // Each started group of three bytes gives four characters: 4 bytes make two groups, so 8
    // characters, and the second group holds one byte and needs two "=".
    const Case cases[] = {{0, 0, 0}, {1, 4, 2}, {2, 4, 1}, {3, 4, 0}, {4, 8, 2}};
    for (const Case& c : cases)
    {
        const std::string text = encoded(Bytes(c.length, 0xFB));
        ASSERT_EQ(text.size(), c.text_length) << c.length;
        int padding = 0;
        for (char ch : text)
            padding += ch == '=';
        EXPECT_EQ(padding, c.padding) << text;
    }
}

TEST(ZubBase64, EncodeAgreesWithPeer)
{
    std::vector<Bytes> inputs = {Bytes{}, Bytes{0}, Bytes{0xFF, 0xFE}, Bytes{'a', 'b', 'c'}};
    Bytes all(256);
    for (int i = 0; i < 256; ++i)
        all[i] = static_cast<std::uint8_t>(i);
    inputs.push_back(all);
    // Three 0xFB bytes encode as "+/v7", so this input also covers both non-alphanumeric letters.
    // A line break in the output would make it differ from the peer's single line.
    inputs.push_back(Bytes(1000, 0xFB)); // long: still no line breaks
    const std::string script = "import base64, sys\n"
                               "for h in sys.argv[1:]:\n"
                               "    print(base64.b64encode(bytes.fromhex(h[1:])).decode())\n";
    std::string command = "python3 -c " + vindle_test::shell_quoted(script);
    // The "x" keeps an argument in place for the input without bytes, which the shell would
    // otherwise drop, shifting the later results. The script strips it with h[1:].
    for (const Bytes& input : inputs)
        command += " x" + hex(input);
    std::istringstream expected(vindle_test::run_command(command));
    for (const Bytes& input : inputs)
    {
        std::string line;
        std::getline(expected, line);
        EXPECT_EQ(encoded(input), line) << hex(input);
    }
}

TEST(ZubBase64, DecodeRoundTripsAndRoom)
{
    const Bytes three = {0x01, 0x80, 0xFF};
    const std::string text = encoded(three);
    Bytes array(3, 0);
    // Starts at a wrong number so that a decode that fails to set the count is noticed.
    std::uint64_t count = 99;
    EXPECT_EQ(0, ZubBase64().decode(ascii(text), array, count).code());
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(array, three);

    // Three bytes do not fit in two: the error is 1099, the count is reset and no partial result
    // is written.
    Bytes small(2, 0x55);
    EXPECT_EQ(1099, ZubBase64().decode(ascii(text), small, count).code());
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(small, Bytes(2, 0x55));

    // An array without room is not an error, unlike one that is merely too small: the code is 0
    // and the count 0.
    Bytes none;
    EXPECT_EQ(0, ZubBase64().decode(ascii(text), none, count).code());
    EXPECT_EQ(count, 0u);

    // The array's size is only the room offered. The count tells how many bytes are valid, here
    // one of ten.
    Bytes large(10, 0);
    EXPECT_EQ(0, ZubBase64().decode(ascii("QQ=="), large, count).code());
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(large[0], 'A');
}

TEST(ZubBase64, DecodeIsStrictLikePeer)
{
    const std::vector<std::string> texts = {
        "",      "QQ==",   "QUI=",  "QUJD",     "QUJDRA==", "+/+/",     "Q",    "QQ",
        "QQ=",   "QQ===",  "QUJD=", "QUJD====", "Q===",     "=QUJ",     "QU=D", "QU=DRA==",
        "QU JD", "QUJD\n", "QU*D",  "QUJDRA=A", "-_-_",     "QUJDREVG", "AAAA", "////"};
    // The peer tolerates padding after a complete group; RFC 4648 places "=" only in the
    // last group, so these are refused here.
    const std::vector<std::string> refused_beyond_peer = {"QUJD=", "QUJD===="};
    const std::vector<std::string> peer = peer_decodings(texts);
    // Stops the test here if python3 gave fewer lines, since peer[i] below would otherwise read
    // past the end.
    ASSERT_EQ(peer.size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i)
    {
        const std::string& text = texts[i];
        bool valid = peer[i] != "invalid";
        if (std::find(refused_beyond_peer.begin(), refused_beyond_peer.end(), text) !=
            refused_beyond_peer.end())
        {
            // Confirms that the peer does accept this text. An entry that the peer refuses as well
            // would not belong in the list of exceptions.
            EXPECT_TRUE(valid) << text;
            valid = false;
        }
        // The longest text has 8 characters and decodes to at most 6 bytes, so a refusal can never
        // come from lack of room.
        Bytes array(16, 0);
        std::uint64_t count = 0;
        const int code = ZubBase64().decode(ascii(text), array, count).code();
        if (valid)
        {
            EXPECT_EQ(code, 0) << text;
            // Drops the unused tail, so that only decoded bytes are compared.
            array.resize(count);
            EXPECT_EQ(hex(array), peer[i]) << text;
        }
        else
        {
            EXPECT_EQ(code, 1090) << text;
            EXPECT_EQ(count, 0u) << text;
        }
    }
}

TEST(ZubBase64, FailedDecodeWritesNothing)
{
    // Valid groups before the invalid byte must not reach the array either.
    const std::string texts[] = {std::string("/TTTTT\0\xFF", 8), "QUJDREVG*A==", "QUJDREVGQ*==",
                                 "QUJDREVG===="};
    for (const std::string& text : texts)
    {
        // The valid groups "QUJDREVG" decode to "ABCDEF", none of which equals 0xA5, so an early
        // write would show.
        Bytes array(16, 0xA5);
        std::uint64_t count = 7;
        EXPECT_EQ(ZubBase64().decode(ascii(text), array, count).code(), 1090) << text;
        EXPECT_EQ(count, 0u);
        EXPECT_EQ(array, Bytes(16, 0xA5)) << text;
    }
}

TEST(ZubBase64, LongTextsRoundTripAgainstPeer)
{
    // Lengths around the sixteen-byte steps of the check and every padding.
    for (std::size_t length : {47u, 48u, 49u, 50u, 1000u, 65537u})
    {
        Bytes input(length);
        // The low byte of i * 7919 repeats every 256 bytes. Adding i >> 8 makes neighbouring
        // blocks differ, so a swapped or repeated block is noticed.
        for (std::size_t i = 0; i < length; ++i)
            input[i] = static_cast<std::uint8_t>(i * 7919 + (i >> 8));
        const std::string text = encoded(input);
        Bytes array(length, 0);
        std::uint64_t count = 0;
        ASSERT_EQ(ZubBase64().decode(ascii(text), array, count).code(), 0) << length;
        EXPECT_EQ(count, length);
        EXPECT_EQ(array, input) << length;
        // One byte outside the alphabet anywhere: refused, array untouched.
        for (std::size_t at : {std::size_t(0), text.size() / 2, text.size() - 3})
        {
            std::string broken = text;
            broken[at] = static_cast<char>(0xC3);
            Bytes untouched(length, 0x11);
            EXPECT_EQ(ZubBase64().decode(ascii(broken), untouched, count).code(), 1090);
            EXPECT_EQ(untouched, Bytes(length, 0x11));
        }
    }
}
