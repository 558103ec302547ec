// Zub::StylePartitioning: a Partitioning whose runs each carry a style, kept
// minimal: a boundary always separates two different styles, so runs that end
// up with equal styles next to each other are merged. Storage holds one style
// per boundary, style i belonging to run i (Zub::StylePartitioningBooleanStorage
// for boolean styles).
//
// The boundaries follow text edits through PositionArray::spliced_text on
// get_store(); a caller splicing them passes the first index past the
// boundaries equal to the edit's start (limited to the last index) as the first
// index to move, or all ones when nothing is inserted.
//
// Units: positions of T; indices count boundaries. Not locked: one thread at a
// time. Storage failures return false and leave the partition unchanged.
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
        m_styles.reset(2, s);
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

        const unsigned long n_insert = (insert_start ? 1 : 0) + (insert_end ? 1 : 0);
        if (n_insert != 0 && !m_styles.reserve(m_styles.nb_elem() + n_insert))
            return false;
        // The new boundaries go in before the old ones leave, so that a
        // storage failure changes nothing: written at `last`, they reach
        // `first` when [first, last) is removed.
        if (n_insert != 0)
        {
            if (!this->m_boundaries.make_room(last, n_insert))
                return false;
            unsigned long at = last;
            if (insert_start)
                this->m_boundaries.set(at++, rs);
            if (insert_end)
                this->m_boundaries.set(at, re);
        }
        if (first < last)
        {
            this->m_boundaries.remove(first, last - first);
            m_styles.remove(first, last - first);
        }
        unsigned long at = first;
        if (insert_start)
            m_styles.insert(at++, s);
        if (insert_end)
            m_styles.insert(at, end_style);
        if (out_index)
            *out_index = result;
        return true;
    }

    const Storage& get_styles() const { return m_styles; }

private:
    Storage m_styles;
};

} // namespace Zub
