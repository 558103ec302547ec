/*
 * Serves a folded text to readers by stitching two sources together, without storing the result.
 * Each read asks the fold store where a folded position lies: inside a fold the placeholder text
 * answers, elsewhere the position is shifted to a full position and the base text answers. The
 * block read and the copying read share this mapping, and both query the fold store afresh, so
 * edits to the folds show up in the next read.
 */
#include "Zub/zublib/text/FoldedTextEnumerator.h"

#include "Zub/zublib/text/FoldedPositions.h"
#include "Zub/zublib/text/ZubMbcsTool.h"

#include <algorithm>
#include <cstring>

namespace Zub::Text
{

// m_encoding is read through m_base, so m_base must stay declared before it in the class.
FoldedTextEnumerator::FoldedTextEnumerator(const ZubSmartPtr<ZubTextEnumerator>& base,
                                           const FoldedPositions* folds, std::uint32_t aligning)
    : m_base(base), m_folds(folds), m_aligning(aligning), m_encoding(m_base->get_encoding())
{
}

std::uint64_t FoldedTextEnumerator::get_length()
{
    return m_folds->get_folded_length();
}

bool FoldedTextEnumerator::is_aligning() const
{
    return m_aligning != 0 && m_base->is_aligning();
}

void FoldedTextEnumerator::get_block_containing_position(std::uint64_t position, ZubDescStr& block,
                                                         std::uint32_t& offset)
{
    const std::uint64_t length = m_folds->get_folded_length();
    // Past this test a position outside every fold lies in a non-empty unfolded stretch.
    if (position >= length)
    {
        block = ZubDescStr(m_encoding);
        offset = 0;
        return;
    }
    FoldedPositions::SLocation at = m_folds->locate(1, position);
    if (at.inside)
    {
        Differentiation::Seq::SChange fold = m_folds->get_fold(at.index);
        block = m_folds->get_fold_placeholder(at.index, m_encoding);
        offset = std::uint32_t(position - fold.start[1]);
        return;
    }
    // The unfolded stretch [folded_start, folded_end) between fold index - 1 and fold
    // index starts at full_start in the base text.
    std::uint64_t folded_start = 0, full_start = 0, folded_end = length;
    // The end of the previous fold anchors both sides. With one fold of full [10, 30) shown as
    // folded [10, 13), position 15 gives folded_start 13 and full_start 30, so it reads full
    // position 32. Before the first fold both starts stay 0.
    if (at.index > 0)
    {
        Differentiation::Seq::SChange before = m_folds->get_fold(at.index - 1);
        folded_start = before.end[1];
        full_start = before.end[0];
    }
    if (at.index < m_folds->nb_folds())
        folded_end = m_folds->get_fold(at.index).start[1];
    ZubTextEnumerator::get_block_containing_position_in_range(
        position - folded_start, block, offset, full_start, folded_end - folded_start, *m_base);
}

void FoldedTextEnumerator::get_data_at_position(std::uint64_t position, void* buffer,
                                                std::uint32_t count, std::uint32_t& read)
{
    read = 0;
    if (count == 0 || position == ZUB_TEXT_NO_POSITION)
        return;
    const std::uint64_t length = m_folds->get_folded_length();
    // Comparing by subtraction keeps position + count from wrapping. As end - position never
    // exceeds count, the 32-bit casts below lose nothing.
    const std::uint64_t end = std::min(
        length, ZUB_TEXT_NO_POSITION - position > count ? position + count : ZUB_TEXT_NO_POSITION);
    const std::uint32_t unit =
        static_cast<std::uint32_t>(ZubMbcsTool::get_code_unit_size(m_encoding));
    auto* out = static_cast<std::uint8_t*>(buffer);
    // Piece by piece as the default's get_text reads blocks: a placeholder from the
    // position's offset in it, else the unfolded stretch up to the next fold; an
    // empty piece ends the read.
    std::uint64_t at = position;
    // With that same fold and a 3-unit placeholder text, reading 10 units from 8 takes 2 from the
    // base, 3 from the placeholder, then 5 from full position 30.
    while (at < end)
    {
        const FoldedPositions::SLocation where = m_folds->locate(1, at);
        std::uint64_t got = 0;
        if (where.inside)
        {
            const Differentiation::Seq::SChange fold = m_folds->get_fold(where.index);
            ZubDescStr piece = m_folds->get_fold_placeholder(where.index, m_encoding);
            piece.assign_mid(piece, at - fold.start[1], ZUB_STR_END);
            got = std::min<std::uint64_t>(piece.get_length(), end - at);
            if (got != 0)
                std::memcpy(out, piece.get_data(), static_cast<std::size_t>(got * unit));
        }
        else
        {
            // The stretch between fold index - 1 and fold index, as in
            // get_block_containing_position.
            std::uint64_t folded_start = 0, full_start = 0, folded_end = length;
            if (where.index > 0)
            {
                const Differentiation::Seq::SChange before = m_folds->get_fold(where.index - 1);
                folded_start = before.end[1];
                full_start = before.end[0];
            }
            if (where.index < m_folds->nb_folds())
                folded_end = m_folds->get_fold(where.index).start[1];
            // Stops at the next fold's start, since the base text continues there with hidden
            // units.
            const auto want = static_cast<std::uint32_t>(std::min(end, folded_end) - at);
            std::uint32_t base_read = 0;
            m_base->get_data_at_position(full_start + (at - folded_start), out, want, base_read);
            got = std::min(base_read, want);
        }
        if (got == 0)
            break;
        at += got;
        // Positions count code units but out is a byte pointer, hence the factor.
        out += got * unit;
    }
    read = static_cast<std::uint32_t>(at - position);
}

} // namespace Zub::Text
