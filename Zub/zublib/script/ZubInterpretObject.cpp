// ZubInterpretObject: the member tree, attributes, forwarding members, definitions and
// declarations.
#include "Zub/zublib/script/ZubInterpretObject.h"

#include "Zub/zublib/script/ZubInterpretHeap.h"
#include "Zub/zublib/script/ZubInterpretStack.h"

#include <new>

wxIMPLEMENT_DYNAMIC_CLASS(ZubInterpretObject, ZubPrototypedScriptableObject);

ZubInterpretObject::ZubInterpretObject(ZubInterpretHeap* heap)
{
    create(heap, true);
}

void ZubInterpretObject::create(ZubInterpretHeap* heap, bool owned)
{
    m_heap = heap;
    m_owned_by_heap = owned;
    if (heap)
        heap->add_object(this);
}

ZubInterpretObject::SVariable* ZubInterpretObject::find(const SZubSOI& id) const
{
    SVariable*& recent = m_found[found_slot(id)];
    if (recent != nullptr && recent->id == id)
        return recent;
    if (m_greatest != nullptr && SZubSOI::Comparator()(id, m_greatest->id) > 0)
        return nullptr;
    Members::iterator found = m_members.find(id, SVariable::Comparator());
    if (!found)
        return nullptr;
    recent = &*found;
    return recent;
}

ZubInterpretObject::SVariable* ZubInterpretObject::find_always(const SZubSOI& id)
{
    if (SVariable* found = find(id))
        return found;
    SVariable fresh;
    fresh.id = id;
    try
    {
        SVariable* created = &m_members.insertnu(fresh)->value;
        if (m_members.nb_elem() == 1 ||
            (m_greatest != nullptr && SZubSOI::Comparator()(id, m_greatest->id) > 0))
            m_greatest = created;
        return created;
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

RuntimeError ZubInterpretObject::define(ZubInterpretObject* object, const SZubSOI& id,
                                        const ZubVariant& value, bool dont_enum, bool dont_delete,
                                        bool read_only)
{
    SVariable* member = object->find_always(id);
    if (!member)
        return 1024;
    member->attributes = (dont_enum ? attr_dont_enum : 0) | (dont_delete ? attr_dont_delete : 0) |
                         (read_only ? attr_read_only : 0);
    member->value = value;
    return 0;
}

bool ZubInterpretObject::declare(ZubInterpretObject* object, const SZubSOI& id, bool reset,
                                 bool dont_enum, bool dont_delete, bool read_only)
{
    if (id.index == SZubSOI::named_index && id.sequence == 0)
        return false;
    if (SVariable* member = object->find(id))
    {
        if (!reset)
            return false;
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

ZubDescStr ZubInterpretObject::get_class() const
{
    ZubDescStr name;
    name.set_static("Object", 6, ZubEnc::utf8);
    return name;
}

bool ZubInterpretObject::find_next_numeric_member(std::uint32_t from, std::uint32_t& found,
                                                  bool backward)
{
    Members::iterator at;
    if (!backward && from == SZubSOI::named_index)
    {
        at = m_members.Begin();
    }
    else
    {
        bool equal = false;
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
    if (!at || at->id.index == SZubSOI::named_index)
        return false;
    found = at->id.index;
    return true;
}

bool ZubInterpretObject::can_put(const SZubSOI& id, ZubInterpretStack& stack)
{
    if (m_activation)
        return id != zub_script_common_names().ids[cmi_proto];
    if (const SVariable* member = find(id))
        return !(member->attributes & attr_read_only);
    ZubScriptableObject* prototype = get_prototype(stack);
    return prototype ? prototype->can_put(id, stack) : true;
}

bool ZubInterpretObject::delete_member(const SZubSOI& id, ZubInterpretHeap&)
{
    Members::iterator found = m_members.find(id, SVariable::Comparator());
    if (!found)
        return true;
    if (found->attributes & attr_dont_delete)
        return false;
    for (SVariable*& recent : m_found)
        recent = nullptr;
    if (m_greatest == &*found)
        m_greatest = nullptr;
    m_members.remove(found);
    return true;
}

RuntimeError ZubInterpretObject::set_prototype(ZubInterpretStack& stack, const ZubVariant& value)
{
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
    SVariable* member = find_always(id);
    if (!member)
        return 1024;
    if (member->attributes & attr_read_only)
        return 0;
    if (member->value.get_type() == zvt_reference)
    {
        // Copied first: the forwarded write may change this tree.
        const ZubVariant::SReference target = member->value.get_reference();
        return put_member(target.base, target.id, stack, value);
    }
    member->value = value;
    return 0;
}

RuntimeError ZubInterpretObject::fill_local_members_map(ZubInterpretStack&,
                                                        CombStorage<SZubSOI>& list, bool all)
{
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
    enumerable = !(member->attributes & attr_dont_enum);
    writable = !(member->attributes & attr_read_only);
    return true;
}

void ZubInterpretObject::gc_mark_used(ZubInterpretHeap& heap) const
{
    for (Members::iterator it = m_members.Begin(); it; ++it)
    {
        if (ZubScriptableObject* held = it->value.get_held_object())
            heap.mark_used(held);
    }
    heap.mark_used(m_prototype);
    heap.mark_used(m_pending_callee);
}
