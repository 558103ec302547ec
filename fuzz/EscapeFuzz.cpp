// Escape decoders: backslash escapes (decode_escape_sequences) and hexadecimal digits
// (decode_hexadecimal, decode_hexadecimal_into), in every encoding.
// Input: byte 0 = mode (0 backslash escapes, 1 escaping round trip, 2 hexadecimal); byte 1 =
// encoding (index into all_encodings); byte 2 = escaping options (mode 1, one bit each); the
// rest = the text in that encoding.
// Checks: decoding never throws; a refused text leaves the destination as it was; decoding
// in place gives what decoding into another string gives; a single-byte text escaped with
// control letters, quotes and hexadecimal escapes decodes back to itself; hexadecimal digits
// decode the same way into a string and into a buffer, and the bytes encode back to digits
// that decode to them again.
#include "fuzz/FuzzSupport.h"

#include "Zub/zublib/text/ZubEscapeSequences.h"
#include "Zub/zublib/text/ZubStringTools.h"

#include <vector>

namespace
{
using vindle_fuzz::bytes_of;
using vindle_fuzz::check;

const ZubDescStr& sentinel()
{
    static const ZubDescStr text("unchanged", ZUB_STR_END, ZubEnc::us_ascii);
    return text;
}

void check_decoding(const ZubDescStr& text)
{
    ZubDescStr decoded = sentinel();
    const bool ok = decode_escape_sequences(text, decoded);
    ZubDescStr in_place = text;
    const bool ok_in_place = decode_escape_sequences(in_place, in_place);
    check(ok == ok_in_place, "decoding in place accepts what decoding aside accepts");
    if (!ok)
    {
        check(decoded.get_encoding() == sentinel().get_encoding() &&
                  bytes_of(decoded) == bytes_of(sentinel()),
              "a refused text leaves the destination unchanged");
        check(in_place.get_encoding() == text.get_encoding() && bytes_of(in_place) == bytes_of(text),
              "a refused text leaves the source unchanged in place");
        return;
    }
    check(decoded.get_encoding() == in_place.get_encoding() &&
              bytes_of(decoded) == bytes_of(in_place),
          "decoding in place gives what decoding aside gives");
}

void check_round_trip(const ZubDescStr& text, uint8_t option_bits)
{
    SZubEscapeOptions options;
    options.control_letters = option_bits & 1;
    options.quotes = (option_bits >> 1) & 1;
    options.octal = (option_bits >> 2) & 1;
    options.hexadecimal = (option_bits >> 3) & 1;
    ZubDescStr escaped = sentinel();
    if (!encode_escape_sequences(text, escaped, options))
    {
        check(bytes_of(escaped) == bytes_of(sentinel()), "a refused text leaves the escaping unchanged");
        return;
    }
    check_decoding(escaped);
    // Octal escapes are not read back as written (see the decoder); two-digit hexadecimal
    // escapes, control letters and quotes are.
    const bool single_byte = text.get_encoding() == ZubEnc::windows_1252 ||
                             text.get_encoding() == 28591 || text.get_encoding() == 1251;
    if (!single_byte || !options.quotes || !options.hexadecimal || options.octal)
        return;
    // A value below 0x10 is written with one hexadecimal digit, which the decoder does not
    // read as an escape (it reads two).
    const std::string bytes = bytes_of(text);
    for (unsigned char c : bytes)
        if (c < 0x10 && !(options.control_letters && c >= 8 && c <= 13))
            return;
    ZubDescStr back;
    check(decode_escape_sequences(escaped, back), "an escaped text decodes");
    check(bytes_of(back) == bytes_of(text), "an escaped single-byte text decodes to itself");
}

void check_hexadecimal(const ZubDescStr& text)
{
    ZubDescStr decoded = sentinel();
    const bool ok = decode_hexadecimal(text, decoded);
    if (!ok)
    {
        check(bytes_of(decoded) == bytes_of(sentinel()), "refused digits leave the output unchanged");
        return;
    }
    const std::string bytes = bytes_of(decoded);
    std::vector<uint8_t> buffer(bytes.size() + 1, 0xA5);
    check(decode_hexadecimal_into(text, buffer.data(), bytes.size()),
          "digits that decode into a string decode into a buffer");
    check(std::string(buffer.begin(), buffer.end() - 1) == bytes && buffer.back() == 0xA5,
          "the buffer gets the same bytes and nothing beyond");
    const ZubDescStr digits = encode_hexadecimal(decoded);
    ZubDescStr again;
    check(decode_hexadecimal(digits, again) && bytes_of(again) == bytes,
          "the bytes encode to digits that decode to them");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vindle_fuzz::InputScope scope;
    vindle_fuzz::Input input(data, size);
    const size_t mode = input.pick(3);
    const EEncoding encoding = vindle_fuzz::pick_encoding(input, vindle_fuzz::all_encodings);
    const uint8_t options = input.byte();
    const ZubDescStr text = vindle_fuzz::text_of(input.rest(), encoding);
    if (mode == 0)
        check_decoding(text);
    else if (mode == 1)
        check_round_trip(text, options);
    else
        check_hexadecimal(text);
    return 0;
}
