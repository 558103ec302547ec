// The evaluator's calls: construction, function objects, activation and hoisting, eval,
// native code calling script, the Function constructor and the entry points that run
// source texts.
#include "Zub/zublib/script/ZubInterpreter.h"

#include "Zub/zublib/core/ZubDescriptiveError.h"
#include "Zub/zublib/core/ZubTranslate.h"
#include "Zub/zublib/script/SZubJavaScriptEnvironment.h"
#include "Zub/zublib/script/ZubInterpretHeap.h"
#include "Zub/zublib/script/ZubInterpretNativeFunction.h"
#include "Zub/zublib/script/ZubInterpretObject.h"
#include "Zub/zublib/script/ZubInterpretText.h"
#include "Zub/zublib/script/ZubJavaScriptFunction.h"
#include "Zub/zublib/script/ZubJavaScriptObjectBuiltins.h"
#include "Zub/zublib/script/ZubScriptParser.h"

#include <new>

namespace ZubInterpreter
{
namespace
{
// Runs nested on this thread by native code calling script (each nests the machine stack).
thread_local std::uint32_t t_nested_runs = 0;

ZubDescStr ascii(const char* text)
{
    return ZubDescStr(text, ZUB_STR_END, ZubEnc::us_ascii);
}

// Gives null both when the stack has no environment link and when the link is another kind of
// environment, so callers test the result before using it.
SZubJavaScriptEnvironment* environment_of(ZubInterpretStack& stack)
{
    return dynamic_cast<SZubJavaScriptEnvironment*>(stack.get_environment_link());
}

// The prototype registered under a common class name, as a value (none without
// environment).
ZubVariant registered_prototype(ZubInterpretStack& stack, EBuiltinClassName name)
{
    // Without an environment the result is a default variant. Callers recognise that case by
    // testing for `zvt_object`, and then leave the new object without a registered prototype.
    SZubJavaScriptEnvironment* environment = environment_of(stack);
    if (environment == nullptr)
        return ZubVariant();
    return environment->get_global(stack.get_heap()->class_name(name));
}

// The global object value of the stack's environment (undefined without one).
ZubVariant global_value(ZubInterpretStack& stack)
{
    // Goes through the link interface rather than `environment_of`, so a link that is not an
    // `SZubJavaScriptEnvironment` still supplies its global object.
    IZubScriptEnvironmentLink* link = stack.get_environment_link();
    ZubVariant value;
    if (link != nullptr)
        value = link->get_global_value();
    else
        value.set_undefined();
    return value;
}

// The parse error's full text.
ZubDescStr parse_error_text(const ZubJavaScript::SParseError& error)
{
    return ZubDescriptiveError(ZubJavaScript::make_parse_error(error)).get_full_text();
}

// Where eval code declares: the innermost activation object of the chain, else the object
// at its variables index, else its innermost object.
ZubScriptableObject* eval_variables(const ZubInterpretScopeChain& chain)
{
    // Walks from the innermost scope outwards; the decrement inside the condition keeps the
    // unsigned index from wrapping at 0. Scopes that are not plain objects fail the cast and are
    // passed over, as are plain objects that are not activations, such as the one holding a named
    // function's own name.
    for (std::uint32_t i = chain.get_count(); i-- > 0;)
    {
        auto* object = dynamic_cast<ZubInterpretObject*>(chain.get_scope(i));
        if (object != nullptr && object->is_activation())
            return object;
    }
    // A negative index, or one past the end of the chain, falls through to the innermost object.
    const std::int32_t index = chain.get_variables_index();
    if (index >= 0 && std::uint32_t(index) < chain.get_count())
        return chain.get_scope(std::uint32_t(index));
    // An empty chain gives null. `hoist_declarations` accepts that as long as the code declares
    // nothing, and otherwise answers `sst_internal_state`.
    return chain.get_count() ? chain.top() : nullptr;
}
} // namespace

// ---- Calls --------------------------------------------------------------------------------

void call_value(SZubInterpretRun& run, std::uint32_t argc, bool construct, std::uint32_t next,
                bool value_read)
{
    // Stack layout on entry, deepest first: the reference (with `value_read`), the callee, then
    // the arguments. With `argc` 2 the callee is at peek(2) and the reference at peek(3). Errors
    // go to the run's status and nothing is returned. For a script function this merely sets up
    // the new state; its instructions are run by the loop that works on `run.state`.
    ZubInterpretStack& stack = *run.stack;
    ZubInterpretHeap& heap = *run.heap;
    RuntimeError error = 0;
    if (!stack.check_depth(argc + (value_read ? 2 : 1), error))
    {
        run.fail(error);
        return;
    }
    // The arguments must be plain values before the callee starts, because `bind_activation`
    // copies them into parameters as they stand and native code receives them in place.
    error = stack.dereference_top(argc);
    if (error != 0)
    {
        run.fail(error);
        return;
    }
    if (value_read && !construct && stack.peek(argc).get_type() == zvt_object &&
        is_script_function(stack.peek(argc).get_object()))
    {
        // The usual call of a script function, whose value was read: the reference below
        // gives `this` and leaves the stack.
        auto* script_function = static_cast<ZubJavaScriptFunction*>(stack.peek(argc).get_object());
        // The reference is moved into a rooted holder before its slot is overwritten below.
        ZubIGCVariant self(&stack);
        self.value.take(stack.peek(argc + 1));
        // Closes the gap left by the reference by moving each value one slot deeper, starting at
        // the deepest so that nothing is overwritten before it has moved. With two arguments,
        // [ref, f, a, b] becomes [f, a, b, -] and the emptied top is popped.
        for (std::uint32_t depth = argc + 1; depth > 0; --depth)
            stack.peek(depth).take(stack.peek(depth - 1));
        stack.pop_one();
        heap.get_this(stack, self.value);
        // `self` stays rooted until `enter_function` has copied it into the new state.
        enter_function(run, script_function, argc, self.value, false, false);
        return;
    }
    // The callee is copied because the slot may hold a reference, which is resolved below. The
    // stack keeps its own entry under the arguments until the call is over.
    ZubIGCVariant callee(&stack, stack.peek(argc));
    ZubIGCVariant self(&stack);
    if (value_read)
    {
        // The reference leaves the stack, which then holds the callee and its arguments.
        self.value.take(stack.peek(argc + 1));
        for (std::uint32_t depth = argc + 1; depth > 0; --depth)
            stack.peek(depth).take(stack.peek(depth - 1));
        stack.pop(1);
    }
    else
        self.value = callee.value;
    // Only `callee` is resolved to its value. `self` keeps the reference, since both `this` and
    // the name in the error message are still to be taken from it.
    error = heap.get_value(stack, callee.value);
    if (error != 0)
    {
        run.fail(error);
        return;
    }
    ZubScriptableObject* function = callee.value.get_type() == zvt_object
                                        ? callee.value.get_object()
                                        : nullptr;
    const bool native = is_native_function(function);
    // Eval is recognised by its call implementation and not by the name used, so a copy of the
    // function in another variable behaves the same. The test has to come before the general
    // native path, where `eval_function` would merely answer that an exception is pending.
    if (native && static_cast<ZubInterpretNativeFunction*>(function)->get_call() == eval_function)
    {
        if (construct)
            run.fail(stack.throw_error(sec_eval_error,
                                       ascii("eval() cannot be used as constructor")));
        else
            eval_call(run.features, run, argc, next);
        return;
    }
    if (!native && !is_script_function(function))
    {
        // The name stays empty when the callee did not come from a reference, for example when the
        // result of an expression is called; the message then shows empty parentheses.
        ZubDescStr member_name;
        if (self.value.get_type() == zvt_reference)
            self.value.get_reference().id.get_name(member_name);
        run.fail(stack.throw_parameterized_error(
            sec_type_error, ascii("trying to call non-functional object ($0)"), member_name));
        return;
    }
    // For `new` the global object is a provisional `this`: a native constructor receives it, while
    // a script constructor gets a fresh object in its place further down.
    if (construct)
        self.value = global_value(stack);
    else
        heap.get_this(stack, self.value);
    if (native)
    {
        // Native code takes an object pointer, so a `this` that is not an object reaches it as
        // null.
        ZubScriptableObject* this_object = nullptr;
        if (self.value.get_type() == zvt_object)
            this_object = self.value.get_object();
        // The result is rooted because the native function may allocate, or run script through
        // `invoke_function`, while it is being built.
        ZubIGCVariant result(&stack);
        error = function->execute(this_object, argc, stack, result.value, construct);
        if (error == 0)
        {
            // The callee and its arguments leave the stack after success, and the result takes
            // their place: a net change of -`argc`. After an error they stay where they are.
            // Passing an `error` of 0 to `fail` below changes nothing.
            stack.pop(argc + 1);
            error = stack.push_moved(result.value);
        }
        run.fail(error);
        return;
    }
    auto* script_function = static_cast<ZubJavaScriptFunction*>(function);
    if (construct)
    {
        // Overwrites the provisional global object in the same rooted holder, which meets the
        // rooting that `create_this_object` asks of its output.
        error = create_this_object(stack, script_function, self.value);
        if (error != 0)
        {
            run.fail(error);
            return;
        }
    }
    enter_function(run, script_function, argc, self.value, construct, false);
}

// The object is made before the prototype is looked up, so `output` already holds it while the
// look-up allocates or runs code.
RuntimeError create_this_object(ZubInterpretStack& stack, ZubScriptableObject* function,
                                ZubVariant& output)
{
    ZubInterpretHeap& heap = *stack.get_heap();
    RuntimeError error = heap.create_object(output);
    if (error != 0)
        return error;
    ZubIGCVariant prototype(&stack);
    error = ZubScriptableObject::get_member(function, heap.common_id(cmi_prototype), stack,
                                            prototype.value);
    // An error while reading "prototype" is not passed on: it leads to the same fallback as a
    // member that is not an object. If there is no registered Object prototype either, the object
    // stays without one and the call still succeeds.
    if (error != 0 || prototype.value.get_type() != zvt_object)
        prototype.value = registered_prototype(stack, bcn_object);
    if (prototype.value.get_type() == zvt_object)
        return output.get_object()->set_prototype(stack, prototype.value);
    return 0;
}

void make_function_value(SZubInterpretRun& run, std::uint32_t function, std::uint32_t name_index)
{
    // Works on the current frame's own scope chain. A named function gets an extra object pushed
    // on that chain for the moment of capture, an unnamed one captures the chain as it is.
    ZubInterpretStack& stack = *run.stack;
    SZubInterpretES* state = run.state;
    ZubDescStr name;
    if (name_index != ZubInterpretText::none)
        name = state->script->get_string(name_index);
    ZubIGCVariant value(&stack);
    RuntimeError error = 0;
    if (name.is_empty())
        error = create_function(state->script, stack, state->scope_chain, std::int32_t(function),
                                name, nullptr, value.value, false);
    else
    {
        // The function sees its own name through an object of its captured chain.
        ZubIGCVariant scope(&stack);
        // The scope object is rooted by `scope` until the function has captured the chain that
        // contains it.
        error = run.heap->create_object(scope.value);
        ZubInterpretObject* object = nullptr;
        scope.value.as_object(object);
        if (error == 0)
            error = state->scope_chain.push(object, false);
        if (error == 0)
        {
            // Passing `object` as the target also defines the function's name on it, so the body
            // can find itself without the name appearing in the surrounding scope.
            error = create_function(state->script, stack, state->scope_chain,
                                    std::int32_t(function), name, object, value.value, false);
            // The pop happens whether or not `create_function` succeeded, but not when the push
            // failed; this keeps the frame's chain at the depth it had before.
            state->scope_chain.pop();
        }
    }
    if (error == 0)
        error = stack.push_moved(value.value);
    run.fail(error);
}

RuntimeError create_function(ZubInterpretText* script, ZubInterpretStack& stack,
                             const ZubInterpretScopeChain& scope_chain, std::int32_t function,
                             const ZubDescStr& name, ZubInterpretObject* target,
                             ZubVariant& output, bool eval)
{
    // Builds the function in steps, each skipped once `error` is set: its prototype link, the
    // "prototype" object, the link back through "constructor", the name on `target`, and last the
    // code. After a failure `output` may hold a partly built function, so callers must look at the
    // error before using it.
    ZubInterpretHeap& heap = *stack.get_heap();
    auto* created = new (std::nothrow) ZubJavaScriptFunction();
    if (created == nullptr)
        return 1024;
    // `create` reports failure by throwing, while the evaluator passes status codes, so the
    // exception is turned into its code here.
    try
    {
        created->create(&heap, true);
    }
    catch (const ZubError& failure)
    {
        return failure.code();
    }
    // From here on the function is reachable through the caller's rooted `output`. This has to
    // precede the steps below, which allocate and could otherwise lose it to a collection.
    output.set_object(created);
    RuntimeError error = 0;
    const ZubVariant function_prototype = registered_prototype(stack, bcn_function);
    if (function_prototype.get_type() == zvt_object)
        error = created->set_prototype(stack, function_prototype);
    ZubIGCVariant prototype(&stack);
    if (error == 0)
        error = ZubJavaScriptObjectBuiltins::construct(nullptr, 0, stack, prototype.value, 231,
                                                       true);
    ZubInterpretObject* prototype_object = nullptr;
    if (error == 0 && !prototype.value.as_object(prototype_object))
        error = sst_internal_state;
    // The function and its prototype object now refer to each other: f.prototype is the object,
    // and its "constructor" is f. An object made by `new f` gets this object as its prototype in
    // `create_this_object`.
    if (error == 0)
        error = ZubInterpretObject::define(created, heap.common_id(cmi_prototype), prototype.value,
                                           false, true, false);
    if (error == 0)
        error = ZubInterpretObject::define(prototype_object, heap.common_id(cmi_constructor),
                                           output, true, false, false);
    // The fifth argument is DontDelete: a function declared by ordinary code cannot be deleted
    // from the target, one declared by eval code can.
    if (error == 0 && target != nullptr)
    {
        SZubSOI id;
        id.assign_name(name);
        error = ZubInterpretObject::define(target, id, output, false, !eval, false);
    }
    if (error == 0)
        error = created->set_code(script, function, scope_chain, name);
    return error;
}

// ---- Activation ---------------------------------------------------------------------------

void enter_function(SZubInterpretRun& run, ZubJavaScriptFunction* function, std::uint32_t argc,
                    const ZubVariant& this_value, bool construct, bool entry)
{
    // Pushes a state, fills it from the function and leaves the activation to `run_body`. The
    // arguments are not moved; `argument_count` and `argc` say how many lie on the stack. Once the
    // push has worked, `run.state` is set at once, so a later failure leaves the new frame as the
    // run's current one.
    ZubInterpretStack& stack = *run.stack;
    SZubInterpretES* state = nullptr;
    RuntimeError error = stack.push_state(state);
    if (error != 0)
    {
        run.fail(error);
        return;
    }
    run.state = state;
    state->this_value.value = this_value;
    state->argument_count = std::int32_t(argc);
    // The entry state owns a copy of the name. Other states point at the name inside the function
    // object, which spares a string copy on each call but requires the function to outlive the
    // frame's use of the name.
    if (entry)
        state->name = function->get_name();
    else
        state->borrowed_name = &function->get_name();
    state->construct = construct;
    state->entry_frame = entry;
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    ZubInterpretText* text = function->get_text();
    const std::int32_t index = function->get_function_index();
    // A reused state record may still hold the same script, in which case the start and end come
    // straight from the text and no reference is exchanged. The index is checked first because the
    // top level is numbered -1 and has no entry in the function table.
    if (text != nullptr && state->script_reference.pointer() == text && index >= 0 &&
        std::uint32_t(index) < text->get_function_count())
    {
        // The record still holds the script (the usual case of recursion and loops).
        start = text->get_function(std::uint32_t(index)).start;
        end = text->get_function(std::uint32_t(index)).end;
    }
    else
        state->script_reference = function->get_code(start, end);
    // Null here means the function has no code to run, reported as 1024 before a position is set.
    state->script = state->script_reference.pointer();
    if (state->script == nullptr)
    {
        run.fail(1024);
        return;
    }
    state->position = start;
    state->end = end;
    run.fail(function->run_body(stack, argc, *state));
    // The run has one completion for all its frames, so a value left by the caller's last
    // statement must not pass for one of the callee.
    run.completion.value.set_undefined();
}

namespace
{
// A new plain object held by `holder`, into `object`.
RuntimeError new_held_object(ZubInterpretHeap& heap, ZubIGCVariant& holder,
                             ZubInterpretObject*& object)
{
    // `object` is assigned only on success, so callers start it at null; `holder` is what keeps
    // the object alive.
    const RuntimeError error = heap.create_object(holder.value);
    if (error == 0)
        holder.value.as_object(object);
    return error;
}

const ZubInterpretText::SFunctionDesc& function_description(ZubInterpretText* script,
                                                            std::int32_t function_index)
{
    // A negative index stands for the top-level code, as in `hoist_declarations`.
    return function_index < 0 ? script->get_top_level()
                              : script->get_function(std::uint32_t(function_index));
}

// Calls `each(name, position)` with the string index of each parameter's name, in order,
// until it gives an error; the number of parameters seen then.
template <class Each>
RuntimeError each_parameter(ZubInterpretText* script,
                            const ZubInterpretText::SFunctionDesc& description,
                            std::uint32_t& count, Each each)
{
    // Parameters share one linked list with variables and functions, and other kinds are skipped
    // without advancing the count. A list of parameter a, variable x, parameter b gives a position
    // 0 and b position 1.
    RuntimeError error = 0;
    count = 0;
    for (std::uint32_t d = description.first_declaration;
         d != ZubInterpretText::none && error == 0; d = script->get_declaration(d).next)
    {
        const ZubInterpretText::SDeclaration& declaration = script->get_declaration(d);
        if (declaration.kind != ZubInterpretText::decl_parameter)
            continue;
        error = each(declaration.name, count);
        ++count;
    }
    return error;
}

// The arguments object of a call on `activation` (length, callee, each parameter as an alias
// of its variable, the arguments past the parameters from the stack's `argc` values when
// `with_values`), stored as the activation's "arguments".
RuntimeError make_arguments(ZubInterpretText* script, ZubScriptableObject* function,
                            ZubInterpretObject* activation, std::int32_t function_index,
                            std::uint32_t argc, ZubInterpretStack& stack, bool with_values)
{
    // Used in two situations: at the start of a call, with the argument values still on top of the
    // stack, and later through `make_pending_arguments`, when they can no longer be counted on to
    // be there and `with_values` is false.
    ZubInterpretHeap& heap = *stack.get_heap();
    // The object's members designate the activation's variables and may outlive the call.
    if (activation->is_frame_owned())
        activation->release_to_heap();
    ZubIGCVariant arguments_value(&stack);
    ZubInterpretObject* arguments = nullptr;
    RuntimeError error = new_held_object(heap, arguments_value, arguments);
    if (error != 0)
        return error;
    const ZubVariant object_prototype = registered_prototype(stack, bcn_object);
    if (object_prototype.get_type() == zvt_object)
        error = arguments->set_prototype(stack, object_prototype);
    // The object is attached to the activation while still empty; from then on the activation
    // refers to it too.
    if (error == 0)
        error = ZubInterpretObject::define(activation, heap.common_id(cmi_arguments),
                                           arguments_value.value, false, true, false);
    // `length` is the number of values passed, not the number of parameters: for f(a, b) called
    // with one value it is 1, although aliases are made for both positions.
    ZubVariant value;
    value.set_number(double(argc));
    if (error == 0)
        error = ZubInterpretObject::define(arguments, heap.common_id(cmi_length), value, true,
                                           false, false);
    value.set_object(function);
    if (error == 0)
        error = ZubInterpretObject::define(arguments, heap.common_id(cmi_callee), value, true,
                                           false, false);
    std::uint32_t parameter = 0;
    if (error == 0)
        error = each_parameter(script, function_description(script, function_index), parameter,
                               [&](std::uint32_t name, std::uint32_t position)
                               {
                                   // The entry is a reference to the activation's variable, not a
                                   // copy, so assigning to the parameter shows in
                                   // arguments[position] and the other way round. This is why the
                                   // activation must belong to the heap by now.
                                   ZubVariant alias;
                                   alias.set_reference(activation, script->get_name_id(name));
                                   return ZubScriptableObject::put_member(
                                       arguments, SZubSOI(position), stack, alias);
                               });
    // `parameter` now holds the parameter count, so this continues with the surplus. For f(a, b)
    // called as f(1, 2, 3), entries 0 and 1 are aliases and entry 2 is copied from the stack. Such
    // values have no variable to alias.
    for (std::uint32_t i = parameter; with_values && i < argc && error == 0; ++i)
        error = ZubScriptableObject::put_member(arguments, SZubSOI(i), stack,
                                                stack.get_parameter(i, argc));
    return error;
}
// The members of the declared names of `locals` in `activation` into the frame's slots;
// false (no slots) when one is missing or memory runs out.
bool find_slots(const ZubInterpretText::SLocalSlots& locals, ZubInterpretObject* activation,
                SZubInterpretES& state)
{
    // Cleared first, so that a failure below leaves no half-filled table that a later call could
    // take for valid.
    state.slots_of = nullptr;
    try
    {
        state.slots.resize(locals.names.size());
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    for (std::size_t i = 0; i < locals.names.size(); ++i)
    {
        ZubInterpretObject::SVariable* member = activation->find_member(locals.names[i]);
        if (member == nullptr)
            return false;
        // The slot points straight into the activation's member, which holds only as long as the
        // member table keeps its layout.
        state.slots[i] = &member->value;
    }
    // The activation and its layout number are recorded together; `bind_activation` compares both
    // before it trusts the pointers for another call.
    state.slots_of = activation;
    state.slots_layout = activation->layout();
    return true;
}
} // namespace

RuntimeError make_pending_arguments(ZubInterpretObject* activation, ZubInterpretStack& stack)
{
    // A null pending callee fails the cast, so an activation that owes no arguments object is left
    // alone and the answer is 0. Callers need not test beforehand.
    auto* function = dynamic_cast<ZubJavaScriptFunction*>(activation->get_pending_callee());
    if (function == nullptr)
        return 0;
    // Read before the next line resets it.
    const std::uint32_t argc = activation->get_pending_argc();
    // Cleared before the object is made, so a look-up of "arguments" during the work does not
    // start it a second time.
    activation->set_pending_arguments(nullptr, 0);
    // The function stays marked through the holder while the object is made.
    ZubIGCVariant callee(&stack);
    callee.value.set_object(function);
    // No values are copied from the stack and none are missing: a call is deferred only when
    // `argc` is at most the parameter count, so the aliases cover everything passed.
    return make_arguments(function->get_text(), function, activation,
                          function->get_function_index(), argc, stack, false);
}

RuntimeError bind_activation(ZubInterpretText* script, ZubJavaScriptFunction* function,
                             SZubInterpretES& state, const ZubInterpretScopeChain& captured,
                             std::int32_t function_index, std::uint32_t argc,
                             ZubInterpretStack& stack)
{
    // The order matters: the captured chain first, the activation on top of it, then the arguments
    // object, the parameters and the body's declarations, and last the slot table, which needs all
    // declared names to be present.
    ZubInterpretHeap& heap = *stack.get_heap();
    ZubInterpretScopeChain& scope_chain = state.scope_chain;
    RuntimeError error = scope_chain.copy_captured(captured);
    if (error != 0)
        return error;
    // The record's own activation serves call after call until something may keep it past
    // its call (a closure, eval, an arguments object): then the heap takes it over.
    if (state.activation == nullptr)
    {
        state.activation = ZubInterpretObject::new_frame_activation(heap);
        if (state.activation == nullptr)
            return 1024;
        // Forgetting the script makes the test below fail for the new activation, so it is set up
        // afresh for this function.
        state.activation_script = ZubSmartPtr<ZubInterpretText, 0>();
        state.slots_of = nullptr;
    }
    ZubInterpretObject* activation = state.activation;
    // Both script and index must match, since an index is unique only within its script.
    if (state.activation_script.pointer() != script || state.activation_function != function_index)
    {
        // The members of another function go; the next call of this one finds its own.
        activation->clear_members();
        state.activation_script = script;
        state.activation_function = function_index;
        state.slots_of = nullptr;
    }
    error = scope_chain.push_frame_activation(activation);
    if (error != 0)
        return error;
    const ZubInterpretText::SFunctionDesc& description =
        function_description(script, function_index);
    // Code that never names "arguments" (and is called with no more arguments than it has
    // parameters, which the variables hold) gets its arguments object only when a look-up
    // of the name reaches the activation (eval code, a debugger).
    const bool deferred = argc <= description.parameter_count && !script->names_arguments();
    // For f(a, b), two values or fewer can be deferred and three cannot. The name test covers the
    // whole script, so one mention of "arguments" anywhere in it makes each call of its functions
    // build the object at once.
    if (!deferred)
        error = make_arguments(script, function, activation, function_index, argc, stack, true);
    if (error != 0)
        return error;
    // Top-level code has no slot table here; it takes the general path by name and is never
    // `kept`.
    const ZubInterpretText::SLocalSlots* locals =
        function_index >= 0 ? script->local_slots(std::uint32_t(function_index)) : nullptr;
    // The record's last call of this function left its members in place (undefined): the
    // parameters are stored through them.
    const bool kept = locals != nullptr && state.slots_of == activation &&
                      state.slots_layout == activation->layout() &&
                      state.slots.size() == locals->names.size() &&
                      locals->parameter_slots.size() == description.parameter_count;
    // The loop runs over the parameters rather than the values passed, so each parameter is
    // overwritten even when the call passes fewer. Writing through the slots avoids a look-up by
    // name per parameter.
    if (kept)
    {
        for (std::uint32_t i = 0; i < description.parameter_count; ++i)
            *state.slots[locals->parameter_slots[i]] = stack.get_parameter(i, argc);
    }
    else
    {
        std::uint32_t parameters = 0;
        error = each_parameter(script, description, parameters,
                               [&](std::uint32_t name, std::uint32_t position)
                               {
                                   return ZubInterpretObject::define(
                                       activation, script->get_name_id(name),
                                       stack.get_parameter(position, argc), false, true, false);
                               });
        if (error != 0)
            return error;
    }
    // Records what `make_pending_arguments` needs later: the function, which leads to the script
    // and index, and the count that becomes "length".
    if (deferred)
        activation->set_pending_arguments(function, argc);
    // A body known to declare nothing that needs hoisting skips the walk; without a slot table the
    // walk is made to find out.
    if (locals == nullptr || locals->hoists)
        error = hoist_declarations(script, activation, scope_chain, stack, function_index, false);
    // With `kept` the slots are still good and the search is skipped. Otherwise it runs after
    // hoisting, as a declared name missing from the activation makes it fail. A failed search is
    // not an error: the frame goes on without `locals`, and names are found the general way.
    if (error == 0 && locals != nullptr && (kept || find_slots(*locals, activation, state)))
    {
        state.locals = activation;
        state.slot_at = locals->slot_at;
    }
    return error;
}

RuntimeError hoist_declarations(ZubInterpretText* script, ZubScriptableObject* variables,
                                const ZubInterpretScopeChain& scope_chain,
                                ZubInterpretStack& stack, std::int32_t function, bool eval)
{
    // Shared by function bodies, top-level code and eval code. Parameters are ignored, as
    // `bind_activation` has already stored them.
    const ZubInterpretText::SFunctionDesc& description =
        function < 0 ? script->get_top_level() : script->get_function(std::uint32_t(function));
    // Code that declares nothing leaves before `variables` is examined, so a null or special scope
    // object is accepted in that case.
    bool declares = false;
    for (std::uint32_t d = description.first_declaration; d != ZubInterpretText::none && !declares;
         d = script->get_declaration(d).next)
        declares = script->get_declaration(d).kind != ZubInterpretText::decl_parameter;
    if (!declares)
        return 0;
    auto* object = dynamic_cast<ZubInterpretObject*>(variables);
    // Declarations need a plain object's member table.
    if (object == nullptr)
        return sst_internal_state;
    // Eval code may declare "arguments" itself: the function's object comes first.
    if (eval && object->get_pending_callee() != nullptr)
    {
        const RuntimeError error = make_pending_arguments(object, stack);
        if (error != 0)
            return error;
    }
    // One holder serves all functions in turn: by the time it is overwritten, the previous
    // function is a member of `object` and reachable there.
    ZubIGCVariant held(&stack);
    // Declarations are processed in list order. The first error from a function stops the walk,
    // and names declared up to then stay in place.
    for (std::uint32_t d = description.first_declaration; d != ZubInterpretText::none;
         d = script->get_declaration(d).next)
    {
        const ZubInterpretText::SDeclaration& declaration = script->get_declaration(d);
        const ZubDescStr& name = script->get_string(declaration.name);
        if (declaration.kind == ZubInterpretText::decl_function)
        {
            const RuntimeError error =
                create_function(script, stack, scope_chain, std::int32_t(declaration.function),
                                name, object, held.value, eval);
            if (error != 0)
                return error;
        }
        else if (declaration.kind == ZubInterpretText::decl_variable)
        {
            // As with functions, `!eval` is the DontDelete flag, so a variable declared by eval
            // can be deleted again.
            SZubSOI id;
            id.assign_name(name);
            try
            {
                ZubInterpretObject::declare(object, id, false, false, !eval, false);
            }
            catch (const ZubError&)
            {
                // The result of a variable declaration is not looked at.
            }
        }
    }
    return 0;
}

// ---- eval ---------------------------------------------------------------------------------

RuntimeError eval_function(ZubScriptableObject*, std::uint32_t, ZubInterpretStack&, ZubVariant&,
                           std::uint32_t, bool)
{
    // The evaluator performs eval itself; the function only answers that an exception is
    // pending, as it is never meant to run.
    return sst_exception_pending;
}

void eval_call(const std::uint32_t* features, SZubInterpretRun& run, std::uint32_t argc,
               std::uint32_t next)
{
    // Eval does not nest a second loop: it compiles the string, declares its names in the caller's
    // variables and pushes a state that shares the caller's `this` and scopes. The callee and
    // argument stay on the stack when the new state is pushed.
    ZubInterpretStack& stack = *run.stack;
    SZubInterpretES* caller = run.state;
    ZubSmartPtr<ZubInterpretText, 0> script(new (std::nothrow) ZubInterpretText(run.heap));
    if (script.pointer() == nullptr)
    {
        run.fail(1024);
        return;
    }
    if (argc >= 2)
    {
        run.fail(stack.throw_error(sec_eval_error, ascii("eval() not called with one argument")));
        return;
    }
    // Eval of something other than a string gives the value back unchanged, and eval() gives
    // undefined. eval(5) replaces the callee and the 5 by a single 5; no state is pushed and the
    // caller simply goes on.
    if (argc == 0 || stack.peek(0).get_type() != zvt_string)
    {
        ZubVariant argument;
        if (argc == 0)
            argument.set_undefined();
        else
            argument = stack.peek(0);
        stack.pop(argc + 1);
        run.fail(stack.push_moved(argument));
        return;
    }
    // The source is read directly from the stack slot, so the argument must not be popped before
    // compiling.
    ZubJavaScript::SParseError parse_error;
    if (!ZubJavaScript::compile_text(features, stack.peek(0).get_string(), *script, parse_error,
                                     nullptr, true))
    {
        run.fail(stack.throw_error(sec_syntax_error, parse_error_text(parse_error)));
        return;
    }
    // Eval code may declare on the caller's activation and keep it (closures).
    caller->scope_chain.release_frame_activations();
    // Hoisting uses the caller's chain, so functions declared by the eval text capture the
    // caller's scopes. It runs before the state is pushed; if it fails, the caller is still the
    // run's current state.
    RuntimeError error = hoist_top_level(script.pointer(), eval_variables(caller->scope_chain),
                                         caller->scope_chain, stack, true);
    SZubInterpretES* state = nullptr;
    if (error == 0)
        error = stack.push_state(state);
    if (error != 0)
    {
        run.fail(error);
        return;
    }
    // The caller resumes after the call instruction once the eval state is left; without this it
    // would meet the same call again.
    caller->position = next;
    run.state = state;
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    state->script_reference = script->get_function_range(ZubInterpretText::none, start, end);
    // The plain pointer is covered by `script_reference`, which keeps the text alive after the
    // local `script` goes out of scope.
    state->script = script.pointer();
    state->position = start;
    state->end = end;
    if (const ZubInterpretText::SLocalSlots* top = script->local_slots(ZubInterpretText::none))
        state->slot_at = top->slot_at;
    // `argc` can only be 1 here, the other counts having returned above.
    state->argument_count = std::int32_t(argc);
    state->eval_frame = true;
    state->name = ascii("__eval_text");
    state->this_value.value = caller->this_value.value;
    // The state gets its own copy of the chain, so scopes it pushes or pops while running do not
    // disturb the caller's.
    run.fail(state->scope_chain.copy_from(caller->scope_chain));
    run.completion.value.set_undefined();
}

// ---- Native code calling script -----------------------------------------------------------

RuntimeError invoke_function(const std::uint32_t* features, ZubJavaScriptFunction* function,
                             ZubScriptableObject* this_object, std::uint32_t argc,
                             ZubInterpretStack& stack, ZubVariant& result, bool construct)
{
    // Script calls never nest the machine stack, but native code calling script does (a
    // valueOf calling itself through a conversion): bounded like native frames.
    if (t_nested_runs >= max_nested_runs)
        return sst_stack_overflow;
    // A guard object, so the count goes down on each way out, including the early return when
    // `this` cannot be made. With a limit of 512, the 512th nested run still starts and the next
    // one is refused.
    struct Nesting
    {
        Nesting() { ++t_nested_runs; }
        ~Nesting() { --t_nested_runs; }
    } nesting;
    SZubInterpretRun run(environment_of(stack), stack, features);
    ZubIGCVariant self(&stack);
    // `this` is a new object for construction, the given object if there is one, and null
    // otherwise.
    if (construct)
    {
        const RuntimeError error = create_this_object(stack, function, self.value);
        if (error != 0)
            return error;
    }
    else if (this_object != nullptr)
        self.value.set_object(this_object);
    else
        self.value.set_null();
    // Marked as the entry state, so `run_loop` returns when this function is left instead of
    // continuing into frames that lie further down the same stack.
    enter_function(run, function, argc, self.value, construct, true);
    if (run.status == 0)
    {
        bool finished = false;
        run.fail(run_loop(run, finished));
        // An unfinished loop with no error means the user interface stopped it. `fail` keeps an
        // earlier status, so 1004 does not hide an error already recorded.
        if (!finished)
            run.fail(status_canceled);
    }
    // Called even when entering the function failed, because it also pops the states this run has
    // pushed.
    SZubInterpretResult outcome = run.finish(&result);
    return outcome.status;
}

// ---- The Function constructor --------------------------------------------------------------

RuntimeError function_constructor(ZubScriptableObject*, std::uint32_t argc,
                                  ZubInterpretStack& stack, ZubVariant& result, std::uint32_t,
                                  bool)
{
    // The last argument is the body and those before it are parameter lists joined by commas.
    // Function("a", "b", "return a+b") compiles "function unnamed(a,b) { return a+b }". One
    // argument is a body alone, and none gives an empty function.
    ZubInterpretHeap& heap = *stack.get_heap();
    ZubDescStr parameters(ZubEnc::utf8);
    ZubDescStr body(ZubEnc::utf8);
    for (std::uint32_t i = 0; i < argc; ++i)
    {
        ZubDescStr text;
        // Conversion may run script for an object argument, so its error is returned at once,
        // before anything is compiled.
        const RuntimeError error = heap.to_string(stack, stack.get_parameter(i, argc), text);
        if (error != 0)
            return error;
        if (i + 1 == argc)
            body = text;
        else
        {
            if (i > 0 && !(parameters += ascii(",")))
                return 1024;
            if (!(parameters += text))
                return 1024;
        }
    }
    ZubDescStr source = ascii("function unnamed($0) { $1 }").parameterize(2, parameters, body);
    ZubSmartPtr<ZubInterpretText, 0> script(new (std::nothrow) ZubInterpretText(&heap));
    if (script.pointer() == nullptr)
        return 1024;
    // Without an environment the text is compiled with all feature bits set and the function
    // captures an empty chain.
    SZubJavaScriptEnvironment* environment = environment_of(stack);
    const std::uint32_t all = 0xFFFFFFFFu;
    ZubJavaScript::SParseError parse_error;
    if (!ZubJavaScript::compile_text(environment ? &environment->language_features : &all, source,
                                     *script, parse_error, nullptr, true))
        return stack.throw_error(sec_syntax_error, parse_error_text(parse_error));
    ZubInterpretScopeChain empty;
    const ZubInterpretScopeChain& chain = environment ? environment->scope_chain : empty;
    ZubIGCVariant created(&stack);
    // Index 0 is the function just compiled. The wrapper's top-level code is never run; the
    // function object is made directly from its description, with an empty name and no target, so
    // "unnamed" is not declared anywhere.
    const RuntimeError error =
        create_function(script.pointer(), stack, chain, 0, ZubDescStr(), nullptr, created.value,
                        false);
    if (error == 0)
        result = created.value;
    return error;
}

// ---- Results and entry points ---------------------------------------------------------------

void exception_text(SZubInterpretResult& result, ZubInterpretStack& stack,
                    const ZubVariant& exception)
{
    // The exception is rooted while it is converted, since turning an object into text can
    // allocate. If the conversion fails, the result keeps the text it had.
    ZubIGCVariant held(&stack, exception);
    ZubDescStr text;
    if (stack.get_heap()->to_string(stack, held.value, text, false) == 0)
        result.exception_text = text;
}

ZubError make_script_error(const SZubInterpretResult& result)
{
    // The messages are registered by the first heap; a result may outlive every heap.
    zub_script_register_messages();
    ZubDescStr message(ZubEnc::utf8);
    message += ZubError::get_message(result.status);
    message += ascii("\n");
    message += result.exception_text;
    // $1 and $2 do not occur in the pattern and are filled with empty strings so that the stack
    // dump lands on $3. The exception text gets its own line under the status message.
    const ZubDescStr report = zub_translate("In JavaScript: $0\n$3")
                                  .parameterize(4, message, ZubDescStr(), ZubDescStr(),
                                                result.stack_dump);
    return ZubError(result.status, report);
}
} // namespace ZubInterpreter

SZubInterpretResult SZubJavaScriptEnvironment::evaluate_text(
    const std::uint32_t* features, const ZubDescStr& source, const ZubInterpretScopeChain& chain,
    const ZubVariant& this_value, ZubVariant* completion, bool keep_completion,
    const ZubDescStr* file_name)
{
    // The smart pointer holds the text for the whole run; functions created by the script refer to
    // it themselves and can outlast this call.
    ZubSmartPtr<ZubInterpretText, 0> script(new (std::nothrow) ZubInterpretText(heap));
    SZubInterpretResult result;
    if (script.pointer() == nullptr)
    {
        result.status = 1024;
        return result;
    }
    if (file_name != nullptr)
        script->set_source_name(*file_name);
    ZubJavaScript::SParseError parse_error;
    // A null `features` makes the compiler use the environment's own feature word.
    if (ZubJavaScript::compile_text(features ? features : &language_features, source, *script,
                                    parse_error, nullptr, true))
        return ZubInterpreter::run_text(features, script.pointer(), chain, *this, this_value,
                                        completion, keep_completion);
    // A syntax error is raised as a script exception, so callers see the same status and text as
    // for one thrown by running code. If raising it fails, the status is that other error and
    // there is no exception to describe. The exception is not cleared here and stays pending on
    // the stack.
    result.status = stack.throw_error(sec_syntax_error, ZubInterpreter::parse_error_text(parse_error));
    if (result.status == sst_exception_pending)
        ZubInterpreter::exception_text(result, stack, stack.get_pending_exception());
    return result;
}
