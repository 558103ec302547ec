// The evaluation stack's frames, block records and exception handlers, and the search for
// where an abrupt completion continues within the top frame.
#include "Zub/zublib/script/ZubInterpretHeap.h"
#include "Zub/zublib/script/ZubInterpretObject.h"
#include "Zub/zublib/script/ZubInterpretStack.h"

#include <new>

SZubInterpretES::~SZubInterpretES()
{
    if (registered_heap)
        registered_heap->register_root(&scope_chain, false);
    if (activation != nullptr && activation->is_frame_owned())
        delete activation;
}

void SZubInterpretES::clear()
{
    script = nullptr;
    position = 0;
    end = 0;
    argument_count = 0;
    eval_frame = construct = entry_frame = native = false;
    handlers_at_entry = blocks_at_entry = values_at_entry = 0;
    line = 0;
    native_description = nullptr;
    scope_chain.clear();
    if (!name.is_empty())
        name = ZubDescStr();
    borrowed_name = nullptr;
    locals = nullptr;
    slot_at = nullptr;
    if (activation != nullptr)
    {
        if (activation->is_frame_owned())
            activation->end_frame_call();
        else
        {
            slots_of = nullptr;
            activation = nullptr;
            activation_script = ZubSmartPtr<ZubInterpretText, 0>();
            activation_function = -1;
        }
    }
}

// ---- Frames --------------------------------------------------------------------------

RuntimeError ZubInterpretStack::push_state(SZubInterpretES*& state)
{
    if (m_state_count >= max_states)
        return sst_stack_overflow;
    try
    {
        if (m_state_count == m_states.size())
            m_states.push_back(std::make_unique<SZubInterpretES>());
    }
    catch (const std::bad_alloc&)
    {
        return 1024;
    }
    SZubInterpretES* slot = m_states[m_state_count].get();
    if (!slot->this_value.is_linked())
        slot->this_value.link_to(this);
    if (slot->registered_heap == nullptr && m_heap != nullptr)
    {
        m_heap->register_root(&slot->scope_chain, true);
        slot->registered_heap = m_heap;
    }
    slot->handlers_at_entry = m_handler_count;
    slot->blocks_at_entry = m_blocks.nb_elem();
    slot->values_at_entry = get_count();
    ++m_state_count;
    state = slot;
    return 0;
}

RuntimeError ZubInterpretStack::enter_native(const ZubStaticStrS* description,
                                             const ZubDescStr& name, std::int32_t argument_count)
{
    if (m_native_depth >= max_native_depth)
        return sst_stack_overflow;
    SZubInterpretES* state = nullptr;
    const RuntimeError error = push_state(state);
    if (error != 0)
        return error;
    state->native = true;
    state->name = name;
    state->native_description = description;
    state->argument_count = argument_count;
    ++m_native_depth;
    return 0;
}

void ZubInterpretStack::leave_native()
{
    if (m_state_count == 0)
        return;
    m_states[--m_state_count]->clear();
    if (m_native_depth > 0)
        --m_native_depth;
}

bool ZubInterpretStack::pop_state(SZubInterpretES*& state, ZubVariant& result)
{
    if (m_state_count == 0)
        return false;
    SZubInterpretES& top = *m_states[m_state_count - 1];
    set_value_count(top.values_at_entry);
    if (m_blocks.nb_elem() > top.blocks_at_entry)
        m_blocks.set_nb_elem(top.blocks_at_entry);
    while (m_handler_count > top.handlers_at_entry)
        pop_handler();
    const bool entry = top.entry_frame;
    if (!entry)
    {
        pop(std::uint32_t(top.argument_count) + 1 <= get_count()
                ? std::uint32_t(top.argument_count) + 1
                : get_count());
        push_moved(result);
    }
    if (top.native && m_native_depth > 0)
        --m_native_depth;
    top.clear();
    --m_state_count;
    state = entry || m_state_count == 0 ? nullptr : m_states[m_state_count - 1].get();
    return true;
}

void ZubInterpretStack::pop_states(SZubInterpretES*& state)
{
    ZubVariant scratch;
    while (state != nullptr && pop_state(state, scratch))
        scratch = ZubVariant();
}

// ---- Blocks --------------------------------------------------------------------------

void ZubInterpretStack::set_value_count(std::uint32_t count)
{
    if (get_count() > count)
        pop(get_count() - count);
}

RuntimeError ZubInterpretStack::push_block(std::uint32_t start, std::uint32_t end, bool with_object,
                                           std::uint32_t kept_values)
{
    const std::uint32_t depth = get_count() >= kept_values ? get_count() - kept_values : 0;
    const SZubInterpretScope block = {start, end - start, depth * 2 + (with_object ? 1 : 0)};
    return m_blocks.push(block) < 0 ? 1024 : 0;
}

RuntimeError ZubInterpretStack::pop_block()
{
    if (m_blocks.nb_elem() == 0)
        return sst_stack_underflow;
    m_blocks.set_nb_elem(m_blocks.nb_elem() - 1);
    return 0;
}

void ZubInterpretStack::leave_blocks(std::uint32_t position)
{
    SZubInterpretES* frame = top_state();
    if (frame == nullptr)
        return;
    while (m_blocks.nb_elem() > frame->blocks_at_entry)
    {
        SZubInterpretScope& block = m_blocks[m_blocks.nb_elem() - 1];
        if (block.start <= position && position - block.start < block.length)
            break;
        if (block.exit_state & 1)
        {
            frame->scope_chain.pop();
            block.exit_state &= ~1u;
        }
        set_value_count(block.exit_state / 2);
        pop_block();
    }
    while (m_handler_count > frame->handlers_at_entry)
    {
        const SZubInterpretExceptionHS& handler = *m_handlers[m_handler_count - 1];
        if (handler.try_start <= position && position < handler.end)
            break;
        pop_handler();
    }
}

// ---- Handlers ------------------------------------------------------------------------

RuntimeError ZubInterpretStack::push_handler(const SZubInterpretExceptionHS& handler)
{
    try
    {
        if (m_handler_count == m_handlers.size())
            m_handlers.push_back(std::make_unique<SZubInterpretExceptionHS>());
    }
    catch (const std::bad_alloc&)
    {
        return 1024;
    }
    SZubInterpretExceptionHS& slot = *m_handlers[m_handler_count];
    slot.saved = handler.saved;
    if (!slot.saved.is_linked())
        slot.saved.link_to(this);
    slot.entry.value = handler.entry.value;
    if (!slot.entry.is_linked())
        slot.entry.link_to(this);
    slot.catch_start = handler.catch_start;
    slot.finally_start = handler.finally_start;
    slot.try_start = handler.try_start;
    slot.end = handler.end;
    slot.value_depth = get_count();
    ++m_handler_count;
    return 0;
}

RuntimeError ZubInterpretStack::pop_handler()
{
    if (m_handler_count == 0)
        return sst_stack_underflow;
    SZubInterpretExceptionHS& top = *m_handlers[--m_handler_count];
    top.saved.value = ZubVariant();
    top.entry.value = ZubVariant();
    top.saved.completion = completion_normal;
    top.saved.target = -1;
    return 0;
}

void ZubInterpretStack::take_pending_exception(ZubVariant& value)
{
    value = m_pending;
    clear_pending_exception();
}

bool ZubInterpretStack::find_handler(ZubESVariant& completion)
{
    SZubInterpretES* frame = top_state();
    if (frame == nullptr)
        return completion.completion != completion_throw;
    const std::uint32_t p = frame->position;
    while (m_handler_count > frame->handlers_at_entry)
    {
        SZubInterpretExceptionHS& handler = *m_handlers[m_handler_count - 1];
        const bool in_try = p >= handler.try_start && p < handler.try_end();
        if (!in_try &&
            !(handler.has_catch() && p >= handler.catch_start && p < handler.finally_start))
        {
            pop_handler();
            continue;
        }
        if (completion.completion == completion_jump &&
            std::uint32_t(completion.target) >= handler.try_start &&
            std::uint32_t(completion.target) < handler.end)
            return true;
        std::uint32_t destination = handler.finally_start;
        if (completion.completion == completion_throw && in_try && handler.has_catch())
            destination = handler.catch_start;
        else if (destination == handler.end)
        {
            pop_handler();
            continue;
        }
        frame->position = destination;
        handler.saved = completion;
        if (!handler.saved.is_linked())
            handler.saved.link_to(this);
        if (completion.completion == completion_throw)
            take_pending_exception(handler.saved.value);
        // Statements that produce no value leave the one from before the try statement.
        completion.value = handler.entry.value;
        completion.completion = completion_normal;
        completion.target = -1;
        set_value_count(handler.value_depth);
        return true;
    }
    // A jump that no handler takes goes on in this frame: its blocks keep their values.
    if (completion.completion != completion_jump)
        set_value_count(frame->values_at_entry);
    return completion.completion != completion_throw;
}
