// Watchers and their chains (ZubWatcherBase, ZubWatched): linking, re-entrant delivery with cursors
// and position watchers, killing, moving, and deferred delivery through a runnable.
#include "Zub/zublib/core/ZubWatcher.h"

#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/core/ZubRunnable.h"
#include "Zub/zublib/core/ZubRunnableHandler.h"
#include "Zub/zublib/core/ZubWatched.h"

#include <atomic>
#include <memory>
#include <thread>

namespace
{

// One process-wide lock over every chain's links and cursors. Chains belong to the main
// thread, but a worker chains a position watcher in `notify_watchers_async` and may drop the
// last reference to a delivery runnable, which unchains it; this lock keeps those from
// meeting a main-thread change half done. It is held for a few pointer writes (and the
// forwarding chain/unchain calls of the outer objects), never while a receiver runs.
// Recursive per thread, so forwarding calls may come back into ZubWatched.
std::atomic_flag g_link_lock = ATOMIC_FLAG_INIT;
thread_local int t_link_depth = 0;

class LinkGuard
{
public:
    LinkGuard()
    {
        if (t_link_depth++ == 0)
        {
            while (g_link_lock.test_and_set(std::memory_order_acquire))
                std::this_thread::yield();
        }
    }
    LinkGuard(const LinkGuard&) = delete;
    LinkGuard& operator=(const LinkGuard&) = delete;
    ~LinkGuard()
    {
        if (--t_link_depth == 0)
            g_link_lock.clear(std::memory_order_release);
    }
};

// The runnable of a deferred delivery. Its position watcher (no receiver) stays chained to
// the watched object until the runnable runs or dies, so the object's `kill_watchable`
// unchains it and the runnable then knows that the object is gone. Not threadable: the
// application's handler runs it on the main thread.
class ZubWatchedEventRunnable final : public ZubWatchableForwarder<ZubCountedRunnable<ZubRunnable>>
{
public:
    // Owns `event`.
    explicit ZubWatchedEventRunnable(ZubWatcherEvent* event) : m_event(event) {}
    ~ZubWatchedEventRunnable() override
    {
        m_position.detach();
        m_event.reset();
        m_watched.kill_watchable();
    }

    // Chains the position watcher to `watchable` (null: the runnable will deliver nothing).
    void watch(ZubWatchable* watchable) { m_position.set_watched_object(watchable); }

    // Delivers the event once, to the watchers chained at this moment, if the object still
    // lives; then the task is finished.
    void run(bool threaded, bool& again, ZubRunnableBreaker* breaker) override
    {
        (void)threaded;
        (void)breaker;
        again = false;
        if (is_task_finished())
            return;
        set_started();
        ZubWatchable* watchable = m_position.get_watchable();
        if (watchable && m_event)
            watchable->notify_watchers(*m_event);
        set_task_finished();
    }

private:
    ZubWatcherBase m_position;
    std::unique_ptr<ZubWatcherEvent> m_event;
};

} // namespace

// ---- ZubWatcherBase ---------------------------------------------------------------------

ZubWatcherBase::ZubWatcherBase(const ZubWatcherBase& other)
    : m_tag(other.m_tag), m_receiver(other.m_receiver)
{
    LinkGuard guard;
    if (other.m_watchable)
        other.m_watchable->chain_watcher(this, other.m_watchable);
}

ZubWatcherBase& ZubWatcherBase::operator=(const ZubWatcherBase& other)
{
    if (this == &other)
        return *this;
    LinkGuard guard;
    m_tag = other.m_tag;
    m_receiver = other.m_receiver;
    set_watched_object(other.m_watchable);
    return *this;
}

void ZubWatcherBase::set_watched_object(ZubWatchable* watchable)
{
    LinkGuard guard;
    if (m_watchable)
        m_watchable->unchain_watcher(this);
    if (watchable)
        watchable->chain_watcher(this, watchable);
}

void ZubWatcherBase::detach()
{
    LinkGuard guard;
    if (m_watchable)
        m_watchable->unchain_watcher(this);
}

// ---- ZubWatched -------------------------------------------------------------------------

ZubWatched::~ZubWatched()
{
    ZubWatched::kill_watchable();
}

void ZubWatched::chain_locked(ZubWatcherBase* watcher, ZubWatchable* watchable)
{
    watcher->m_newer = nullptr;
    watcher->m_older = m_newest;
    if (m_newest)
        m_newest->m_newer = watcher;
    m_newest = watcher;
    watcher->m_watchable = watchable;
}

void ZubWatched::unchain_locked(ZubWatcherBase* watcher)
{
    // A watcher of this chain is the newest or has a newer neighbour.
    if (watcher != m_newest && !watcher->m_newer)
        return;
    ZubWatcherBase* older = watcher->m_older;
    ZubWatcherBase* newer = watcher->m_newer;
    if (newer)
        newer->m_older = older;
    else
        m_newest = older;
    if (older)
        older->m_newer = newer;
    watcher->m_newer = nullptr;
    watcher->m_older = nullptr;
    watcher->m_watchable = nullptr;
    // Deliveries that were about to visit it go on with the older watchers.
    for (SDeliveryCursor* cursor = m_cursors; cursor; cursor = cursor->enclosing)
    {
        if (cursor->next == watcher)
            cursor->next = older;
    }
}

void ZubWatched::chain_watcher(ZubWatcherBase* watcher, ZubWatchable* watchable)
{
    LinkGuard guard;
    chain_locked(watcher, watchable);
}

void ZubWatched::unchain_watcher(ZubWatcherBase* watcher)
{
    LinkGuard guard;
    unchain_locked(watcher);
}

ZubWatcherBase* ZubWatched::get_newest_watcher() const
{
    LinkGuard guard;
    return m_newest;
}

void ZubWatched::notify_watchers(const ZubWatcherEvent& event)
{
    deliver(event);
}

bool ZubWatched::deliver(const ZubWatcherEvent& event)
{
    // The position watcher marks this delivery in the chain: it has no receiver, so other
    // deliveries pass over it, and `kill_watchable` clears its watchable, which tells this
    // delivery that the object is gone.
    ZubWatcherBase position;
    SDeliveryCursor cursor;
    {
        LinkGuard guard;
        if (!m_newest || !m_newest->m_watchable)
            return true;
        ZubWatchable* watchable = m_newest->m_watchable;
        watchable->chain_watcher(&position, watchable);
        if (!position.m_watchable)
            return true;
        cursor.next = position.m_older;
        cursor.enclosing = m_cursors;
        m_cursors = &cursor;
    }
    for (;;)
    {
        ZubWatcherBase* watcher;
        IZubWatcher* receiver;
        {
            LinkGuard guard;
            watcher = cursor.next;
            if (!watcher || !position.m_watchable)
                break;
            cursor.next = watcher->m_older;
            receiver = watcher->m_receiver;
        }
        if (!receiver)
            continue;
        try
        {
            receiver->vw_process_event(watcher, event);
        }
        catch (...)
        {
            // A failing receiver must not keep the event from the others.
        }
    }
    LinkGuard guard;
    if (!position.m_watchable)
        return false; // killed meanwhile, perhaps destroyed: touch nothing of it
    m_cursors = cursor.enclosing;
    position.m_watchable->unchain_watcher(&position);
    return true;
}

void ZubWatched::kill_watchable()
{
    const ZubWatcherEvent destroyed(ZubWatcherEvent::EIdDestroyed);
    // A receiver may destroy the object in answer; its destructor's kill has then done
    // everything.
    if (!deliver(destroyed))
        return;
    LinkGuard guard;
    while (m_newest)
        unchain_locked(m_newest);
    // Deliveries still on the stack were all stopped (their position watchers are gone) and
    // will not come back to pop their cursors; drop the records so they do not dangle when
    // the object lives on.
    m_cursors = nullptr;
}

void ZubWatched::notify_watchers_async(ZubRunnableHandler* handler, const ZubWatcherEvent& event)
{
    if (!handler)
        return;
    ZubWatchable* watchable;
    {
        LinkGuard guard;
        if (!m_newest)
            return;
        watchable = m_newest->m_watchable;
    }
    std::unique_ptr<ZubWatcherEvent> clone(event.clone());
    ZubSmartPtr<ZubRunnable> runnable;
    auto* delivery = new ZubWatchedEventRunnable(clone.get());
    clone.release();
    runnable = delivery;
    delivery->watch(watchable);
    handler->add_runnable(runnable);
}

int ZubWatched::count_watchers() const
{
    LinkGuard guard;
    int count = 0;
    for (const ZubWatcherBase* watcher = m_newest; watcher; watcher = watcher->m_older)
    {
        if (watcher->m_receiver)
            ++count;
    }
    return count;
}

void ZubWatched::get_watchers(FixedStorage<ZubWatcherBase*>& watchers) const
{
    LinkGuard guard;
    const int count = count_watchers();
    if (!watchers.allocate(static_cast<uint32_t>(count)))
        throw ZubError(1024, "in ZubWatched::get_watchers");
    uint32_t i = 0;
    for (ZubWatcherBase* watcher = m_newest; watcher; watcher = watcher->m_older)
    {
        if (watcher->m_receiver)
            watchers[i++] = watcher;
    }
}

void ZubWatched::take_watchers(ZubWatched& other, ZubWatchable* watchable)
{
    kill_watchable();
    if (&other == this)
        return;
    LinkGuard guard;
    m_newest = other.m_newest;
    other.m_newest = nullptr;
    for (ZubWatcherBase* watcher = m_newest; watcher; watcher = watcher->m_older)
        watcher->m_watchable = watchable;
}

void zub_move_watchers(ZubWatched& source, ZubWatchable* target)
{
    LinkGuard guard;
    // First empty the source, keeping the watchers newest first in a list threaded through
    // their free newer links, then chain them to the target: a target that forwards to the
    // source itself cannot make this loop forever.
    ZubWatcherBase* head = nullptr;
    ZubWatcherBase* tail = nullptr;
    while (ZubWatcherBase* watcher = source.m_newest)
    {
        if (watcher->m_watchable)
            watcher->m_watchable->unchain_watcher(watcher);
        if (source.m_newest == watcher)
            source.unchain_locked(watcher);
        if (tail)
            tail->m_newer = watcher;
        else
            head = watcher;
        tail = watcher;
    }
    while (head)
    {
        ZubWatcherBase* watcher = head;
        head = watcher->m_newer;
        watcher->m_newer = nullptr;
        if (target)
            target->chain_watcher(watcher, target);
    }
}
