// Zub::AssociationListConstOverObjArray: an association list over a borrowed
// array of two-sided ranges (read by value) with a stored applicability range.
// Meant to be embedded by value: it counts its borrowers, but no release
// destroys it and its destructor releases nothing; lists handed out by it must
// not outlive it, nor it the array.
#pragma once

#include "Zub/zublib/core/ZubArrayInterfaces.h"
#include "Zub/zublib/sequence/CountedAssociationListT.h"

#include <cstdint>

namespace Zub
{

template <class T>
class AssociationListConstOverObjArray : public EmbeddedAssociationListT<T>
{
public:
    using Array = IObjArrayConst<SRange2<T>, unsigned long>;

    AssociationListConstOverObjArray() = default;
    AssociationListConstOverObjArray(const Array* array, const SRange2<T>& applicability)
        : m_applicability(applicability), m_array(array)
    {
    }
    AssociationListConstOverObjArray(const AssociationListConstOverObjArray&) = delete;
    AssociationListConstOverObjArray& operator=(const AssociationListConstOverObjArray&) = delete;

    void set_array(const Array* array) { m_array = array; }
    void set_applicability_range(const SRange2<T>& range) { m_applicability = range; }

    SRange2<T> operator[](unsigned long index) const override { return (*m_array)[index]; }
    uint32_t nb_elem() const override { return m_array ? m_array->nb_elem() : 0; }
    SRange2<T> get_applicability_range() const override { return m_applicability; }

private:
    SRange2<T> m_applicability;
    const Array* m_array = nullptr;
};

// The first association's start and the last one's end; all four positions
// all ones for an empty list.
template <class T>
SRange2<T> bounding_range(const IAssociationListConstT<T>& list)
{
    const uint32_t n = list.nb_elem();
    if (n == 0)
        return SRange2<T>(T(~T(0)), T(~T(0)), T(~T(0)), T(~T(0)));
    return SRange2<T>(list[0].start, list[n - 1].end);
}

} // namespace Zub
