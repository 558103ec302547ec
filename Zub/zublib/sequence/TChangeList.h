// Zub::Differentiation::Seq::TChangeList: the concrete, reference-counted change
// list. Editing one side's text moves every later change in time proportional to
// the changes touched, not to the list's length: each side keeps a pending shift
// that applies to the points from its threshold on, plus an offset for every
// point, applied lazily. The changes live in position blocks with Fenwick
// offsets (PositionArrayBlocks.h), so moving a threshold any distance, and
// opening or removing changes anywhere, costs one or two blocks plus a log of
// the block count: an edit far from the previous one costs no more than a
// near one.
//
// External (true) position of point p on side s: stored + offset[s], plus
// shift[s] when p >= threshold[s] (modulo 2^64). operator[] returns external
// positions and set_at takes them; flags are stored as given.
//
// Ownership: the list owns its changes and nothing else; reference counted
// (ZubSmartPtr protocol, count index ignored), starting at 0. Threads: not
// locked, one thread at a time; only the count is atomic.
#pragma once

#include "Zub/zublib/sequence/IChangeList.h"
#include "Zub/zublib/sequence/PositionArrayBlocks.h"
#include "Zub/zublib/sequence/SPoint2.h"

#include <atomic>
#include <cstdint>

namespace Zub::Differentiation::Seq
{

class TChangeList : public IChangeList
{
public:
    TChangeList() = default;
    // Copies origin, pending records and changes.
    TChangeList(const TChangeList& other);
    TChangeList& operator=(const TChangeList& other);
    ~TChangeList() override = default;

    SChange operator[](unsigned long index) const override;
    uint32_t nb_elem() const override { return uint32_t(m_changes.nb_entries()); }
    bool is_empty() const override { return m_changes.nb_entries() == 0; }
    bool is_ignored(unsigned long index) const override
    {
        return (flags_at(index) & SChange::ignored_bit) != 0;
    }
    bool needs_details(unsigned long index) const override
    {
        return (flags_at(index) & SChange::needs_details_bit) != 0;
    }

    void assign_changes(CombStorage<SChange>& changes) override;
    void shift_for_text_splice(unsigned side, const STextSplice& splice, unsigned long first_point,
                               unsigned long second_point) override;
    void replace_range(unsigned long first, unsigned long count,
                       const IObjArrayConst<SChange, unsigned long>* changes,
                       const SRange1<unsigned long>* sub_range = nullptr) override;

    virtual void add_ref(int n);
    // True when this release destroyed the list.
    virtual bool release(int n);
    int32_t get_ref_count(int) const { return m_ref_count.load(std::memory_order_acquire); }
    // Stores change index (which must exist), given in external positions.
    void set_at(unsigned long index, const SChange& change) override;

    // Shifts, thresholds and offsets to 0, origin unset; the stored changes
    // are kept (their external positions change accordingly).
    void reset_shifts();
    // Writes every pending shift and offset into the stored positions.
    void flush_pending_shifts();
    // Kept for callers that close storage gaps: the blocks have none.
    void compact() {}
    // Empties the list and resets the pending records.
    void clear();
    // When an origin is set and keep is false, every change moves by
    // point - origin on each side; the origin becomes point in any case.
    void set_origin(const SPoint2<unsigned long long>& point, bool keep);
    const SPoint2<unsigned long long>& get_origin() const { return m_origin; }
    // The origin once set (positions count from it), else (0, 0).
    SPoint2<unsigned long long> zone_start() const override
    {
        return m_origin[0] != ~0ull && m_origin[1] != ~0ull ? m_origin
                                                            : SPoint2<unsigned long long>(0, 0);
    }
    // Appends a change stored as given (for lists without pending shifts);
    // its index, or -1 when the storage cannot grow.
    long append(const SChange& change);
    // reset_shifts, then appends every change of source (external form).
    // False when the storage could not grow (the list then holds a prefix).
    bool append_all(const IChangeListConst& source);

    // Pending record of side s, for inspection.
    long long pending_shift(unsigned s) const { return (long long)m_pending[s].shift; }
    uint32_t pending_threshold(unsigned s) const { return m_pending[s].threshold; }
    long long pending_offset(unsigned s) const { return (long long)m_pending[s].offset; }
    // Stored coordinates written so far, one per point and side (the work of the
    // pending shifts and of set_at), for inspection.
    unsigned long long stored_point_writes() const { return m_stored_point_writes; }

private:
    struct SPending
    {
        unsigned long long shift = 0; // signed, two's complement
        uint32_t threshold = 0;       // point index
        unsigned long long offset = 0;
    };

    unsigned long long stored_point(unsigned long p, unsigned s) const;
    void set_stored_point(unsigned long p, unsigned s, unsigned long long value);
    unsigned long long external_point(unsigned long p, unsigned s) const;
    void set_external_point(unsigned long p, unsigned s, unsigned long long value);
    void move_threshold(unsigned s, unsigned long k);
    void shift_from_point(unsigned s, unsigned long k, long long d, unsigned long long position);
    void copy_from(const TChangeList& other);
    uint32_t flags_at(unsigned long index) const;
    // Stored values of change index, through the read cursor.
    void read_stored(unsigned long index, unsigned long long* values) const;
    // Adds x to the stored coordinates of side s of points [a, e).
    void add_to_points(unsigned s, unsigned long a, unsigned long e, unsigned long long x);
    // Stores change index as given (stored form).
    void set_stored(unsigned long index, const SChange& change);
    // Opens n changes at index; throws 1024 when the memory is exhausted.
    void open(unsigned long index, unsigned long n);

    // One entry per change: start[0], start[1], end[0], end[1], flags.
    static constexpr uint32_t kFlagsSlot = 4;
    PositionArray::Blocks<unsigned long long> m_changes{kFlagsSlot + 1};
    // Reads mostly stay in one block (searches end there, walks go through it);
    // every change to m_changes resets it.
    PositionArray::Blocks<unsigned long long>::EntryCursor m_reader{&m_changes};
    SPending m_pending[2];
    SPoint2<unsigned long long> m_origin{~0ull, ~0ull};
    std::atomic<int32_t> m_ref_count{0};
    unsigned long long m_stored_point_writes = 0;
};

} // namespace Zub::Differentiation::Seq
