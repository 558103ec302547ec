// ZubInterpretStack: the value stack, its marking, and the raising of script errors.
#include "Zub/zublib/script/ZubInterpretStack.h"

#include "Zub/zublib/script/ZubInterpretHeap.h"

#include <cmath>

// Holds the values of a script run: callers push arguments, a native function reads them by index,
// and they are popped when it returns. The stack registers itself as a root of the bound heap, so
// objects it holds are marked while they are on it. Failures come back as error codes, while a
// script exception is stored as pending and marked along with the values until it is taken or
// cleared.
ZubInterpretStack::ZubInterpretStack()
{
    m_undefined.set_undefined();
}

ZubInterpretStack::~ZubInterpretStack()
{
    clear();
    // Leaving the roots here keeps the heap from marking through a destroyed stack.
    set_heap(nullptr);
}

void ZubInterpretStack::set_heap(ZubInterpretHeap* heap)
{
    if (m_heap)
        m_heap->register_root(this, false);
    m_heap = heap;
    if (m_heap)
        m_heap->register_root(this, true);
}

ZubVariant* ZubInterpretStack::grow_value_slot()
{
    return m_values.new_top();
}

RuntimeError ZubInterpretStack::push_string(const ZubDescStr& text)
{
    ZubVariant* slot = new_value_slot();
    if (!slot)
        return 1024;
    slot->set_string(text);
    return 0;
}

RuntimeError ZubInterpretStack::push_number(double number)
{
    ZubVariant* slot = new_value_slot();
    if (!slot)
        return 1024;
    slot->set_number(number);
    return 0;
}

void ZubInterpretStack::pop(std::uint32_t count, ZubIGCVariant* holders)
{
    std::uint32_t top = m_values.nb_elem();
    // Runs from the top down while k falls, so the holders end up in argument order: with count 3
    // the top value goes to holders[2] and the deepest to holders[0].
    for (std::uint32_t k = count; k-- > 0;)
    {
        ZubVariant& value = m_values[--top];
        if (holders)
        {
            // Linked before the value arrives, so that the collector can reach it through the
            // holder once the slot is emptied.
            holders[k].unlink();
            holders[k].link_to(this);
            holders[k].value.take(value);
        }
        else
        {
            // Dead slots keep no text or name alive.
            value.set_none();
        }
    }
    m_values.set_nb_elem(top);
}

const ZubVariant& ZubInterpretStack::get_parameter(std::uint32_t i, std::uint32_t n) const
{
    // The second test keeps the subtraction below from wrapping. With 10 values and n = 3, i = 0
    // reads index 7, the deepest argument, and i = 2 the top at index 9.
    if (i >= n || n > m_values.nb_elem())
        return m_undefined;
    return m_values[m_values.nb_elem() - n + i];
}

RuntimeError ZubInterpretStack::swap(std::uint32_t a, std::uint32_t b)
{
    const std::uint32_t count = m_values.nb_elem();
    if (a >= count || b >= count)
        return sst_stack_underflow;
    if (a != b)
    {
        ZubVariant held;
        held.take(peek(a));
        peek(a).take(peek(b));
        peek(b).take(held);
    }
    return 0;
}

RuntimeError ZubInterpretStack::dereference_top(std::uint32_t n)
{
    if (m_values.nb_elem() < n)
        return sst_stack_underflow;
    RuntimeError first = 0;
    for (std::uint32_t depth = 0; depth < n; ++depth)
    {
        // Values (the usual arguments) stay as they are.
        if (m_heap && peek(depth).get_type() != zvt_reference)
            continue;
        // Without a heap even plain values get here and give the heap error, because the skip
        // above needs a heap too.
        const RuntimeError result = m_heap ? m_heap->dereference(*this, peek(depth))
                                           : RuntimeError(sst_heap_invalid);
        if (first == 0)
            first = result;
    }
    return first;
}

void ZubInterpretStack::clear()
{
    for (std::uint32_t i = 0; i < m_values.nb_elem(); ++i)
        m_values[i].set_none();
    m_values.set_nb_elem(0);
}

RuntimeError ZubInterpretStack::throw_error(int error_class, const ZubDescStr& message)
{
    if (m_raiser)
        return m_raiser(*this, error_class, message);
    ZubVariant value;
    value.set_string(message);
    set_pending_exception(value, error_class);
    return sst_exception_pending;
}

RuntimeError ZubInterpretStack::call_native(ZubNativeImplementation function, std::uint32_t data,
                                            ZubScriptableObject* this_object,
                                            ZubInterpretStack& stack, ZubVariant& result,
                                            bool as_constructor, const ZubVariant& v1,
                                            const ZubVariant& v2, const ZubVariant& v3)
{
    // Values of kind none are skipped by call_with_values, so the three fillers do not count
    // towards argc.
    const ZubVariant none;
    return call_native(function, data, this_object, stack, result, as_constructor, v1, v2, v3,
                       none, none, none);
}

RuntimeError ZubInterpretStack::call_native(ZubNativeImplementation function, std::uint32_t data,
                                            ZubScriptableObject* this_object,
                                            ZubInterpretStack& stack, ZubVariant& result,
                                            bool as_constructor, const ZubVariant& v1,
                                            const ZubVariant& v2, const ZubVariant& v3,
                                            const ZubVariant& v4, const ZubVariant& v5,
                                            const ZubVariant& v6)
{
    const ZubVariant* const values[] = {&v1, &v2, &v3, &v4, &v5, &v6};
    // argc counts the values pushed, not the six offered: with only v1 and v3 present it is 2, and
    // v3 becomes the second argument.
    return stack.call_with_values(values, 6, [&](std::uint32_t argc) {
        return function(this_object, argc, stack, result, data, as_constructor);
    });
}

RuntimeError ZubInterpretStack::get_length_property(ZubInterpretStack& stack,
                                                    ZubScriptableObject* object,
                                                    std::uint32_t& length)
{
    // A linked holder keeps a fetched object marked while its conversion to a number runs.
    ZubIGCVariant value(&stack);
    RuntimeError result = ZubScriptableObject::get_member(
        object, zub_script_common_names().ids[cmi_length], stack, value.value);
    double number = 0;
    if (result == 0)
        result = stack.get_heap() ? stack.get_heap()->to_number(stack, value.value, number)
                                  : RuntimeError(sst_heap_invalid);
    if (result != 0)
        return result;
    // NaN is tested first because it fails both comparisons and would reach the cast, which is
    // undefined for it. 3.7 gives 3, -1 gives 0 and 5000000000 gives 4294967295.
    if (std::isnan(number) || number <= 0)
        length = 0;
    else if (number >= 4294967295.0)
        length = 4294967295u;
    else
        length = std::uint32_t(number);
    return 0;
}

RuntimeError ZubInterpretStack::set_length_property(ZubInterpretStack& stack,
                                                    ZubScriptableObject* object, double count)
{
    ZubVariant value;
    value.set_number(count);
    return ZubScriptableObject::put_member(object, zub_script_common_names().ids[cmi_length],
                                           stack, value);
}

void ZubInterpretStack::gc_mark_used(ZubInterpretHeap& heap) const
{
    ZubInterpretGarbageCollectorRoot::gc_mark_used(heap);
    for (std::uint32_t i = 0; i < m_values.nb_elem(); ++i)
        heap.mark_used(m_values[i].get_held_object());
    // The pending exception is kept outside the value list, so the loop above does not reach it.
    heap.mark_used(m_pending.get_held_object());
}
