// ZubJavaScriptArray: the length and its write rules, the Array constructor, the element copy
// shared by the methods, and the descriptions that install the class.
#include "Zub/zublib/script/ZubJavaScriptArray.h"

#include "Zub/zublib/script/SZubJavaScriptEnvironment.h"
#include "Zub/zublib/script/ZubInterpretHeap.h"
#include "Zub/zublib/script/ZubInterpreter.h"
#include "Zub/zublib/script/ZubInterpreterModule.h"
#include "Zub/zublib/script/ZubScriptCommonNames.h"

#include <bit>
#include <cmath>
#include <new>

wxIMPLEMENT_DYNAMIC_CLASS(ZubJavaScriptArray, ZubInterpretObject);

namespace
{
constexpr std::uint32_t max_length = 4294967295u;

const SZubSOI& length_id()
{
    return zub_script_common_names().ids[cmi_length];
}

RuntimeError first_error(RuntimeError result, RuntimeError status)
{
    return result != 0 ? result : status;
}

RuntimeError raise_range_error(ZubInterpretStack& stack)
{
    return stack.throw_error(sec_range_error);
}
} // namespace

ZubJavaScriptArray::ZubJavaScriptArray(ZubInterpretStack& stack)
{
    create(stack.get_heap(), true);
    IZubScriptEnvironmentLink* environment = stack.get_environment_link();
    if (ZubScriptableObject* prototype =
            environment ? environment->get_class_prototype(stack.get_heap()->class_name(bcn_array))
                        : nullptr)
        m_prototype = prototype;
}

RuntimeError ZubJavaScriptArray::create_value(ZubInterpretStack& stack, ZubVariant& value,
                                              ZubJavaScriptArray*& array)
{
    array = new (std::nothrow) ZubJavaScriptArray(stack);
    if (array == nullptr)
        return 1024;
    value.set_object(array);
    return 0;
}

ZubDescStr ZubJavaScriptArray::get_class() const
{
    return ZubDescStr("Array", ZUB_STR_END, ZubEnc::us_ascii);
}

bool ZubJavaScriptArray::delete_member(const SZubSOI& id, ZubInterpretHeap& heap)
{
    return id != length_id() && ZubInterpretObject::delete_member(id, heap);
}

RuntimeError ZubJavaScriptArray::set_state(const SZubSOI& id, ZubInterpretStack& stack,
                                           const ZubVariant& value)
{
    if (id == length_id())
    {
        std::uint32_t length = 0;
        const RuntimeError status = to_array_length(stack, value, length);
        if (status != 0)
            return status;
        set_length(stack, length);
        return 0;
    }
    if (id.is_index() && id.index >= m_length)
        m_length = id.index + 1;
    return ZubInterpretObject::set_state(id, stack, value);
}

RuntimeError ZubJavaScriptArray::fill_local_members_map(ZubInterpretStack& stack,
                                                        CombStorage<SZubSOI>& list, bool all)
{
    if (all && list.push(length_id()) < 0)
        return 1024;
    return ZubInterpretObject::fill_local_members_map(stack, list, all);
}

RuntimeError ZubJavaScriptArray::get_local_state(const SZubSOI& id, ZubInterpretStack& stack,
                                                 ZubVariant& value)
{
    if (id == length_id())
    {
        value.set_number(double(m_length));
        return 0;
    }
    return ZubInterpretObject::get_local_state(id, stack, value);
}

bool ZubJavaScriptArray::has_local_property(const SZubSOI& id, ZubInterpretStack& stack,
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

void ZubJavaScriptArray::set_length(ZubInterpretStack& stack, std::uint32_t length)
{
    if (length < m_length)
    {
        // The elements go from the last down without a walk; indexes in the tree walked.
        drop_elements_from(length);
        ZubJavaScript::delete_elements(this, length, max_length, *stack.get_heap());
    }
    m_length = length;
}

RuntimeError ZubJavaScriptArray::to_array_length(ZubInterpretStack& stack, const ZubVariant& value,
                                                 std::uint32_t& length)
{
    double number = 0;
    const RuntimeError status = stack.get_heap()->to_number(stack, value, number);
    if (status != 0)
        return status;
    const double clamped = number < 0 ? 0 : (number > max_length ? max_length : number);
    // NaN compares false both ways and stays NaN: never equal to the count below.
    length = std::isnan(clamped) ? 0 : std::uint32_t(clamped);
    if (double(length) != number)
        return raise_range_error(stack);
    return 0;
}

// ---- The element copy -----------------------------------------------------------------

namespace ZubJavaScript
{
SZubSOI element_id(std::uint64_t index)
{
    if (index < max_length)
        return SZubSOI(std::uint32_t(index));
    ZubDescStr text(ZubEnc::utf8);
    if (!text.concat_unsigned(index, 10))
        throw ZubError(1024);
    SZubSOI id;
    id.assign(text);
    return id;
}

void delete_elements(ZubScriptableObject* object, std::uint32_t from, std::uint64_t to,
                     ZubInterpretHeap& heap)
{
    if (from >= to)
        return;
    // From 4294967295 the walk starts with the first element; an element that refuses
    // deletion stays and the walk goes on past it.
    for (std::uint32_t at = from == 0 ? max_length : from - 1, found = 0;
         object->find_next_numeric_member(at, found, false) && found < to; at = found)
        object->delete_member(SZubSOI(found), heap);
}

namespace
{
// The next existing element of `object` at or beyond `at` in the direction (forward: up to
// `limit` excluded; backward: down to `limit` included); -1 when none.
std::int64_t next_element(ZubScriptableObject* object, std::int64_t at, std::int64_t limit,
                          bool backward)
{
    std::uint32_t found = 0;
    if (!backward)
    {
        // From 4294967295 the walk starts with the first element.
        const std::uint32_t from = at == 0 ? max_length : std::uint32_t(at - 1);
        if (object->find_next_numeric_member(from, found, false) && found < limit)
            return found;
    }
    else
    {
        // at + 1 may be 4294967295: the walk then starts with the last element.
        if (object->find_next_numeric_member(std::uint32_t(at + 1), found, true) &&
            std::int64_t(found) >= limit)
            return found;
    }
    return -1;
}
} // namespace

RuntimeError copy_elements(ZubInterpretStack& stack, ZubScriptableObject* destination,
                           std::uint32_t destination_start, ZubScriptableObject* source,
                           std::uint32_t source_start, std::uint32_t source_end)
{
    if (source_end <= source_start)
        return 0;
    const std::int64_t count = std::int64_t(source_end) - source_start;
    if (std::int64_t(destination_start) + count > max_length)
        return raise_range_error(stack);

    const bool same = destination == source;
    const bool backward = same && source_start < destination_start;
    const std::int64_t offset = std::int64_t(destination_start) - source_start;
    const std::int64_t first = backward ? std::int64_t(source_end) - 1 : source_start;
    // The end of the range in the copy direction (excluded).
    const std::int64_t stop = backward ? std::int64_t(source_start) - 1 : source_end;
    const std::uint32_t jump_after = std::uint32_t(std::bit_width(std::uint64_t(count))) + 1;
    ZubInterpretHeap& heap = *stack.get_heap();

    RuntimeError result = 0;
    std::uint32_t missing = 0;
    ZubIGCVariant value(&stack);
    for (std::int64_t i = first; backward ? i > stop : i < stop;)
    {
        if (missing > jump_after)
        {
            missing = 0;
            const std::int64_t next =
                next_element(source, i, backward ? source_start : source_end, backward);
            if (same)
            {
                // Destination elements between here and the next copied one become holes.
                const std::int64_t target = i + offset;
                const std::int64_t target_end = (next >= 0 ? next : stop) + offset;
                const std::int64_t hole = next_element(
                    destination, target, backward ? target_end + 1 : target_end, backward);
                if (hole >= 0)
                {
                    i = hole - offset;
                    continue;
                }
            }
            if (next < 0)
                break;
            i = next;
            continue;
        }
        const SZubSOI from{std::uint32_t(i)};
        const SZubSOI to{std::uint32_t(i + offset)};
        if (source->has_property(from, stack, true, nullptr))
        {
            RuntimeError status = ZubScriptableObject::get_member(source, from, stack, value.value);
            if (status == 0)
                status = ZubScriptableObject::put_member(destination, to, stack, value.value);
            result = first_error(result, status);
        }
        else
        {
            ++missing;
            if (same)
                destination->delete_member(to, heap);
        }
        i += backward ? -1 : 1;
    }
    return result;
}

RuntimeError yield_every_4096(ZubInterpretStack& stack, std::uint64_t step)
{
    if ((step & 4095) != 0)
        return 0;
    auto* environment = dynamic_cast<SZubJavaScriptEnvironment*>(stack.get_environment_link());
    IZubScriptUserInterface* user_interface =
        environment ? environment->get_user_interface() : nullptr;
    return user_interface && !user_interface->yield() ? ZubInterpreter::status_canceled : 0;
}
} // namespace ZubJavaScript

// ---- Constructor and descriptions --------------------------------------------------------

namespace
{
using ZubInterpreter::SClassDesc;
using ZubInterpreter::SObjectDesc;

// Called and constructed alike: one number argument is the length (no elements); otherwise
// the arguments are the elements.
RuntimeError construct(ZubScriptableObject*, std::uint32_t argc, ZubInterpretStack& stack,
                       ZubVariant& result, std::uint32_t, bool)
{
    ZubIGCVariant held(&stack);
    ZubJavaScriptArray* array = nullptr;
    RuntimeError status = ZubJavaScriptArray::create_value(stack, held.value, array);
    if (status != 0)
        return status;
    result = held.value;
    if (argc == 1 && stack.get_parameter(0, argc).is_numeric())
    {
        std::uint32_t length = 0;
        status = ZubJavaScriptArray::to_array_length(stack, stack.get_parameter(0, argc), length);
        if (status == 0)
            array->set_length(stack, length);
        return status;
    }
    array->set_length(stack, argc);
    for (std::uint32_t i = 0; i < argc && status == 0; ++i)
    {
        const ZubVariant element = stack.get_parameter(i, argc);
        status = array->set_state(SZubSOI(i), stack, element);
    }
    return status;
}

constexpr SObjectDesc method(const ZubStaticStrS& name, std::uint32_t selector, std::uint32_t arity,
                             ZubNativeImplementation implementation, bool array_only)
{
    return {name,
            selector,
            0,
            implementation,
            nullptr,
            arity,
            zub_static_str(""),
            array_only ? wxCLASSINFO(ZubJavaScriptArray) : nullptr,
            nullptr,
            0,
            nullptr,
            0,
            nullptr};
}

const SObjectDesc prototype_methods[] = {
    method(zub_static_str("toString"), 99, 0, ZubJavaScript::array_method, true),
    method(zub_static_str("toSource"), 100, 0, ZubJavaScript::array_method, true),
    method(zub_static_str("toLocaleString"), 101, 0, ZubJavaScript::array_method, true),
    method(zub_static_str("concat"), 116, 1, ZubJavaScript::array_method, false),
    method(zub_static_str("join"), 145, 1, ZubJavaScript::array_method, false),
    method(zub_static_str("pop"), 146, 0, ZubJavaScript::array_method, false),
    method(zub_static_str("push"), 147, 1, ZubJavaScript::array_method, false),
    method(zub_static_str("reverse"), 148, 0, ZubJavaScript::array_method, false),
    method(zub_static_str("shift"), 149, 0, ZubJavaScript::array_method, false),
    method(zub_static_str("slice"), 107, 2, ZubJavaScript::array_method, false),
    method(zub_static_str("sort"), 150, 1, ZubJavaScript::array_sort, false),
    method(zub_static_str("splice"), 151, 2, ZubJavaScript::array_method, false),
    method(zub_static_str("unshift"), 152, 1, ZubJavaScript::array_method, false),
};

const SClassDesc array_class = {zub_static_str("Array"), zub_static_str("Object"),
                                wxCLASSINFO(ZubJavaScriptArray), prototype_methods,
                                std::uint32_t(std::size(prototype_methods))};

const SObjectDesc array_constructor = {zub_static_str("Array"),
                                       216,
                                       15,
                                       &construct,
                                       &construct,
                                       1,
                                       zub_static_str("Array"),
                                       nullptr,
                                       nullptr,
                                       0,
                                       nullptr,
                                       0,
                                       nullptr};
} // namespace

const ZubInterpreter::SClassDesc& ZubJavaScriptArray::class_description()
{
    return array_class;
}

const ZubInterpreter::SObjectDesc& ZubJavaScriptArray::constructor_description()
{
    return array_constructor;
}
