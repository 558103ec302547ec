// ZubJavaScriptFunction: the function object of script code (a `function` declaration or
// expression), and Function.prototype itself, which is one with an empty compiled script.
#pragma once

#include "Zub/zublib/core/ZubSmartPtr.h"
#include "Zub/zublib/script/ZubInterpretObject.h"
#include "Zub/zublib/script/ZubInterpretScopeChain.h"
#include "Zub/zublib/script/ZubInterpretStack.h"
#include "Zub/zublib/script/ZubInterpretText.h"

#include <cstdint>

namespace ZubInterpreter
{
struct SClassDesc;
}

// A script function: its name, the compiled script holding its body (shared) and the index
// of the body there (-1: none, as for Function.prototype). `length` is the body's parameter
// count, computed (present, not enumerable, not writable, not deletable).
class ZubJavaScriptFunction : public ZubInterpretObject
{
    wxDECLARE_DYNAMIC_CLASS(ZubJavaScriptFunction);

public:
    // Unattached: no heap, empty name, no compiled script, index -1.
    ZubJavaScriptFunction() = default;

    // Attaches the function to `heap` (as `ZubInterpretObject::create`) and gives it a new
    // empty compiled script bound to that heap. Throws ZubError 1024 when memory runs out.
    void create(ZubInterpretHeap* heap, bool owned) override;

    ZubDescStr get_class() const override;
    // Runs the body through `ZubInterpreter::invoke_function` with the environment's
    // language features.
    RuntimeError execute(ZubScriptableObject* this_object, std::uint32_t argc,
                         ZubInterpretStack& stack, ZubVariant& result,
                         bool as_constructor) override;
    using ZubScriptableObject::execute;
    bool can_put(const SZubSOI& id, ZubInterpretStack& stack) override;
    bool delete_member(const SZubSOI& id, ZubInterpretHeap& heap) override;
    RuntimeError has_instance(ZubInterpretStack& stack, const ZubVariant& value,
                              ZubVariant& result) override;
    RuntimeError fill_local_members_map(ZubInterpretStack& stack, CombStorage<SZubSOI>& list,
                                        bool all) override;
    RuntimeError get_local_state(const SZubSOI& id, ZubInterpretStack& stack,
                                 ZubVariant& value) override;
    bool has_local_property(const SZubSOI& id, ZubInterpretStack& stack, bool& enumerable,
                            bool& writable) override;

    // Marks the objects of the captured scope chain, then as a plain object.
    void gc_mark_used(ZubInterpretHeap& heap) const override;

    // Shares `script`, stores the index and the name and copies the captured chain; 1024
    // when the copy cannot be made.
    RuntimeError set_code(ZubInterpretText* script, std::int32_t function_index,
                          const ZubInterpretScopeChain& scope_chain, const ZubDescStr& name);
    // The code range [start, end) of the body and a reference on the script; null without
    // a compiled script (or for an index outside it).
    ZubSmartPtr<ZubInterpretText, 0> get_code(std::uint32_t& start, std::uint32_t& end) const;
    // Binds the activation of a call with `argc` arguments into the frame `state`
    // (`ZubInterpreter::bind_activation`); 1024 without a compiled script.
    RuntimeError run_body(ZubInterpretStack& stack, std::uint32_t argc, SZubInterpretES& state);
    const ZubInterpretScopeChain& get_scope_chain() const { return m_scope_chain; }

    const ZubDescStr& get_name() const { return m_name; }
    ZubInterpretText* get_text() const { return m_text.pointer(); }
    std::int32_t get_function_index() const { return m_function_index; }
    // The parameter count of the body (0 without one).
    std::uint32_t get_parameter_count() const;

    // The "Function" class description (parent Object, this class as prototype).
    static const ZubInterpreter::SClassDesc& class_description();

private:
    ZubDescStr m_name;
    ZubSmartPtr<ZubInterpretText, 0> m_text;
    std::int32_t m_function_index = -1;
    ZubInterpretScopeChain m_scope_chain;
};
