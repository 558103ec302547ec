// ZPGuiTemplatedObjectManagement::Visitor: walks a managed tree a bounded number of nodes
// per call, feeding the nodes it passes and pausing while a node's request still lists.
#pragma once

#include "Zub/zublib/core/ZubWatcher.h"
#include "pallwick/common/src/trees/ZPGuiTemplatedObjectManagement.h"
#include "pallwick/common/src/trees/ZPRequest.h"

// Holds an update hold on its manager from construction until `stop` (or destruction), so
// that removals wait and the walk's iterators stay valid. Never blocks: meeting a request
// still listing, it links itself to the request and returns; its owner calls `run` again
// on a later idle step. Main thread only.
class ZPGuiTemplatedObjectManagement::Visitor : public IZPRequestEvents
{
public:
    // The most nodes one `run` processes.
    static constexpr int max_nodes_per_run = 501;

    // Walks the subtree of `start` (the whole tree for the null iterator), parents first,
    // feeding in mode 1. A null manager makes a visitor that never walks.
    Visitor(ZPGuiTemplatedObjectManagement* manager, const ItemIterator& start);
    ~Visitor() override;
    Visitor(const Visitor&) = delete;
    Visitor& operator=(const Visitor&) = delete;

    // Advances the walk; `more` tells whether it goes on. 1122 (nothing written to `more`)
    // when stopped or waiting for a request; feeding and stepping failures are returned with
    // the position and the hold kept.
    ZubError run(NQUserInterface* user_interface, bool& more);
    // Ends the walk: releases the hold and the link to an awaited request.
    void stop();
    bool is_finished() const { return walk.current.IsEnd(); }
    bool is_waiting() const { return request_link.is_chained(); }
    // The owner sets the walk's filter here before running.
    SVisitState& get_walk() { return walk; }

    void rq_completion_reached(ZubWatcherBase* watcher) override;

private:
    bool holding = false;
    ZPGuiTemplatedObjectManagement* hold_owner = nullptr;
    ZPGuiTemplatedObjectManagement* manager = nullptr;
    ItemIterator origin;
    SVisitState walk;
    ZubWatcher<ZPRequest> request_link;
};
