// Zub::Differentiation::Seq::ChangeListConstOverArray: a read-only change list
// over a borrowed array of changes, read by reference (IArrayRef<SChange>) or
// by value (IArrayObj<SChange>). A null array has no change. Owns nothing: the
// array must outlive the view.
#pragma once

#include "Zub/zublib/core/ZubArrayInterfaces.h"
#include "Zub/zublib/sequence/IChangeListConst.h"

namespace Zub::Differentiation::Seq
{

template <class Access>
class ChangeListConstOverArray : public IChangeListConst
{
public:
    using Array = IArrayConstT<SChange, unsigned long, Access>;

    explicit ChangeListConstOverArray(const Array* array = nullptr) : m_array(array) {}

    SChange operator[](unsigned long index) const override { return (*m_array)[index]; }
    uint32_t nb_elem() const override { return m_array ? m_array->nb_elem() : 0; }

    void set_array(const Array* array) { m_array = array; }
    const Array* array() const { return m_array; }

private:
    const Array* m_array;
};

} // namespace Zub::Differentiation::Seq
