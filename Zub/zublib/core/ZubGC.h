// Zub::GC: the per-thread mark-and-sweep collector for objects whose references form
// arbitrary graphs.
#pragma once

#include "Zub/zublib/core/CZUBList.h"
#include "Zub/zublib/core/CombStorage.h"

#include <cstdint>
#include <wx/object.h>

// Each thread has its own heap. A `Zub::GC::Object` registers itself in the calling thread's
// heap when constructed and is then owned by that heap: only a collection that finds it
// unreachable destroys it. Reachability starts from the heap's roots; each thread's heap
// carries one `Root` to which `RootedCollectable` objects (typically pointer holders) attach.
//
// Threads: everything is per thread and unlocked. Create, reference and collect an object on
// one thread; attach a rooted collectable to a root of the thread that uses it.
// Failure: nothing throws on its own account. An object that cannot be recorded (no memory
// for the thread's heap or its registry) stays unregistered and is never collected.
namespace Zub::GC
{

class Heap;
class Root;

// Something that keeps objects alive.
class Collectable
{
public:
    virtual ~Collectable() = default;

    // Calls `heap.mark` for every object this collectable keeps alive.
    virtual void gc_mark_used(Heap& heap) const = 0;
};

// A collectable linked into a root's list; the root marks through it. Not owned by the root.
class RootedCollectable : public Collectable
{
public:
    // Linked at the front of `root`'s list; unlinked when `root` is null.
    explicit RootedCollectable(Root* root);
    // Linked at the front of the calling thread's root (unlinked when the thread's heap
    // cannot be created).
    RootedCollectable();
    // Linked directly before `other` in other's list (unlinked when other is).
    RootedCollectable(const RootedCollectable& other);
    // Moves directly before `other` (unlinked when other is); self-assignment does nothing.
    RootedCollectable& operator=(const RootedCollectable& other);
    ~RootedCollectable() override { unlink(); }

    // Takes this element out of its list; the neighbours are joined.
    void unlink();
    bool is_linked() const { return m_previous != 0; }
    // The next element of the same list, null at the end.
    RootedCollectable* next_element() const { return m_next; }
    // The root of the list this element is in (walks to the front); null when unlinked.
    Root* root() const;

private:
    friend class Root;

    // Links at the front of `root`'s list (unlinks first).
    void link_front(Root* root);
    // Unlinks, then links directly before `other`.
    void move_before(const RootedCollectable& other);

    // For the first element: the address of its Root with bit 0 set; otherwise the previous
    // element; 0 when unlinked.
    std::uintptr_t m_previous = 0;
    RootedCollectable* m_next = nullptr;
};

// The head of a list of rooted collectables; marks through each of them, first to last.
// Destroying a root unlinks the elements still in it.
class Root : public Collectable
{
public:
    Root() = default;
    Root(const Root&) = delete;
    Root& operator=(const Root&) = delete;
    ~Root() override;

    void gc_mark_used(Heap& heap) const override;

    RootedCollectable* first() const { return m_first; }

private:
    friend class RootedCollectable;

    RootedCollectable* m_first = nullptr;
};

// A collected object. Derived classes implement `gc_mark_used` for the objects they refer
// to. Create with `new` on the thread whose heap is to own it, and never delete it yourself:
// the destructor does not deregister the object, so only the heap (through `heap_action`)
// destroys it. Destructors of collected objects must not create collected objects.
class Object : public wxObject, public Collectable
{
    wxDECLARE_ABSTRACT_CLASS(Object);

public:
    enum EHeapAction
    {
        EHeapActionAdded = 0,      // registered in a heap; nothing to do
        EHeapActionUnreachable = 1 // found unreachable; destroys the object
    };

    // Flag bits.
    static constexpr std::uint32_t k_registered = 1u;
    static constexpr std::uint32_t k_marked = 2u;
    static constexpr std::uint32_t k_epoch_mask = 12u; // epoch code (1 or 2) << 2

    // Registers the object in the calling thread's heap.
    Object();
    // A new object, registered on its own; nothing of `other`'s registration is copied.
    Object(const Object& other);
    // Copies nothing of the registration.
    Object& operator=(const Object&) { return *this; }

    virtual void heap_action(EHeapAction action);

    std::uint32_t gc_flags() const { return m_gc_flags; }

private:
    friend class Heap;

    // Written by marking through const collectables.
    mutable std::uint32_t m_gc_flags = 0;
};

// A rooted pointer to one object: while it lives, attached to the root of the thread that
// created it, its target (and what the target reaches) survives collections. Not owning in
// the C++ sense: the heap still destroys the target once nothing reaches it. A copy is rooted
// beside its source and holds the same target; assignment replaces only the target.
class Pointer : public RootedCollectable
{
public:
    Pointer() = default;
    explicit Pointer(Object* target) : m_target(target) {}
    Pointer(const Pointer& other) : RootedCollectable(other), m_target(other.m_target) {}
    Pointer& operator=(const Pointer& other)
    {
        m_target = other.m_target;
        return *this;
    }
    Pointer& operator=(Object* target)
    {
        m_target = target;
        return *this;
    }

    void gc_mark_used(Heap& heap) const override;

    Object* get() const { return m_target; }
    // The target as T (the caller knows its type); null when empty.
    template <class T>
    T* get_as() const
    {
        return static_cast<T*>(m_target);
    }
    bool is_empty() const { return m_target == nullptr; }

private:
    Object* m_target = nullptr;
};

// A heap: its roots, its registered objects and the work list of a collection.
class Heap
{
public:
    Heap();
    Heap(const Heap&) = delete;
    Heap& operator=(const Heap&) = delete;
    // Destroys every object still registered (without collecting).
    ~Heap();

    // Registers `object` (ignores null and objects already registered) and calls its
    // `heap_action (added)`. When the registry cannot grow the object stays unregistered.
    void add_object(Object* object);
    // Appends `root` to the roots (not owned); `remove_root` removes its first occurrence.
    void add_root(Collectable* root);
    void remove_root(Collectable* root);

    // Marks `object` (null is ignored) as reachable in the running collection; each object
    // is queued for `gc_mark_used` once. Called from `gc_mark_used`.
    void mark(const Object* object);

    // Marks from the roots through the explicit work list (no recursion), then destroys every
    // registered object that was not reached, keeping the others in registration order.
    // When the work list cannot grow, nothing is destroyed in this collection (an object
    // whose references were not followed might still be in use).
    void collect();

    // The number of registered objects.
    std::uint32_t object_count() const { return m_objects.nb_elem(); }

private:
    std::uint32_t epoch_code() const { return m_epoch ? 2u : 1u; }

    CZUBList<Collectable*> m_roots;
    CombStorage<Object*> m_objects;
    CombStorage<const Object*> m_pending;
    bool m_epoch = false;
    bool m_pending_failed = false;
};

// A thread's heap with the thread's root, which is one of the heap's roots.
class ThreadHeap
{
public:
    ThreadHeap();
    ThreadHeap(const ThreadHeap&) = delete;
    ThreadHeap& operator=(const ThreadHeap&) = delete;
    // Removes the root, collects, then destroys the heap with whatever it still holds.
    ~ThreadHeap();

    Heap& heap() { return m_heap; }
    Root& root() { return m_root; }

private:
    // The root goes before the heap, so objects that the heap still destroys find their
    // rooted members already unlinked.
    Heap m_heap;
    Root m_root;
};

// The calling thread's heap record, created on first use; null when memory is missing.
ThreadHeap* thread_heap();
// The calling thread's record when it exists, else null (creates nothing).
ThreadHeap* existing_thread_heap();
// End-of-thread release: creates the record when the thread has none, collects its heap,
// then destroys the record (every object still registered is destroyed) and forgets it.
void release_thread_heap();

} // namespace Zub::GC
