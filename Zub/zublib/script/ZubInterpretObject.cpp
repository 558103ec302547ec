// ZubInterpretObject: the member tree, attributes, forwarding members, definitions and
// declarations.
#include "Zub/zublib/script/ZubInterpretObject.h"

#include "Zub/zublib/script/ZubInterpretHeap.h"
#include "Zub/zublib/script/ZubInterpretStack.h"

#include <atomic>
#include <new>

// Keeps members in two stores: `m_elements`, a vector holding indexes 0 to n-1 without holes, and
// `m_members`, an ordered tree for names and indexes beyond a gap. `find` looks in the vector,
// then a small cache of tree nodes, then the tree; `find_always` creates what is missing and pulls
// indexes back from the tree once a gap closes. Code that removes tree nodes must also keep the
// cache, `m_greatest` and `m_tree_indexes` in step. A member holding a reference forwards reads
// and writes to a member of another object.
wxIMPLEMENT_DYNAMIC_CLASS(ZubInterpretObject, ZubPrototypedScriptableObject);

// The first call returns 1, so 0 is not handed out at the start. Relaxed order is enough because
// only the uniqueness of the number matters, not the order of other memory accesses.
std::uint64_t ZubInterpretObject::new_layout()
{
    static std::atomic<std::uint64_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

ZubInterpretObject::ZubInterpretObject(ZubInterpretHeap* heap)
{
    create(heap, true);
}

// `owned` decides whether `heap_action` may delete the object later. With a null heap the object
// is left unattached.
void ZubInterpretObject::create(ZubInterpretHeap* heap, bool owned)
{
    m_heap = heap;
    m_owned_by_heap = owned;
    if (heap)
        heap->add_object(this);
}

// The result points into live storage: an element pointer goes stale when the vector reallocates,
// a tree pointer when its node is removed.
ZubInterpretObject::SVariable* ZubInterpretObject::find(const SZubSOI& id) const
{
    if (id.index < m_elements.size())
        return &m_elements[id.index];
    // Bound by reference so that a successful tree search below can refill the slot. Misses are
    // not cached, so creating a member needs no cache reset.
    SVariable*& recent = m_found[found_slot(id)];
    if (recent != nullptr && recent->id == id)
        return recent;
    // A null `m_greatest` means unknown, not that the tree is empty, and leads to the full search.
    // With a greatest id of index 9, a lookup of index 12 ends here.
    if (m_greatest != nullptr && SZubSOI::Comparator()(id, m_greatest->id) > 0)
        return nullptr;
    Members::iterator found = m_members.find(id, SVariable::Comparator());
    if (!found)
        return nullptr;
    recent = &*found;
    return recent;
}

// Returns null when memory runs out. With 3 elements and index 4 in the tree, creating index 3
// appends it and then absorbs 4, giving 5 elements; creating index 7 instead would go to the tree.
ZubInterpretObject::SVariable* ZubInterpretObject::find_always(const SZubSOI& id)
{
    if (SVariable* found = find(id))
        return found;
    if (id.index == m_elements.size())
    {
        try
        {
            m_elements.emplace_back().id = id;
        }
        catch (const std::bad_alloc&)
        {
            return nullptr;
        }
        if (m_tree_indexes != 0)
            absorb_tree_indexes();
        // Looked up again because absorbing may have reallocated the vector and invalidated the
        // address of the new element.
        return &m_elements[id.index];
    }
    SVariable fresh;
    fresh.id = id;
    try
    {
        SVariable* created = &m_members.insertnu(fresh)->value;
        // If the greatest id is unknown and other nodes exist, it stays unknown, since the new id
        // cannot be shown to be the greatest.
        if (m_members.nb_elem() == 1 ||
            (m_greatest != nullptr && SZubSOI::Comparator()(id, m_greatest->id) > 0))
            m_greatest = created;
        if (id.is_index())
            ++m_tree_indexes;
        return created;
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

void ZubInterpretObject::absorb_tree_indexes()
{
    // Indexes sort before names, so the first node is the only candidate. `Begin` is read afresh
    // each round because the previous node has been removed.
    for (Members::iterator first = m_members.Begin();
         first && first->id.index == m_elements.size(); first = m_members.Begin())
    {
        try
        {
            m_elements.push_back(std::move(*first));
        }
        catch (const std::bad_alloc&)
        {
            // The index stays in the tree, which may hold the element count.
            return;
        }
        // The cache and `m_greatest` may point at this node, so both are cleared before it is
        // removed.
        forget_found();
        if (m_greatest == &*first)
            m_greatest = nullptr;
        m_members.remove(first);
        --m_tree_indexes;
    }
}

// Stops at an undeletable element even above `from`: with 6 elements, `from` 2 and element 4
// locked, only element 5 goes. The cache and `m_greatest` refer to tree nodes, so they need no
// update.
void ZubInterpretObject::drop_elements_from(std::uint32_t from)
{
    while (m_elements.size() > from && !(m_elements.back().attributes & attr_dont_delete))
        m_elements.pop_back();
}

// Unlike `set_state`, this ignores an existing read-only attribute and replaces a forwarding
// member instead of writing through it.
RuntimeError ZubInterpretObject::define(ZubInterpretObject* object, const SZubSOI& id,
                                        const ZubVariant& value, bool dont_enum, bool dont_delete,
                                        bool read_only)
{
    // The value may lie in a member that the creation moves.
    const ZubVariant* source = &value;
    ZubVariant copy;
    // With 3 elements, defining index 3 from the value of element 0 may reallocate the vector and
    // leave `value` dangling. Other cases skip the copy.
    if (object->creation_moves(id))
    {
        copy = value;
        source = &copy;
    }
    SVariable* member = object->find_always(id);
    if (!member)
        return 1024;
    member->attributes = (dont_enum ? attr_dont_enum : 0) | (dont_delete ? attr_dont_delete : 0) |
                         (read_only ? attr_read_only : 0);
    member->value = *source;
    return 0;
}

// Returns true when the member was created or reset, false for the named id with sequence 0 and
// for an existing member without `reset`.
bool ZubInterpretObject::declare(ZubInterpretObject* object, const SZubSOI& id, bool reset,
                                 bool dont_enum, bool dont_delete, bool read_only)
{
    if (id.index == SZubSOI::named_index && id.sequence == 0)
        return false;
    if (SVariable* member = object->find(id))
    {
        if (!reset)
            return false;
        // An existing member keeps its attributes; the three flags passed in apply only to a new
        // one.
        member->value.set_undefined();
        return true;
    }
    SVariable* member = object->find_always(id);
    if (!member)
        throw ZubError(1024);
    member->attributes = (dont_enum ? attr_dont_enum : 0) | (dont_delete ? attr_dont_delete : 0) |
                         (read_only ? attr_read_only : 0);
    member->value.set_undefined();
    return true;
}

ZubInterpretObject* ZubInterpretObject::new_frame_activation(ZubInterpretHeap& heap)
{
    auto* object = new (std::nothrow) ZubInterpretObject();
    if (object == nullptr)
        return nullptr;
    // The heap is recorded but `add_object` is not called, so the frame owns the object until
    // `release_to_heap`.
    object->m_heap = &heap;
    object->m_frame_owned = true;
    object->m_activation = true;
    return object;
}

void ZubInterpretObject::release_to_heap()
{
    // Ownership switches before the heap receives the object; from then on `heap_action` may
    // delete it and the frame must not.
    m_frame_owned = false;
    m_owned_by_heap = true;
    m_heap->add_object(this);
}

// Only values are cleared. The members and their ids remain, so the cache, `m_greatest` and the
// index count stay valid and the next call can reuse the slots without allocating.
void ZubInterpretObject::end_frame_call()
{
    for (SVariable& element : m_elements)
        element.value.set_undefined();
    for (Members::iterator it = m_members.Begin(); it; ++it)
        it->value.set_undefined();
    m_pending_callee = nullptr;
    m_pending_argc = 0;
}

void ZubInterpretObject::clear_members()
{
    m_elements.clear();
    // `empty` removes the nodes here; the test for emptiness is `is_empty`. The cached pointers
    // must be reset along with it.
    m_members.empty();
    forget_found();
    m_greatest = nullptr;
    m_tree_indexes = 0;
}

ZubDescStr ZubInterpretObject::get_class() const
{
    ZubDescStr name;
    name.set_static("Object", 6, ZubEnc::utf8);
    return name;
}

// Finds the nearest index strictly after or before `from`; `named_index` as `from` starts at the
// matching end. With 3 elements and index 7 in the tree, forward from 2 gives 7 and backward from
// 7 gives 2. `found` is untouched when the result is false.
bool ZubInterpretObject::find_next_numeric_member(std::uint32_t from, std::uint32_t& found,
                                                  bool backward)
{
    const std::uint32_t elements = std::uint32_t(m_elements.size());
    if (!backward)
    {
        // The elements come first and have no holes.
        const std::uint32_t next = from == SZubSOI::named_index ? 0 : from + 1;
        if (next < elements)
        {
            found = next;
            return true;
        }
    }
    Members::iterator at;
    if (!backward && from == SZubSOI::named_index)
    {
        at = m_members.Begin();
    }
    else
    {
        bool equal = false;
        // `at` is the first node not below `from`. Going forward, an equal node must be skipped;
        // going backward, its predecessor is already strictly smaller.
        at = m_members.find_equal_or_next(SZubSOI(from), equal, SVariable::Comparator());
        if (!backward)
        {
            if (at && equal)
                ++at;
        }
        else if (at)
        {
            --at;
        }
        else
        {
            at = m_members.Last();
        }
    }
    // Names share `named_index` and sort after the indexes, so reaching one means the tree has no
    // further index this way.
    if (at && at->id.index != SZubSOI::named_index)
    {
        found = at->id.index;
        return true;
    }
    // Backward past the tree's indexes: the last element before `from`.
    if (backward && elements != 0 && from != 0)
    {
        found = from - 1 < elements ? from - 1 : elements - 1;
        return true;
    }
    return false;
}

bool ZubInterpretObject::can_put(const SZubSOI& id, ZubInterpretStack& stack)
{
    if (m_activation)
        return id != zub_script_common_names().ids[cmi_proto];
    // A local member settles the question alone; otherwise the prototype is asked, so an inherited
    // read-only member also blocks the write.
    if (const SVariable* member = find(id))
        return !(member->attributes & attr_read_only);
    ZubScriptableObject* prototype = get_prototype(stack);
    return prototype ? prototype->can_put(id, stack) : true;
}

bool ZubInterpretObject::delete_member(const SZubSOI& id, ZubInterpretHeap&)
{
    if (id.index < m_elements.size())
    {
        if (m_elements[id.index].attributes & attr_dont_delete)
            return false;
        // The elements after a hole move to the tree.
        const bool was_empty = m_members.is_empty();
        std::uint32_t moved = 0;
        // The tail is copied, and the vector is not cut until all copies exist, so a failure can
        // be undone. Deleting index 1 of 5 elements leaves element 0 and puts 2, 3 and 4 in the
        // tree.
        try
        {
            for (std::uint32_t i = id.index + 1; i < m_elements.size(); ++i, ++moved)
                m_members.insertnu(m_elements[i]);
        }
        catch (const std::bad_alloc&)
        {
            // Out of memory: the element stays, as if it refused.
            for (std::uint32_t i = 0; i < moved; ++i)
                m_members.remove(m_members.find(SZubSOI(id.index + 1 + i), SVariable::Comparator()));
            return false;
        }
        m_tree_indexes += moved;
        m_elements.resize(id.index);
        // In a tree that already had nodes, they sort after the moved indexes, so the known
        // greatest id still holds.
        if (was_empty && moved != 0)
            m_greatest = &*m_members.Last();
        return true;
    }
    Members::iterator found = m_members.find(id, SVariable::Comparator());
    // Deleting an absent member counts as success.
    if (!found)
        return true;
    if (found->attributes & attr_dont_delete)
        return false;
    forget_found();
    // The next greatest is not searched for; losing it only costs `find` its shortcut.
    if (m_greatest == &*found)
        m_greatest = nullptr;
    if (id.is_index())
        --m_tree_indexes;
    m_members.remove(found);
    return true;
}

RuntimeError ZubInterpretObject::set_prototype(ZubInterpretStack& stack, const ZubVariant& value)
{
    // An activation takes no prototype, matching `can_put`, which refuses the `cmi_proto` id for
    // it.
    if (m_activation)
        return sst_proto_as_local;
    return ZubPrototypedScriptableObject::set_prototype(stack, value);
}

void ZubInterpretObject::heap_action(EHeapAction action, ZubInterpretHeap& heap)
{
    if (action == heap_added)
        m_heap = &heap;
    else if (m_owned_by_heap)
        delete this;
}

RuntimeError ZubInterpretObject::set_state(const SZubSOI& id, ZubInterpretStack& stack,
                                           const ZubVariant& value)
{
    // The value may lie in a member that the creation moves.
    const ZubVariant* source = &value;
    ZubVariant copy;
    if (creation_moves(id))
    {
        copy = value;
        source = &copy;
    }
    SVariable* member = find_always(id);
    if (!member)
        return 1024;
    // A write to a read-only member is dropped yet reported as success. The test precedes the
    // forwarding, so a read-only forwarding member also shields its target.
    if (member->attributes & attr_read_only)
        return 0;
    if (member->value.get_type() == zvt_reference)
    {
        // Copied first: the forwarded write may change this tree.
        const ZubVariant::SReference target = member->value.get_reference();
        return put_member(target.base, target.id, stack, *source);
    }
    member->value = *source;
    return 0;
}

RuntimeError ZubInterpretObject::fill_local_members_map(ZubInterpretStack&,
                                                        CombStorage<SZubSOI>& list, bool all)
{
    // Elements come first, then the tree in its order, so indexes are listed ascending before
    // names. A failed push leaves the list partly filled.
    for (const SVariable& element : m_elements)
    {
        if ((all || !(element.attributes & attr_dont_enum)) && list.push(element.id) < 0)
            return 1024;
    }
    for (Members::iterator it = m_members.Begin(); it; ++it)
    {
        if ((all || !(it->attributes & attr_dont_enum)) && list.push(it->id) < 0)
            return 1024;
    }
    return 0;
}

RuntimeError ZubInterpretObject::get_local_state(const SZubSOI& id, ZubInterpretStack& stack,
                                                 ZubVariant& value)
{
    const SVariable* member = find(id);
    // Only this object is searched; the status tells the caller that the member is not here.
    if (!member)
        return sst_unknown_member;
    if (member->value.get_type() == zvt_reference)
    {
        const ZubVariant::SReference target = member->value.get_reference();
        return get_member(target.base, target.id, stack, value);
    }
    value = member->value;
    return 0;
}

bool ZubInterpretObject::has_local_property(const SZubSOI& id, ZubInterpretStack&,
                                            bool& enumerable, bool& writable)
{
    const SVariable* member = find(id);
    if (!member)
        return false;
    // The stored bits are negative, hence the inversion. A forwarding member reports its own
    // attributes, not those of its target.
    enumerable = !(member->attributes & attr_dont_enum);
    writable = !(member->attributes & attr_read_only);
    return true;
}

// Both stores must be walked, as well as the two object pointers. A new field that keeps a heap
// object alive has to be marked here too, or the object could be collected while still in use.
void ZubInterpretObject::gc_mark_used(ZubInterpretHeap& heap) const
{
    for (const SVariable& element : m_elements)
    {
        if (ZubScriptableObject* held = element.value.get_held_object())
            heap.mark_used(held);
    }
    for (Members::iterator it = m_members.Begin(); it; ++it)
    {
        if (ZubScriptableObject* held = it->value.get_held_object())
            heap.mark_used(held);
    }
    heap.mark_used(m_prototype);
    heap.mark_used(m_pending_callee);
}
