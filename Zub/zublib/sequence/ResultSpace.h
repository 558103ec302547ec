// Zub::Differentiation::Seq::ResultSpace: the store in the middle of one comparison's
// refinement loop. Initialised with the coarse changes of a couple, it hands out one at
// a time the next change that needs details (a detailing request), files the finer
// changes each detailing task records as that change's details, accounts the work done
// for progress, and on request hands back what is new as replacements: a range and the
// finest changes inside it. It tells its detail signalers when new changes wait for a
// request and its completion signalers, once, when everything is done.
//
// Indices: a change is named by collected base + its position in the store, where the
// collected base counts the changes that earlier collections took out. Requests and
// the outs of add_changes carry such indices, so details for a change that a collection
// already took out (index below the base) are filed under a fresh copy of its range and
// handed out by the next collection, whenever the request was made.
//
// Positions are base coordinates (unsigned 64-bit). Ownership: reference counted
// (counts start at 0, atomic); the comparison tasks provider holds it. Threads: any;
// one recursive lock guards every field, and events are sent after it is released.
#pragma once

#include "Zub/zublib/core/AlgorithmSpecificInfo.h"
#include "Zub/zublib/core/CZUBList.h"
#include "Zub/zublib/core/CombStorage.h"
#include "Zub/zublib/core/CombStorageS.h"
#include "Zub/zublib/core/ZubCriticalSection.h"
#include "Zub/zublib/core/ZubRunnableBreaker.h"
#include "Zub/zublib/core/ZubSignaler.h"
#include "Zub/zublib/core/ZubSignalersList.h"
#include "Zub/zublib/core/ZubWeakPtr.h"
#include "Zub/zublib/sequence/IChangeListConst.h"
#include "Zub/zublib/sequence/IResultSpace.h"
#include "Zub/zublib/sequence/SRange1.h"

#include <atomic>
#include <cstdint>

namespace Zub::Differentiation::Seq
{

class ResultSpace : public AlgorithmSpecificInfoRefCount<IResultSpace>
{
public:
    // A task that was handed a request and has not reported back.
    class DetailingTask
    {
    public:
        // The work it has done so far, in items of both sides together.
        virtual uint64_t get_progression_as_source_text() const = 0;

    protected:
        ~DetailingTask() = default;
    };

    struct SResultSpaceEvent
    {
        static constexpr int32_t details_wanted = 1; // changes wait for a request
        static constexpr int32_t complete = 2;

        ResultSpace* space = nullptr;
        int32_t kind = 0;
    };
    using EventTraits = SignalerTraitsConstRef<SResultSpaceEvent>;
    using EventSignaler = Signaler<EventTraits>;

    // One replacement: the finest changes inside `range`, in order.
    struct SAssociationChanges
    {
        SRange2<unsigned long long> range;
        CombStorage<SChange> changes;
    };

    ResultSpace();
    ResultSpace(const ResultSpace&) = delete;
    ResultSpace& operator=(const ResultSpace&) = delete;

    bool will_result_be_used() const override;
    // The breaker detailing tasks poll; clearing its flag stops running algorithms.
    ZubRunnableNoBreaker* runnables_breaker() override { return &m_breaker; }
    int add_changes(const SComparisonRange& range, const IArrayConst<SChange>& changes,
                    int32_t* first_out, int32_t* last_out) override;

    // Once: stores the changes [first, last) of `changes` that need details (flags
    // has_details and details_asked cleared) and accounts the work of all of them over
    // `range`, the couple's compared range.
    void initialize(unsigned long first, unsigned long last, const IChangeListConst& changes,
                    const SRange2<unsigned long long>& range);
    // The next change that needs details: `request`'s change and index (its stretch is
    // the caller's) and the algorithm to detail it with; `task` is then running. False
    // when none waits (the space may then signal its completion).
    bool next_detailing_request(SComparisonRange& request, int32_t& algorithm, DetailingTask* task);
    // `task` ended (`failed`: without a usable result); its work is accounted.
    void detailing_task_done(DetailingTask* task, bool failed);
    // No more request will be asked for.
    void end_of_requests();
    // Requests ended or all dispatched, and no task running.
    bool is_complete() const;
    // The work accounted, plus that of the running tasks, divided by the top level.
    uint64_t get_progression() const;
    // Empties `out`, then appends one replacement per change whose details arrived
    // since the last collection; changes still waiting for a request stay and are
    // handed out later with their stored ranges.
    void collect_association_changes(CZUBList<SAssociationChanges>& out);

    // Told (weakly held) each time changes that need details are added.
    void add_detail_signaler(const ZubWeakPtr<EventSignaler>& signaler);
    // Told once when the space is complete; at once when it already is.
    void add_completion_signaler(const ZubWeakPtr<EventSignaler>& signaler);

    // Cleared by the comparison's stop: add_changes then refuses changes.
    void set_will_result_be_used(bool used);
    // A detailing task failed.
    bool has_failed() const;

private:
    ~ResultSpace() override = default;

    // Call with the lock held.
    bool append(const SChange& change);
    void account_work(uint32_t level, const IChangeListConst& changes,
                      const SRange2<unsigned long long>& range);
    bool is_complete_i() const;
    // Sends the completion event once when complete; releases `locker` in any case.
    void signal_if_complete(ZubLocker& locker);
    bool next_association_changes(uint32_t& position, SAssociationChanges& out);

    mutable ZubCriticalSection m_lock;
    bool m_will_result_be_used = true;
    bool m_requests_ended = false;
    bool m_failed = false;
    uint32_t m_dispatch_cursor = 0;
    uint32_t m_collected_base = 0;
    CombStorage<SChange> m_store{9, 0, 0};
    CombStorageS<SRange1<unsigned long>> m_detail_ranges{9, 0, 0};
    ZubRunnableNoBreaker m_breaker{true};
    CombStorageS<DetailingTask*> m_running;
    uint64_t m_accounted_work = 0;
    uint32_t m_top_level = 0;
    std::atomic<bool> m_completion_sent{false};
    std::atomic<bool> m_no_detail_state{false};
    SignalersList<EventTraits> m_completion_signalers;
    SignalersList<EventTraits> m_detail_signalers;
};

} // namespace Zub::Differentiation::Seq
