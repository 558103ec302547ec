// ZubWatchable: the interface of every object that watchers can observe.
#pragma once

class ZubRunnableHandler;
class ZubWatcherBase;
class ZubWatcherEvent;

// An observable object. It usually keeps its watchers in a `ZubWatched` (as a base or a
// member) to which these operations forward. The object never owns its watchers and the
// watchers never own it: each side unlinks itself when it goes away, so every destructor of
// a watchable object calls `kill_watchable` before the parts its receivers might use are gone.
//
// Threads: watched objects and their watchers belong to the main thread; only
// `notify_watchers_async` may be called from other threads (the object must live meanwhile).
class ZubWatchable
{
public:
    // Delivers `event` now, on the calling thread, to every watcher chained at the start,
    // newest first. Exceptions thrown by receivers are swallowed.
    virtual void notify_watchers(const ZubWatcherEvent& event) = 0;
    // Delivers a copy of `event` later, through a runnable given to `handler` (not owned).
    // Nothing is delivered when the object dies before the runnable runs.
    virtual void notify_watchers_async(ZubRunnableHandler* handler,
                                       const ZubWatcherEvent& event) = 0;
    // Sends id 0 (being destroyed) to every watcher, then unchains them all.
    virtual void kill_watchable() = 0;
    // Links `watcher` (not chained elsewhere) as the newest watcher; `watchable` is the
    // object it reports on (the outer object, as the caller gives it).
    virtual void chain_watcher(ZubWatcherBase* watcher, ZubWatchable* watchable) = 0;
    // Unlinks `watcher`; nothing when it is not chained here.
    virtual void unchain_watcher(ZubWatcherBase* watcher) = 0;

protected:
    ZubWatchable() = default;
    ZubWatchable(const ZubWatchable&) = default;
    ZubWatchable& operator=(const ZubWatchable&) = default;
    // Not deleted through this interface.
    virtual ~ZubWatchable() = default;
};
