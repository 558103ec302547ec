// Zub::PatchingTextEditor: splice over the portion tree, the split of portions, and the
// block reading and block walking that clip the base's blocks to the portions.
#include "Zub/zublib/text/PatchingTextEditor.h"

#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/text/TextEditorSplicedEvent.h"
#include "Zub/zublib/text/ZubMbcsTool.h"

#include <algorithm>
#include <limits>

namespace Zub
{

namespace
{
// Positions are unsigned here but the portion tree counts in signed 64-bit. Keeping every total
// within this bound makes the casts to long long lossless, and it keeps a base portion's length
// from ever being all ones, the mark of an inserted portion.
constexpr std::uint64_t MAX_LENGTH = std::numeric_limits<long long>::max();
constexpr std::uint32_t BLOCK_FACTOR_WITHOUT_BASE = 4096;
} // namespace

PatchingTextEditor::PatchingTextEditor(const ZubSmartPtr<ZubTextEnumerator>& base)
    : m_portions(&split_portion)
{
    set_base(base);
}

PatchingTextEditor::~PatchingTextEditor()
{
    // Done here, while m_base and m_portions still exist, because watchers are told of the
    // destruction during this call.
    kill_watchable();
}

void PatchingTextEditor::set_base(const ZubSmartPtr<ZubTextEnumerator>& base)
{
    // The length is read and checked before any member changes, so a throw leaves the old base and
    // its edits in place.
    std::uint64_t length = 0;
    if (base)
    {
        length = base->get_length();
        if (length > MAX_LENGTH)
            throw ZubError(1005, "base text of unknown or too large length in PatchingTextEditor");
    }
    const ZubSmartPtr<ZubTextEnumerator> kept = base; // `base` may be m_base itself
    // Clears the tree. The old portions are positions in the old base and mean nothing in the new
    // one.
    m_portions.empty();
    m_base = kept;
    // A base of length 0 gives no portion: no portion ever has length 0.
    if (length != 0)
    {
        SPortion portion;
        portion.base_range = {0, length};
        m_portions.insert(0, static_cast<long long>(length), portion);
    }
}

// Works as a removal followed by an insertion at the same start, with the ZubError checks placed
// before the first tree change. With 10 units of text, range {8, 5} and a 3-unit text, the range
// becomes {8, 2}, the new length is 11 and the event carries {8, 2} and 3.
std::uint64_t PatchingTextEditor::splice(const Range& range, const ZubDescStr& text)
{
    if (!m_base)
        throw ZubError(1003, "no base text in PatchingTextEditor");
    const EEncoding encoding = get_encoding();
    ZubDescStr piece = text;
    if (piece.get_encoding() != encoding)
    {
        piece = text.converted(encoding, false);
        piece.set_encoding(encoding); // an empty text may come back untagged
    }
    // Whole units only, so that the portion's length is its text's length.
    const std::uint64_t units = piece.get_length();
    if (piece.get_byte_length() != units * ZubMbcsTool::get_code_unit_size(encoding))
        piece.assign_left(piece, units);

    // The tree's clamping, done here in unsigned arithmetic so that no position wraps.
    const std::uint64_t total = get_length();
    const std::uint64_t start = std::min<std::uint64_t>(range.start, total);
    const std::uint64_t length = std::min<std::uint64_t>(range.length, total - start);
    // Compares by subtraction because adding units to the remaining length could overflow. total -
    // length is what survives the removal and never exceeds MAX_LENGTH.
    if (units > MAX_LENGTH - (total - length))
        throw ZubError(1005, "text too long in PatchingTextEditor");

    if (length != 0)
        m_portions.remove(static_cast<long long>(start), static_cast<long long>(length), true);
    // An empty text inserts no node, which keeps the rule that no portion has length 0; the splice
    // is then a pure removal.
    if (units != 0)
    {
        SPortion portion;
        portion.inserted_text = piece;
        m_portions.insert(static_cast<long long>(start), static_cast<long long>(units), portion,
                          true);
    }
    // Sent last, so a watcher that reads the editor sees the new text. It is sent even when
    // nothing was removed or inserted.
    notify_watchers(TextEditorSplicedEvent(Range{start, length}, units));
    return units;
}

// Callback given to the tree in the constructor; it fills only the contents of the two pieces. A
// base portion {100, 50} cut at offset 20 becomes {100, 20} and {120, 30}.
void PatchingTextEditor::split_portion(long long offset, long long length, iterator node,
                                       iterator first, iterator second, void* user)
{
    (void)length;
    (void)user;
    // Without the copy, writing the left piece could shorten the source first: in a cut of 50
    // units at 20, the right length would come out as 20 - 20 instead of 50 - 20.
    const SPortion original = node->second; // one of the pieces is this node
    SPortion& left = first->second;
    SPortion& right = second->second;
    const auto k = static_cast<std::uint64_t>(offset);
    if (original.is_inserted())
    {
        // Copying the range carries over its all-ones length, so both pieces still count as
        // inserted.
        left.base_range = right.base_range = original.base_range;
        left.inserted_text.assign_left(original.inserted_text, k);
        right.inserted_text.assign_mid(original.inserted_text, k, ZUB_STR_END);
    }
    else
    {
        left.inserted_text = ZubDescStr();
        right.inserted_text = ZubDescStr();
        left.base_range = {original.base_range.start, k};
        right.base_range = {original.base_range.start + k, original.base_range.length - k};
    }
}

PatchingTextEditor::iterator PatchingTextEditor::find_portion(std::uint64_t position,
                                                              std::uint64_t& start) const
{
    const std::uint64_t total = static_cast<std::uint64_t>(m_portions.total());
    // Tested before the cast below, so a huge unsigned position never reaches the tree as a
    // negative number.
    if (position >= total)
    {
        start = total;
        return PortionTree::End();
    }
    long long s = 0;
    const iterator it = m_portions.find(static_cast<long long>(position), &s, false);
    start = static_cast<std::uint64_t>(s);
    return it;
}

// Maps the position into the base, fetches the base's block and trims it at both ends. For a
// portion starting at 10 over base {100, 50}, position 30 is base position 120. If the base block
// covers 90 to 170, 10 units are dropped in front and the rest is cut to 50, giving offset 20.
void PatchingTextEditor::get_block_containing_position(std::uint64_t position, ZubDescStr& block,
                                                       std::uint32_t& offset)
{
    std::uint64_t start = 0;
    const iterator it = find_portion(position, start);
    if (!it)
    {
        // The empty block still carries the editor's encoding.
        block = ZubDescStr(get_encoding());
        offset = 0;
        return;
    }
    const SPortion& portion = it->second;
    if (portion.is_inserted())
    {
        block = portion.inserted_text;
        offset = static_cast<std::uint32_t>(position - start);
        return;
    }
    const std::uint64_t base_start = portion.base_range.start;
    const std::uint64_t base_end = base_start + portion.base_range.length;
    const std::uint64_t base_position = base_start + (position - start);
    std::uint32_t base_offset = 0;
    m_base->get_block_containing_position(base_position, block, base_offset);
    std::uint64_t block_start = base_position - base_offset;
    if (block_start < base_start)
    {
        // The base block starts before the portion: drop what lies before it.
        const std::uint64_t drop = base_start - block_start;
        block.assign_mid(block, drop, ZUB_STR_END);
        // Cannot go below 0: base_position is at or after base_start, so the offset is at least as
        // large as the part dropped.
        base_offset -= static_cast<std::uint32_t>(drop);
        block_start = base_start;
    }
    if (block.get_length() > base_end - block_start)
        block.assign_left(block, base_end - block_start);
    offset = base_offset;
    if (offset > block.get_length())
        throw ZubError(1003, "wrong block mapping in PatchingTextEditor");
}

std::uint32_t PatchingTextEditor::get_approximate_block_factor()
{
    return m_base ? m_base->get_approximate_block_factor() : BLOCK_FACTOR_WITHOUT_BASE;
}

bool PatchingTextEditor::are_np_positions_starts()
{
    return m_base ? m_base->are_np_positions_starts() : false;
}

EEncoding PatchingTextEditor::get_encoding()
{
    return m_base ? m_base->get_encoding() : ZubEnc::unknown;
}

// An inserted text is one block, so its next block is the next portion. In a base portion the
// base's next block counts only if it starts inside the portion. For a portion at 10 over base
// {100, 50}, a next block at base 130 gives 40, while one at 160 gives the portion's end, 60.
std::uint64_t PatchingTextEditor::get_position_in_next_block(std::uint64_t position)
{
    std::uint64_t start = 0;
    const iterator it = find_portion(position, start);
    if (!it)
        return ZUB_TEXT_NO_POSITION;
    const std::uint64_t end = start + static_cast<std::uint64_t>(PortionTree::length_of(it));
    const SPortion& portion = it->second;
    if (!portion.is_inserted())
    {
        const std::uint64_t base_start = portion.base_range.start;
        const std::uint64_t base_position = base_start + (position - start);
        const std::uint64_t next = m_base->get_position_in_next_block(base_position);
        if (next != ZUB_TEXT_NO_POSITION)
        {
            // The base may answer with a position inside the next block, so it is taken back to
            // that block's start.
            const std::uint64_t next_start = m_base->get_block_start_position(next);
            if (next_start != ZUB_TEXT_NO_POSITION && next_start > base_position &&
                next_start < base_start + portion.base_range.length)
                return start + (next_start - base_start);
        }
    }
    return end;
}

std::uint64_t PatchingTextEditor::get_position_in_previous_block(std::uint64_t position)
{
    std::uint64_t start = 0;
    iterator it = find_portion(position, start);
    if (!it)
        return ZUB_TEXT_NO_POSITION;
    const SPortion& portion = it->second;
    if (!portion.is_inserted())
    {
        // When the position's clipped block does not start the portion, the block before it
        // lies in the same portion.
        const std::uint64_t base_start = portion.base_range.start;
        const std::uint64_t base_position = base_start + (position - start);
        const std::uint64_t block_start = m_base->get_block_start_position(base_position);
        if (block_start != ZUB_TEXT_NO_POSITION && block_start > base_start &&
            block_start <= base_position)
        {
            // block_start - 1 is the last unit of the preceding base block. It cannot wrap, as
            // block_start is greater than base_start. A block that begins before the portion is
            // reported at the portion's start.
            const std::uint64_t previous = m_base->get_block_start_position(block_start - 1);
            if (previous == ZUB_TEXT_NO_POSITION || previous <= base_start)
                return start;
            return start + (previous - base_start);
        }
    }
    // The position lies in the portion's first block: the block before is the last one of
    // the previous portion.
    if (it == m_portions.Begin())
        return ZUB_TEXT_NO_POSITION;
    --it;
    // `it` now names the previous portion, so taking its length from the old start gives its own
    // start.
    return last_block_start(it, start - static_cast<std::uint64_t>(PortionTree::length_of(it)));
}

std::uint64_t PatchingTextEditor::last_block_start(iterator it, std::uint64_t start)
{
    const SPortion& portion = it->second;
    if (portion.is_inserted())
        return start;
    const std::uint64_t base_start = portion.base_range.start;
    // No underflow, since a portion holds at least one unit.
    const std::uint64_t last = base_start + portion.base_range.length - 1;
    const std::uint64_t block_start = m_base->get_block_start_position(last);
    // A last block reaching back to or before the portion's beginning is clipped there, so the
    // portion is a single block. For base {100, 50} at start 10, a block start of 140 gives 50,
    // and one of 90 gives 10.
    if (block_start == ZUB_TEXT_NO_POSITION || block_start <= base_start || block_start > last)
        return start;
    return start + (block_start - base_start);
}

} // namespace Zub
