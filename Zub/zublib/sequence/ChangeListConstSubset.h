// Zub::Differentiation::Seq::ChangeListConstSubset: the changes [first, last) of
// a source list, renumbered from 0. Owns nothing: the source must outlive it.
#pragma once

#include "Zub/zublib/sequence/IChangeListConst.h"

namespace Zub::Differentiation::Seq
{

class ChangeListConstSubset : public IChangeListConst
{
public:
    ChangeListConstSubset(const IChangeListConst& source, unsigned long first, unsigned long last)
        : m_source(&source), m_first(first), m_last(last)
    {
    }

    SChange operator[](unsigned long index) const override { return (*m_source)[m_first + index]; }
    uint32_t nb_elem() const override { return uint32_t(m_last - m_first); }

private:
    const IChangeListConst* m_source;
    unsigned long m_first;
    unsigned long m_last;
};

} // namespace Zub::Differentiation::Seq
