// The algorithm contract's defaults, the addendum's class information and the feeder.
#include "Zub/zublib/sequence/DiffAlgorithm.h"

namespace Zub::Differentiation::Seq
{

// The last null is the constructor slot, so wxWidgets' run-time class lookup can find this class
// but not create an object of it by name.
wxClassInfo DiffAlgorithm::SAddendum::ms_classInfo(wxT("DiffAlgorithm::SAddendum"),
                                                   &AlgorithmSpecificInfo::ms_classInfo, nullptr,
                                                   int(sizeof(DiffAlgorithm::SAddendum)), nullptr);
wxClassInfo* DiffAlgorithm::SAddendum::GetClassInfo() const
{
    return &ms_classInfo;
}

ZubSmartPtr<AlgorithmSpecificInfo, 0> DiffAlgorithm::SAddendum::asi_clone() const
{
    // A null pointer, not a copy: a caller cloning through the base class must test the result.
    return ZubSmartPtr<AlgorithmSpecificInfo, 0>();
}

void DiffAlgorithm::set_parameters(const ZubSmartPtr<AlgorithmSpecificInfo>&) {}

// Hands over one equal zone and keeps what `next` receives as the new pending stretch, so zones
// must come in the order `forward` sets.
int SMatchSpaceFeeder::feed(const SRange2<unsigned long long>& match)
{
    // Separate from `pending`, which is still an input of the same call.
    SComparisonRange next;
    const int answer = match_space->record_changes(pending, match, forward, !forward,
                                                   forward ? nullptr : &next,
                                                   forward ? &next : nullptr, result_space);
    pending = next;
    return answer;
}

void SMatchSpaceFeeder::finish()
{
    // An index of -1 marks nothing pending, which makes a repeated finish do nothing.
    if (pending.change_index == -1)
        return;
    // Zero length on both sides, placed at the pending stretch's start: no further items are
    // claimed as equal.
    const SRange2<unsigned long long> empty(pending.stretch.start[0], pending.stretch.start[1],
                                            pending.stretch.start[0], pending.stretch.start[1]);
    match_space->record_changes(pending, empty, true, true, nullptr, nullptr, result_space);
    pending.change_index = -1;
}

} // namespace Zub::Differentiation::Seq
