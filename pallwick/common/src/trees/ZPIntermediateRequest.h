// ZPIntermediateRequest: the request composed of sub-requests, complete when they all are.
#pragma once

#include "Zub/zublib/core/CZUBList.h"
#include "Zub/zublib/core/ZubDate.h"
#include "pallwick/common/src/trees/ZPAtomicCounted.h"
#include "pallwick/common/src/trees/ZPRequest.h"

#include <cstdint>
#include <optional>

struct STreeFeedingRule;

// The base of the composing requests (the comparison of sides, the filter). Its feeder
// hears the events of every sub-request (see `add_sub_request`) and finds this request in
// the watcher's user data. Counted atomically (ZPAtomicCounted); the release of the last
// reference deletes it and with it releases its sub-requests and results. Main thread.
class ZPIntermediateRequest : public ZPAtomicCounted<ZPRequest>
{
public:
    // `freshness_date` null: the infinite past. `rule` (may be null) is not owned.
    ZPIntermediateRequest(ZPFeeder* feeder, ZPObject* object,
                          const ZubDate* freshness_date = nullptr,
                          const STreeFeedingRule* rule = nullptr);

    // Stores the date, then passes date, user interface and context to every non-empty
    // sub-request in list order, through a snapshot of the list taken first: a sub-request
    // added or removed during the calls neither receives the date nor stops the walk.
    void set_freshness_date(const ZubDate& date, NQUserInterface* user_interface,
                            ZPObject* context) override;
    // Asks the non-empty sub-requests in list order, each with a null context; the first
    // that answers false makes the answer false and the rest are not asked. `error` starts
    // at 0 and empty and receives the first failure (code 1000 or above) of the sub-requests
    // asked; without one, their first warning. True without sub-requests.
    bool is_completion_reached(ZubDescriptiveError* error, ZPObject* context) override;
    // Does nothing and answers 0; the variants override it.
    ZubError reach_completion_state(NQUserInterface* user_interface, ZPObject* context) override;

    // Appends an entry to `sub_requests` holding `sub_request` (may be null: an empty entry)
    // with a watcher whose user data is `user_data`, or this request when none is given, and
    // whose receiver is the IZPRequestEvents face of the feeder of `feeder_link` (none once
    // that feeder is gone). Returns the entry. Throws std::bad_alloc when memory runs out.
    ZPRequestPtr& add_sub_request(ZPRequest* sub_request,
                                  std::optional<std::intptr_t> user_data = std::nullopt);

    // The feeding rule under which the request was made (not owned; may be null).
    const STreeFeedingRule* rule;
    // The last date given to `set_freshness_date`; the infinite past at first.
    ZubDate freshness_date;
    // The sub-requests, in order; an entry may hold no request.
    CZUBList<ZPRequestPtr> sub_requests;
    // Object pointers owned by the request, released at destruction.
    CZUBList<ZPObjectPtr> results;
};
