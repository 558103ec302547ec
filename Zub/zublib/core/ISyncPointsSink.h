// Zub::ISyncPointsSink: told of synchronisation points (positions where a
// stream reader could later resume, with the state needed there) while a
// stream is read. Positions are unsigned 64-bit units of the stream read; the
// file index names the stream among those of its owner. Called on the reading
// thread; implementations say their own thread rules.
#pragma once

#include "Zub/zublib/core/StreamRestartableAlgorithm.h"

#include <cstdint>

namespace Zub
{

class ISyncPointsSink
{
public:
    virtual ~ISyncPointsSink() = default;

    // The first position at which the next point is wanted. Default: all
    // ones (none wanted).
    virtual uint64_t min_next_sync_point_position(uint32_t file_index, uint64_t position) const
    {
        (void)file_index;
        (void)position;
        return ~uint64_t(0);
    }
    // A point was reached at position with that state. Default: ignored.
    virtual void found_sync_point(uint32_t file_index, uint64_t position,
                                  const StreamRestartableAlgorithm::SRestartState& state)
    {
        (void)file_index;
        (void)position;
        (void)state;
    }
};

} // namespace Zub
