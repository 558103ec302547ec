// Zub::CountedAssociationListT: the reference count of association lists that
// their last release destroys. The count starts at 0 and changes atomically;
// release answers true exactly when it destroyed the list.
#pragma once

#include "Zub/zublib/sequence/IAssociationListConstT.h"

#include <atomic>
#include <cstdint>

namespace Zub
{

template <class T>
class CountedAssociationListT : public IAssociationListConstT<T>
{
public:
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
