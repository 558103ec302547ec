// The XML breaker (ZubTextBreaking::XmlAlgorithm) and the XML pretty-printing filter
// (ZubXmlPrettyPrintTextFilter), whole and in chunks.
// Input: byte 0 = encoding (index into aligned_encodings); byte 1 = chunk size (1..64 bytes,
// rounded up to whole code units); byte 2 = filter flags: bit 0 pretty print (else
// compact), bit 1 honour the tag list, bit 2 do not indent; byte 3 = length of the tag list;
// the tag list (UTF-8); the rest = the XML text (cut to whole code units).
// Checks: the breaker's items cover the text contiguously with types 0..3 and are the same
// whole and in chunks; the filter gives the same packets (texts, identical flags)
// and the same answer whole and in chunks, its packets join to build_output, it changes
// nothing but white space, and its edition operations applied to the input give its output.
#include "fuzz/FuzzSupport.h"

#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/diff/ZubTextBreakingXmlAlgorithm.h"
#include "Zub/zublib/text/ZubXmlPrettyPrintTextFilter.h"

#include <algorithm>
#include <string>
#include <vector>

namespace
{
using vindle_fuzz::bytes_of;
using vindle_fuzz::check;
using vindle_fuzz::SItem;

struct SFilterOptions
{
    bool pretty = false;
    bool honour = false;
    bool no_indent = false;
    ZubDescStr tags;
};

struct SFiltered
{
    int code = 0;
    std::vector<std::string> packets;
    std::string joined;
    std::string built;
    bool operator==(const SFiltered& other) const
    {
        return code == other.code && packets == other.packets;
    }
};

SFiltered filter_pieces(const std::vector<ZubDescStr>& pieces, const SFilterOptions& o)
{
    ZubXmlPrettyPrintTextFilter filter(o.pretty, o.honour, o.no_indent, o.tags, nullptr);
    SFiltered out;
    ZubDescStr piece;
    for (const ZubDescStr& chunk : pieces)
    {
        ZubDescStr input = chunk;
        const int code = filter.get_next_packet(piece, input, nullptr, nullptr, nullptr, nullptr, nullptr);
        check(code == 1039, "the filter waits for the end of the input", code);
    }
    filter.set_end_of_file();
    ZubDescStr input;
    for (size_t guard = 0;; ++guard)
    {
        // Without the positions, so that every packet carries its text.
        bool identical = false;
        out.code = filter.get_next_packet(piece, input, nullptr, nullptr, nullptr, &identical, nullptr);
        if (out.code != 0)
            break;
        check(guard <= 8 * 4096 + 8, "the filter's packets end");
        out.packets.push_back((identical ? "=" : "~") + bytes_of(piece));
        out.joined += bytes_of(piece);
    }
    check(out.code == 1 || out.code >= 1000, "the filter ends with 1 or a failure", out.code);
    if (out.code == 1)
        out.built = bytes_of(filter.build_output(!o.no_indent));
    return out;
}

// The input with the filter's edition operations applied, in bytes.
std::string edited(const ZubDescStr& xml, const SFilterOptions& o, int& code)
{
    ZubXmlPrettyPrintTextFilter filter(o.pretty, o.honour, o.no_indent, o.tags, nullptr);
    const uint64_t unit = xml.get_unit_size();
    std::string text = bytes_of(xml);
    ZubDescStr input = xml;
    uint64_t start = 0, end = 0;
    int64_t difference = 0;
    ZubDescStr replacement;
    code = filter.get_next_edition_operation(start, end, replacement, input, difference);
    check(code == 1039, "the filter waits for the end of the input", code);
    filter.set_end_of_file();
    while ((code = filter.get_next_edition_operation(start, end, replacement, input, difference)) == 0)
    {
        const int64_t at = int64_t(start) - difference;
        check(at >= 0 && end >= start && uint64_t(at) * unit + (end - start) * unit <= text.size(),
              "an edition operation lies inside the text");
        text.replace(uint64_t(at) * unit, (end - start) * unit, bytes_of(replacement));
    }
    return text;
}

std::vector<uint32_t> without_white_space(std::string_view bytes, EEncoding encoding)
{
    std::vector<uint32_t> units = vindle_fuzz::units_of(bytes, encoding);
    units.erase(std::remove_if(units.begin(), units.end(),
                               [](uint32_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }),
                units.end());
    return units;
}

void check_items(const std::vector<SItem>& items, uint64_t length)
{
    uint64_t at = 0;
    for (const SItem& item : items)
    {
        check(item.start == at && item.end >= item.start, "XML items are contiguous");
        check(item.type <= 3, "XML items have types 0..3");
        at = item.end;
    }
    check(at == length, "XML items cover the text");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vindle_fuzz::InputScope scope;
    vindle_fuzz::Input input(data, size);
    const EEncoding encoding = vindle_fuzz::pick_encoding(input, vindle_fuzz::aligned_encodings);
    const size_t chunk_size = 1 + input.pick(64);
    const uint8_t flags = input.byte();
    SFilterOptions options;
    options.pretty = flags & 1;
    options.honour = flags & 2;
    options.no_indent = flags & 4;
    options.tags = vindle_fuzz::text_of(input.take(input.byte()), ZubEnc::utf8);
    const std::string_view bytes = vindle_fuzz::whole_units(input.rest(), encoding);
    const ZubDescStr text = vindle_fuzz::text_of(bytes, encoding);
    const std::vector<ZubDescStr> pieces = vindle_fuzz::chunk_strings(bytes, chunk_size, encoding);

    try
    {
        ZubSmartPtr<ZubTextBreaking::Algorithm> breaker(new ZubTextBreaking::XmlAlgorithm());
        int code = 0;
        const std::vector<SItem> whole = vindle_fuzz::break_into_items(*breaker, {text}, 0, code);
        check(code == 0, "the XML breaker does not fail", code);
        check_items(whole, text.get_length());
        check(vindle_fuzz::break_into_items(*breaker, pieces, 0, code) == whole && code == 0,
              "the XML breaker gives the same items whole and in chunks", code);

        const SFiltered filtered = filter_pieces({text}, options);
        check(filter_pieces(pieces, options) == filtered, "the filter gives the same packets whole and in chunks");
        if (filtered.code != 1)
            return 0;
        check(filtered.joined == filtered.built, "the packets join to the built output");
        check(without_white_space(filtered.built, encoding) == without_white_space(bytes, encoding),
              "the filter changes nothing but white space");
        int edit_code = 0;
        const std::string applied = edited(text, options, edit_code);
        check(edit_code == 1, "the edition operations end with 1", edit_code);
        check(applied == filtered.built, "the edition operations turn the input into the output");
    }
    catch (const ZubError& error)
    {
        check(false, "the XML breaker and filter throw nothing here", error.code());
    }
    return 0;
}
