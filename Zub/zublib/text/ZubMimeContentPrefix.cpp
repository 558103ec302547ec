/*
 * Reads the start of a byte stream into a vector, trimmed to what was really delivered.
 */
#include "Zub/zublib/text/ZubMimeContentPrefix.h"

#include "Zub/zublib/core/ZubByteStream.h"

namespace ZubMime
{

int read_content_prefix(ZubByteStream& stream, std::uint64_t byte_limit,
                        std::vector<std::uint8_t>& bytes)
{
    bytes.clear();
    if (!stream.is_ok())
        return stream.get_error().code();
    std::uint64_t length = 0;
    std::uint64_t wanted = byte_limit;
    // A false return means either an unknown length or a failure, and is_ok tells them apart. With
    // an unknown length the buffer starts at byte_limit.
    if (stream.get_length(length))
        wanted = std::min(wanted, length);
    else if (!stream.is_ok())
        return stream.get_error().code();
    bytes.resize(static_cast<std::size_t>(wanted));
    std::uint64_t have = 0;
    while (have < wanted)
    {
        std::uint64_t got = 0;
        // Reads may be short, so have is both offset and count.
        if (!stream.read_some(have, bytes.data() + have, wanted - have, got) || got == 0)
            break;
        have += got;
    }
    bytes.resize(static_cast<std::size_t>(have));
    if (!stream.is_ok())
        return stream.get_error().code();
    return 0;
}

} // namespace ZubMime
