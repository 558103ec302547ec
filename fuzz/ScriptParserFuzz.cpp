// The script parser over arbitrary text: it must answer without crashing or hanging, fail
// only with a parse error code and a 1-based line, and whatever it compiles must save and
// pass the compiled-script loader's verifier.
//
// Input: byte 0 picks the feature flags (low two bits) and whether the text is compiled as
// a function body (bit 2); the rest is the UTF-8 source.
#include "Zub/zublib/script/ZubInterpretText.h"
#include "Zub/zublib/script/ZubScriptParser.h"
#include "fuzz/FuzzSupport.h"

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
    return 0;
}
