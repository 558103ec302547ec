// Zub::StreamRestartableAlgorithm: the base of every algorithm that walks a text
// from start to end (text breakers, text filters, filtered enumerators) and can
// record, at a position, the state it needs to resume from that position later,
// so that a small change near the end of a long text does not restart the walk
// from the beginning. Its SRestartState is the record that the restart-state
// providers of the using subsystems exchange with it, and LastResult the base of
// the description of an algorithm's previous run.
//
// Positions are unsigned 64-bit values in the unit of the text walked (code
// units); a state's position is kept beside it, not in it.
#pragma once

#include "Zub/zublib/core/AlgorithmSpecificInfo.h"
#include "Zub/zublib/core/ZubSmartPtr.h"

#include <cstdint>
#include <utility>

namespace Zub
{

// An interface without fields (not a wxObject). Derived algorithms add their
// own operations after these.
class StreamRestartableAlgorithm
{
public:
    // The recorded state of an algorithm at a position: three words whose
    // meaning the algorithm defines, and optional extra data. A cleared state
    // holds 0, 0, 0 and a null info.
    struct SRestartState
    {
        uint64_t word1 = 0;
        uint64_t word2 = 0;
        uint64_t word3 = 0;
        ZubSmartPtr<AlgorithmSpecificInfo, 0> info;

        SRestartState() = default;
        // Copies the words and shares the info (one more reference).
        SRestartState(const SRestartState&) = default;
        SRestartState& operator=(const SRestartState&) = default;
        // Taking: see operator=(SRestartState&&).
        SRestartState(SRestartState&& other) noexcept { *this = std::move(other); }
        // Takes other's state: nothing when other is this; else the words are
        // copied and the info reference moves here (this side's previous info
        // is released; the moved object's count ends where it began). other
        // is left with 0, 0, all ones and a null info.
        SRestartState& operator=(SRestartState&& other) noexcept
        {
            if (&other == this)
                return *this;
            word1 = other.word1;
            word2 = other.word2;
            word3 = other.word3;
            info.set(other.info.pointer());
            other.info.empty();
            other.word1 = 0;
            other.word2 = 0;
            other.word3 = ~uint64_t(0);
            return *this;
        }

        // Back to 0, 0, 0 and a null info.
        void clear()
        {
            word1 = 0;
            word2 = 0;
            word3 = 0;
            info.empty();
        }
    };

    // The outcome of an algorithm's previous run, which may be handed to a
    // restart-state provider's query. Abstract: the reference count and
    // asi_clone are the derived class's. Registered as
    // "StreamRestartableAlgorithm::LastResult" (base "AlgorithmSpecificInfo");
    // cannot be created by name. It adds 8 bytes of plain data whose meaning
    // the using algorithm defines: one 64-bit value or two 32-bit halves.
    class LastResult : public AlgorithmSpecificInfo
    {
        wxDECLARE_ABSTRACT_CLASS(LastResult);

    public:
        uint64_t get_u64() const { return m_data; }
        void set_u64(uint64_t value) { m_data = value; }
        // Half i (0 low, 1 high) of the 64-bit value.
        uint32_t get_u32(int i) const { return uint32_t(m_data >> (i ? 32 : 0)); }
        void set_u32(int i, uint32_t value)
        {
            int shift = i ? 32 : 0;
            m_data = (m_data & ~(uint64_t(0xFFFFFFFFu) << shift)) | (uint64_t(value) << shift);
        }

    private:
        uint64_t m_data = 0;
    };

    virtual ~StreamRestartableAlgorithm() = default;

    // Whether restarting from recorded states is worthwhile for this
    // algorithm. Default false.
    virtual bool is_restart_friendly() const { return false; }
    // Records the current position and the state needed to resume there.
    // Default false: nothing recorded, the outputs untouched.
    virtual bool fill_restart_state(uint64_t& position, SRestartState& state)
    {
        (void)position;
        (void)state;
        return false;
    }
    // Makes the algorithm continue from position as if it had walked there
    // and reached state.
    virtual void apply_restart_state(uint64_t position, const SRestartState& state) = 0;
    // Whether continuing from either (position, state) would give the same
    // results, which lets a re-run stop early. Default false, even for two
    // identical states.
    virtual bool are_states_equal(uint64_t position_a, const SRestartState& state_a,
                                  uint64_t position_b, const SRestartState& state_b)
    {
        (void)position_a;
        (void)state_a;
        (void)position_b;
        (void)state_b;
        return false;
    }
};

} // namespace Zub
