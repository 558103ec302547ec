// CZUBIODesc: the base refusals, the exact-transfer loops and ReadAt; and the null sink
// CZUBIODummyDesc.
#include "Zub/zublib/core/CZUBIODesc.h"

#include "Zub/zublib/core/CZUBIODummyDesc.h"

#include <algorithm>
#include <cstring>
#include <limits>

// ---- CZUBIODesc ---------------------------------------------------------------------

CZUBIODesc::~CZUBIODesc() = default;

ZubError CZUBIODesc::set_breaker(Breaker*)
{
    return ZubError(1091, "set_breaker not supported");
}

CZUBIODesc::Breaker* CZUBIODesc::get_breaker() const
{
    return nullptr;
}

bool CZUBIODesc::IsSeekable() const
{
    return false;
}

std::uint64_t CZUBIODesc::Length()
{
    throw ZubError(1091, "CZUBIODesc does not have Length");
}

ZubError CZUBIODesc::Seek(std::int64_t, CFileSeekMode, std::uint64_t*)
{
    throw ZubError(1091, "CZUBIODesc does not have Seek");
}

ZubError CZUBIODesc::Tell(std::uint64_t& position)
{
    return Seek(0, CFileSeekFromCurrent, &position);
}

ZubError CZUBIODesc::Read(void*, std::uint64_t, std::uint64_t* read)
{
    if (read)
        *read = 0;
    return ZubError(1002, "CZUBIODesc::Read");
}

ZubError CZUBIODesc::Write(const void*, std::uint64_t, std::uint64_t* written)
{
    if (written)
        *written = 0;
    return ZubError(1002, "CZUBIODesc::Write");
}

ZubError CZUBIODesc::Close()
{
    return ZubError(1002, "CZUBIODesc::Close");
}

ZubError CZUBIODesc::Flush()
{
    return ZubError(1002, "CZUBIODesc::Flush");
}

ZubError CZUBIODesc::SetBlockingMode(bool)
{
    return ZubError(1002, "CZUBIODesc::SetBlockingMode");
}

ZubError CZUBIODesc::Abort()
{
    ZubError::clear_thread_description();
    return ZubError(1091);
}

ZubError CZUBIODesc::Validate()
{
    ZubError::clear_thread_description();
    return ZubError(1091);
}

ZubError CZUBIODesc::WriteBuffers()
{
    return ZubError(0);
}

ZubError CZUBIODesc::ReadAt(std::uint64_t offset, void* buffer, std::uint64_t count,
                            std::uint64_t* read)
{
    if (read)
        *read = 0;
    // Seek takes a signed offset: a larger one would turn negative and read elsewhere.
    if (offset > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return ZubError(1005, "in CZUBIODesc::ReadAt, offset out of range");
    const ZubError sought = Seek(static_cast<std::int64_t>(offset), CFileSeekFromStart);
    if (sought.is_failure())
        return sought;
    return Read(buffer, count, read);
}

ZubError CZUBIODesc::ReadExactly(void* buffer, std::uint64_t count)
{
    auto* cursor = static_cast<std::uint8_t*>(buffer);
    while (count > 0)
    {
        std::uint64_t delivered = 0;
        const ZubError result = Read(cursor, count, &delivered);
        if (result.is_failure())
            return result;
        if (delivered == 0)
            return ZubError(1039, "in CZUBIODesc::ReadExactly");
        // An implementation that reports more than asked must not run the count below 0.
        delivered = std::min(delivered, count);
        cursor += delivered;
        count -= delivered;
    }
    return ZubError(0);
}

ZubError CZUBIODesc::WriteExactly(const void* buffer, std::uint64_t count)
{
    const auto* cursor = static_cast<const std::uint8_t*>(buffer);
    while (count > 0)
    {
        std::uint64_t taken = 0;
        const ZubError result = Write(cursor, count, &taken);
        if (result.is_failure())
            return result;
        if (taken == 0)
            return ZubError(1001, "in CZUBIODesc::WriteExactly, cannot write all data");
        taken = std::min(taken, count);
        cursor += taken;
        count -= taken;
    }
    return ZubError(0);
}

void CZUBIODesc::Breaker::viod_report_progress(std::int64_t) {}

// ---- CZUBIODummyDesc ----------------------------------------------------------------

namespace
{
// base + offset, held to [0, 2^64 - 1].
std::uint64_t offset_position(std::uint64_t base, std::int64_t offset)
{
    if (offset < 0)
    {
        // The magnitude of INT64_MIN fits the unsigned type.
        const std::uint64_t back = 0 - static_cast<std::uint64_t>(offset);
        return base >= back ? base - back : 0;
    }
    const std::uint64_t forward = static_cast<std::uint64_t>(offset);
    return forward > std::numeric_limits<std::uint64_t>::max() - base
               ? std::numeric_limits<std::uint64_t>::max()
               : base + forward;
}
} // namespace

ZubError CZUBIODummyDesc::set_breaker(Breaker*)
{
    return ZubError(0);
}

CZUBIODesc::Breaker* CZUBIODummyDesc::get_breaker() const
{
    return nullptr;
}

bool CZUBIODummyDesc::IsSeekable() const
{
    return true;
}

std::uint64_t CZUBIODummyDesc::Length()
{
    return m_extent;
}

ZubError CZUBIODummyDesc::Seek(std::int64_t offset, CFileSeekMode mode, std::uint64_t* new_position)
{
    const std::uint64_t base = mode == CFileSeekFromStart ? 0
                               : mode == CFileSeekFromEnd ? m_extent
                                                          : m_position;
    m_position = offset_position(base, offset);
    if (new_position)
        *new_position = m_position;
    return ZubError(0);
}

ZubError CZUBIODummyDesc::Read(void* buffer, std::uint64_t count, std::uint64_t* read)
{
    const std::uint64_t available = m_position < m_extent ? m_extent - m_position : 0;
    const std::uint64_t n = std::min(count, available);
    if (n > 0)
        std::memset(buffer, 0, static_cast<std::size_t>(n));
    m_position += n;
    if (read)
        *read = n;
    return ZubError(0);
}

ZubError CZUBIODummyDesc::Write(const void*, std::uint64_t count, std::uint64_t* written)
{
    const std::uint64_t room = std::numeric_limits<std::uint64_t>::max() - m_position;
    m_position += std::min(count, room);
    m_extent = std::max(m_extent, m_position);
    if (written)
        *written = count;
    return ZubError(0);
}

ZubError CZUBIODummyDesc::Close()
{
    return ZubError(0);
}

ZubError CZUBIODummyDesc::Flush()
{
    return ZubError(0);
}

ZubError CZUBIODummyDesc::Abort()
{
    return ZubError(0);
}

ZubError CZUBIODummyDesc::Validate()
{
    return ZubError(0);
}
