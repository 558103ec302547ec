// ListWalk: walks a change list in ascending line order whatever its stored order (from
// index 0 up in a forward list, from the last index down in a reverse one). Internal to
// the merge and side-output builders of ZubLCSDiff.
#pragma once

#include "Zub/zublib/diff/ZubLCSDiff.h"

namespace Zub::LCSDiff
{
class ListWalk
{
public:
    explicit ListWalk(const CombStorage<ZubLCSDiff::SChange>& list)
        : m_list(&list), m_count(int32_t(list.nb_elem()))
    {
        ZubLCSDiff::get_change_list_order(list, m_direction);
        m_index = m_direction > 0 ? 0 : m_count - 1;
    }

    bool has_current() const { return m_index >= 0 && m_index < m_count; }
    const ZubLCSDiff::SChange& current() const { return (*m_list)[uint32_t(m_index)]; }
    // The current change's index in the list.
    int32_t index() const { return m_index; }
    // 1 for a forward list, -1 for a reverse one.
    int direction() const { return m_direction; }
    void next() { m_index += m_direction; }

private:
    const CombStorage<ZubLCSDiff::SChange>* m_list;
    int32_t m_count;
    int m_direction = 1;
    int32_t m_index = 0;
};
} // namespace Zub::LCSDiff
