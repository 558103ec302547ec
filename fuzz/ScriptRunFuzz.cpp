// The evaluator over arbitrary scripts and compiled files: a run must end with a status
// (never a crash or a hang; a budget of instructions and time stops endless loops through the
// user interface) and leave the evaluation stack as it found it. A compiled source ends only
// as a script can end it or with a status no script can catch: memory exhausted, the user
// interface's stop, the frame limits (4096 states, 512 native frames), exit() and __proto__
// written as a local; and no internal value ever reaches it: the source run again through
// eval gives (or throws) a value whose typeof is one of the language's and that equals
// itself unless it is NaN.
//
// Input: byte 0 bit 0 clear: the rest is UTF-8 source compiled here; set: the rest is a
// ".nqit" compiled script, run only when the loader's verifier accepts it.
#include "Zub/zublib/core/ZubByteStream.h"
#include "Zub/zublib/script/SZubJavaScriptEnvironment.h"
#include "Zub/zublib/script/ZubInterpretText.h"
#include "Zub/zublib/script/ZubInterpreter.h"
#include "Zub/zublib/script/ZubScriptParser.h"
#include "fuzz/FuzzSupport.h"

#include <chrono>
#include <memory>
#include <string>

namespace
{
// Stops a run after a fixed number of instructions, or after two seconds: native loops
// (an Array method over a length of 2^32 - 1) yield only every 4096 indexes, so a count of
// yields alone lets them run for many seconds.
class Budget : public IZubScriptUserInterface
{
public:
    bool yield() override
    {
        return ++m_count < 20000 && std::chrono::steady_clock::now() < m_deadline;
    }

private:
    int m_count = 0;
    const std::chrono::steady_clock::time_point m_deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(2);
};

// A thread's scripting with the built-ins and its own budget.
struct Sandbox
{
    Sandbox()
    {
        env.install_builtins();
        env.ui_provider = &SZubJavaScriptEnvironment::get_ui_from_data;
        env.ui_data = &budget;
    }
    ~Sandbox() { env.ui_provider = nullptr; }

    std::unique_ptr<SZubThreadScripting> pair = std::make_unique<SZubThreadScripting>();
    SZubJavaScriptEnvironment& env = pair->environment;
    Budget budget;
};

bool ends_as_documented(int status)
{
    switch (status)
    {
    case 0:
    case sst_exception_pending: // a throw no handler took
    case 1024:
    case ZubInterpreter::status_canceled:
    case sst_stack_overflow:
    case ZubInterpreter::status_exit:
    case sst_proto_as_local:
        return true;
    default:
        return false;
    }
}

// A double-quoted script literal of the source bytes (line terminators, quotes and
// backslashes escaped; other bytes kept, so eval reads the same text).
std::string quoted(std::string_view source)
{
    std::string text = "\"";
    for (std::size_t i = 0; i < source.size(); ++i)
    {
        const auto c = static_cast<unsigned char>(source[i]);
        static const char hex[] = "0123456789ABCDEF";
        if (c < 0x20)
            text += std::string("\\x") + hex[c >> 4] + hex[c & 15];
        else if (c == '"' || c == '\\')
            text += std::string("\\") + char(c);
        else if (c == 0xE2 && i + 2 < source.size() && source[i + 1] == '\x80' &&
                 (source[i + 2] == '\xA8' || source[i + 2] == '\xA9'))
        {
            text += source[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
            i += 2;
        }
        else
            text += char(c);
    }
    return text + "\"";
}

// The source run through eval: the completion value is true when its result (or what it
// threw) is a value of the language.
std::string eval_probe(std::string_view source)
{
    return "var probe_result;\n"
           "try { probe_result = eval(" +
           quoted(source) +
           "); } catch (probe_error) { probe_result = probe_error; }\n"
           "var probe_type = typeof probe_result;\n"
           "(probe_type == 'undefined' || probe_type == 'number' || probe_type == 'string' ||\n"
           " probe_type == 'boolean' || probe_type == 'object' || probe_type == 'function') &&\n"
           "(probe_type == 'number' || probe_result === probe_result);\n";
}

// A run of a script, its completion value kept when `completion` is given.
SZubInterpretResult run(SZubJavaScriptEnvironment& env, ZubInterpretText* script,
                        ZubVariant* completion)
{
    const SZubInterpretResult result =
        ZubInterpreter::run_text(nullptr, script, env.scope_chain, env, env.global_object,
                                 completion, completion != nullptr);
    vindle_fuzz::check(result.status == 0 || result.status >= 1000,
                       "a run ends with a warning status", result.status);
    vindle_fuzz::check(env.stack.get_state_count() == 0 && env.stack.get_count() == 0 &&
                           env.stack.get_handler_count() == 0 && env.stack.get_block_count() == 0,
                       "a run leaves states, values, handlers or blocks behind");
    env.stack.clear_pending_exception();
    return result;
}

bool compile(SZubJavaScriptEnvironment& env, std::string_view source, ZubInterpretText& script)
{
    const ZubDescStr text(source.data(), source.size(), ZubEnc::utf8);
    ZubJavaScript::SParseError error;
    return ZubJavaScript::compile_text(&env.language_features, text, script, error, nullptr,
                                       true);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vindle_fuzz::InputScope scope;
    vindle_fuzz::Input input(data, size);
    const uint8_t mode = input.byte();
    const std::string_view rest = input.take(size);

    Sandbox sandbox;
    SZubJavaScriptEnvironment& env = sandbox.env;
    ZubSmartPtr<ZubInterpretText, 0> script(new ZubInterpretText(env.heap));
    const bool source = (mode & 1) == 0;
    if (source)
    {
        if (!compile(env, rest, *script))
            return 0;
    }
    else
    {
        ZubByteStream stream;
        ZubByteStreamIter out = stream.begin_write();
        out.write(rest.data(), rest.size());
        ZubByteStreamConstIter in = stream.begin_read();
        if (script->load(in) != 0)
            return 0;
    }
    const SZubInterpretResult result = run(env, script.pointer(), nullptr);
    if (source)
    {
        vindle_fuzz::check(ends_as_documented(result.status),
                           "a compiled script ends with a status a script could not catch",
                           result.status);
        // The same source through eval, in a fresh environment with a fresh budget.
        Sandbox probe_sandbox;
        SZubJavaScriptEnvironment& probe_env = probe_sandbox.env;
        ZubSmartPtr<ZubInterpretText, 0> probe(new ZubInterpretText(probe_env.heap));
        vindle_fuzz::check(compile(probe_env, eval_probe(rest), *probe),
                           "the eval probe does not compile");
        ZubIGCVariant verdict(&probe_env.stack);
        const SZubInterpretResult probed = run(probe_env, probe.pointer(), &verdict.value);
        vindle_fuzz::check(ends_as_documented(probed.status),
                           "eval of a source ends with a status a script could not catch",
                           probed.status);
        vindle_fuzz::check(probed.status != 0 || (verdict.value.get_type() == zvt_boolean &&
                                                  verdict.value.get_boolean()),
                           "eval gives an internal value");
    }
    return 0;
}
