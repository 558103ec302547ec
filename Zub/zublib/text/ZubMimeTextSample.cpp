#include "Zub/zublib/text/ZubMimeTextSample.h"

#include "Zub/zublib/core/ZubByteStream.h"
#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/text/ZubMbcsTool.h"
#include "Zub/zublib/text/ZubMimeContentPrefix.h"
#include "Zub/zublib/text/ZubTextStreamReader.h"

#include <cstring>
#include <vector>

namespace ZubMime
{

namespace
{

// True when whole code units of `unit` bytes in [data, data + length) include a zero
// unit: a character with code point 0 in UTF-16 and UTF-32 (a zero unit is never part
// of a longer character there), and in every one-byte-unit encoding, read as its own
// form or as US-ASCII. A unit cut by the end is not looked at.
bool has_zero_unit(const std::uint8_t* data, std::uint64_t length, std::uint32_t unit)
{
    if (unit == 1)
        return std::memchr(data, 0, static_cast<std::size_t>(length)) != nullptr;
    const std::uint64_t whole = length - length % unit;
    for (std::uint64_t i = 0; i < whole; i += unit)
    {
        bool zero = true;
        for (std::uint32_t k = 0; k < unit && zero; ++k)
            zero = data[i + k] == 0;
        if (zero)
            return true;
    }
    return false;
}

} // namespace

int read_text_sample(ZubByteStream& stream, const SHints& hints, ZubDescStr& text,
                     std::uint64_t byte_limit)
{
    // The reader works on a copy of the sample, so that neither it nor its encoding
    // guess can ask the stream for bytes beyond the limit.
    std::vector<std::uint8_t> bytes;
    const int read_code = read_content_prefix(stream, byte_limit, bytes);
    if (read_code >= 1000)
        return read_code;

    ZubByteStream sample;
    sample.attach_memory(bytes.data(), bytes.size());
    ZubTextStreamReader reader(&sample, 0, static_cast<EEncoding>(hints.encoding), true);
    if (!reader.read_text(text))
    {
        const int code = reader.get_first_error().code();
        if (code >= 1000)
            return code;
    }
    const EEncoding encoding = reader.get_encoding();
    text.set_encoding(encoding);
    const std::uint32_t unit =
        static_cast<std::uint32_t>(ZubMbcsTool::get_code_unit_size(encoding));
    const auto* data = static_cast<const std::uint8_t*>(text.get_data());
    if (data != nullptr && has_zero_unit(data, text.get_byte_length(), unit))
    {
        ZubError::clear_thread_description();
        return 1111;
    }
    return 0;
}

} // namespace ZubMime
