// ZubInterpretNativeFunction: the function object of every natively implemented function,
// whose `execute` is the calling protocol between scripts and native code.
#pragma once

#include "Zub/zublib/core/ZubStaticStrS.h"
#include "Zub/zublib/script/ZubInterpretObject.h"
#include "Zub/zublib/script/ZubInterpretStack.h"

#include <cstdint>

namespace ZubInterpreter
{
struct SObjectDesc;
}

// A native function: when called, it enters a native frame, picks the construct or call
// implementation by the as-constructor flag, checks the class of `this`, and runs the
// implementation with the matching selector. `length` is its arity, computed (present, not
// enumerable, not writable, not deletable). Belongs to its heap like any object.
class ZubInterpretNativeFunction : public ZubInterpretObject
{
    wxDECLARE_DYNAMIC_CLASS(ZubInterpretNativeFunction);

public:
    // Unattached; `initialize` attaches it.
    ZubInterpretNativeFunction() = default;

    // Attaches the function to the stack's heap (heap-owned), stores the fields (a
    // construct selector 0 is stored as 15) and gives it the registered Function
    // prototype (none while "Function" is not registered). `this_class` null: no check of
    // `this`. `parent_name` is the name of the description listing the function (class
    // text of messages, owner of frames; may be null); `own` the function's own
    // description (its name is the frame name; may be null). Descriptions are static.
    virtual void initialize(ZubInterpretStack& stack, wxClassInfo* this_class,
                            ZubNativeImplementation call, std::int32_t arity,
                            ZubNativeImplementation construct, std::uint32_t call_selector,
                            std::uint32_t construct_selector, const ZubStaticStrS* parent_name,
                            const ZubInterpreter::SObjectDesc* own);

    ZubDescStr get_class() const override;
    RuntimeError execute(ZubScriptableObject* this_object, std::uint32_t argc,
                         ZubInterpretStack& stack, ZubVariant& result,
                         bool as_constructor) override;
    using ZubScriptableObject::execute;
    bool can_put(const SZubSOI& id, ZubInterpretStack& stack) override;
    bool delete_member(const SZubSOI& id, ZubInterpretHeap& heap) override;
    // `instanceof`: false for a value that is not an object; TypeError "prototype not an
    // object" when the "prototype" member is none; else whether the value's prototype chain
    // meets it.
    RuntimeError has_instance(ZubInterpretStack& stack, const ZubVariant& value,
                              ZubVariant& result) override;
    RuntimeError fill_local_members_map(ZubInterpretStack& stack, CombStorage<SZubSOI>& list,
                                        bool all) override;
    RuntimeError get_local_state(const SZubSOI& id, ZubInterpretStack& stack,
                                 ZubVariant& value) override;
    bool has_local_property(const SZubSOI& id, ZubInterpretStack& stack, bool& enumerable,
                            bool& writable) override;

    std::int32_t get_arity() const { return m_arity; }
    std::uint32_t get_call_selector() const { return m_call_selector; }
    std::uint32_t get_construct_selector() const { return m_construct_selector; }
    ZubNativeImplementation get_call() const { return m_call; }
    ZubNativeImplementation get_construct() const { return m_construct; }
    const ZubInterpreter::SObjectDesc* get_own_description() const { return m_own; }
    // The function's name from its own description (empty without one).
    ZubDescStr get_name() const;

    // The `instanceof` rule shared by the function classes.
    static RuntimeError has_instance_of(ZubScriptableObject* function, ZubInterpretStack& stack,
                                        const ZubVariant& value, ZubVariant& result);

private:
    wxClassInfo* m_this_class = nullptr;
    ZubNativeImplementation m_call = nullptr;
    ZubNativeImplementation m_construct = nullptr;
    std::int32_t m_arity = 0;
    std::uint32_t m_call_selector = 0;
    std::uint32_t m_construct_selector = 15;
    const ZubStaticStrS* m_parent_name = nullptr;
    const ZubInterpreter::SObjectDesc* m_own = nullptr;
};
