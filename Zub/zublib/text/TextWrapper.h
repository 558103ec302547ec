// Zub::Text::TextWrapper: cuts a text (in the layout the folded text of a
// Zub::Text::FoldedPositions) into visual lines and keeps the cut up to date
// while the text changes, recomputing only near each change.
//
// The wrapper holds an ordered list of wrappings. Wrapping 0 breaks the whole
// text; wrapping i > 0 breaks each line of wrapping i - 1 separately. Each
// wrapping drives a restartable breaker (ZubTextBreaking::Algorithm) and keeps
// the end of every item it reports as a line end. Wrappings with an index below
// the valid count are recomputed as soon as something changes; the others only
// mark the changed stretches dirty and are recomputed on request
// (wrap_dirty_in, wrap_all_dirty).
//
// Units: positions and lengths are unsigned 64-bit code units of the wrapped
// text. Line ends of a wrapping are strictly increasing, the last one is the
// text's length; line k is [end k-1, end k) with 0 before the first. The
// mapping of a wrapping pairs line end k (side 0) with the line number k
// (side 1).
//
// Breakers: only code 1039 makes the wrapper feed the next chunk; 0 delivers an
// item, 1 ends the run; any other code of 1000 or more stops the recomputation,
// leaves its stretch dirty and is thrown as ZubError. Item ends that fall
// strictly inside an exclusion range (a fold's placeholder) are dropped; the
// end of a parent line is always a line end.
//
// Ownership: the wrapper holds the text, and per wrapping its breaker and
// restart states (reference counted). The exclusion ranges are borrowed and
// must outlive the wrapper or be cleared. The mappings are owned by the
// wrapper and live as long as their wrapping.
//
// Threads: main thread only; nothing is locked.
#pragma once

#include "Zub/zublib/core/FixedStorage.h"
#include "Zub/zublib/core/IOnDemandStreamRestartStates.h"
#include "Zub/zublib/core/ZubSmartPtr.h"
#include "Zub/zublib/diff/ZubTextBreakingAlgorithm.h"
#include "Zub/zublib/dynamic/PositionArrayReplacement.h"
#include "Zub/zublib/sequence/AssociationListConstOverPositionArray.h"
#include "Zub/zublib/sequence/PositionArrayStore.h"
#include "Zub/zublib/sequence/SRange1.h"
#include "Zub/zublib/sequence/StylePartitioning.h"
#include "Zub/zublib/text/IWrappingEvolutions.h"
#include "Zub/zublib/text/ZubTextEnumerator.h"

#include <cstdint>

class ZubRunnableBreaker;

namespace Zub::Text
{

class TextWrapper : public IWrappingEvolutions
{
public:
    using Range = SRange1<unsigned long long>;
    using LineEnds = PositionArray::Store<unsigned long long>;
    using LineMapping = AssociationListConstOverPositionArray<LineEnds>;
    // Boolean styles: true dirty, false clean.
    using DirtyStretches = StylePartitioning<>;
    // Ranges of the wrapped text inside which no line may end (sorted,
    // disjoint); the fold store's placeholder ranges.
    using ExclusionRanges = ZubTextBreaking::Algorithm::ExclusionRanges;

    struct SWrapping
    {
        // The breaker; null: nothing is computed, the line ends are only
        // spliced by the edits.
        ZubSmartPtr<ZubTextBreaking::Algorithm> algorithm;
        // Where the breaker can resume near a position; may be null (then
        // every recomputation starts at its parent line's start).
        ZubSmartPtr<IOnDemandStreamRestartStates> restart_states;
        LineEnds line_ends;
        // View of line_ends (points at the member above: a wrapping is never
        // copied or moved).
        LineMapping mapping;
        DirtyStretches dirty_stretches;

        SWrapping() : mapping(&line_ends) {}
        SWrapping(const SWrapping&) = delete;
        SWrapping& operator=(const SWrapping&) = delete;
    };

    // Valid count 0, no text, no exclusion ranges, dirty count 0, no wrappings.
    TextWrapper() = default;
    TextWrapper(const TextWrapper&) = delete;
    TextWrapper& operator=(const TextWrapper&) = delete;
    // Releases the wrappings' breakers and restart states, then the text.
    ~TextWrapper() override;

    // When fewer than n wrappings are held, they are replaced by n fresh ones
    // (no breaker, no restart states, no line end, empty dirty partition;
    // call set_wrapped_text afterwards); n or more are left as they are.
    // ZubError 1024 when memory runs out.
    void set_wrapping_count(std::uint32_t n);
    std::uint32_t get_wrapping_count() const { return m_wrappings.nb_elem(); }
    // Wrappings with an index below `count` are recomputed at once.
    void set_valid_count(std::uint32_t count) { m_valid_count = count; }
    std::uint32_t get_valid_count() const { return m_valid_count; }
    // Borrowed; null for none.
    void set_exclusion_ranges(const ExclusionRanges* ranges) { m_exclusion_ranges = ranges; }
    const ExclusionRanges* get_exclusion_ranges() const { return m_exclusion_ranges; }

    // Stores the text (null: an empty text) and resets every wrapping to one
    // dirty stretch [0, length) and the single line end {length}; then
    // recomputes wrapping 0 over the whole text. ZubError 1005 for a text of
    // unknown length; breaker and read failures pass through (see the class
    // comment).
    void set_wrapped_text(const ZubSmartPtr<ZubTextEnumerator>& text);
    const ZubSmartPtr<ZubTextEnumerator>& get_wrapped_text() const { return m_text; }
    // The text length the wrapper works with (followed through the edits).
    unsigned long long get_text_length() const { return m_length; }

    // Stores both in wrapping `index` (below the wrapping count, else ZubError
    // 1003) and invalidates [0, length) there.
    void set_wrapping_algorithm(std::uint32_t index,
                                const ZubSmartPtr<ZubTextBreaking::Algorithm>& algorithm,
                                const ZubSmartPtr<IOnDemandStreamRestartStates>& restart_states);

    // The text's [start, start + old_length) was replaced by new_length units:
    // marks and splices every wrapping, then invalidates [start, start +
    // new_length), at least one unit, in wrapping 0. While the text's length
    // differs from the length the replacements give (a sender that reports
    // several replacements after one change), that stretch is only marked
    // dirty; the immediate wrappings are recomputed when the two agree again.
    // `index` is not used. A
    // replacement reaching past the known length throws ZubError 1003 with
    // nothing changed. Ignored while no text is set.
    void
    wrapping_evolved(unsigned index,
                     const PositionArray::SReplacement<unsigned long long>& replacement) override;

    // Below the valid count: recomputes wrapping `index` over `range` now;
    // otherwise marks the range dirty there. The range is clipped to the text
    // and made at least one unit long. An index past the wrappings does nothing.
    void invalidate(std::uint32_t index, const Range& range);
    // For every lazy wrapping in order, recomputes each dirty stretch that
    // intersects `range` until none is left there.
    void wrap_dirty_in(const Range& range);
    // Recomputes the first dirty stretch of each lazy wrapping in turn until
    // none is left, asking `breaker` (null: never stop) before each parent
    // line; when it answers false the rest stays dirty.
    void wrap_all_dirty(ZubRunnableBreaker* breaker);

    // Number of wrappings that hold a dirty stretch (of at least one unit).
    std::int32_t get_dirty_count() const { return m_dirty_count; }

    // Wrapping `index` (below the wrapping count).
    const SWrapping& get_wrapping(std::uint32_t index) const { return m_wrappings[index]; }
    const LineEnds& get_line_ends(std::uint32_t index) const
    {
        return m_wrappings[index].line_ends;
    }
    const DirtyStretches& get_dirty_stretches(std::uint32_t index) const
    {
        return m_wrappings[index].dirty_stretches;
    }
    // The association-list view of wrapping `index`'s line ends; owned here.
    IAssociationListConstT<unsigned long long>& get_mapping(std::uint32_t index)
    {
        return m_wrappings[index].mapping;
    }
    // The first dirty stretch of wrapping `index` that intersects `within`
    // (whole, not clipped); false when there is none.
    bool find_dirty_stretch(std::uint32_t index, const Range& within, Range& stretch) const;

private:
    class BlockReader;

    // Recomputes wrapping i over r, parent line by parent line; false when the
    // breaker stopped it.
    bool recompute(std::uint32_t i, const Range& r, ZubRunnableBreaker* breaker);
    // Recomputes one parent line; returns the stretch now clean, and in
    // `changed` the stretch whose line ends were replaced.
    Range recompute_parent_line(std::uint32_t i, const Range& parent, const Range& part,
                                BlockReader& reader, Range& changed);
    // Replaces wrapping i's line ends in (from, to) (or (from, to] with
    // `through`) by `ends`.
    void replace_ends(LineEnds& line_ends, unsigned long long from, unsigned long long to,
                      bool through, const unsigned long long* ends, unsigned long count);
    void splice_wrapping(SWrapping& w, const PositionArray::SReplacement<unsigned long long>& r,
                         unsigned long long old_length);
    bool is_excluded(unsigned long long end, unsigned long& hint) const;
    Range normalized(const Range& range) const;
    void refresh_dirty_count();

    std::uint32_t m_valid_count = 0;
    ZubSmartPtr<ZubTextEnumerator> m_text;
    const ExclusionRanges* m_exclusion_ranges = nullptr;
    std::int32_t m_dirty_count = 0;
    FixedStorage<SWrapping> m_wrappings;
    unsigned long long m_length = 0;
    // A batch of replacements reported after the text changed is open: from
    // m_batch_start on, line ends may stem from text read ahead of them.
    bool m_batch_active = false;
    // The text and the replacements agreed at the batch's last replacement.
    bool m_batch_agreed = false;
    unsigned long long m_batch_start = 0;
};

} // namespace Zub::Text
