// A heap with a bound stack for the interpreter's tests, and a native test function.
#pragma once

#include "Zub/zublib/script/ZubInterpretHeap.h"
#include "Zub/zublib/script/ZubInterpretObject.h"
#include "Zub/zublib/script/ZubInterpretStack.h"

#include <deque>
#include <functional>
#include <string>

namespace script_test
{
inline ZubDescStr u8(const std::string& text)
{
    return ZubDescStr(text.data(), text.size(), ZubEnc::utf8);
}

inline SZubSOI id_of(const std::string& text)
{
    SZubSOI id;
    id.assign(u8(text));
    return id;
}

// A heap whose stack is registered as its root. Objects made through `object` or handed
// to `keep` stay reachable (held on the stack) for the runtime's life, so that tests hold
// their objects as native code must, also when every addition collects
// (ZUB_SCRIPT_GC_STRESS). Destroyed holders first, then the stack, then the heap.
struct Runtime
{
    ZubInterpretHeap heap;
    ZubInterpretStack stack;
    std::deque<ZubIGCVariant> held;

    Runtime() { stack.set_heap(&heap); }
    ~Runtime()
    {
        held.clear();
        stack.clear();
        stack.clear_pending_exception();
    }

    template <class T>
    T* keep(T* object)
    {
        held.emplace_back(&stack);
        held.back().value.set_object(object);
        return object;
    }
    ZubInterpretObject* object() { return keep(new ZubInterpretObject(&heap)); }
};

// True when every addition to a heap collects first (stress mode).
inline bool gc_stress()
{
    return ZubInterpretHeap().is_stress_mode();
}

// A native function for tests: calls `body` with this object and the argument count.
class TestFunction : public ZubInterpretObject
{
public:
    using Body = std::function<RuntimeError(ZubScriptableObject*, ZubInterpretStack&, ZubVariant&)>;

    TestFunction(ZubInterpretHeap* heap, Body body)
        : ZubInterpretObject(heap), m_body(std::move(body))
    {
    }

    RuntimeError execute(ZubScriptableObject* this_object, std::uint32_t, ZubInterpretStack& stack,
                         ZubVariant& result, bool) override
    {
        ++calls;
        return m_body(this_object, stack, result);
    }

    int calls = 0;

private:
    Body m_body;
};

// Stands in for the Error family's construct function until the built-ins exist: an object
// with "name" (the class's name by its number, 224 to 230), "message" and "stack_dump" from
// the two arguments.
inline RuntimeError fake_error_constructor(ZubScriptableObject*, std::uint32_t argc,
                                           ZubInterpretStack& stack, ZubVariant& result,
                                           std::uint32_t selector, bool)
{
    static const char* const names[] = {"Error",       "EvalError", "RangeError", "ReferenceError",
                                        "SyntaxError", "TypeError", "URIError"};
    auto* object = new ZubInterpretObject(stack.get_heap());
    result.set_object(object);
    ZubVariant name;
    name.set_string(u8(selector >= 224 && selector <= 230 ? names[selector - 224] : "?"));
    ZubScriptableObject::put_member(object, id_of("name"), stack, name);
    ZubScriptableObject::put_member(object, id_of("message"), stack, stack.get_parameter(0, argc));
    ZubScriptableObject::put_member(object, id_of("stack_dump"), stack,
                                    stack.get_parameter(1, argc));
    return 0;
}

// A member of an object value as text ("(not an object)" for another value).
inline std::string member_text(ZubInterpretStack& stack, const ZubVariant& value, const char* name)
{
    ZubScriptableObject* object = nullptr;
    if (!value.as_object(object))
        return "(not an object)";
    ZubDescStr text;
    ZubScriptableObject::get_member_as_string(object, id_of(name), stack, text, false);
    const ZubDescStr utf8 = text.is_empty() ? text : text.converted(ZubEnc::utf8, false);
    return utf8.is_empty() ? std::string()
                           : std::string(reinterpret_cast<const char*>(utf8.get_data()),
                                         utf8.get_byte_length());
}

// A plain object whose class name is given.
class NamedObject : public ZubInterpretObject
{
public:
    NamedObject(ZubInterpretHeap* heap, const char* name) : ZubInterpretObject(heap), m_name(name)
    {
    }
    ZubDescStr get_class() const override { return u8(m_name); }

private:
    std::string m_name;
};
} // namespace script_test
