// The script parser over arbitrary text: it must answer without crashing or hanging, fail
// only with a parse error code and a 1-based line, and whatever it compiles must save, pass
// the compiled-script loader's verifier and load back to the same code, strings, functions
// and declarations.
//
// Input: byte 0 picks the feature flags (low two bits) and whether the text is compiled as
// a function body (bit 2); the rest is the UTF-8 source.
#include "Zub/zublib/script/ZubInterpretText.h"
#include "Zub/zublib/script/ZubScriptParser.h"
#include "fuzz/FuzzSupport.h"

#include <cstring>

namespace
{
using Text = ZubInterpretText;

bool same_function(const Text::SFunctionDesc& a, const Text::SFunctionDesc& b)
{
    return a.start == b.start && a.end == b.end && a.parameter_count == b.parameter_count &&
           a.first_declaration == b.first_declaration && a.last_declaration == b.last_declaration;
}

// Two texts with the same characters (compared in UTF-8).
bool same_text(const ZubDescStr& a, const ZubDescStr& b)
{
    ZubDescStr x = a;
    ZubDescStr y = b;
    if (x.convert_to(ZubEnc::utf8, false) >= 1000 || y.convert_to(ZubEnc::utf8, false) >= 1000)
        return false;
    return x.get_byte_length() == y.get_byte_length() &&
           (x.is_empty() || std::memcmp(x.get_data(), y.get_data(), x.get_byte_length()) == 0);
}

bool same_script(const Text& a, const Text& b)
{
    if (a.get_code_count() != b.get_code_count() ||
        a.get_string_count() != b.get_string_count() ||
        a.get_function_count() != b.get_function_count() ||
        a.get_declaration_count() != b.get_declaration_count() ||
        !same_function(a.get_top_level(), b.get_top_level()))
        return false;
    for (std::uint32_t i = 0; i < a.get_code_count(); ++i)
        if (a.get_code(i) != b.get_code(i))
            return false;
    for (std::uint32_t i = 0; i < a.get_string_count(); ++i)
        if (!same_text(a.get_string(i), b.get_string(i)))
            return false;
    for (std::uint32_t i = 0; i < a.get_function_count(); ++i)
        if (!same_function(a.get_function(i), b.get_function(i)))
            return false;
    for (std::uint32_t i = 0; i < a.get_declaration_count(); ++i)
    {
        const Text::SDeclaration& x = a.get_declaration(i);
        const Text::SDeclaration& y = b.get_declaration(i);
        if (x.kind != y.kind || x.name != y.name || x.function != y.function || x.next != y.next)
            return false;
    }
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vindle_fuzz::InputScope scope;
    vindle_fuzz::Input input(data, size);
    const uint8_t mode = input.byte();
    const std::uint32_t features = 0xFFFFFFFCu | (mode & 3u);
    const std::string_view rest = input.take(size);
    const ZubDescStr source(rest.data(), rest.size(), ZubEnc::utf8);
    const ZubDescStr name("main", 4, ZubEnc::utf8);

    ZubInterpretText script;
    ZubJavaScript::SParseError error;
    const bool compiled = ZubJavaScript::compile_text(&features, source, script, error,
                                                      (mode & 4) != 0 ? &name : nullptr, true);
    if (!compiled)
    {
        vindle_fuzz::check((error.code >= 2018 && error.code <= 2035) || error.code == 1024 ||
                               error.code == 1091,
                           "a failure outside the parse error codes", error.code);
        vindle_fuzz::check(error.code == 2035 || error.line >= 1, "an error without a line");
        return 0;
    }
    vindle_fuzz::check(!script.has_error() && script.get_label_count() == 0,
                       "a compiled script keeps labels or its error flag");
    ZubByteStream stream;
    ZubByteStreamIter out = stream.begin_write();
    vindle_fuzz::check(script.save(out, ZubEnc::utf8) == 0, "a compiled script does not save");
    ZubInterpretText loaded;
    ZubByteStreamConstIter in = stream.begin_read();
    const int loaded_result = loaded.load(in);
    vindle_fuzz::check(loaded_result == 0, "a compiled script fails the loader's checks",
                       loaded_result);
    vindle_fuzz::check(same_script(script, loaded), "a compiled script loads back differently");
    return 0;
}
