// ZubDescStrPool: packing small strings into shared blocks.
#include "Zub/zublib/core/ZubDescStrPool.h"

#include "Zub/zublib/core/ZubError.h"

#include <cstring>

// Packs strings one after another into a shared block, so that many small ones need one
// allocation. A store leaves the string alone, gives it a private copy, or copies its bytes to the
// aligned fill position and makes it a sub-range of the block. A block without enough room left is
// let go and a new one started.
void ZubDescStrPool::reset(std::uint32_t block_size) noexcept
{
    m_block.empty();
    m_bytes = nullptr;
    m_fill = 0;
    m_block_size = block_size;
}

namespace
{
// The string gets a private copy of its bytes; on failure it keeps them, or 1024 is thrown.
void own_privately(ZubDescStr& str, bool throw_on_failure)
{
    if (!str.ZubDesc::reserve(str.get_byte_length()) && throw_on_failure)
    {
        ZubError::clear_thread_description();
        throw ZubError(1024);
    }
}
} // namespace

ZubDescStr& ZubDescStrPool::store(ZubDescStr& str, bool throw_on_failure)
{
    const std::uint32_t length = str.get_byte_length();
    if (!throw_on_failure && str.get_ref_count() == 1 && length > 16)
        return str;
    if (m_block.get_block() && str.is_within(m_block))
        return str;

    std::uint32_t alignment = str.get_unit_size();
    if (alignment > 8)
        alignment = 8;
    const std::uint32_t zeros = m_zero_terminate ? alignment : 0;
    const std::uint64_t needed = std::uint64_t(length) + zeros;
    // Strings that pass this test fit, terminator included, at position 0 of a new block.
    if (needed >= m_block_size)
    {
        own_privately(str, throw_on_failure);
        return str;
    }

    // Rounds the fill up to the alignment: fill 5 with alignment 4 gives (5 + 3) / 4 * 4 = 8.
    std::uint64_t position = (std::uint64_t(m_fill) + alignment - 1) / alignment * alignment;
    if (m_block.get_block() && position + needed > m_block.get_byte_length())
    {
        m_block.empty();
        m_bytes = nullptr;
    }
    if (!m_block.get_block())
    {
        m_fill = 0;
        position = 0;
        m_bytes = m_block.get_buffer(0, m_block_size);
        if (!m_bytes)
        {
            own_privately(str, throw_on_failure);
            return str;
        }
    }
    const auto at = static_cast<std::uint32_t>(position);
    // The copy must precede assign_sub, which points the string away from the bytes read here.
    if (length)
        std::memcpy(m_bytes + at, str.get_data(), length);
    str.assign_sub(m_block, at, length);
    std::memset(m_bytes + at + length, 0, zeros);
    m_fill = at + static_cast<std::uint32_t>(needed);
    return str;
}
