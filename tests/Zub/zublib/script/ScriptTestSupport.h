// A heap with a bound stack for the interpreter's tests, and a native test function.
#pragma once

#include "Zub/zublib/script/ZubInterpretHeap.h"
#include "Zub/zublib/script/ZubInterpretObject.h"
#include "Zub/zublib/script/ZubInterpretStack.h"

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

// A heap whose stack is registered as its root. The stack is destroyed first.
struct Runtime
{
    ZubInterpretHeap heap;
    ZubInterpretStack stack;

    Runtime() { stack.set_heap(&heap); }
    ~Runtime()
    {
        stack.clear();
        stack.clear_pending_exception();
    }

    ZubInterpretObject* object()
    {
        return new ZubInterpretObject(&heap);
    }
};

// A native function for tests: calls `body` with this object and the argument count.
class TestFunction : public ZubInterpretObject
{
public:
    using Body = std::function<RuntimeError(ZubScriptableObject*, ZubInterpretStack&, ZubVariant&)>;

    TestFunction(ZubInterpretHeap* heap, Body body) : ZubInterpretObject(heap), m_body(std::move(body)) {}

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

// A plain object whose class name is given.
class NamedObject : public ZubInterpretObject
{
public:
    NamedObject(ZubInterpretHeap* heap, const char* name) : ZubInterpretObject(heap), m_name(name) {}
    ZubDescStr get_class() const override { return u8(m_name); }

private:
    std::string m_name;
};
} // namespace script_test
