// A scripting environment for the evaluator's tests and the script-runner program: the
// built-ins and the system objects installed, and a test module whose `out(text)` writes the text and a line feed to
// a string (or, without one, to standard output).
#pragma once

#include "Zub/zublib/script/SZubJavaScriptEnvironment.h"
#include "Zub/zublib/script/ZubInterpretObject.h"
#include "Zub/zublib/script/ZubInterpreter.h"
#include "Zub/zublib/script/ZubInterpreterModule.h"

#include <cstdio>
#include <memory>
#include <string>

namespace script_test
{
// Where `out` writes on this thread; null: standard output.
inline thread_local std::string* t_out_sink = nullptr;

inline std::string utf8(const ZubDescStr& text)
{
    ZubDescStr copy(ZubEnc::utf8);
    copy += text;
    return std::string(reinterpret_cast<const char*>(copy.get_data()), copy.get_byte_length());
}

inline RuntimeError out_function(ZubScriptableObject*, std::uint32_t argc, ZubInterpretStack& stack,
                                 ZubVariant& result, std::uint32_t, bool)
{
    ZubDescStr text;
    const RuntimeError error = stack.get_heap()->to_string(stack, stack.get_parameter(0, argc), text);
    if (error != 0)
        return error;
    std::string line = utf8(text) + "\n";
    if (t_out_sink)
        *t_out_sink += line;
    else
    {
        // Flushed at once: the console writes to the descriptor beside it.
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fflush(stdout);
    }
    result.set_undefined();
    return 0;
}

inline const ZubInterpreter::SModuleDesc& out_module()
{
    static const ZubInterpreter::SObjectDesc objects[] = {
        {zub_static_str("out"), 1, 15, out_function, nullptr, 1, zub_static_str(""), nullptr,
         nullptr, 0, nullptr, 0, nullptr}};
    static const ZubInterpreter::SModuleDesc module = {objects, 1, nullptr, 0};
    return module;
}

// One environment with the built-ins, the system objects and `out`.
struct ScriptHost
{
    std::unique_ptr<SZubThreadScripting> pair = std::make_unique<SZubThreadScripting>();
    SZubJavaScriptEnvironment& env = pair->environment;
    std::string output;

    ScriptHost()
    {
        env.install_builtins();
        env.install_system_module();
        auto* global = dynamic_cast<ZubInterpretObject*>(env.get_global_object());
        if (global)
            env.register_module(out_module(), global);
    }
    ~ScriptHost()
    {
        env.stack.clear_pending_exception();
        if (t_out_sink == &output)
            t_out_sink = nullptr;
    }

    // Runs `source` at top level; `out` writes into `output`.
    SZubInterpretResult run(const std::string& source, ZubVariant* completion = nullptr,
                            bool keep = false)
    {
        t_out_sink = &output;
        const ZubDescStr text(source.data(), source.size(), ZubEnc::utf8);
        SZubInterpretResult result = env.evaluate_text(nullptr, text, env.scope_chain,
                                                       env.global_object, completion, keep,
                                                       nullptr);
        t_out_sink = nullptr;
        return result;
    }
};
} // namespace script_test
