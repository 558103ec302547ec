// ZubMessageDigest: the content fingerprint, an MD5 digest of bytes, of a descriptor's
// content or of a byte-stream range, which only compares once finished.
#pragma once

#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/core/ZubMD5.h"

#include <cstdint>

class CZUBIODesc;
class ZubByteStreamConstIter;

// One thread at a time.
class ZubMessageDigest
{
public:
    // "To the end" for the counts below.
    static constexpr std::uint64_t ALL = ~std::uint64_t(0);

    ZubMessageDigest() { reset(); }

    // Standard MD5 start (seed 0), not finalised.
    void reset() noexcept;
    // Adds bytes. After `finalize` the stored digest does not change until `reset`.
    void update(const void* bytes, std::uint64_t length) noexcept;
    // Computes the digest once; a second call does nothing.
    void finalize() noexcept;
    bool is_finalized() const noexcept { return m_finalized; }
    // The 16 digest bytes; meaningful once finalised.
    const std::uint8_t* get_digest() const noexcept { return m_context.digest; }

    // True when both digests are equal. Throws ZubError 1003 "in
    // ZubMessageDigest::operator==,trying to compare non finalized digest" when either is
    // not finalised.
    bool operator==(const ZubMessageDigest& other) const;

    // Feeds `count` bytes (ALL: to the end) read from the descriptor's position in pieces of
    // 4096 bytes; finalises when `finalize` is set and everything asked for arrived. A read
    // failure is returned as is; fewer bytes than a definite count give 1039 "while
    // computing file digest". The descriptor stays where the last read left it, the digest
    // keeps what was read. Throws 1024 "while computing file digest" when the buffer cannot
    // be allocated.
    ZubError digest_io(CZUBIODesc& io, std::uint64_t count, bool finalize);
    // Feeds `count` bytes (ALL: to the stream's end) from the iterator's position, advancing
    // it, through a null sink stream with a 16 MiB staging buffer; append's result. Does not
    // finalise.
    ZubError digest_stream(ZubByteStreamConstIter& source, std::uint64_t count);

private:
    bool m_finalized = false;
    ZubMD5Context m_context;
};
