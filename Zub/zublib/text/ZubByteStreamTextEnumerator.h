// ZubByteStreamTextEnumerator: the raw bytes of a byte stream as a text of one-byte
// characters (65568). Blocks are the runs [k·B, (k+1)·B) of the block factor B; aligning.
// The stream is borrowed: its creator keeps it alive as long as the enumerator. Reading
// moves the stream's window, so the enumerator belongs to one thread at a time.
#pragma once

#include "Zub/zublib/text/ZubTextEnumerator.h"

class ZubByteStream;

class ZubByteStreamTextEnumerator : public ZubTextEnumerator
{
public:
    // No stream (reads and the length raise ZubError 1003), block factor 0x4000.
    ZubByteStreamTextEnumerator() = default;
    ZubByteStreamTextEnumerator(ZubByteStream* stream, std::uint32_t block_factor)
        : m_block_factor(block_factor), m_stream(stream)
    {
    }

    bool is_aligning() const override { return true; }
    // Up to `count` bytes at the position (`ZubByteStream::read_some`). A failure recorded
    // in the stream (1000 and above) is raised with its description; no stream raises 1003.
    void get_data_at_position(std::uint64_t position, void* buffer, std::uint32_t count,
                              std::uint32_t& read) override;
    std::uint32_t get_approximate_block_factor() override { return m_block_factor; }
    // The stream's length; all ones when unknown. No stream raises 1003.
    std::uint64_t get_length() override;
    EEncoding get_encoding() override { return ZubEnc::raw_bytes; }

    ZubByteStream* get_stream() const { return m_stream; }

private:
    std::uint32_t m_block_factor = 0x4000;
    ZubByteStream* m_stream = nullptr;
};
