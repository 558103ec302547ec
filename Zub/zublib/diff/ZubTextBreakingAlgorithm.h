// ZubTextBreaking::Algorithm: the restartable text breaker. It cuts a text, fed chunk by
// chunk, into items, each a half-open range of positions with an 8-bit type, and hands
// them out one at a time.
#pragma once

#include "Zub/zublib/core/StreamRestartableAlgorithm.h"
#include "Zub/zublib/core/ZubArrayInterfaces.h"
#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/core/ZubSmartPtr.h"

#include <atomic>
#include <cstdint>

namespace Zub
{
// A start and an end on one side, [start, end); defined with the differentiation's
// point and range types. Only named here, never used.
template <class T>
struct SRange1;
} // namespace Zub

namespace ZubTextBreaking
{

// Units: positions are unsigned 64-bit counts of code units of the chunks' encoding
// (characters for wide texts), absolute: `reset` (P) gives the first unit of the first
// chunk position P, and each chunk continues the previous one. Items are [start, end).
//
// Calling order: `reset`; then `continue_with_chunk` and `get_next_item` until it answers
// 1039, chunk after chunk; after the last chunk `add_end` and `get_next_item` until it
// answers 1. `set_text` does the three steps for a text held in one string.
//
// Result codes of `get_next_item` (ZubError codes): 0 an item was delivered; 1 no more
// items (only after `add_end`); 1039 the current chunk is used up and the end was not
// announced: feed the next chunk (or call `add_end`) and ask again; 1000 and above a
// failure.
//
// Ownership: reference counted (add_ref / release), held through
// ZubSmartPtr<ZubTextBreaking::Algorithm>; a new breaker starts at count 0. Chunks are
// shared with the caller (ZubDescStr sharing): a chunk that borrows its bytes must
// outlive its use by the breaker.
//
// Threads: one thread uses a breaker at a time; only the reference count is atomic.
// Clones are independent of their source.
class Algorithm : public Zub::StreamRestartableAlgorithm
{
public:
    // Position ranges that no break should fall inside.
    using ExclusionRanges = IObjArrayConst<Zub::SRange1<unsigned long long>, unsigned long>;

    Algorithm() = default;
    Algorithm& operator=(const Algorithm&) = delete;

    // is_restart_friendly, fill_restart_state and are_states_equal keep the defaults of
    // Zub::StreamRestartableAlgorithm (false, nothing recorded, false): no breaker saves
    // or compares restart states.

    // `reset` (position); the state is not read.
    void apply_restart_state(std::uint64_t position, const SRestartState& state) override;

    // Atomic increment of the count; the argument is ignored. Returns the new count.
    virtual int add_ref(int n = 0);
    // Atomic decrement; the release that brings the count to 0 deletes the breaker and
    // returns true.
    virtual bool release(int n = 0);
    // The count (a snapshot when other threads hold the breaker too).
    virtual int get_ref_count(int n = 0) const;

    // Breakers are destroyed through this base (by `release`); each releases its chunk.
    ~Algorithm() override = default;

    // A new breaker of the same class in the same state (same positions, chunk, cursor,
    // end flag and class fields), count 0 until the returned pointer holds it: it
    // delivers exactly the items the source would deliver from here.
    virtual ZubSmartPtr<Algorithm> clone() const = 0;
    // Takes the next chunk of text; precondition: the breaker was just reset or its last
    // `get_next_item` answered 1039, and `add_end` was not called. The chunk replaces the
    // current one entirely.
    virtual void continue_with_chunk(const ZubDescStr& chunk) = 0;
    // Starts over at the absolute `position` with no text; the breaker's kind and options
    // are kept.
    virtual void reset(std::uint64_t position) = 0;
    // Announces that no chunk follows.
    virtual void add_end() = 0;
    // `reset` (position), `continue_with_chunk` (text), `add_end` ().
    virtual void set_text(const ZubDescStr& text, std::uint64_t position);
    // The next item [start, end) and its type; returns a result code (see above). The
    // outputs are written only when 0 is answered.
    virtual int get_next_item(std::uint64_t& start, std::uint64_t& end, std::uint8_t& type) = 0;
    // Whether the type byte carries meaning. Base: true.
    virtual bool is_item_type_significant() const { return true; }
    // Whether every item starts where the previous one ended. Base: true.
    virtual bool are_items_contigute() const { return true; }
    // Calls `get_next_item` until it answers 1 and returns how many calls answered a code
    // below 1000 other than 1. A code of 1000 or more (1039 included: the end was not
    // announced) is thrown as ZubError. For a breaker whose whole text was given.
    virtual std::uint64_t count_items();
    // The longest run of characters on which one state change depends (how much text
    // past a change can still alter the items). Base: -1, no bound.
    virtual std::int64_t get_state_transition_text_max_length() const { return -1; }
    // Ranges (positions) that no break should fall inside. Ignored by the built-in
    // breakers; base: ignores them and returns 0.
    virtual int set_breaks_exclusion_ranges(const ExclusionRanges& ranges);

protected:
    // A copy starts with its own count at 0.
    Algorithm(const Algorithm&) {}

private:
    std::atomic<std::int32_t> m_ref_count{0};
};

} // namespace ZubTextBreaking
