// ZubByteStreamMapCacheDescBuf: one cached block of a ZubByteStreamMap (known there as
// ZubByteStreamMap::CacheDescBuf): its stream position and its bytes, shared by the map
// and the ranges handed out.
#pragma once

#include "Zub/zublib/core/FixedStorageS.h"

#include <cstdint>

// Counted with plain integers: a map and its buffers belong to one thread. A new buffer
// starts at count 0; the release that brings the count to 0 deletes it (bytes included).
// The bytes are block size + overlap long at most, fewer at the end of the stream.
class ZubByteStreamMapCacheDescBuf
{
public:
    explicit ZubByteStreamMapCacheDescBuf(std::uint64_t position) : m_position(position) {}
    ZubByteStreamMapCacheDescBuf(const ZubByteStreamMapCacheDescBuf&) = delete;
    ZubByteStreamMapCacheDescBuf& operator=(const ZubByteStreamMapCacheDescBuf&) = delete;

    // `n` has no effect (one count).
    void add_ref(int n = 0)
    {
        (void)n;
        ++m_ref_count;
    }
    // True when this was the last holder and the buffer was deleted. Out of line: inlined
    // into a caller that holds two references, the compiler cannot tell that the first
    // release does not delete.
    bool release(int n = 0);
    std::int32_t get_ref_count() const { return m_ref_count; }

    // Byte offset of the block in the stream (a multiple of the map's block size).
    std::uint64_t get_position() const { return m_position; }
    // The bytes; `bytes().data()` is null while none are held.
    FixedStorageS<unsigned char>& bytes() { return m_bytes; }
    const FixedStorageS<unsigned char>& bytes() const { return m_bytes; }
    std::uint32_t get_length() const { return m_bytes.nb_elem(); }

private:
    ~ZubByteStreamMapCacheDescBuf() = default;

    std::int32_t m_ref_count = 0;
    std::uint64_t m_position;
    FixedStorageS<unsigned char> m_bytes;
};
