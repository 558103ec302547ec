// In-test doubles of the trees tests: tree objects, requests whose completion and failure
// the test sets, a recording receiver of request events, a feeder built on it, and a
// breaker that counts its polls.
#pragma once

#include "Zub/zublib/core/ZubDate.h"
#include "Zub/zublib/core/ZubDescriptiveError.h"
#include "pallwick/common/src/services/NQNoUserInterface.h"
#include "pallwick/common/src/trees/IZPRequestEvents.h"
#include "pallwick/common/src/trees/ZPAtomicCounted.h"
#include "pallwick/common/src/trees/ZPGuiTemplatedObjectManagement.h"
#include "pallwick/common/src/trees/ZPRequest.h"
#include "pallwick/common/src/trees/ZPRequestEvent.h"
#include "pallwick/common/src/trees/ZPTreeFeeder.h"
#include "pallwick/common/src/trees/ZPTreeObject.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace trees_test
{
// A tree object with a name; sets *destroyed (when given) at its destruction.
class TestObject : public ZPTreeObject
{
public:
    explicit TestObject(std::string name = "", bool* destroyed = nullptr)
        : name(std::move(name)), m_destroyed(destroyed)
    {
    }
    ~TestObject() override
    {
        if (m_destroyed)
            *m_destroyed = true;
    }

    void set_freshness_date(const ZubDate&, NQUserInterface*, ZPObject*) override {}
    bool is_structure_node() const override { return false; }

    std::string name;

private:
    bool* m_destroyed;
};

// A request whose answers the test sets: `is_completion_reached` answers `complete` (or true
// from its `complete_after`-th question on) with `failure`; `reach_completion_state` answers
// `reach_code`. Every call is counted; `freshness` records the dates' calls and runs
// `on_freshness` (may change the caller's lists). Sets *destroyed at its destruction.
class TestRequest : public ZPAtomicCounted<ZPRequest>
{
public:
    explicit TestRequest(ZPFeeder* feeder = nullptr, ZPObject* object = nullptr,
                         bool* destroyed = nullptr)
        : ZPAtomicCounted<ZPRequest>(feeder, object), m_destroyed(destroyed)
    {
    }
    ~TestRequest() override
    {
        if (m_destroyed)
            *m_destroyed = true;
    }

    struct SFreshness
    {
        double date;
        NQUserInterface* user_interface;
        ZPObject* context;
    };

    void set_freshness_date(const ZubDate& date, NQUserInterface* user_interface,
                            ZPObject* context) override
    {
        freshness.push_back({date.to_double(), user_interface, context});
        if (on_freshness)
            on_freshness();
    }
    bool is_completion_reached(ZubDescriptiveError* error, ZPObject* context) override
    {
        ++completion_queries;
        contexts.push_back(context);
        if (error)
            *error = failure;
        return complete || (complete_after > 0 && completion_queries >= complete_after);
    }
    ZubError reach_completion_state(NQUserInterface*, ZPObject*) override
    {
        ++reach_calls;
        return reach_code;
    }

    bool complete = false;
    int complete_after = 0;
    ZubDescriptiveError failure;
    int reach_code = 0;
    int completion_queries = 0;
    int reach_calls = 0;
    std::vector<ZPObject*> contexts;
    std::vector<SFreshness> freshness;
    std::function<void()> on_freshness;

private:
    bool* m_destroyed;
};

// One call a receiver heard.
struct SHeard
{
    explicit SHeard(std::string name) : call(std::move(name)) {}

    std::string call; // destroyed, property, added, removed, renewed, dependency, completed
    std::intptr_t user_data = 0;
    ZubWatchable* watched = nullptr; // what the watcher watched during the call
    ZPObject* object = nullptr;      // the event's object
    std::vector<ZPObject*> objects;  // the renewal's content
    int property_class = -1;
};

// Records what an IZPRequestEvents receiver hears, over any class derived from it.
template <class Base>
class Recording : public Base
{
public:
    using Base::Base;
    std::vector<SHeard> heard;
    // Called after each recorded call (the receiver may then act on what it heard).
    std::function<void(const SHeard&)> on_heard;

    // The calls alone, in order.
    std::vector<std::string> calls() const
    {
        std::vector<std::string> names;
        for (const SHeard& h : heard)
            names.push_back(h.call);
        return names;
    }

    void vw_destroyed(ZubWatcherBase* watcher) override { note(watcher, SHeard("destroyed")); }
    using Base::object_property_changed;
    void object_property_changed(ZubWatcherBase* watcher, EFOPropertyClass property_class) override
    {
        SHeard h("property");
        h.property_class = property_class;
        note(watcher, h);
    }
    void rq_object_increment(ZubWatcherBase* watcher, const ZPObjectPtr& object,
                             bool added) override
    {
        SHeard h(added ? "added" : "removed");
        h.object = object.pointer();
        note(watcher, h);
    }
    void rq_dependency_changed(ZubWatcherBase* watcher, const ZPObjectPtr& object) override
    {
        SHeard h("dependency");
        h.object = object.pointer();
        note(watcher, h);
    }
    void rq_renewed(ZubWatcherBase* watcher, const CZUBList<ZPObjectPtr>& objects) override
    {
        SHeard h("renewed");
        for (auto it = objects.Begin(); it != objects.End(); ++it)
            h.objects.push_back(it->pointer());
        note(watcher, h);
    }
    void rq_completion_reached(ZubWatcherBase* watcher) override { note(watcher, SHeard("completed")); }

private:
    void note(ZubWatcherBase* watcher, SHeard h)
    {
        if (watcher)
        {
            h.user_data = watcher->get_tag();
            h.watched = watcher->get_watchable();
        }
        heard.push_back(h);
        if (on_heard)
            on_heard(heard.back());
    }
};

// A plain receiver of request events (IZPRequestEvents has protected constructors).
class RequestEventsBase : public IZPRequestEvents
{
};
using Recorder = Recording<RequestEventsBase>;

// A feeder that feeds nothing and records what its requests tell it.
class TestFeederBase : public ZPTreeFeeder
{
public:
    ZubError tf_get_children(const SFContext&, const ZPTreeObjectPtr&, CZUBList<ZPTreeObjectPtr>&,
                             ZPRequestPtr&) override
    {
        return 0;
    }
    bool tf_is_parent_for_rule(const SFContext&, const ZPTreeObjectPtr&) override { return false; }
};
using TestFeeder = Recording<TestFeederBase>;

// An object management with nothing but its identity.
class TestManagement : public ZPGuiTemplatedObjectManagement
{
};

// A silent user interface whose wait polls the condition without sleeping: it counts the
// waits and the polls, records the time-out it was given, and breaks a wait off when
// `refuse` is set or after `max_polls` polls.
class CountingBreaker : public NQNoUserInterface
{
public:
    bool vrb_wait_until(bool (*predicate)(void* data), void* data, std::int32_t limit) override
    {
        ++waits;
        time_out = limit;
        if (refuse)
            return false;
        while (polls < max_polls)
        {
            ++polls;
            if (predicate(data))
                return true;
        }
        return false;
    }

    bool refuse = false;
    int max_polls = 100;
    int waits = 0;
    int polls = 0;
    std::int32_t time_out = 0;
};

// The id of an object for the watcher tags and user data the tests compare.
inline std::intptr_t tag_of(const void* object)
{
    return reinterpret_cast<std::intptr_t>(object);
}
} // namespace trees_test
