// The XML model over arbitrary bytes: parses them (the text sits in a heap block of exactly
// its size plus the terminating zero, so any read past the text is caught), prints the tree
// in both layouts, takes its text, rereads what was printed, and checks that decoding
// undoes encoding for the input taken as a text.
//
// Input: byte 0 holds the modes (bit 0 keep closed tags recorded, bit 1 trim, bit 2 the
// escape character "\"); the rest is the text, cut at its first zero byte as the parser
// receives it.
#include "Zub/zublib/xml/XMLite.h"
#include "Zub/zublib/xml/XMLiteParsingDump.h"
#include "fuzz/FuzzSupport.h"

#include <cstring>
#include <memory>
#include <string>

namespace
{
// Parses `text` (zero-terminated) into a fresh document with the given modes.
std::unique_ptr<XMLite::XNode> parse(const char* text, bool keep_closed, bool trim, bool escape)
{
    auto document = std::make_unique<XMLite::XNode>();
    XMLite::PositioningDump observer(true, true, keep_closed);
    XMLite::SParseSettings settings;
    settings.entities = &XMLite::default_entities();
    settings.text_start = text;
    settings.observer = &observer;
    settings.trim = trim;
    settings.escape = escape ? '\\' : 0;
    document->load_content(text, settings);
    vindle_fuzz::check(!settings.error_occurred || settings.error_position != nullptr,
                       "a fault records its position");
    return document;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vindle_fuzz::InputScope scope;
    vindle_fuzz::Input input(data, size);
    const uint8_t modes = input.byte();
    const std::string_view rest = input.rest();
    const std::string_view body = rest.substr(0, rest.find('\0'));

    std::unique_ptr<char[]> text(new char[body.size() + 1]);
    std::memcpy(text.get(), body.data(), body.size());
    text[body.size()] = '\0';

    auto document = parse(text.get(), modes & 1, modes & 2, modes & 4);
    XMLite::SPrintSettings print = XMLite::default_print_settings();
    const ZubDescStr pretty = document->get_xml(print);
    vindle_fuzz::check(print.depth == 0, "printing restores the depth");
    print.line_breaks = false;
    ZubDescStr compact = document->get_xml(print);
    (void)document->get_text(print);
    (void)pretty;

    const char* printed = compact.c_str();
    if (printed)
        parse(printed, false, false, false);

    const ZubDescStr as_text = XMLite::utf8_bytes(body.data(), body.size());
    const ZubDescStr encoded = XMLite::entity_to_ref(&XMLite::default_entities(), as_text);
    const ZubDescStr decoded = XMLite::ref_to_entity(&XMLite::default_entities(), encoded);
    vindle_fuzz::check(XMLite::same_bytes(decoded, as_text), "decoding undoes encoding");
    (void)XMLite::ref_to_entity(text.get());
    return 0;
}
