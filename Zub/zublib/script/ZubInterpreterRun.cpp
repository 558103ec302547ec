// The evaluator's run loop: runs, statement-level instructions, the settling of returns,
// throws and jumps through handlers and states, and the for-in iterator.
#include "Zub/zublib/script/ZubInterpreter.h"

#include "Zub/zublib/script/SZubJavaScriptEnvironment.h"
#include "Zub/zublib/script/ZubInterpretHeap.h"
#include "Zub/zublib/script/ZubInterpretObject.h"
#include "Zub/zublib/script/ZubInterpretText.h"

#include <cstring>
#include <new>

wxIMPLEMENT_DYNAMIC_CLASS(ZubInterpretIterator, ZubScriptableObject);

namespace
{
thread_local std::uint64_t t_paced_collections = 0;

SZubSOI name_id(ZubInterpretText* script, std::uint32_t index)
{
    SZubSOI id;
    id.assign_name(script->get_string(index));
    return id;
}
} // namespace

// ---- Iterator ---------------------------------------------------------------------------

RuntimeError ZubInterpretIterator::start(ZubScriptableObject* object, ZubInterpretStack& stack)
{
    const RuntimeError error = object->fill_members_map(stack, m_ids, false, false);
    SZubSOI::sort_unique(m_ids);
    m_position = 0;
    return error;
}

bool ZubInterpretIterator::next(ZubScriptableObject* object, ZubInterpretStack& stack,
                                ZubDescStr& name)
{
    while (m_position < m_ids.nb_elem())
    {
        const SZubSOI& id = m_ids[m_position++];
        if (object->has_property(id, stack, false, nullptr))
        {
            id.get_name(name);
            return true;
        }
    }
    return false;
}

void ZubInterpretIterator::heap_action(EHeapAction action, ZubInterpretHeap&)
{
    if (action == heap_released)
        delete this;
}

// ---- Runs -------------------------------------------------------------------------------

SZubInterpretRun::SZubInterpretRun(SZubJavaScriptEnvironment* environment_,
                                   ZubInterpretStack& stack_, const std::uint32_t* features_)
    : heap(stack_.get_heap()), stack(&stack_), environment(environment_), features(features_),
      completion(&stack_)
{
    static const std::uint32_t all_features = 0xFFFFFFFFu;
    if (features == nullptr)
        features = environment ? &environment->language_features : &all_features;
    completion.completion = completion_normal;
    completion.target = -1;
    if (environment)
        user_interface = environment->get_user_interface();
    if (user_interface)
        user_interface->enter_progress_zone(2, 0);
}

SZubInterpretRun::~SZubInterpretRun()
{
    if (state)
        stack->pop_states(state);
    if (user_interface)
        user_interface->leave_progress_zone();
}

SZubInterpretResult SZubInterpretRun::finish(ZubVariant* output)
{
    if (output)
        output->take(completion.value);
    completion.value = ZubVariant();
    SZubInterpretResult result;
    result.status = status;
    result.line = std::int32_t(line);
    result.frame_name = frame_name;
    result.exception_text = exception_text;
    result.stack_dump = stack_dump;
    stack->pop_states(state);
    return result;
}

namespace ZubInterpreter
{
std::uint64_t paced_collections()
{
    return t_paced_collections;
}

SZubInterpretResult run_text(const std::uint32_t* features, ZubInterpretText* script,
                             const ZubInterpretScopeChain& scope_chain,
                             SZubJavaScriptEnvironment& environment, const ZubVariant& this_value,
                             ZubVariant* completion, bool keep_completion)
{
    SZubInterpretRun run(&environment, environment.stack, features);
    if (prepare_run(run, script, scope_chain, this_value, keep_completion) == 0)
    {
        bool finished = false;
        const RuntimeError status = run_loop(run, finished);
        run.fail(status);
        if (!finished)
            run.fail(status_canceled);
    }
    return run.finish(completion);
}

RuntimeError prepare_run(SZubInterpretRun& run, ZubInterpretText* script,
                         const ZubInterpretScopeChain& scope_chain, const ZubVariant& this_value,
                         bool keep_completion)
{
    ZubInterpretStack& stack = *run.stack;
    if (scope_chain.get_count() == 0)
    {
        run.fail(sst_internal_state);
        return run.status;
    }
    run.fail(hoist_top_level(script, scope_chain.top(), scope_chain, stack, false));
    if (run.status != 0)
        return run.status;
    SZubInterpretES* state = nullptr;
    RuntimeError error = stack.push_state(state);
    if (error == 0)
    {
        run.state = state;
        state->entry_frame = true;
        state->argument_count = 0;
        state->eval_frame = keep_completion;
        state->this_value.value = this_value;
        std::uint32_t start = 0;
        std::uint32_t end = 0;
        state->script_reference = script->get_function_range(ZubInterpretText::none, start, end);
        state->script = script;
        state->position = start;
        state->end = end;
        if (const ZubInterpretText::SLocalSlots* top = script->local_slots(ZubInterpretText::none))
            state->slot_at = top->slot_at;
        error = state->scope_chain.copy_from(scope_chain);
    }
    run.fail(error);
    return run.status;
}

namespace
{
// Leaves the current state (its value becomes the call's value in the caller); true when
// the run has ended (the entry state was left).
bool leave_state(SZubInterpretRun& run)
{
    ZubInterpretStack& stack = *run.stack;
    SZubInterpretES* left = run.state;
    if (left->construct)
    {
        if (run.heap->dereference(stack, run.completion.value) != 0 ||
            run.completion.value.get_type() != zvt_object)
        {
            // A failed dereference while leaving a constructor: its exception yields to the
            // object built.
            if (run.status == 2017 && run.completion.completion != completion_throw)
                run.status = 0;
            run.completion.value = left->this_value.value;
        }
    }
    const bool entry = left->entry_frame;
    if (entry)
    {
        ZubVariant scratch;
        stack.pop_state(run.state, scratch);
        run.state = nullptr;
        return true;
    }
    ZubVariant value;
    value.take(run.completion.value);
    stack.pop_state(run.state, value);
    return run.state == nullptr;
}

// Step 5 of the loop: settles a non-normal completion (or the end of the code) starting at
// position `pc` of the current state. True when the run has ended.
bool settle(SZubInterpretRun& run, std::uint32_t pc)
{
    ZubInterpretStack& stack = *run.stack;
    for (;;)
    {
        SZubInterpretES* state = run.state;
        bool leave = false;
        if (run.completion.completion != completion_normal && stack.get_handler_count() > 0)
        {
            state->position = pc;
            if (stack.find_handler(run.completion))
            {
                pc = state->position;
                if (run.status == sst_exception_pending)
                    run.status = 0;
            }
            else
                leave = true;
        }
        if (!leave)
        {
            if (run.completion.completion == completion_return)
            {
                run.completion.completion = completion_normal;
                leave = true;
            }
            else
            {
                if (run.completion.completion == completion_jump)
                {
                    // No handler of this state took it: go on at the target.
                    pc = std::uint32_t(run.completion.target);
                    run.completion.completion = completion_normal;
                    run.completion.target = -1;
                }
                if (run.status != 0 || pc != state->end)
                {
                    state->position = pc;
                    if (stack.get_block_count() > state->blocks_at_entry ||
                        stack.get_handler_count() > state->handlers_at_entry)
                        stack.leave_blocks(pc);
                    if (run.status == sst_exception_pending &&
                        stack.get_handler_count() > state->handlers_at_entry)
                        continue;
                    return false;
                }
                if (!state->eval_frame)
                    run.completion.value.set_undefined();
                leave = true;
            }
        }
        if (leave_state(run))
            return true;
        pc = run.state->position;
        stack.leave_blocks(pc);
        if (run.completion.completion != completion_throw || stack.get_handler_count() == 0)
            return false;
    }
}

// The code word of `Operator` with one operand (as for a member access by name, `.`).
constexpr std::uint32_t operator_instruction = ZubInterpretText::op_operator | (1u << 24);
constexpr std::uint32_t dot_operator = 24;
// The code word of `Return` (one operand: whether a value is returned).
constexpr std::uint32_t return_value_instruction = ZubInterpretText::op_return | (1u << 24);
constexpr std::uint32_t jump_instruction = ZubInterpretText::op_jump | (1u << 24);
constexpr std::uint32_t line_instruction = ZubInterpretText::op_line | (1u << 24);
// The code word of `PushInteger` (one operand: the integer's bits).
constexpr std::uint32_t integer_instruction = ZubInterpretText::op_push_integer | (1u << 24);
// The code word of `Duplicate` (one operand).
constexpr std::uint32_t duplicate_instruction = ZubInterpretText::op_duplicate | (1u << 24);

// `Resolve` of a name whose id is known: the this value, null or the reference.
RuntimeError push_resolved(SZubInterpretRun& run, const SZubSOI& id)
{
    ZubInterpretStack& stack = *run.stack;
    ZubVariant value;
    if (id == run.heap->common_id(cmi_this))
        value = run.state->this_value.value;
    else if (id == run.heap->common_id(cmi_null))
        value.set_null();
    else if (const RuntimeError error = run.state->scope_chain.resolve(id, value); error != 0)
        return error;
    return stack.push_moved(value);
}

// `Duplicate 0` and `ReadValue`: the value of the reference on top is pushed above it.
RuntimeError push_read_copy(SZubInterpretRun& run)
{
    ZubInterpretStack& stack = *run.stack;
    const ZubVariant& top = stack.peek(0);
    if (top.get_type() == zvt_reference && top.get_reference().id != run.heap->common_id(cmi_proto))
    {
        // A plain object's own member that does not forward: no copy of the reference.
        ZubInterpretObject* plain = ZubInterpretObject::as_plain(top.get_reference().base);
        const ZubInterpretObject::SVariable* member =
            plain != nullptr ? plain->find_member(top.get_reference().id) : nullptr;
        if (member != nullptr && member->value.get_type() != zvt_reference)
            return stack.push(member->value);
    }
    ZubVariant copy = top;
    RuntimeError error = stack.push_moved(copy);
    if (error == 0)
        error = run.heap->get_value(stack, stack.peek(0));
    return error;
}

// `Resolve`, `Duplicate 0` and `ReadValue` of a name whose id is known (a callee): its
// reference, then its value, found in one walk of the scope chain when a plain scope holds it.
RuntimeError push_callee(SZubInterpretRun& run, const SZubSOI& id)
{
    ZubInterpretStack& stack = *run.stack;
    if (id == run.heap->common_id(cmi_this) || id == run.heap->common_id(cmi_null))
    {
        const RuntimeError error = push_resolved(run, id);
        return error != 0 ? error : push_read_copy(run);
    }
    ZubVariant reference;
    const ZubVariant* member_value = nullptr;
    RuntimeError error = run.state->scope_chain.resolve_with_value(id, reference, member_value);
    if (error == 0)
        error = stack.push_moved(reference);
    if (error != 0)
        return error;
    // Pushing moves no member: the pointer still designates the value.
    return member_value != nullptr ? stack.push(*member_value) : push_read_copy(run);
}

// `Resolve` and `ReadValue` of a name whose id is known: its value.
RuntimeError push_resolved_value(SZubInterpretRun& run, const SZubSOI& id)
{
    ZubInterpretStack& stack = *run.stack;
    if (id == run.heap->common_id(cmi_this) || id == run.heap->common_id(cmi_null))
        return push_resolved(run, id);
    ZubVariant value;
    RuntimeError error = run.state->scope_chain.resolve_value(id, value);
    if (error == 0)
        error = stack.push_moved(value);
    // In place: the stack keeps the reference's base marked while it is read.
    if (error == 0 && stack.peek(0).get_type() == zvt_reference)
        error = run.heap->get_value(stack, stack.peek(0));
    return error;
}

// `Operator .` with the member's id known: the value on top becomes the reference to its
// member `id`.
RuntimeError member_of_top(SZubInterpretRun& run, const SZubSOI& id)
{
    RuntimeError error = 0;
    if (!run.stack->check_depth(1, error))
        return error;
    ZubVariant& top = run.stack->peek(0);
    error = run.heap->to_object(*run.stack, top);
    if (error == 0)
        top.set_reference(top.get_object(), id);
    return error;
}

// The member value of the name pushed at `pc` when it is found without a walk of the scope
// chain, and the scope holding it; null when the walk is needed. A name the running call
// declares is a member of its activation while that is the innermost scope (no `with` or
// `catch` scope above it). Any other name, when the chain holds nothing but its outermost
// object and the call's activation (which lacks the name), is that outermost object's own
// member, remembered at the position while the object keeps its layout.
const ZubVariant* direct_member(SZubInterpretES& state, ZubInterpretText* script, std::uint32_t pc,
                                const SZubSOI& id, ZubScriptableObject*& holder)
{
    const std::int32_t slot = state.slot_at[pc];
    const ZubInterpretScopeChain& chain = state.scope_chain;
    const ZubVariant* value = nullptr;
    if (slot >= 0)
    {
        if (state.locals == nullptr || chain.top() != state.locals ||
            state.slots_layout != state.locals->layout())
            return nullptr;
        holder = state.locals;
        value = state.slots[std::uint32_t(slot)];
    }
    else if (slot <= -2)
    {
        const std::uint32_t count = chain.get_count();
        if (count == 2)
        {
            if (state.locals == nullptr || chain.top() != state.locals ||
                state.locals->find_member(id) != nullptr || state.locals->prototype() != nullptr)
                return nullptr;
        }
        else if (count != 1)
            return nullptr;
        ZubInterpretObject* outer = ZubInterpretObject::as_plain(chain.get_scope(0));
        if (outer == nullptr)
            return nullptr;
        ZubInterpretText::SNameSite& site = script->name_site(slot);
        if (site.holder != outer || site.layout != outer->layout())
        {
            ZubInterpretObject::SVariable* member = outer->find_member(id);
            if (member == nullptr)
                return nullptr;
            site.holder = outer;
            site.layout = outer->layout();
            site.value = &member->value;
        }
        holder = outer;
        value = site.value;
    }
    // A forwarding member is read through the reference, as by the walk.
    return value != nullptr && value->get_type() != zvt_reference ? value : nullptr;
}

// True when the instruction at `position` (after jumps and line marks) returns the value on
// top, which it then reads: a reference pushed for it may as well be its value.
bool returned_next(const std::uint32_t* code, std::uint32_t position, std::uint32_t end)
{
    for (int step = 0; step < 4 && position + 1 < end; ++step)
    {
        const std::uint32_t word = code[position];
        if (word == return_value_instruction)
            return code[position + 1] != 0;
        if (word == jump_instruction)
            position = code[position + 1];
        else if (word == line_instruction)
            position += 2;
        else
            return false;
    }
    return false;
}

// True when a call of a function value read from a member of `holder` gets the global
// object as its `this`: the holder is an activation or the global object itself.
bool this_is_global(SZubInterpretRun& run, ZubScriptableObject* holder)
{
    if (holder == run.state->locals)
        return true;
    IZubScriptEnvironmentLink* link = run.stack->get_environment_link();
    if (link == nullptr)
        return false;
    const ZubVariant& global = link->get_global_value();
    return global.get_type() == zvt_object && global.get_object() == holder;
}

// The reference to the member `id` of `holder` (`direct_member` found it).
RuntimeError push_direct_reference(ZubInterpretStack& stack, ZubScriptableObject* holder,
                                   const SZubSOI& id)
{
    ZubVariant reference;
    reference.set_reference(holder, id);
    return stack.push_moved(reference);
}

// A value popped from the top of the stack into a rooted holder.
void pop_into(ZubInterpretStack& stack, ZubIGCVariant& holder)
{
    holder.value.take(stack.peek(0));
    stack.pop(1);
}
} // namespace

RuntimeError run_loop(SZubInterpretRun& run, bool& finished)
{
    finished = true;
    if (run.state == nullptr)
        return sst_internal_state;
    ZubInterpretStack& stack = *run.stack;
    ZubInterpretHeap& heap = *run.heap;
    bool ended = false;
    while (!ended && run.status == 0)
    {
        SZubInterpretES* state = run.state;
        std::uint32_t pc = state->position;
        if (pc == state->end)
        {
            ended = settle(run, pc);
        }
        else if (pc > state->end)
        {
            // Only a script that skipped the loader's verifier can jump out of its range.
            run.fail(status_bad_opcode);
            break;
        }
        else
        {
            ZubInterpretText* script = state->script;
            const std::uint32_t* code = script->code_words();
            if (code == nullptr)
            {
                run.fail(1024);
                break;
            }
            // Instructions of the same frame come back here: its script and code stay (a
            // script's code changes only while it is compiled; eval compiles a new one).
        dispatch:
            const std::uint32_t word = code[pc];
            const std::uint32_t opcode = ZubInterpretText::opcode_of(word);
            std::uint32_t next = pc + 1 + ZubInterpretText::operand_count_of(word);
            const std::uint32_t count = ZubInterpretText::operand_count_of(word);
            if (next > state->end)
            {
                run.fail(status_bad_opcode);
                break;
            }
            // At most four operands are read, each only by an instruction that has it (the
            // verifier checks the arities; a call's third operand is read when given). They
            // are read in place where four words follow within the code; near its end they
            // are copied, those not given as 0, so that no read passes the end.
            std::uint32_t operand_words[4];
            const std::uint32_t* operands = code + pc + 1;
            if (pc + 5 > state->end)
            {
                for (std::uint32_t k = 0; k < 4; ++k)
                    operand_words[k] = k < count ? code[pc + 1 + k] : 0;
                operands = operand_words;
            }
            RuntimeError error = 0;
            switch (opcode)
            {
            case ZubInterpretText::op_return:
                if (operands[0] != 0)
                {
                    if (!stack.check_depth(1, error))
                        break;
                    run.completion.value.take(stack.peek(0));
                    stack.pop_one();
                    error = heap.dereference(stack, run.completion.value);
                }
                else
                    run.completion.value.set_undefined();
                if (error == 0)
                    run.completion.completion = completion_return;
                break;
            case ZubInterpretText::op_throw:
            {
                if (!stack.check_depth(1, error))
                    break;
                ZubIGCVariant value(&stack);
                pop_into(stack, value);
                error = heap.dereference(stack, value.value);
                if (error == 0)
                    error = stack.set_pending_exception(value.value);
                break;
            }
            case ZubInterpretText::op_operator:
                if (operands[0] == 28 || operands[0] == 71)
                {
                    state->position = next;
                    call_value(run, operands[1], operands[0] == 71, next,
                               count > 2 && operands[2] != 0);
                }
                else
                    apply_operator(run, operands[0]);
                break;
            case ZubInterpretText::op_resolve: resolve_name(run); break;
            case ZubInterpretText::op_read_value:
                // In place: the stack keeps the reference's base marked while it is read.
                if (stack.check_depth(1, error))
                    error = heap.get_value(stack, stack.peek(0));
                break;
            case ZubInterpretText::op_pop:
                if (!stack.check_depth(1, error))
                    break;
                if (operands[0] != 0)
                {
                    // A bare variable kept as the completion may outlive its call.
                    ZubVariant& kept = stack.peek(0);
                    if (kept.get_type() == zvt_reference)
                    {
                        ZubInterpretObject* base =
                            ZubInterpretObject::as_plain(kept.get_reference().base);
                        if (base != nullptr && base->is_frame_owned())
                            base->release_to_heap();
                    }
                    run.completion.value.take(kept);
                }
                stack.pop_one();
                break;
            case ZubInterpretText::op_clear_completion: run.completion.value.set_undefined(); break;
            case ZubInterpretText::op_push_boolean:
            {
                ZubVariant value;
                value.set_boolean(operands[0] != 0);
                error = stack.push_moved(value);
                break;
            }
            case ZubInterpretText::op_push_number:
            {
                const std::uint64_t bits =
                    std::uint64_t(operands[0]) | (std::uint64_t(operands[1]) << 32);
                double number = 0;
                std::memcpy(&number, &bits, sizeof number);
                error = stack.push_number(number);
                break;
            }
            case ZubInterpretText::op_push_integer:
                error = stack.push_number(double(std::int32_t(operands[0])));
                break;
            case ZubInterpretText::op_push_name:
                // A name that is resolved or read as a member at once is never pushed as text.
                if (next < state->end)
                {
                    const std::uint32_t following = code[next];
                    const ZubVariant* direct = nullptr;
                    ZubScriptableObject* holder = nullptr;
                    if (following == ZubInterpretText::op_resolve && state->slot_at != nullptr)
                        direct = direct_member(*state, script, pc, script->get_name_id(operands[0]),
                                               holder);
                    if (following == ZubInterpretText::op_resolve && next + 1 < state->end &&
                        code[next + 1] == ZubInterpretText::op_read_value)
                    {
                        if (direct != nullptr && direct->is_numeric() && next + 5 < state->end &&
                            code[next + 2] == integer_instruction &&
                            code[next + 4] == operator_instruction)
                        {
                            // `name op integer` on a number (n - 1, i < 10): the operator's
                            // result at once, as its own instruction would give it.
                            ZubVariant left = *direct;
                            ZubVariant right;
                            right.set_number(double(std::int32_t(code[next + 3])));
                            if (fold_numeric(heap, stack, code[next + 5], left, right))
                            {
                                error = stack.push_moved(left);
                                next += 6;
                                break;
                            }
                        }
                        error = direct != nullptr
                                    ? stack.push(*direct)
                                    : push_resolved_value(run, script->get_name_id(operands[0]));
                        next += 2;
                        break;
                    }
                    if (following == ZubInterpretText::op_resolve && next + 3 < state->end &&
                        code[next + 1] == duplicate_instruction && code[next + 2] == 0 &&
                        code[next + 3] == ZubInterpretText::op_read_value)
                    {
                        // A callee: its reference, then its value.
                        if (direct != nullptr && this_is_global(run, holder) &&
                            is_function_value(*direct))
                        {
                            // The call takes `this` from the reference only when its base is
                            // an object other than an activation or the global object, and
                            // names it only when the value is no function: a value that is no
                            // reference gives the global object as well, and costs no name.
                            ZubVariant marker;
                            marker.set_undefined();
                            error = stack.push_moved(marker);
                            if (error == 0)
                                error = stack.push(*direct);
                        }
                        else if (direct != nullptr)
                        {
                            error = push_direct_reference(stack, holder,
                                                          script->get_name_id(operands[0]));
                            if (error == 0)
                                error = stack.push(*direct);
                        }
                        else
                            error = push_callee(run, script->get_name_id(operands[0]));
                        next += 4;
                        break;
                    }
                    if (following == ZubInterpretText::op_resolve)
                    {
                        if (direct != nullptr && next + 2 < state->end &&
                            code[next + 1] == operator_instruction &&
                            is_step_operator(code[next + 2]))
                        {
                            // ++ or -- of the member, without its reference.
                            ZubInterpretObject::SVariable* stepped =
                                static_cast<ZubInterpretObject*>(holder)->find_member(
                                    script->get_name_id(operands[0]));
                            double result = 0;
                            if (stepped != nullptr && step_member(*stepped, code[next + 2], result))
                            {
                                error = stack.push_number(result);
                                next += 3;
                                break;
                            }
                        }
                        if (direct != nullptr && returned_next(code, next + 1, state->end))
                            // `return name`: the value the return would read from the reference.
                            error = stack.push(*direct);
                        else if (direct != nullptr)
                            error = push_direct_reference(stack, holder,
                                                          script->get_name_id(operands[0]));
                        else
                            error = push_resolved(run, script->get_name_id(operands[0]));
                        next += 1;
                        break;
                    }
                    if (following == operator_instruction && next + 1 < state->end &&
                        code[next + 1] == dot_operator)
                    {
                        error = member_of_top(run, script->get_name_id(operands[0]));
                        next += 2;
                        break;
                    }
                }
                error = stack.push_string(script->get_string(operands[0]));
                break;
            case ZubInterpretText::op_push_string:
                error = stack.push_string(script->get_string(operands[0]));
                break;
            case ZubInterpretText::op_duplicate:
            {
                if (!stack.check_depth(operands[0] + 1, error))
                    break;
                ZubVariant copy = stack.peek(operands[0]);
                error = stack.push_moved(copy);
                break;
            }
            case ZubInterpretText::op_make_function:
                make_function_value(run, operands[0], operands[1]);
                break;
            case ZubInterpretText::op_swap:
                error = stack.swap(operands[0], operands[1]);
                break;
            case ZubInterpretText::op_try:
            {
                SZubInterpretExceptionHS handler;
                handler.saved.completion = completion_normal;
                handler.saved.target = -1;
                handler.catch_start = operands[0];
                handler.finally_start = operands[1];
                handler.try_start = operands[2];
                handler.end = operands[3];
                handler.entry.value = run.completion.value;
                error = stack.push_handler(handler);
                break;
            }
            case ZubInterpretText::op_end_try:
            case ZubInterpretText::op_end_catch:
            {
                if (stack.get_handler_count() <= state->handlers_at_entry)
                {
                    error = sst_stack_underflow;
                    break;
                }
                SZubInterpretExceptionHS& handler =
                    stack.get_handler(stack.get_handler_count() - 1);
                handler.saved.value = run.completion.value;
                handler.saved.completion = completion_normal;
                handler.saved.target = run.completion.target;
                if (handler.finally_start == ZubInterpretText::none)
                    stack.pop_handler();
                else
                    next = handler.finally_start;
                break;
            }
            case ZubInterpretText::op_enter_catch:
            {
                if (stack.get_handler_count() <= state->handlers_at_entry)
                {
                    error = sst_stack_underflow;
                    break;
                }
                ZubIGCVariant scope(&stack);
                error = heap.create_object(scope.value);
                if (error != 0)
                    break;
                ZubScriptableObject* object = scope.value.get_object();
                error = state->scope_chain.push(object, false);
                if (error != 0)
                    break;
                const SZubInterpretExceptionHS& handler =
                    stack.get_handler(stack.get_handler_count() - 1);
                const std::uint32_t catch_start = handler.catch_start;
                const std::uint32_t finally_start = handler.finally_start;
                error = stack.push_block(catch_start, finally_start, true, 0);
                if (error != 0)
                {
                    state->scope_chain.pop();
                    break;
                }
                ZubIGCVariant caught(&stack, handler.saved.value);
                error = ZubScriptableObject::put_member(object, name_id(script, operands[0]),
                                                        stack, caught.value);
                break;
            }
            case ZubInterpretText::op_no_operation: break;
            case ZubInterpretText::op_end_finally:
            {
                if (stack.get_handler_count() <= state->handlers_at_entry)
                {
                    error = sst_stack_underflow;
                    break;
                }
                SZubInterpretExceptionHS& handler =
                    stack.get_handler(stack.get_handler_count() - 1);
                if (handler.saved.completion == completion_throw)
                {
                    error = stack.set_pending_exception(handler.saved.value);
                    stack.pop_handler();
                }
                else
                {
                    run.completion.value = handler.saved.value;
                    run.completion.completion = handler.saved.completion;
                    run.completion.target = handler.saved.target;
                    stack.pop_handler();
                }
                break;
            }
            case ZubInterpretText::op_enter_with:
            {
                if (!stack.check_depth(1, error))
                    break;
                ZubIGCVariant value(&stack);
                pop_into(stack, value);
                error = heap.to_object(stack, value.value);
                if (error != 0)
                    break;
                error = state->scope_chain.push(value.value.get_object(), false);
                if (error == 0)
                {
                    error = stack.push_block(next, operands[0], true, 0);
                    if (error != 0)
                        state->scope_chain.pop();
                }
                break;
            }
            case ZubInterpretText::op_enter_block:
                error = stack.push_block(next, operands[0], false, operands[1]);
                break;
            case ZubInterpretText::op_for_in_start:
            {
                if (!stack.check_depth(1, error))
                    break;
                ZubIGCVariant object(&stack, stack.peek(0));
                error = heap.to_object(stack, object.value);
                if (error != 0)
                    break;
                stack.pop(1);
                error = stack.push(object.value);
                if (error != 0)
                    break;
                auto* iterator = new (std::nothrow) ZubInterpretIterator();
                if (iterator == nullptr)
                {
                    error = 1024;
                    break;
                }
                heap.add_object(iterator);
                ZubVariant held;
                held.set_object(iterator);
                error = stack.push_moved(held);
                if (error == 0)
                    error = iterator->start(object.value.get_object(), stack);
                break;
            }
            case ZubInterpretText::op_for_in_next:
            {
                if (!stack.check_depth(3, error))
                    break;
                ZubScriptableObject* object = nullptr;
                ZubInterpretIterator* iterator = nullptr;
                if (!stack.peek(2).as_object(object) || !stack.peek(1).as_object(iterator))
                {
                    error = sst_internal_state;
                    break;
                }
                ZubVariant name;
                ZubDescStr text;
                if (iterator->next(object, stack, text))
                    name.set_string(text);
                else
                    name.set_undefined();
                error = stack.push_moved(name);
                break;
            }
            case ZubInterpretText::op_jump: next = operands[0]; break;
            case ZubInterpretText::op_jump_other:
                run.completion.completion = completion_jump;
                run.completion.target = std::int32_t(operands[0]);
                break;
            case ZubInterpretText::op_jump_if_false:
            case ZubInterpretText::op_jump_if_true:
            {
                if (!stack.check_depth(1, error))
                    break;
                if (stack.peek(0).get_type() == zvt_boolean)
                {
                    if (stack.peek(0).get_boolean() == (opcode == ZubInterpretText::op_jump_if_true))
                        next = operands[0];
                    stack.pop_one();
                    break;
                }
                ZubIGCVariant value(&stack);
                pop_into(stack, value);
                bool truth = false;
                error = heap.to_boolean(stack, value.value, truth);
                if (error == 0 && truth == (opcode == ZubInterpretText::op_jump_if_true))
                    next = operands[0];
                break;
            }
            case ZubInterpretText::op_line: state->line = operands[0]; break;
            default: error = status_bad_opcode; break;
            }
            if (error != 0)
                run.fail(error);
            // A call or eval that entered a new state stored the caller's position itself.
            if (run.state == state)
            {
                state->position = next;
                // The usual case: the next instruction of the same blocks follows, read at
                // once unless the user interface's turn has come.
                if (run.status == 0 && run.completion.completion == completion_normal &&
                    next < state->end && stack.blocks_hold(*state, next))
                {
                    if (--run.until_yield != 0)
                    {
                        pc = next;
                        goto dispatch;
                    }
                    goto paced;
                }
            }
            if (run.status == sst_exception_pending)
                run.completion.completion = completion_throw;
            ended = settle(run, run.state->position);
        }
        if (ended || run.status != 0)
            break;
        // The user interface is asked every `yield_period` instructions, so that a run costs
        // it no more than a counted branch per instruction.
        if (--run.until_yield != 0)
            continue;
    paced:
        run.until_yield = yield_period;
        if (run.user_interface && !run.user_interface->yield())
        {
            finished = false;
            return 0;
        }
        run.instructions += yield_period;
        if (run.instructions >= collection_period)
        {
            run.instructions = 0;
            ++t_paced_collections;
            heap.collect_garbage();
        }
    }
    if (run.status == sst_exception_pending)
    {
        ZubIGCVariant exception(&stack, stack.get_pending_exception());
        ZubDescStr text;
        if (heap.to_string(stack, exception.value, text, false) == 0)
            run.exception_text = text;
        stack.set_pending_exception(exception.value);
    }
    return run.status;
}
} // namespace ZubInterpreter
