/*
 * Translates written bytes through a 256-entry table and passes the survivors on to a stream
 * position. Write never reports a failure of the target; Flush and WriteBuffers push the stream's
 * data out and return its stored error, so a caller must end with one of them to learn whether the
 * output arrived. Abort and Validate go straight to the stream's descriptor.
 */
#include "extractor/ZubIOByteFilter.h"

#include <algorithm>

namespace Zub
{

IOByteFilter::IOByteFilter(ZubByteStreamIter* target, const SRule* rules, std::size_t rule_count)
    : m_target(target)
{
    for (std::size_t value = 0; value < m_table.size(); ++value)
    {
        const auto byte = static_cast<std::uint8_t>(value);
        m_table[value] = {byte, 0, byte};
    }
    for (std::size_t i = 0; i < rule_count; ++i)
    {
        // The index is an 8-bit value, so it cannot leave the 256 entries.
        SRule& entry = m_table[rules[i].value];
        entry.drop = rules[i].drop;
        entry.replacement = rules[i].replacement;
    }
}

ZubError IOByteFilter::Seek(std::int64_t, CFileSeekMode, std::uint64_t*)
{
    ZubError::clear_thread_description();
    return 1002;
}

ZubError IOByteFilter::Read(void*, std::uint64_t, std::uint64_t* read)
{
    if (read != nullptr)
        *read = 0;
    ZubError::clear_thread_description();
    return 1002;
}

ZubError IOByteFilter::Write(const void* buffer, std::uint64_t count, std::uint64_t* written)
{
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    std::uint8_t out[PIECE_SIZE];
    for (std::uint64_t done = 0; done < count;)
    {
        const std::uint64_t piece = std::min<std::uint64_t>(PIECE_SIZE, count - done);
        std::size_t kept = 0;
        for (std::uint64_t i = 0; i < piece; ++i)
        {
            // At most one byte comes out per byte read, so `out` cannot overflow. With the rule
            // {0, 1, 0} the bytes 41 00 42 00 become 41 42.
            const SRule& rule = m_table[bytes[done + i]];
            if (rule.drop == 0)
                out[kept++] = rule.replacement;
        }
        if (m_target != nullptr && kept != 0)
            m_target->write(out, kept);
        done += piece;
    }
    // Reports the input consumed, not the bytes passed on, so dropped bytes do not look like a
    // short write.
    if (written != nullptr)
        *written = count;
    return 0;
}

// Needs a target with a stream; both callers check that first.
ZubError IOByteFilter::target_error() const
{
    ZubByteStream* stream = m_target->get_stream();
    if (stream->is_ok())
        return stream->get_error();
    if (stream->get_error_description())
        ZubError::set_thread_description(*stream->get_error_description());
    else
        ZubError::clear_thread_description();
    return stream->get_error();
}

ZubError IOByteFilter::Flush()
{
    if (m_target == nullptr || m_target->get_stream() == nullptr)
        return 0;
    m_target->get_stream()->flush_io();
    return target_error();
}

ZubError IOByteFilter::WriteBuffers()
{
    if (m_target == nullptr || m_target->get_stream() == nullptr)
        return 0;
    m_target->get_stream()->flush(true);
    return target_error();
}

ZubError IOByteFilter::Abort()
{
    if (m_target == nullptr || m_target->get_stream() == nullptr ||
        m_target->get_stream()->get_io() == nullptr)
        return 0;
    return m_target->get_stream()->get_io()->Abort();
}

ZubError IOByteFilter::Validate()
{
    if (m_target == nullptr || m_target->get_stream() == nullptr ||
        m_target->get_stream()->get_io() == nullptr)
        return 0;
    return m_target->get_stream()->get_io()->Validate();
}

} // namespace Zub
