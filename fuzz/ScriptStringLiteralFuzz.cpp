// String-literal escapes and the keyword lookup over arbitrary text: decoding never reads
// past the text, encoding then decoding gives the text back, and a keyword found has that
// keyword's text.
//
// Input: byte 0 picks the encoding (UTF-8, UTF-16LE, UTF-32LE, Windows-1252); the rest is
// the text, cut to whole code units.
#include "Zub/zublib/script/ZubScriptKeywords.h"
#include "Zub/zublib/script/ZubStringLiteral.h"

#include "fuzz/FuzzSupport.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace ZubJavaScript;
    vindle_fuzz::InputScope scope;
    vindle_fuzz::Input input(data, size);
    static const EEncoding encodings[] = {ZubEnc::utf8, ZubEnc::utf16_le, ZubEnc::utf32_le,
                                          ZubEnc::windows_1252};
    static const std::size_t units[] = {1, 2, 4, 1};
    const std::size_t pick = input.pick(4);
    const std::string_view rest = input.rest();
    const ZubDescStr text(reinterpret_cast<const std::uint8_t*>(rest.data()),
                          rest.size() / units[pick] * units[pick], encodings[pick]);

    ZubDescStr decoded;
    unescape_string(text, decoded);

    ZubDescStr encoded;
    vindle_fuzz::check(escape_string(text, encoded), "escape_string failed");
    // Round trip for texts that are valid in their encoding.
    ZubDescStr utf32 = text;
    if (utf32.convert_to(ZubEnc::utf32_le, true) < 1000)
    {
        ZubDescStr back;
        vindle_fuzz::check(unescape_string(encoded, back), "unescape of an escaped text failed");
        ZubDescStr back32 = back;
        vindle_fuzz::check(back32.convert_to(ZubEnc::utf32_le, true) < 1000,
                           "unescaped text does not convert");
        vindle_fuzz::check(back32.get_byte_length() == utf32.get_byte_length() &&
                               (utf32.is_empty() ||
                                std::memcmp(back32.get_data(), utf32.get_data(),
                                            utf32.get_byte_length()) == 0),
                           "escape then unescape changed the text");
    }

    int id = 0;
    if (get_keyword_id(text, id))
    {
        ZubDescStr keyword;
        vindle_fuzz::check(get_keyword_text(id, keyword), "found keyword has no text");
        vindle_fuzz::check(keyword.get_length() == text.get_length(), "keyword length differs");
    }
    else
    {
        vindle_fuzz::check(id == -1, "no keyword but an id");
    }
    return 0;
}
