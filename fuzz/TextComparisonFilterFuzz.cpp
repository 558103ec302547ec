// The text comparison filter over arbitrary bytes: amending the whole string and filtering
// it packet by packet (through filter_whole_text and through packets of a chosen size)
// must read the same for valid text without no-break spaces (the one character whose class
// differs between the two ways); packets must report contiguous input ranges.
//
// Input: byte 0 holds the six switches, byte 1 picks the encoding (UTF-8, UTF-16LE,
// Windows-1252), byte 2 the packet size in code units (1 + value % 16); the rest is the text,
// cut to whole code units.
#include "Zub/zublib/core/ZubAmendedStr.h"
#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/diff/ZubTextComparisonFilter.h"
#include "Zub/zublib/diff/ZubTextFilterWholeText.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vindle_fuzz::InputScope scope;
    vindle_fuzz::Input input(data, size);
    const std::uint8_t bits = input.byte();
    ZubLCSTextInput::SOptions options;
    options.match_whitespaces_at_start = bits & 1;
    options.match_whitespaces_in_middle = bits & 2;
    options.match_whitespaces_at_end = bits & 4;
    options.blank_lines_as_empty_lines = bits & 8;
    options.match_case = bits & 16;
    options.match_line_endings = bits & 32;
    static const EEncoding encodings[] = {ZubEnc::utf8, ZubEnc::utf16_le, 1252};
    const EEncoding encoding = encodings[input.pick(3)];
    const std::uint64_t packet_size = 1 + input.pick(16);
    const std::string_view rest = input.rest();
    const std::uint32_t unit = encoding == ZubEnc::utf16_le ? 2 : 1;
    const ZubDescStr text(reinterpret_cast<const std::uint8_t*>(rest.data()),
                          rest.size() / unit * unit, encoding);

    ZubTextComparisonFilter filter(options);
    ZubAmendedStr amended(text);
    ZubSmartPtr<ZubTextFilter::SAmendingState> state;
    vindle_fuzz::check(filter.filter(amended, state) == 0, "amending answers 0");
    // Invalid characters cannot be written back: such a text is only run, not compared.
    ZubDescStr read;
    bool written = true;
    try
    {
        read = amended.materialise();
    }
    catch (const ZubError&)
    {
        written = false;
    }
    const ZubDescStr whole = ZubTextFilter::filter_whole_text(filter, text);

    // Packets of the chosen size.
    filter.reset_filtering_state(0);
    ZubDescStr joined(encoding);
    std::uint64_t covered = 0;
    const std::uint64_t length = text.is_empty() ? 0 : text.get_length();
    for (std::uint64_t at = 0;;)
    {
        ZubDescStr packet;
        if (at < length)
            packet.assign_mid(text, at, packet_size);
        at += packet_size;
        if (at >= length)
            filter.set_end_of_file();
        for (;;)
        {
            ZubDescStr output;
            std::uint64_t start = 0, end = 0;
            const int code =
                filter.get_next_packet(output, packet, &start, &end, nullptr, nullptr, nullptr);
            if (code != 0)
            {
                vindle_fuzz::check(code == 1 || code == 1039, "packets end with 1 or 1039");
                break;
            }
            vindle_fuzz::check(start == covered && end >= start && end <= length,
                               "packets are contiguous inside the input");
            covered = end;
            joined += output;
        }
        if (at >= length)
            break;
    }

    // The two ways agree on valid text without no-break spaces.
    bool comparable = written && text.check_encoding();
    const std::uint32_t text_bytes = static_cast<std::uint32_t>(text.get_byte_length());
    if (comparable && text_bytes != 0)
        for (ZubDescStr::Iterator it(text); comparable && it.get_byte_position() < text_bytes; ++it)
            comparable = *it != 0xA0;
    if (comparable)
    {
        vindle_fuzz::check(whole == read, "filter_whole_text reads as the amended string");
        vindle_fuzz::check(joined == read, "packets read as the amended string");
    }
    return 0;
}
