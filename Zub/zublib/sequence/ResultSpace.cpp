/*
 * Keeps the changes of one comparison in a flat store, each with the range of store positions that
 * holds its finer changes, so refinement forms a tree without pointers. Control runs in a loop:
 * initialize fills the store, next_detailing_request hands a waiting change to a task, add_changes
 * appends what that task found, and detailing_task_done retires it. Collection flattens the tree
 * into replacements, then compacts the store and shifts the index base. All these steps share one
 * lock, and those that can finish the work end in signal_if_complete, which lets the completion
 * event out once.
 */
#include "Zub/zublib/sequence/ResultSpace.h"

#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/core/ZubLocker.h"
#include "Zub/zublib/sequence/AssociationListOverChangeList.h"
#include "Zub/zublib/sequence/ChangeListConstOverArray.h"

#include <algorithm>
#include <vector>

namespace Zub::Differentiation::Seq
{

namespace
{

// Marks a change that has no details recorded. Both ends being equal, it also reads as an empty
// range.
constexpr unsigned long no_index = 4294967295ul;
const SRange1<unsigned long> no_details(no_index, no_index);

// An inverted range counts as empty: start 10 and end 7 give 0, where a plain unsigned subtraction
// would wrap to a huge amount of work.
unsigned long long extent(unsigned long long start, unsigned long long end)
{
    return end > start ? end - start : 0;
}

unsigned long long size_of(const SRange2<unsigned long long>& r)
{
    return extent(r.start[0], r.end[0]) + extent(r.start[1], r.end[1]);
}

void write_out(int32_t* out, int32_t value)
{
    if (out)
        *out = value;
}

} // namespace

// The lists keep the addresses of the lock and of the flags. Those members are declared before the
// lists, so they are built first and destroyed last; keep that order in the class.
ResultSpace::ResultSpace()
    : m_completion_signalers(&m_lock, true, &m_completion_sent),
      m_detail_signalers(&m_lock, false, &m_no_detail_state)
{
}

bool ResultSpace::will_result_be_used() const
{
    ZubLocker locker(&m_lock);
    locker.lock(-1, 0);
    return m_will_result_be_used;
}

void ResultSpace::set_will_result_be_used(bool used)
{
    ZubLocker locker(&m_lock);
    locker.lock(-1, 0);
    m_will_result_be_used = used;
}

bool ResultSpace::has_failed() const
{
    ZubLocker locker(&m_lock);
    locker.lock(-1, 0);
    return m_failed;
}

// Adds a change and its detail range together. Room is secured in both arrays before either push,
// because the same position must name the same change in both.
bool ResultSpace::append(const SChange& change)
{
    const uint32_t count = m_store.nb_elem();
    if (!m_store.extends_to(count + 1) || !m_detail_ranges.extends_to(count + 1))
        return false;
    m_store.push(change);
    m_detail_ranges.push(no_details);
    return true;
}

// Credits work that needs no further pass, in units of both sides times levels. With level 3 over
// 100+100 units and one level 1 change of 10+10, the change adds (3-1-1)*20 = 20 and the matched
// 90+90 add 3*180 = 540. The 40 still open out of 600 come later, from the task's own progression
// and from the details it files.
void ResultSpace::account_work(uint32_t level, const IChangeListConst& changes,
                               const SRange2<unsigned long long>& range)
{
    const uint32_t n = changes.nb_elem();
    for (uint32_t i = 0; i < n; ++i)
    {
        const SChange c = changes[i];
        // The test also protects the unsigned subtraction, which would wrap for a change at or
        // above the given level.
        if (c.detail_level() < level)
            m_accounted_work += (level - c.detail_level() - 1) * size_of(c);
    }
    if (level == 0)
        return;
    const AssociationListOverChangeList gaps(&changes, range.start, range.end);
    const uint32_t associations = gaps.nb_elem();
    for (uint32_t k = 0; k < associations; ++k)
        m_accounted_work += level * size_of(gaps[k]);
}

void ResultSpace::initialize(unsigned long first, unsigned long last,
                             const IChangeListConst& changes,
                             const SRange2<unsigned long long>& range)
{
    ZubLocker locker(&m_lock);
    locker.lock(-1, 0);
    m_store.remove(0, m_store.nb_elem());
    m_detail_ranges.set_nb_elem(0);
    const uint32_t wanted = last > first ? uint32_t(last - first) : 0;
    m_store.extends_to(wanted);
    m_detail_ranges.extends_to(wanted);
    m_top_level = 0;
    // The top level is taken over the whole [first, last) span, including changes that need no
    // details and are not stored. It later serves as the divisor of the progression.
    for (unsigned long i = first; i < last; ++i)
        m_top_level = std::max<uint32_t>(m_top_level, changes[i].detail_level());
    for (unsigned long i = first; i < last; ++i)
    {
        SChange c = changes[i];
        if (!c.needs_details())
            continue;
        c.set_has_details(false);
        c.set_details_asked(false);
        append(c); // a change the store cannot take is dropped
    }
    m_requests_ended = false;
    m_dispatch_cursor = 0;
    m_collected_base = 0;
    m_running.set_nb_elem(0);
    m_running.extends_to(16);
    m_accounted_work = 0;
    account_work(m_top_level, changes, range);
}

bool ResultSpace::next_detailing_request(SComparisonRange& request, int32_t& algorithm,
                                         DetailingTask* task)
{
    ZubLocker locker(&m_lock);
    locker.lock(-1, 0);
    const uint32_t count = m_store.nb_elem();
    // Positions below the cursor hold nothing that waits. The cursor stays on a change just handed
    // out; the next call finds it asked and steps over it.
    while (m_dispatch_cursor < count)
    {
        SChange& c = m_store[m_dispatch_cursor];
        if (c.needs_details() && !c.details_asked())
        {
            // The task is registered before the change is marked as asked, so a failed push leaves
            // the change untouched and still available.
            if (m_running.push(task) < 0)
                return false; // the change waits for a later request
            c.set_details_asked(true);
            algorithm = int32_t(c.diff_algo());
            request.change = c;
            request.change_index = int32_t(m_collected_base + m_dispatch_cursor);
            return true;
        }
        ++m_dispatch_cursor;
    }
    // Reached when nothing waits. Tasks still running may add changes, so this signals only if
    // none is left.
    signal_if_complete(locker);
    return false;
}

// Files changes as the details of the one named by range.change_index. Returns 0 when results are
// no longer wanted, otherwise the running total of collected base plus stored changes, which is at
// least 1 for a valid index.
int ResultSpace::add_changes(const SComparisonRange& range, const IArrayConst<SChange>& changes,
                             int32_t* first_out, int32_t* last_out)
{
    ZubLocker locker(&m_lock);
    locker.lock(-1, 0);
    write_out(first_out, -1);
    write_out(last_out, -1);
    if (!m_will_result_be_used)
        return 0;
    const uint32_t s = m_store.nb_elem();
    const int64_t index = range.change_index;
    // With base 10 and 4 stored changes, index 12 means position 2, index 7 was already collected,
    // and 14 is refused. The sum is done in 64 bits so that it cannot wrap.
    if (index < 0 || uint64_t(index) >= uint64_t(m_collected_base) + s)
    {
        locker.release();
        throw ZubError(1003,
                       "in ResultSpace::add_changes, comparison range names no stored change");
    }

    uint32_t parent;
    uint32_t level;
    if (uint64_t(index) < m_collected_base)
    {
        // Its change was collected since the request: a fresh parent over the same range.
        SChange copy(range.change);
        // Flagged as already asked and detailed, the copy is never dispatched again but is picked
        // up by the next collection.
        copy.set_needs_details(true);
        copy.set_has_details(true);
        copy.set_details_asked(true);
        copy.set_detail_level(1);
        if (!append(copy))
            return int(m_collected_base + m_store.nb_elem());
        parent = s;
        level = 1;
    }
    else
    {
        parent = uint32_t(index - m_collected_base);
        m_store[parent].set_has_details(true);
        level = m_store[parent].detail_level();
    }

    const uint32_t first = m_store.nb_elem();
    uint32_t waiting = 0;
    const uint32_t n = changes.nb_elem();
    for (uint32_t i = 0; i < n; ++i)
    {
        SChange c = changes[i];
        c.set_has_details(false);
        c.set_details_asked(false);
        c.set_returned(false);
        if (append(c) && c.needs_details())
            ++waiting;
    }
    const uint32_t end = m_store.nb_elem();
    // An empty list gives an empty range here, not no_details. With has_details set, collection
    // then yields a replacement without changes, meaning no difference remains in that range.
    m_detail_ranges[parent] = SRange1<unsigned long>(first, end);

    const ChangeListConstOverArray<IArrayRef<SChange>> added(&changes);
    account_work(level, added, range.change);

    // The outs keep a change for the caller's own algorithm: asked at once, never requested.
    auto keep = [&](int32_t* out, uint32_t at)
    {
        if (!out || waiting == 0 || at >= end)
            return;
        SChange& c = m_store[at];
        if (!c.needs_details() || c.details_asked())
            return;
        c.set_details_asked(true);
        *out = int32_t(m_collected_base + at);
        --waiting;
    };
    if (end > first)
    {
        // With a single added change, the first call takes it and the second finds it already
        // asked, so last_out stays -1. Three waiting changes with both outs given leave one, and
        // the signal below is sent; two leave none, and it is not.
        keep(first_out, first);
        keep(last_out, end - 1);
    }

    const int result = int(m_collected_base + end);
    if (waiting > 0)
        m_detail_signalers.send_signal_i(SResultSpaceEvent{this, SResultSpaceEvent::details_wanted},
                                         locker);
    return result;
}

void ResultSpace::detailing_task_done(DetailingTask* task, bool failed)
{
    ZubLocker locker(&m_lock);
    locker.lock(-1, 0);
    if (failed)
        m_failed = true;
    const uint32_t running = m_running.nb_elem();
    for (uint32_t i = 0; i < running; ++i)
    {
        // A single entry is removed per call, matching the single push made when the request was
        // handed out.
        if (m_running[i] == task)
        {
            m_running.remove(i, 1);
            break;
        }
    }
    // The task leaves the running list and its work joins the total under the same lock, so
    // get_progression neither counts it twice nor misses it. The task must still be alive here.
    if (task)
        m_accounted_work += task->get_progression_as_source_text();
    // Past the changes already handed out, so that the end of the last running task
    // completes a space with nothing left to hand out (no further request need come).
    const uint32_t count = m_store.nb_elem();
    while (m_dispatch_cursor < count && (!m_store[m_dispatch_cursor].needs_details() ||
                                         m_store[m_dispatch_cursor].details_asked()))
        ++m_dispatch_cursor;
    signal_if_complete(locker);
}

void ResultSpace::end_of_requests()
{
    ZubLocker locker(&m_lock);
    locker.lock(-1, 0);
    m_requests_ended = true;
    signal_if_complete(locker);
}

bool ResultSpace::is_complete_i() const
{
    // A running task blocks completion even after requests have ended, since it may still add
    // changes. An empty store with no task counts as complete.
    return (m_requests_ended || m_dispatch_cursor >= m_store.nb_elem()) && m_running.nb_elem() == 0;
}

bool ResultSpace::is_complete() const
{
    ZubLocker locker(&m_lock);
    locker.lock(-1, 0);
    return is_complete_i();
}

void ResultSpace::signal_if_complete(ZubLocker& locker)
{
    if (m_completion_sent.load(std::memory_order_relaxed) || !is_complete_i())
    {
        locker.release();
        return;
    }
    // Set before the send releases the lock, so another thread that gets in afterwards cannot send
    // the event again.
    m_completion_sent.store(true, std::memory_order_relaxed);
    m_completion_signalers.send_signal_i(SResultSpaceEvent{this, SResultSpaceEvent::complete},
                                         locker);
}

uint64_t ResultSpace::get_progression() const
{
    ZubLocker locker(&m_lock);
    locker.lock(-1, 0);
    uint64_t work = m_accounted_work;
    const uint32_t running = m_running.nb_elem();
    // Requests may be registered with a null task, which contributes nothing.
    for (uint32_t i = 0; i < running; ++i)
        if (m_running[i])
            work += m_running[i]->get_progression_as_source_text();
    // Changes of level 0 (an excerpt's whole range, a match space's) may reach the space.
    return work / std::max<uint32_t>(m_top_level, 1);
}

// Builds the replacement for the next detailed change at or after position. Details are stored
// after their parent, so the scan meets the outermost change first, and marking the inner ones as
// returned keeps them from becoming replacements of their own. If A has details B and C, and C has
// detail D, the result is A's range with B and D.
bool ResultSpace::next_association_changes(uint32_t& position, SAssociationChanges& out)
{
    const uint32_t count = m_store.nb_elem();
    // A change without details yet is left for a later collection: as a replacement
    // with no changes it would erase a difference that is still being detailed.
    while (position < count && (m_store[position].returned() || !m_store[position].has_details()))
        ++position;
    if (position >= count)
        return false;
    SChange& top = m_store[position];
    top.set_returned(true);
    out.range = top;
    out.changes.remove(0, out.changes.nb_elem());

    std::vector<SRange1<unsigned long>> pending{m_detail_ranges[position]};
    while (!pending.empty())
    {
        SRange1<unsigned long>& next = pending.back();
        if (next.start == no_index || next.start >= next.end)
        {
            pending.pop_back();
            continue;
        }
        // The position is advanced before the push below, which may reallocate the vector and
        // leave this reference dangling.
        const unsigned long i = next.start++;
        SChange& detail = m_store[i];
        detail.set_returned(true);
        if (detail.has_details())
            pending.push_back(m_detail_ranges[i]);
        else
            out.changes.push(detail);
    }
    ++position;
    return true;
}

void ResultSpace::collect_association_changes(CZUBList<SAssociationChanges>& out)
{
    out.Empty();
    ZubLocker locker(&m_lock);
    locker.lock(-1, 0);
    bool found = false;
    for (uint32_t position = 0;;)
    {
        auto* node = CZUBList<SAssociationChanges>::new_node();
        if (!next_association_changes(position, node->value))
        {
            CZUBList<SAssociationChanges>::free_node(node);
            break;
        }
        out.chain_at_end(node);
        found = true;
    }
    // Nothing was taken, so the store and the indices already given out stay as they are.
    if (!found)
        return;

    // Compaction: the changes still waiting for a request move to the front, in order.
    const uint32_t count = m_store.nb_elem();
    uint32_t moved = 0;
    // Starting at the cursor is enough, as nothing before it waits. Writing in place is sound
    // because moved never passes i.
    for (uint32_t i = m_dispatch_cursor; i < count; ++i)
    {
        SChange c = m_store[i];
        if (!c.needs_details() || c.details_asked())
            continue;
        // A waiting change may just have gone out as a coarse detail. Left marked as returned, it
        // would be skipped by later collections and its details lost.
        c.set_returned(false);
        m_store[moved] = c;
        m_detail_ranges[moved] = no_details;
        ++moved;
    }
    // The base grows by the full count, although some changes stay. With base 0, 5 changes and 2
    // kept, those become 5 and 6, and a task still holding index 3 falls below the base instead of
    // hitting a moved change.
    m_collected_base += count;
    m_store.remove(moved, count - moved);
    m_detail_ranges.set_nb_elem(moved);
    m_dispatch_cursor = 0;
}

void ResultSpace::add_detail_signaler(const ZubWeakPtr<EventSignaler>& signaler)
{
    m_detail_signalers.add_signaler(signaler, nullptr);
}

void ResultSpace::add_completion_signaler(const ZubWeakPtr<EventSignaler>& signaler)
{
    // The event is passed along so that a signaler added after completion can be told at once;
    // detail signalers get no such replay.
    const SResultSpaceEvent event{this, SResultSpaceEvent::complete};
    m_completion_signalers.add_signaler(signaler, &event);
}

} // namespace Zub::Differentiation::Seq
