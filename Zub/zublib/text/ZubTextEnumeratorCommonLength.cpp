// ZubTextEnumerator::IterationContext::common_prefix_length and common_suffix_length:
// equal heads and tails of two texts, counted in code points, with progress and
// cancellation looked at every 100 000 equal code points.
#include "Zub/zublib/text/ZubTextEnumeratorIterationContext.h"
#include "Zub/zublib/text/ZubTextEnumeratorIterator.h"

namespace
{
constexpr std::uint64_t k_check_interval = 100000;

ZubError cancelled()
{
    ZubError::clear_thread_description();
    return ZubError(1004);
}
} // namespace

ZubError ZubTextEnumerator::IterationContext::common_prefix_length(
    IterationContext& a, IterationContext& b, std::uint64_t start_a, std::uint64_t start_b,
    std::uint64_t& count, ProgressReceiver* progress, CZUBIODesc::Breaker* breaker,
    const std::uint64_t* limits)
{
    const std::uint64_t end_a = limits ? limits[0] : a.get_end_position();
    const std::uint64_t end_b = limits ? limits[1] : b.get_end_position();
    if (progress)
        progress->report_progress(start_a + start_b);
    std::uint64_t equal = 0;
    if (start_a < end_a && start_b < end_b)
    {
        Iterator it_a;
        Iterator it_b;
        a.get_buffer(start_a, it_a);
        b.get_buffer(start_b, it_b);
        std::uint64_t until_check = k_check_interval;
        // The bound is counted in positions: a multi-unit character uses up several units.
        while (it_a.get_position() < end_a && it_b.get_position() < end_b)
        {
            if (*it_a != *it_b)
                break;
            ++it_a;
            ++it_b;
            ++equal;
            if (breaker && --until_check == 0)
            {
                until_check = k_check_interval;
                if (!breaker->viod_yield())
                    return cancelled();
                if (progress)
                    progress->report_progress(it_a.get_position() + it_b.get_position());
            }
        }
    }
    count = equal;
    return ZubError(0);
}

ZubError ZubTextEnumerator::IterationContext::common_suffix_length(
    IterationContext& a, IterationContext& b, std::uint64_t end_a, std::uint64_t end_b,
    std::uint64_t& count, ProgressReceiver* progress, CZUBIODesc::Breaker* breaker,
    const std::uint64_t* limits)
{
    const std::uint64_t low_a = limits ? limits[0] : 0;
    const std::uint64_t low_b = limits ? limits[1] : 0;
    const std::uint64_t ends = a.get_end_position() + b.get_end_position();
    if (progress)
        progress->report_progress(ends - (end_a + end_b));
    std::uint64_t equal = 0;
    if (end_a > low_a && end_b > low_b)
    {
        Iterator it_a;
        Iterator it_b;
        a.get_buffer(end_a, it_a, true);
        b.get_buffer(end_b, it_b, true);
        std::uint64_t until_check = k_check_interval;
        while (it_a.get_position() > low_a && it_b.get_position() > low_b)
        {
            --it_a;
            --it_b;
            if (*it_a != *it_b)
                break;
            ++equal;
            if (breaker && --until_check == 0)
            {
                until_check = k_check_interval;
                if (!breaker->viod_yield())
                    return cancelled();
                if (progress)
                    progress->report_progress(ends - (it_a.get_position() + it_b.get_position()));
            }
        }
    }
    count = equal;
    return ZubError(0);
}
