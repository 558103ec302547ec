// ZPRequest: the living answer of a tree feeder to the question of an object's children;
// ZPRequestPtr, the reference its holders keep; wait_for_request_completion.
#pragma once

#include "Zub/zublib/core/CZUBList.h"
#include "Zub/zublib/core/ZubDescriptiveError.h"
#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/core/ZubWatched.h"
#include "pallwick/common/src/trees/IZPObjectEvents.h"
#include "pallwick/common/src/trees/ZPAtomicCounted.h"
#include "pallwick/common/src/trees/ZPObject.h"
#include "pallwick/common/src/trees/ZPWatchedPtr.h"

#include <cstdint>

class NQUserInterface;
class IZPRequestEvents;
class ZPFeeder;
class ZubDate;

// A request keeps working after the feeder's call returned (listing a folder, filtering,
// associating sides) and tells its watchers (ZPRequestEvent, IZPRequestEvents) each child
// added (1001) or removed (1002), a renewal of the whole content (1003), a changed
// dependency (1004) and completion (1005); 0 when it is destroyed. Events are synchronous,
// newest watcher first.
//
// Protocol: `is_completion_reached` never starts work; `reach_completion_state` starts or
// continues it and never waits; waiting is `wait_for_request_completion`. Completion has no
// state field here: a request is complete when `is_completion_reached` says so.
//
// Reference counted (ZubSmartPtr, ZPRequestPtr): the count operations are left to the
// variants, which keep them atomic. Everything else runs on the main thread.
class ZPRequest : public ZubWatchableForwarder<ZubWatchable>, public IZPObjectEvents
{
public:
    // Chains `feeder_link` on `feeder` and `object_link` on `object` (either may be null).
    ZPRequest(ZPFeeder* feeder, ZPObject* object);
    ZPRequest(const ZPRequest&) = delete;
    ZPRequest& operator=(const ZPRequest&) = delete;
    // Unchains both links, empties `objects`, then sends 0 to the request's own watchers and
    // unchains them.
    ~ZPRequest() override;

    // The results must not be older than `date`: a leaf request whose data are older gets
    // them again; composing requests pass the date on. A context may restrict the operation
    // (the comparison's side context).
    virtual void set_freshness_date(const ZubDate& date, NQUserInterface* user_interface,
                                    ZPObject* context) = 0;
    // True when nothing is left to do; never starts work. A failure of the request or of a
    // part of it is written into `error` (code 1000 or above, with its description);
    // otherwise `error` is left at 0 and empty. `error` may be null.
    virtual bool is_completion_reached(ZubDescriptiveError* error, ZPObject* context) = 0;
    // Starts or continues the work towards completion, yielding to and cancelled through
    // `user_interface` (may be null); never waits. 0 or a failure code.
    virtual ZubError reach_completion_state(NQUserInterface* user_interface,
                                            ZPObject* context) = 0;

    using IZPObjectEvents::object_property_changed;
    // An object that the request watches with itself as receiver changed: class 2 is
    // ignored; any other class is handed, with that object and a watcher on this request
    // without receiver, to the feeder's `rq_dependency_changed` while the feeder exists.
    // Nothing is sent to the request's own watchers.
    void object_property_changed(ZubWatcherBase* watcher, EFOPropertyClass property_class) override;

    // The integer argument is ignored. `release` answers true when it destroyed the request.
    virtual void add_ref(int n) = 0;
    virtual bool release(int n) = 0;
    virtual std::int32_t get_ref_count(int n) const = 0;

    // The feeder's `IZPRequestEvents` face, null once the feeder is gone.
    IZPRequestEvents* get_feeder_events() const;

    // Object pointers owned by the request, released at destruction; a variant may watch
    // them with the request itself as receiver (see `object_property_changed`).
    CZUBList<ZPObjectPtr> objects;
    // Chained on the feeder that created the request, without receiver or user data: reads
    // null once that feeder is destroyed.
    ZubWatcher<ZPFeeder> feeder_link;
    // Chained on the object whose children the request provides, likewise.
    ZubWatcher<ZPObject> object_link;
};

extern template class ZPAtomicCounted<ZPRequest>;

// The reference that holders of a request keep: the count and a watcher link whose
// receiver (an IZPRequestEvents) and user data the holder chooses.
using ZPRequestPtr = ZPWatchedPtr<ZPRequest>;

// Waits for `request` (may be null: nothing to wait for, 0) to complete. With `reach_first`,
// first calls its `reach_completion_state` (user interface, context) and returns that code
// when it is 1000 or above. Then waits through the user interface's `vrb_wait_until` with no
// time-out (-1), polling `is_completion_reached` (error, context) until it answers true.
// Returns 0 when completion was reached, 1004 (pending description cleared) when the wait
// was broken off. Without a user interface a request not yet complete cannot be waited for:
// 1003 "in wait_for_request_completion, waiting needs a user interface". `error` may be
// null. Main thread.
ZubError wait_for_request_completion(ZPRequest* request, ZubDescriptiveError* error,
                                     NQUserInterface* user_interface, ZPObject* context,
                                     bool reach_first);
