// Zub::Text::FoldedTextEnumerator: reads the folded text of a
// Zub::Text::FoldedPositions: unfolded stretches come from the base text,
// each fold reads as its placeholder text.
//
// Units: folded positions, code units of the base text's encoding.
//
// Ownership: reference counted (ZubSmartPtr). Holds the base text; the fold
// store is not owned and must outlive the enumerator.
//
// Threads: main thread only (the fold store follows the main thread's edits).
#pragma once

#include "Zub/zublib/core/ZubSmartPtr.h"
#include "Zub/zublib/text/EEncoding.h"
#include "Zub/zublib/text/ZubTextEnumerator.h"

#include <cstdint>

namespace Zub::Text
{

class FoldedPositions;

class FoldedTextEnumerator : public ZubTextEnumerator
{
public:
    // `base` is the full text; `aligning` nonzero lets is_aligning answer the
    // base's answer (the layout gives 1). The encoding is read from the base now.
    FoldedTextEnumerator(const ZubSmartPtr<ZubTextEnumerator>& base, const FoldedPositions* folds,
                         std::uint32_t aligning);

    // The folded total.
    std::uint64_t get_length() override;
    EEncoding get_encoding() override { return m_encoding; }
    bool is_aligning() const override;
    // Inside a fold: the fold's placeholder, offset from its start. Outside: the
    // base's block holding the matching full position, cut to the unfolded
    // stretch that holds it. At or after the end: an empty block, offset 0.
    void get_block_containing_position(std::uint64_t position, ZubDescStr& block,
                                       std::uint32_t& offset) override;
    // The same units as the default (the text from `position` on, stopping at the
    // end or at a placeholder that reads shorter than its length), but unfolded
    // stretches are copied with the base's get_data_at_position: a read costs its
    // `count` units, not whole base blocks, whose size may grow with the text.
    void get_data_at_position(std::uint64_t position, void* buffer, std::uint32_t count,
                              std::uint32_t& read) override;

    const ZubSmartPtr<ZubTextEnumerator>& get_base() const { return m_base; }
    const FoldedPositions* get_folds() const { return m_folds; }

private:
    ZubSmartPtr<ZubTextEnumerator> m_base;
    const FoldedPositions* m_folds;
    std::uint32_t m_aligning;
    EEncoding m_encoding;
};

} // namespace Zub::Text
