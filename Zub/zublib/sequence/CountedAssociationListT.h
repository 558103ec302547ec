// The two reference counts of association lists, both starting at 0 and
// changing atomically. Zub::CountedAssociationListT: the last release destroys
// the list and only that release answers true. Zub::EmbeddedAssociationListT:
// for views embedded by value in their owner, which count their borrowers but
// are never destroyed by a release (it never answers true).
#pragma once

#include "Zub/zublib/core/AlgorithmSpecificInfo.h"
#include "Zub/zublib/sequence/IAssociationListConstT.h"

#include <atomic>
#include <cstdint>

namespace Zub
{

template <class T>
using CountedAssociationListT = AlgorithmSpecificInfoRefCount<IAssociationListConstT<T>>;

template <class T>
class EmbeddedAssociationListT : public IAssociationListConstT<T>
{
public:
    void add_ref(int) override { m_ref_count.fetch_add(1, std::memory_order_relaxed); }
    bool release(int) override
    {
        m_ref_count.fetch_sub(1, std::memory_order_acq_rel);
        return false;
    }
    int get_ref_count(int) const override { return m_ref_count.load(std::memory_order_acquire); }

private:
    std::atomic<int32_t> m_ref_count{0};
};

} // namespace Zub
