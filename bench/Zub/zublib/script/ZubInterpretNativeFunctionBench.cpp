// A call of an empty native function through `execute` (native frame, checks, call), and
// raising a TypeError through the environment followed by `take_error`.
#include "Zub/zublib/script/SZubJavaScriptEnvironment.h"
#include "Zub/zublib/script/ZubInterpretNativeFunction.h"
#include "Zub/zublib/script/ZubInterpreterModule.h"
#include "Zub/zublib/script/ZubJavaScriptError.h"

#include <benchmark/benchmark.h>
#include <memory>

namespace
{
// Reads no argument and leaves the result alone, so what the benchmark times is the work of
// `execute` around the call.
RuntimeError empty(ZubScriptableObject*, std::uint32_t, ZubInterpretStack&, ZubVariant&,
                   std::uint32_t, bool)
{
    return 0;
}

const ZubInterpreter::SObjectDesc empty_function = {zub_static_str("empty"),
                                                    1,
                                                    0,
                                                    empty,
                                                    nullptr,
                                                    0,
                                                    zub_static_str(""),
                                                    nullptr,
                                                    nullptr,
                                                    0,
                                                    nullptr,
                                                    0,
                                                    nullptr};

// The function object is made once from the description above; the loop then only calls it.
// `holder` is declared after `pair`, so it is destroyed before the environment whose stack it was
// given.
void BM_NativeCall(benchmark::State& state)
{
    const auto pair = std::make_unique<SZubThreadScripting>();
    SZubJavaScriptEnvironment& env = pair->environment;
    ZubIGCVariant holder(&env.stack);
    // The new object goes into `holder` at once, before `define_object` does further work with it.
    auto* parent = new ZubInterpretObject(env.heap);
    holder.value.set_object(parent);
    ZubInterpretNativeFunction* function = nullptr;
    env.define_object(empty_function, parent, nullptr, function);
    ZubVariant result;
    for (auto _ : state)
    {
        // The argument count is 0, so nothing has to be pushed before a call or popped after it,
        // and the same `result` serves all passes.
        benchmark::DoNotOptimize(function->execute(parent, 0, env.stack, result, false));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NativeCall);

// Sets up an environment with only the error classes, then raises and takes one error in each
// pass. The setup and the message are made before the loop and are not timed.
void BM_ThrowAndTakeError(benchmark::State& state)
{
    const auto pair = std::make_unique<SZubThreadScripting>();
    SZubJavaScriptEnvironment& env = pair->environment;
    ZubIGCVariant holder(&env.stack);
    holder.value.set_object(new ZubInterpretObject(env.heap));
    ZubInterpretObject* global = nullptr;
    // Reads back the object just stored, as the typed pointer that `register_module` takes; the
    // holder keeps it for the whole run.
    holder.value.as_object(global);
    // Constructors and classes come from two parallel tables of the same length, hence the same
    // count twice.
    const ZubInterpreter::SModuleDesc errors = {
        ZubJavaScriptError::constructor_descriptions(), ZubJavaScriptError::description_count,
        ZubJavaScriptError::class_descriptions(), ZubJavaScriptError::description_count};
    env.register_module(errors, global);
    // Each constructor is also entered in the environment under its own `call_selector`, which the
    // description supplies together with the `construct` function. This has to be done before the
    // first error is raised.
    for (std::uint32_t i = 0; i < ZubJavaScriptError::description_count; ++i)
    {
        const ZubInterpreter::SObjectDesc& d = ZubJavaScriptError::constructor_descriptions()[i];
        env.set_class_constructor(int(d.call_selector), d.construct);
    }
    const ZubDescStr message("x", 1, ZubEnc::utf8);
    for (auto _ : state)
    {
        // Raise and take stay paired within a pass, so that no pass begins with the error of the
        // previous one still pending.
        env.stack.throw_error(sec_type_error, message);
        benchmark::DoNotOptimize(env.stack.take_error(sst_exception_pending).code());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ThrowAndTakeError);
} // namespace
