// Base64 decoding (ZubBase64::decode) and the reading of stored passwords (base64, then
// Blowfish deciphering with the password key).
// Input: byte 0 = mode (even: base64 alone, odd: password text); byte 1 = room of the
// output array in bytes (base64 mode); the rest = the text, tagged US-ASCII.
// Checks: a successful decode reports at most the room, and its bytes encode to a text
// that decodes to them again; a failed decode (1090, 1099) reports 0 and writes nothing.
// A password decodes, deciphers and enciphers back to the same blocks.
#include "fuzz/FuzzSupport.h"

#include "Zub/zublib/core/ZubBase64.h"
#include "Zub/zublib/core/ZubBlowfish.h"

// LibTomCrypt defines a function-like macro `byte`, which would hide the input reader's.
#undef byte

#include <algorithm>
#include <vector>

namespace
{
using vindle_fuzz::check;

constexpr uint8_t kUntouched = 0xA5;

// Decodes `text` into an array of `room` bytes; empty when the text is not base64.
std::vector<uint8_t> decode(const ZubDescStr& text, size_t room, bool& ok)
{
    std::vector<uint8_t> array(room, kUntouched);
    uint64_t count = 77;
    const ZubError result = ZubBase64().decode(text, array, count);
    ok = result.code() == 0;
    if (!ok)
    {
        check(result.code() == 1090 || result.code() == 1099, "decode fails with 1090 or 1099", result.code());
        check(count == 0, "a failed decode reports 0 bytes");
        check(std::all_of(array.begin(), array.end(), [](uint8_t b) { return b == kUntouched; }),
              "a failed decode writes nothing");
        return {};
    }
    check(count <= room, "decode reports no more than the room");
    array.resize(count);
    return array;
}

void check_base64(const ZubDescStr& text, size_t room)
{
    bool ok = false;
    const std::vector<uint8_t> bytes = decode(text, room, ok);
    if (!ok || room == 0)
        return;
    ZubDescStr again;
    check(ZubBase64().encode(bytes, again).code() == 0, "encode succeeds");
    const std::vector<uint8_t> back = decode(again, bytes.size(), ok);
    check(ok && back == bytes, "decoded bytes encode to a text that decodes to them");
}

void check_password(const ZubDescStr& text)
{
    bool ok = false;
    const std::vector<uint8_t> cipher = decode(text, text.get_byte_length(), ok);
    if (!ok)
        return;
    const std::string key = ZubBlowfish::get_password_key();
    symmetric_key schedule;
    check(ZubBlowfish::setup(schedule, reinterpret_cast<const uint8_t*>(key.data()),
                             uint32_t(key.size()))
                  .code() == 0,
          "the password key sets up");
    ZubDesc plain;
    const ZubError deciphered = ZubBlowfish::decrypt(schedule, cipher, plain);
    if (cipher.size() % 8)
        check(deciphered.code() == 1023, "a partial block deciphers to 1023");
    else
    {
        check(deciphered.code() == 0, "whole blocks decipher");
        ZubDesc again;
        check(ZubBlowfish::encrypt(schedule, std::span<const uint8_t>(plain.get_data(),
                                                                      plain.get_byte_length()),
                                   again)
                      .code() == 0,
              "enciphering succeeds");
        check(again.get_byte_length() == cipher.size() &&
                  std::equal(cipher.begin(), cipher.end(), again.get_data()),
              "deciphered blocks encipher back");
    }
    ZubBlowfish::done(schedule);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vindle_fuzz::InputScope scope;
    vindle_fuzz::Input input(data, size);
    const bool password = input.flag();
    const size_t room = input.byte();
    const ZubDescStr text = vindle_fuzz::text_of(input.rest(), ZubEnc::us_ascii);
    if (password)
        check_password(text);
    else
        check_base64(text, room);
    return 0;
}
