/*
 * Loads a Word document and lets the parser drive a handler that turns its callbacks into text on
 * the shared output. The font callback records which font indexes are Symbol or Wingdings,
 * characters_properties keeps the properties of the current run, and characters uses both to
 * convert that run. Fonts and properties therefore have to arrive before the text they apply to.
 * The field-code flag outlives a single call, because the marks of a field and the code between
 * them can come in different runs.
 */
#include "extractor/MSOfficeDocExtractor.h"

#include "extractor/ExtractorOutputFile.h"
#include "extractor/ExtractorRegistry.h"
#include "extractor/ZubMSWordParser.h"

#include <cstring>
#include <wx/log.h>
#include <wx/msgout.h>

wxIMPLEMENT_DYNAMIC_CLASS(MSOfficeDocExtractor, Extractor);
// Uses the class info that the line above defines. The rank is the highest in EExtractorRank, so
// this extractor is asked after those with the other ranks.
NQ_REGISTER_EXTRACTOR(MSOfficeDocExtractor, EExtractorRankWord);

namespace
{
// Unicode of the Symbol font's characters 0x20..0xFF (0: none; 0x20 and 0x21 unchanged).
constexpr std::uint16_t k_symbol[224] = {
    0x0020, 0x0021, 0x2200, 0x0023, 0x2203, 0x0025, 0x0026, 0x2217, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x2245, 0x0391, 0x0392, 0x03A7, 0x0394, 0x0395, 0x03A6, 0x0393, 0x0397, 0x0399, 0x03D1, 0x039A, 0x039B, 0x039C, 0x039D, 0x039F,
    0x03A0, 0x0398, 0x03A1, 0x03A3, 0x03A4, 0x03A5, 0x03C2, 0x03A9, 0x039E, 0x03A8, 0x0396, 0x005B, 0x2234, 0x005D, 0x22A5, 0x005F,
    0x00AF, 0x03B1, 0x03B2, 0x03C7, 0x03B4, 0x03B5, 0x03C6, 0x03B3, 0x03B7, 0x03B9, 0x03D5, 0x03BA, 0x03BB, 0x03BC, 0x03BD, 0x03BF,
    0x03C0, 0x03B8, 0x03C1, 0x03C3, 0x03C4, 0x03C5, 0x03D6, 0x03C9, 0x03BE, 0x03C8, 0x03B6, 0x007B, 0x007C, 0x007D, 0x007E, 0x0000,
    0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,
    0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,
    // 0xA5, 0xA6 and 0xAA: infinity, florin and spade (not a second proportional-to,
    // integral and diamond).
    0x0000, 0x03D2, 0x00B4, 0x2264, 0x2044, 0x221E, 0x0192, 0x2663, 0x2666, 0x2665, 0x2660, 0x2194, 0x2190, 0x2191, 0x2192, 0x2193,
    0x00B0, 0x00B1, 0x2033, 0x2265, 0x00D7, 0x221D, 0x2202, 0x2219, 0x00F7, 0x2260, 0x2261, 0x2248, 0x2026, 0x23D0, 0x23AF, 0x21B5,
    0x2135, 0x2111, 0x211C, 0x2118, 0x2297, 0x2295, 0x2205, 0x2229, 0x222A, 0x2283, 0x2287, 0x2284, 0x2282, 0x2286, 0x2208, 0x2209,
    // 0xD2: the registered sign (the font has no letter O with grave).
    0x2220, 0x2207, 0x00AE, 0x00A9, 0x2122, 0x220F, 0x221A, 0x22C5, 0x00AC, 0x2227, 0x2228, 0x21D4, 0x21D0, 0x21D1, 0x21D2, 0x21D3,
    0x25C7, 0x2329, 0x00AE, 0x00A9, 0x2122, 0x2211, 0x239B, 0x239C, 0x239D, 0x23A1, 0x23A2, 0x23A3, 0x23A7, 0x23A8, 0x23A9, 0x23AA,
    0x0000, 0x232A, 0x222B, 0x2320, 0x23AE, 0x2321, 0x239E, 0x239F, 0x23A0, 0x23A4, 0x23A5, 0x23A6, 0x23AB, 0x23AC, 0x23AD, 0x0000,
};

// Unicode of the Wingdings font's characters 0x20..0xFF (0: none).
constexpr std::uint16_t k_wingdings[224] = {
    0x0020, 0x270F, 0x2702, 0x2701, 0x0000, 0x0000, 0x0000, 0x0000, 0x260E, 0x2706, 0x2709, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,
    0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x231B, 0x2328, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x2707, 0x270D,
    0x0000, 0x270C, 0x0000, 0x0000, 0x0000, 0x261C, 0x261E, 0x261D, 0x261F, 0x0000, 0x263A, 0x0000, 0x2639, 0x0000, 0x2620, 0x2690,
    0x0000, 0x2708, 0x263C, 0x0000, 0x2744, 0x0000, 0x271E, 0x0000, 0x2720, 0x2721, 0x262A, 0x262B, 0x0950, 0x2638, 0x2648, 0x2649,
    0x264A, 0x264B, 0x264C, 0x264D, 0x264E, 0x264F, 0x2640, 0x2641, 0x2642, 0x2643, 0x0026, 0x0026, 0x25CF, 0x274D, 0x25A0, 0x25A1,
    0x0000, 0x2751, 0x2752, 0x0000, 0x2666, 0x25C6, 0x2756, 0x0000, 0x2327, 0x2353, 0x2318, 0x2740, 0x273F, 0x275D, 0x275E, 0x25AF,
    0x24EA, 0x2460, 0x2461, 0x2462, 0x2463, 0x2464, 0x2465, 0x2466, 0x2467, 0x2468, 0x2469, 0x24FF, 0x2776, 0x2777, 0x2778, 0x2779,
    0x277A, 0x277B, 0x277C, 0x277D, 0x277E, 0x277F, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x00B7, 0x2022,
    0x25AA, 0x25CB, 0x0000, 0x0000, 0x25C9, 0x25CE, 0x0000, 0x25AA, 0x25FB, 0x0000, 0x2726, 0x2605, 0x2736, 0x2734, 0x2739, 0x2735,
    0x0000, 0x2316, 0x2727, 0x272A, 0x2730, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,
    0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,
    0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x232B, 0x2326, 0x0000, 0x27A2, 0x0000, 0x0000, 0x0000, 0x27B2, 0x0000, 0x0000, 0x0000,
    0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x2794, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x21E6,
    0x21E8, 0x21E7, 0x21E9, 0x2B04, 0x21F3, 0x2B00, 0x2B01, 0x2BC3, 0x2BC2, 0x25AB, 0x25AD, 0x2717, 0x2713, 0x2612, 0x2611, 0x0000,
};

// The kind of every font that is neither Symbol nor Wingdings; map_symbol returns its characters
// unchanged.
constexpr EEncoding KIND_OTHER = 0xFFFF;

// Appends c in one, two or three bytes: U+03B1 becomes CE B1 and U+2022 becomes E2 80 A2. There is
// no four-byte form, so c must not exceed 0xFFFF, and surrogates have to be filtered out by the
// caller.
void append_utf8(std::string& out, std::uint32_t c)
{
    if (c < 0x80)
        out += static_cast<char>(c);
    else if (c < 0x800)
    {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    else
    {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Symbol characters are often stored in the font's private-use page U+F020..U+F0FF.
std::uint32_t reduce(std::uint32_t c)
{
    // 0xF061 becomes 0x61, which map_symbol can look up; a value outside the page comes back as it
    // is.
    return c >= 0xF020 && c <= 0xF0FF ? c - 0xF000 : c;
}

// An exact, case-sensitive comparison. A font name that cannot be converted counts as different
// instead of ending the extraction.
bool equals(const ZubDescStr& name, const char* ascii)
{
    try
    {
        const ZubDescStr utf8 = name.converted(ZubEnc::utf8, false);
        // The lengths are compared first, so memcmp never reads past either string and "Symbol"
        // does not match a longer name that begins with it.
        return utf8.get_byte_length() == std::strlen(ascii) &&
               std::memcmp(utf8.get_data(), ascii, utf8.get_byte_length()) == 0;
    }
    catch (const ZubError&)
    {
        // The failure is swallowed here, so its description must not stay pending and be taken for
        // that of a later error.
        ZubError::clear_thread_description();
        return false;
    }
}
} // namespace

bool MSOfficeDocExtractor::accepts(const CZUBFileName& name)
{
    return has_extension(name, {"doc"});
}

std::uint32_t MSOfficeDocExtractor::map_symbol(EEncoding kind, std::uint32_t c)
{
    // Keeps the index c - 0x20 within the 224 entries of both tables.
    if (c < 0x20 || c > 0xFF)
        return c;
    // Symbol 0x61 reads entry 65, U+03B1 (alpha).
    if (kind == ZubEnc::symbol)
        return k_symbol[c - 0x20];
    // Wingdings 0xFC reads entry 220, U+2713 (check mark).
    if (kind == ZubEnc::wingdings)
        return k_wingdings[c - 0x20];
    return c;
}

ZubError MSOfficeDocExtractor::extract(const CZUBFileName& input, const CZUBFileName& destination,
                                       bool force, EExtractorFormat format)
{
    // Silences wxWidgets log messages until this method returns; failures are reported through the
    // returned ZubError.
    wxLogNull no_log;
    ZubByteStream stream;
    ZubError error = stream.open_file(input, 545);
    if (error.is_failure())
        return error;
    Zub::MSWord::Parser parser;
    if ((error = parser.load(stream)).is_failure())
        return error;
    // Only a notice: the extraction goes on in the same way.
    if (parser.is_complex())
        wxMessageOutput::Get()->Printf("this is a complex file\n");
    if (format != EExtractorFormatText)
    {
        // extract_text would answer 1091 for these formats, so the file is opened and committed
        // here with nothing written. With force, an existing regular file is thus replaced by an
        // empty one.
        ExtractorOutputFile empty;
        if ((error = empty.open(destination, force)).is_failure())
            return error;
        return empty.commit();
    }
    return extract_text(destination, force, format,
                        [&parser](ZubTextStreamIter& writer)
                        {
                            // A new handler for each parse starts with no known fonts and outside
                            // any field. Capturing the parser by reference is enough, as
                            // extract_text runs this function before it returns.
                            WordContentHandler handler(writer);
                            return parser.parse(handler, Zub::MSWord::ESubDocumentAll);
                        });
}

// ---- WordContentHandler ---------------------------------------------------------------------

void MSOfficeDocExtractor::WordContentHandler::font(std::uint32_t index, const Zub::MSWord::FFN& ffn)
{
    // Indexes may come in any order or with gaps: if index 3 comes first, the table grows to four
    // entries and 0 to 2 stay KIND_OTHER. Widening the index before adding 1 avoids a 32-bit wrap.
    if (m_font_kinds.size() <= index)
        m_font_kinds.resize(std::size_t(index) + 1, KIND_OTHER);
    m_font_kinds[index] = equals(ffn.name, "Wingdings") ? ZubEnc::wingdings
                          : equals(ffn.name, "Symbol")  ? ZubEnc::symbol
                                                        : KIND_OTHER;
}

EEncoding MSOfficeDocExtractor::WordContentHandler::kind_of(std::uint32_t font) const
{
    // A run may name a font that was never reported; it is then treated as ordinary text.
    return font < m_font_kinds.size() ? m_font_kinds[font] : KIND_OTHER;
}

std::string MSOfficeDocExtractor::WordContentHandler::to_utf8(const ZubDescStr& text,
                                                              EEncoding kind) const
{
    ZubDescStr source = text;
    // Only UTF-16 text is mapped unit by unit; text in another encoding goes straight to the
    // conversion below, even in a symbol font.
    if ((kind == ZubEnc::symbol || kind == ZubEnc::wingdings) &&
        text.get_encoding() == ZubEnc::utf16_le)
    {
        // Symbol-font text in UTF-16: its private-use characters go through the font's
        // table, the others stay as they are.
        const std::uint64_t units = text.get_byte_length() / 2;
        ZubDescStr mapped(ZubEnc::utf16_le);
        for (std::uint64_t i = 0; i < units; ++i)
        {
            const std::uint8_t* at = text.get_data() + 2 * i;
            // The low byte comes first. In a Symbol run the bytes B7 F0 form 0xF0B7, are looked up
            // as 0xB7 and become U+2219. An empty table entry yields a NUL, which the text output
            // removes.
            std::uint32_t unit = at[0] | at[1] << 8;
            if (unit >= 0xF020 && unit <= 0xF0FF)
                unit = map_symbol(kind, unit - 0xF000);
            const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(unit),
                                           static_cast<std::uint8_t>(unit >> 8)};
            if (!mapped.concatc_raw(bytes, 2, ZubEnc::utf16_le))
                throw ZubError(1024);
        }
        source = mapped;
    }
    if (source.is_empty())
        return std::string();
    const int code = source.convert_to(ZubEnc::utf8, false);
    // Codes below 1000 are not failures, so only the others are thrown, and they end the parse.
    if (code >= 1000)
        throw ZubError(code);
    return std::string(reinterpret_cast<const char*>(source.get_data()), source.get_byte_length());
}

void MSOfficeDocExtractor::WordContentHandler::write_symbol(std::string& out) const
{
    // The symbol comes from the run's properties, not from its text. 0xF061 in a Symbol font is
    // reduced to 0x61, mapped to U+03B1 and appended as CE B1.
    std::uint32_t c = m_chp.symbol_char;
    if (c == 0)
        return;
    c = reduce(c);
    // With an unreported font index the reduced character is written unmapped.
    if (m_chp.symbol_font < m_font_kinds.size())
        c = map_symbol(m_font_kinds[m_chp.symbol_font], c);
    // Nothing for an empty table entry, and no lone surrogate.
    if (c == 0 || (c >= 0xD800 && c <= 0xDFFF))
        return;
    append_utf8(out, c);
}

bool MSOfficeDocExtractor::WordContentHandler::field_mark(char byte)
{
    // The code of a field lies between its begin (0x13) and its separator (0x14); its
    // result between the separator and its end (0x15). One flag serves nested fields.
    if (byte == 0x13)
        m_in_field_code = true;
    else if (byte == 0x14 || byte == 0x15)
        m_in_field_code = false;
    else
        return false;
    return true;
}

void MSOfficeDocExtractor::WordContentHandler::characters(const ZubDescStr& text)
{
    // Text is mapped by font_other, whereas write_symbol goes by symbol_font. The conversion may
    // throw, and it runs before anything of this run is written.
    const std::string bytes = to_utf8(text, kind_of(m_chp.font_other));
    std::string out;
    if (m_chp.is_special())
    {
        // The bytes of a special run are not text: field marks switch the flag, 0x28 stands for
        // the symbol held in m_chp, and other bytes are ignored. field_mark comes first in the
        // condition so that it sees each byte, inside a field code too.
        for (const char byte : bytes)
            if (!field_mark(byte) && byte == 0x28 && !m_in_field_code)
                write_symbol(out);
    }
    else
    {
        // Each pass takes a stretch of text and the control byte that ends it. Working on bytes is
        // sound because UTF-8 uses values below 0x20 for control characters only.
        for (std::size_t i = 0; i < bytes.size();)
        {
            std::size_t end = i;
            // The cast matters: where char is signed, UTF-8 bytes from 0x80 up would be negative
            // and be taken for control bytes.
            while (end < bytes.size() && static_cast<unsigned char>(bytes[end]) >= 0x20)
                ++end;
            if (!m_in_field_code)
                out.append(bytes, i, end - i);
            // The run ended without a control byte, so there is no bytes[end] to look at.
            if (end == bytes.size())
                break;
            const char* line_feeds = "";
            switch (bytes[end])
            {
            case 0x09:
                // A tab stays a tab, as the package extractors write it.
                line_feeds = "\t";
                break;
            // The end of a table cell, a line break and the end of a paragraph each end one line.
            case 0x07:
            case 0x0B:
            case 0x0D:
                line_feeds = "\n";
                break;
            // A page break leaves two blank lines after the text before it.
            case 0x0C:
                line_feeds = "\n\n\n";
                break;
            // A column break leaves one blank line.
            case 0x0E:
                line_feeds = "\n\n";
                break;
            default:
                // Field marks can turn up in ordinary runs too. With "a", 0x13, "PAGE", 0x14, "7",
                // 0x15, "b" the flag is set over "PAGE" only, and "a7b" is written.
                field_mark(bytes[end]);
                break;
            }
            // Tested after the switch, so a mark handled just above already counts. Breaks and
            // tabs inside a field code are dropped along with its text.
            if (!m_in_field_code)
                out += line_feeds;
            i = end + 1;
        }
    }
    // A run that lies wholly in a field code produces nothing and causes no write.
    if (!out.empty())
        m_writer.write(ZubDescStr(reinterpret_cast<const std::uint8_t*>(out.data()), out.size(),
                                  ZubEnc::utf8));
}
