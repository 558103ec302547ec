// CZUBIODummyDesc: the null sink, a descriptor that takes every byte, stores none and
// reads back zeros up to the furthest position written.
#pragma once

#include "Zub/zublib/core/CZUBIODesc.h"

#include <cstdint>

// Serves as the output of a byte stream whose bytes only pass through a digest. Positions
// and counts are bytes; the extent is the furthest position ever written. Never fails. One
// thread at a time (the descriptor's lock is not taken).
class CZUBIODummyDesc : public CZUBIODesc
{
public:
    CZUBIODummyDesc() = default;

    // Ignores the breaker; 0.
    ZubError set_breaker(Breaker* breaker) override;
    // Null.
    Breaker* get_breaker() const override;
    // True.
    bool IsSeekable() const override;
    // The extent.
    std::uint64_t Length() override;
    // From the start: offset; from the end: extent + offset; any other mode: position +
    // offset. A negative result becomes 0, one beyond 2^64 - 1 stops there. 0.
    ZubError Seek(std::int64_t offset, CFileSeekMode mode,
                  std::uint64_t* new_position = nullptr) override;
    // Delivers min(count, extent - position) zero bytes (none past the extent) and advances
    // by them; 0.
    ZubError Read(void* buffer, std::uint64_t count, std::uint64_t* read = nullptr) override;
    // Takes every byte: the position advances by `count` (stopping at 2^64 - 1), the extent
    // follows it; reports `count`; 0.
    ZubError Write(const void* buffer, std::uint64_t count,
                   std::uint64_t* written = nullptr) override;
    // Each 0.
    ZubError Close() override;
    ZubError Flush() override;
    ZubError Abort() override;
    ZubError Validate() override;

    std::uint64_t get_position() const { return m_position; }
    std::uint64_t get_extent() const { return m_extent; }

private:
    std::uint64_t m_position = 0;
    std::uint64_t m_extent = 0;
};
