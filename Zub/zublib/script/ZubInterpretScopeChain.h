// ZubInterpretScopeChain: the objects whose members are the variables visible at a point of
// a script, from the global object (outermost) to the innermost scope.
#pragma once

#include "Zub/zublib/core/CombStorage.h"
#include "Zub/zublib/script/ZubInterpretGC.h"
#include "Zub/zublib/script/ZubScriptErrors.h"

#include <cstdint>

class ZubInterpretHeap;
class ZubInterpretObject;
class ZubInterpretStack;
class ZubScriptableObject;
struct SZubSOI;

// A root: marks its holders and every scope object, but only while its owner registered it
// with the heap. Does not own the scope objects (the heap does). One thread.
class ZubInterpretScopeChain : public ZubInterpretGarbageCollectorRoot
{
public:
    ZubInterpretScopeChain();
    ~ZubInterpretScopeChain() override = default;

    // The heap that pushed scopes are added to and the stack that name look-ups use (the
    // scripting environment's); null for none.
    void set_binding(ZubInterpretHeap* heap, ZubInterpretStack* stack);
    // Removes every scope; the variables index and the binding stay.
    void clear();
    // Appends the innermost scope and adds it to the heap; with `variables` it becomes the
    // variables object (declarations go there). 1024 when the list cannot grow.
    RuntimeError push(ZubScriptableObject* object, bool variables);
    // Appends a frame's own activation as the innermost scope, which stays unregistered.
    RuntimeError push_frame_activation(ZubInterpretObject* activation);
    // Removes the innermost scope; 2016 (nothing changed) when the chain is empty or the
    // innermost scope is the variables object.
    RuntimeError pop();
    // The innermost scope; the chain must not be empty.
    ZubScriptableObject* top() const { return m_scopes[m_scopes.nb_elem() - 1]; }
    std::uint32_t get_count() const { return m_scopes.nb_elem(); }
    ZubScriptableObject* get_scope(std::uint32_t i) const { return m_scopes[i]; }
    std::int32_t get_variables_index() const { return m_variables; }
    // A reference value to the member `id` of the innermost scope that has it (its
    // prototype chain included), or with a null base when none has; 0, or the failure to
    // make an activation's deferred arguments object when the name is "arguments".
    RuntimeError resolve(const SZubSOI& id, ZubVariant& value) { return find(id, value, false); }
    // `resolve` followed by the read of the reference: a plain scope's own member gives its
    // value at once; anything else gives the reference, which the caller reads.
    RuntimeError resolve_value(const SZubSOI& id, ZubVariant& value) { return find(id, value, true); }
    // `resolve`, and the value of the member when the reference designates a plain scope's
    // own member that does not forward (null otherwise; valid until that object changes),
    // so that a callee is found once for its reference and its value.
    RuntimeError resolve_with_value(const SZubSOI& id, ZubVariant& reference,
                                    const ZubVariant*& member_value)
    {
        return find(id, reference, false, &member_value);
    }
    // Becomes a copy of `other` (scopes, variables index, binding); 1024 when the copy
    // cannot be made. A frame-owned activation in `other` goes to its heap first: the copy
    // may outlive the call.
    RuntimeError copy_from(const ZubInterpretScopeChain& other);
    // The same for the chain a function captured, which holds no frame-owned activation
    // (it was made by `copy_from`).
    RuntimeError copy_captured(const ZubInterpretScopeChain& captured);
    // Hands every frame-owned activation of the chain to its heap.
    void release_frame_activations() const;

    void gc_mark_used(ZubInterpretHeap& heap) const override;

private:
    RuntimeError find(const SZubSOI& id, ZubVariant& value, bool read,
                      const ZubVariant** member_value = nullptr);

    CombStorage<ZubScriptableObject*> m_scopes;
    std::int32_t m_variables = -1;
    ZubInterpretHeap* m_heap = nullptr;
    ZubInterpretStack* m_stack = nullptr;
};
