// Watchers: the receiver interface IZubWatcher and the watcher link ZubWatcherBase with its
// typed form ZubWatcher<T>. The chain they live in is ZubWatched.
#pragma once

#include "Zub/zublib/core/ZubWatchable.h"
#include "Zub/zublib/core/ZubWatcherEvent.h"

#include <cstdint>

class ZubWatched;
class ZubWatcherBase;

// Gets the events of the watchers that name it. Not owned by its watchers; a receiver must
// outlive (or detach) the watchers that name it.
class IZubWatcher
{
public:
    // One event for `watcher`. Base: id 0 calls `vw_destroyed`, other ids are ignored.
    // Exceptions thrown here are swallowed by the delivery.
    virtual void vw_process_event(ZubWatcherBase* watcher, const ZubWatcherEvent& event)
    {
        if (event.get_id() == ZubWatcherEvent::EIdDestroyed)
            vw_destroyed(watcher);
    }
    // The object watched through `watcher` is being destroyed (its members are still
    // there); the watcher is unchained right after. Base: nothing.
    virtual void vw_destroyed(ZubWatcherBase* watcher) { (void)watcher; }

protected:
    IZubWatcher() = default;
    IZubWatcher(const IZubWatcher&) = default;
    IZubWatcher& operator=(const IZubWatcher&) = default;
    // Not deleted through this interface.
    virtual ~IZubWatcher() = default;
};

// One link of a watched object's chain: the object reported on (null when not chained), the
// receiver (null for a watcher that only marks a position) and a tag free for the owner.
// The watcher does not own the object, nor the receiver; it unchains itself when destroyed.
//
// Threads: main thread, like the object it watches. Changes of the links are serialised by
// one process-wide lock so that a worker's `notify_watchers_async` and the release of a
// delivery runnable on any thread cannot corrupt a chain; receivers are never called under
// it. No operation fails.
class ZubWatcherBase
{
public:
    ZubWatcherBase() = default;
    explicit ZubWatcherBase(IZubWatcher* receiver) : m_receiver(receiver) {}
    // Copies tag and receiver; when `other` is chained, the copy is chained to the same
    // object as its newest watcher (both stay chained).
    ZubWatcherBase(const ZubWatcherBase& other);
    // The same after unchaining this watcher from its current object.
    ZubWatcherBase& operator=(const ZubWatcherBase& other);
    // Unchains from the current object, if any.
    ~ZubWatcherBase() { detach(); }

    // Unchains from the current object if chained, then chains to `watchable` (may be null)
    // through its `chain_watcher`, recording `watchable` as the object reported on.
    void set_watched_object(ZubWatchable* watchable);
    // Unchains from the current object through its `unchain_watcher`; nothing when not
    // chained (also after the object's `kill_watchable`).
    void detach();

    bool is_chained() const { return m_watchable != nullptr; }
    ZubWatchable* get_watchable() const { return m_watchable; }
    IZubWatcher* get_receiver() const { return m_receiver; }
    void set_receiver(IZubWatcher* receiver) { m_receiver = receiver; }
    intptr_t get_tag() const { return m_tag; }
    void set_tag(intptr_t tag) { m_tag = tag; }
    // Neighbours in the chain: the watcher chained after this one (null for the newest) and
    // the one chained before it (null for the oldest).
    ZubWatcherBase* get_newer() const { return m_newer; }
    ZubWatcherBase* get_older() const { return m_older; }

private:
    friend class ZubWatched;
    friend void zub_move_watchers(ZubWatched& source, ZubWatchable* target);

    intptr_t m_tag = 0;
    ZubWatchable* m_watchable = nullptr;
    IZubWatcher* m_receiver = nullptr;
    ZubWatcherBase* m_newer = nullptr;
    ZubWatcherBase* m_older = nullptr;
};

// A watcher of objects of class T (a ZubWatchable). Same rules as ZubWatcherBase.
template <class T>
class ZubWatcher : public ZubWatcherBase
{
public:
    ZubWatcher() = default;
    explicit ZubWatcher(IZubWatcher* receiver) : ZubWatcherBase(receiver) {}
    ZubWatcher(IZubWatcher* receiver, T* object) : ZubWatcherBase(receiver)
    {
        set_watched_object(object);
    }
    ZubWatcher(const ZubWatcher&) = default;
    ZubWatcher& operator=(const ZubWatcher&) = default;

    // The watched object, or null when not chained.
    T* get_watched_object() const { return static_cast<T*>(get_watchable()); }
    // As ZubWatcherBase::set_watched_object.
    void set_watched_object(T* object) { ZubWatcherBase::set_watched_object(object); }
};
