// ZubLCSTextArrayChangeJoiner: joining changes across short unchanged gaps.
#include "Zub/zublib/diff/ZubLCSTextArrayChangeJoiner.h"

#include "Zub/zublib/diff/ZubLCSTextArrayInput.h"
#include "Zub/zublib/text/ZubUnicode.h"

namespace
{
// Characters of [start, end) other than space separators, counted up to `limit`.
int32_t significant_characters(const ZubTextArray& array, uint64_t start, uint64_t end,
                               int32_t limit)
{
    const int unknown = -1;
    int32_t count = 0;
    // Stops at the limit because the caller only asks whether the gap stays below it.
    for (ZubTextArray::TextIterator it(array, start, end); !it.is_end() && count < limit; ++it)
        if (ZubUnicode::get_general_category(*it, &unknown) != kZubCatZs)
            ++count;
    return count;
}
} // namespace

void ZubLCSTextArrayChangeJoiner::join_changes(ZubLCSDiff::Input* const inputs[2],
                                               bool* const changed[2])
{
    if (threshold <= 0)
        return;
    int32_t n[2] = {0, 0};
    inputs[0]->get_line_count(n[0]);
    inputs[1]->get_line_count(n[1]);
    const ZubTextArray* array = static_cast<ZubLCSTextArrayInput*>(inputs[0])->get_array();
    if (!array)
        return;
    ZubTextArray::UsageCtxt context;
    int32_t p0 = 0, p1 = 0, e = 0;
    bool* const ch0 = changed[0];
    bool* const ch1 = changed[1];
    while (p0 < n[0] || p1 < n[1])
    {
        while (p0 < n[0] && p1 < n[1] && !ch0[p0] && !ch1[p1])
            ++p0, ++p1;
        const bool c0 = p0 < n[0] && ch0[p0];
        const bool c1 = p1 < n[1] && ch1[p1];
        if (!c0 && !c1)
            break; // no further change (or unpaired unchanged lines)
        // `e` is where the previous change ended on side 0, at first 0, so text before the first
        // change is a gap as well. The gap has the same length on both sides, so it must also fit
        // below p1.
        if (e < p0 && p1 >= p0 - e)
        {
            uint64_t start = 0, end = 0;
            array->get_tokens_raw_range(context, uint32_t(e), uint32_t(p0), start, end);
            if (significant_characters(*array, start, end, threshold) < threshold)
            {
                for (int32_t i = e; i < p0; ++i)
                    ch0[i] = true;
                for (int32_t i = p1 - (p0 - e); i < p1; ++i)
                    ch1[i] = true;
            }
        }
        while (p0 < n[0] && ch0[p0])
            ++p0;
        while (p1 < n[1] && ch1[p1])
            ++p1;
        // The next gap is measured from here. Text after the last change is not joined, as the
        // loop ends before reaching the test.
        e = p0;
    }
}
