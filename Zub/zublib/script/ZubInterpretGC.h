// The collector's side of the script heap: the marking interface, roots, and the holders
// that keep script values alive while native code holds them.
#pragma once

#include "Zub/zublib/script/ZubVariant.h"

#include <cstdint>

class ZubInterpretHeap;

// Something that keeps script objects alive: marks them through `ZubInterpretHeap::mark_used`.
class ZubInterpretGarbageCollectable
{
public:
    virtual ~ZubInterpretGarbageCollectable() = default;
    virtual void gc_mark_used(ZubInterpretHeap& heap) const = 0;
};

class ZubInterpretGCAble;

// A root: registered with a heap, it marks through the chain of holders linked to it (first
// to last), and derived roots (stacks, scope chains) mark more. Destroying a root unlinks the
// holders still in its chain. Not owning.
class ZubInterpretGarbageCollectorRoot : public ZubInterpretGarbageCollectable
{
public:
    ZubInterpretGarbageCollectorRoot() = default;
    ZubInterpretGarbageCollectorRoot(const ZubInterpretGarbageCollectorRoot&) = delete;
    ZubInterpretGarbageCollectorRoot& operator=(const ZubInterpretGarbageCollectorRoot&) = delete;
    ~ZubInterpretGarbageCollectorRoot() override;

    void gc_mark_used(ZubInterpretHeap& heap) const override;

    ZubInterpretGCAble* first_holder() const { return m_holders; }

private:
    friend class ZubInterpretGCAble;
    ZubInterpretGCAble* m_holders = nullptr;
};

// A holder in a root's chain. Linking and unlinking take constant time from any position:
// the back link is the previous holder, or for the first holder the root's address with its
// lowest bit set. Copies join the chain beside their source. One thread.
class ZubInterpretGCAble : public ZubInterpretGarbageCollectable
{
public:
    // Unlinked.
    ZubInterpretGCAble() = default;
    // The first holder of `root`'s chain (unlinked for a null root).
    explicit ZubInterpretGCAble(ZubInterpretGarbageCollectorRoot* root) { link_to(root); }
    // Beside the other holder, in its chain (unlinked when it is).
    ZubInterpretGCAble(const ZubInterpretGCAble& other) : ZubInterpretGarbageCollectable(other)
    {
        link_beside(other);
    }
    ZubInterpretGCAble& operator=(const ZubInterpretGCAble& other)
    {
        if (&other != this)
            link_beside(other);
        return *this;
    }
    ~ZubInterpretGCAble() override { unlink(); }

    // Becomes the first holder of `root`'s chain; the holder must be unlinked (callers
    // unlink first). Stays unlinked for a null root.
    void link_to(ZubInterpretGarbageCollectorRoot* root);
    // Leaves its chain; nothing when unlinked.
    void unlink();
    // Unlinks, then joins the other's chain just ahead of it (stays unlinked when the other
    // is unlinked).
    void link_beside(const ZubInterpretGCAble& other);

    bool is_linked() const { return m_back != 0; }
    ZubInterpretGCAble* next_holder() const { return m_next; }
    // The root of its chain (walks to the front); null when unlinked.
    ZubInterpretGarbageCollectorRoot* root() const;

private:
    std::uintptr_t m_back = 0;
    ZubInterpretGCAble* m_next = nullptr;
};

// A script value kept alive by its holder link: marks the object of an object value and the
// base of a reference.
class ZubIGCVariant : public ZubInterpretGCAble
{
public:
    ZubIGCVariant() = default;
    explicit ZubIGCVariant(ZubInterpretGarbageCollectorRoot* root) : ZubInterpretGCAble(root) {}
    ZubIGCVariant(ZubInterpretGarbageCollectorRoot* root, const ZubVariant& value)
        : ZubInterpretGCAble(root), value(value)
    {
    }

    void gc_mark_used(ZubInterpretHeap& heap) const override;

    ZubVariant value;
};

// A held value with the completion kind and jump target of a statement's execution.
class ZubESVariant : public ZubIGCVariant
{
public:
    using ZubIGCVariant::ZubIGCVariant;

    std::int32_t completion = 0;
    std::int32_t target = 0;
};
