// ZubTextBreaking::Algorithm: the reference count and the operations every breaker
// shares (restart by reset, whole-text feeding, item counting).
#include "Zub/zublib/diff/ZubTextBreakingAlgorithm.h"

#include "Zub/zublib/core/ZubError.h"

namespace ZubTextBreaking
{

void Algorithm::apply_restart_state(std::uint64_t position, const SRestartState& state)
{
    (void)state;
    // The virtual call runs the concrete breaker's override, so a breaker's own run state is
    // cleared along with the positions.
    reset(position);
}

int Algorithm::add_ref(int n)
{
    (void)n;
    // `fetch_add` returns the old count, hence the + 1.
    return m_ref_count.fetch_add(1, std::memory_order_relaxed) + 1;
}

bool Algorithm::release(int n)
{
    (void)n;
    // Acquire-release order makes what other holders did before their releases visible to the
    // thread that deletes. An old count of 1 gives 0 and falls through.
    if (m_ref_count.fetch_sub(1, std::memory_order_acq_rel) - 1 != 0)
        return false;
    delete this;
    return true;
}

int Algorithm::get_ref_count(int n) const
{
    (void)n;
    return m_ref_count.load(std::memory_order_acquire);
}

void Algorithm::set_text(const ZubDescStr& text, std::uint64_t position)
{
    reset(position);
    continue_with_chunk(text);
    add_end();
}

std::uint64_t Algorithm::count_items()
{
    std::uint64_t count = 0;
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    std::uint8_t type = 0;
    for (;;)
    {
        const int code = get_next_item(start, end, type);
        if (code == 1)
            return count;
        // Tested after 1, so 1039 ends the loop by a throw instead of asking the same used-up
        // chunk forever.
        if (code >= 1000)
            throw ZubError(code);
        ++count;
    }
}

int Algorithm::set_breaks_exclusion_ranges(const ExclusionRanges& ranges)
{
    (void)ranges;
    return 0;
}

} // namespace ZubTextBreaking
