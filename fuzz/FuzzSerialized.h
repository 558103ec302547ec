// What the targets of serialized structures share: an input read as the integer mode, the
// serialized stream and a text to run over, and the write-and-read-back round.
//
// Input: byte 0 picks the integer mode (bit 0: packed) and how much text follows (bits
// 1..7: code points, 4 bytes each, at the end of the input); the rest is the stream.
#pragma once

#include "Zub/zublib/core/ZubBinarySerializer.h"
#include "Zub/zublib/core/ZubByteStream.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace vindle_fuzz
{
// A non-empty input split as above, with `context` reading the stream in its mode.
template <typename Unit>
struct SerializedInput
{
    SerializedInput(const uint8_t* data, size_t size) : packed((data[0] & 1) != 0)
    {
        std::size_t text_count = data[0] >> 1;
        if (text_count * 4 > size - 1)
            text_count = (size - 1) / 4;
        const std::size_t stream_size = size - 1 - text_count * 4;
        text.resize(text_count);
        if (text_count)
            std::memcpy(text.data(), data + 1 + stream_size, text_count * 4);
        stream.attach_memory(data + 1, stream_size);
        context.start(&stream, false);
        context.set_packed(packed);
    }
    SerializedInput(const SerializedInput&) = delete;
    SerializedInput& operator=(const SerializedInput&) = delete;

    const bool packed;
    std::vector<Unit> text;
    ZubByteStream stream;
    ZubBinarySerializer context;
};

// Writes `object` through `serialize` in the integer mode `packed`, then reads the bytes back
// into `copy` the same way; what the reading throws goes to the caller.
template <typename T, typename Serialize>
void write_and_read_back(T& object, T& copy, bool packed, Serialize serialize)
{
    ZubByteStream out;
    ZubBinarySerializer writer;
    writer.start(&out, true);
    writer.set_packed(packed);
    serialize(object, writer);
    std::uint64_t length = 0;
    out.get_length(length);
    std::vector<std::uint8_t> bytes(length);
    if (length)
        out.read(0, bytes.data(), length);
    ZubByteStream again;
    again.attach_memory(bytes.data(), bytes.size());
    ZubBinarySerializer reader;
    reader.start(&again, false);
    reader.set_packed(packed);
    serialize(copy, reader);
}
} // namespace vindle_fuzz
