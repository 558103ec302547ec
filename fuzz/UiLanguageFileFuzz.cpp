// The language file's reader over arbitrary text: it never throws, and a success gives a
// non-empty code while a failure leaves both outputs as they were.
#include "fuzz/FuzzSupport.h"
#include "pallwick/vindle/src/app/ZPVindleApp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vindle_fuzz::Input input(data, size);
    const std::string_view text = input.rest();
    const ZubDescStr marker = vindle_fuzz::text_of("unchanged", ZubEnc::utf8);
    ZubDescStr code = marker;
    ZubDescStr label = marker;
    const ZubError read =
        fnParseUiLanguageText(vindle_fuzz::text_of(text, ZubEnc::utf8), code, label);
    if (read.code() == 0)
        vindle_fuzz::check(!code.is_empty(), "a language read has a code");
    else
        vindle_fuzz::check(read.code() >= 1000 && code == marker && label == marker,
                           "a failed read changes nothing");
    return 0;
}
