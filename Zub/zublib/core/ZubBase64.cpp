// Base64 over LibTomCrypt's encoder and strict decoder.
#include "Zub/zublib/core/ZubBase64.h"

#include <limits>
#include <tomcrypt.h>

namespace
{
// A failure without details: no stale description travels with it.
ZubError bare_failure(int code)
{
    ZubError::clear_thread_description();
    return ZubError(code);
}
} // namespace

ZubError ZubBase64::encode(std::span<const std::uint8_t> input, ZubDescStr& out) const
{
    out.empty();
    out.set_encoding(ZubEnc::us_ascii);
    if (input.empty())
        return ZubError(0);
    const std::uint64_t text_length = (std::uint64_t(input.size()) + 2) / 3 * 4;
    // One byte more for the zero LibTomCrypt writes after the text.
    if (text_length + 1 > std::numeric_limits<std::uint32_t>::max())
        return bare_failure(1024);
    std::uint8_t* buffer = nullptr;
    if (!out.get_buffer(buffer, 0, static_cast<std::uint32_t>(text_length + 1)))
        return bare_failure(1024);
    unsigned long written = static_cast<unsigned long>(text_length + 1);
    const int status = base64_encode(input.data(), input.size(), buffer, &written);
    if (status != CRYPT_OK)
    {
        out.clear();
        return bare_failure(1003);
    }
    out.ZubDesc::assign_sub(out, 0, static_cast<std::uint32_t>(written));
    return ZubError(0);
}

ZubError ZubBase64::decode(const ZubDescStr& text, std::span<std::uint8_t> array,
                           std::uint64_t& count) const
{
    count = 0;
    if (array.empty())
        return ZubError(0);
    const std::uint8_t* bytes = text.get_data();
    const std::uint64_t length = text.get_byte_length();
    if (length == 0)
        return ZubError(0);
    // Strict form: whole groups of four, "=" only as the last one or two characters.
    if (length % 4 != 0)
        return bare_failure(1090);
    std::uint64_t padding = 0;
    if (bytes[length - 1] == '=')
        padding = bytes[length - 2] == '=' ? 2 : 1;
    for (std::uint64_t i = 0; i < length - padding; ++i)
        if (bytes[i] == '=')
            return bare_failure(1090);
    const std::uint64_t needed = length / 4 * 3 - padding;
    if (needed > array.size())
        return bare_failure(1099);
    unsigned long written = static_cast<unsigned long>(array.size());
    const int status = base64_strict_decode(bytes, length, array.data(), &written);
    if (status == CRYPT_BUFFER_OVERFLOW)
        return bare_failure(1099);
    if (status != CRYPT_OK)
        return bare_failure(1090);
    count = written;
    return ZubError(0);
}
