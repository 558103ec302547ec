// ZubMime::read_content_prefix: copies the first bytes of a byte stream, the only
// way the recognisers read content, so that no recogniser reads beyond the sample.
#pragma once

#include <cstdint>
#include <vector>

class ZubByteStream;

namespace ZubMime
{

// Copies the bytes [0, min(byte_limit, data length)) of `stream` (borrowed) into
// `bytes` (replaced). Never asks the stream for a byte at or beyond `byte_limit`.
// Returns 0, or the stream's failure (1000 and above) with `bytes` holding what came
// before it.
int read_content_prefix(ZubByteStream& stream, std::uint64_t byte_limit,
                        std::vector<std::uint8_t>& bytes);

} // namespace ZubMime
