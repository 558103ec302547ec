// ZubTextEnumerator::IterationContext: a small most-recently-used cache of the blocks of
// one enumerator, on which code-point iterators (ZubTextEnumerator::Iterator) stand.
//
// The context always reads its creator's aligning enumerator (get_aligning_enumerator),
// so that no block ends inside a character. Positions are code units of that
// enumerator's encoding.
//
// Ownership: the context owns its buffers and holds a reference on the enumerator it
// reads. A buffer on which iterators stand is never freed or reused; the iterators must
// all be gone before the context is destroyed.
// Threads: none. A context, its buffers (plain counts) and its iterators belong to one
// thread at a time; two threads walking one enumerator use two contexts.
#pragma once

#include "Zub/zublib/core/CZUBIODesc.h"
#include "Zub/zublib/core/CZUBList.h"
#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/core/ZubSmartPtr.h"
#include "Zub/zublib/text/ZubTextEnumerator.h"

#include <cstdint>

class ZubTextEnumerator::IterationContext
{
public:
    // One loaded block. Its count is the number of iterators standing on it, raised and
    // lowered by ZubSmartPtr<SBuffer>; the pointer never deletes it. Idle at count 0.
    struct SBuffer
    {
        std::uint64_t start = 0; // position of the block's first unit
        ZubDescStr text;         // the block, in the enumerator's encoding
        IterationContext* context = nullptr;
        std::int32_t count = 0;

        void add_ref(int = 0) { ++count; }
        bool release(int = 0)
        {
            --count;
            return false;
        }
    };

    // Receiver of the progress of the common prefix and suffix counts.
    class ProgressReceiver
    {
    public:
        virtual void report_progress(std::uint64_t progress) = 0;

    protected:
        ~ProgressReceiver() = default;
    };

    // Reads `enumerator`'s aligning enumerator and takes its length as the end position.
    // `max_buffers`: idle buffers are reused instead of adding more once the context holds
    // that many (4 for searches and token scans, 8 for the viewers' text search; 0 counts
    // as 1). Errors of the enumerator pass through.
    IterationContext(ZubTextEnumerator* enumerator, std::uint32_t max_buffers);
    IterationContext(const IterationContext&) = delete;
    IterationContext& operator=(const IterationContext&) = delete;
    // Frees every buffer; no iterator may stand on one any more.
    ~IterationContext();

    // Places `iterator` at `position`, loading the block that holds it when no buffer does.
    // With `before` the block is the one holding the unit just before the position, so that
    // the iterator may stand at the very end of a block and step backwards. At the end
    // position the iterator stands on an empty buffer whose table is the enumerator's.
    // The iterator's previous buffer is let go first. A failing load frees its buffer and
    // its error passes on (the iterator is then unplaced).
    void get_buffer(std::uint64_t position, Iterator& iterator, bool before = false);
    // Frees every buffer that no iterator stands on.
    void release_idle_buffers();

    // The end position (the enumerator's length, read when the context was made).
    std::uint64_t get_end_position() const { return m_end; }
    // The aligning enumerator read.
    ZubTextEnumerator* get_enumerator() const { return m_enumerator.pointer(); }
    const ZubMbcsTable* get_table() const { return m_table; }
    std::uint32_t get_max_buffers() const { return m_max_buffers; }
    // Buffers held now (may exceed the maximum while iterators pin them all).
    std::uint32_t get_buffer_count() const { return static_cast<std::uint32_t>(m_buffers.Count()); }

    // What the common prefix and suffix lengths count: decoded code points (the two texts
    // may differ in encoding), or code units compared as raw bytes block against block
    // (both texts must share one code-unit size; with different sizes no unit is equal).
    enum class ECountUnit : std::uint8_t
    {
        code_point,
        code_unit
    };

    // Number of equal code points (or units, see ECountUnit) of the two texts forward from
    // `start_a` and `start_b`,
    // stopping at the first difference or when either text reaches its limit (`limits`:
    // two end positions, default the contexts' end positions). With `progress`, reports
    // start_a + start_b first; with `breaker`, asks viod_yield after every 100 000 equal
    // code points (units): false ends with 1004 and `count` untouched, else the sum of the
    // two current positions is reported. Returns 0 or 1004; errors of reading are thrown.
    static ZubError common_prefix_length(IterationContext& a, IterationContext& b,
                                         std::uint64_t start_a, std::uint64_t start_b,
                                         std::uint64_t& count, ProgressReceiver* progress = nullptr,
                                         CZUBIODesc::Breaker* breaker = nullptr,
                                         const std::uint64_t* limits = nullptr,
                                         ECountUnit unit = ECountUnit::code_point);
    // The same backwards from `end_a` and `end_b` down to `limits` (two lowest positions,
    // default 0), stepping back before comparing. Progress is the sum of the contexts' end
    // positions minus the sum of the two current positions (first reported before the
    // loop). A backward step over an invalid UTF-8 or UTF-16 sequence throws 1023 (in
    // code points only: units are never decoded).
    static ZubError common_suffix_length(IterationContext& a, IterationContext& b,
                                         std::uint64_t end_a, std::uint64_t end_b,
                                         std::uint64_t& count, ProgressReceiver* progress = nullptr,
                                         CZUBIODesc::Breaker* breaker = nullptr,
                                         const std::uint64_t* limits = nullptr,
                                         ECountUnit unit = ECountUnit::code_point);

private:
    // The code-unit form of the two counts: forward from the positions up to the bounds,
    // or backward down to them.
    static ZubError common_unit_run(IterationContext& a, IterationContext& b, std::uint64_t pos_a,
                                    std::uint64_t pos_b, std::uint64_t bound_a,
                                    std::uint64_t bound_b, bool backward, std::uint64_t& count,
                                    ProgressReceiver* progress, CZUBIODesc::Breaker* breaker);

    // Loads the block holding `position` into `buffer`; throws what the enumerator throws.
    void load(SBuffer& buffer, std::uint64_t position);

    CZUBList<SBuffer> m_buffers; // most recently used first
    std::uint32_t m_max_buffers;
    ZubSmartPtr<ZubTextEnumerator> m_enumerator;
    std::uint64_t m_end;
    const ZubMbcsTable* m_table;
};
