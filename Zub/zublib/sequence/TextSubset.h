// Zub::Differentiation::Seq::TextSubset: a set of position ranges of a text, in
// increasing order, non-empty and not overlapping, read as an array of ranges. The
// comparison controller keeps one per source; the impoverisher's nodes and requests carry
// one. Subsets are cut down to a range far more often than they are built, so a subset
// is a window of 32-bit indices over a shared copy-on-write list, with its first and
// last ranges held apart: cutting shares the list and never writes it.
//
// Units: positions are unsigned 64-bit code units; ranges are [start, end).
// Ownership: the list is shared between subsets and counted atomically, so subsets that
// share it may live on different threads; a subset itself is not guarded.
#pragma once

#include "Zub/zublib/core/CombStorageS.h"
#include "Zub/zublib/core/CopyOnWrite.h"
#include "Zub/zublib/core/ZubArrayInterfaces.h"
#include "Zub/zublib/sequence/SRange1.h"

#include <cstdint>

namespace Zub::Differentiation::Seq
{

class TextSubset : public IArrayConst<SRange1<unsigned long long>>
{
public:
    using Range = SRange1<unsigned long long>;
    using Ranges = CombStorageS<Range>;

    // The shared list's content.
    struct SContent
    {
        Ranges ranges;

        SContent() = default;
        // Throws ZubError 1024 when the copy cannot be made.
        SContent(const SContent& other);
        SContent& operator=(const SContent&) = delete;
    };
    using List = Zub::CopyOnWrite::CopyOnWriteValue<SContent>;

    // No list, no range.
    TextSubset() = default;
    TextSubset(const TextSubset&) = default;
    TextSubset& operator=(const TextSubset&) = default;
    // The other subset is left with no list and no range.
    TextSubset(TextSubset&& other) noexcept;
    TextSubset& operator=(TextSubset&& other) noexcept;
    ~TextSubset() = default;

    // Range i: the first range, the last range, or the list's element at window begin + i.
    const Range& operator[](unsigned long i) const override;
    uint32_t nb_elem() const override { return m_window_end - m_window_begin; }

    // One range (none when it is empty); the list is released.
    void set_single_range(const Range& range);
    // Two ranges; only the first when the second is empty, none when the first is. The
    // list is released.
    void set_two_ranges(const Range& first, const Range& second);
    // The ranges of `ranges` (increasing, non-empty, apart). Three or more are moved out
    // of it into a list of this subset's own (the array is left empty); throws ZubError
    // 1024 when no list can be made.
    void set_ranges(Ranges& ranges);
    // Releases the list; no range.
    void clear();

    // This subset becomes `source` cut down to `range` (source may be this subset).
    void intersect(const TextSubset& source, const Range& range);
    // Whether `source` cut down to `range` keeps a range.
    static bool meets(const TextSubset& source, const Range& range);

    // The held list, for inspection (null when none).
    const List::value_t_entry* list_entry() const { return m_list.entry(); }

private:
    void set_window(uint32_t begin, uint32_t end) { m_window_begin = begin, m_window_end = end; }

    List m_list;
    Range m_first;
    Range m_last;
    uint32_t m_window_begin = 0;
    uint32_t m_window_end = 0;
};

} // namespace Zub::Differentiation::Seq
