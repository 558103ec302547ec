// ZubTextEnumerator::IterationContext::common_prefix_length and common_suffix_length:
// equal heads and tails of two texts, counted in code points or in code units, with
// progress and cancellation looked at every 100 000 equal items.
#include "Zub/zublib/text/ZubTextEnumeratorIterationContext.h"
#include "Zub/zublib/text/ZubTextEnumeratorIterator.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr std::uint64_t k_check_interval = 100000;

// Both counts end through here when viod_yield answers false; the thread's description is cleared
// before the bare code is handed back.
ZubError cancelled()
{
    ZubError::clear_thread_description();
    return ZubError(1004);
}

// The bytes of the block an iterator stands on, seen from a position: `bytes` at the
// unit of `position`, `units` the units from there to the block's end (forward) or the
// bytes ending at `position` and the units from the block's start (backward).
struct SBlockView
{
    const std::uint8_t* bytes = nullptr;
    std::uint64_t units = 0;
};

SBlockView view_of(const ZubTextEnumerator::Iterator& it, std::uint64_t position,
                   std::uint32_t unit_size, bool backward)
{
    // The view starts out empty and both early returns hand it back so; zero units is the sign on
    // which common_unit_run loads the block for that position.
    SBlockView view;
    const std::uint8_t* block = nullptr;
    std::uint32_t byte_length = 0;
    std::uint64_t start = 0;
    if (!it.get_block(block, byte_length, start) || position < start)
        return view;
    const std::uint64_t in_block = byte_length / unit_size;
    const std::uint64_t offset = position - start;
    // The edges differ by direction, since a backward view needs a unit before the position and a
    // forward one a unit at it. For a block at 100 with 50 units, position 120 gives 30 units
    // forward and 20 backward; position 150 gives nothing forward but all 50 backward.
    if (backward ? offset == 0 || offset > in_block : offset >= in_block)
        return view;
    view.bytes = block + offset * unit_size; // backward: one past the last unit
    view.units = backward ? offset : in_block - offset;
    return view;
}

// Units equal at the start of two runs of `units` units each.
std::uint64_t equal_head(const std::uint8_t* a, const std::uint8_t* b, std::uint64_t units,
                         std::uint32_t unit_size)
{
    const std::size_t bytes = std::size_t(units) * unit_size;
    if (std::memcmp(a, b, bytes) == 0)
        return units;
    // memcmp has shown that some byte in the run differs, so this scan needs no bound of its own;
    // without that check it could run past the block.
    std::size_t k = 0;
    while (a[k] == b[k])
        ++k;
    // Rounding down drops a unit that is only partly equal: with 2-byte units and the first
    // difference at byte 5, 2 units are equal.
    return k / unit_size;
}

// Units equal at the end of two runs ending just before `a` and `b`.
std::uint64_t equal_tail(const std::uint8_t* a, const std::uint8_t* b, std::uint64_t units,
                         std::uint32_t unit_size)
{
    const std::size_t bytes = std::size_t(units) * unit_size;
    if (std::memcmp(a - bytes, b - bytes, bytes) == 0)
        return units;
    // As in equal_head, the failed memcmp guarantees a differing byte before the run's start.
    // Index -1 is the last byte of the run, because both pointers stand one past it.
    std::size_t k = 0;
    while (a[-1 - std::ptrdiff_t(k)] == b[-1 - std::ptrdiff_t(k)])
        ++k;
    return k / unit_size;
}
} // namespace

ZubError ZubTextEnumerator::IterationContext::common_unit_run(
    IterationContext& a, IterationContext& b, std::uint64_t pos_a, std::uint64_t pos_b,
    std::uint64_t bound_a, std::uint64_t bound_b, bool backward, std::uint64_t& count,
    ProgressReceiver* progress, CZUBIODesc::Breaker* breaker)
{
    const std::uint32_t unit_size = std::uint32_t(a.get_table()->code_unit_size);
    const std::uint64_t ends = a.get_end_position() + b.get_end_position();
    std::uint64_t equal = 0;
    // Raw bytes can be compared only between units of one size; otherwise the loop is skipped and
    // the count comes out as 0 with no error.
    if (unit_size == std::uint32_t(b.get_table()->code_unit_size))
    {
        // The iterators live across the passes to keep their blocks pinned in the two caches, so
        // the pointers in the views stay valid while they are compared. They are never stepped;
        // pos_a and pos_b carry the progress.
        Iterator it_a;
        Iterator it_b;
        std::uint64_t until_check = k_check_interval;
        while (backward ? pos_a > bound_a && pos_b > bound_b : pos_a < bound_a && pos_b < bound_b)
        {
            // The block already held is tried first, and the cache is asked only once the position
            // has left it. The two texts may have their block edges at different places, so each
            // side reloads on its own.
            SBlockView va = view_of(it_a, pos_a, unit_size, backward);
            if (va.units == 0)
            {
                // Going backward, the block wanted is the one holding the unit before the
                // position, which is what the third argument asks for.
                a.get_buffer(pos_a, it_a, backward);
                if ((va = view_of(it_a, pos_a, unit_size, backward)).units == 0)
                    break; // the enumerator gave no text before its end
            }
            SBlockView vb = view_of(it_b, pos_b, unit_size, backward);
            if (vb.units == 0)
            {
                b.get_buffer(pos_b, it_b, backward);
                if ((vb = view_of(it_b, pos_b, unit_size, backward)).units == 0)
                    break;
            }
            // The run must stay inside both blocks and short of both bounds. With views of 30 and
            // 50 units and 20 and 80 units left to the bounds, 20 units are compared. The loop
            // condition and the view checks keep this at 1 or more.
            std::uint64_t n =
                backward ? std::min({va.units, vb.units, pos_a - bound_a, pos_b - bound_b})
                         : std::min({va.units, vb.units, bound_a - pos_a, bound_b - pos_b});
            // Capping the run at the units left until the next check makes the countdown reach
            // exactly 0 and keeps its unsigned subtraction from wrapping.
            if (breaker)
                n = std::min(n, until_check);
            const std::uint64_t same = backward ? equal_tail(va.bytes, vb.bytes, n, unit_size)
                                                : equal_head(va.bytes, vb.bytes, n, unit_size);
            equal += same;
            pos_a = backward ? pos_a - same : pos_a + same;
            pos_b = backward ? pos_b - same : pos_b + same;
            if (breaker && (until_check -= same) == 0)
            {
                until_check = k_check_interval;
                if (!breaker->viod_yield())
                    return cancelled();
                // Progress within the loop hangs on the breaker: without one, the caller gets just
                // the first report made before the run.
                if (progress)
                    progress->report_progress(backward ? ends - (pos_a + pos_b) : pos_a + pos_b);
            }
            // A short result means a real difference. A full one means that a block edge, a bound
            // or the check interval ended the run, so the loop goes on from the new positions.
            if (same < n)
                break;
        }
    }
    count = equal;
    return ZubError(0);
}

ZubError ZubTextEnumerator::IterationContext::common_prefix_length(
    IterationContext& a, IterationContext& b, std::uint64_t start_a, std::uint64_t start_b,
    std::uint64_t& count, ProgressReceiver* progress, CZUBIODesc::Breaker* breaker,
    const std::uint64_t* limits, ECountUnit unit)
{
    const std::uint64_t end_a = limits ? limits[0] : a.get_end_position();
    const std::uint64_t end_b = limits ? limits[1] : b.get_end_position();
    if (progress)
        progress->report_progress(start_a + start_b);
    if (unit == ECountUnit::code_unit)
        return common_unit_run(a, b, start_a, start_b, end_a, end_b, false, count, progress,
                               breaker);
    std::uint64_t equal = 0;
    // An empty range on either side is settled here, before a block of either text is read.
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
            // Decoded values are compared, so the two positions may drift apart: an é takes 2
            // units in UTF-8 but 1 in UTF-16, and still counts as one.
            if (*it_a != *it_b)
                break;
            ++it_a;
            ++it_b;
            ++equal;
            // The countdown runs only with a breaker and is started again after each check, so
            // viod_yield is asked at the 100 000th equal code point, the 200 000th and so on.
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
    const std::uint64_t* limits, ECountUnit unit)
{
    const std::uint64_t low_a = limits ? limits[0] : 0;
    const std::uint64_t low_b = limits ? limits[1] : 0;
    // Progress is measured from the contexts' ends, not from end_a and end_b: with ends summing to
    // 1000 and a start at 400 and 400, the first report is 200.
    const std::uint64_t ends = a.get_end_position() + b.get_end_position();
    if (progress)
        progress->report_progress(ends - (end_a + end_b));
    if (unit == ECountUnit::code_unit)
        return common_unit_run(a, b, end_a, end_b, low_a, low_b, true, count, progress, breaker);
    std::uint64_t equal = 0;
    if (end_a > low_a && end_b > low_b)
    {
        Iterator it_a;
        Iterator it_b;
        // Standing at a block's very end needs the block before the position; a plain placement
        // would load the following block, or the empty one at the end of the text.
        a.get_buffer(end_a, it_a, true);
        b.get_buffer(end_b, it_b, true);
        std::uint64_t until_check = k_check_interval;
        while (it_a.get_position() > low_a && it_b.get_position() > low_b)
        {
            // Both iterators step before the comparison, so on a difference they already stand on
            // the differing characters, which are not counted.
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
