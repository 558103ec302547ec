// The incremental walk over a managed tree.
#include "pallwick/common/src/trees/ZPGuiTemplatedObjectManagementVisitor.h"

namespace
{
// Keeps one slow tree walk going across many short calls. The constructor takes the manager's
// update hold and steps onto the first node, `run` feeds nodes until it meets unfinished work or
// its budget, and `stop` gives the hold back. `walk.current` is the shared position: whenever
// `run` leaves early it stays put, so the next call takes up the same node again. An awaited
// request only unlinks itself on completion, and the walk resumes when `run` is called.
constexpr int stopped_or_waiting = 1122;

ZubDescStr visitor_message(int code)
{
    return code == stopped_or_waiting ? ZubDescStr("visitor is stopped or waiting for a request")
                                      : ZubDescStr();
}

// Registers the text of 1122 once per process.
void register_visitor_message()
{
    static const bool registered = [] {
        ZubError::register_range({stopped_or_waiting, 1}, visitor_message, nullptr, nullptr);
        return true;
    }();
    (void)registered;
}
} // namespace

ZPGuiTemplatedObjectManagement::Visitor::Visitor(ZPGuiTemplatedObjectManagement* manager,
                                                 const ItemIterator& start)
    : request_link(this)
{
    if (manager)
    {
        // The hold must be in place before the step below produces the first iterator.
        manager->hold_updates(false);
        holding = true;
        hold_owner = manager;
    }
    this->manager = manager;
    origin = start;
    walk.manager = manager;
    walk.parents_first = true;
    walk.include_start = true;
    walk.feed_mode = 1;
    walk.start = origin;
    walk.limit = origin;
    // Stand on the first node at once.
    if (manager)
        walk.step(walk.current, nullptr);
}

ZPGuiTemplatedObjectManagement::Visitor::~Visitor()
{
    stop();
}

ZubError ZPGuiTemplatedObjectManagement::Visitor::run(NQUserInterface* user_interface, bool& more)
{
    // `stop` nulls `manager`, so a walk that has run to its end also answers 1122 from then on.
    if (!manager || request_link.is_chained())
    {
        register_visitor_message();
        ZubError::clear_thread_description();
        return ZubError(stopped_or_waiting);
    }
    for (int pass = 0; !walk.current.IsEnd(); ++pass)
    {
        const ItemIterator node = walk.current;
        manager->update_visibility(node, true, true);
        const bool shown = node->shown != 0;
        const bool accepted = !walk.filter || walk.filter(node, walk.filter_data);
        ZubDescriptiveError listing_error;
        bool fed = false;
        if (shown && accepted)
        {
            const ZubError code = manager->feed_node(node, 1, user_interface, listing_error,
                                                     nullptr, &fed);
            // Codes below 1000 are not failures, so the walk carries on past them.
            if (code.code() >= 1000)
                return code;
        }
        if (node->request && shown)
        {
            ZPRequest* request = node->request.pointer();
            if (!request->is_completion_reached(&listing_error, nullptr))
            {
                // The link makes the next `run` answer 1122 until `rq_completion_reached` detaches
                // it.
                request_link.set_watched_object(request);
                break;
            }
            // Leave fresh children to the views before descending into them.
            if (fed && listing_error.code() < 1000)
                break;
        }
        // Leaving before the step means that pass 500 keeps its node: a full run advances 500
        // nodes, and the next one begins with the 501st again.
        if (pass == max_nodes_per_run - 1)
            break;
        const ZubError code = walk.step(walk.current, user_interface);
        if (code.code() >= 1000)
            return code;
    }
    // Must be read before `stop`, which resets `walk`.
    more = !walk.current.IsEnd();
    if (!more)
        stop();
    return 0;
}

void ZPGuiTemplatedObjectManagement::Visitor::stop()
{
    walk = SVisitState();
    walk.parents_first = false;
    walk.feed_mode = 0;
    if (holding)
    {
        // Cleared before the call, so that a second `stop`, such as the destructor's, cannot
        // release the hold twice.
        holding = false;
        hold_owner->hold_updates(true);
    }
    manager = nullptr;
    request_link.detach();
}

void ZPGuiTemplatedObjectManagement::Visitor::rq_completion_reached(ZubWatcherBase* watcher)
{
    if (watcher == &request_link)
        request_link.detach();
}
