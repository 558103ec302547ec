// Zub::Text::TextWrapper: wrappings kept up to date by local recomputation.
#include "Zub/zublib/text/TextWrapper.h"

#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/core/ZubRunnableBreaker.h"
#include "Zub/zublib/sequence/PositionArraySplicedText.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace Zub::Text
{

namespace
{
constexpr unsigned long long NO_LIMIT = std::numeric_limits<unsigned long long>::max();
constexpr unsigned long NO_INDEX = ~0ul;

// Index of the first entry greater than p.
unsigned long first_after(const TextWrapper::LineEnds& ends, unsigned long long p)
{
    const unsigned long n = ends.nb_elem();
    unsigned long k = 0;
    if (ends.search(k, p, n))
    {
        while (k < n && ends[k] == p)
            ++k;
    }
    return k;
}

// Index of the first entry not below p.
unsigned long first_at_or_after(const TextWrapper::LineEnds& ends, unsigned long long p)
{
    const unsigned long n = ends.nb_elem();
    unsigned long k = 0;
    if (ends.search(k, p, n))
    {
        while (k > 0 && ends[k - 1] == p)
            --k;
    }
    return k;
}

bool has_dirty(const TextWrapper::DirtyStretches& d)
{
    const unsigned long runs = d.nb_elem();
    if (runs >= 2)
        return true;
    return runs == 1 && d.get_style(0) && d[0] < d[1];
}
} // namespace

// Reads the aligned view of the wrapped text in chunks, keeping the last block.
// Lives for one recomputation; the text must not change meanwhile.
class TextWrapper::BlockReader
{
public:
    explicit BlockReader(const ZubSmartPtr<ZubTextEnumerator>& text)
    {
        if (text)
            m_text = text->get_aligning_enumerator();
    }

    // The text from `position` to the end of its block, cut at the first
    // character boundary at or after `stop`; empty at or past the text's end.
    ZubDescStr chunk(unsigned long long position, unsigned long long stop)
    {
        ZubDescStr piece;
        if (!m_text)
            return piece;
        if (m_block.is_empty() || position < m_block_start ||
            position >= m_block_start + m_block.get_length())
        {
            std::uint32_t offset = 0;
            m_text->get_block_containing_position(position, m_block, offset);
            m_block_start = position - offset;
            if (m_block.get_length() <= offset)
            {
                m_block = ZubDescStr();
                return piece;
            }
        }
        const unsigned long long offset = position - m_block_start;
        const unsigned long long available = m_block.get_length() - offset;
        if (stop <= position || available <= stop - position)
        {
            if (stop <= position)
                return piece;
            piece.assign_mid(m_block, offset, available);
            return piece;
        }
        // Cut inside the block: walk characters so that no character is split.
        const std::uint32_t unit = m_block.get_unit_size();
        const std::uint32_t limit = static_cast<std::uint32_t>(m_block.get_byte_length());
        const std::uint32_t want = static_cast<std::uint32_t>((offset + (stop - position)) * unit);
        ZubDescStr::Iterator it(m_block, offset);
        while (it.get_byte_position() < want && it.get_byte_position() < limit)
            ++it;
        std::uint32_t end = std::min(it.get_byte_position(), limit);
        piece.assign_mid(m_block, offset, end / unit - offset);
        return piece;
    }

private:
    ZubSmartPtr<ZubTextEnumerator> m_text;
    ZubDescStr m_block;
    unsigned long long m_block_start = 0;
};

TextWrapper::~TextWrapper()
{
    for (std::uint32_t i = 0; i < m_wrappings.nb_elem(); ++i)
    {
        m_wrappings[i].algorithm.empty();
        m_wrappings[i].restart_states.empty();
    }
    m_text.empty();
}

void TextWrapper::set_wrapping_count(std::uint32_t n)
{
    if (m_wrappings.nb_elem() >= n)
        return;
    if (!m_wrappings.allocate(n))
        throw ZubError(1024, "in TextWrapper::set_wrapping_count");
    refresh_dirty_count();
}

void TextWrapper::set_wrapped_text(const ZubSmartPtr<ZubTextEnumerator>& text)
{
    unsigned long long length = 0;
    if (text)
    {
        length = text->get_length();
        if (length == ZUB_TEXT_NO_POSITION)
            throw ZubError(1005, "text of unknown length in TextWrapper::set_wrapped_text");
    }
    m_text = text;
    m_length = length;
    m_batch_active = false;
    for (std::uint32_t i = 0; i < m_wrappings.nb_elem(); ++i)
    {
        SWrapping& w = m_wrappings[i];
        if (!w.dirty_stretches.reset(0, length, true))
            throw ZubError(1024, "in TextWrapper::set_wrapped_text");
        w.line_ends.remove(0, w.line_ends.nb_elem());
        if (!w.line_ends.insert(0, length))
            throw ZubError(1024, "in TextWrapper::set_wrapped_text");
    }
    refresh_dirty_count();
    if (m_wrappings.nb_elem() != 0)
        recompute(0, Range(0, length), nullptr);
}

void TextWrapper::set_wrapping_algorithm(
    std::uint32_t index, const ZubSmartPtr<ZubTextBreaking::Algorithm>& algorithm,
    const ZubSmartPtr<IOnDemandStreamRestartStates>& restart_states)
{
    if (index >= m_wrappings.nb_elem())
        throw ZubError(1003, "bad wrapping index in TextWrapper::set_wrapping_algorithm");
    m_wrappings[index].algorithm = algorithm;
    m_wrappings[index].restart_states = restart_states;
    invalidate(index, Range(0, m_length));
}

void TextWrapper::wrapping_evolved(
    unsigned index, const PositionArray::SReplacement<unsigned long long>& replacement)
{
    (void)index;
    if (!m_text)
        return;
    const unsigned long long s = replacement.start;
    const unsigned long long n = replacement.old_length;
    const unsigned long long k = replacement.new_length;
    if (s > m_length || n > m_length - s || k > NO_LIMIT - (m_length - n))
        throw ZubError(1003, "replacement outside the text in TextWrapper::wrapping_evolved");
    // A sender may report several replacements after one change of the text
    // (the fold store's new placeholder lengths, each changing a length): the
    // text is then ahead of the replacements until the last one. Once they
    // agreed, a replacement that finds the text moved again, or one that keeps
    // the length, is a new change and closes the batch; one that changes the
    // length of a text that did not move continues it (the agreement was
    // chance).
    const unsigned long long text_length = m_text->get_length();
    if (m_batch_active && m_batch_agreed && (text_length != m_length || k == n))
        m_batch_active = false;
    const unsigned long long old_length = m_length;
    m_length = old_length - n + k;
    for (std::uint32_t i = 0; i < m_wrappings.nb_elem(); ++i)
        splice_wrapping(m_wrappings[i], replacement, old_length);
    refresh_dirty_count();
    const Range changed(s, s + std::max<unsigned long long>(k, 1));
    if (text_length != m_length)
    {
        // Only mark the stretch: the text cannot be read in these positions
        // yet. Positions before the batch's first start never move.
        m_batch_start = m_batch_active ? std::min(m_batch_start, s) : s;
        m_batch_active = true;
        m_batch_agreed = false;
        if (m_wrappings.nb_elem() != 0 &&
            !m_wrappings[0].dirty_stretches.set_styles_for(normalized(changed), true))
            throw ZubError(1024, "in TextWrapper::wrapping_evolved");
        refresh_dirty_count();
        return;
    }
    if (!m_batch_active)
    {
        invalidate(0, changed);
        return;
    }
    // The text and the replacements agree, maybe only by chance in the middle
    // of a batch: everything since the batch's first start is recomputed, and
    // the batch stays open in case more replacements follow.
    m_batch_start = std::min(m_batch_start, s);
    m_batch_agreed = true;
    invalidate(0, Range(m_batch_start, changed.end));
    const Range all(0, NO_LIMIT);
    for (std::uint32_t i = 0; i < m_valid_count && i < m_wrappings.nb_elem(); ++i)
    {
        Range stretch;
        while (find_dirty_stretch(i, all, stretch))
            recompute(i, stretch, nullptr);
    }
}

void TextWrapper::splice_wrapping(SWrapping& w,
                                  const PositionArray::SReplacement<unsigned long long>& r,
                                  unsigned long long old_length)
{
    const unsigned long long s = r.start;
    const unsigned long long n = r.old_length;
    const unsigned long long k = r.new_length;

    // Dirty stretches. With nothing inserted the mark is widened by one unit on
    // each side, so that no run of the partition collapses to nothing (its
    // boundaries stay strictly increasing); one more unit to recompute is
    // harmless.
    DirtyStretches& d = w.dirty_stretches;
    if (k == 0 && n != 0 && s == 0 && n == old_length)
    {
        if (!d.reset(0, 0, false))
            throw ZubError(1024, "in TextWrapper::wrapping_evolved");
    }
    else if (d.nb_boundaries() != 0)
    {
        if (k == 0)
        {
            if (n != 0 &&
                !d.set_styles_for(Range(s > 0 ? s - 1 : 0, std::min(s + n + 1, old_length)), true))
                throw ZubError(1024, "in TextWrapper::wrapping_evolved");
        }
        else if (n != 0 && !d.set_styles_for(Range(s, s + n), true))
            throw ZubError(1024, "in TextWrapper::wrapping_evolved");
        unsigned long move = NO_INDEX;
        if (k != 0)
        {
            // Past the boundaries equal to s, the partition's end at least.
            move = std::min<unsigned long>(d.locate(s), d.nb_boundaries() - 1);
        }
        PositionArray::spliced_text(d.get_store(), 0, false, Range(s, s + n), k, move);
    }

    // Line ends: drop those strictly inside the removed stretch, then splice so
    // that the end at the stretch's end lands behind the inserted text.
    LineEnds& ends = w.line_ends;
    if (n != 0)
    {
        const unsigned long a = first_after(ends, s);
        const unsigned long b = first_at_or_after(ends, s + n);
        if (a < b)
            ends.remove(a, b - a);
    }
    if (ends.nb_elem() == 0)
        return;
    unsigned long move = NO_INDEX;
    if (k != 0)
    {
        // The text's end always follows it (an insertion at the end lengthens
        // the last line).
        move = std::min<unsigned long>(first_after(ends, s), ends.nb_elem() - 1);
    }
    PositionArray::spliced_text(ends, 0, false, Range(s, s + n), k, move);
    if (k == 0 && n != 0)
    {
        // The end that sat at the stretch's end collapsed onto s.
        const unsigned long j = first_at_or_after(ends, s);
        if (j + 1 < ends.nb_elem() && ends[j + 1] == ends[j])
            ends.remove(j + 1, 1);
        // At the text's start it would make an empty first line: only an empty
        // text has an end at 0.
        if (ends.nb_elem() > 1 && ends[0] == 0)
            ends.remove(0, 1);
    }
}

TextWrapper::Range TextWrapper::normalized(const Range& range) const
{
    unsigned long long start = std::min(range.start, m_length);
    unsigned long long end = std::min(std::max(range.end, start), m_length);
    if (end == start)
    {
        if (start < m_length)
            end = start + 1;
        else if (start > 0)
            start = end - 1;
    }
    return Range(start, end);
}

void TextWrapper::invalidate(std::uint32_t index, const Range& range)
{
    if (index >= m_wrappings.nb_elem())
        return;
    const Range r = normalized(range);
    SWrapping& w = m_wrappings[index];
    if (!w.dirty_stretches.set_styles_for(r, true))
        throw ZubError(1024, "in TextWrapper::invalidate");
    refresh_dirty_count();
    if (index < m_valid_count)
        recompute(index, r, nullptr);
}

bool TextWrapper::find_dirty_stretch(std::uint32_t index, const Range& within, Range& stretch) const
{
    const DirtyStretches& d = m_wrappings[index].dirty_stretches;
    const unsigned long runs = d.nb_elem();
    if (runs == 0)
        return false;
    // An empty range stands for its first unit.
    const unsigned long long end = within.end > within.start ? within.end : within.start + 1;
    const unsigned long located = d.locate(within.start);
    unsigned long k = located == 0 ? 0 : located - 1;
    // Styles alternate: the run holding within.start or the next one.
    for (const unsigned long last = k + 1; k <= last && k < runs; ++k)
    {
        const unsigned long long rs = d[k];
        const unsigned long long re = d[k + 1];
        if (!(rs < end))
            break;
        if (d.get_style(k) && rs < re && within.start < re)
        {
            stretch = Range(rs, re);
            return true;
        }
    }
    return false;
}

void TextWrapper::wrap_dirty_in(const Range& range)
{
    for (std::uint32_t i = m_valid_count; i < m_wrappings.nb_elem(); ++i)
    {
        Range stretch;
        while (find_dirty_stretch(i, range, stretch))
            recompute(i, stretch, nullptr);
    }
}

void TextWrapper::wrap_all_dirty(ZubRunnableBreaker* breaker)
{
    const Range all(0, NO_LIMIT);
    while (m_dirty_count > 0)
    {
        bool any = false;
        for (std::uint32_t i = m_valid_count; i < m_wrappings.nb_elem(); ++i)
        {
            Range stretch;
            if (!find_dirty_stretch(i, all, stretch))
                continue;
            any = true;
            if (!recompute(i, stretch, breaker))
                return;
        }
        if (!any)
            return;
    }
}

bool TextWrapper::recompute(std::uint32_t i, const Range& range, ZubRunnableBreaker* breaker)
{
    SWrapping& w = m_wrappings[i];
    const Range r = normalized(range);
    if (!w.algorithm)
    {
        // Nothing to compute: the line ends stay as spliced.
        if (!w.dirty_stretches.set_styles_for(r, false))
            throw ZubError(1024, "in TextWrapper::recompute");
        refresh_dirty_count();
        invalidate(i + 1, r);
        return true;
    }
    BlockReader reader(m_text);
    // Parent lines: the whole text for wrapping 0, else the lines of wrapping
    // i - 1 that r touches.
    unsigned long first = 0;
    unsigned long last = 0;
    const LineEnds* parent_ends = i > 0 ? &m_wrappings[i - 1].line_ends : nullptr;
    if (parent_ends)
    {
        if (parent_ends->nb_elem() == 0)
            return true;
        const unsigned long top = parent_ends->nb_elem() - 1;
        const unsigned long long probe_end = r.end > r.start ? r.end - 1 : r.start;
        first = std::min(first_after(*parent_ends, r.start), top);
        last = std::min(first_after(*parent_ends, probe_end), top);
    }
    for (unsigned long j = first; j <= last; ++j)
    {
        if (breaker && !breaker->vrb_yield())
            return false;
        Range parent(0, m_length);
        if (parent_ends)
        {
            parent.start = j == 0 ? 0 : (*parent_ends)[j - 1];
            parent.end = (*parent_ends)[j];
        }
        Range part(std::max(r.start, parent.start), std::min(r.end, parent.end));
        if (part.end < part.start)
            part.end = part.start;
        Range changed;
        const Range done = recompute_parent_line(i, parent, part, reader, changed);
        if (!w.dirty_stretches.set_styles_for(done, false))
            throw ZubError(1024, "in TextWrapper::recompute");
        refresh_dirty_count();
        invalidate(i + 1, changed);
    }
    return true;
}

TextWrapper::Range TextWrapper::recompute_parent_line(std::uint32_t i, const Range& parent,
                                                      const Range& part, BlockReader& reader,
                                                      Range& changed)
{
    SWrapping& w = m_wrappings[i];
    ZubTextBreaking::Algorithm& algorithm = *w.algorithm;

    const std::int64_t max_length = algorithm.get_state_transition_text_max_length();

    // Start: a restart point strictly before the part (the end at the part's
    // start may itself have changed), else the parent line's start. The ends up
    // to the start are kept, so no dirty stretch may lie at it or within the
    // state-transition length before it: the part then grows back over it.
    Range span = part;
    unsigned long long start = parent.start;
    StreamRestartableAlgorithm::SRestartState state;
    while (w.restart_states && span.start > parent.start)
    {
        std::uint64_t sync = 0;
        w.restart_states->query_sync_point(0, span.start - 1, sync, state, nullptr);
        start = sync > parent.start && sync < span.start ? sync : parent.start;
        if (start == parent.start)
            break;
        const unsigned long long window =
            max_length < 0 ? NO_LIMIT : std::max<unsigned long long>(max_length, 1);
        const unsigned long long low =
            start - parent.start < window ? parent.start : start - window;
        Range dirty;
        if (!find_dirty_stretch(i, Range(low, start + 1), dirty) || dirty.start >= span.start)
            break;
        span.start = std::max(dirty.start, parent.start);
        start = parent.start;
    }
    if (start == parent.start)
        algorithm.reset(start);
    else
        algorithm.apply_restart_state(start, state);
    if (m_exclusion_ranges)
    {
        const int code = algorithm.set_breaks_exclusion_ranges(*m_exclusion_ranges);
        if (code >= 1000)
            throw ZubError(code);
    }

    // Stop: the part's end plus the breaker's state-transition maximum, or the
    // parent line's end.
    auto stop_after = [&](unsigned long long end)
    {
        if (max_length >= 0 && end < parent.end &&
            static_cast<unsigned long long>(max_length) < parent.end - end)
            return end + static_cast<unsigned long long>(max_length);
        return parent.end;
    };
    unsigned long long stop = stop_after(part.end);
    // Line ends in a dirty stretch are stale: one that the run meets is
    // recomputed whole, so that the ends kept past the stop are sound.
    for (unsigned long long cursor = start; cursor < stop && stop < parent.end;)
    {
        Range dirty;
        if (!find_dirty_stretch(i, Range(cursor, stop), dirty))
            break;
        if (dirty.end > part.end)
            stop = std::max(stop, stop_after(std::min(dirty.end, parent.end)));
        cursor = dirty.end;
    }

    std::vector<unsigned long long> ends;
    unsigned long exclusion_hint = 0;
    unsigned long long fed = start;
    bool end_added = false;
    bool reached_end = false;
    ZubDescStr chunk;
    for (;;)
    {
        std::uint64_t item_start = 0;
        std::uint64_t item_end = 0;
        std::uint8_t type = 0;
        const int code = algorithm.get_next_item(item_start, item_end, type);
        if (code == 0)
        {
            if (item_end > start && item_end <= parent.end &&
                (ends.empty() || item_end > ends.back()) && !is_excluded(item_end, exclusion_hint))
                ends.push_back(item_end);
            continue;
        }
        if (code == 1)
        {
            reached_end = true;
            break;
        }
        if (code != 1039 || end_added)
            throw ZubError(code == 1039 ? 1003 : code);
        if (fed >= stop)
        {
            if (stop < parent.end)
                break;
            algorithm.add_end();
            end_added = true;
            continue;
        }
        chunk = reader.chunk(fed, stop);
        if (chunk.is_empty())
            throw ZubError(1005, "text shorter than its length in TextWrapper");
        algorithm.continue_with_chunk(chunk);
        fed += chunk.get_length();
    }

    if (reached_end)
    {
        if (ends.empty() || ends.back() != parent.end)
        {
            if (parent.end > start)
                ends.push_back(parent.end);
        }
        replace_ends(w.line_ends, start, parent.end, true, ends.data(), ends.size());
        // An empty parent line (an empty text) keeps its end too.
        const unsigned long at = first_at_or_after(w.line_ends, parent.end);
        if (at == w.line_ends.nb_elem() || w.line_ends[at] != parent.end)
        {
            if (!w.line_ends.insert(at, parent.end))
                throw ZubError(1024, "in TextWrapper::recompute");
        }
        changed = Range(start, parent.end);
        return changed;
    }
    // Stopped before the parent line's end: the old ends from the stop on hold;
    // those the breaker reported replace everything before.
    const unsigned long long last = ends.empty() ? start : ends.back();
    const unsigned long long limit = std::max(stop, last + 1);
    replace_ends(w.line_ends, start, limit, false, ends.data(), ends.size());
    // Ends from the stop on that were replaced are new; the stretch after the
    // stop may still be dirty and is not marked clean.
    changed = Range(start, std::min(limit, parent.end));
    return Range(start, stop);
}

void TextWrapper::replace_ends(LineEnds& line_ends, unsigned long long from, unsigned long long to,
                               bool through, const unsigned long long* ends, unsigned long count)
{
    const unsigned long a = first_after(line_ends, from);
    const unsigned long b = through ? first_after(line_ends, to) : first_at_or_after(line_ends, to);
    const unsigned long old_count = b > a ? b - a : 0;
    // Overwrite in place, then grow or shrink at the end of the run.
    const unsigned long common = std::min<unsigned long>(old_count, count);
    for (unsigned long t = 0; t < common; ++t)
        line_ends.set(a + t, ends[t]);
    if (old_count > count)
        line_ends.remove(a + count, old_count - count);
    else if (count > old_count)
    {
        if (!line_ends.make_room(a + old_count, count - old_count))
            throw ZubError(1024, "in TextWrapper::recompute");
        for (unsigned long t = old_count; t < count; ++t)
            line_ends.set(a + t, ends[t]);
    }
}

bool TextWrapper::is_excluded(unsigned long long end, unsigned long& hint) const
{
    if (!m_exclusion_ranges)
        return false;
    const ExclusionRanges& ranges = *m_exclusion_ranges;
    const unsigned long n = ranges.nb_elem();
    if (n == 0)
        return false;
    // Ranges are sorted: find the last one that starts before `end`; ends come
    // in increasing order, so the hint only moves forward.
    unsigned long lo = hint < n ? hint : 0;
    if (lo > 0 && !(ranges[lo].start < end))
        lo = 0;
    unsigned long hi = n;
    while (lo < hi)
    {
        const unsigned long mid = lo + (hi - lo) / 2;
        if (ranges[mid].start < end)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo == 0)
        return false;
    hint = lo - 1;
    return end < ranges[lo - 1].end;
}

void TextWrapper::refresh_dirty_count()
{
    std::int32_t count = 0;
    for (std::uint32_t i = 0; i < m_wrappings.nb_elem(); ++i)
    {
        if (has_dirty(m_wrappings[i].dirty_stretches))
            ++count;
    }
    m_dirty_count = count;
}

} // namespace Zub::Text
