// Zub::Differentiation::Seq::PositionalMatchDiffAlgorithm: compares two inputs position by
// position, item k of side 0 against item k of side 1, with no search for moved or
// inserted material, and reports the runs of equal units at equal offsets. Linear in the
// compared length: one run measurement per mismatch, reading enumerator blocks.
//
// Units: positions count code units; only inputs of one-byte items are compared (a
// common item size above 1 is refused with 1091).
// Ownership and threads: as every DiffAlgorithm; the parameters are fixed by
// set_parameters before the first run, and `differentiate` keeps everything else in its
// own frame, so several threads may run it at once.
#pragma once

#include "Zub/zublib/sequence/DiffAlgorithm.h"

#include <cstdint>

namespace Zub::Differentiation::Seq
{

class PositionalMatchDiffAlgorithm : public AlgorithmSpecificInfoRefCount<DiffAlgorithm>
{
public:
    // Registered as "PositionalMatchDiffAlgorithm::SParameters" (base
    // "AlgorithmSpecificInfo"), not creatable by name.
    class SParameters : public AlgorithmSpecificInfoRefCount<AlgorithmSpecificInfo>
    {
        wxDECLARE_ABSTRACT_CLASS(SParameters);

    public:
        // A new object (count 0 before the pointer's reference) with the same values,
        // sharing this one's wxWidgets reference data.
        ZubSmartPtr<AlgorithmSpecificInfo, 0> asi_clone() const override;

        // Shortest run of equal units that counts as a match.
        uint32_t min_matched_units = 1;
        // Once the result space holds this many changes, the rest of the range becomes
        // one change.
        uint32_t max_changes = 0xFFFFFFFFu;
    };

    PositionalMatchDiffAlgorithm() = default;
    PositionalMatchDiffAlgorithm(const PositionalMatchDiffAlgorithm&) = delete;
    PositionalMatchDiffAlgorithm& operator=(const PositionalMatchDiffAlgorithm&) = delete;

    // `parameters` must be an SParameters: any other class (or none) throws ZubError
    // 1003 and leaves the parameters in force.
    void set_parameters(const ZubSmartPtr<AlgorithmSpecificInfo>& parameters) override;
    ZubError differentiate(Input* const inputs[2], const SComparisonRange& range,
                           IMatchSpace* match, IResultSpace* result, IProgressW* progress,
                           ZubRunnableBreaker* breaker, ZubSmartPtr<SAddendum>* addendum) override;

    const SParameters& parameters() const { return m_parameters; }

    // Loop steps between two polls of the breaker.
    static constexpr uint32_t steps_between_polls = 10000;

protected:
    ~PositionalMatchDiffAlgorithm() override = default;

private:
    SParameters m_parameters;
};

} // namespace Zub::Differentiation::Seq
