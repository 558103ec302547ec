// Zub::TextFilter: the reference-counted handle through which a text filter would be
// attached to a filtered sequence input. Nothing in the system implements it or attaches
// one: the inputs' filter handles stay empty and they show their text unchanged.
//
// Ownership: reference counted (ZubSmartPtr protocol; counts start at 0, atomic).
#pragma once

#include "Zub/zublib/core/ZubSmartPtr.h"
#include "Zub/zublib/diff/ZubTextFilter.h"

namespace Zub
{

class TextFilter
{
public:
    virtual void add_ref(int n) = 0;
    // True when this release destroyed the handle.
    virtual bool release(int n) = 0;
    virtual int get_ref_count(int n) const = 0;
    // The filter itself, owned by the handle.
    virtual ZubTextFilter* get_filter_interface() = 0;
    // A new handle over a copy of the filter, in its initial state.
    virtual ZubSmartPtr<TextFilter> tf_clone() const = 0;

protected:
    virtual ~TextFilter() = default;
};

} // namespace Zub
