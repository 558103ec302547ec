// Zub::IOnDemandStreamRestartStates: a provider of restart states: asked for a
// position, it names a position at or before it from which a stream reader
// can restart, with the state to restart with.
//
// Ownership: reference counted (the ZubSmartPtr protocol, count index ignored),
// held through ZubSmartPtr<Zub::IOnDemandStreamRestartStates>; implementations
// start at count 0. Positions are unsigned 64-bit units of the stream.
#pragma once

#include "Zub/zublib/core/ISyncPointsSink.h"
#include "Zub/zublib/core/StreamRestartableAlgorithm.h"

#include <cstdint>

namespace Zub
{

class IOnDemandStreamRestartStates : public ISyncPointsSink
{
public:
    virtual void add_ref(int n) = 0;
    // True when this release destroyed the object.
    virtual bool release(int n) = 0;
    virtual int get_ref_count(int n) const = 0;

    // Fills sync_position and state with the restart point to use for
    // position in stream file_index; last is the reader's previous result
    // (may be null). Default: position 0 and a cleared state.
    virtual void query_sync_point(uint32_t file_index, uint64_t position, uint64_t& sync_position,
                                  StreamRestartableAlgorithm::SRestartState& state,
                                  const StreamRestartableAlgorithm::LastResult* last)
    {
        (void)file_index;
        (void)position;
        (void)last;
        sync_position = 0;
        state.clear();
    }
};

} // namespace Zub
