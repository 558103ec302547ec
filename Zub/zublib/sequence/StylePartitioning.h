// Zub::StylePartitioning: a Partitioning whose runs each carry a style, kept
// minimal: restyling merges runs that end up with equal styles next to each
// other, so a boundary separates two different styles, except where an edit
// of the boundaries left an empty run (two equal neighbouring boundaries),
// which restyles accept. Storage holds the styles
// (StylePartitioningBooleanStorage for booleans, StylePartioningStorage for
// any style kept one per boundary).
//
// The boundaries follow text edits through PositionArray::spliced_text on
// get_store(): styles stay, boundaries inside removed text collapse onto the
// edit point. A caller splicing them passes the first index past the
// boundaries equal to the edit's start (limited to the last index) as the first
// index to move, or all ones when nothing is inserted.
//
// Units: positions of T; indices count boundaries (run i starts at boundary
// i). Not locked: one thread at a time. Storage failures return false and
// leave the partition unchanged (splice: the runs already copied stay).
#pragma once

#include "Zub/zublib/core/ZubMover.h"
#include "Zub/zublib/core/ZubSort.h"
#include "Zub/zublib/sequence/Partitioning.h"
#include "Zub/zublib/sequence/SRange1.h"
#include "Zub/zublib/sequence/StylePartitioningBooleanStorage.h"

namespace Zub
{

template <class Storage = StylePartitioningBooleanStorage, class T = unsigned long long,
          class Comparator = ZubComparator<T>, class Mover = ZubAssignMover<T>>
class StylePartitioning : public Partitioning<T, Comparator, Mover>
{
public:
    using Style = typename Storage::Style;
    using Base = Partitioning<T, Comparator, Mover>;

    // Makes the partition the single run [start, end) of style s.
    bool reset(T start, T end, const Style& s)
    {
        this->m_boundaries.remove(0, this->m_boundaries.nb_elem());
        if (!this->m_boundaries.insert(0, start) || !this->m_boundaries.insert(1, end))
        {
            this->m_boundaries.remove(0, this->m_boundaries.nb_elem());
            m_styles.reset(0, s);
            return false;
        }
        if (!m_styles.reset(2, s))
        {
            this->m_boundaries.remove(0, this->m_boundaries.nb_elem());
            m_styles.reset(0, s);
            return false;
        }
        return true;
    }

    // Style of run i.
    Style get_style(unsigned long i) const { return m_styles.get(i); }

    // Gives [range.start, range.end) the style s. The range is clipped to the
    // partitioned stretch. hint (all ones counting as 0) is a lower bound for
    // the run of range.start. out_index, when given, receives the index of the
    // run that now starts the range (the run it joined), or all ones for an
    // empty range. False on exhausted memory (nothing changed).
    bool set_styles_for(const SRange1<T>& range, const Style& s, unsigned long hint = ~0ul,
                        unsigned long* out_index = nullptr)
    {
        const unsigned long nb = this->m_boundaries.nb_elem();
        T rs = range.start;
        T re = range.end;
        if (nb != 0)
        {
            T b0 = this->m_boundaries[0];
            T bn = this->m_boundaries[nb - 1];
            if (rs < b0)
                rs = b0;
            if (bn < re)
                re = bn;
        }
        if (nb == 0 || !(rs < re))
        {
            if (out_index)
                *out_index = ~0ul;
            return true;
        }
        const unsigned long ks = this->locate(rs, hint) - 1;
        const T h = this->m_boundaries[ks];
        const unsigned long ke = this->locate(re, ks) - 1;

        unsigned long first;
        unsigned long result;
        bool insert_start = false;
        if (Storage::equal(m_styles.get(ks), s))
        {
            result = ks;
            first = ks + 1;
        }
        else if (rs == h && ks > 0 && Storage::equal(m_styles.get(ks - 1), s))
        {
            result = ks - 1;
            first = ks;
        }
        else
        {
            first = rs == h ? ks : ks + 1;
            result = first;
            insert_start = true;
        }

        unsigned long last;
        bool insert_end = false;
        Style end_style = s;
        if (ke == nb - 1)
            last = ke;
        else if (!Storage::equal(m_styles.get(ke), s) && re == this->m_boundaries[ke])
            last = ke;
        else
        {
            last = ke + 1;
            if (!Storage::equal(m_styles.get(ke), s))
            {
                insert_end = true;
                end_style = m_styles.get(ke);
            }
        }

        Style inserted[2] = {s, end_style};
        const unsigned long n_insert = (insert_start ? 1 : 0) + (insert_end ? 1 : 0);
        const Style* from = insert_start ? inserted : inserted + 1;
        // The new boundaries go in before the old ones leave, so that a
        // storage failure changes nothing: written at `last`, they reach
        // `first` when [first, last) is removed.
        if (!this->m_boundaries.make_room(last, n_insert))
            return false;
        if (!m_styles.replace(first, last - first, from, n_insert))
        {
            this->m_boundaries.remove(last, n_insert);
            return false;
        }
        unsigned long at = last;
        if (insert_start)
            this->m_boundaries.set(at++, rs);
        if (insert_end)
            this->m_boundaries.set(at, re);
        const unsigned long pending = this->m_boundaries.pending_boundary();
        this->m_boundaries.remove(first, last - first);
        // The pending boundary ends where removing [first, last) and then
        // inserting at first puts it: past the new boundaries when it lay in
        // the removed stretch.
        if (first < last && first <= pending && pending < last)
            this->m_boundaries.move_boundary_to(first + n_insert);
        if (out_index)
            *out_index = result;
        return true;
    }

    // Gives [range.start, range.end) the styles that other has there, run by
    // run: each run of other that meets the range, the one holding the
    // range's end included, restyles its part of the range. The range is
    // clipped to both partitioned stretches; an empty one changes nothing.
    // False on exhausted memory (the runs already copied keep their styles).
    bool splice(const StylePartitioning& other, const SRange1<T>& range)
    {
        const unsigned long nb = this->m_boundaries.nb_elem();
        const unsigned long other_nb = other.m_boundaries.nb_elem();
        if (nb == 0 || other_nb == 0)
            return true;
        T start = range.start;
        T end = range.end;
        for (const Base* p : {static_cast<const Base*>(this), static_cast<const Base*>(&other)})
        {
            if (start < (*p)[0])
                start = (*p)[0];
            if ((*p)[p->nb_boundaries() - 1] < end)
                end = (*p)[p->nb_boundaries() - 1];
        }
        if (!(start < end))
            return true;
        unsigned long f = this->locate(start) - 1;
        const unsigned long g = this->locate(end, f);
        const unsigned long o = other.locate(start) - 1;
        const unsigned long r = other.locate(end, o);
        // Room for every boundary the copy may add, before the first change.
        if (r - o + 1 > g - f && !m_styles.reserve(nb + (r - o + 1)))
            return false;
        T t = start;
        for (unsigned long j = o; j < r && j + 1 < other_nb; ++j)
        {
            const T run_end = other[j + 1] < end ? other[j + 1] : end;
            if (t < run_end && !set_styles_for(SRange1<T>(t, run_end), other.get_style(j), f, &f))
                return false;
            if (t < run_end)
                t = run_end;
            if (!(t < end))
                break;
        }
        return true;
    }

    const Storage& get_styles() const { return m_styles; }
    // The storage itself, for owners that invert or read a whole partition
    // (the boolean storage's first style).
    Storage& get_styles() { return m_styles; }

private:
    Storage m_styles;
};

} // namespace Zub
