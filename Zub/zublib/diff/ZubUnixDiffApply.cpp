// ZubUnixDiff: applying patch items to a text, with a window of offsets, fuzz, reversal and
// rejected items; the patched text is described as output pieces.
#include "Zub/zublib/diff/ZubUnixDiff.h"

#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/text/ZubTextArray.h"
#include "Zub/zublib/text/ZubTextStreamIter.h"

#include <algorithm>
#include <vector>

namespace
{
using SSide = ZubUnixDiff::SPatchItem::SSide;
using Strings = CZUBList<ZubDescStr>;

// Every switch on but `blank_lines_as_empty_lines`: the patch's lines as they stand.
ZubLCSTextInput::SOptions exact_options()
{
    ZubLCSTextInput::SOptions options;
    options.match_line_endings = true;
    return options;
}

// The text's lines (its tokens, the final empty one included, which no patch line
// matches) and the matching rules, read once per application.
class Matcher
{
public:
    // The options and side options are copied, and `prepare` runs on the copies, so the caller's
    // records stay as they were. The text is held by reference and has to outlive the matcher.
    Matcher(const ZubTextArray& text, const ZubLCSTextInput::SOptions* options,
            const STextDiffSideOptions* text_side, const STextDiffSideOptions* patch_side)
        : m_text(text), m_options(options ? *options : exact_options()),
          m_count(int64_t(text.get_token_count()))
    {
        if (text_side)
            m_text_side = *text_side;
        if (patch_side)
            m_patch_side = *patch_side;
        m_text_side.prepare();
        m_patch_side.prepare();
    }

    int64_t line_count() const { return m_count; }

    // `side` found with the rules of locate_item; `offset` from its start.
    bool locate(const SSide& side, int32_t window, int32_t fuzz, int32_t base,
                int64_t first_free, int32_t& offset)
    {
        // A negative fuzz, start or count ends the search before any line is read, while a
        // negative window just counts as 0.
        if (fuzz < 0 || side.start < 0 || side.count < 0)
            return false;
        window = std::max(window, 0);
        const int64_t L = side.leading_context.Count(), C = side.lines.Count(),
                      T = side.trailing_context.Count();
        gather(side.leading_context, m_leading);
        gather(side.lines, m_changed);
        gather(side.trailing_context, m_trailing);
        int64_t previous_l = -1, previous_t = -1;
        // The whole window is searched at one fuzz level before the next level leaves out more
        // context. A full match further away therefore wins over a nearer one that needs fuzz.
        for (int32_t u = 0; u <= fuzz; ++u)
        {
            const int64_t l = kept(L, u, C), t = kept(T, u, C);
            if (l == previous_l && t == previous_t)
                break; // nothing more is left out at the higher levels
            previous_l = l;
            previous_t = t;
            bool negative = true, positive = true;
            int out_of_range = 0;
            for (int64_t step = 0; step <= 2 * int64_t(window); ++step)
            {
                // Steps 0, 1, 2, 3, 4 give distances 0, -1, 1, -2, 2, so the nearest place is
                // tried first and the earlier one wins at equal distance.
                const int64_t d = step == 0 ? 0 : step % 2 ? -(step + 1) / 2 : step / 2;
                if ((d < 0 && !negative) || (d > 0 && !positive))
                    continue;
                const int64_t q = int64_t(side.start) - l + base + d;
                if (q < first_free || q + l + C + t > line_count())
                {
                    if (++out_of_range == 2)
                        break;
                    (d < 0 ? negative : positive) = false;
                    if (d == 0)
                        positive = false;
                    continue;
                }
                if (matches(q, l, C, t))
                {
                    // The offset is counted from the side's start, so it does not depend on how
                    // many context lines were kept, and it can serve as the base for the next
                    // item.
                    offset = int32_t(base + d);
                    return true;
                }
            }
        }
        return false;
    }

private:
    // Text line `index`, read when first compared (mostly in increasing order, which the
    // cursor reads at one step per line).
    const ZubDescStr& line(int64_t index)
    {
        if (m_lines.empty())
        {
            // Both vectors get their full size on the first comparison; an application that
            // compares nothing allocates neither.
            m_lines.resize(size_t(m_count));
            m_read.resize(size_t(m_count), false);
        }
        if (!m_read[size_t(index)])
        {
            m_text.get_token_text(m_cursor, uint32_t(index), m_lines[size_t(index)]);
            m_read[size_t(index)] = true;
        }
        return m_lines[size_t(index)];
    }

    // Context lines kept at fuzz level u: at least one at an end that has context when the
    // side changes no line.
    static int64_t kept(int64_t context, int32_t u, int64_t changed)
    {
        // With 3 context lines, level 2 keeps 1. For a pure insertion level 3 also keeps 1 instead
        // of 0: with no changed lines and no context, `matches` would compare nothing and accept
        // the first place in range. The final minimum keeps an end without context at 0.
        int64_t k = std::max<int64_t>(context - u, 0);
        if (changed == 0)
            k = std::max<int64_t>(k, 1);
        return std::min(k, context);
    }

    static void gather(const Strings& list, std::vector<const ZubDescStr*>& out)
    {
        // The vectors hold pointers into the item's lists, giving `matches` access by index. They
        // are valid as long as that item is unchanged and are refilled at each `locate` call.
        out.clear();
        for (auto it = list.Begin(); it != list.End(); ++it)
            out.push_back(&*it);
    }

    bool same(int64_t text_line, const ZubDescStr& patch_line)
    {
        // The comparison gets copies, so neither the cached text line nor the caller's patch line
        // is handed to it.
        ZubDescStr a(line(text_line)), b(patch_line);
        return ZubLCSTextInput::compare_lines(a, b, m_options, m_text_side, m_patch_side) == 0;
    }

    // The last l leading lines, the changed lines and the first t trailing lines from q.
    bool matches(int64_t q, int64_t l, int64_t C, int64_t t)
    {
        // Fuzz drops the outermost lines: the first ones of the leading context and the last ones
        // of the trailing context. With 3 leading lines and 2 kept, the comparison starts at index
        // 3 - 2 = 1.
        const int64_t L = int64_t(m_leading.size());
        for (int64_t k = 0; k < l; ++k)
            if (!same(q + k, *m_leading[size_t(L - l + k)]))
                return false;
        for (int64_t k = 0; k < C; ++k)
            if (!same(q + l + k, *m_changed[size_t(k)]))
                return false;
        for (int64_t k = 0; k < t; ++k)
            if (!same(q + l + C + k, *m_trailing[size_t(k)]))
                return false;
        return true;
    }

    // A reference, not a copy: the lines cached below are read from it on demand.
    const ZubTextArray& m_text;
    ZubLCSTextInput::SOptions m_options;
    int64_t m_count; // tokens of the text, the final empty one included
    ZubTextArray::UsageCtxt m_cursor;
    std::vector<bool> m_read;
    STextDiffSideOptions m_text_side;
    STextDiffSideOptions m_patch_side;
    std::vector<ZubDescStr> m_lines;
    std::vector<const ZubDescStr*> m_leading, m_changed, m_trailing;
};

bool add_piece(CombStorage<ZubLCSDiff::SOutput>& output, int32_t side, int64_t start, int64_t count)
{
    // A null record means that memory ran out; the callers turn the false result into code 1024.
    ZubLCSDiff::SOutput* piece = output.new_top();
    if (!piece)
        return false;
    *piece = ZubLCSDiff::SOutput();
    piece->side = side;
    piece->start = int32_t(start);
    piece->count = int32_t(count);
    return true;
}

// An item that could be placed: starts and counts not negative, counts equal to the lines.
bool well_formed(const ZubUnixDiff::SPatchItem& item)
{
    // Code further on walks `lines` but moves positions by `count`, so the two have to agree
    // before an item is used.
    for (const SSide& side : item.sides)
        if (side.start < 0 || side.count < 0 || side.count != side.lines.Count())
            return false;
    return true;
}

EEncoding text_encoding(const ZubTextArray& text)
{
    // The first chunk stands for the whole text; a text without chunks counts as UTF-8.
    return text.get_chunk_count() ? text.get_chunk(0).get_encoding() : ZubEnc::utf8;
}
} // namespace

bool ZubUnixDiff::locate_item(const ZubTextArray& text, const SPatchItem::SSide& side,
                              int32_t window, int32_t fuzz, int32_t base_offset,
                              int32_t first_free_line, int32_t& offset,
                              const ZubLCSTextInput::SOptions* options,
                              const STextDiffSideOptions* text_side_options,
                              const STextDiffSideOptions* patch_side_options)
{
    // Each call builds its own matcher and so reads the text lines afresh, whereas `apply_patch`
    // shares one matcher among all its items.
    Matcher matcher(text, options, text_side_options, patch_side_options);
    return matcher.locate(side, window, fuzz, base_offset, first_free_line, offset);
}

// Walks the items in order, keeping `first_free`, the first text line not yet covered by a piece,
// and `offset`, the shift found for the last placed item. Each placed item adds the untouched text
// before it and then its replacement lines; the rest of the text follows at the end.
int ZubUnixDiff::apply_patch(const ZubTextArray& text, const CombStorage<SPatchItem>& items,
                             CombStorage<ZubLCSDiff::SOutput>& output,
                             CombStorage<ZubDescStr>& inserted, int32_t line_end_kind,
                             bool reversed, bool try_both_directions, int32_t window,
                             int32_t fuzz, CombStorage<unsigned long>* rejected,
                             const ZubLCSTextInput::SOptions* options,
                             const STextDiffSideOptions* text_side_options,
                             const STextDiffSideOptions* patch_side_options,
                             CombStorage<int>* offsets)
{
    Matcher matcher(text, options, text_side_options, patch_side_options);
    output.empty();
    inserted.empty();
    if (rejected)
        rejected->empty();
    if (offsets)
        offsets->empty();
    const bool convert = line_end_kind != 0 && line_end_kind != 100;
    const EEncoding encoding = text_encoding(text);
    const ZubDescStr delimiter =
        convert ? ZubTextStreamIter::get_line_delimiter_text(encoding, line_end_kind) : ZubDescStr();

    // `m` is the side searched for in the text; side 1 - m is the one put in its place.
    int m = reversed ? 1 : 0;
    int32_t offset = 0;
    int64_t first_free = 0;
    bool applied = false;
    const uint32_t count = items.nb_elem();
    for (uint32_t i = 0; i < count; ++i)
    {
        const SPatchItem& item = items[i];
        const bool usable = well_formed(item);
        int32_t found = 0;
        bool placed = usable && matcher.locate(item.sides[m], window, fuzz, offset, first_free, found);
        if (!placed && usable && try_both_directions && !applied)
        {
            // The other direction starts from offset 0, since a shift carried so far belongs to
            // the first direction. `m` stays switched even if this try fails too; the next item
            // can switch it back as long as nothing was applied.
            offset = 0;
            m = 1 - m;
            placed = matcher.locate(item.sides[m], window, fuzz, 0, first_free, found);
        }
        if (placed)
            offset = found;
        // Pushed before the item is accepted or rejected, so that entry i belongs to item i. A
        // rejected item gets the offset carried at that point.
        if (offsets && offsets->push(offset) < 0)
            return ZubError(1024).code();
        if (!placed)
        {
            if (!rejected)
            {
                ZubError::clear_thread_description();
                return 1079;
            }
            if (rejected->push(i) < 0)
                return ZubError(1024).code();
            continue;
        }
        const SSide& found_side = item.sides[m];
        const SSide& put = item.sides[1 - m];
        // Equals `q` plus the kept leading lines in `locate`, and `q` is at least `first_free`
        // there, so the check below guards an invariant.
        const int64_t p = int64_t(found_side.start) + offset;
        if (p < first_free)
            throw ZubError(1003, "in ZubUnixDiff::apply_patch, patch item start before already "
                                 "output lines");
        if (p > first_free && !add_piece(output, 0, first_free, p - first_free))
            return ZubError(1024).code();
        if (put.count != 0)
        {
            // The piece is added before its lines are pushed, because its start is the number of
            // lines inserted so far.
            if (!add_piece(output, 1, inserted.nb_elem(), put.count))
                return ZubError(1024).code();
            for (auto it = put.lines.Begin(); it != put.lines.End(); ++it)
            {
                ZubDescStr line(*it);
                if (convert)
                {
                    // Kind 100 leaves the line alone, so a last line without a line end does not
                    // gain one.
                    const int kind = ZubTextStreamIter::detect_line_delimiter(line);
                    if (kind != 100 && kind != line_end_kind)
                    {
                        line.trim_line_end();
                        // The delimiter has to be in the line's own encoding, which may differ
                        // from the text's; the one prepared above serves the equal case.
                        line += line.get_encoding() == encoding
                                    ? delimiter
                                    : ZubTextStreamIter::get_line_delimiter_text(
                                          line.get_encoding(), line_end_kind);
                    }
                }
                if (inserted.push(line) < 0)
                    return ZubError(1024).code();
            }
        }
        // Steps over the replaced lines but not over the trailing context, which the next item may
        // still match as its leading context.
        first_free = p + found_side.count;
        applied = true;
    }
    // Covers the tail, the final empty token included. If no item was placed, this single piece is
    // the whole text.
    if (first_free < matcher.line_count() &&
        !add_piece(output, 0, first_free, matcher.line_count() - first_free))
        return ZubError(1024).code();
    return 0;
}
