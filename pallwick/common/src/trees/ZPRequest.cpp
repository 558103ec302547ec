// The request base: links, dependency changes and the wait for completion.
#include "pallwick/common/src/trees/ZPRequest.h"

#include "pallwick/common/src/services/NQUserInterface.h"
#include "pallwick/common/src/trees/ZPFeeder.h"

// Holds what requests have in common: weak links to feeder and object, the forwarding of object
// changes to the feeder, and the blocking wait. The wait polls `is_completion_reached` through a
// callback run by the user interface, so a request needs no completion signal of its own to be
// waited for.
template class ZPAtomicCounted<ZPRequest>;

ZPRequest::ZPRequest(ZPFeeder* feeder, ZPObject* object)
{
    feeder_link.set_watched_object(feeder);
    object_link.set_watched_object(object);
}

ZPRequest::~ZPRequest()
{
    feeder_link.detach();
    object_link.detach();
    objects.Empty();
    // The variant's part is already destroyed here, so a watcher told now must not call the
    // request's virtual methods.
    kill_watchable();
}

IZPRequestEvents* ZPRequest::get_feeder_events() const
{
    ZPFeeder* feeder = feeder_link.get_watched_object();
    return feeder ? static_cast<IZPRequestEvents*>(feeder) : nullptr;
}

void ZPRequest::object_property_changed(ZubWatcherBase* watcher, EFOPropertyClass property_class)
{
    if (property_class == fopc_object_changed)
        return;
    // Holds a reference for the length of the feeder's call; null when there is no watcher or the
    // watched thing is no `ZPObject`.
    ZPObjectPtr changed(watcher ? dynamic_cast<ZPObject*>(watcher->get_watchable()) : nullptr);
    // Lives only for this call, so the feeder must not keep its address.
    ZubWatcher<ZPRequest> self(nullptr, this);
    if (IZPRequestEvents* feeder = get_feeder_events())
        feeder->rq_dependency_changed(&self, changed);
}

namespace
{
struct SCompletionPoll
{
    ZPRequest* request;
    ZubDescriptiveError* error;
    ZPObject* context;
};

bool completion_reached(void* data)
{
    auto* poll = static_cast<SCompletionPoll*>(data);
    return poll->request->is_completion_reached(poll->error, poll->context);
}
} // namespace

ZubError wait_for_request_completion(ZPRequest* request, ZubDescriptiveError* error,
                                     NQUserInterface* user_interface, ZPObject* context,
                                     bool reach_first)
{
    if (!request)
        return 0;
    if (reach_first)
    {
        const ZubError reached = request->reach_completion_state(user_interface, context);
        if (reached.is_failure())
            return reached;
    }
    ZubDescriptiveError scratch;
    // Can stay on the stack because the wait returns before this function does.
    SCompletionPoll poll{request, error ? error : &scratch, context};
    if (!user_interface)
    {
        // One poll is still made, so a request already complete succeeds without a user interface.
        if (completion_reached(&poll))
            return 0;
        return ZubError(1003, "in wait_for_request_completion, waiting needs a user interface");
    }
    ZubRunnableBreaker* breaker = user_interface;
    if (breaker->vrb_wait_until(&completion_reached, &poll, -1))
        return 0;
    ZubError::clear_thread_description();
    return 1004;
}
