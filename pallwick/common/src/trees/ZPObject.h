// ZPObject: the watchable, reference-counted base of tree objects and their contexts.
#pragma once

#include "Zub/zublib/core/ZubWatched.h"
#include "pallwick/common/src/trees/ZPAtomicCounted.h"

#include <cstdint>

class wxObject;
class ZPDiffTreeObject;

// A watchable object (its watchers live in its own ZubWatched) whose reference count is left
// to derived classes; held through ZPObjectPtr or ZPTreeObjectPtr, which call `add_ref` and
// `release`. Destruction sends 0 to the watchers and unchains them; derived destructors that
// receivers might still need call `kill_watchable` first. Not copyable: watchers follow one
// object. Main thread, except the counts, which derived classes keep atomic.
class ZPObject : public ZubWatchableForwarder<ZubWatchable>
{
public:
    ZPObject() = default;
    ZPObject(const ZPObject&) = delete;
    ZPObject& operator=(const ZPObject&) = delete;
    ~ZPObject() override;

    // The integer argument is ignored by every implementation of these Parts.
    virtual void add_ref(int n) = 0;
    // True when this release destroyed the object.
    virtual bool release(int n) = 0;
    virtual std::int32_t get_ref_count(int n) const = 0;

    // The object's wxObject face, for the class checks of the tree objects (a cross-cast
    // by dynamic_cast searches the whole hierarchy at every call); null when it has none.
    virtual wxObject* as_wx_object() noexcept { return nullptr; }
    // The object as a comparison node (the requests of a folder comparison ask for every
    // item's parent); null when it is none.
    virtual ZPDiffTreeObject* as_diff_tree_object() noexcept { return nullptr; }
};

extern template class ZPAtomicCounted<ZPObject>;
