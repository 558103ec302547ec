// Helpers of the XML model's tests: parsing a literal into a document node, and reading
// names and texts back as std::string.
#pragma once

#include "Zub/zublib/xml/XMLite.h"
#include "Zub/zublib/xml/XMLiteParsingDump.h"

#include <memory>
#include <string>

namespace vindle_test
{
inline std::string str(const ZubDescStr& text)
{
    return std::string(reinterpret_cast<const char*>(text.get_data()), text.get_byte_length());
}

inline ZubDescStr u8(const std::string& text)
{
    return XMLite::utf8_bytes(text.data(), text.size());
}

// A parse of `text` into a fresh document node with the serializer's settings (no trim,
// references decoded, default entities, text start set).
struct SParsed
{
    std::unique_ptr<XMLite::XNode> document = std::make_unique<XMLite::XNode>();
    XMLite::SParseSettings settings;
    std::string text;
    const char* result = nullptr;
};

inline std::unique_ptr<SParsed> parse(const std::string& text,
                                      XMLite::ParsingDump* observer = nullptr)
{
    auto parsed = std::make_unique<SParsed>();
    parsed->text = text;
    parsed->settings.entities = &XMLite::default_entities();
    parsed->settings.text_start = parsed->text.c_str();
    parsed->settings.observer = observer;
    parsed->result = parsed->document->load_content(parsed->text.c_str(), parsed->settings);
    return parsed;
}

// The compact print (line breaks off) of a node.
inline std::string compact(const XMLite::XNode& node, bool children_only = false)
{
    XMLite::SPrintSettings settings = XMLite::default_print_settings();
    settings.line_breaks = false;
    return str(node.get_xml(settings, children_only));
}
} // namespace vindle_test
