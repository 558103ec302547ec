// ZubGuid: reading and writing the 32-digit text form.
#include "Zub/zublib/core/ZubGuid.h"

#include "Zub/zublib/core/ZubDescStr.h"

#include <uuid/uuid.h>

namespace
{
// 0..15 for the digits 0-9 and A-F, -1 for anything else (lower case included).
int digit_value(std::uint32_t code_point)
{
    if (code_point >= '0' && code_point <= '9')
        return static_cast<int>(code_point - '0');
    if (code_point >= 'A' && code_point <= 'F')
        return static_cast<int>(code_point - 'A' + 10);
    return -1;
}

ZubError wrong_text()
{
    return ZubError(
        1003, "ZubGuid::ZubGuid wrong initialization, wrong character or wrong number of digits");
}
} // namespace

ZubGuid::ZubGuid(const ZubStaticStrS& literal) : ZubGuid(ENone)
{
    ZubDescStr text;
    text = literal;
    set_from_text(text);
}

void ZubGuid::generate() noexcept
{
    static_assert(sizeof(uuid_t) == byte_count, "a UUID is 16 bytes");
    uuid_generate(m_bytes);
}

ZubError ZubGuid::set_from_text(const ZubDescStr& text)
{
    const std::uint32_t end = text.get_byte_length();
    try
    {
        ZubMbcsTool::CPIterator it(ZubMbcsTool(text.get_table()), text.get_data(), 0);
        for (int i = 0; i < byte_count; ++i)
        {
            // A cut or invalid character reads as ZUB_INVALID_CP, which is no digit.
            const int high = it.position() < end ? digit_value(it.next_checked(end)) : -1;
            const int low = it.position() < end ? digit_value(it.next_checked(end)) : -1;
            if (high < 0 || low < 0)
                return wrong_text();
            m_bytes[i] = static_cast<std::uint8_t>(high << 4 | low);
        }
        if (it.position() < end)
            return wrong_text();
    }
    catch (const ZubError&)
    {
        // An encoding that cannot be walked holds no digits we can read.
        return wrong_text();
    }
    return ZubError(0);
}

void ZubGuid::from_hex(const char* digits) noexcept
{
    // '0'-'9' are 0x30-0x39, 'A'-'F' 0x41-0x46 (and 'a'-'f' 0x61-0x66): the low nibble,
    // plus 9 for letters.
    for (int i = 0; i < byte_count; ++i)
    {
        const auto high = static_cast<unsigned char>(digits[2 * i]);
        const auto low = static_cast<unsigned char>(digits[2 * i + 1]);
        m_bytes[i] = static_cast<std::uint8_t>(((high & 0xF) + (high >> 6) * 9) << 4 |
                                               (((low & 0xF) + (low >> 6) * 9) & 0xF));
    }
}

void ZubGuid::to_hex(char* out) const noexcept
{
    static constexpr char digits[] = "0123456789ABCDEF";
    for (int i = 0; i < byte_count; ++i)
    {
        out[2 * i] = digits[m_bytes[i] >> 4];
        out[2 * i + 1] = digits[m_bytes[i] & 0xF];
    }
}

bool ZubGuid::assign_hex_text(const char* digits, ZubDescStr& text)
{
    return text.set_raw(digits, digit_count, ZubEnc::us_ascii);
}
