// Private helpers of the script folder's text routines: appending ASCII to a text of any
// encoding and stepping over the characters of a text without reading past its end.
#pragma once

#include "Zub/zublib/core/ZubDescStr.h"

#include <cstddef>
#include <cstdint>

namespace ZubJavaScript
{
namespace detail
{
// Appends ASCII bytes to a text in any encoding (an empty untagged text becomes UTF-8).
// False when memory runs out or the text's encoding cannot hold them.
inline bool append_ascii(ZubDescStr& text, const char* bytes, std::size_t length)
{
    EEncoding encoding = text.get_encoding();
    if (encoding == ZubEnc::unknown && text.is_empty())
        text.set_encoding(encoding = ZubEnc::utf8);
    if (encoding == ZubEnc::utf8 || encoding == ZubEnc::us_ascii)
        return text.concatc_raw(bytes, length, encoding);
    return text.concatc_converted(bytes, length, ZubEnc::us_ascii);
}

// Walks the characters of a text front to back. A character whose first unit announces
// more bytes than remain (a sequence cut by the end) is taken as one invalid character
// up to the end, so no read passes the text.
class CharCursor
{
public:
    explicit CharCursor(const ZubDescStr& text)
        : m_table(text.get_table()), m_data(text.get_data()), m_size(text.get_byte_length()),
          m_unit(text.get_unit_size())
    {
    }

    bool at_end() const { return m_position >= m_size; }
    // Unit position of the current character.
    std::uint64_t unit_position() const { return m_position / m_unit; }
    // The current character's code point (ZUB_INVALID_CP-like 0xFFFFFFFF for a cut
    // sequence) and its byte length; the cursor must not be at the end.
    std::uint32_t peek(std::uint32_t& byte_length) const
    {
        const std::uint32_t remaining = m_size - m_position;
        std::uint32_t length = m_table->iterator->inc(m_data + m_position);
        if (length == 0 || length > remaining)
        {
            byte_length = remaining;
            return 0xFFFFFFFFu;
        }
        byte_length = length;
        return m_table->iterator->at(m_data + m_position);
    }
    std::uint32_t next()
    {
        std::uint32_t length = 0;
        const std::uint32_t code_point = peek(length);
        m_position += length;
        return code_point;
    }

private:
    const ZubMbcsTable* m_table;
    const std::uint8_t* m_data;
    std::uint32_t m_size;
    std::uint32_t m_position = 0;
    std::uint32_t m_unit;
};
} // namespace detail
} // namespace ZubJavaScript
