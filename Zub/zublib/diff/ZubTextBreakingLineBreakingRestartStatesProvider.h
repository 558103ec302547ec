// ZubTextBreaking::LineBreakingRestartStatesProvider: the restart states of a
// line breaker over one text. Line breaking can restart at any position except
// between a CR and the character after it, so no state is recorded: a query
// only looks at the character before the position.
//
// Positions are unsigned 64-bit code units of the text. Ownership: reference
// counted (count index ignored), held through
// ZubSmartPtr<Zub::IOnDemandStreamRestartStates>; starts at count 0; holds a
// reference to its text. Threads: one thread at a time (queries read the text
// through a private iteration context); only the count is atomic.
#pragma once

#include "Zub/zublib/core/IOnDemandStreamRestartStates.h"
#include "Zub/zublib/core/ZubSmartPtr.h"
#include "Zub/zublib/text/ZubTextEnumerator.h"

#include <atomic>
#include <cstdint>

namespace ZubTextBreaking
{

class LineBreakingRestartStatesProvider : public Zub::IOnDemandStreamRestartStates
{
public:
    explicit LineBreakingRestartStatesProvider(const ZubSmartPtr<ZubTextEnumerator>& text);
    ~LineBreakingRestartStatesProvider() override = default;

    void add_ref(int n) override;
    bool release(int n) override;
    int get_ref_count(int n) const override;

    // sync_position = position - 1 when the character before position is a
    // CR, else position (0 at 0, and past the text's end the position
    // itself); the state is cleared. file_index and last are not used.
    void query_sync_point(uint32_t file_index, uint64_t position, uint64_t& sync_position,
                          Zub::StreamRestartableAlgorithm::SRestartState& state,
                          const Zub::StreamRestartableAlgorithm::LastResult* last) override;

private:
    std::atomic<int32_t> m_ref_count{0};
    ZubSmartPtr<ZubTextEnumerator> m_text;
};

} // namespace ZubTextBreaking
