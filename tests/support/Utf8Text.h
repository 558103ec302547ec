// utf8_text: the text of an encoded string as UTF-8 bytes, for assertions on messages.
#pragma once

#include "Zub/zublib/core/ZubDescStr.h"

#include <string>

// The text converted to UTF-8 (strict flag clear); the bytes as they are when the
// conversion fails. Does not touch the thread's pending error description.
inline std::string utf8_text(const ZubDescStr& text)
{
    ZubDescStr utf8(text);
    utf8.convert_to(ZubEnc::utf8, false);
    return std::string(reinterpret_cast<const char*>(utf8.get_data()), utf8.get_byte_length());
}
