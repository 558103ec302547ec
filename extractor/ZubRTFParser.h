// Zub::RTF::SAR: the RTF reader: a tokenizer over a text enumerator that keeps the state RTF
// scopes by group (skipped, first control word, fallback count, code page), learns the
// fonts' code pages from the font table, decodes escaped bytes, Unicode characters and the
// special-character words, skips the destinations without document text, and reports
// groups, control words and text to a content handler. It never fails on its input.
//
// Units: the input is read one character at a time in the enumerator's encoding (the RTF
// extractor reads bytes as US-ASCII); texts handed to the handler keep their encoding tag:
// US-ASCII (20127) for plain runs, UTF-8 (65001) for produced characters, the group's code
// page for escaped bytes.
//
// Ownership and threads: as the SAX reader (ZubSAX.h).
#pragma once

#include "Zub/zublib/core/CombStorage.h"
#include "extractor/ZubSAX.h"

#include <cstdint>
#include <unordered_map>

namespace Zub::RTF::SAR
{

// Receives the parser's events; every operation of the base does nothing, except that
// `firstControlWord` passes a read group's first word on to `controlWord`.
class ContentHandler : public ZubRefCounted
{
public:
    virtual void setDocumentLocator(Zub::SAX::Locator& locator) { (void)locator; }
    virtual void startDocument() {}
    virtual void endDocument() {}
    virtual void startGroup() {}
    virtual void endGroup() {}
    // The first control word of a group; `read_group` comes in with the parser's proposal
    // (false for destinations without text and groups marked "*") and goes out with the
    // handler's decision.
    virtual void firstControlWord(const ZubDescStr& name, bool no_parameter,
                                  std::int32_t parameter, bool& read_group)
    {
        if (read_group)
            controlWord(name, no_parameter, parameter);
    }
    virtual void controlWord(const ZubDescStr& name, bool no_parameter, std::int32_t parameter)
    {
        (void)name;
        (void)no_parameter;
        (void)parameter;
    }
    virtual void characters(const ZubDescStr& text) { (void)text; }
    virtual void binary(const ZubDescStr& data) { (void)data; }
};

class RTFParser : public Zub::SAX::Locator
{
public:
    // One keyword of the table.
    struct SYM
    {
        enum EKind : std::uint8_t
        {
            character = 0,   // value: the code point emitted
            unicode = 1,     // "u"
            destination = 2, // value 1: skipped, 2: read
            control = 3,     // a plain control word
            special = 4,     // value 0 "bin", 1 "'", 2 "*"
            code_page = 5    // value: the code page
        };
        const char* keyword;
        std::uint32_t length;
        EKind kind;
        std::int32_t value;
    };

    // State of one open group.
    struct SProps
    {
        bool has_control_word = false;
        bool skip_group = false;
        std::int32_t unicode_skip_count = 1;
        std::int32_t pending_skip = 0;
        std::int32_t code_page = 1252;
    };

    // Letters of a control word and digits of a parameter kept; more are read and dropped.
    static constexpr std::uint32_t max_keyword = 65;
    static constexpr std::uint32_t max_parameter = 12;

    RTFParser();

    void setContentHandler(const ZubSmartPtr<ContentHandler>& handler) { m_content = handler; }
    void setErrorHandler(const ZubSmartPtr<Zub::SAX::ErrorHandler>& handler) { m_errors = handler; }

    // Reads the source's enumerator from position 0 to its end. ZubError thrown by the
    // handler (its writer) or the enumerator passes through.
    void parse(const ZubSmartPtr<Zub::SAX::InputSource>& source);

    std::uint64_t getStreamPosition() override { return 0; }

    // The row of `keyword` (its first `length` bytes), null when the table lacks it.
    static const SYM* find_keyword(const char* keyword, std::uint32_t length);

private:
    // Handles one character of the current block at `m_position`; false when the character
    // must be read again (a word ended by it).
    bool step(std::uint32_t c, std::uint64_t width);
    void dispatch();
    void control_word(const ZubDescStr& name, const SYM* sym, bool no_parameter,
                      std::int32_t parameter);
    void track_font(const ZubDescStr& name, bool first, bool no_parameter, std::int32_t parameter);
    void escaped_byte(std::uint8_t byte);
    // The run [m_run_start, end) of the block, after the gathered bytes; at a group edge the
    // gathered bytes are passed on even without a run.
    void pass_run(std::uint64_t end, bool group_edge = false);
    void pass_pending_bytes();
    void emit(const ZubDescStr& text);
    void emit_code_point(std::uint32_t code_point);
    SProps& top() { return m_groups[m_groups.nb_elem() - 1]; }

    ZubSmartPtr<ContentHandler> m_content;
    ZubSmartPtr<Zub::SAX::ErrorHandler> m_errors;
    ZubDescStr m_scratch;

    // Per parse.
    ZubDescStr m_block;
    std::uint64_t m_position = 0;  // units into m_block
    std::uint64_t m_run_start = 0; // units into m_block
    std::int64_t m_binary_count = 0;
    std::int32_t m_hex_digits = 0;
    bool m_star = false;
    char m_keyword[max_keyword];
    std::uint32_t m_keyword_length = 0;
    char m_parameter_text[max_parameter];
    std::uint32_t m_parameter_length = 0;
    std::int32_t m_parameter = 0;
    ZubDescStr m_pending_bytes;
    CombStorage<SProps> m_groups;
    std::unordered_map<std::int32_t, std::int32_t> m_fonts; // font number → code page
    std::int64_t m_font_table_level = -1;
    std::int32_t m_current_font = 0;
    std::uint32_t m_scan_state = 0;
};

} // namespace Zub::RTF::SAR
