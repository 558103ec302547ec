// Roots and holders of the script heap: the chain of holders behind each root.
#include "Zub/zublib/script/ZubInterpretGC.h"

#include "Zub/zublib/script/ZubInterpretHeap.h"

namespace
{
// Holders and roots contain pointers, so their addresses are even and the lowest bit is free to
// mark a back link that leads to a root.
constexpr std::uintptr_t kRootTag = 1;
} // namespace

ZubInterpretGarbageCollectorRoot::~ZubInterpretGarbageCollectorRoot()
{
    // Unlinking the first holder moves `m_holders` on to the next, so the loop ends with an empty
    // chain and no holder keeps a back link to the dead root.
    while (m_holders)
        m_holders->unlink();
}

void ZubInterpretGarbageCollectorRoot::gc_mark_used(ZubInterpretHeap& heap) const
{
    for (const ZubInterpretGCAble* holder = m_holders; holder; holder = holder->next_holder())
        holder->gc_mark_used(heap);
}

void ZubInterpretGCAble::link_to(ZubInterpretGarbageCollectorRoot* root)
{
    if (!root)
        return;
    m_next = root->m_holders;
    if (m_next)
        m_next->m_back = reinterpret_cast<std::uintptr_t>(this);
    m_back = reinterpret_cast<std::uintptr_t>(root) | kRootTag;
    root->m_holders = this;
}

void ZubInterpretGCAble::unlink()
{
    if (!m_back)
        return;
    if (m_back & kRootTag)
    {
        auto* root = reinterpret_cast<ZubInterpretGarbageCollectorRoot*>(m_back & ~kRootTag);
        root->m_holders = m_next;
    }
    else
    {
        reinterpret_cast<ZubInterpretGCAble*>(m_back)->m_next = m_next;
    }
    // The follower takes over the back link as it stands, tag included: when the first holder
    // leaves, the second inherits the tagged root address and is first from then on.
    if (m_next)
        m_next->m_back = m_back;
    m_back = 0;
    m_next = nullptr;
}

void ZubInterpretGCAble::link_beside(const ZubInterpretGCAble& other)
{
    unlink();
    // Tested after the unlink, which may have rewritten the other's back link if the two were
    // neighbours. A holder passed to itself would end up unlinked here.
    if (!other.m_back)
        return;
    auto& ahead = const_cast<ZubInterpretGCAble&>(other);
    m_back = ahead.m_back;
    m_next = &ahead;
    if (m_back & kRootTag)
        reinterpret_cast<ZubInterpretGarbageCollectorRoot*>(m_back & ~kRootTag)->m_holders = this;
    else
        reinterpret_cast<ZubInterpretGCAble*>(m_back)->m_next = this;
    ahead.m_back = reinterpret_cast<std::uintptr_t>(this);
}

ZubInterpretGarbageCollectorRoot* ZubInterpretGCAble::root() const
{
    if (!m_back)
        return nullptr;
    const ZubInterpretGCAble* holder = this;
    while (!(holder->m_back & kRootTag))
        holder = reinterpret_cast<const ZubInterpretGCAble*>(holder->m_back);
    return reinterpret_cast<ZubInterpretGarbageCollectorRoot*>(holder->m_back & ~kRootTag);
}

void ZubIGCVariant::gc_mark_used(ZubInterpretHeap& heap) const
{
    heap.mark_used(value.get_held_object());
}
