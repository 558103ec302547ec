// Array.prototype.sort: the existing elements go into a red-black tree ordered by the
// compare function (or by their texts), then are written back in tree order.
#include "Zub/zublib/core/ZubRBTree.h"
#include "Zub/zublib/script/ZubInterpretHeap.h"
#include "Zub/zublib/script/ZubInterpreter.h"
#include "Zub/zublib/script/ZubJavaScriptArray.h"

namespace
{
// One collected element. Without a compare function the text of a primitive value is made
// once (its conversion cannot run script code, so this is not observable); objects are
// converted at every comparison.
struct SSortValue
{
    ZubIGCVariant held;
    ZubDescStr text;
    bool has_text = false;
};

// Orders two sort values; undefined sorts after everything else. The first failure of a
// call or a conversion is recorded in `*status`; from then on the compare function is not
// called again (every comparison answers 0), so the exception pending on the stack stays
// the one of the recorded failure.
struct JVSASortComparator
{
    RuntimeError* status = nullptr;
    ZubInterpretStack* stack = nullptr;
    ZubScriptableObject* compare_function = nullptr;

    int operator()(const SSortValue& a, const SSortValue& b) const
    {
        const bool a_undefined = a.held.value.get_type() == zvt_undefined;
        const bool b_undefined = b.held.value.get_type() == zvt_undefined;
        if (a_undefined || b_undefined)
            return a_undefined == b_undefined ? 0 : (a_undefined ? 1 : -1);
        if (*status != 0)
            return 0;
        return compare_function ? call(a.held.value, b.held.value) : compare_texts(a, b);
    }

    int call(const ZubVariant& a, const ZubVariant& b) const
    {
        ZubIGCVariant answer(stack);
        RuntimeError error = stack->push(a);
        if (error == 0)
        {
            error = stack->push(b);
            if (error == 0)
            {
                error = compare_function->execute(nullptr, 2, *stack, answer.value, false);
                stack->pop(1);
            }
            stack->pop(1);
        }
        double number = 0;
        if (error == 0)
            error = stack->get_heap()->to_number(*stack, answer.value, number);
        if (error != 0)
        {
            *status = error;
            return 0;
        }
        return number > 0 ? 1 : (number < 0 ? -1 : 0);
    }

    int compare_texts(const SSortValue& a, const SSortValue& b) const
    {
        ZubDescStr a_text;
        ZubDescStr b_text;
        ZubInterpretHeap& heap = *stack->get_heap();
        RuntimeError error = a.has_text ? 0 : heap.to_string(*stack, a.held.value, a_text, false);
        if (error == 0 && !b.has_text)
            error = heap.to_string(*stack, b.held.value, b_text, false);
        if (error != 0)
        {
            *status = error;
            return 0;
        }
        return (a.has_text ? a.text : a_text).compare(b.has_text ? b.text : b_text, 0);
    }
};

using SortTree = ZubRBTree<SSortValue, JVSASortComparator>;
} // namespace

namespace ZubJavaScript
{
RuntimeError array_sort(ZubScriptableObject* self, std::uint32_t argc, ZubInterpretStack& stack,
                        ZubVariant& result, std::uint32_t, bool)
{
    if (self == nullptr)
        return stack.throw_error(
            sec_type_error,
            ZubDescStr("'this' object not of expected type Array", ZUB_STR_END, ZubEnc::us_ascii));
    std::uint32_t length = 0;
    RuntimeError status = ZubInterpretStack::get_length_property(stack, self, length);
    if (status != 0)
        return status;
    ZubIGCVariant compare_value(&stack, stack.get_parameter(0, argc));
    JVSASortComparator comparator;
    comparator.status = &status;
    comparator.stack = &stack;
    if (compare_value.value.get_type() != zvt_none &&
        compare_value.value.get_type() != zvt_undefined)
    {
        if (!ZubInterpreter::is_function_value(compare_value.value))
            return stack.throw_error(
                sec_type_error,
                ZubDescStr("trying to call non-functional object", ZUB_STR_END, ZubEnc::us_ascii));
        comparator.compare_function = compare_value.value.get_object();
    }

    SortTree tree(comparator);
    SSortValue element;
    element.held.link_to(&stack);
    for (std::uint32_t at = 4294967295u, found = 0;
         status == 0 && self->find_next_numeric_member(at, found, false); at = found)
    {
        status = ZubScriptableObject::get_member(self, SZubSOI(found), stack, element.held.value);
        const EZubVariantType type = element.held.value.get_type();
        element.has_text = status == 0 && !comparator.compare_function && type != zvt_object &&
                           type != zvt_reference && type != zvt_undefined;
        if (element.has_text)
            status = stack.get_heap()->to_string(stack, element.held.value, element.text, false);
        if (status == 0)
            tree.insertnu(element);
    }
    if (status != 0)
        return status;

    std::uint32_t written = 0;
    for (SortTree::iterator it = tree.Begin(); it; ++it, ++written)
    {
        status = ZubScriptableObject::put_member(self, SZubSOI(written), stack, it->held.value);
        if (status != 0)
            return status;
    }
    status = ZubInterpretStack::set_length_property(stack, self, written);
    // Elements of other objects than arrays left at or above the count written (they were
    // collected too, whatever their index) would be duplicates: they go as an array's
    // length makes them go.
    if (status == 0 && !self->IsKindOf(wxCLASSINFO(ZubJavaScriptArray)))
        delete_elements(self, written, 4294967295u, *stack.get_heap());
    if (status == 0)
        status = ZubInterpretStack::set_length_property(stack, self, length);
    if (status == 0)
        result.set_object(self);
    return status;
}
} // namespace ZubJavaScript
