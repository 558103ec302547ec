// Loading (with the verifier) a compiled script of 10^6 code words: jumps, names, literal
// strings and numbers inside 1000 functions.
#include "Zub/zublib/script/ZubInterpretText.h"

#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace
{

// Assembles a script instruction by instruction, saves it to a stream and returns the saved bytes,
// which the benchmark then loads again and again.
std::vector<std::uint8_t> compiled_million_words()
{
    ZubInterpretText script;
    std::uint32_t line = 1;
    // Both loops stop 40 words short, because the count is checked only before a group of
    // instructions is added. A group has seven instructions with eight operand words, so the last
    // one still fits below the million.
    while (script.get_code_count() < 1000000 - 40)
    {
        const std::string name = "f" + std::to_string(script.get_function_count());
        script.add_declaration(
            ZubInterpretText::decl_function,
            script.add_string(ZubDescStr(name.c_str(), name.size(), ZubEnc::utf8), true));
        for (int i = 0; i < 100 && script.get_code_count() < 1000000 - 40; ++i)
        {
            // The second argument announces how many operand words follow, and the appends after
            // it must supply just that many; a double takes two, as `op_push_number` shows.
            script.append_instruction(ZubInterpretText::op_line, 1);
            script.append_operand(++line);
            // The jump goes forward, so its target is not known yet: the operand holds the label,
            // and `bind_label` sets its place after the pop.
            const std::uint32_t label = script.new_label();
            script.append_instruction(ZubInterpretText::op_push_name, 1);
            script.append_string_operand(ZubDescStr("value", 5, ZubEnc::utf8), true);
            script.append_instruction(ZubInterpretText::op_jump_if_false, 1);
            script.append_operand(label);
            script.append_instruction(ZubInterpretText::op_push_string, 1);
            script.append_string_operand(ZubDescStr("text", 4, ZubEnc::utf8), false);
            script.append_instruction(ZubInterpretText::op_push_number, 2);
            script.append_double_operand(i * 0.5);
            script.append_instruction(ZubInterpretText::op_operator, 1);
            script.append_operand(48);
            script.append_instruction(ZubInterpretText::op_pop, 1);
            script.append_operand(1);
            script.bind_label(label);
        }
        script.end_function();
    }
    // Fills the gap left by the margin with instructions that have no operands.
    while (script.get_code_count() < 1000000)
        script.append_instruction(ZubInterpretText::op_no_operation, 0);
    // Must come after the last label is bound and before `save`, so that the saved jumps have
    // their targets.
    script.resolve_labels();
    ZubByteStream stream;
    ZubByteStreamIter out = stream.begin_write();
    script.save(out, ZubEnc::utf8);
    // The write position after `save` is the number of bytes written, which sizes the buffer for
    // reading them back.
    std::vector<std::uint8_t> bytes(out.get_position());
    ZubByteStreamConstIter in = stream.begin_read();
    in.read(bytes.data(), bytes.size());
    return bytes;
}

void BM_LoadCompiledScript(benchmark::State& state)
{
    const std::vector<std::uint8_t> bytes = compiled_million_words();
    for (auto _ : state)
    {
        // Stream and script are new in each pass, so their setup and destruction are timed too;
        // `bytes` outlives every stream attached to it.
        ZubByteStream stream;
        stream.attach_memory(bytes.data(), bytes.size());
        ZubByteStreamConstIter in = stream.begin_read();
        ZubInterpretText script;
        if (script.load(in) != 0)
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(script.get_code_count());
    }
    state.SetItemsProcessed(state.iterations() * 1000000);
    state.SetBytesProcessed(state.iterations() * std::int64_t(bytes.size()));
}
BENCHMARK(BM_LoadCompiledScript)->Unit(benchmark::kMillisecond);

} // namespace
