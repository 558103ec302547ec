/*
 * Works out each stretch from its neighbouring changes at the moment it is read, with no copy of
 * its own.
 */
#include "Zub/zublib/sequence/AssociationListOverChangeList.h"

namespace Zub::Differentiation::Seq
{

AssociationListOverChangeList::AssociationListOverChangeList(const IChangeListConst* list,
                                                             const Point& start, const Point& end,
                                                             bool owns_list)
    : m_list(list), m_owns_list(owns_list), m_start(start), m_end(end)
{
}

AssociationListOverChangeList::~AssociationListOverChangeList()
{
    if (m_owns_list)
        delete m_list;
}

void AssociationListOverChangeList::set_change_list(const IChangeListConst* list, bool owns_list)
{
    // Passing the list already held must not delete it; then just the ownership flag changes.
    if (m_owns_list && m_list != list)
        delete m_list;
    m_list = list;
    m_owns_list = owns_list;
}

uint32_t AssociationListOverChangeList::nb_elem() const
{
    return (m_list ? m_list->nb_elem() : 0) + 1;
}

SRange2<unsigned long long> AssociationListOverChangeList::operator[](unsigned long index) const
{
    // With 2 changes, index 1 runs from the end of change 0 to the start of change 1, and index 2
    // from the end of change 1 to m_end. Without a list n is 0, so index 0 touches no change.
    const unsigned long n = m_list ? m_list->nb_elem() : 0;
    Point start = index == 0 ? m_start : (*m_list)[index - 1].end;
    Point end = index >= n ? m_end : (*m_list)[index].start;
    return SRange2<unsigned long long>(start, end);
}

} // namespace Zub::Differentiation::Seq
