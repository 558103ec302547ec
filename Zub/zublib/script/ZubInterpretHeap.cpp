// ZubInterpretHeap: registration of objects and roots, and the mark-and-sweep collection.
#include "Zub/zublib/script/ZubInterpretHeap.h"

#include "Zub/zublib/script/ZubScriptableObject.h"

#include <cstdlib>
#include <cstring>

namespace
{
// Stress mode: set by building with ZUB_SCRIPT_GC_STRESS defined, or by the environment
// variable of that name (any value but "0") at the first heap's construction.
bool stress_mode()
{
#ifdef ZUB_SCRIPT_GC_STRESS
    return true;
#else
    static const bool stress = [] {
        const char* value = std::getenv("ZUB_SCRIPT_GC_STRESS");
        return value && *value && std::strcmp(value, "0") != 0;
    }();
    return stress;
#endif
}
} // namespace

ZubInterpretHeap::ZubInterpretHeap() : m_grey(5, 512, 0), m_stress(stress_mode())
{
    m_names.intern();
    zub_script_register_messages();
}

ZubInterpretHeap::~ZubInterpretHeap()
{
    collect_garbage();
}

void ZubInterpretHeap::add_object(ZubScriptableObject* object)
{
    if (!object || (object->m_heap_flags & ZubScriptableObject::flag_registered))
        return;
    // Before the object is registered, so that it cannot be released by this collection.
    if (m_stress)
        collect_garbage();
    object->m_heap_flags |= ZubScriptableObject::flag_registered;
    object->heap_action(ZubScriptableObject::heap_added, *this);
    if (m_objects.push(object) < 0)
        object->m_heap_flags &= ~ZubScriptableObject::flag_registered;
}

void ZubInterpretHeap::register_root(ZubInterpretGarbageCollectable* root, bool add)
{
    if (add)
    {
        m_roots.push(root);
        return;
    }
    for (std::uint32_t i = 0; i < m_roots.nb_elem(); ++i)
    {
        if (m_roots[i] == root)
        {
            m_roots.remove(i, 1);
            return;
        }
    }
}

void ZubInterpretHeap::mark_used(const ZubScriptableObject* object)
{
    if (!object)
        return;
    const std::uint32_t current = std::uint32_t(m_parity) + 1;
    std::uint32_t& flags = object->m_heap_flags;
    const bool already = (flags & ZubScriptableObject::flag_reached) &&
                         ((flags & ZubScriptableObject::flag_mark_mask) >>
                          ZubScriptableObject::flag_mark_shift) == current;
    flags = (flags & ~ZubScriptableObject::flag_mark_mask) |
            (current << ZubScriptableObject::flag_mark_shift) | ZubScriptableObject::flag_reached;
    if (!already && m_grey.push(object) < 0)
        m_grey_overflow = true;
}

void ZubInterpretHeap::collect_garbage()
{
    if (m_collecting)
        return;
    m_collecting = true;
    m_grey_overflow = false;
    const std::uint32_t count = m_objects.nb_elem();
    for (std::uint32_t i = 0; i < count; ++i)
        m_objects[i]->m_heap_flags &= ~ZubScriptableObject::flag_reached;
    for (std::uint32_t i = 0; i < m_roots.nb_elem(); ++i)
        m_roots[i]->gc_mark_used(*this);
    // Marking appends to the grey list while it is scanned.
    for (std::uint32_t i = 0; i < m_grey.nb_elem(); ++i)
        m_grey[i]->gc_mark_used(*this);

    // A grey list that could not grow left objects unscanned: release nothing this time.
    if (!m_grey_overflow)
    {
        std::uint32_t kept = 0;
        for (std::uint32_t i = 0; i < count; ++i)
        {
            ZubScriptableObject* object = m_objects[i];
            if (object->m_heap_flags & ZubScriptableObject::flag_reached)
            {
                m_objects[kept++] = object;
                continue;
            }
            object->m_heap_flags &= ~ZubScriptableObject::flag_registered;
            object->heap_action(ZubScriptableObject::heap_released, *this);
        }
        // Objects added by releases land after `count`: keep them.
        for (std::uint32_t i = count; i < m_objects.nb_elem(); ++i)
            m_objects[kept++] = m_objects[i];
        m_objects.set_nb_elem(kept);
    }
    m_grey.set_nb_elem(0);
    m_parity ^= 1;
    m_collecting = false;
}
