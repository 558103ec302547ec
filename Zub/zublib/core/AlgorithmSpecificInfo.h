// Zub::AlgorithmSpecificInfoNC and Zub::AlgorithmSpecificInfo: the base of the
// extra data an algorithm hands out through a generic interface and gets back
// later (a mapping context, the parameters of a comparison algorithm, the
// addendum of a difference). The caller only keeps it alive, copies it
// (AlgorithmSpecificInfo::asi_clone) and passes it back; the algorithm knows the
// real type. Zub::AlgorithmSpecificInfoRefCount gives derived data classes the
// usual atomic count.
//
// Both are wxWidgets dynamic classes registered at program start as
// "AlgorithmSpecificInfoNC" (base wxObject) and "AlgorithmSpecificInfo" (base
// "AlgorithmSpecificInfoNC"); neither can be created by name.
//
// Ownership: reference counted (the ZubSmartPtr protocol), held through
// ZubSmartPtr<Zub::AlgorithmSpecificInfo, 0>; a new object starts at count 0.
#pragma once

#include "Zub/zublib/core/ZubSmartPtr.h"

#include <atomic>
#include <cstdint>
#include <wx/object.h>

namespace Zub
{

// The form without cloning.
class AlgorithmSpecificInfoNC : public wxObject
{
    wxDECLARE_ABSTRACT_CLASS(AlgorithmSpecificInfoNC);

public:
    // Reference-count protocol: the argument is the count index (the data
    // classes of the system have one count and ignore it); release returns
    // true when it destroyed the object.
    virtual void add_ref(int n) = 0;
    virtual bool release(int n) = 0;
    virtual int get_ref_count(int n) const = 0;
};

class AlgorithmSpecificInfo : public AlgorithmSpecificInfoNC
{
    wxDECLARE_ABSTRACT_CLASS(AlgorithmSpecificInfo);

public:
    // A new object of the same dynamic type holding a copy of this one's
    // data, returned with its first reference (count 1, held by the result).
    virtual ZubSmartPtr<AlgorithmSpecificInfo, 0> asi_clone() const = 0;
};

// The count of the system's data classes, for any Base above (or one derived
// from them, or any other interface counted by index, such as association lists): one signed 32-bit atomic count, the index argument ignored;
// the release that brings it to 0 deletes the object through its virtual
// destructor. Copies start at count 0. Safe to share across threads.
template <class Base>
class AlgorithmSpecificInfoRefCount : public Base
{
public:
    using Base::Base;
    AlgorithmSpecificInfoRefCount() = default;
    AlgorithmSpecificInfoRefCount(const AlgorithmSpecificInfoRefCount& other) : Base(other) {}
    AlgorithmSpecificInfoRefCount& operator=(const AlgorithmSpecificInfoRefCount& other)
    {
        Base::operator=(other);
        return *this;
    }

    void add_ref(int) override { m_ref_count.fetch_add(1, std::memory_order_relaxed); }
    bool release(int) override
    {
        if (m_ref_count.fetch_sub(1, std::memory_order_acq_rel) - 1 != 0)
            return false;
        delete this;
        return true;
    }
    int get_ref_count(int) const override { return m_ref_count.load(std::memory_order_acquire); }

private:
    std::atomic<int32_t> m_ref_count{0};
};

} // namespace Zub
