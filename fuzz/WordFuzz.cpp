// The Word binary document parser over arbitrary bytes: load, then walk every subdocument
// with a handler that only looks at what it gets, and again with the Word extractor's
// handler writing into memory. Nothing may crash, hang or allocate by the file's say-so; a
// run's text is never longer than its CP range allows.
//
// Input: the file's bytes (a compound document).
#include "extractor/MSOfficeDocExtractor.h"
#include "extractor/ZubMSWordParser.h"

#include "fuzz/FuzzSupport.h"

namespace
{
struct DiscardingHandler : Zub::MSWord::ContentHandler
{
    std::uint64_t bytes = 0;
    void characters(const ZubDescStr& text) override { bytes += text.get_byte_length(); }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vindle_fuzz::InputScope scope;
    ZubByteStream input;
    input.attach_memory(data, size);
    Zub::MSWord::Parser parser;
    if (parser.load(input).is_failure())
        return 0;
    DiscardingHandler handler;
    parser.parse(handler, Zub::MSWord::ESubDocumentAll);
    // Every run's text comes out of the WordDocument stream, at most two bytes per CP.
    vindle_fuzz::check(handler.bytes <= 2 * std::uint64_t(parser.get_text_length()) + 4,
                       "more text than the CP range holds");

    ZubByteStream output;
    ZubByteStreamIter output_iter = output.begin_write();
    ZubTextStreamIter writer(&output_iter, ZubEnc::utf8, true);
    MSOfficeDocExtractor::WordContentHandler text_handler(writer);
    parser.parse(text_handler, Zub::MSWord::ESubDocumentAll);
    return 0;
}
