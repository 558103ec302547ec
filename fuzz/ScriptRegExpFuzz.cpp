// Patterns, flags, replacement texts and subject texts from outside: the RegExp constructor,
// exec and execBackward, the String methods match, replace, search and split, RegExp.format
// and the replacement expansion itself must end with a value or a script exception, never
// a crash or a hang (the engine's complexity limit raises an error).
//
// Input: byte 0 selects the flags (bits 0 to 2: g, i, m) and bit 3 a replacer function;
// then pattern, replacement and subject separated by NUL bytes (any bytes: invalid UTF-8
// included).
#include "Zub/zublib/script/SZubJavaScriptEnvironment.h"
#include "Zub/zublib/script/ZubInterpretObject.h"
#include "Zub/zublib/script/ZubInterpretStack.h"
#include "Zub/zublib/script/ZubInterpreter.h"
#include "Zub/zublib/script/ZubInterpreterModule.h"
#include "Zub/zublib/script/ZubJavaScriptReplacement.h"
#include "fuzz/FuzzSupport.h"

#include <memory>
#include <string>

namespace
{
ZubDescStr bytes_text(std::string_view bytes)
{
    return ZubDescStr(bytes.data(), bytes.size(), ZubEnc::utf8);
}

class Budget : public IZubScriptUserInterface
{
public:
    bool yield() override { return ++m_count < 20000; }

private:
    int m_count = 0;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vindle_fuzz::InputScope scope;
    vindle_fuzz::Input input(data, size);
    const uint8_t mode = input.byte();
    const std::string_view pattern = input.take_until('\0');
    const std::string_view replacement = input.take_until('\0');
    const std::string_view subject = input.rest();

    // The expansion alone, with the subject's pieces as substrings.
    const ZubDescStr substrings[] = {bytes_text(subject.substr(0, 3)), bytes_text(pattern),
                                     bytes_text(subject), bytes_text(replacement)};
    (void)ZubJavaScript::expand_replacement(bytes_text(replacement), substrings, 4);

    auto pair = std::make_unique<SZubThreadScripting>();
    SZubJavaScriptEnvironment& env = pair->environment;
    env.install_builtins();
    Budget budget;
    env.ui_provider = &SZubJavaScriptEnvironment::get_ui_from_data;
    env.ui_data = &budget;

    std::string flags;
    if (mode & 1)
        flags += 'g';
    if (mode & 2)
        flags += 'i';
    if (mode & 4)
        flags += 'm';
    // The texts reach the script as values of global variables, never as source.
    ZubInterpretObject* global = dynamic_cast<ZubInterpretObject*>(env.get_global_object());
    if (global == nullptr)
        return 0;
    const auto define = [&](const char* name, const ZubDescStr& value)
    {
        SZubSOI id;
        id.assign_name(ZubDescStr(name, ZUB_STR_END, ZubEnc::us_ascii));
        ZubVariant text;
        text.set_string(value);
        ZubInterpretObject::define(global, id, text, false, false, false);
    };
    define("P", bytes_text(pattern));
    define("F", ZubDescStr(flags.c_str(), ZUB_STR_END, ZubEnc::us_ascii));
    define("R", bytes_text(replacement));
    define("S", bytes_text(subject));
    const char* source =
        (mode & 8) ? "var r = new RegExp(P, F); var f = function (m) { return R + "
                     "arguments.length + m; }; S.replace(r, f); S.replace(P, f);"
                   : "var r = new RegExp(P, F); var m = r.exec(S); if (m) RegExp.format(m, R); "
                     "r.lastIndex = Infinity; r.execBackward(S); S.replace(r, R); S.replace(P, "
                     "R); S.match(r); S.search(r); S.split(r, 50); S.split(P, 50); r.test(S);";
    const ZubDescStr text(source, ZUB_STR_END, ZubEnc::us_ascii);
    const SZubInterpretResult result = env.evaluate_text(nullptr, text, env.scope_chain,
                                                         env.global_object, nullptr, false, nullptr);
    (void)result;
    env.stack.clear_pending_exception();
    return 0;
}
