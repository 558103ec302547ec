// ZubTextEnumerator: the default operations, get_text and the range cut used by
// excerpts and folded texts. get_aligning_enumerator lives in
// ZubTextEnumeratorAligning.cpp (it needs the auto-align wrapper).
#include "Zub/zublib/text/ZubTextEnumerator.h"

#include "Zub/zublib/core/CZUBList.h"
#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/text/ZubMbcsTool.h"

#include <algorithm>
#include <cstring>

namespace
{
// Block length of the default block reading when the enumerator gives no usable factor.
constexpr std::uint32_t DEFAULT_BLOCK_FACTOR = 0x4000;
} // namespace

// No copy is made, so this default only fits a text that stays unchanged while held; a kind whose
// text can change has to override it.
ZubSmartPtr<ZubTextEnumerator> ZubTextEnumerator::get_snapshot_enumerator()
{
    return ZubSmartPtr<ZubTextEnumerator>(this);
}

void ZubTextEnumerator::get_block_at_position(std::uint64_t position, ZubDescStr& block)
{
    std::uint32_t offset = 0;
    get_block_containing_position(position, block, offset);
    // Default block reading past the end can give an offset beyond the block's length: with 10
    // units of text and position 12, the block has 10 units and the offset is 12. get_text relies
    // on the cut then leaving nothing, since an empty piece ends its loop.
    if (offset != 0)
        block.assign_mid(block, offset, ZUB_STR_END);
}

// Runs through get_text, get_block_at_position and get_block_containing_position, whose default
// calls back here. A subclass that overrides neither side of this pair would recurse without end.
void ZubTextEnumerator::get_data_at_position(std::uint64_t position, void* buffer,
                                             std::uint32_t count, std::uint32_t& read)
{
    read = 0;
    if (count == 0 || position == ZUB_TEXT_NO_POSITION)
        return;
    // Compares the room left instead of adding first, so the sum cannot wrap: 5 units below
    // ZUB_TEXT_NO_POSITION with count 10, the end becomes ZUB_TEXT_NO_POSITION.
    std::uint64_t end =
        ZUB_TEXT_NO_POSITION - position > count ? position + count : ZUB_TEXT_NO_POSITION;
    const std::uint64_t length = get_length();
    if (length != ZUB_TEXT_NO_POSITION)
        end = std::min(end, length);
    if (end <= position)
        return;
    const ZubDescStr text = get_text(position, end);
    const std::uint32_t unit =
        static_cast<std::uint32_t>(ZubMbcsTool::get_code_unit_size(get_encoding()));
    // get_text may stop early, so the units copied come from the bytes it really returned; the cap
    // at count keeps the copy inside the caller's buffer.
    const std::uint64_t units = std::min<std::uint64_t>(text.get_byte_length() / unit, count);
    if (units != 0)
        std::memcpy(buffer, text.get_data(), static_cast<std::size_t>(units * unit));
    read = static_cast<std::uint32_t>(units);
}

void ZubTextEnumerator::get_block_containing_position(std::uint64_t position, ZubDescStr& block,
                                                      std::uint32_t& offset)
{
    const EEncoding encoding = get_encoding();
    const std::uint32_t unit =
        static_cast<std::uint32_t>(ZubMbcsTool::get_code_unit_size(encoding));
    std::uint32_t factor = get_approximate_block_factor();
    if (factor == 0 || factor == 0xFFFFFFFFu)
        factor = DEFAULT_BLOCK_FACTOR;

    block.clear();
    block.set_encoding(encoding);
    offset = 0;
    if (position == ZUB_TEXT_NO_POSITION)
        return;
    // The product is formed in 64 bits so that the limit check below sees its true size:
    // 0x40000000 units of 4 bytes would wrap to 0 in 32 bits, but here raise 1024.
    const std::uint64_t byte_count = std::uint64_t(factor) * unit;
    std::uint8_t* buffer = nullptr;
    if (byte_count >= 0xFFFFFFFFu || !block.reserve(factor, encoding) ||
        !block.get_buffer(buffer, 0, static_cast<std::uint32_t>(byte_count)) || buffer == nullptr)
        throw ZubError(1024, "in ZubTextEnumerator::get_block_containing_position");

    // With a factor of 0x4000, position 0x5001 gives start 0x4000 and offset 0x1001.
    const std::uint64_t start = position - position % factor;
    std::uint32_t read = 0;
    try
    {
        get_data_at_position(start, buffer, factor, read);
    }
    catch (...)
    {
        // The buffer already has its full size but may be only partly filled, so the caller gets
        // an empty block along with the original error.
        block.clear();
        throw;
    }
    block.assign_sub(block, 0, std::min(read, factor) * unit);
    offset = static_cast<std::uint32_t>(position - start);
}

std::uint64_t ZubTextEnumerator::get_position_in_previous_block(std::uint64_t position)
{
    // For the end position the start returned is the length itself, so the result is the last unit
    // of the text.
    const std::uint64_t start = get_block_start_position(position);
    // A block starting at 0 has no predecessor: 0 - 1 is all ones.
    return start == ZUB_TEXT_NO_POSITION ? ZUB_TEXT_NO_POSITION : start - 1;
}

std::uint64_t ZubTextEnumerator::get_position_in_next_block(std::uint64_t position)
{
    ZubDescStr block;
    std::uint32_t offset = 0;
    get_block_containing_position(position, block, offset);
    // Equals block start plus block length: position 0x5001 at offset 0x1001 in a full block of
    // 0x4000 units gives 0x8000.
    return position + block.get_length() - offset;
}

std::uint64_t ZubTextEnumerator::get_block_start_position(std::uint64_t position)
{
    if (position == ZUB_TEXT_NO_POSITION)
        return ZUB_TEXT_NO_POSITION;
    // Answered before any read, because the end position lies in no block and an empty read there
    // would raise 1005 below.
    const std::uint64_t length = get_length();
    if (position == length)
        return length;
    ZubDescStr block;
    std::uint32_t offset = 0;
    get_block_containing_position(position, block, offset);
    if (block.is_empty())
        throw ZubError(1005, "in ZubTextEnumerator::get_block_start_position, empty block");
    return position - offset;
}

// Walks block by block. With blocks of 0x4000 units, the range 0x3FF0 to 0x4010 takes 0x10 units
// from the first block, then cuts the second to 0x10 and joins both.
ZubDescStr ZubTextEnumerator::get_text(std::uint64_t start, std::uint64_t end)
{
    ZubDescStr first;
    CZUBList<ZubDescStr> pieces;
    std::uint32_t piece_count = 0;
    std::uint64_t position = start;
    ZubDescStr piece;
    while (position < end && position != ZUB_TEXT_NO_POSITION)
    {
        get_block_at_position(position, piece);
        const std::uint64_t length = piece.get_length();
        // Without this stop an empty piece would leave the position unchanged and the loop would
        // never finish.
        if (length == 0)
            break;
        if (length > end - position)
            piece.assign_left(piece, end - position);
        position += piece.get_length();
        if (piece_count == 0)
            first = piece;
        else
        {
            // The first piece is held outside the list so that a one-block range needs no join; it
            // enters the list once, ahead of the second piece, which keeps the text order.
            if (piece_count == 1)
                pieces.AddTail(first);
            pieces.AddTail(piece);
        }
        ++piece_count;
    }
    if (piece_count == 0)
        return ZubDescStr(get_encoding());
    if (piece_count == 1)
        return first;
    return ZubDescStr::join(pieces, ZubDescStr(), get_encoding());
}

void ZubTextEnumerator::get_block_containing_position_in_range(
    std::uint64_t position, ZubDescStr& block, std::uint32_t& offset, std::uint64_t range_start,
    std::uint64_t range_length, ZubTextEnumerator& enumerator)
{
    const std::uint64_t range_end = ZUB_TEXT_NO_POSITION - range_start > range_length
                                        ? range_start + range_length
                                        : ZUB_TEXT_NO_POSITION;
    // The second test keeps range_start + position below ZUB_TEXT_NO_POSITION, so the sum passed
    // on cannot wrap even when range_length is all ones.
    if (position >= range_length || position >= ZUB_TEXT_NO_POSITION - range_start)
    {
        // At or after the end of the range.
        block.clear();
        block.set_encoding(enumerator.get_encoding());
        offset = 0;
        return;
    }
    enumerator.get_block_containing_position(range_start + position, block, offset);
    // Example: range start 100, length 50, position 10, and a block starting at 80. The offset is
    // 30, so 20 units are dropped and the offset becomes 10.
    if (offset > position)
    {
        // The block starts before the range: drop what lies before it.
        block.assign_mid(block, offset - position, ZUB_STR_END);
        offset = static_cast<std::uint32_t>(position);
    }
    // Counted in the wrapped enumerator's positions, like range_end, and taken after the front
    // cut: 100 + 10 - 10 = 100 in the example above.
    const std::uint64_t block_start = range_start + position - offset;
    if (block_start >= range_end)
    {
        block.assign_left(block, 0);
        offset = 0;
        return;
    }
    // Drops what lies past the range; in the example at most 150 - 100 = 50 units remain. The
    // offset stays valid because only the tail is removed.
    if (block.get_length() > range_end - block_start)
        block.assign_left(block, range_end - block_start);
}
