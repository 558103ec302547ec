// Zub::Differentiation::Seq::DiffAlgorithm: the contract of every differentiation
// algorithm, which compares one stretch of two inputs and reports what matches to a
// match space; and SMatchSpaceFeeder, the record through which an algorithm hands its
// matches over, one after the other, in increasing or decreasing order.
//
// Positions are the algorithm's coordinates (unsigned 64-bit items of the inputs).
// Ownership: algorithms and their parameter objects are reference counted (counts start
// at 0, atomic); the caller owns inputs, match space and result space for one call.
// Threads: one algorithm object may run `differentiate` on several threads at once; it
// keeps no state of a run, only the parameters fixed once by `set_parameters`.
#pragma once

#include "Zub/zublib/core/AlgorithmSpecificInfo.h"
#include "Zub/zublib/core/NoLockProgress.h"
#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/core/ZubRunnableBreaker.h"
#include "Zub/zublib/core/ZubSmartPtr.h"
#include "Zub/zublib/sequence/IMatchSpace.h"
#include "Zub/zublib/sequence/SComparisonRange.h"
#include "Zub/zublib/sequence/SeqInput.h"

namespace Zub::Differentiation::Seq
{

class DiffAlgorithm
{
public:
    // The declared type of the optional extra result of a run. No algorithm of the
    // system returns one. Registered as "DiffAlgorithm::SAddendum" (base
    // "AlgorithmSpecificInfo"), not creatable by name.
    class SAddendum : public AlgorithmSpecificInfoRefCount<AlgorithmSpecificInfo>
    {
        wxDECLARE_ABSTRACT_CLASS(SAddendum);

    public:
        // An empty pointer: an addendum carries nothing to copy.
        ZubSmartPtr<AlgorithmSpecificInfo, 0> asi_clone() const override;
    };

    virtual void add_ref(int n) = 0;
    // True when this release destroyed the algorithm.
    virtual bool release(int n) = 0;
    virtual int get_ref_count(int n) const = 0;

    // The parameter object, given once after construction. Ignored here.
    virtual void set_parameters(const ZubSmartPtr<AlgorithmSpecificInfo>& parameters);

    // Compares `range.stretch` of `inputs[0]` and `inputs[1]` and feeds the matches to
    // `match` (which files changes in `result`). `progress` receives the items dealt
    // with, both sides together; `breaker` (optional) is polled. `addendum` (optional)
    // is left empty. Returns 0, 1003 for incoherent inputs, 1004 when stopped (breaker or
    // result space), or a code of 1000 and above an input reported; the thread's
    // description goes with it. What was fed before a failure stays recorded.
    virtual ZubError differentiate(Input* const inputs[2], const SComparisonRange& range,
                                   IMatchSpace* match, IResultSpace* result, IProgressW* progress,
                                   ZubRunnableBreaker* breaker,
                                   ZubSmartPtr<SAddendum>* addendum) = 0;

protected:
    virtual ~DiffAlgorithm() = default;
};

// Feeds one algorithm's matches to a match space. `pending` is the part of the range not
// recorded yet (change_index -1: nothing); it starts as the algorithm's range.
struct SMatchSpaceFeeder
{
    bool forward = true;
    IMatchSpace* match_space = nullptr;
    IResultSpace* result_space = nullptr;
    SComparisonRange pending;

    // Records the changes between the pending part and the next association `match`;
    // what stays pending (after it when forward, before it otherwise) becomes the pending
    // part. Returns the result space's answer: 0 when results are no longer wanted, else
    // the count of changes it holds.
    int feed(const SRange2<unsigned long long>& match);
    // Records what is pending as closed changes; nothing when nothing is pending.
    void finish();
};

} // namespace Zub::Differentiation::Seq
