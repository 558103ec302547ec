/*
 * Tells a line breaker where it can resume near a requested position by reading the one character
 * before that position. Each query asks the stored text for an aligning enumerator and reads
 * through its own context, so nothing carries over from one query to the next.
 */
#include "Zub/zublib/diff/ZubTextBreakingLineBreakingRestartStatesProvider.h"

#include "Zub/zublib/text/ZubTextEnumeratorIterationContext.h"
#include "Zub/zublib/text/ZubTextEnumeratorIterator.h"

namespace ZubTextBreaking
{

LineBreakingRestartStatesProvider::LineBreakingRestartStatesProvider(
    const ZubSmartPtr<ZubTextEnumerator>& text)
    : m_text(text)
{
}

void LineBreakingRestartStatesProvider::add_ref(int)
{
    m_ref_count.fetch_add(1, std::memory_order_relaxed);
}

bool LineBreakingRestartStatesProvider::release(int)
{
    // `fetch_sub` returns the old count, so subtracting 1 gives the new one; only the call that
    // reaches 0 goes on to delete.
    if (m_ref_count.fetch_sub(1, std::memory_order_acq_rel) - 1 != 0)
        return false;
    delete this;
    return true;
}

int LineBreakingRestartStatesProvider::get_ref_count(int) const
{
    return m_ref_count.load(std::memory_order_acquire);
}

void LineBreakingRestartStatesProvider::query_sync_point(
    uint32_t file_index, uint64_t position, uint64_t& sync_position,
    Zub::StreamRestartableAlgorithm::SRestartState& state,
    const Zub::StreamRestartableAlgorithm::LastResult* last)
{
    (void)file_index;
    (void)last;
    state.clear();
    // Set before the checks, so each early return already carries a valid answer.
    sync_position = position;
    if (position == 0 || !m_text)
        return;
    ZubSmartPtr<ZubTextEnumerator> aligned = m_text->get_aligning_enumerator();
    if (!aligned || position > aligned->get_length())
        return;
    ZubTextEnumerator::IterationContext context(aligned.pointer(), 2);
    ZubTextEnumerator::Iterator it;
    context.get_buffer(position, it, true);
    // Stepping back is possible because position 0 has returned above. In "a\r\nb", position 2 has
    // the CR before it and gives 1; position 3 has the LF before it and stays 3.
    --it;
    if (*it == wchar_t(13))
        sync_position = it.get_position();
}

} // namespace ZubTextBreaking
