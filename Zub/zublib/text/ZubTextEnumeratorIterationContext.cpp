// ZubTextEnumerator::IterationContext: the buffer cache (most recently used first, idle
// buffers reused in least-recently-used order).
#include "Zub/zublib/text/ZubTextEnumeratorIterationContext.h"

#include "Zub/zublib/text/ZubTextEnumeratorIterator.h"

#include <algorithm>

namespace
{
// True when a character starting in the last few bytes of the block announces more bytes
// than the block holds (an invalid or cut text): decoding it would read past the block.
bool has_cut_last_character(const ZubDescStr& text)
{
    const ZubMbcsTable* table = text.get_table();
    const auto unit = static_cast<std::uint32_t>(table->code_unit_size);
    // A character that never takes more than one unit cannot be cut.
    if (table->max_char_bytes <= table->code_unit_size)
        return false;
    const std::uint32_t length = text.get_byte_length();
    const std::uint8_t* data = text.get_data();
    const std::uint32_t lead = table->get_lead_byte_offset();
    // Walks back unit by unit over at most the last 4 bytes, never before the block's start. In
    // UTF-8, a block ending in E2 82 is caught at the second step: E2 announces 3 bytes where 2
    // are left.
    for (std::uint32_t back = unit; back <= std::min<std::uint32_t>(length, 4); back += unit)
    {
        if (static_cast<std::uint32_t>(table->get_trail_count(data[length - back + lead])) + 1 >
            back)
            return true;
    }
    return false;
}
} // namespace

ZubTextEnumerator::IterationContext::IterationContext(ZubTextEnumerator* enumerator,
                                                      std::uint32_t max_buffers)
    : m_max_buffers(std::max<std::uint32_t>(max_buffers, 1))
{
    if (!enumerator)
    {
        ZubError::clear_thread_description();
        throw ZubError(1023);
    }
    // Length and table must come from the aligning enumerator, not from the one passed in, because
    // the context's positions count the units of the one it reads.
    m_enumerator = enumerator->get_aligning_enumerator();
    m_end = m_enumerator->get_length();
    m_table = ZubMbcsTool::get_table(m_enumerator->get_encoding());
}

ZubTextEnumerator::IterationContext::~IterationContext() = default;

void ZubTextEnumerator::IterationContext::load(SBuffer& buffer, std::uint64_t position)
{
    std::uint32_t offset = 0;
    // A reused buffer still holds its former block, so it is emptied before either path fills it.
    buffer.text.clear();
    if (position >= m_end)
    {
        // The end block is empty, whatever the enumerator's block reading gives there.
        buffer.text.set_encoding(m_table->encoding);
        buffer.start = position;
        return;
    }
    m_enumerator->get_block_containing_position(position, buffer.text, offset);
    if (offset > buffer.text.get_length())
        offset = static_cast<std::uint32_t>(buffer.text.get_length());
    // The block's start follows from the offset reported: position 120 at offset 20 means a block
    // starting at 100.
    buffer.start = position - offset;
    // Keep decoding inside memory that holds zeros when the block ends in a cut character.
    if (!buffer.text.is_empty() && has_cut_last_character(buffer.text) &&
        !buffer.text.terminate(ZubDesc::MAX_ZERO_COUNT))
        throw ZubError(1024, "in ZubTextEnumerator::IterationContext::get_buffer");
}

void ZubTextEnumerator::IterationContext::get_buffer(std::uint64_t position, Iterator& iterator,
                                                     bool before)
{
    // Letting go first lowers the old buffer's count, so that this very call may reuse it; a
    // single walking iterator can thus do with one buffer.
    iterator.detach();

    using Node = CZUBList<SBuffer>::Node;
    Node* found = nullptr;
    Node* least_recent_idle = nullptr;
    std::uint32_t idle = 0;
    for (Node* node = m_buffers.Begin().node(); node; node = node->next)
    {
        const SBuffer& buffer = node->value;
        const std::uint64_t length = buffer.text.get_length();
        // For a block at 100 with 50 units, a plain request matches 100 to 149 and one with before
        // matches 101 to 150. An empty buffer matches only at the end position.
        const bool holds = before
                               ? buffer.start < position && position <= buffer.start + length
                               : (buffer.start <= position && position < buffer.start + length) ||
                                     (length == 0 && buffer.start == position && position == m_end);
        if (holds)
        {
            found = node;
            break;
        }
        if (buffer.count == 0)
        {
            ++idle;
            // The list runs from most to least recently used, so the last idle node seen is the
            // one unused the longest.
            least_recent_idle = node;
        }
    }

    if (!found)
    {
        // The walk stopped early only on a hit, so every buffer was counted.
        if (idle > 0 && static_cast<std::uint32_t>(m_buffers.Count()) >= m_max_buffers)
            found = least_recent_idle;
        else
        {
            // Reached while there is room, or when iterators stand on every buffer; in the second
            // case the list grows past its maximum rather than take a block from under an
            // iterator.
            found = CZUBList<SBuffer>::new_node();
            found->value.context = this;
            m_buffers.chain_at_end(found);
        }
        const std::uint64_t target = before ? (position ? position - 1 : 0) : position;
        try
        {
            load(found->value, target);
        }
        catch (...)
        {
            // A new node is already chained and a reused one has lost its old block, so either is
            // removed; left in the list, a half-loaded buffer could match a later request.
            m_buffers.remove_node(found);
            throw;
        }
    }

    SBuffer& buffer = found->value;
    const ZubMbcsTable* table = position == m_end ? m_table : buffer.text.get_table();
    // The shift turns units into bytes: unit sizes 1, 2 and 4 give 0, 1 and 2, so 20 units of 2
    // bytes become offset 40.
    const auto shift = static_cast<std::uint32_t>(table->code_unit_size >> 1);
    iterator.attach(&buffer, table, static_cast<std::uint32_t>(position - buffer.start) << shift);

    // Moving each used buffer to the front is what keeps the order that the choice of an idle
    // buffer relies on.
    if (found != m_buffers.Begin().node())
        m_buffers.chain_at_front(m_buffers.unchain(found));
}

void ZubTextEnumerator::IterationContext::release_idle_buffers()
{
    using Node = CZUBList<SBuffer>::Node;
    Node* node = m_buffers.Begin().node();
    while (node)
    {
        // The successor is read first, because removing the node frees it.
        Node* next = node->next;
        if (node->value.count == 0)
            m_buffers.remove_node(node);
        node = next;
    }
}
