// ZubLCSDiff, the search: Myers' linear-space O(ND) comparison of the kept lines' class
// numbers, splitting each range at a middle snake, with the progress heuristic beyond cost
// 200, the cost limit `too_expensive` and the caller's work limit. It does not poll the
// breaker.
#include "Zub/zublib/diff/ZubLCSDiff.h"

#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/text/ZubBitLength.h"

#include <climits>

namespace
{
// A snake longer than this marks progress worth the heuristic's attention.
constexpr int32_t snake_limit = 20;
} // namespace

// Takes 2 to the power of half the highest bit's index, which grows roughly like the square root
// of the line count, but never less than 256. With index 19 the shift is 19 / 2 = 9 and the limit
// 512; an index of 17 still gives 256.
int32_t ZubLCSDiff::get_too_expensive(uint32_t kept_lines)
{
    const int32_t limit = int32_t(1) << (fnHighestBitIndex32(kept_lines) / 2);
    return limit < 256 ? 256 : limit;
}

// Marks the lines that differ between [xoff, xlim) on side 0 and [yoff, ylim) on side 1. Both
// ranges count kept lines only, so real_indexes must translate each position before changed_lines
// is written.
void ZubLCSDiff::compare_matching_sequences(int32_t xoff, int32_t xlim, int32_t yoff,
                                            int32_t ylim, bool minimal)
{
    const uint32_t* const xv = m_xv;
    const uint32_t* const yv = m_yv;
    // The second half of each split is handled by the loop, so the recursion depth follows
    // the first halves only.
    for (;;)
    {
        // Equal lines at either end need no mark, and cutting them off also guarantees
        // find_middle_snake two non-empty ranges that differ at both ends.
        while (xoff < xlim && yoff < ylim && xv[xoff] == yv[yoff])
            ++xoff, ++yoff;
        while (xlim > xoff && ylim > yoff && xv[xlim - 1] == yv[ylim - 1])
            --xlim, --ylim;

        if (xoff == xlim)
        {
            bool* changed = m_sides[1].changed_lines();
            const uint32_t* real = m_sides[1].real_indexes.data();
            for (int32_t y = yoff; y < ylim; ++y)
                changed[real[y]] = true;
            return;
        }
        if (yoff == ylim)
        {
            bool* changed = m_sides[0].changed_lines();
            const uint32_t* real = m_sides[0].real_indexes.data();
            for (int32_t x = xoff; x < xlim; ++x)
                changed[real[x]] = true;
            return;
        }
        SMiddlePoint point;
        // Cost 1 means a single inserted or deleted line, and the trimming above would have
        // reduced that to an empty side, so a result of 1 shows inconsistent data.
        if (find_middle_snake(xoff, xlim, yoff, ylim, minimal, point) == 1)
            throw ZubError(1003, "in ZubLCSDiff::compare_matching_sequences");
        compare_matching_sequences(xoff, point.x_mid, yoff, point.y_mid, point.lo_minimal);
        xoff = point.x_mid;
        yoff = point.y_mid;
        minimal = point.hi_minimal;
    }
}

// Searches from both corners at once and returns the cost at which the searches met or were cut
// short, with the split in `point`. Diagonal d holds the positions with x - y = d; fd[d] is the
// largest x reached on it from the start, bd[d] the smallest from the end. Both arrays must accept
// indexes from dmin - 1 to dmax + 1, negative ones included, for the guard values.
int32_t ZubLCSDiff::find_middle_snake(int32_t xoff, int32_t xlim, int32_t yoff, int32_t ylim,
                                      bool minimal, SMiddlePoint& point)
{
    int* const fd = m_fd;
    int* const bd = m_bd;
    const uint32_t* const xv = m_xv;
    const uint32_t* const yv = m_yv;
    const int32_t dmin = xoff - ylim;
    const int32_t dmax = xlim - yoff;
    const int32_t fmid = xoff - yoff;
    const int32_t bmid = xlim - ylim;
    int32_t fmin = fmid, fmax = fmid;
    int32_t bmin = bmid, bmax = bmid;
    // The cost has the parity of the difference between the range lengths: when odd, the halves
    // meet in the forward pass at 2c - 1, otherwise in the backward pass at 2c.
    const bool odd = ((fmid - bmid) & 1) != 0;

    fd[fmid] = xoff;
    bd[bmid] = xlim;

    for (int32_t c = 1;; ++c)
    {
        bool big = false;
        uint64_t snakes = 0; // snake steps of this cost, for the work limit

        // Each cost widens the band by one diagonal at both ends, with -1 as a guard that loses
        // against any reached x. At the range's edge the band shrinks instead, which keeps the
        // parity right: the step of 2 then reads only neighbours from the previous cost.
        if (fmin > dmin)
            fd[--fmin - 1] = -1;
        else
            ++fmin;
        if (fmax < dmax)
            fd[++fmax + 1] = -1;
        else
            --fmax;
        for (int32_t d = fmax; d >= fmin; d -= 2)
        {
            const int32_t tlo = fd[d - 1], thi = fd[d + 1];
            // Coming from d - 1 consumes a line of side 0, so x grows by one; coming from d + 1
            // consumes a line of side 1 and x stays. With tlo = thi = 5 the result is 6.
            int32_t x = tlo >= thi ? tlo + 1 : thi;
            const int32_t oldx = x;
            int32_t y = x - d;
            while (x < xlim && y < ylim && xv[x] == yv[y])
                ++x, ++y;
            snakes += uint32_t(x - oldx);
            if (x - oldx > snake_limit)
                big = true;
            fd[d] = x;
            if (odd && bmin <= d && d <= bmax && bd[d] <= x)
            {
                point = SMiddlePoint{x, y, true, true};
                return 2 * c - 1;
            }
        }

        if (bmin > dmin)
            bd[--bmin - 1] = INT32_MAX;
        else
            ++bmin;
        if (bmax < dmax)
            bd[++bmax + 1] = INT32_MAX;
        else
            --bmax;
        for (int32_t d = bmax; d >= bmin; d -= 2)
        {
            const int32_t tlo = bd[d - 1], thi = bd[d + 1];
            int32_t x = tlo < thi ? tlo : thi - 1;
            const int32_t oldx = x;
            int32_t y = x - d;
            while (x > xoff && y > yoff && xv[x - 1] == yv[y - 1])
                --x, --y;
            snakes += uint32_t(oldx - x);
            if (oldx - x > snake_limit)
                big = true;
            bd[d] = x;
            if (!odd && fmin <= d && d <= fmax && x <= fd[d])
            {
                point = SMiddlePoint{x, y, true, true};
                return 2 * c;
            }
        }

        if (m_work_limit != 0)
        {
            // Diagonals visited plus snake steps: two bands of width 2 hold (2 + 2) / 2 + 2 = 4
            // diagonals. m_work is not reset here, so it adds up over the whole recursion.
            m_work += uint64_t(fmax - fmin + bmax - bmin) / 2 + 2 + snakes;
            if (m_work > m_work_limit)
                throw SWorkLimitReached();
        }

        // A minimal request skips both shortcuts below and runs until the halves really meet.
        if (minimal)
            continue;

        // Heuristic: a diagonal that made much progress for its cost, ending in a long
        // snake, is taken as if the halves met there.
        if (c > 200 && big)
        {
            int32_t best = 0;
            for (int32_t d = fmax; d >= fmin; d -= 2)
            {
                const int32_t dd = d - fmid;
                const int32_t x = fd[d];
                const int32_t y = x - d;
                const int32_t v = (x - xoff) + (y - yoff);
                // Progress must exceed 12 times the sum of cost and drift from the starting
                // diagonal: more than 2412 at c = 201 without drift. The bounds keep the x - k and
                // y - k reads below inside the range.
                if (v > 12 * (int64_t(c) + (dd < 0 ? -int64_t(dd) : dd)) && v > best && xoff + snake_limit <= x &&
                    x < xlim && yoff + snake_limit <= y && y < ylim)
                {
                    int32_t k = 1;
                    while (k <= snake_limit && xv[x - k] == yv[y - k])
                        ++k;
                    if (k > snake_limit)
                    {
                        best = v;
                        point.x_mid = x;
                        point.y_mid = y;
                    }
                }
            }
            if (best > 0)
            {
                // The path up to this point was found at its real cost, so the first half is
                // searched minimally; the unexplored rest may use the shortcuts again.
                point.lo_minimal = true;
                point.hi_minimal = false;
                return 2 * c - 1;
            }
            best = 0;
            for (int32_t d = bmax; d >= bmin; d -= 2)
            {
                const int32_t dd = d - bmid;
                const int32_t x = bd[d];
                const int32_t y = x - d;
                const int32_t v = (xlim - x) + (ylim - y);
                if (v > 12 * (int64_t(c) + (dd < 0 ? -int64_t(dd) : dd)) && v > best && xoff < x &&
                    x <= xlim - snake_limit && yoff < y && y <= ylim - snake_limit)
                {
                    int32_t k = 0;
                    while (k < snake_limit && xv[x + k] == yv[y + k])
                        ++k;
                    if (k == snake_limit)
                    {
                        best = v;
                        point.x_mid = x;
                        point.y_mid = y;
                    }
                }
            }
            if (best > 0)
            {
                point.lo_minimal = false;
                point.hi_minimal = true;
                return 2 * c - 1;
            }
        }

        // Past the cost limit: split at the point that got furthest, forward or backward.
        if (c >= m_too_expensive)
        {
            int32_t fxybest = -1, fxbest = 0;
            for (int32_t d = fmax; d >= fmin; d -= 2)
            {
                // A step can run past xlim or ylim, so the point is pulled back along its diagonal
                // before x + y is compared.
                int32_t x = fd[d] < xlim ? fd[d] : xlim;
                int32_t y = x - d;
                if (ylim < y)
                    x = ylim + d, y = ylim;
                if (fxybest < x + y)
                {
                    fxybest = x + y;
                    fxbest = x;
                }
            }
            int32_t bxybest = INT32_MAX, bxbest = 0;
            for (int32_t d = bmax; d >= bmin; d -= 2)
            {
                int32_t x = xoff > bd[d] ? xoff : bd[d];
                int32_t y = x - d;
                if (y < yoff)
                    x = yoff + d, y = yoff;
                if (x + y < bxybest)
                {
                    bxybest = x + y;
                    bxbest = x;
                }
            }
            // Compares the lines consumed from each corner; a tie goes to the backward point. With
            // both ranges 0 to 1000, sums of 900 forward and 1300 backward give 700 < 900, so the
            // forward point is the split.
            if ((xlim + ylim) - bxybest < fxybest - (xoff + yoff))
                point = SMiddlePoint{fxbest, fxybest - fxbest, true, false};
            else
                point = SMiddlePoint{bxbest, bxybest - bxbest, false, true};
            return 2 * c - 1;
        }
    }
}
