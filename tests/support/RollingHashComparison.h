// Two byte texts compared end to end by the rolling-hash block matcher, chained as
// PositionalComparison.h chains them, with a match space that also keeps every zone fed.
// Header-only, for tests, benchmarks and the peer driver.
#pragma once

#include "Zub/zublib/sequence/DRHDiff.h"
#include "tests/support/PositionalComparison.h"

#include <string>
#include <vector>

namespace vindle_test
{

inline ZubSmartPtr<Zub::Differentiation::Seq::DRHDiff>
rolling_hash_algorithm(uint32_t minimal_match, uint32_t max_resync_distance,
                       uint32_t changes_limit = 0xFFFFFFFFu,
                       Zub::Differentiation::Seq::DRHDiff* made = nullptr)
{
    using namespace Zub::Differentiation::Seq;
    ZubSmartPtr<DRHDiff> algorithm(made ? made : new DRHDiff());
    ZubSmartPtr<DRHDiff::SParameters> params(new DRHDiff::SParameters());
    params->minimal_match = minimal_match;
    params->max_resync_distance = max_resync_distance;
    params->changes_limit = changes_limit;
    algorithm->set_parameters(ZubSmartPtr<Zub::AlgorithmSpecificInfo>(params.pointer()));
    return algorithm;
}

// The indirect match space, keeping the matched stretch of every feed (not the closing
// record of what stays pending), and answering 0 from the feed numbered `refuse_at`.
class RecordingMatchSpace final : public Zub::Differentiation::Seq::IndirectMatchSpace
{
public:
    using Range = Zub::SRange2<unsigned long long>;

    int record_changes(const Zub::Differentiation::Seq::SComparisonRange& zone, const Range& match,
                       bool forward, bool backward,
                       Zub::Differentiation::Seq::SComparisonRange* leading_out,
                       Zub::Differentiation::Seq::SComparisonRange* trailing_out,
                       Zub::Differentiation::Seq::IResultSpace* result) override
    {
        const int answer = IndirectMatchSpace::record_changes(zone, match, forward, backward,
                                                              leading_out, trailing_out, result);
        if (forward && backward)
            return answer;
        fed.push_back(match);
        return int(fed.size()) == refuse_at ? 0 : answer;
    }

    std::vector<Range> fed;
    int refuse_at = -1;
};

// A PositionalRun whose match space records the fed zones.
struct RollingRun : PositionalRun
{
    RollingRun(ZubSmartPtr<Zub::Differentiation::Seq::Input> side0,
               ZubSmartPtr<Zub::Differentiation::Seq::Input> side1, const Range& zone)
        : PositionalRun(side0, side1, zone), recording(new RecordingMatchSpace())
    {
        install();
    }
    RollingRun(const std::string& a, const std::string& b)
        : PositionalRun(a, b), recording(new RecordingMatchSpace())
    {
        install();
    }

    ZubSmartPtr<RecordingMatchSpace> recording;

private:
    void install()
    {
        set_match_space(ZubSmartPtr<Zub::Differentiation::Seq::IndirectMatchSpace>(recording.pointer()));
    }
};

} // namespace vindle_test
