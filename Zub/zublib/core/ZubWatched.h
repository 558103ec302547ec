// ZubWatched: the chain of watchers that a watchable object keeps and delivers its events
// through; ZubWatchableForwarder, which forwards an object's ZubWatchable operations to one;
// zub_move_watchers.
#pragma once

#include "Zub/zublib/core/FixedStorage.h"
#include "Zub/zublib/core/ZubWatchable.h"
#include "Zub/zublib/core/ZubWatcher.h"
#include "Zub/zublib/core/ZubWatcherEvent.h"

// The chain of watchers of one object, newest first, with the cursors of the deliveries in
// progress. Used as a base or member of a watchable object, whose ZubWatchable operations
// forward here. Copies start without watchers.
//
// Threads: main thread. Only `notify_watchers_async` may come from another thread while the
// object lives; watched objects are destroyed on the main thread.
class ZubWatched
{
public:
    ZubWatched() = default;
    ZubWatched(const ZubWatched&) : ZubWatched() {}
    // Keeps its own watchers.
    ZubWatched& operator=(const ZubWatched&) { return *this; }
    // Calls ZubWatched::kill_watchable (a safety net: the outer object's destructor should
    // have called it while its members were still there).
    virtual ~ZubWatched();

    // Delivers id 0 to every watcher, then unchains them all; the former watchers end with a
    // null watchable, so their later `detach` or destruction does not touch this object.
    // Deliveries in progress stop without touching the object. Receivers may destroy it.
    virtual void kill_watchable();

    // Delivers `event` on the calling thread to every watcher chained when it starts, newest
    // first, skipping watchers unchained before their turn. Receivers may unchain or chain
    // watchers, notify again or destroy the object; watchers chained meanwhile get only later
    // events. Exceptions thrown by receivers are swallowed one by one.
    void notify_watchers(const ZubWatcherEvent& event);
    // Nothing when there is no watcher or no `handler`. Otherwise hands `handler` (not owned)
    // a runnable, not threadable, that delivers a clone of `event` through `notify_watchers`
    // when it runs; if the object has died by then, nothing is delivered. Any thread while
    // the object lives. Throws std::bad_alloc when memory runs out; what the handler throws
    // passes to the caller.
    void notify_watchers_async(ZubRunnableHandler* handler, const ZubWatcherEvent& event);
    // Links `watcher` (not chained anywhere) as the newest, reporting on `watchable`.
    void chain_watcher(ZubWatcherBase* watcher, ZubWatchable* watchable);
    // Unlinks `watcher` and clears its links and watchable; deliveries in progress whose next
    // watcher it was go on with the older ones. Nothing when it is not chained here.
    void unchain_watcher(ZubWatcherBase* watcher);

    // Number of chained watchers that have a receiver.
    int count_watchers() const;
    // Fills `watchers` with the chained watchers that have a receiver, newest first; the
    // buffer is replaced only when too small and the length becomes the count. Throws
    // ZubError 1024 when memory runs out.
    void get_watchers(FixedStorage<ZubWatcherBase*>& watchers) const;
    // Kills this object's watchers (`kill_watchable`), then takes the whole chain of `other`
    // (left without watchers), making `watchable` the object every taken watcher reports on.
    // Neither object may be delivering meanwhile.
    void take_watchers(ZubWatched& other, ZubWatchable* watchable);

    // The newest chained watcher (position watchers included), null when none.
    ZubWatcherBase* get_newest_watcher() const;

private:
    // Where a delivery stands; lives on the stack of the delivery.
    struct SDeliveryCursor
    {
        ZubWatcherBase* next;
        SDeliveryCursor* enclosing;
    };

    friend void zub_move_watchers(ZubWatched& source, ZubWatchable* target);

    // notify_watchers; false when the object was killed during the delivery.
    bool deliver(const ZubWatcherEvent& event);
    // Link changes; the caller holds the link lock.
    void chain_locked(ZubWatcherBase* watcher, ZubWatchable* watchable);
    void unchain_locked(ZubWatcherBase* watcher);

    ZubWatcherBase* m_newest = nullptr;
    SDeliveryCursor* m_cursors = nullptr;
};

// Implements the ZubWatchable operations of `Base` (ZubWatchable or a class derived from it)
// by forwarding them to its own ZubWatched; `Base`'s constructors are inherited. The outer
// object's destructor should still call `kill_watchable` while its members are there.
template <class Base>
class ZubWatchableForwarder : public Base
{
public:
    using Base::Base;

    void notify_watchers(const ZubWatcherEvent& event) override
    {
        m_watched.notify_watchers(event);
    }
    void notify_watchers_async(ZubRunnableHandler* handler, const ZubWatcherEvent& event) override
    {
        m_watched.notify_watchers_async(handler, event);
    }
    void kill_watchable() override { m_watched.kill_watchable(); }
    void chain_watcher(ZubWatcherBase* watcher, ZubWatchable* watchable) override
    {
        m_watched.chain_watcher(watcher, watchable);
    }
    void unchain_watcher(ZubWatcherBase* watcher) override { m_watched.unchain_watcher(watcher); }

    // The object's watchers.
    ZubWatched& watched() { return m_watched; }
    const ZubWatched& watched() const { return m_watched; }

protected:
    ZubWatched m_watched;
};

// Moves every watcher of `source` to `target` (null: they are only unchained): until the
// source has none, its newest watcher is unchained through its watchable (through the source
// itself when that does not remove it, so the loop always ends) and then chained to
// `target`. The moved watchers end up in reverse order; a `target` that forwards to `source`
// itself is allowed. Main thread; no receiver is called.
void zub_move_watchers(ZubWatched& source, ZubWatchable* target);
