// Byte texts shared by the transfers: UTF-8 bytes of a text and back, and the test that a
// text may go into an FTP command.
#pragma once

#include "Zub/zublib/core/ZubDescStr.h"

#include <string>

namespace zp_transfer
{
inline std::string bytes_of(const ZubDescStr& text)
{
    const ZubDescStr utf8 = text.converted(ZubEnc::utf8, false);
    return std::string(reinterpret_cast<const char*>(utf8.get_data()), utf8.get_byte_length());
}

inline ZubDescStr text_of(const std::string& bytes)
{
    return ZubDescStr(bytes.data(), bytes.size(), ZubEnc::utf8);
}

// No line break or NUL could end the command early and start another.
inline bool safe_in_command(const std::string& text)
{
    return text.find_first_of(std::string("\r\n\0", 3)) == std::string::npos;
}
} // namespace zp_transfer
