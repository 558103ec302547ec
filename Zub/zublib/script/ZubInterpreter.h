// The evaluator: one instruction loop that runs compiled scripts on an environment's
// evaluation stack, with the operators, names, calls, function activation, hoisting, eval,
// and the entry points through which the program runs script code.
#pragma once

#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/script/ZubInterpretFrames.h"
#include "Zub/zublib/script/ZubInterpretGC.h"
#include "Zub/zublib/script/ZubInterpretObject.h"
#include "Zub/zublib/script/ZubInterpretStack.h"
#include "Zub/zublib/script/ZubScriptableObject.h"

#include <cstdint>

class IZubScriptUserInterface;
class ZubInterpretHeap;
class ZubInterpretScopeChain;
class ZubInterpretText;
class ZubJavaScriptFunction;
struct SZubJavaScriptEnvironment;

namespace ZubInterpreter
{
// Instructions between two calls of the user interface's `yield` (a divisor of the
// collection period; far less than a millisecond of work).
constexpr std::uint32_t yield_period = 1000;
} // namespace ZubInterpreter

// What a finished run hands out. The exception text is the text of the exception value
// when the status is 2017; line, frame name and stack dump are not filled by runs.
struct SZubInterpretResult
{
    RuntimeError status = 0;
    std::int32_t line = 0;
    ZubDescStr frame_name;
    ZubDescStr exception_text;
    ZubDescStr stack_dump;
};

// One execution of compiled code on an environment's stack: made by `run_text` (through
// `prepare_run`) or `invoke_function`, on the machine stack of its caller. Entering it asks
// the environment for its user interface and enters a progress zone of kind 2; leaving it
// leaves the zone.
struct SZubInterpretRun
{
    // `environment` may be null for a stack without environment (no user interface, no
    // global object).
    SZubInterpretRun(SZubJavaScriptEnvironment* environment, ZubInterpretStack& stack,
                     const std::uint32_t* features);
    SZubInterpretRun(const SZubInterpretRun&) = delete;
    SZubInterpretRun& operator=(const SZubInterpretRun&) = delete;
    ~SZubInterpretRun();

    // Hands the completion value to `completion` (may be null), builds the result and pops
    // every execution state the run still has.
    SZubInterpretResult finish(ZubVariant* completion);
    // Stores `error` as the status unless one is already there (the first error wins).
    void fail(RuntimeError error)
    {
        if (status == 0)
            status = error;
    }

    IZubScriptUserInterface* user_interface = nullptr;
    ZubInterpretHeap* heap;
    ZubInterpretStack* stack;
    SZubJavaScriptEnvironment* environment;
    // The language feature word passed to `eval` (never null).
    const std::uint32_t* features;
    // Null once the run has left its entry state.
    SZubInterpretES* state = nullptr;
    // Value, kind (`EScriptCompletion`) and jump target; linked to the stack.
    ZubESVariant completion;
    RuntimeError status = 0;
    std::uint32_t line = 0;
    ZubDescStr frame_name;
    ZubDescStr exception_text;
    ZubDescStr stack_dump;
    // Instructions since the last paced collection, counted at each yield.
    std::uint32_t instructions = 0;
    // Instructions left before the user interface is asked again.
    std::uint32_t until_yield = ZubInterpreter::yield_period;
};

// The internal object that drives a for-in loop: the enumerable member ids of the object
// (prototype chain included) taken when the loop starts, sorted (numeric ids ascending,
// then names), and the position of the next one to try. Inert for scripts; it marks
// nothing (the enumerated object lies on the stack under it).
class ZubInterpretIterator : public ZubScriptableObject
{
    wxDECLARE_DYNAMIC_CLASS(ZubInterpretIterator);

public:
    ZubInterpretIterator() = default;
    // Takes the member ids of `object`; 1024 when the list cannot grow.
    RuntimeError start(ZubScriptableObject* object, ZubInterpretStack& stack);
    // The name of the next member the object still has (a numeric id as its decimal form);
    // false when the enumeration is over.
    bool next(ZubScriptableObject* object, ZubInterpretStack& stack, ZubDescStr& name);

    ZubDescStr get_class() const override { return ZubDescStr(); }
    bool has_property(const SZubSOI&, ZubInterpretStack&, bool, bool*) override { return false; }
    bool find_next_numeric_member(std::uint32_t, std::uint32_t&, bool) override { return false; }
    RuntimeError fill_members_map(ZubInterpretStack&, CombStorage<SZubSOI>&, bool, bool) override
    {
        return 0;
    }
    RuntimeError execute(ZubScriptableObject*, std::uint32_t, ZubInterpretStack&, ZubVariant&,
                         bool) override
    {
        return sst_internal_state;
    }
    using ZubScriptableObject::execute;
    bool can_put(const SZubSOI&, ZubInterpretStack&) override { return false; }
    RuntimeError get_state(const SZubSOI&, ZubInterpretStack&, ZubVariant&) override
    {
        return sst_no_value;
    }
    RuntimeError default_value(ZubInterpretStack&, ZubVariant&, int) override
    {
        return sst_no_value;
    }
    bool delete_member(const SZubSOI&, ZubInterpretHeap&) override { return false; }
    RuntimeError set_state(const SZubSOI&, ZubInterpretStack&, const ZubVariant&) override
    {
        return 0;
    }
    void gc_mark_used(ZubInterpretHeap&) const override {}
    // Deletes itself when released.
    void heap_action(EHeapAction action, ZubInterpretHeap& heap) override;

private:
    std::uint32_t m_position = 0;
    CombStorage<SZubSOI> m_ids;
};

namespace ZubInterpreter
{
// Status codes of the evaluator besides those of ZubScriptErrors.h.
enum EEvaluatorStatus : RuntimeError
{
    status_canceled = 1004,      // the user interface stopped the run
    status_exit = 2006,          // a native function ended the script (exit)
    status_not_resolvable = 2008,
    status_bad_operator = 2009,
    status_bad_opcode = 2011,
    status_bad_string_number = 2012,
    status_bad_member = 2013
};

// Runs that native code may nest on one thread (`invoke_function`); one more gives 2007.
constexpr std::uint32_t max_nested_runs = 512;
// Instructions between two collections of a run loop.
constexpr std::uint32_t collection_period = 100000;
// Collections paced by run loops on this thread so far (a test hook).
std::uint64_t paced_collections();

// ---- Runs -------------------------------------------------------------------------------

// Runs the top-level code of `script` with `scope_chain` (its innermost object receives the
// declarations and must be a plain object) and `this_value`. With `keep_completion` the
// completion value of the last expression statement survives (as a reference for a bare
// name) and goes to `completion` (may be null). A run stopped by the user interface ends
// with 1004.
SZubInterpretResult run_text(const std::uint32_t* features, ZubInterpretText* script,
                             const ZubInterpretScopeChain& scope_chain,
                             SZubJavaScriptEnvironment& environment, const ZubVariant& this_value,
                             ZubVariant* completion, bool keep_completion);
// Hoists the top-level declarations and pushes the entry state; the first error.
RuntimeError prepare_run(SZubInterpretRun& run, ZubInterpretText* script,
                         const ZubInterpretScopeChain& scope_chain, const ZubVariant& this_value,
                         bool keep_completion);
// Runs until the entry state is left, an error ends the run (`finished` true) or the user
// interface stops it (`finished` false, status 0). 2015 when the run has no state.
RuntimeError run_loop(SZubInterpretRun& run, bool& finished);

// ---- Expressions, names, calls ------------------------------------------------------------

// The `Operator` instruction for every operator but call (28) and new (71).
void apply_operator(SZubInterpretRun& run, std::uint32_t code);
// Binary operator `code` (arithmetic, comparison, equality, bitwise) of two numeric values,
// its result stored in `left` with the kind the general path gives; false (nothing changed)
// when the operator or an operand needs the general path.
bool fold_numeric(ZubInterpretHeap& heap, ZubInterpretStack& stack, std::uint32_t code,
                  ZubVariant& left, const ZubVariant& right);
// Whether operator `code` is one of ++ and -- (prefix or postfix).
bool is_step_operator(std::uint32_t code);
// ++ or -- (`code`) of a writable member holding a number, done in place, with the value
// the expression gives; false (nothing changed) for a member that needs the general path.
bool step_member(ZubInterpretObject::SVariable& member, std::uint32_t code, double& result);
// Call (construct clear) or new of the callee `argc` below the top with the `argc`
// arguments above it. With `value_read` the callee is the function value read before the
// arguments ran and the reference it was read from lies below it (it gives `this` and the
// name in messages). `next` is the caller's position after the instruction.
void call_value(SZubInterpretRun& run, std::uint32_t argc, bool construct, std::uint32_t next,
                bool value_read = false);
// The `Resolve` instruction: the name on top becomes the reference to it (or the this value
// for "this", null for "null").
void resolve_name(SZubInterpretRun& run);
// The `MakeFunction` instruction.
void make_function_value(SZubInterpretRun& run, std::uint32_t function, std::uint32_t name);
// Loose (`strict` clear) or strict equality of two dereferenced values.
RuntimeError compare_equal(ZubInterpretStack& stack, const ZubVariant& a, const ZubVariant& b,
                           bool strict, bool& equal);

// A new script function for function `function` of `script`, capturing `scope_chain`, into
// `output` (which must be rooted); with `target`, target.<name> := the function (DontDelete
// unless `eval`).
RuntimeError create_function(ZubInterpretText* script, ZubInterpretStack& stack,
                             const ZubInterpretScopeChain& scope_chain, std::int32_t function,
                             const ZubDescStr& name, ZubInterpretObject* target,
                             ZubVariant& output, bool eval);
// The new object of `new` on a script function: its prototype is the function's
// "prototype" member when that is an object, else Object.prototype. `output` must be
// rooted.
RuntimeError create_this_object(ZubInterpretStack& stack, ZubScriptableObject* function,
                                ZubVariant& output);
// eval called from script with `argc` arguments above the callee.
void eval_call(const std::uint32_t* features, SZubInterpretRun& run, std::uint32_t argc,
               std::uint32_t next);
// Native code calls a script function with the `argc` values on top of the stack (first
// deepest; they stay for the caller); a 2017 result leaves the exception pending.
RuntimeError invoke_function(const std::uint32_t* features, ZubJavaScriptFunction* function,
                             ZubScriptableObject* this_object, std::uint32_t argc,
                             ZubInterpretStack& stack, ZubVariant& result, bool construct);

// ---- Activation and hoisting ----------------------------------------------------------------

// Pushes and prepares the state of a call; errors become the run's status.
void enter_function(SZubInterpretRun& run, ZubJavaScriptFunction* function, std::uint32_t argc,
                    const ZubVariant& this_value, bool construct, bool entry);
// The activation object, the arguments object and the scope chain of a call into the
// frame `state`; the parameters bound and the body's declarations hoisted. The activation
// is the frame record's own while nothing can keep it past the call, reused by the next call
// in the record (see `ZubInterpretObject::new_frame_activation`). The arguments object of a
// script that never names "arguments", called with no more arguments than parameters, waits
// until a look-up of the name reaches the activation.
RuntimeError bind_activation(ZubInterpretText* script, ZubJavaScriptFunction* function,
                             SZubInterpretES& state, const ZubInterpretScopeChain& captured,
                             std::int32_t function_index, std::uint32_t argc,
                             ZubInterpretStack& stack);
// Makes the arguments object that the activation's call deferred (see `bind_activation`),
// if it still has to; the error of making it.
RuntimeError make_pending_arguments(ZubInterpretObject* activation, ZubInterpretStack& stack);
// Declares the functions and variables of function `function` (-1: the top level) on
// `variables`; with `eval` they are deletable.
RuntimeError hoist_declarations(ZubInterpretText* script, ZubScriptableObject* variables,
                                const ZubInterpretScopeChain& scope_chain,
                                ZubInterpretStack& stack, std::int32_t function, bool eval);
inline RuntimeError hoist_top_level(ZubInterpretText* script, ZubScriptableObject* variables,
                                    const ZubInterpretScopeChain& scope_chain,
                                    ZubInterpretStack& stack, bool eval)
{
    return hoist_declarations(script, variables, scope_chain, stack, -1, eval);
}

// ---- Function tests, errors ---------------------------------------------------------------

bool is_native_function(const ZubScriptableObject* object);
bool is_script_function(const ZubScriptableObject* object);
bool is_function_value(const ZubVariant& value);
// The call implementation by which the global eval function is recognised.
RuntimeError eval_function(ZubScriptableObject* this_object, std::uint32_t argc,
                           ZubInterpretStack& stack, ZubVariant& result, std::uint32_t selector,
                           bool as_constructor);
// The Function constructor (call and construct): compiles "function unnamed(<params>) {
// <body> }" under the global scope chain.
RuntimeError function_constructor(ZubScriptableObject* this_object, std::uint32_t argc,
                                  ZubInterpretStack& stack, ZubVariant& result,
                                  std::uint32_t selector, bool as_constructor);
// The text of `exception` (no quoting) into the result's exception text.
void exception_text(SZubInterpretResult& result, ZubInterpretStack& stack,
                    const ZubVariant& exception);
// The program error of a failed run: its status, and "In JavaScript: $0\n$3" with $0 the
// status message, a line feed and the exception text, $3 the stack dump.
ZubError make_script_error(const SZubInterpretResult& result);
} // namespace ZubInterpreter
