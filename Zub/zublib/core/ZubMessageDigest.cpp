// The message digest over buffers, descriptors and byte streams.
#include "Zub/zublib/core/ZubMessageDigest.h"

#include "Zub/zublib/core/CZUBIODesc.h"
#include "Zub/zublib/core/CZUBIODummyDesc.h"
#include "Zub/zublib/core/ZubByteStream.h"
#include "Zub/zublib/core/ZubTranslate.h"

#include <algorithm>
#include <memory>
#include <new>

// Leaves the digest bytes alone, so get_digest still shows the previous result until the next
// finalize.
void ZubMessageDigest::reset() noexcept
{
    md5_init(m_context, 0);
    m_finalized = false;
}

void ZubMessageDigest::update(const void* bytes, std::uint64_t length) noexcept
{
    md5_update(m_context, bytes, length);
}

void ZubMessageDigest::finalize() noexcept
{
    // md5_final appends padding to the running state, so a second pass would hash that padding too
    // and change the digest.
    if (m_finalized)
        return;
    md5_final(m_context);
    m_finalized = true;
}

bool ZubMessageDigest::operator==(const ZubMessageDigest& other) const
{
    // md5_init does not set the digest bytes, so before md5_final there is nothing meaningful to
    // compare.
    if (!m_finalized || !other.m_finalized)
        throw ZubError(1003,
                       "in ZubMessageDigest::operator==,trying to compare non finalized digest");
    return std::equal(m_context.digest, m_context.digest + 16, other.m_context.digest);
}

ZubError ZubMessageDigest::digest_io(CZUBIODesc& io, std::uint64_t count, bool finalize)
{
    constexpr std::uint64_t piece = 4096;
    std::unique_ptr<std::uint8_t[]> buffer(new (std::nothrow) std::uint8_t[piece]);
    if (!buffer)
        throw ZubError(1024, zub_translate("while computing file digest"));
    std::uint64_t done = 0;
    while (count == ALL || done < count)
    {
        // A count of 10000 is read as 4096, 4096 and 1808 bytes; a short read just leads to
        // another round.
        const std::uint64_t wanted = count == ALL ? piece : std::min(count - done, piece);
        std::uint64_t got = 0;
        const ZubError result = io.Read(buffer.get(), wanted, &got);
        if (result.is_failure())
            return result;
        update(buffer.get(), got);
        done += got;
        // Code 1 ends the loop only after its bytes are hashed; the zero test keeps an ALL read
        // from looping forever when nothing more arrives.
        if (result.code() == 1 || got == 0)
            break;
    }
    // Returns before finalize, so the digest stays open with the partial data in it.
    if (count != ALL && done != count)
        return ZubError(1039, zub_translate("while computing file digest"));
    if (finalize)
        this->finalize();
    return ZubError(0);
}

ZubError ZubMessageDigest::digest_stream(ZubByteStreamConstIter& source, std::uint64_t count)
{
    ZubByteStream sink(new CZUBIODummyDesc, true);
    ZubByteStreamIter out(&sink);
    // The digest is fed by append as it copies; the sink only gives the copy a destination.
    return out.append(source, count, this, 16777216);
}
