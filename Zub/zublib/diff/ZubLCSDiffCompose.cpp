// ZubLCSDiff composition: the lines that a list of output pieces names, read from the
// sides' text arrays.
#include "Zub/zublib/diff/ZubLCSDiff.h"

#include "Zub/zublib/core/FixedStorageS.h"
#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/text/ZubTextArray.h"

namespace
{
// Appends the texts of tokens [first, first + count) of `text`, read through `cursor`.
void append_tokens(const ZubTextArray& text, ZubTextArray::UsageCtxt& cursor, int32_t first,
                   int32_t count, CombStorage<ZubDescStr>& lines, const char* context)
{
    ZubDescStr token;
    for (int32_t k = 0; k < count; ++k)
    {
        text.get_token_text(cursor, uint32_t(first + k), token);
        if (lines.push(token) < 0)
            throw ZubError(1024, context);
    }
}
} // namespace

void ZubLCSDiff::compose(int32_t side_count, const ZubTextArray* const* texts,
                         const CombStorage<SOutput>& pieces, CombStorage<ZubDescStr>& lines)
{
    lines.empty();
    // Each side is read through a cursor of its own, so that reading its tokens in order
    // costs one step each.
    FixedStorageS<ZubTextArray::UsageCtxt> cursors;
    if (side_count > 0 && !cursors.allocate_zero(uint32_t(side_count)))
        throw ZubError(1024, "FixedStorage");
    for (uint32_t i = 0; i < pieces.nb_elem(); ++i)
    {
        const SOutput& piece = pieces[i];
        if (piece.side < 0 || piece.side >= side_count)
            throw ZubError(1003, "in ZubLCSDiff::compose, trying to compose from unavailable side");
        append_tokens(*texts[piece.side], cursors[uint32_t(piece.side)], piece.start, piece.count,
                      lines, "in ZubLCSDiff::compose");
    }
}

void ZubLCSDiff::collect_side_outputs(int32_t side, CombStorage<SOutput>& pieces,
                                      const ZubTextArray& text, CombStorage<ZubDescStr>& lines)
{
    ZubTextArray::UsageCtxt cursor;
    for (uint32_t i = 0; i < pieces.nb_elem(); ++i)
    {
        SOutput& piece = pieces[i];
        if (piece.side != side)
            continue;
        const int32_t first = int32_t(lines.nb_elem());
        append_tokens(text, cursor, piece.start, piece.count, lines,
                      "in ZubLCSDiff::collect_side_outputs");
        piece.start = first;
    }
}
