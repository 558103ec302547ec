// Zub::GC: registration, marking through an explicit work list, sweeping and the per-thread
// heap records.
#include "Zub/zublib/core/ZubGC.h"

#include <new>

namespace Zub::GC
{

wxIMPLEMENT_ABSTRACT_CLASS(Object, wxObject);

namespace
{

// The calling thread's record; owned, released by `release_thread_heap`.
thread_local ThreadHeap* t_thread_heap = nullptr;

constexpr std::uintptr_t k_root_tag = 1;

} // namespace

ThreadHeap* existing_thread_heap()
{
    return t_thread_heap;
}

ThreadHeap* thread_heap()
{
    if (!t_thread_heap)
    {
        try
        {
            t_thread_heap = new ThreadHeap();
        }
        catch (const std::bad_alloc&)
        {
            t_thread_heap = nullptr;
        }
    }
    return t_thread_heap;
}

void release_thread_heap()
{
    ThreadHeap* record = thread_heap();
    if (!record)
        return;
    record->heap().collect();
    // Forget it first: destructors that run now find no record and create none.
    t_thread_heap = nullptr;
    delete record;
}

// ---- RootedCollectable ------------------------------------------------------------------

RootedCollectable::RootedCollectable(Root* root)
{
    if (root)
        link_front(root);
}

RootedCollectable::RootedCollectable()
{
    if (ThreadHeap* record = thread_heap())
        link_front(&record->root());
}

RootedCollectable::RootedCollectable(const RootedCollectable& other) : Collectable(other)
{
    if (ThreadHeap* record = thread_heap())
        link_front(&record->root());
    move_before(other);
}

RootedCollectable& RootedCollectable::operator=(const RootedCollectable& other)
{
    if (this != &other)
        move_before(other);
    return *this;
}

void RootedCollectable::unlink()
{
    if (!m_previous)
        return;
    if (m_previous & k_root_tag)
    {
        auto* root = reinterpret_cast<Root*>(m_previous & ~k_root_tag);
        root->m_first = m_next;
        if (m_next)
            m_next->m_previous = m_previous;
    }
    else
    {
        auto* previous = reinterpret_cast<RootedCollectable*>(m_previous);
        previous->m_next = m_next;
        if (m_next)
            m_next->m_previous = m_previous;
    }
    m_previous = 0;
    m_next = nullptr;
}

Root* RootedCollectable::root() const
{
    const RootedCollectable* element = this;
    if (!element->m_previous)
        return nullptr;
    while (!(element->m_previous & k_root_tag))
        element = reinterpret_cast<const RootedCollectable*>(element->m_previous);
    return reinterpret_cast<Root*>(element->m_previous & ~k_root_tag);
}

void RootedCollectable::link_front(Root* root)
{
    unlink();
    m_next = root->m_first;
    if (m_next)
        m_next->m_previous = reinterpret_cast<std::uintptr_t>(this);
    m_previous = reinterpret_cast<std::uintptr_t>(root) | k_root_tag;
    root->m_first = this;
}

void RootedCollectable::move_before(const RootedCollectable& other)
{
    unlink();
    if (!other.m_previous)
        return;
    if (other.m_previous & k_root_tag)
    {
        link_front(reinterpret_cast<Root*>(other.m_previous & ~k_root_tag));
        return;
    }
    auto* previous = reinterpret_cast<RootedCollectable*>(other.m_previous);
    m_previous = other.m_previous;
    m_next = const_cast<RootedCollectable*>(&other);
    previous->m_next = this;
    m_next->m_previous = reinterpret_cast<std::uintptr_t>(this);
}

// ---- Root -------------------------------------------------------------------------------

Root::~Root()
{
    while (m_first)
        m_first->unlink();
}

void Root::gc_mark_used(Heap& heap) const
{
    for (const RootedCollectable* element = m_first; element; element = element->m_next)
        element->gc_mark_used(heap);
}

// ---- Object -----------------------------------------------------------------------------

Object::Object()
{
    if (ThreadHeap* record = thread_heap())
        record->heap().add_object(this);
}

Object::Object(const Object& other) : wxObject(), Collectable(other)
{
    if (ThreadHeap* record = thread_heap())
        record->heap().add_object(this);
}

void Object::heap_action(EHeapAction action)
{
    if (action == EHeapActionUnreachable)
        delete this;
}

// ---- Heap -------------------------------------------------------------------------------

Heap::Heap() : m_objects(10, 16, 0), m_pending(10, 16, 0) {}

Heap::~Heap()
{
    const std::uint32_t count = m_objects.nb_elem();
    for (std::uint32_t i = 0; i < count; ++i)
    {
        Object* object = m_objects[i];
        object->m_gc_flags &= ~(Object::k_registered | Object::k_marked);
        object->heap_action(Object::EHeapActionUnreachable);
    }
    m_objects.set_nb_elem(0);
}

void Heap::add_object(Object* object)
{
    if (!object || (object->m_gc_flags & Object::k_registered))
        return;
    object->m_gc_flags |= Object::k_registered;
    object->heap_action(Object::EHeapActionAdded);
    if (m_objects.push(object) < 0)
        object->m_gc_flags &= ~Object::k_registered;
}

void Heap::add_root(Collectable* root)
{
    m_roots.AddTail(root);
}

void Heap::remove_root(Collectable* root)
{
    if (auto* node = m_roots.find_node(root))
        m_roots.remove_node(node);
}

void Heap::mark(const Object* object)
{
    if (!object)
        return;
    const std::uint32_t code = epoch_code() << 2;
    std::uint32_t& flags = object->m_gc_flags;
    if ((flags & Object::k_marked) && (flags & Object::k_epoch_mask) == code)
        return;
    flags = (flags & ~Object::k_epoch_mask) | code | Object::k_marked;
    if (m_pending.push(object) < 0)
        m_pending_failed = true;
}

void Heap::collect()
{
    const std::uint32_t count = m_objects.nb_elem();
    for (std::uint32_t i = 0; i < count; ++i)
        m_objects[i]->m_gc_flags &= ~Object::k_marked;
    m_pending_failed = false;

    for (auto it = m_roots.Begin(); it != m_roots.End(); ++it)
        (*it)->gc_mark_used(*this);
    // The work list grows while it is walked; its elements never move.
    for (std::uint32_t i = 0; i < m_pending.nb_elem(); ++i)
        m_pending[i]->gc_mark_used(*this);

    if (!m_pending_failed)
    {
        std::uint32_t kept = 0;
        for (std::uint32_t i = 0; i < count; ++i)
        {
            Object* object = m_objects[i];
            if (object->m_gc_flags & Object::k_marked)
            {
                m_objects[kept++] = object;
                continue;
            }
            object->m_gc_flags &= ~Object::k_registered;
            object->heap_action(Object::EHeapActionUnreachable);
        }
        m_objects.set_nb_elem(kept);
    }
    m_pending.set_nb_elem(0);
    m_pending_failed = false;
    m_epoch = !m_epoch;
}

// ---- ThreadHeap -------------------------------------------------------------------------

ThreadHeap::ThreadHeap()
{
    m_heap.add_root(&m_root);
}

ThreadHeap::~ThreadHeap()
{
    m_heap.remove_root(&m_root);
    m_heap.collect();
}

void Pointer::gc_mark_used(Heap& heap) const
{
    heap.mark(m_target);
}

} // namespace Zub::GC
