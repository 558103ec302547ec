// Zub::Differentiation::Seq::DRHDiff: the resynchronising block matcher of binary
// comparisons. Each side's windows of `minimal_match` items are hashed with a rolling hash
// and recorded in a bounded look-ahead ring with chained hash buckets; a window of one side
// is looked up in the other side's buckets, verified and extended byte by byte in both
// directions, and the best-scoring equal zone is fed in increasing order. Everything
// between two fed zones becomes a change, so inserted, removed and replaced blocks
// resynchronise within `max_resync_distance` windows.
//
// Units: positions are unsigned 64-bit code units of the inputs' texts; windows and steps
// count items of item-size bytes, so only one-byte items are compared (another common size
// is refused with 1091).
// Ownership and threads: as every DiffAlgorithm. The object holds only its parameters;
// each run sizes its rings, buckets and windows in one block allocated at its start and
// freed on every way out, so several threads may run one object at once.
#pragma once

#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/sequence/DiffAlgorithm.h"
#include "Zub/zublib/sequence/OnlineHasher.h"

#include <cstddef>
#include <cstdint>

namespace Zub::Differentiation::Seq
{

class DRHDiff : public AlgorithmSpecificInfoRefCount<DiffAlgorithm>
{
public:
    // Registered as "DRHDiff::SParameters" (base "AlgorithmSpecificInfo"), not creatable
    // by name.
    class SParameters : public AlgorithmSpecificInfoRefCount<AlgorithmSpecificInfo>
    {
        wxDECLARE_ABSTRACT_CLASS(SParameters);

    public:
        // A new object (count 0 before the pointer's reference) with the same five
        // values, sharing this one's wxWidgets reference data.
        ZubSmartPtr<AlgorithmSpecificInfo, 0> asi_clone() const override;

        // A window is recorded only when its hash is a multiple of the sampling modulus,
        // the largest prime not above 2^sampling_bits (1 for 0: every window). 0 to 31.
        int32_t sampling_bits = 0;
        // Windows each side's ring holds; also sizes the buckets and bounds the look-ahead.
        // 1 to max_resync_windows.
        uint32_t max_resync_distance = 1048576;
        // Window length in items, and the shortest common prefix fed. At least 1.
        uint32_t minimal_match = 1;
        // The run stops as cancelled once the result space holds this many changes.
        uint32_t changes_limit = 0xFFFFFFFFu;
        // Carried and cloned; the matcher does not read it.
        int32_t reserved = 1;
    };

    // One recorded window: its hash, the position of its first byte, and the ring index of
    // the window recorded before it in the same bucket and epoch (no_index for the first).
    struct SPositionedHash
    {
        uint64_t position;
        uint32_t hash;
        uint32_t previous;
    };

    // Passes on only values above the last one passed, less `base`, so that the receiver
    // never sees progress go back whatever order the run's measurements report in.
    class MonotoneProgress final : public IProgressW
    {
    public:
        MonotoneProgress(IProgressW* receiver, uint64_t base) : m_receiver(receiver), m_base(base) {}
        void set_value(uint64_t value) override;

    private:
        IProgressW* m_receiver;
        uint64_t m_last = 0;
        uint64_t m_base;
    };

    // Reads one input's text forward, a block at a time, one byte per call.
    class SByteReader
    {
    public:
        void set_text(const ZubSmartPtr<ZubTextEnumerator>& text) { m_text = text; }
        // The next byte read is the one at `position`.
        void seek(uint64_t position);
        uint8_t next()
        {
            if (m_at == m_stop)
                load();
            ++m_position;
            return *m_at++;
        }

        // The bytes held from the next one on, at least one (loaded when none is held).
        void held(const uint8_t*& at, const uint8_t*& stop)
        {
            if (m_at == m_stop)
                load();
            at = m_at;
            stop = m_stop;
        }
        // The held bytes before `at` are read.
        void read_up_to(const uint8_t* at)
        {
            m_position += uint64_t(at - m_at);
            m_at = at;
        }

    private:
        // Throws ZubError 1005 when the text ends early; reading errors pass through.
        void load();

        ZubSmartPtr<ZubTextEnumerator> m_text;
        ZubDescStr m_block;
        const uint8_t* m_at = nullptr;
        const uint8_t* m_stop = nullptr;
        uint64_t m_position = 0; // of *m_at
    };

    // One side's look-ahead during a run: the ring of recorded windows (first in, first
    // out), the bucket chains over it, the rolling hash of the window after the last
    // recorded one, and the reader that feeds it.
    //
    // The ring's slots fall into epochs of a power of two, each with its own bucket
    // table: a window is chained in its epoch's table, oldest first, and a look-up walks
    // the live epochs in turn, oldest first. Dropping a window touches nothing (only the
    // oldest epoch's chains can hold dropped windows, at their fronts, and a look-up
    // passes them once for good), and an epoch's table is emptied when its first slot is
    // recorded again. The ring holds one epoch more than the look-ahead needs, so no slot
    // a chain still reaches is overwritten before its table is emptied; chaining then
    // touches one epoch's table, not one spread over the whole look-ahead.
    //
    // Chaining a window links it to its bucket's tail only (the window's own slot, written
    // in ring order, and the bucket's ends: one scattered access). The forward links a
    // look-up follows are made when a walk first needs them, from the tail back to the
    // slot walked from, so each is made once, and only in the buckets looked up. A walk
    // back longer than a few windows links the epoch's windows chained since the last
    // such pass in ring order instead: many busy buckets cost one sequential pass, not a
    // chase of dependent reads.
    //
    // A few windows recorded one at a time (a slide without candidates records one per
    // side) wait unchained, newest of all, and a look-up passes them after the chains in
    // ring order; they are chained together, their buckets asked for at once. A window
    // opening an epoch is chained at once, so a walk never meets a table not yet emptied.
    class SSideScanner
    {
    public:
        // Sizes the scanner for the side's range [start, end) of `text` (item size
        // `item_size`) and answers the bytes its ring, tables and window need. The ring
        // holds the smaller of max_resync_distance and the range's items: a ring that
        // never fills before the range ends behaves as a larger one would, and a short
        // input does not pay for the whole distance.
        uint64_t configure(const ZubSmartPtr<ZubTextEnumerator>& text, uint64_t start,
                           uint64_t end, uint32_t item_size, const SParameters& parameters);
        // Places ring, tables and window in `memory` (8-byte aligned, configure's size).
        void attach(void* memory);
        // Empties the ring.
        void reset();
        // Forgets everything and scans from `position` up to the look-ahead limit.
        void restart(uint64_t position);
        // Forgets the windows before `position` and scans on up to the new limit; restarts
        // when no recorded window starts at or after it.
        void advance(uint64_t position);

        uint32_t count() const { return m_count; }
        // The k-th oldest recorded window (k below count).
        const SPositionedHash& entry(uint32_t k) const { return m_ring[slot_of(k)]; }
        // The recorded windows that may have `hash`, oldest first: the first one's slot,
        // then each next one's (no_index ends). Other hashes sharing a bucket come too.
        uint32_t chain_first(uint32_t hash);
        uint32_t chain_next(uint32_t slot, uint32_t hash)
        {
            const uint32_t age = age_of(slot);
            if (age >= m_chained)
                return unchained_from(age + 1, hash);
            const uint32_t epoch = epoch_of(slot), bucket = bucket_of(hash);
            const SBucketEnds& ends = m_tables[uint64_t(epoch) * m_buckets + bucket];
            if (slot == ends.tail)
            {
                const uint32_t head = head_after(epoch, bucket);
                return head != no_index ? head : unchained_from(m_chained, hash);
            }
            const uint32_t next = m_next[slot];
            return next != no_index ? next : link_forward(ends.tail, slot);
        }
        const SPositionedHash& at(uint32_t slot) const { return m_ring[slot]; }
        // Asks the cache for the buckets of `hash` in the live epochs, then (once those
        // are near) for the windows their chains start with: a slide's look-ups are known
        // ahead.
        void prefetch(uint32_t hash) const;
        void prefetch_chains(uint32_t hash) const;

        uint64_t scan_start() const { return m_scan_start; }
        uint64_t range_end() const { return m_range_end; }
        uint64_t capacity() const { return m_capacity; }
        // Slots of an epoch, epochs of the ring, and buckets of one epoch's table.
        uint32_t epoch_slots() const { return uint32_t(1) << m_epoch_shift; }
        uint32_t epochs() const { return m_epochs; }
        uint32_t bucket_count() const { return m_buckets; }
        uint32_t hash_length() const { return m_hasher.get_hash_length(); }
        // The end of the look-ahead from `position`: the range end, or sooner the
        // position plus sampling modulus × ring capacity × item size.
        uint64_t limit_from(uint64_t position) const;

        // The head and the tail of one bucket's chain in one epoch, side by side:
        // chaining touches both.
        struct SBucketEnds
        {
            uint32_t head, tail;
        };

    private:
        uint32_t slot_of(uint32_t k) const
        {
            uint64_t slot = uint64_t(m_oldest) + k;
            if (slot >= m_slots)
                slot -= m_slots;
            return uint32_t(slot);
        }
        uint32_t epoch_of(uint32_t slot) const { return slot >> m_epoch_shift; }
        uint32_t age_of(uint32_t slot) const
        {
            return uint32_t(slot >= m_oldest ? slot - m_oldest : uint64_t(slot) + m_slots - m_oldest);
        }
        bool is_live(uint32_t slot) const { return age_of(slot) < m_count; }
        // The slot of the first unchained window from the k-th oldest on with `hash`.
        uint32_t unchained_from(uint32_t k, uint32_t hash) const
        {
            for (; k < m_count; ++k)
                if (m_ring[slot_of(k)].hash == hash)
                    return slot_of(k);
            return no_index;
        }
        uint32_t bucket_of(uint32_t hash) const
        {
            // Lemire's remainder by a fixed 32-bit divisor through one multiplication.
            const uint64_t low = m_bucket_magic * hash;
            return uint32_t((static_cast<unsigned __int128>(low) * m_buckets) >> 64);
        }
        // f(bucket ends) for the bucket of `hash` in each live epoch, oldest first.
        template <class F>
        void for_live_buckets(uint32_t hash, F&& f) const
        {
            if (m_count == 0)
                return;
            const uint32_t bucket = bucket_of(hash);
            const uint32_t newest = epoch_of(slot_of(m_count - 1));
            for (uint32_t epoch = epoch_of(m_oldest);; epoch = epoch + 1 == m_epochs ? 0 : epoch + 1)
            {
                f(m_tables[uint64_t(epoch) * m_buckets + bucket]);
                if (epoch == newest)
                    break;
            }
        }
        // Links forward the windows from `slot` to `tail` of one epoch's chain (`slot` is
        // in it, before `tail`) and answers the slot after `slot`.
        uint32_t link_forward(uint32_t tail, uint32_t slot);
        // Links forward every window of `epoch` chained since its last such pass.
        void link_epoch(uint32_t epoch);
        // The first chained slot of `bucket` in the live epochs after `epoch`.
        uint32_t head_after(uint32_t epoch, uint32_t bucket) const;
        void hash_up_to(uint64_t limit);
        // Appends the k-th oldest windows, k in [from, to), to their epochs' chains.
        void chain(uint32_t from, uint32_t to);
        // Chains the unchained windows, the `recorded` newest of them just recorded, when
        // they are enough to be chained together or one of those opens an epoch.
        void chain_recorded(uint32_t recorded);
        void roll(uint8_t incoming);

        uint32_t m_item_size = 1;
        uint64_t m_modulus = 1;
        uint64_t m_capacity = 0;
        uint32_t m_epoch_shift = 0;
        uint32_t m_epochs = 1;
        uint64_t m_slots = 1;
        uint32_t m_buckets = 1;
        uint64_t m_bucket_magic = 0;
        uint64_t m_window_bytes = 0; // 0 when no window fits in the range
        uint64_t m_scan_start = 0;
        uint64_t m_range_end = 0;
        uint64_t m_next_window = 0;
        SPositionedHash* m_ring = nullptr;
        uint32_t m_count = 0;
        uint32_t m_oldest = 0;
        uint32_t m_chained = 0; // the oldest windows chained; the newer ones wait
        SBucketEnds* m_tables = nullptr;
        // Per slot, the next window of its chain once linked forward; no_index before.
        // An epoch's links are emptied with its table.
        uint32_t* m_next = nullptr;
        // Per epoch, its slots linked forward by link_epoch, from its first one.
        uint32_t* m_linked = nullptr;
        uint8_t* m_window = nullptr;
        uint32_t m_window_at = 0;
        uint32_t m_hash = 0;
        Hashing::OnlineHasher<unsigned int> m_hasher;
        SByteReader m_reader;
    };

    static constexpr uint32_t no_index = 0xFFFFFFFFu;
    // An epoch holds at least the capacity divided by this: a look-up walks at most one
    // table more. One epoch per look-ahead keeps look-ups to two tables, which the pairs
    // without long common runs (every window looked up) need.
    static constexpr uint32_t look_ahead_epochs = 1;
    // Windows left unchained at most: a look-up reads them in turn.
    static constexpr uint32_t unchained_windows = 16;
    // Steps of a walk back along one chain before its whole epoch is linked instead.
    static constexpr uint32_t chain_walk_back = 32;
    // Above this distance rings and tables would pass 1 GiB per side.
    static constexpr uint32_t max_resync_windows = 1u << 24;

    // The largest prime not above 2^bits (bits 0 to 32), 1 when there is none.
    static uint64_t largest_prime_up_to_power(uint32_t bits);
    // Buckets for `capacity` windows: the largest prime below 2^b, b the number of
    // significant bits of the capacity (one epoch's table holds an epoch's windows).
    static uint32_t bucket_count(uint64_t capacity);
    static uint64_t sampling_modulus(int32_t sampling_bits)
    {
        return largest_prime_up_to_power(uint32_t(sampling_bits));
    }

    DRHDiff() = default;
    DRHDiff(const DRHDiff&) = delete;
    DRHDiff& operator=(const DRHDiff&) = delete;

    // `parameters` must be an SParameters: any other class (or none) throws ZubError 1003
    // and leaves the parameters in force.
    void set_parameters(const ZubSmartPtr<AlgorithmSpecificInfo>& parameters) override;
    // Returns 0; 1023 for parameters out of their ranges and 1024 when the run's memory
    // cannot be had, both before anything is read; 1003 for different item sizes, 1091 for
    // items of more than one byte; 1004 when stopped (breaker, result space, changes
    // limit); or an input's failure code.
    ZubError differentiate(Input* const inputs[2], const SComparisonRange& range,
                           IMatchSpace* match, IResultSpace* result, IProgressW* progress,
                           ZubRunnableBreaker* breaker, ZubSmartPtr<SAddendum>* addendum) override;

    const SParameters& parameters() const { return m_parameters; }

    // Slides of the look-ahead without any candidate between two polls of the breaker.
    static constexpr uint32_t slides_between_polls = 1u << 16;

protected:
    ~DRHDiff() override = default;

    // The one block of a run's rings, buckets and windows; null when memory runs out.
    // Called once per run, from the running thread.
    virtual void* allocate_run_memory(size_t bytes);
    virtual void release_run_memory(void* block);

private:
    SParameters m_parameters;
};

} // namespace Zub::Differentiation::Seq
