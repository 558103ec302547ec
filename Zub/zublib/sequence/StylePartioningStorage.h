// Zub::StylePartioningStorage: the styles of a StylePartitioning kept one per
// boundary in a gap buffer, style i belonging to run i (the style of the last
// boundary is stored and never read). Two styles are equal when Style's
// operator== says so, which may compare only part of a style (the merge
// controller's resolution levels compare their two flag bits). Restyling near
// the previous restyle moves few elements. Not locked.
#pragma once

#include "Zub/zublib/core/GapStorage.h"
#include "Zub/zublib/core/ZubMover.h"

#include <cstdint>

namespace Zub
{

template <class Style_, class Mover = ZubAssignMover<Style_>>
class StylePartioningStorage
{
public:
    using Style = Style_;

    static bool equal(const Style& a, const Style& b) { return a == b; }

    // Style of run i (boundary i).
    Style get(unsigned long i) const { return m_styles[i]; }
    // Number of styles: one per boundary.
    uint32_t nb_elem() const { return m_styles.nb_elem(); }
    // Room for `boundaries` styles; false on exhausted memory (nothing
    // changed).
    bool reserve(unsigned long boundaries)
    {
        const uint32_t n = m_styles.nb_elem();
        if (boundaries <= n)
            return true;
        return m_styles.place_gap_at(m_styles.gap_start(), uint32_t(boundaries - n));
    }
    // Replaces the styles [index, index + removed) by the n styles at
    // inserted. False on exhausted memory, nothing changed: the new styles go
    // in behind the old ones before those leave.
    bool replace(unsigned long index, unsigned long removed, const Style* inserted, unsigned long n)
    {
        const uint32_t at = uint32_t(index + removed);
        if (!m_styles.make_room(at, uint32_t(n)))
            return false;
        for (unsigned long k = 0; k < n; ++k)
            m_styles[at + k] = inserted[k];
        m_styles.remove(uint32_t(index), uint32_t(removed));
        return true;
    }
    // The styles of `boundaries` boundaries, all s; false on exhausted
    // memory, leaving no style.
    bool reset(unsigned long boundaries, const Style& s)
    {
        m_styles.remove(0, m_styles.nb_elem());
        if (!m_styles.make_room(0, uint32_t(boundaries)))
            return false;
        for (unsigned long i = 0; i < boundaries; ++i)
            m_styles[i] = s;
        return true;
    }

private:
    GapStorage<Style, Mover> m_styles;
};

} // namespace Zub
