// ZubInterpretScopeChain: scopes, the variables object and name resolution.
#include "Zub/zublib/script/ZubInterpretScopeChain.h"

#include "Zub/zublib/script/ZubInterpretHeap.h"
#include "Zub/zublib/script/ZubInterpretObject.h"
#include "Zub/zublib/script/ZubInterpreter.h"
#include "Zub/zublib/script/ZubScriptCommonNames.h"
#include "Zub/zublib/script/ZubScriptableObject.h"

// Resolves script names by walking a list of scope objects from the innermost back to the
// outermost, giving a reference to the member found or, for a plain scope's own member, its value
// outright. The heap and stack from set_binding serve the look-ups, so binding comes before
// resolving; push and pop work at the inner end of the list. Since a copied chain may outlive the
// running call, copy_from first hands frame-owned activations to their heap.
ZubInterpretScopeChain::ZubInterpretScopeChain() : m_scopes(2, 4, 4)
{
}

void ZubInterpretScopeChain::set_binding(ZubInterpretHeap* heap, ZubInterpretStack* stack)
{
    m_heap = heap;
    m_stack = stack;
}

void ZubInterpretScopeChain::clear()
{
    m_scopes.set_nb_elem(0);
}

RuntimeError ZubInterpretScopeChain::push(ZubScriptableObject* object, bool variables)
{
    const long index = m_scopes.push(object);
    if (index < 0)
        return 1024;
    // Added only once the list has taken the object, so a failed push leaves the heap untouched.
    if (m_heap)
        m_heap->add_object(object);
    if (variables)
        m_variables = std::int32_t(index);
    return 0;
}

RuntimeError ZubInterpretScopeChain::push_frame_activation(ZubInterpretObject* activation)
{
    return m_scopes.push(activation) < 0 ? 1024 : 0;
}

RuntimeError ZubInterpretScopeChain::pop()
{
    const std::uint32_t count = m_scopes.nb_elem();
    // The count is tested first because count - 1 is unsigned and would wrap at 0. With two scopes
    // and variables index 0, one pop succeeds and the next is refused.
    if (count == 0 || std::int32_t(count - 1) == m_variables)
        return sst_scope_underflow;
    m_scopes.set_nb_elem(count - 1);
    return 0;
}

RuntimeError ZubInterpretScopeChain::find(const SZubSOI& id, ZubVariant& value, bool read,
                                          const ZubVariant** member_value)
{
    if (member_value != nullptr)
        *member_value = nullptr;
    ZubScriptableObject* base = nullptr;
    // The heap's copy of the common ids spares the guarded static of the process-wide one.
    const bool proto = id == (m_heap != nullptr ? m_heap->common_id(cmi_proto)
                                                : zub_script_common_names().ids[cmi_proto]);
    const bool arguments =
        id == (m_heap != nullptr ? m_heap->common_id(cmi_arguments)
                                 : zub_script_common_names().ids[cmi_arguments]);
    // Innermost first, so an inner variable hides an outer one of the same name; without a stack
    // nothing is searched and the base stays null.
    for (std::uint32_t i = m_scopes.nb_elem(); i-- > 0 && m_stack;)
    {
        // A plain scope object answers from its own tree; its prototype chain as usual.
        ZubInterpretObject* plain = proto ? nullptr : ZubInterpretObject::as_plain(m_scopes[i]);
        // Made before the member look-up below, which would otherwise miss the still absent
        // arguments object.
        if (arguments && plain != nullptr && plain->get_pending_callee() != nullptr)
        {
            const RuntimeError error = ZubInterpreter::make_pending_arguments(plain, *m_stack);
            if (error != 0)
            {
                value.set_reference(nullptr, id);
                return error;
            }
        }
        if (plain != nullptr)
        {
            if (const ZubInterpretObject::SVariable* member = plain->find_member(id))
            {
                // A forwarding member is read through the reference.
                if (member->value.get_type() != zvt_reference)
                {
                    if (read)
                    {
                        value = member->value;
                        return 0;
                    }
                    if (member_value != nullptr)
                        *member_value = &member->value;
                }
                base = plain;
                break;
            }
        }
        // The own members of a plain scope were just checked, so only its prototype is asked; the
        // reference still gets the scope as base, not the prototype that has the member.
        ZubScriptableObject* asked = plain != nullptr ? plain->prototype() : m_scopes[i];
        if (asked != nullptr && asked->has_property(id, *m_stack, false, nullptr))
        {
            base = m_scopes[i];
            break;
        }
    }
    value.set_reference(base, id);
    return 0;
}

RuntimeError ZubInterpretScopeChain::copy_from(const ZubInterpretScopeChain& other)
{
    if (&other == this)
        return 0;
    other.release_frame_activations();
    return copy_captured(other);
}

RuntimeError ZubInterpretScopeChain::copy_captured(const ZubInterpretScopeChain& other)
{
    // Clearing below would empty the source if both were the same chain.
    if (&other == this)
        return 0;
    clear();
    m_variables = other.m_variables;
    m_heap = other.m_heap;
    m_stack = other.m_stack;
    for (std::uint32_t i = 0; i < other.m_scopes.nb_elem(); ++i)
    {
        if (m_scopes.push(other.m_scopes[i]) < 0)
            return 1024;
    }
    return 0;
}

void ZubInterpretScopeChain::release_frame_activations() const
{
    for (std::uint32_t i = 0; i < m_scopes.nb_elem(); ++i)
    {
        ZubInterpretObject* plain = ZubInterpretObject::as_plain(m_scopes[i]);
        if (plain != nullptr && plain->is_frame_owned())
            plain->release_to_heap();
    }
}

void ZubInterpretScopeChain::gc_mark_used(ZubInterpretHeap& heap) const
{
    ZubInterpretGarbageCollectorRoot::gc_mark_used(heap);
    // A frame's own activation is not registered with the heap, so the objects its variables hold
    // depend on this marking.
    for (std::uint32_t i = 0; i < m_scopes.nb_elem(); ++i)
        heap.mark_used(m_scopes[i]);
}
