// Zub::ArraySlicingObjMixin: an object-array view of every k-th element of a
// storage, starting at an offset.
#pragma once

#include <cassert>
#include <cstdint>
#include <utility>

namespace Zub
{

// Element i of the view is element i * k + offset of the storage; nb_elem is
// the storage's count / k (integer division). Interface is the object-array
// interface the view implements (IObjArrayConst<T, Index>, or a class that
// also derives from IObjArray<T, Index>); Storage has nb_elem and operator[].
// The storage is borrowed and must outlive the view.
template <class T, class Index, class Interface, class Storage>
class ArraySlicingObjMixin : public Interface
{
public:
    // k > 0 and offset < k.
    ArraySlicingObjMixin(Storage* storage, uint32_t k, uint32_t offset)
        : m_storage(storage), m_k(k), m_offset(offset)
    {
        assert(k > 0 && offset < k);
    }

    T operator[](Index i) const override { return std::as_const(*m_storage)[slot(i)]; }
    uint32_t nb_elem() const override { return m_storage->nb_elem() / m_k; }
    bool is_empty() const override { return nb_elem() == 0; }
    // Writes element i of the view (i below nb_elem).
    void set_at(Index i, const T& value) { (*m_storage)[slot(i)] = value; }

private:
    unsigned long slot(Index i) const { return (unsigned long)i * m_k + m_offset; }

    Storage* m_storage;
    uint32_t m_k;
    uint32_t m_offset;
};

} // namespace Zub
