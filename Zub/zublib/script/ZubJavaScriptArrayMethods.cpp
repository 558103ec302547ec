// Array.prototype's methods but sort. All except toString, toSource and toLocaleString are
// generic: they read `length` through `get_length_property` and write it through
// `set_length_property`, so they work on any object with numeric members.
#include "Zub/zublib/script/ZubInterpretHeap.h"
#include "Zub/zublib/script/ZubJavaScriptArray.h"
#include "Zub/zublib/script/ZubJavaScriptObjectBuiltins.h"
#include "Zub/zublib/script/ZubScriptCommonNames.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>

namespace
{
using ZubJavaScript::copy_elements;
using ZubJavaScript::element_id;

// Values array_method dispatches on. join also receives its selector, to choose the brackets, the
// separator and how each element becomes text.
enum ESelector : std::uint32_t
{
    sel_to_string = 99,
    sel_to_source = 100,
    sel_to_locale_string = 101,
    sel_slice = 107,
    sel_concat = 116,
    sel_join = 145,
    sel_pop = 146,
    sel_push = 147,
    sel_reverse = 148,
    sel_shift = 149,
    sel_splice = 151,
    sel_unshift = 152
};

// Keeps the earliest failure, 0 meaning success. The second argument is evaluated before the call,
// so in first_error(status, put_member(...)) the write runs even after a failure; that is how the
// loops here try every element.
RuntimeError first_error(RuntimeError result, RuntimeError status)
{
    return result != 0 ? result : status;
}

// Null does not count as absent: an explicit null separator or end position goes through the
// normal conversion instead of taking the default.
bool is_absent(const ZubVariant& value)
{
    return value.get_type() == zvt_none || value.get_type() == zvt_undefined;
}

// ---- Texts ------------------------------------------------------------------------------

// Appends the UTF-8 form of a text; false when memory runs out.
bool append_utf8(std::string& bytes, const ZubDescStr& text)
{
    // Growing the std::string can throw; the exception becomes false here, and callers turn that
    // into status 1024.
    try
    {
        const EEncoding encoding = text.get_encoding();
        // ASCII bytes are already valid UTF-8, so they are copied as they are; only other
        // encodings pay for a conversion.
        if (text.is_empty() || encoding == ZubEnc::utf8 || encoding == ZubEnc::us_ascii)
            bytes.append(reinterpret_cast<const char*>(text.get_data()), text.get_byte_length());
        else
        {
            const ZubDescStr converted = text.converted(ZubEnc::utf8, false);
            bytes.append(reinterpret_cast<const char*>(converted.get_data()),
                         converted.get_byte_length());
        }
        return true;
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
}

// The text of element `index` as join (selector 145 or 99), toLocaleString (101) or toSource
// (100) writes it; undefined and null give nothing.
RuntimeError append_element_text(ZubScriptableObject* self, std::uint64_t index,
                                 std::uint32_t selector, ZubInterpretStack& stack,
                                 std::string& text)
{
    // Rooted, because the element must survive the calls below, which can run script and so
    // trigger a collection.
    ZubIGCVariant value(&stack);
    RuntimeError status =
        ZubScriptableObject::get_member(self, element_id(index), stack, value.value);
    if (status != 0)
        return status;
    // Tested before any conversion, so that null never becomes the word "null": [1, null, 2] joins
    // as "1,,2".
    const EZubVariantType type = value.value.get_type();
    if (type == zvt_undefined || type == zvt_null || type == zvt_none)
        return 0;
    // These two selectors call the element's own method first; the outcome then goes through the
    // same to_string as a plain join.
    if (selector == sel_to_source || selector == sel_to_locale_string)
    {
        const SZubScriptCommonNames& names = zub_script_common_names();
        status = ZubJavaScriptObjectBuiltins::call_text_method(
            stack, value.value,
            names.ids[selector == sel_to_source ? cmi_to_source : cmi_to_locale_string]);
        if (status != 0)
            return status;
    }
    ZubDescStr part;
    status = stack.get_heap()->to_string(stack, value.value, part, false);
    if (status == 0 && !append_utf8(text, part))
        status = 1024;
    return status;
}

// join, toString, toLocaleString and toSource: every index up to the length, not only the
// existing elements, so long loops let the user interface stop them. The text grows as
// bytes (amortised) and becomes a string once.
RuntimeError join(ZubScriptableObject* self, std::uint32_t argc, ZubInterpretStack& stack,
                  ZubVariant& result, std::uint32_t selector)
{
    // Read once: a script run by an element's conversion may change the array, but the number of
    // steps stays what it was at the start.
    std::uint32_t length = 0;
    RuntimeError status = ZubInterpretStack::get_length_property(stack, self, length);
    if (status != 0)
        return status;
    std::string separator = ",";
    // Only selector 145 looks at the argument; the other three keep "," whatever they are called
    // with.
    if (selector == sel_join && !is_absent(stack.get_parameter(0, argc)))
    {
        ZubDescStr given;
        status =
            stack.get_heap()->to_string(stack, ZubVariant(stack.get_parameter(0, argc)), given);
        // append_utf8 adds to what is there, so the default "," has to go first. An empty string
        // given as separator therefore leaves no separator at all.
        separator.clear();
        if (status == 0 && !append_utf8(separator, given))
            status = 1024;
        if (status != 0)
            return status;
    }
    std::string text = selector == sel_to_source ? "[" : "";
    for (std::uint64_t i = 0; i < length; ++i)
    {
        status = ZubJavaScript::yield_every_4096(stack, i);
        if (status != 0)
            return status;
        try
        {
            // The separator goes in front of each element but the first, so holes still show:
            // length 3 with no elements gives ",,", and length 0 gives an empty text, or "[]" for
            // toSource.
            if (i != 0)
                text += separator;
        }
        catch (const std::bad_alloc&)
        {
            return 1024;
        }
        status = append_element_text(self, i, selector, stack, text);
        if (status != 0)
            return status;
    }
    ZubDescStr joined(ZubEnc::utf8);
    try
    {
        if (selector == sel_to_source)
            text += "]";
    }
    catch (const std::bad_alloc&)
    {
        return 1024;
    }
    if (!joined.concatc_raw(text.data(), text.size(), ZubEnc::utf8))
        return 1024;
    // Reached only when everything succeeded; on an earlier return the result is not touched.
    result.set_string(joined);
    return 0;
}

// ---- Ends of the array -------------------------------------------------------------------

RuntimeError pop(ZubScriptableObject* self, ZubInterpretStack& stack, ZubVariant& result)
{
    std::uint32_t length = 0;
    RuntimeError status = ZubInterpretStack::get_length_property(stack, self, length);
    // An empty array returns undefined and its length is not written back.
    result.set_undefined();
    if (status != 0 || length == 0)
        return status;
    // The order matters: read, delete, then shorten. With length 3, index 2 is read into the
    // result and deleted, and the length becomes 2. The explicit delete serves plain objects,
    // where writing `length` removes no elements.
    const SZubSOI last = element_id(length - 1);
    status = ZubScriptableObject::get_member(self, last, stack, result);
    if (status != 0)
        return status;
    self->delete_member(last, *stack.get_heap());
    return ZubInterpretStack::set_length_property(stack, self, length - 1);
}

// push and unshift: the arguments written from index `first` on (all are tried, the first
// failure kept), then `length` becomes the old length plus their count, which is the result.
RuntimeError store_arguments(ZubScriptableObject* self, std::uint32_t argc,
                             ZubInterpretStack& stack, ZubVariant& result, std::uint64_t first,
                             std::uint32_t length)
{
    RuntimeError status = 0;
    for (std::uint32_t i = 0; i < argc; ++i)
    {
        const ZubVariant value = stack.get_parameter(i, argc);
        // `first + i` is a 64-bit sum, so it cannot wrap round to index 0; past 4294967294,
        // element_id turns it into an ordinary named member.
        status = first_error(
            status, ZubScriptableObject::put_member(self, element_id(first + i), stack, value));
    }
    // Computed as a double because the sum can pass 32 bits: 4294967295 plus one argument is
    // exactly 4294967296, which set_length_property gets unwrapped.
    const double count = double(length) + argc;
    result.set_number(count);
    return first_error(status, ZubInterpretStack::set_length_property(stack, self, count));
}

// Writing starts at the length itself: with length 2, two arguments go to indexes 2 and 3 and the
// result is 4. Without arguments the same length is written back.
RuntimeError push(ZubScriptableObject* self, std::uint32_t argc, ZubInterpretStack& stack,
                  ZubVariant& result)
{
    std::uint32_t length = 0;
    const RuntimeError status = ZubInterpretStack::get_length_property(stack, self, length);
    return status != 0 ? status : store_arguments(self, argc, stack, result, length, length);
}

// Takes element 0, then moves the rest down by one. For [a, b, c] the copy leaves b, c, c; the
// delete removes the last c and the length becomes 2. Holes move down with their neighbours.
RuntimeError shift(ZubScriptableObject* self, ZubInterpretStack& stack, ZubVariant& result)
{
    std::uint32_t length = 0;
    RuntimeError status = ZubInterpretStack::get_length_property(stack, self, length);
    result.set_undefined();
    if (status != 0 || length == 0)
        return status;
    status = ZubScriptableObject::get_member(self, SZubSOI(0u), stack, result);
    if (status == 0)
        status = copy_elements(stack, self, 0, self, 1, length);
    // Must return before the delete: after a failed copy the last index may hold the only instance
    // of its element.
    if (status != 0)
        return status;
    self->delete_member(element_id(length - 1), *stack.get_heap());
    return ZubInterpretStack::set_length_property(stack, self, length - 1);
}

// Moves everything up by argc, then fills the gap from index 0. For [a, b] and one argument x, b
// goes to 2, a to 1, x to 0, and the length becomes 3. copy_elements runs backwards here, so a
// does not overwrite b before it has moved.
RuntimeError unshift(ZubScriptableObject* self, std::uint32_t argc, ZubInterpretStack& stack,
                     ZubVariant& result)
{
    std::uint32_t length = 0;
    RuntimeError status = ZubInterpretStack::get_length_property(stack, self, length);
    if (status == 0)
        status = copy_elements(stack, self, argc, self, 0, length);
    // A failed move leaves the elements where they were: writing the arguments over them
    // would lose them.
    return status != 0 ? status : store_arguments(self, argc, stack, result, 0, length);
}

// Swaps pairs from both ends towards the middle. With length 5 it swaps 0 with 4 and 1 with 3;
// index 2 stays. The result is the object itself, not a copy.
RuntimeError reverse(ZubScriptableObject* self, ZubInterpretStack& stack, ZubVariant& result)
{
    std::uint32_t length = 0;
    RuntimeError status = ZubInterpretStack::get_length_property(stack, self, length);
    if (status != 0)
        return status;
    result.set_object(self);
    ZubInterpretHeap& heap = *stack.get_heap();
    // Both values are held rooted at once, since each pair is read completely before either side
    // is written.
    ZubIGCVariant lower_value(&stack);
    ZubIGCVariant upper_value(&stack);
    for (std::uint32_t i = 0; i < length / 2; ++i)
    {
        // Each step visits two indexes.
        const RuntimeError canceled = ZubJavaScript::yield_every_4096(stack, 2 * std::uint64_t(i));
        // A cancel ends the loop at once, whereas a failing element is only remembered and the
        // remaining pairs are still tried.
        if (canceled != 0)
            return canceled;
        const SZubSOI lower(i);
        const SZubSOI upper(length - 1 - i);
        // Presence is asked for both sides before anything is written, because a hole has to move
        // as a hole: with an element at 0 and none at 1, index 1 receives the element and index 0
        // is deleted, not set to undefined.
        const bool has_lower = self->has_property(lower, stack, true, nullptr);
        const bool has_upper = self->has_property(upper, stack, true, nullptr);
        if (has_lower)
            status = first_error(
                status, ZubScriptableObject::get_member(self, lower, stack, lower_value.value));
        if (has_upper)
            status = first_error(
                status, ZubScriptableObject::get_member(self, upper, stack, upper_value.value));
        if (has_lower)
            status = first_error(
                status, ZubScriptableObject::put_member(self, upper, stack, lower_value.value));
        else
            self->delete_member(upper, heap);
        if (has_upper)
            status = first_error(
                status, ZubScriptableObject::put_member(self, lower, stack, upper_value.value));
        else
            self->delete_member(lower, heap);
    }
    return status;
}

// ---- Ranges ---------------------------------------------------------------------------------

// ToInteger of a position, counted from the end when negative, within [0, length].
std::uint32_t relative_position(double position, std::uint32_t length)
{
    // NaN has to be caught first, as it would slip through the comparisons below. With length 5:
    // 1.9 gives 1, -2 gives 3, -9 gives 0 and 7 gives 5. Clamping happens in double, before the
    // cast, because casting an out-of-range double to an integer is undefined; infinities end up
    // at 0 or the length.
    if (std::isnan(position))
        return 0;
    position = std::trunc(position);
    if (position < 0)
        return std::uint32_t(std::max(double(length) + position, 0.0));
    return std::uint32_t(std::min(position, double(length)));
}

// `held` belongs to the caller and must outlive its use of `array`, a raw pointer that does not
// keep the object alive by itself.
RuntimeError new_array(ZubInterpretStack& stack, ZubIGCVariant& held, ZubVariant& result,
                       ZubJavaScriptArray*& array)
{
    const RuntimeError status = ZubJavaScriptArray::create_value(stack, held.value, array);
    if (status == 0)
        result = held.value;
    return status;
}

// Both positions are converted before the new array is made, so a failed conversion leaves the
// result untouched.
RuntimeError slice(ZubScriptableObject* self, std::uint32_t argc, ZubInterpretStack& stack,
                   ZubVariant& result)
{
    ZubInterpretHeap& heap = *stack.get_heap();
    std::uint32_t length = 0;
    double start = 0;
    double end = 0;
    RuntimeError status = ZubInterpretStack::get_length_property(stack, self, length);
    if (status == 0)
        status = heap.to_number(stack, ZubVariant(stack.get_parameter(0, argc)), start);
    // The default end, replaced only when a second argument is present.
    end = length;
    if (status == 0 && !is_absent(stack.get_parameter(1, argc)))
        status = heap.to_number(stack, ZubVariant(stack.get_parameter(1, argc)), end);
    if (status != 0)
        return status;
    ZubIGCVariant held(&stack);
    ZubJavaScriptArray* array = nullptr;
    status = new_array(stack, held, result, array);
    if (status != 0)
        return status;
    // With length 5, slice(-3, -1) gives from 2 and to 4: elements 2 and 3 land at 0 and 1, and
    // the length is 2. Crossed or equal positions give an empty array.
    const std::uint32_t from = relative_position(start, length);
    const std::uint32_t to = relative_position(end, length);
    if (from < to)
        status = copy_elements(stack, array, 0, self, from, to);
    // The length is set explicitly because copying between two objects skips holes: a hole at the
    // end of the range would otherwise be missing from the new length.
    return first_error(
        status, ZubInterpretStack::set_length_property(stack, array, from < to ? to - from : 0));
}

// Stops at the first failure: moving the tail or writing the items after a failed step
// would overwrite elements that were not moved.
RuntimeError splice(ZubScriptableObject* self, std::uint32_t argc, ZubInterpretStack& stack,
                    ZubVariant& result)
{
    ZubInterpretHeap& heap = *stack.get_heap();
    ZubIGCVariant held(&stack);
    ZubJavaScriptArray* removed = nullptr;
    RuntimeError status = new_array(stack, held, result, removed);
    std::uint32_t length = 0;
    double start_number = 0;
    double count_number = 0;
    if (status == 0)
        status = ZubInterpretStack::get_length_property(stack, self, length);
    if (status == 0)
        status = heap.to_number(stack, ZubVariant(stack.get_parameter(0, argc)), start_number);
    if (status == 0)
        status = heap.to_number(stack, ZubVariant(stack.get_parameter(1, argc)), count_number);
    if (status != 0)
        return status;
    // Traced for length 5 and splice(1, 2, x): start 1, count 2, items 1. Elements 1 and 2 go to
    // the removed array, the tail [3, 5) moves to 2, index 4 is deleted, x is written at 1, and
    // the length becomes 5 - 2 + 1 = 4.
    const std::uint32_t start = relative_position(start_number, length);
    const double wanted = std::isnan(count_number) ? 0 : std::max(std::trunc(count_number), 0.0);
    // Capped at what follows `start`, so start + count never exceeds the length and cannot
    // overflow. A NaN or negative count removes nothing.
    const std::uint32_t count = std::uint32_t(std::min(wanted, double(length - start)));
    // The test keeps the unsigned subtraction from wrapping when fewer than two arguments are
    // given.
    const std::uint32_t items = argc > 2 ? argc - 2 : 0;

    // Must come before the tail moves, as that move may overwrite the elements being removed.
    status = copy_elements(stack, removed, 0, self, start, start + count);
    if (status == 0)
        status = ZubInterpretStack::set_length_property(stack, removed, count);
    if (status == 0)
        status = copy_elements(stack, self, std::uint32_t(std::uint64_t(start) + items), self,
                               start + count, length);
    if (status != 0)
        return status;
    // When the array shrinks, the moved tail leaves its old last elements behind; they are deleted
    // by hand because a plain object's `length` does not truncate.
    if (count > items)
        ZubJavaScript::delete_elements(self, length - (count - items), length, heap);
    for (std::uint32_t i = 0; i < items && status == 0; ++i)
    {
        const ZubVariant value = stack.get_parameter(2 + i, argc);
        status = ZubScriptableObject::put_member(self, element_id(std::uint64_t(start) + i), stack,
                                                 value);
    }
    if (status != 0)
        return status;
    return ZubInterpretStack::set_length_property(stack, self,
                                                  double(length) - count + double(items));
}

// One source of concat: its elements copied (this, and arguments of the Array class) or the
// value itself as one element.
RuntimeError concat_source(ZubJavaScriptArray* target, std::uint64_t& count,
                           ZubScriptableObject* source, const ZubVariant* value,
                           ZubInterpretStack& stack)
{
    // `source` decides the case; `value` is read only when it is null, which is why concat can
    // pass no value for `this`.
    if (source != nullptr)
    {
        std::uint32_t length = 0;
        RuntimeError status = ZubInterpretStack::get_length_property(stack, source, length);
        if (status == 0)
            status = copy_elements(stack, target, std::uint32_t(count), source, 0, length);
        if (status == 0)
            count += length;
        return status;
    }
    // 4294967294 is the last index, so a full array is refused before the cast below.
    if (count >= 4294967295u)
        return stack.throw_error(sec_range_error);
    const RuntimeError status =
        ZubScriptableObject::put_member(target, SZubSOI(std::uint32_t(count)), stack, *value);
    if (status == 0)
        ++count;
    return status;
}

// `this` is always spread, even when it is not an array. [1].concat([2, 3], 4) takes count through
// 1, 3 and 4, which becomes the length.
RuntimeError concat(ZubScriptableObject* self, std::uint32_t argc, ZubInterpretStack& stack,
                    ZubVariant& result)
{
    ZubIGCVariant held(&stack);
    ZubJavaScriptArray* target = nullptr;
    RuntimeError status = new_array(stack, held, result, target);
    if (status != 0)
        return status;
    std::uint64_t count = 0;
    status = concat_source(target, count, self, nullptr, stack);
    for (std::uint32_t i = 0; i < argc && status == 0; ++i)
    {
        const ZubVariant value = stack.get_parameter(i, argc);
        // Starts null, so an argument that as_object does not turn into an array is added as a
        // single element.
        ZubJavaScriptArray* array = nullptr;
        value.as_object(array);
        status = concat_source(target, count, array, &value, stack);
    }
    // Written after a failure too; the length then covers the sources that were completed, and the
    // first failure is returned.
    return first_error(status,
                       ZubInterpretStack::set_length_property(stack, target, double(count)));
}
} // namespace

namespace ZubJavaScript
{
// Selectors: 99 toString (join with ","), 100 toSource ("[...]" of the elements' own
// toSource), 101 toLocaleString, 107 slice, 116 concat, 145 join, 146 pop, 147 push, 148
// reverse, 149 shift, 151 splice, 152 unshift.
RuntimeError array_method(ZubScriptableObject* self, std::uint32_t argc, ZubInterpretStack& stack,
                          ZubVariant& result, std::uint32_t selector, bool)
{
    // The methods below dereference `self` without testing it, so null has to stop here.
    if (self == nullptr)
        return stack.throw_error(
            sec_type_error,
            ZubDescStr("'this' object not of expected type Array", ZUB_STR_END, ZubEnc::us_ascii));
    switch (selector)
    {
    case sel_to_string:
    case sel_to_source:
    case sel_to_locale_string:
    case sel_join:
        return join(self, argc, stack, result, selector);
    case sel_pop:
        return pop(self, stack, result);
    case sel_push:
        return push(self, argc, stack, result);
    case sel_shift:
        return shift(self, stack, result);
    case sel_unshift:
        return unshift(self, argc, stack, result);
    case sel_reverse:
        return reverse(self, stack, result);
    case sel_slice:
        return slice(self, argc, stack, result);
    case sel_splice:
        return splice(self, argc, stack, result);
    case sel_concat:
        return concat(self, argc, stack, result);
    // Selectors without a case end here, 150 included, since array_sort handles that one.
    default:
        return sst_internal_state;
    }
}
} // namespace ZubJavaScript
