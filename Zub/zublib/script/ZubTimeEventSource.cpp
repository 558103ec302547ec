/*
 * Runs timed callbacks from a single wxTimer. A map owns the event records by identifier, while a
 * set of raw pointers orders the same records by activation, so both must change together. Adding
 * or removing an event restarts the timer only when the first in order is affected. A tick goes
 * through `STimer` to `run_due_events`, which lists the due identifiers and looks each one up
 * again before calling its handler. While it runs, `m_notifying` holds back rearming, and one
 * `rearm` at the end covers all changes.
 */
#include "Zub/zublib/script/ZubTimeEventSource.h"

#include <chrono>
#include <limits>
#include <vector>

#include <wx/timer.h>

class ZubTimeEventSource::STimer : public wxTimer
{
public:
    explicit STimer(ZubTimeEventSource& source) : m_source(source) {}
    void Notify() override { m_source.run_due_events(); }

private:
    ZubTimeEventSource& m_source;
};

std::int64_t ZubTimeEventSource::steady_milliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

ZubTimeEventSource::ZubTimeEventSource(Clock now)
    : m_timer(std::make_unique<STimer>(*this)), m_now(now ? std::move(now) : Clock(&steady_milliseconds))
{
    m_events.reserve(80);
}

ZubTimeEventSource::~ZubTimeEventSource()
{
    m_timer->Stop();
}

std::int32_t ZubTimeEventSource::add_event(std::uint32_t delay, ZubTimeEventHandler* handler, bool once)
{
    auto record = std::make_unique<SEventSource>();
    record->identifier = m_next_identifier++;
    record->activation = m_now() + std::int64_t(std::int32_t(delay));
    record->once = once;
    record->period = delay;
    record->handler = handler;
    // The key is unique, so events of the same millisecond run in the order they were added.
    // Without it the set would take them for duplicates and drop one.
    record->key = m_next_key++;
    SEventSource* event = record.get();
    const std::int32_t identifier = event->identifier;
    m_events.emplace(identifier, std::move(record));
    m_order.insert(event);
    if (*m_order.begin() == event && !m_notifying)
        rearm();
    return identifier;
}

void ZubTimeEventSource::remove_event(std::int32_t identifier)
{
    const auto found = m_events.find(identifier);
    if (found == m_events.end())
        return;
    SEventSource* event = found->second.get();
    // This is read before the erasures, which change the front of the set. The set entry must go
    // before the map entry, as erasing the latter frees the record that the set's comparison
    // reads.
    const bool first = *m_order.begin() == event;
    m_order.erase(event);
    m_events.erase(found);
    // A notification rearms once at its end.
    if (first && !m_notifying)
        rearm();
}

void ZubTimeEventSource::rearm()
{
    if (m_order.empty())
    {
        m_timer->Stop();
        m_armed = -1;
        return;
    }
    const std::int64_t ahead = (*m_order.begin())->activation - m_now();
    // The wait is kept within 1 and the largest int. An event further ahead gets an early tick
    // that finds nothing due and arms the timer again.
    const int interval = ahead <= 0 ? 1 : ahead > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                                                                                    : int(ahead);
    m_armed = interval;
    m_timer->Start(interval, wxTIMER_CONTINUOUS);
}

void ZubTimeEventSource::run_due_events()
{
    const std::int64_t now = m_now();
    m_notifying = true;
    // The events due now, taken before any runs: each at most once in this notification.
    std::vector<std::int32_t> due;
    for (SEventSource* event : m_order)
    {
        if (event->activation > now)
            break;
        due.push_back(event->identifier);
    }
    for (const std::int32_t identifier : due)
    {
        const auto found = m_events.find(identifier);
        if (found == m_events.end())
            continue; // removed by an earlier handler
        SEventSource* event = found->second.get();
        // The handler is copied out because `remove_event` destroys the record of a one-time event
        // before the call.
        ZubTimeEventHandler* handler = event->handler;
        if (event->once)
            remove_event(identifier);
        else
        {
            // The activation is the set's sort key, so the record is taken out before it changes
            // and put back after. This happens before the call, so a handler may remove its own
            // event.
            m_order.erase(event);
            event->activation += std::int64_t(event->period);
            m_order.insert(event);
        }
        try
        {
            if (handler != nullptr)
                handler->time_event(*this, identifier);
        }
        catch (...)
        {
        }
    }
    m_notifying = false;
    rearm();
}
