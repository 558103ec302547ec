#include "Zub/zublib/text/FoldedPositions.h"

#include "Zub/zublib/core/ZubError.h"

#include <algorithm>
#include <vector>

namespace Zub::Text
{

using Differentiation::Seq::IChangeList;
using Differentiation::Seq::SChange;

namespace
{

using ULL = unsigned long long;

constexpr std::uint32_t kept_flag_bits = SChange::sub_associations_bit | SChange::free_bit;

// Restores the muted flag of a store when a listener call ends, thrown or not.
class MutedScope
{
public:
    explicit MutedScope(FoldedPositions& folds) : m_folds(folds)
    {
        m_previous = folds.set_fold_listener_muted(true);
    }
    ~MutedScope() { m_folds.set_fold_listener_muted(m_previous); }
    MutedScope(const MutedScope&) = delete;
    MutedScope& operator=(const MutedScope&) = delete;

private:
    FoldedPositions& m_folds;
    bool m_previous;
};

// A one-element array of changes for replace_range.
class OneChange : public IObjArrayConst<SChange, unsigned long>
{
public:
    explicit OneChange(const SChange& change) : m_change(change) {}
    SChange operator[](unsigned long) const override { return m_change; }
    uint32_t nb_elem() const override { return 1; }

private:
    SChange m_change;
};

// First index i in [0, n) for which pred(i) holds, pred being false then true.
template <class Pred>
unsigned long first_where(unsigned long n, Pred pred)
{
    unsigned long lo = 0, hi = n;
    while (lo < hi)
    {
        unsigned long mid = lo + (hi - lo) / 2;
        if (pred(mid))
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

} // namespace

FoldedPositions::FoldedPositions()
    : m_fold_mapping(&m_folds, SPoint2<ULL>(0, 0), SPoint2<ULL>(0, 0)),
      m_placeholder_ranges(m_folds, 1)
{
    m_editor_watcher.set_receiver(this);
}

FoldedPositions::~FoldedPositions()
{
    m_editor_watcher.detach();
}

void FoldedPositions::set_change_listener(IWrappingEvolutions* listener, unsigned text_index)
{
    m_change_listener = listener;
    m_text_index = text_index;
}

bool FoldedPositions::set_fold_listener_muted(bool muted)
{
    bool previous = m_fold_listener_muted;
    m_fold_listener_muted = muted;
    return previous;
}

void FoldedPositions::set_text_editor(TextEditor* editor)
{
    m_editor_watcher.set_watched_object(editor);
}

void FoldedPositions::set_totals(ULL full, ULL folded)
{
    m_fold_mapping.set_end_point(SPoint2<ULL>(full, folded));
}

void FoldedPositions::notify_change(ULL start, ULL removed, ULL inserted)
{
    if (m_change_listener && (removed != 0 || inserted != 0))
        m_change_listener->wrapping_evolved(
            m_text_index, PositionArray::SReplacement<ULL>{start, removed, inserted});
}

template <class Change>
void FoldedPositions::run_or_queue(const SRequest& request, Change&& change)
{
    if (m_changing)
    {
        m_queued.push_back(request);
        m_queued.back().muted = m_fold_listener_muted;
        return;
    }
    m_changing = true;
    try
    {
        change();
        while (!m_queued.empty())
        {
            const SRequest next = m_queued.front();
            m_queued.pop_front();
            run_queued(next);
        }
    }
    catch (...)
    {
        m_queued.clear();
        m_changing = false;
        throw;
    }
    m_changing = false;
}

void FoldedPositions::run_queued(const SRequest& request)
{
    const bool muted = m_fold_listener_muted;
    m_fold_listener_muted = request.muted;
    try
    {
        switch (request.kind)
        {
        case SRequest::EKind::fold:
            do_add_fold(request.range, request.length, request.fold_kind);
            break;
        case SRequest::EKind::expand_at:
            do_expand_at(request.range.start);
            break;
        case SRequest::EKind::expand_all:
            do_expand_all();
            break;
        case SRequest::EKind::clear:
            do_clear_folds();
            break;
        case SRequest::EKind::placeholder_lengths:
            do_set_placeholder_lengths(request.length);
            break;
        case SRequest::EKind::full_length:
            do_set_full_length(request.length);
            break;
        case SRequest::EKind::splice:
            apply_edit(request.range.start, request.range.length(), request.length);
            break;
        }
    }
    catch (...)
    {
        m_fold_listener_muted = muted;
        throw;
    }
    m_fold_listener_muted = muted;
}

void FoldedPositions::move_queued(ULL s, ULL n, ULL k)
{
    // A position inside the replaced range keeps its offset as far as the inserted text
    // reaches, so a fold asked over replaced text folds the text that replaced it.
    const auto moved = [&](ULL p) { return p < s ? p : p >= s + n ? p - n + k : s + std::min(p - s, k); };
    for (SRequest& request : m_queued)
    {
        if (request.kind != SRequest::EKind::fold && request.kind != SRequest::EKind::expand_at)
            continue;
        // An end at the edit point stays (as a fold's end does); an empty range moves as
        // its start.
        const ULL start = moved(request.range.start);
        ULL end = request.range.end <= s ? request.range.end : moved(request.range.end);
        if (request.range.is_empty() || end < start)
            end = start;
        request.range = Range(start, end);
    }
}

void FoldedPositions::set_full_length(ULL length)
{
    SRequest request{SRequest::EKind::full_length, Range(0, 0), length};
    run_or_queue(request, [&] { do_set_full_length(length); });
}

void FoldedPositions::do_set_full_length(ULL length)
{
    ULL full = get_full_length();
    if (length > full)
        apply_edit(full, 0, length - full);
    else if (length < full)
        apply_edit(length, full - length, 0);
}

void FoldedPositions::add_fold(const Range& range, ULL placeholder_length, std::uint16_t kind)
{
    if (range.end < range.start || range.end > get_full_length())
        throw ZubError(1003, "bad range in add_fold");
    SRequest request{SRequest::EKind::fold, range, placeholder_length, kind};
    run_or_queue(request, [&] { do_add_fold(range, placeholder_length, kind); });
}

void FoldedPositions::do_add_fold(const Range& range, ULL placeholder_length, std::uint16_t kind)
{
    if (range.end < range.start || range.end > get_full_length())
        throw ZubError(1003, "bad range in add_fold");
    const unsigned long n = m_folds.nb_elem();
    unsigned long first, last;
    if (range.is_empty())
    {
        // An empty range folds only the fold that holds it strictly inside.
        SLocation at = locate(0, range.start);
        if (!at.inside || m_folds[at.index].start[0] == range.start)
            return;
        first = at.index;
        last = at.index + 1;
    }
    else
    {
        // The folds that the range overlaps: [first, last).
        first = first_where(n, [&](unsigned long i) { return m_folds[i].end[0] > range.start; });
        last = first_where(n, [&](unsigned long i) { return m_folds[i].start[0] >= range.end; });
        if (last < first)
            last = first;
    }

    ULL w0 = range.start, w1 = range.end;
    if (first < last)
    {
        SChange head = m_folds[first], tail = m_folds[last - 1];
        if (head.start[0] < w0)
            w0 = head.start[0];
        if (tail.end[0] > w1)
            w1 = tail.end[0];
    }
    // Folded positions of the widened range: both sides advance together outside folds.
    ULL y0 = w0, y1 = w1;
    if (first > 0)
    {
        SChange before = m_folds[first - 1];
        y0 = w0 - before.end[0] + before.end[1];
    }
    if (last > 0)
    {
        SChange prev = m_folds[last - 1];
        y1 = w1 - prev.end[0] + prev.end[1];
    }

    // The change the list builds for a merged stretch keeps no flag but the ones it
    // owns; the fold takes its kind beside them.
    SChange merged(w0, y0, w1, y0 + placeholder_length);
    merged.flags = (merged.flags & kept_flag_bits) |
                   ((std::uint32_t(kind) << SChange::diff_algo_shift) & SChange::diff_algo_mask);
    OneChange one(merged);
    m_folds.replace_range(first, last - first, &one);
    if (first + 1 < m_folds.nb_elem())
        m_folds.shift_for_text_splice(
            1, IChangeList::STextSplice{y0, y1 - y0, (long long)placeholder_length},
            2 * (first + 1), 2 * (first + 1));
    set_totals(get_full_length(), get_folded_length() - (y1 - y0) + placeholder_length);

    if (m_fold_listener && !m_fold_listener_muted)
    {
        MutedScope muted(*this);
        m_fold_listener->ch_contract(Range(w0, w1), placeholder_length);
    }
    notify_change(y0, y1 - y0, placeholder_length);
}

void FoldedPositions::apply_edit(ULL s, ULL n, ULL k)
{
    if (n == 0 && k == 0)
        return;
    const ULL full = get_full_length();
    if (s > full || n > full - s)
        throw ZubError(1003, "bad range in a folded text edit");

    // Folds [0, a) lie before the edit, [a, b) are touched, [b, count) lie after it. A
    // fold is touched when the removed range overlaps it or the edit point lies strictly
    // inside it; a fold that starts where the edit ends (or at an insertion point) moves.
    auto bounds = [&](unsigned long& a, unsigned long& b)
    {
        const unsigned long count = m_folds.nb_elem();
        b = first_where(count, [&](unsigned long i) { return m_folds[i].start[0] >= s + n; });
        a = first_where(b, [&](unsigned long i) { return m_folds[i].end[0] > s; });
    };
    unsigned long a, b;
    bounds(a, b);

    if (a < b && m_fold_listener && !m_fold_listener_muted)
    {
        // The folds may not change meanwhile: what the listener asks is queued.
        std::vector<ULL> starts;
        for (unsigned long i = a; i < b; ++i)
            starts.push_back(m_folds[i].start[0]);
        MutedScope muted(*this);
        for (ULL start : starts)
            m_fold_listener->ch_expand(start);
    }

    ULL w0 = s, w1 = s + n;
    if (a < b)
    {
        SChange head = m_folds[a], tail = m_folds[b - 1];
        if (head.start[0] < w0)
            w0 = head.start[0];
        if (tail.end[0] > w1)
            w1 = tail.end[0];
    }
    ULL y0 = w0, y1 = w1;
    if (a > 0)
    {
        SChange before = m_folds[a - 1];
        y0 = w0 - before.end[0] + before.end[1];
    }
    if (b > 0)
    {
        SChange prev = m_folds[b - 1];
        y1 = w1 - prev.end[0] + prev.end[1];
    }
    const ULL folded_inserted = (w1 - w0) - n + k;

    if (a < b)
        m_folds.replace_range(a, b - a, nullptr);
    if (a < m_folds.nb_elem())
    {
        m_folds.shift_for_text_splice(0, IChangeList::STextSplice{s, n, (long long)k}, 2 * a,
                                      2 * a);
        m_folds.shift_for_text_splice(
            1, IChangeList::STextSplice{y0, y1 - y0, (long long)folded_inserted}, 2 * a, 2 * a);
    }
    set_totals(full - n + k, get_folded_length() - (y1 - y0) + folded_inserted);
    move_queued(s, n, k);
    notify_change(y0, y1 - y0, folded_inserted);
}

void FoldedPositions::expand_at(ULL position)
{
    SRequest request{SRequest::EKind::expand_at, Range(position, position)};
    run_or_queue(request, [&] { do_expand_at(position); });
}

void FoldedPositions::do_expand_at(ULL position)
{
    ULL f = position;
    SLocation at = locate(0, position);
    if (at.inside)
        f = m_folds[at.index].start[0];
    const ULL full = get_full_length();
    if (f < full)
        apply_edit(f, 1, 1);
    else if (f == full && f != 0)
        apply_edit(f - 1, 1, 1);
}

void FoldedPositions::expand_all()
{
    run_or_queue(SRequest{SRequest::EKind::expand_all, Range(0, 0)}, [&] { do_expand_all(); });
}

void FoldedPositions::do_expand_all()
{
    // What the listeners ask meanwhile waits until every fold is gone.
    while (m_folds.nb_elem() != 0)
    {
        SChange first = m_folds[0];
        unsigned long count = m_folds.nb_elem();
        do_expand_at(first.start[0]);
        if (m_folds.nb_elem() >= count && m_folds[0].SRange2<ULL>::operator==(first))
            break; // cannot happen: an unfold removes its fold
    }
}

void FoldedPositions::clear_folds()
{
    run_or_queue(SRequest{SRequest::EKind::clear, Range(0, 0)}, [&] { do_clear_folds(); });
}

void FoldedPositions::do_clear_folds()
{
    m_folds.clear();
    set_totals(0, 0);
}

void FoldedPositions::set_placeholder_lengths(ULL length)
{
    SRequest request{SRequest::EKind::placeholder_lengths, Range(0, 0), length};
    run_or_queue(request, [&] { do_set_placeholder_lengths(length); });
}

void FoldedPositions::do_set_placeholder_lengths(ULL length)
{
    std::vector<PositionArray::SReplacement<ULL>> changed;
    const unsigned long count = m_folds.nb_elem();
    long long shift = 0;
    for (unsigned long i = 0; i < count; ++i)
    {
        SChange fold = m_folds[i];
        ULL old_length = fold.end[1] - fold.start[1];
        fold.start[1] += (ULL)shift;
        fold.end[1] = fold.start[1] + length;
        if (old_length != length || shift != 0)
            m_folds.set_at(i, fold);
        if (old_length != length)
        {
            changed.push_back({fold.start[1], old_length, length});
            shift += (long long)(length - old_length);
        }
    }
    set_totals(get_full_length(), get_folded_length() + (ULL)shift);
    for (const auto& replacement : changed)
        notify_change(replacement.start, replacement.old_length, replacement.new_length);
}

FoldedPositions::SLocation FoldedPositions::locate(unsigned side, ULL position) const
{
    // Boundaries of that side at or before the position; boundary 2i is the start of
    // fold i, 2i + 1 its end.
    const unsigned long boundaries = 2ul * m_folds.nb_elem();
    unsigned long passed = first_where(boundaries,
                                       [&](unsigned long k)
                                       {
                                           SChange fold = m_folds[k / 2];
                                           ULL boundary =
                                               (k & 1) ? fold.end[side] : fold.start[side];
                                           return boundary > position;
                                       });
    SLocation location;
    location.index = passed / 2;
    location.inside = (passed & 1) != 0 && location.index < m_folds.nb_elem();
    return location;
}

ZubDescStr FoldedPositions::get_folded_block_text_at(unsigned side, ULL position,
                                                     EEncoding encoding) const
{
    SLocation at = locate(side, position);
    if (!at.inside)
        throw ZubError(1003, ZubDescStr("bad position in get_folded_block_text_at", ZUB_STR_END,
                                        ZubEnc::us_ascii));
    return get_fold_placeholder(at.index, encoding);
}

ZubDescStr FoldedPositions::get_fold_placeholder(unsigned long index, EEncoding encoding) const
{
    if (!m_provider)
        return ZubDescStr(encoding);
    SChange fold = m_folds[index];
    IFoldPlaceholderProvider::SFold info{fold.start[0], fold.end[0] - fold.start[0],
                                         fold.end[1] - fold.start[1]};
    return m_provider->fpp_get_placeholder(m_text_index, info, std::uint16_t(fold.diff_algo()),
                                           encoding);
}

std::uint16_t FoldedPositions::get_fold_kind(unsigned long index) const
{
    return std::uint16_t(m_folds[index].diff_algo());
}

void FoldedPositions::tew_spliced(ZubWatcher<TextEditor>& watcher, const TextEditor::Range& range,
                                  std::uint64_t inserted_length)
{
    (void)watcher;
    SRequest request{SRequest::EKind::splice, Range(range.start, range.start + range.length),
                     inserted_length};
    run_or_queue(request, [&] { apply_edit(range.start, range.length, inserted_length); });
}

void FoldedPositions::vw_destroyed(ZubWatcherBase* watcher)
{
    (void)watcher;
}

} // namespace Zub::Text
