// ZubIODescTextEnumerator: the bytes of an I/O descriptor as a text of one-byte
// characters (65568). Blocks are the runs [k·B, (k+1)·B) of the block factor B; aligning.
// The descriptor is borrowed: its creator keeps it alive as long as the enumerator.
//
// Threads: every read and length query holds the descriptor's critical section, so
// enumerators and other users of one descriptor may run on several threads.
#pragma once

#include "Zub/zublib/text/ZubTextEnumerator.h"

class CZUBIODesc;

class ZubIODescTextEnumerator : public ZubTextEnumerator
{
public:
    // No descriptor (reads and the length raise ZubError 1003), block factor 0x4000.
    ZubIODescTextEnumerator() = default;
    ZubIODescTextEnumerator(CZUBIODesc* descriptor, std::uint32_t block_factor)
        : m_block_factor(block_factor), m_descriptor(descriptor)
    {
    }

    bool is_aligning() const override { return true; }
    // `count` bytes at the position through `ReadAt` (repeated while it delivers short
    // counts without reaching the end), under the descriptor's critical section. A result of
    // 1000 or more is raised as ZubError with that code (the descriptor's pending
    // description kept); no descriptor raises 1003.
    void get_data_at_position(std::uint64_t position, void* buffer, std::uint32_t count,
                              std::uint32_t& read) override;
    std::uint32_t get_approximate_block_factor() override { return m_block_factor; }
    // The descriptor's `Length` under its critical section; all ones when the descriptor
    // refuses it (1091). No descriptor raises 1003.
    std::uint64_t get_length() override;
    EEncoding get_encoding() override { return ZubEnc::raw_bytes; }

    CZUBIODesc* get_descriptor() const { return m_descriptor; }

private:
    std::uint32_t m_block_factor = 0x4000;
    CZUBIODesc* m_descriptor = nullptr;
};
