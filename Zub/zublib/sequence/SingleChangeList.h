// Zub::Differentiation::Seq::SingleChangeList: a change list of exactly one
// change, held in place (no allocation), for users that need a list where they
// have one change.
#pragma once

#include "Zub/zublib/sequence/IChangeListConst.h"
#include "Zub/zublib/sequence/SRange1.h"

namespace Zub::Differentiation::Seq
{

class SingleChangeList : public IChangeListConst
{
public:
    SingleChangeList() = default;
    explicit SingleChangeList(const SChange& change) : m_change(change) {}
    // The change over side 0's range and side 1's range, with its flag word.
    SingleChangeList(const SRange1<unsigned long long>& side0,
                     const SRange1<unsigned long long>& side1, uint32_t flags)
        : m_change(side0.start, side1.start, side0.end, side1.end, flags)
    {
    }

    SChange operator[](unsigned long) const override { return m_change; }
    uint32_t nb_elem() const override { return 1; }

    const SChange& change() const { return m_change; }
    void set_change(const SChange& change) { m_change = change; }

private:
    SChange m_change;
};

} // namespace Zub::Differentiation::Seq
