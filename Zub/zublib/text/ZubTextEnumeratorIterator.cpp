// ZubTextEnumerator::Iterator: crossing block edges, the rare cases of the inline steps,
// and find_any_of.
#include "Zub/zublib/text/ZubTextEnumeratorIterator.h"

#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/text/ZubCPIterators.h"

namespace
{
// What an empty buffer points at, so that decoding at the end reads zeros, never null.
constexpr std::uint8_t k_zeros[8] = {};

[[noreturn]] void raise_out_of_text(const char* where)
{
    throw ZubError(1005, where);
}
} // namespace

void ZubTextEnumerator::Iterator::attach(IterationContext::SBuffer* buffer,
                                         const ZubMbcsTable* table, std::uint32_t offset)
{
    // Storing the pointer raises the buffer's count, which pins the block until detach or the next
    // placement.
    m_buffer = buffer;
    const std::uint8_t* data = buffer->text.get_data();
    m_length = buffer->text.get_byte_length();
    if (!data || m_length == 0)
        data = k_zeros;
    m_cursor = ZubMbcsTool::CPIterator(ZubMbcsTool(table), data, offset);
    m_shift = static_cast<std::uint8_t>(table->code_unit_size >> 1);
    // The kind is chosen by the identity of the table's decoder object, so encodings that share a
    // decoder share a kind; a decoder not listed here falls to other.
    const IZubCPIteratorBase* decoder = table->iterator;
    if (decoder == &ZubUTF8Iterator::instance)
        m_kind = EKind::utf8;
    else if (decoder == &ZubUTF16Iterator::little_endian)
        m_kind = EKind::utf16_le;
    else if (decoder == &ZubUTF16Iterator::big_endian)
        m_kind = EKind::utf16_be;
    else if (decoder == &ZubUTF32Iterator::little_endian)
        m_kind = EKind::utf32_le;
    else if (decoder == &ZubUTF32Iterator::big_endian)
        m_kind = EKind::utf32_be;
    else if (decoder == &ZubSingleByteIterator::instance)
        m_kind = EKind::single_byte;
    else
        m_kind = EKind::other;
}

// Returns the iterator to its unplaced state. get_buffer calls this before it loads, so after a
// failed load no cursor is left pointing into a block that has been freed.
void ZubTextEnumerator::Iterator::detach()
{
    m_buffer.empty();
    m_cursor = ZubMbcsTool::CPIterator();
    m_length = 0;
    m_kind = EKind::other;
    m_shift = 0;
}

void ZubTextEnumerator::Iterator::step_to_next_buffer()
{
    IterationContext::SBuffer* buffer = m_buffer.pointer();
    // Zero length marks the empty buffer at the end of the text, which has nothing to step over.
    if (m_length == 0)
        raise_out_of_text("in ZubTextEnumerator::Iterator::operator++, at the end of the text");
    // A character announcing more bytes than the block holds (invalid text) ends with it.
    const std::uint64_t next = buffer->start + (m_length >> m_shift);
    // The target is worked out beforehand, since get_buffer detaches this iterator and clears its
    // length. It comes from the block's size, not from the cursor: a block at 100 with 64 bytes of
    // 2-byte units leads to 132.
    buffer->context->get_buffer(next, *this, false);
}

void ZubTextEnumerator::Iterator::step_from_buffer_end()
{
    if (!m_buffer)
        raise_out_of_text("in ZubTextEnumerator::Iterator::operator++, iterator not placed");
    step_to_next_buffer();
    // Landing on the empty end buffer is a normal result of step_to_next_buffer, but here it means
    // that there was no character left to step over.
    if (m_length == 0)
        raise_out_of_text("in ZubTextEnumerator::Iterator::operator++, at the end of the text");
}

void ZubTextEnumerator::Iterator::step_to_previous_buffer()
{
    if (!m_buffer)
        raise_out_of_text("in ZubTextEnumerator::Iterator::operator--, iterator not placed");
    // Read before get_buffer, which resets the cursor from which the position is derived.
    const std::uint64_t position = get_position();
    if (position == 0)
    {
        ZubError::clear_thread_description();
        throw ZubError(1005);
    }
    m_buffer->context->get_buffer(position, *this, true);
    // A placement with before should leave at least one unit behind the cursor; at offset 0 a
    // backward step would leave the block's data.
    if (m_cursor.position() == 0)
        raise_out_of_text("in ZubTextEnumerator::Iterator::operator--, empty block");
}

std::uint32_t ZubTextEnumerator::Iterator::code_point_at_buffer_end() const
{
    if (!m_buffer)
        return 0;
    const std::uint64_t position = get_position();
    IterationContext* context = m_buffer->context;
    if (position >= context->get_end_position())
        return 0;
    // Standing at the very end of a block (placed with `before`): the character is the
    // first of the next block.
    Iterator next;
    // A second iterator does the lookup, so this const method leaves its own placement alone. The
    // buffer of this iterator stays pinned meanwhile and cannot be reused for the next block.
    context->get_buffer(position, next, false);
    if (next.m_length == 0)
        return 0;
    return static_cast<std::uint32_t>(*next);
}

std::uint32_t ZubTextEnumerator::Iterator::code_point_cut_by_buffer_end(const std::uint8_t* p,
                                                                       std::uint32_t available) const
{
    IterationContext* context = m_buffer->context;
    const std::uint64_t next_start = m_buffer->start + (m_length >> m_shift);
    // When the block is the last one, there are no following bytes to look at and the check is
    // skipped.
    if (next_start < context->get_end_position())
    {
        Iterator next;
        context->get_buffer(next_start, next, false);
        const std::uint32_t offset = next.m_cursor.position();
        const std::uint8_t* q = next.m_cursor.buffer() + offset;
        // A lead byte announcing 3 bytes with 2 available leaves 1 to look for at the start of the
        // next block.
        const std::uint32_t missing = utf8_length(p[0]) - available;
        for (std::uint32_t i = 0; i < missing && offset + i < next.m_length; ++i)
        {
            // UTF-8 continuation bytes have 10 as their top two bits. A byte such as 0x41 gives
            // 0x40 here, so the character is invalid.
            if ((q[i] & 0xC0) != 0x80)
                return ZUB_INVALID_CP;
        }
    }
    return decode_utf8(p);
}

bool ZubTextEnumerator::Iterator::find_any_of(bool backward, const std::uint32_t* code_points,
                                              std::size_t count)
{
    auto is_wanted = [code_points, count](std::uint32_t code_point)
    {
        // The list is searched in order for each character, which suits short lists; with a count
        // of 0 nothing matches and the walk runs to the edge of the text.
        for (std::size_t i = 0; i < count; ++i)
        {
            if (code_points[i] == code_point)
                return true;
        }
        return false;
    };
    if (!m_buffer)
        return false;
    if (backward)
    {
        while (get_position() != 0)
        {
            // Stepping comes before testing, so the character at the starting position is not
            // looked at and a repeated backward call moves on to the next match.
            --*this;
            if (is_wanted(static_cast<std::uint32_t>(**this)))
                return true;
        }
        return false;
    }
    const std::uint64_t end = m_buffer->context->get_end_position();
    while (get_position() < end)
    {
        // Testing comes before stepping, so the starting character counts and the iterator is left
        // on the match. A caller wanting the next match must step past this one first, or it finds
        // the same one again.
        if (is_wanted(static_cast<std::uint32_t>(**this)))
            return true;
        ++*this;
    }
    return false;
}
