#include "Zub/zublib/text/FoldedTextEnumerator.h"

#include "Zub/zublib/text/FoldedPositions.h"

namespace Zub::Text
{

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

} // namespace Zub::Text
