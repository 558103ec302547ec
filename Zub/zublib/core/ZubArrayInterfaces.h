// Array interfaces: what functions that only read or write elements by index
// take instead of a concrete storage (IArray, IArrayConst, the object-array
// forms IObjArray and IObjArrayConst), the push interface ICollectionPush, and
// the borrowed read-only view ZubConstIArrayDesc.
//
// The interfaces have no virtual destructor: storages are destroyed through
// their concrete type, so the destructors are protected. Indices are 0-based
// element indices; counts are element counts (unsigned 32-bit).
#pragma once

#include <cstdint>

// Access tags of IArrayConstT: elements by const reference, or by value.
template <class T>
struct IArrayRef
{
    using const_result = const T&;
};
template <class T>
struct IArrayObj
{
    using const_result = T;
};

// Modifiable array; operator[] returns a reference to element i (i below
// nb_elem unless the implementation says otherwise).
template <class T, class Index = unsigned long>
class IArrayRefT
{
public:
    virtual T& operator[](Index i) = 0;
    virtual uint32_t nb_elem() const = 0;
    virtual bool is_empty() const { return nb_elem() == 0; }
    virtual const T& operator[](Index i) const = 0;

protected:
    ~IArrayRefT() = default;
};

// Read-only array; Access selects element access by reference (IArrayRef) or
// by value (IArrayObj).
template <class T, class Index = unsigned long, class Access = IArrayRef<T>>
class IArrayConstT
{
public:
    virtual typename Access::const_result operator[](Index i) const = 0;
    virtual uint32_t nb_elem() const = 0;
    virtual bool is_empty() const { return nb_elem() == 0; }

protected:
    ~IArrayConstT() = default;
};

template <class T, class Index = unsigned long>
class IArray : public IArrayRefT<T, Index>
{
protected:
    ~IArray() = default;
};

template <class T, class Index = unsigned long>
class IArrayConst : public IArrayConstT<T, Index, IArrayRef<T>>
{
protected:
    ~IArrayConst() = default;
};

// Read-only array whose elements are computed or copied out: by value.
template <class T, class Index = unsigned long>
class IObjArrayConst : public IArrayConstT<T, Index, IArrayObj<T>>
{
protected:
    ~IObjArrayConst() = default;
};

// Writable object array: elements are stored with set_at, read elsewhere.
template <class T, class Index = unsigned long>
class IObjArray
{
public:
    virtual void set_at(Index i, const T& value) = 0;
    virtual uint32_t nb_elem() const = 0;
    virtual bool is_empty() const { return nb_elem() == 0; }

protected:
    ~IObjArray() = default;
};

// Receives values one by one (the producer pushes, the collection appends).
template <class T>
class ICollectionPush
{
public:
    // Appends `value`; returns its index in the collection, -1 when it could
    // not be stored (exhausted memory).
    virtual long push(const T& value) = 0;

protected:
    ~ICollectionPush() = default;
};

// Read-only view over `count` elements at `data`; owns nothing, so the data
// must outlive the view.
template <class T>
class ZubConstIArrayDesc : public IArrayConst<T>
{
public:
    ZubConstIArrayDesc() = default;
    ZubConstIArrayDesc(const T* data, uint32_t count) : m_data(data), m_count(count) {}

    const T& operator[](unsigned long i) const override { return m_data[i]; }
    uint32_t nb_elem() const override { return m_count; }
    bool is_empty() const override { return m_count == 0; }

    const T* data() const { return m_data; }

private:
    const T* m_data = nullptr;
    uint32_t m_count = 0;
};
