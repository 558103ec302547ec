/*
 * Serves positioned reads and the length of a text straight from a borrowed I/O descriptor,
 * without keeping a buffer or a current position. Both queries first reject a null descriptor,
 * then take the descriptor's critical section, and only then call it. A read loops over short
 * deliveries until the request is filled or the data ends, so a count below the request means the
 * end was reached.
 */
#include "Zub/zublib/text/ZubIODescTextEnumerator.h"

#include "Zub/zublib/core/CZUBIODesc.h"
#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/core/ZubLocker.h"

namespace
{
[[noreturn]] void throw_no_descriptor()
{
    throw ZubError(1003, "in ZubIODescTextEnumerator, no descriptor");
}

// Takes the descriptor's section without time-out; a failing primitive is raised.
void lock_section(ZubLocker& locker)
{
    const int state = locker.lock(-1, 0);
    if (state >= 1000)
    {
        ZubError::clear_thread_description();
        throw ZubError(state);
    }
}
} // namespace

void ZubIODescTextEnumerator::get_data_at_position(std::uint64_t position, void* buffer,
                                                   std::uint32_t count, std::uint32_t& read)
{
    read = 0;
    if (m_descriptor == nullptr)
        throw_no_descriptor();
    ZubLocker locker(&m_descriptor->get_critical_section());
    lock_section(locker);
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::uint32_t total = 0;
    while (total < count)
    {
        std::uint64_t got = 0;
        const ZubError result =
            m_descriptor->ReadAt(position + total, out + total, count - total, &got);
        if (result.code() >= 1000)
            throw result;
        total += static_cast<std::uint32_t>(got);
        // 0 bytes or the warning 1: the end of the data.
        if (got == 0 || result.code() == 1)
            break;
    }
    // Stored only after the loop, so a read that throws midway leaves the count at 0 even if some
    // bytes already reached the buffer.
    read = total;
}

std::uint64_t ZubIODescTextEnumerator::get_length()
{
    if (m_descriptor == nullptr)
        throw_no_descriptor();
    ZubLocker locker(&m_descriptor->get_critical_section());
    lock_section(locker);
    try
    {
        return m_descriptor->Length();
    }
    catch (const ZubError& error)
    {
        if (error.code() != 1091)
            throw;
        return ZUB_TEXT_NO_POSITION;
    }
}
