// Zub::Differentiation::Seq::AssociationListOverChangeList: the association-list
// view of a change list bounded by a start point and an end point: association
// i runs from the end of change i - 1 (the start point for i = 0) to the start of
// change i (the end point after the last change), so n changes give n + 1
// associations, the stretches between changes; its applicability range is
// [start point, end point]. Seen as a mapping, unchanged stretches map one to
// one and a change maps its side-0 range to its side-1 range; the end point
// holds both sides' totals.
//
// Reads are live: the list's current changes. Ownership: the view is held by
// its owner (usually as a member) and its last release never destroys it; the
// count only tracks borrowers (the subsets that get_associations returns), which
// must not outlive it. With `owns_list`, destroying the view deletes the change
// list. Not locked: the thread that edits the list.
#pragma once

#include "Zub/zublib/sequence/CountedAssociationListT.h"
#include "Zub/zublib/sequence/IChangeListConst.h"

#include <cstdint>

namespace Zub::Differentiation::Seq
{

class AssociationListOverChangeList : public EmbeddedAssociationListT<unsigned long long>
{
public:
    using Point = SPoint2<unsigned long long>;

    AssociationListOverChangeList() = default;
    AssociationListOverChangeList(const IChangeListConst* list, const Point& start,
                                  const Point& end, bool owns_list = false);
    AssociationListOverChangeList(const AssociationListOverChangeList&) = delete;
    AssociationListOverChangeList& operator=(const AssociationListOverChangeList&) = delete;
    ~AssociationListOverChangeList() override;

    // Views another list (the previous one is deleted when owned).
    void set_change_list(const IChangeListConst* list, bool owns_list = false);
    const IChangeListConst* get_change_list() const { return m_list; }
    void set_start_point(const Point& start) { m_start = start; }
    void set_end_point(const Point& end) { m_end = end; }
    const Point& get_start_point() const { return m_start; }
    // The totals: end point of the bounding range.
    const Point& get_end_point() const { return m_end; }

    SRange2<unsigned long long> operator[](unsigned long index) const override;
    // Changes + 1 (1 without a list).
    uint32_t nb_elem() const override;
    SRange2<unsigned long long> get_applicability_range() const override
    {
        return SRange2<unsigned long long>(m_start, m_end);
    }

private:
    const IChangeListConst* m_list = nullptr;
    bool m_owns_list = false;
    Point m_start;
    Point m_end;
};

} // namespace Zub::Differentiation::Seq
