// ZubWatcherEvent: what a watched object tells its watchers; ZubRunnableEvent, the
// event of a runnable whose running conditions changed.
#pragma once

#include <cstdint>

// An event delivered to watchers. The id says what happened: 0 the watched object is being
// destroyed (sent by `kill_watchable`), 50 a runnable's running conditions changed; other
// ids belong to the subsystems that define their events. Events are passed by reference
// and copied with `clone` when they are delivered later.
class ZubWatcherEvent
{
public:
    // Ids defined by the foundation library.
    enum : int32_t
    {
        EIdDestroyed = 0,
        EIdRunningConditionsChanged = 50
    };

    explicit ZubWatcherEvent(int32_t id = EIdDestroyed) : m_id(id) {}
    virtual ~ZubWatcherEvent() = default;

    // A new event of the same class and content, owned by the caller. This base copies the
    // id; classes with further fields override it. Throws std::bad_alloc when memory runs out.
    virtual ZubWatcherEvent* clone() const { return new ZubWatcherEvent(*this); }

    int32_t get_id() const { return m_id; }

protected:
    ZubWatcherEvent(const ZubWatcherEvent&) = default;
    ZubWatcherEvent& operator=(const ZubWatcherEvent&) = default;

private:
    int32_t m_id;
};

// Id 50: the running conditions of the watched runnable changed. No further fields. Its clone
// is again a ZubRunnableEvent, so a deferred delivery reaches `IZubRunnableWatcher` with the
// class it expects.
class ZubRunnableEvent : public ZubWatcherEvent
{
public:
    ZubRunnableEvent() : ZubWatcherEvent(EIdRunningConditionsChanged) {}

    ZubWatcherEvent* clone() const override { return new ZubRunnableEvent(*this); }

protected:
    ZubRunnableEvent(const ZubRunnableEvent&) = default;
};
