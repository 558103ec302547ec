// ZPTreeFeeder: the contract of every tree feeder (which objects may have children, the
// children known now and the request that reports the others), with its call context.
#pragma once

#include "Zub/zublib/core/CZUBList.h"
#include "Zub/zublib/core/ZubError.h"
#include "pallwick/common/src/trees/ZPFeeder.h"
#include "pallwick/common/src/trees/ZPRequest.h"
#include "pallwick/common/src/trees/ZPTreeObject.h"

class NQUserInterface;
class ZubDate;
struct STreeFeedingRule;

// The rule of a call selects what the feeder does; a feeder fails with 1003 for a rule id
// it does not know. Main thread.
class ZPTreeFeeder : public ZPFeeder
{
public:
    // The context of a feeder call. Nothing in it is owned.
    struct SFContext
    {
        // Receives the events of the requests made for the call (the object management,
        // through its IZPRequestEvents face); may be null.
        IZPRequestEvents* receiver = nullptr;
        // The feeding rule of the call; its rule id selects what the feeder does.
        const STreeFeedingRule* rule = nullptr;
        // How fresh the results must be (an unset date when nothing is asked).
        const ZubDate* freshness_date = nullptr;
        // May be null.
        NQUserInterface* user_interface = nullptr;
        // The caller's data; may be null.
        void* caller_data = nullptr;
    };

    // Whether `parent` may have children under the context's rule; true by default.
    virtual bool tf_may_have_children(const SFContext& context, const ZPTreeObjectPtr& parent);
    // Appends to `children` the children of `parent` known at once and may store in
    // `request` a request that will report the others. 0 or a failure code.
    virtual ZubError tf_get_children(const SFContext& context, const ZPTreeObjectPtr& parent,
                                     CZUBList<ZPTreeObjectPtr>& children,
                                     ZPRequestPtr& request) = 0;
    // Prepares a later `tf_get_children`; does nothing and answers 0 by default.
    virtual ZubError tf_prepare_to_get_children(const SFContext& context,
                                                const ZPTreeObjectPtr& parent);
    // Whether the children of `object` are to be fed by this feeder under the context's rule.
    virtual bool tf_is_parent_for_rule(const SFContext& context, const ZPTreeObjectPtr& object) = 0;
    // Lets the feeder finish requests whose work is done; true when it finished something.
    // Does nothing and answers false by default.
    virtual bool tf_poll_for_request_completions();
};
