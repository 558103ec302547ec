// Stored passwords: record sizes, round trips, malformed records that must be refused before
// anything outside the buffers is touched, another password key, and python3-cryptography's
// Blowfish as the peer in both directions.
#include "Zub/zublib/core/ZubBase64.h"
#include "Zub/zublib/core/ZubBlowfish.h"
#include "pallwick/common/src/remote/NQUri.h"
#include "tests/pallwick/common/src/config/ConfigTestSupport.h"

#include <gtest/gtest.h>
#include <sstream>
#include <vector>

using namespace vindle_test;

namespace
{
// Base64 decodes to fewer bytes than it has characters, so a buffer of the text's length is large
// enough. It is then cut to the count that decode reports.
std::vector<std::uint8_t> decoded(const ZubDescStr& text)
{
    std::vector<std::uint8_t> bytes(text.get_length());
    std::uint64_t count = 0;
    EXPECT_EQ(0, ZubBase64().decode(text, bytes, count).code());
    bytes.resize(count);
    return bytes;
}

// A record enciphered under the current password key, in base64.
ZubDescStr stored_record(const std::vector<std::uint8_t>& record)
{
    // The key is read at the time of the call, so the record can be read back only while the same
    // password key is set.
    const std::string key = ZubBlowfish::get_password_key();
    symmetric_key schedule;
    EXPECT_EQ(0, ZubBlowfish::setup(schedule, reinterpret_cast<const std::uint8_t*>(key.data()),
                                    std::uint32_t(key.size()))
                     .code());
    ZubDesc enciphered;
    EXPECT_EQ(0, ZubBlowfish::encrypt(schedule, record, enciphered).code());
    ZubDescStr text;
    EXPECT_EQ(0, ZubBase64()
                     .encode(std::span<const std::uint8_t>(enciphered.get_data(),
                                                           enciphered.get_byte_length()),
                             text)
                     .code());
    return text;
}

// Builds the eight bytes in front of a password: two 32-bit words, lowest byte first. A length of
// 9 gives 09 00 00 00, followed by the second word, which valid records keep at zero.
std::vector<std::uint8_t> header(std::uint32_t length, std::uint32_t second)
{
    std::vector<std::uint8_t> record(8);
    for (int i = 0; i < 4; ++i)
    {
        record[std::size_t(i)] = std::uint8_t(length >> (8 * i));
        record[std::size_t(i) + 4] = std::uint8_t(second >> (8 * i));
    }
    return record;
}

// Reads the description left on this thread by the last failure, so it must be called before
// another failing call can replace it.
std::string pending_message()
{
    return str(ZubError::get_thread_description().message);
}

// The loop variable is unsigned so that bytes from 0x80 up do not become negative indexes. 0xC3
// gives digits[12] and digits[3], "c3", the same form that python's hex() prints.
std::string hex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes)
        out += std::string{digits[c >> 4], digits[c & 15]};
    return out;
}

// Restores the built-in key whatever a test did.
struct KeyGuard
{
    // As a destructor this also runs when a failed ASSERT leaves the test early, so a changed key
    // does not reach the tests that follow.
    ~KeyGuard() { ZubBlowfish::reset_password_key(); }
};

// The python3 that has python3-cryptography (Debian's).
const char* const debian_python = "/usr/bin/python3 -W ignore ";
} // namespace

TEST(NQUriPassword, SizesAndRoundTrips)
{
    ZubDescStr stored;
    ASSERT_EQ(0, fnProtectPassword(u8("12345678"), stored).code());
    // Eight header bytes and eight password bytes make 16. Base64 turns each started group of
    // three bytes into four characters, so six groups give 24.
    EXPECT_EQ(24u, stored.get_length());
    EXPECT_EQ(16u, decoded(stored).size());
    EXPECT_EQ(std::string::npos, str(stored).find("12345678"));

    // The sizes lie around the eight-byte block boundary. With the header added and rounded up, 0
    // gives 8 bytes, 1, 7 and 8 give 16, 9 gives 24 and 100 gives 112.
    for (std::size_t size : {0, 1, 7, 8, 9, 100})
    {
        std::string password;
        for (std::size_t i = 0; i < size; ++i)
            password += char('a' + i % 26);
        ASSERT_EQ(0, fnProtectPassword(u8(password), stored).code());
        EXPECT_EQ((size + 8 + 7) / 8 * 8, decoded(stored).size()) << size;
        ZubDescStr back(u8("unchanged"));
        ASSERT_EQ(0, fnUnprotectPassword(stored, back).code()) << size;
        EXPECT_EQ(password, str(back));
    }
    for (const char* password : {"pässwörd", "日本語", "😀 x"})
    {
        ASSERT_EQ(0, fnProtectPassword(u8(password), stored).code());
        ZubDescStr back;
        ASSERT_EQ(0, fnUnprotectPassword(stored, back).code());
        EXPECT_EQ(password, str(back));
        EXPECT_EQ(ZubEnc::utf8, back.get_encoding());
    }
    // A password in another encoding is stored as UTF-8.
    ASSERT_EQ(
        0,
        fnProtectPassword(ZubDescStr("caf\xe9", ZUB_STR_END, ZubEnc::windows_1252), stored).code());
    ZubDescStr back;
    ASSERT_EQ(0, fnUnprotectPassword(stored, back).code());
    // The single byte 0xE9 of the Windows-1252 input comes back as the two-byte UTF-8 form of the
    // same letter.
    EXPECT_EQ("café", str(back));

    back = u8("x");
    // An empty stored text is accepted as an empty password and clears the target. It is not the
    // same as the record of an empty password, which still has its eight header bytes.
    EXPECT_EQ(0, fnUnprotectPassword(ZubDescStr(), back).code());
    EXPECT_TRUE(back.is_empty());
}

TEST(NQUriPassword, MalformedRecordsAreRefused)
{
    const std::string bad = "bad password length encrypted in buffer";
    std::vector<std::uint8_t> too_long = header(9, 0);
    too_long.resize(16, 'x'); // 8 bytes after the header, 9 claimed
    // The boundary case that must be accepted: 8 bytes claimed and exactly 8 present, without
    // padding.
    std::vector<std::uint8_t> exact = header(8, 0);
    exact.resize(16, 'y');
    // Adding the 8 header bytes to this length in 32 bits would wrap round to 7, which looks as if
    // it fitted the 8-byte record.
    std::vector<std::uint8_t> huge = header(0xFFFFFFFFu, 0);
    // The claimed length of 1 matches the one byte that follows, so the second word is the only
    // reason to refuse this record.
    std::vector<std::uint8_t> not_zero = header(1, 1);
    not_zero.push_back('z');

    // The first three entries decipher properly and fail on their header. The others fail earlier:
    // 3 bytes cannot hold a header, 12 are not a multiple of the cipher's 8-byte block, and the
    // last two are not complete base64.
    const struct
    {
        const char* what;
        ZubDescStr text;
    } refused[] = {
        {"length word past the bytes", stored_record(too_long)},
        {"length word that would wrap", stored_record(huge)},
        {"second word not zero", stored_record(not_zero)},
        {"3 bytes", u8("QUJD")},
        {"12 bytes", u8("QUJDREVGR0hJSktM")},
        {"not base64", u8("****")},
        {"cut base64", u8("QUJDRE")},
    };
    for (const auto& c : refused)
    {
        // A refused record must leave the caller's password as it was, which the starting text
        // makes visible.
        ZubDescStr password(u8("kept"));
        const ZubError code = fnUnprotectPassword(c.text, password);
        EXPECT_EQ(1001, code.code()) << c.what;
        EXPECT_EQ(bad, pending_message()) << c.what;
        EXPECT_EQ("kept", str(password)) << c.what;
    }
    ZubDescStr password;
    ASSERT_EQ(0, fnUnprotectPassword(stored_record(exact), password).code());
    EXPECT_EQ("yyyyyyyy", str(password));

    // Bytes that are not UTF-8: the encoding check's error, which names no byte.
    std::vector<std::uint8_t> latin = header(2, 0);
    latin.push_back(0xE9);
    latin.push_back('x');
    EXPECT_EQ(1098, fnUnprotectPassword(stored_record(latin), password).code());
    EXPECT_EQ(std::string::npos, pending_message().find("\xe9x"));
}

TEST(NQUriPassword, AnotherKeyCannotReadIt)
{
    // Declared before the key is changed, so that each way out of the test restores it.
    KeyGuard guard;
    ZubDescStr stored;
    ASSERT_EQ(0, fnProtectPassword(u8("correct horse"), stored).code());
    ZubBlowfish::set_password_key("Other-k3y");
    ZubDescStr password(u8("kept"));
    const int code = fnUnprotectPassword(stored, password).code();
    // Under the wrong key the header deciphers to unrelated bytes. The length check then refuses
    // it with 1001, or, should the header happen to pass, the text can fail as UTF-8 with 1098.
    EXPECT_TRUE(code == 1001 || code == 1098) << code;
    EXPECT_EQ("kept", str(password));
    EXPECT_EQ(std::string::npos, pending_message().find("Other-k3y"));

    // A key the cipher refuses is its set-up error, again without the key.
    ZubBlowfish::set_password_key("short");
    // The failed call must also leave stored alone: the record made at the start is read from it
    // again once the built-in key is back.
    EXPECT_EQ(1001, fnProtectPassword(u8("x"), stored).code());
    EXPECT_EQ(std::string::npos, pending_message().find("short"));
    ZubBlowfish::reset_password_key();
    ASSERT_EQ(0, fnUnprotectPassword(stored, password).code());
    EXPECT_EQ("correct horse", str(password));
}

TEST(NQUriPassword, PythonCryptographyReadsAndWritesTheRecord)
{
    // The key reaches python through a private scratch file, never a command line.
    TempFile key(ZubBlowfish::get_password_key());
    const std::vector<std::string> passwords = {
        "", "a", "1234567", "12345678", "123456789", std::string(100, 'p'), "pässwörd", "日本"};
    std::string texts;
    for (const std::string& password : passwords)
    {
        ZubDescStr stored;
        ASSERT_EQ(0, fnProtectPassword(u8(password), stored).code());
        // Base64 contains no white space, so one record per line lets the script's split() return
        // them in the order of passwords.
        texts += str(stored) + '\n';
    }
    TempFile input(texts);
    // Deciphers each record with a separate Blowfish implementation and prints the record size,
    // the two little-endian header words and the password bytes in hex, leaving out the padding.
    TempFile reader(R"(import sys, base64, struct
from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes
key = open(sys.argv[1], 'rb').read()
for line in open(sys.argv[2]).read().split():
    raw = base64.b64decode(line)
    d = Cipher(algorithms.Blowfish(key), modes.ECB()).decryptor()
    plain = d.update(raw) + d.finalize()
    length, zero = struct.unpack('<II', plain[:8])
    print(len(raw), length, zero, plain[8:8 + length].hex())
)");
    std::istringstream lines(run(debian_python + reader.path + " " + key.path + " " + input.path));
    for (const std::string& password : passwords)
    {
        // If the output ends early, the extraction leaves these starting values in place, and a
        // zero of 1 fails the check below.
        std::size_t size = 0, length = 0, zero = 1;
        std::string bytes;
        lines >> size >> length >> zero;
        // An empty password prints no hex field. Reading one anyway would take the first number of
        // the next line and shift all later results.
        if (length > 0)
            lines >> bytes;
        EXPECT_EQ((password.size() + 15) / 8 * 8, size);
        EXPECT_EQ(password.size(), length);
        EXPECT_EQ(0u, zero);
        EXPECT_EQ(hex(password), bytes);
    }

    // Records made by python, padded with random bytes, read back.
    TempFile writer(R"(import sys, os, base64, struct
from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes
key = open(sys.argv[1], 'rb').read()
for word in ['', 'x', 'seven77', 'eight888', 'grüße', 'pass word']:
    data = word.encode()
    record = struct.pack('<II', len(data), 0) + data
    record += os.urandom(-len(record) % 8)
    e = Cipher(algorithms.Blowfish(key), modes.ECB()).encryptor()
    print(base64.b64encode(e.update(record) + e.finalize()).decode())
)");
    // In python, -len(record) % 8 is the number of bytes up to the next multiple of 8: "x" makes a
    // 9-byte record and gets 7. As the padding is random, only the length word tells where the
    // password ends.
    std::istringstream made(run(debian_python + writer.path + " " + key.path));
    // The words must stand in the same order as in the script, because records are matched to them
    // by line position.
    for (const char* word : {"", "x", "seven77", "eight888", "grüße", "pass word"})
    {
        std::string line;
        std::getline(made, line);
        ZubDescStr password(u8("kept"));
        ASSERT_EQ(0, fnUnprotectPassword(u8(line), password).code()) << word;
        EXPECT_EQ(word, str(password));
    }
}
