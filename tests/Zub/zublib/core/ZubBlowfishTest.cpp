// ZubBlowfish: Blowfish-ECB blocks checked against python3-cryptography, completion of the
// last block, refused lengths, setup failures and the password key setting.
#include "Zub/zublib/core/ZubBlowfish.h"

#include "tests/support/TestProcess.h"
#include "tests/support/Utf8Text.h"

#include <gtest/gtest.h>
#include <span>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace
{
using Bytes = std::vector<std::uint8_t>;

Bytes bytes_of(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

Bytes bytes_of(const ZubDesc& desc)
{
    return Bytes(desc.get_data(), desc.get_data() + desc.get_byte_length());
}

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

Bytes encrypt(const Bytes& key_bytes, const Bytes& input)
{
    symmetric_key key;
    EXPECT_EQ(0, ZubBlowfish::setup(key, key_bytes.data(), key_bytes.size()).code());
    ZubDesc out;
    EXPECT_EQ(0, ZubBlowfish::encrypt(key, input, out).code());
    ZubBlowfish::done(key);
    return bytes_of(out);
}

// python3-cryptography's Blowfish-ECB of each (key, input) pair, the input completed with
// zero bytes; one hex line per pair.
std::vector<std::string> peer_encrypt(const std::vector<std::pair<Bytes, Bytes>>& pairs)
{
    const std::string script =
        "import sys\n"
        "from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes\n"
        "a = sys.argv[1:]\n"
        "for k, d in zip(a[0::2], a[1::2]):\n"
        "    k = bytes.fromhex(k); d = bytes.fromhex(d[1:])\n"
        "    d += bytes(-len(d) % 8)\n"
        "    e = Cipher(algorithms.Blowfish(k), modes.ECB()).encryptor()\n"
        "    print((e.update(d) + e.finalize()).hex())\n";
    std::string command = "python3 -W ignore -c " + vindle_test::shell_quoted(script);
    for (const auto& [key, input] : pairs)
        command += " " + hex(key) + " x" + hex(input);
    std::istringstream lines(vindle_test::run(command));
    std::vector<std::string> out;
    for (std::string line; std::getline(lines, line);)
        out.push_back(line);
    return out;
}
} // namespace

TEST(ZubBlowfish, KnownBlocks)
{
    EXPECT_EQ(hex(encrypt(Bytes(8, 0), Bytes(8, 0))), "4ef997456198dd78");
    EXPECT_EQ(hex(encrypt(bytes_of(ZubBlowfish::get_password_key()), bytes_of("12345678"))),
              "bc91f12715edd4b6");
}

TEST(ZubBlowfish, AgreesWithPeer)
{
    struct Case
    {
        std::string key;
        std::string input;
    };
    const Case cases[] = {
        {ZubBlowfish::get_password_key(), ""},
        {ZubBlowfish::get_password_key(), "a"},
        {ZubBlowfish::get_password_key(), "secret password"},
        {ZubBlowfish::get_password_key(), "exactly sixteen!"},
        {"another key, longer than eight", "0123456789abcdefghijklmnopqrstuvwxyz"},
        {std::string(56, 'k'), "x"},
    };
    std::vector<std::pair<Bytes, Bytes>> pairs;
    for (const Case& c : cases)
        pairs.emplace_back(bytes_of(c.key), bytes_of(c.input));
    pairs.emplace_back(bytes_of("Other12!"), bytes_of("pw"));
    const std::vector<std::string> expected = peer_encrypt(pairs);
    ASSERT_EQ(expected.size(), pairs.size());
    for (std::size_t i = 0; i < pairs.size(); ++i)
        EXPECT_EQ(hex(encrypt(pairs[i].first, pairs[i].second)), expected[i]) << i;
}

TEST(ZubBlowfish, LastBlockIsCompletedWithZeros)
{
    for (std::size_t length : {0u, 1u, 7u, 8u, 9u, 15u, 16u, 17u})
    {
        Bytes input(length);
        for (std::size_t i = 0; i < length; ++i)
            input[i] = static_cast<std::uint8_t>(i * 37 + 1);
        symmetric_key key;
        ASSERT_EQ(
            0, ZubBlowfish::setup(key, bytes_of(ZubBlowfish::get_password_key()).data(), 8).code());
        ZubDesc enciphered;
        ASSERT_EQ(0, ZubBlowfish::encrypt(key, input, enciphered).code());
        EXPECT_EQ(enciphered.get_byte_length(), (length + 7) / 8 * 8);
        ZubDesc deciphered;
        ASSERT_EQ(0, ZubBlowfish::decrypt(key, bytes_of(enciphered), deciphered).code());
        Bytes expected = input;
        expected.resize((length + 7) / 8 * 8, 0);
        EXPECT_EQ(bytes_of(deciphered), expected) << length;
        ZubBlowfish::done(key);
    }
}

TEST(ZubBlowfish, DecryptRefusesPartialBlocks)
{
    symmetric_key key;
    ASSERT_EQ(0,
              ZubBlowfish::setup(key, bytes_of(ZubBlowfish::get_password_key()).data(), 8).code());
    ZubDesc out;
    out.append("keep", 4);
    for (std::size_t length : {1u, 7u, 9u, 15u})
    {
        EXPECT_EQ(1023, ZubBlowfish::decrypt(key, Bytes(length, 0xAA), out).code());
        EXPECT_EQ(bytes_of(out), bytes_of("keep"));
    }
    ZubBlowfish::done(key);
}

TEST(ZubBlowfish, SetupFailuresCarryLibraryText)
{
    for (std::uint32_t length : {0u, 4u, 7u, 57u})
    {
        const Bytes key_bytes(length + 1, 'k');
        symmetric_key key;
        const ZubError result = ZubBlowfish::setup(key, key_bytes.data(), length);
        EXPECT_EQ(1001, result.code()) << length;
        const std::string message = utf8_text(ZubError::get_thread_description().message);
        EXPECT_EQ(message, "Setup error: Invalid key size.\n");
        EXPECT_EQ(message.find("kkkk"), std::string::npos);
    }
}

TEST(ZubBlowfish, PasswordKeySetting)
{
    const std::string built_in = ZubBlowfish::get_password_key();
    EXPECT_EQ(built_in.size(), 8u);
    ZubBlowfish::set_password_key("Other12!");
    EXPECT_EQ(ZubBlowfish::get_password_key(), "Other12!");
    EXPECT_EQ(encrypt(bytes_of(ZubBlowfish::get_password_key()), bytes_of("pw")),
              encrypt(bytes_of("Other12!"), bytes_of("pw")));
    ZubBlowfish::reset_password_key();
    EXPECT_EQ(ZubBlowfish::get_password_key(), built_in);
}
