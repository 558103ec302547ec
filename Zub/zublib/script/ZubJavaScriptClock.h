// `System.Clock`: setTimeout, setInterval, clearTimeout and clearInterval of one scripting
// environment, on its own time-event source. Timer code (a function, or a text evaluated as
// "timeout script" / "interval timer script") runs on the environment's stack when due; a
// failure is logged through the environment's user interface, never thrown into the caller.
// Main thread only.
#pragma once

#include "Zub/zublib/script/ZubInterpreterModule.h"
#include "Zub/zublib/script/ZubScriptableObject.h"
#include "Zub/zublib/script/ZubTimeEventSource.h"
#include "Zub/zublib/script/ZubVariant.h"

#include <vector>

struct SZubJavaScriptEnvironment;
class ZubInterpretObject;

class ZubJavaScriptClock : public ZubPrototypedScriptableObject, public ZubTimeEventHandler
{
    wxDECLARE_DYNAMIC_CLASS(ZubJavaScriptClock);

public:
    enum EKind : std::int32_t
    {
        kind_interval = 0,
        kind_timeout = 1
    };
    struct STimerDescription
    {
        std::int32_t identifier = 0;
        std::int32_t kind = kind_timeout;
        ZubVariant code;
    };

    explicit ZubJavaScriptClock(ZubTimeEventSource::Clock now = ZubTimeEventSource::Clock());
    ~ZubJavaScriptClock() override;

    // The environment whose stack runs the code; the clock stops when the environment ends.
    void attach(SZubJavaScriptEnvironment& environment);
    // Drops every timer and stops the toolkit timer.
    void stop();

    // The class "System.Clock" with its four functions (empty parent).
    static const ZubInterpreter::SClassDesc& class_description();
    // Registers the class, makes a clock on the environment's heap attached to it and
    // defines it as `owner`'s member "Clock" (not enumerable, not deletable, read-only); the
    // first failing step's code. `made`, when given, receives the clock.
    static RuntimeError install(SZubJavaScriptEnvironment& environment, ZubInterpretObject* owner,
                                ZubTimeEventSource::Clock now = ZubTimeEventSource::Clock(),
                                ZubJavaScriptClock** made = nullptr);

    // Adds a timer of `kind`; the identifier. `code` is callable or a text.
    std::int32_t add_timer(std::int32_t kind, const ZubVariant& code, std::uint32_t delay);
    // Cancels the timer of that identifier and kind, if any.
    void clear_timer(std::int32_t kind, std::int32_t identifier);

    ZubTimeEventSource& source() { return m_source; }
    const std::vector<STimerDescription>& timers() const { return m_timers; }

    ZubDescStr get_class() const override;
    bool is_bearing_information() override { return false; }
    RuntimeError fill_local_members_map(ZubInterpretStack& stack, CombStorage<SZubSOI>& list,
                                        bool all) override;
    RuntimeError get_local_state(const SZubSOI& id, ZubInterpretStack& stack,
                                 ZubVariant& value) override;
    bool has_local_property(const SZubSOI& id, ZubInterpretStack& stack, bool& enumerable,
                            bool& writable) override;
    // The prototype and every timer's code that holds an object.
    void gc_mark_used(ZubInterpretHeap& heap) const override;

    void time_event(ZubTimeEventSource& source, std::int32_t identifier) override;

private:
    ZubTimeEventSource m_source;
    SZubJavaScriptEnvironment* m_environment = nullptr;
    std::vector<STimerDescription> m_timers;
};
