// The choice of an extractor from outside names: arbitrary bytes as input path and
// treat-as name go through the decoration stripping, the lower-cased extension and the
// not-recognized message, and the NUL-dropping byte filter gets the rest as text.
//
// Input: byte 0 bit 0 says whether a treat-as name is given; then the input path up to a
// NUL byte, the treat-as name up to the next NUL; the rest is written through the filter
// in pieces of 1 + byte 1 % 64 bytes.
#include "Zub/zublib/core/ZubDescriptiveError.h"
#include "extractor/ExtractorRegistry.h"
#include "extractor/ZubIOByteFilter.h"

#include "fuzz/FuzzSupport.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vindle_fuzz::InputScope scope;
    vindle_fuzz::Input input(data, size);
    const bool with_treat_as = input.flag();
    const size_t piece = 1 + input.pick(64);
    const std::string_view path = input.take_until('\0');
    const std::string_view treat_as = input.take_until('\0');

    SExtractionRequest request;
    request.input = ZubDescStr(path.data(), path.size(), ZubEnc::utf8);
    if (with_treat_as)
        request.treat_as = ZubDescStr(treat_as.data(), treat_as.size(), ZubEnc::utf8);
    const CZUBFileName name = fnExtractionChoiceName(request);
    const ZubDescStr extension = Extractor::get_lower_extension(name);
    vindle_fuzz::check(extension.get_byte_length() <= name.get_byte_length() * 4,
                       "extension longer than the name allows");
    Extractor::has_extension(name, {"zip", "rtf", "odt", "sxw", "docx", "doc"});

    CZUBList<Extractor*> none;
    const ZubDescriptiveError error(fnDispatchExtraction(none, request));
    vindle_fuzz::check(error.code() == 1091, "no extractor must give 1091");
    error.get_full_text();

    const Zub::IOByteFilter::SRule drop_nul[] = {{0x00, 1, 0x00}};
    ZubByteStream target;
    ZubByteStreamIter at(&target);
    Zub::IOByteFilter filter(&at, drop_nul, 1);
    const std::string_view text = input.rest();
    size_t nul_count = 0;
    for (std::string_view chunk : vindle_fuzz::chunks(text, piece))
    {
        filter.Write(chunk.data(), chunk.size());
        for (char c : chunk)
            nul_count += c == '\0';
    }
    vindle_fuzz::check(at.get_position() == text.size() - nul_count, "filter kept a NUL or lost a byte");
    return 0;
}
