// The evaluator over arbitrary scripts and compiled files: a run must end with a status
// (never a crash or a hang; a budget of instructions and time stops endless loops through the
// user interface) and leave the evaluation stack as it found it.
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
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vindle_fuzz::InputScope scope;
    vindle_fuzz::Input input(data, size);
    const uint8_t mode = input.byte();
    const std::string_view rest = input.take(size);

    auto pair = std::make_unique<SZubThreadScripting>();
    SZubJavaScriptEnvironment& env = pair->environment;
    env.install_builtins();
    Budget budget;
    env.ui_provider = &SZubJavaScriptEnvironment::get_ui_from_data;
    env.ui_data = &budget;

    ZubSmartPtr<ZubInterpretText, 0> script(new ZubInterpretText(env.heap));
    if ((mode & 1) == 0)
    {
        const ZubDescStr source(rest.data(), rest.size(), ZubEnc::utf8);
        ZubJavaScript::SParseError error;
        if (!ZubJavaScript::compile_text(&env.language_features, source, *script, error, nullptr,
                                         true))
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
    const SZubInterpretResult result = ZubInterpreter::run_text(
        nullptr, script.pointer(), env.scope_chain, env, env.global_object, nullptr, false);
    vindle_fuzz::check(result.status == 0 || result.status >= 1000,
                       "a run ends with a warning status", result.status);
    vindle_fuzz::check(env.stack.get_state_count() == 0 && env.stack.get_count() == 0 &&
                           env.stack.get_handler_count() == 0 && env.stack.get_block_count() == 0,
                       "a run leaves states, values, handlers or blocks behind");
    env.stack.clear_pending_exception();
    env.ui_provider = nullptr;
    return 0;
}
