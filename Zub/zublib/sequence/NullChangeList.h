// Zub::Differentiation::Seq::NullChangeList: the empty change list. One shared
// instance lives from its first request until exit; wherever an empty list is
// wanted it serves, and nobody frees it.
#pragma once

#include "Zub/zublib/sequence/IChangeListConst.h"

namespace Zub::Differentiation::Seq
{

class NullChangeList : public IChangeListConst
{
public:
    // The shared instance (the same object for every request, any thread).
    static const NullChangeList& instance();

    // No element exists; an empty change for callers that ask anyway.
    SChange operator[](unsigned long) const override { return SChange(); }
    uint32_t nb_elem() const override { return 0; }
};

} // namespace Zub::Differentiation::Seq
