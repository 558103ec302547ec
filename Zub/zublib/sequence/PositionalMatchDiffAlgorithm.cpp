// The positional matcher: equal runs measured forward from each mismatch, fed in order.
#include "Zub/zublib/sequence/PositionalMatchDiffAlgorithm.h"

#include <algorithm>

namespace Zub::Differentiation::Seq
{

wxClassInfo PositionalMatchDiffAlgorithm::SParameters::ms_classInfo(
    wxT("PositionalMatchDiffAlgorithm::SParameters"), &AlgorithmSpecificInfo::ms_classInfo,
    nullptr, int(sizeof(PositionalMatchDiffAlgorithm::SParameters)), nullptr);
wxClassInfo* PositionalMatchDiffAlgorithm::SParameters::GetClassInfo() const
{
    return &ms_classInfo;
}

ZubSmartPtr<AlgorithmSpecificInfo, 0> PositionalMatchDiffAlgorithm::SParameters::asi_clone() const
{
    auto* copy = new SParameters();
    copy->Ref(*this);
    copy->min_matched_units = min_matched_units;
    copy->max_changes = max_changes;
    return ZubSmartPtr<AlgorithmSpecificInfo, 0>(copy);
}

void PositionalMatchDiffAlgorithm::set_parameters(
    const ZubSmartPtr<AlgorithmSpecificInfo>& parameters)
{
    // Checked in every build: another class read as SParameters would give garbage.
    const AlgorithmSpecificInfo* info = parameters.pointer();
    if (!info || !info->IsKindOf(&SParameters::ms_classInfo))
        throw ZubError(1003, "in PositionalMatchDiffAlgorithm::set_parameters, the parameters "
                             "are not PositionalMatchDiffAlgorithm::SParameters");
    const auto* given = static_cast<const SParameters*>(info);
    if (given == &m_parameters)
        return;
    m_parameters.Ref(*given);
    m_parameters.min_matched_units = given->min_matched_units;
    m_parameters.max_changes = given->max_changes;
}

namespace
{

// Fails the run with `code` and no stale description.
ZubError fail(int code)
{
    ZubError::clear_thread_description();
    return ZubError(code);
}

} // namespace

ZubError PositionalMatchDiffAlgorithm::differentiate(Input* const inputs[2],
                                                     const SComparisonRange& range,
                                                     IMatchSpace* match, IResultSpace* result,
                                                     IProgressW* progress,
                                                     ZubRunnableBreaker* breaker,
                                                     ZubSmartPtr<SAddendum>* addendum)
{
    (void)addendum; // no addendum: left as the caller made it
    const uint32_t min_matched = m_parameters.min_matched_units;
    const uint32_t max_changes = m_parameters.max_changes;
    const SRange2<unsigned long long>& stretch = range.stretch;
    try
    {
        // The texts and their block caches, held for the whole run and released on
        // every return path.
        const ZubSmartPtr<ZubTextEnumerator> texts[2] = {inputs[0]->get_enumerator(),
                                                         inputs[1]->get_enumerator()};
        if (!texts[0] || !texts[1])
            return fail(1003);
        Input::Context context0(texts[0].pointer(), 4);
        Input::Context context1(texts[1].pointer(), 4);

        const uint32_t unit = inputs[0]->get_item_size();
        if (unit != inputs[1]->get_item_size())
            return fail(1003);
        // Positions count code units while blocks count items: only one-byte items
        // agree, and no other size exists in the system.
        if (unit != 1)
            return fail(1091);
        if (stretch.end[0] < stretch.start[0] || stretch.end[1] < stretch.start[1])
            return fail(1003);

        const unsigned long long length =
            std::min(stretch.end[0] - stretch.start[0], stretch.end[1] - stretch.start[1]);
        const unsigned long long blocks = length / unit;
        const unsigned long long limits[2] = {stretch.end[0], stretch.end[1]};

        SMatchSpaceFeeder feeder;
        feeder.forward = true;
        feeder.match_space = match;
        feeder.result_space = result;
        feeder.pending = range;

        uint32_t polls = 0;
        for (unsigned long long k = 0; k < blocks;)
        {
            const unsigned long long p0 = stretch.start[0] + k * unit;
            const unsigned long long p1 = stretch.start[1] + k * unit;
            unsigned long long run = 0;
            const ZubError measured = inputs[0]->count_equal_forward(
                context0, inputs[1], context1, p0, p1, run, progress, breaker, limits);
            if (measured.code() >= 1000)
                return measured;
            const unsigned long long s = run / unit;
            if (s >= min_matched)
            {
                const int answer =
                    feeder.feed(SRange2<unsigned long long>(p0, p1, p0 + s * unit, p1 + s * unit));
                if (answer == 0)
                    return fail(1004);
                if (unsigned(answer) >= max_changes)
                    break;
            }
            if (polls == steps_between_polls)
            {
                if (breaker && !breaker->vrb_yield())
                    return fail(1004);
                polls = 1;
            }
            else
                ++polls;
            k += s + 1; // the unit that ended the run goes with it
        }
        feeder.finish();
    }
    catch (const ZubError& error)
    {
        // Reading and mapping failures keep the description their raiser set.
        return error;
    }
    if (progress)
        progress->set_value((stretch.end[0] - stretch.start[0]) + (stretch.end[1] - stretch.start[1]));
    ZubError::clear_thread_description();
    return ZubError(0);
}

} // namespace Zub::Differentiation::Seq
