// Timed events on one toolkit timer: events by identifier, and the same events ordered by
// activation; the timer is armed for the first one. Main thread only (the timer notifies on
// the thread that runs the event loop).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <unordered_map>

class ZubTimeEventSource;

// Receives an event when it is due.
class ZubTimeEventHandler
{
public:
    virtual ~ZubTimeEventHandler() = default;
    virtual void time_event(ZubTimeEventSource& source, std::int32_t identifier) = 0;
};

class ZubTimeEventSource
{
public:
    using Clock = std::function<std::int64_t()>;

    // `now`: milliseconds of one monotonic clock, used both to set and to compare activations
    // (the steady clock when empty).
    explicit ZubTimeEventSource(Clock now = Clock());
    ~ZubTimeEventSource();
    ZubTimeEventSource(const ZubTimeEventSource&) = delete;
    ZubTimeEventSource& operator=(const ZubTimeEventSource&) = delete;

    // A new event due after `delay` ms (added as a signed 32-bit number, so 2^31 ms and more
    // are due at once), repeating every `delay` ms (unsigned) unless `once`. Identifiers count
    // up from 1 and are never reused.
    std::int32_t add_event(std::uint32_t delay, ZubTimeEventHandler* handler, bool once);
    // Removes the event when present.
    void remove_event(std::int32_t identifier);
    // Stops the timer when no event is left, else arms it for the first activation (1 ms
    // when that is not in the future).
    void rearm();
    // The timer's notification: "now" is read once and each event due by then runs at most
    // once; a repeating event moves on by its period and, when still due, waits for the next
    // notification. Handlers may add and remove events; exceptions they let out are dropped.
    void run_due_events();

    bool has_event(std::int32_t identifier) const { return m_events.count(identifier) != 0; }
    std::size_t count() const { return m_events.size(); }
    // The interval the timer was last started with, -1 when it is stopped.
    int armed_interval() const { return m_armed; }
    std::int64_t now() const { return m_now(); }

    static std::int64_t steady_milliseconds();

private:
    struct SEventSource
    {
        std::int64_t activation = 0;
        std::int32_t identifier = 0;
        bool once = true;
        std::uint32_t period = 0;
        ZubTimeEventHandler* handler = nullptr;
        // Tells apart events due in the same millisecond.
        std::uint64_t key = 0;

        struct OrderPtrByActivation
        {
            bool operator()(const SEventSource* a, const SEventSource* b) const
            {
                return a->activation != b->activation ? a->activation < b->activation : a->key < b->key;
            }
        };
    };
    class STimer;

    std::unordered_map<std::int32_t, std::unique_ptr<SEventSource>> m_events;
    std::set<SEventSource*, SEventSource::OrderPtrByActivation> m_order;
    std::int32_t m_next_identifier = 1;
    std::uint64_t m_next_key = 0;
    std::unique_ptr<STimer> m_timer;
    Clock m_now;
    int m_armed = -1;
    bool m_notifying = false;
};
