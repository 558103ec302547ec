// The script function object and Function.prototype.
#include "Zub/zublib/script/ZubJavaScriptFunction.h"

#include "Zub/zublib/script/ZubInterpretNativeFunction.h"
#include "Zub/zublib/script/ZubInterpreterModule.h"
#include "Zub/zublib/script/ZubScriptCommonNames.h"

#include <new>

wxIMPLEMENT_DYNAMIC_CLASS(ZubJavaScriptFunction, ZubInterpretObject);

namespace
{
const SZubSOI& length_id()
{
    return zub_script_common_names().ids[cmi_length];
}

// Function.prototype's methods (toString, toSource, apply, call) come with the evaluator.
const ZubInterpreter::SClassDesc function_class = {zub_static_str("Function"),
                                                   zub_static_str("Object"),
                                                   wxCLASSINFO(ZubJavaScriptFunction), nullptr, 0};
} // namespace

void ZubJavaScriptFunction::create(ZubInterpretHeap* heap, bool owned)
{
    auto* text = new (std::nothrow) ZubInterpretText(heap);
    if (text == nullptr)
        throw ZubError(1024);
    m_text = text;
    ZubInterpretObject::create(heap, owned);
}

ZubDescStr ZubJavaScriptFunction::get_class() const
{
    return ZubDescStr("Function", ZUB_STR_END, ZubEnc::us_ascii);
}

RuntimeError ZubJavaScriptFunction::execute(ZubScriptableObject* this_object, std::uint32_t argc,
                                            ZubInterpretStack& stack, ZubVariant& result,
                                            bool as_constructor)
{
    if (m_function_index < 0)
    {
        result.set_undefined();
        return 0;
    }
    return ZubInterpretObject::execute(this_object, argc, stack, result, as_constructor);
}

std::uint32_t ZubJavaScriptFunction::get_parameter_count() const
{
    if (m_function_index < 0 || m_text.pointer() == nullptr ||
        std::uint32_t(m_function_index) >= m_text->get_function_count())
        return 0;
    return m_text->get_function(std::uint32_t(m_function_index)).parameter_count;
}

bool ZubJavaScriptFunction::can_put(const SZubSOI& id, ZubInterpretStack& stack)
{
    return id != length_id() && ZubInterpretObject::can_put(id, stack);
}

bool ZubJavaScriptFunction::delete_member(const SZubSOI& id, ZubInterpretHeap& heap)
{
    return id != length_id() && ZubInterpretObject::delete_member(id, heap);
}

RuntimeError ZubJavaScriptFunction::has_instance(ZubInterpretStack& stack, const ZubVariant& value,
                                                 ZubVariant& result)
{
    return ZubInterpretNativeFunction::has_instance_of(this, stack, value, result);
}

RuntimeError ZubJavaScriptFunction::fill_local_members_map(ZubInterpretStack& stack,
                                                           CombStorage<SZubSOI>& list, bool all)
{
    if (all && list.push(length_id()) < 0)
        return 1024;
    return ZubInterpretObject::fill_local_members_map(stack, list, all);
}

RuntimeError ZubJavaScriptFunction::get_local_state(const SZubSOI& id, ZubInterpretStack& stack,
                                                    ZubVariant& value)
{
    if (id == length_id())
    {
        value.set_integer(std::int32_t(get_parameter_count()));
        return 0;
    }
    return ZubInterpretObject::get_local_state(id, stack, value);
}

bool ZubJavaScriptFunction::has_local_property(const SZubSOI& id, ZubInterpretStack& stack,
                                               bool& enumerable, bool& writable)
{
    if (id == length_id())
    {
        enumerable = false;
        writable = false;
        return true;
    }
    return ZubInterpretObject::has_local_property(id, stack, enumerable, writable);
}

const ZubInterpreter::SClassDesc& ZubJavaScriptFunction::class_description()
{
    return function_class;
}
