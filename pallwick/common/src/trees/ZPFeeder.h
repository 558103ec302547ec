// ZPFeeder: the watchable base of feeders, which hear the events of the requests they made.
#pragma once

#include "Zub/zublib/core/ZubWatched.h"
#include "pallwick/common/src/trees/IZPRequestEvents.h"

// A watchable object (requests keep a link on their feeder to learn whether it still
// exists) with an IZPRequestEvents face through which it receives the events of its
// requests' sub-requests and the dependency changes its requests report. Its destruction
// sends 0 to its watchers and unchains them; it releases nothing of its own. Not copyable.
// Main thread.
class ZPFeeder : public ZubWatchableForwarder<ZubWatchable>, public IZPRequestEvents
{
public:
    ZPFeeder() = default;
    ZPFeeder(const ZPFeeder&) = delete;
    ZPFeeder& operator=(const ZPFeeder&) = delete;
    ~ZPFeeder() override;
};
