// Zub::RTF::SAR::RTFParser: tokenizer, group state, font code pages and text decoding.
#include "extractor/ZubRTFParser.h"

#include "Zub/zublib/core/ZubError.h"
#include "extractor/NQUtf8.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Zub::RTF::SAR
{

namespace
{
using SYM = RTFParser::SYM;

#define NQ_SYM(keyword, kind, value) {keyword, sizeof(keyword) - 1, SYM::kind, value}
const SYM k_rows[] = {
    NQ_SYM("\n", character, 0x0A), NQ_SYM("\r", character, 0x0D), NQ_SYM("\\", character, 0x5C),
    NQ_SYM("_", character, 0x2011), NQ_SYM("bullet", character, 0x2022),
    NQ_SYM("emdash", character, 0x2014), NQ_SYM("emspace", character, 0x2003),
    NQ_SYM("endash", character, 0x2013), NQ_SYM("enspace", character, 0x2002),
    NQ_SYM("{", character, 0x7B), NQ_SYM("}", character, 0x7D), NQ_SYM("~", character, 0xA0),
    NQ_SYM("ldblquote", character, 0x201C), NQ_SYM("lquote", character, 0x2018),
    NQ_SYM("ltrmark", character, 0x200E), NQ_SYM("par", character, 0x0A),
    NQ_SYM("qmspace", character, 0x2005), NQ_SYM("rdblquote", character, 0x201D),
    NQ_SYM("rquote", character, 0x2019), NQ_SYM("rtlmark", character, 0x200F),
    NQ_SYM("tab", character, 0x09), NQ_SYM("zwj", character, 0x200D),
    NQ_SYM("zwnj", character, 0x200C),
    NQ_SYM("u", unicode, 0),
    NQ_SYM("author", destination, 1), NQ_SYM("buptim", destination, 1),
    NQ_SYM("colortbl", destination, 1), NQ_SYM("comment", destination, 1),
    NQ_SYM("creatim", destination, 1), NQ_SYM("doccomm", destination, 1),
    NQ_SYM("fonttbl", destination, 1), NQ_SYM("footer", destination, 1),
    NQ_SYM("footerf", destination, 1), NQ_SYM("footerl", destination, 1),
    NQ_SYM("footerr", destination, 1), NQ_SYM("footnote", destination, 1),
    NQ_SYM("ftncn", destination, 1), NQ_SYM("ftnsep", destination, 1),
    NQ_SYM("ftnsepc", destination, 1), NQ_SYM("header", destination, 1),
    NQ_SYM("headerf", destination, 1), NQ_SYM("headerl", destination, 1),
    NQ_SYM("headerr", destination, 1), NQ_SYM("info", destination, 1),
    NQ_SYM("keywords", destination, 1), NQ_SYM("operator", destination, 1),
    NQ_SYM("pict", destination, 1), NQ_SYM("printim", destination, 1),
    NQ_SYM("private1", destination, 1), NQ_SYM("revtim", destination, 1),
    NQ_SYM("rxe", destination, 1), NQ_SYM("stylesheet", destination, 1),
    NQ_SYM("subject", destination, 1), NQ_SYM("tc", destination, 1),
    NQ_SYM("title", destination, 1), NQ_SYM("txe", destination, 1),
    NQ_SYM("upr", destination, 1), NQ_SYM("xe", destination, 1), NQ_SYM("ud", destination, 2),
    NQ_SYM("i", control, 0),
    NQ_SYM("bin", special, 0), NQ_SYM("'", special, 1), NQ_SYM("*", special, 2),
    NQ_SYM("ansi", code_page, 1252), NQ_SYM("ansicpg", code_page, 0),
    NQ_SYM("mac", code_page, 10000), NQ_SYM("pc", code_page, 437), NQ_SYM("pca", code_page, 850),
};
#undef NQ_SYM

// Byte order, a proper prefix first.
bool keyword_less(const char* a, std::uint32_t a_length, const char* b, std::uint32_t b_length)
{
    const int order = std::memcmp(a, b, std::min(a_length, b_length));
    return order != 0 ? order < 0 : a_length < b_length;
}

const std::vector<SYM>& sorted_table()
{
    static const std::vector<SYM> table = [] {
        std::vector<SYM> rows(std::begin(k_rows), std::end(k_rows));
        std::sort(rows.begin(), rows.end(), [](const SYM& a, const SYM& b) {
            return keyword_less(a.keyword, a.length, b.keyword, b.length);
        });
        return rows;
    }();
    return table;
}

// Code page of a font character set; 0 when the set records nothing.
std::int32_t charset_code_page(std::int32_t charset)
{
    static const std::int32_t table[][2] = {
        {0, 1252},    {1, 1252},    {2, 42},      {77, 10000},  {78, 10001}, {79, 10003},
        {80, 10008},  {81, 10002},  {128, 932},   {129, 949},   {130, 1361}, {134, 936},
        {136, 950},   {161, 1253},  {162, 1254},  {163, 1258},  {177, 1255}, {178, 1256},
        {186, 1257},  {204, 1251},  {222, 874},   {238, 1250},  {255, 437}};
    for (const auto& row : table)
        if (row[0] == charset)
            return row[1];
    return 0;
}

// Unicode of the Symbol font's private-use characters U+F020 to U+F0FF, by low byte − 0x20.
const std::uint16_t k_symbol[224] = {
    0x0020, 0x0021, 0x2200, 0x0023, 0x2203, 0x0025, 0x0026, 0x2217, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x2245, 0x0391, 0x0392, 0x03A7, 0x0394, 0x0395, 0x03A6, 0x0393, 0x0397, 0x0399, 0x03D1, 0x039A, 0x039B, 0x039C, 0x039D, 0x039F,
    0x03A0, 0x0398, 0x03A1, 0x03A3, 0x03A4, 0x03A5, 0x03C2, 0x03A9, 0x039E, 0x03A8, 0x0396, 0x005B, 0x2234, 0x005D, 0x22A5, 0x005F,
    0x00AF, 0x03B1, 0x03B2, 0x03C7, 0x03B4, 0x03B5, 0x03C6, 0x03B3, 0x03B7, 0x03B9, 0x03D5, 0x03BA, 0x03BB, 0x03BC, 0x03BD, 0x03BF,
    0x03C0, 0x03B8, 0x03C1, 0x03C3, 0x03C4, 0x03C5, 0x03D6, 0x03C9, 0x03BE, 0x03C8, 0x03B6, 0x007B, 0x007C, 0x007D, 0x007E, 0x0000,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0x0000, 0x03D2, 0x00B4, 0x2264, 0x2044, 0x221E, 0x0192, 0x2663, 0x2666, 0x2665, 0x2660, 0x2194, 0x2190, 0x2191, 0x2192, 0x2193,
    0x00B0, 0x00B1, 0x2033, 0x2265, 0x00D7, 0x221D, 0x2202, 0x2219, 0x00F7, 0x2260, 0x2261, 0x2248, 0x2026, 0x23D0, 0x23AF, 0x21B5,
    0x2135, 0x2111, 0x211C, 0x2118, 0x2297, 0x2295, 0x2205, 0x2229, 0x222A, 0x2283, 0x2287, 0x2284, 0x2282, 0x2286, 0x2208, 0x2209,
    0x2220, 0x2207, 0x00AE, 0x00A9, 0x2122, 0x220F, 0x221A, 0x22C5, 0x00AC, 0x2227, 0x2228, 0x21D4, 0x21D0, 0x21D1, 0x21D2, 0x21D3,
    0x25C7, 0x2329, 0x00AE, 0x00A9, 0x2122, 0x2211, 0x239B, 0x239C, 0x239D, 0x23A1, 0x23A2, 0x23A3, 0x23A7, 0x23A8, 0x23A9, 0x23AA,
    0x0000, 0x232A, 0x222B, 0x2320, 0x23AE, 0x2321, 0x239E, 0x239F, 0x23A0, 0x23A4, 0x23A5, 0x23A6, 0x23AB, 0x23AC, 0x23AD, 0x0000,
};

// True when the document's `code_page` can tag escaped bytes: a number of a byte-wise
// encoding. Larger numbers would be read as table addresses, and texts of the wide
// encodings need whole units; words naming anything else are ignored.
bool usable_code_page(std::int32_t code_page)
{
    return code_page > 0 && code_page < 0xFFFF && code_page != 1200 && code_page != 1201 &&
           code_page != 12000 && code_page != 12001 &&
           ZubMbcsTool::get_code_unit_size(static_cast<EEncoding>(code_page)) == 1;
}

bool is_name(const ZubDescStr& name, const char* expected)
{
    return name.compare(expected, ZUB_STR_END, ZubEnc::us_ascii) == 0;
}

std::uint32_t hex_value(std::uint32_t c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return 0;
}

// A signed decimal that fits in 32 bits; false otherwise.
bool parse_parameter(const char* text, std::uint32_t length, std::int32_t& value)
{
    std::uint32_t i = 0;
    const bool negative = length > 0 && text[0] == '-';
    if (negative)
        ++i;
    if (i == length)
        return false;
    std::int64_t total = 0;
    for (; i < length; ++i)
    {
        if (text[i] < '0' || text[i] > '9')
            return false;
        total = total * 10 + (text[i] - '0');
    }
    if (negative)
        total = -total;
    if (total < INT32_MIN || total > INT32_MAX)
        return false;
    value = static_cast<std::int32_t>(total);
    return true;
}
} // namespace

const RTFParser::SYM* RTFParser::find_keyword(const char* keyword, std::uint32_t length)
{
    const std::vector<SYM>& table = sorted_table();
    const auto it = std::lower_bound(table.begin(), table.end(), 0,
                                     [&](const SYM& row, int) {
                                         return keyword_less(row.keyword, row.length, keyword, length);
                                     });
    if (it == table.end() || it->length != length || std::memcmp(it->keyword, keyword, length) != 0)
        return nullptr;
    return &*it;
}

RTFParser::RTFParser() : m_scratch(ZubEnc::utf8) {}

void RTFParser::parse(const ZubSmartPtr<Zub::SAX::InputSource>& source)
{
    if (!m_content)
        m_content = new ContentHandler;
    m_groups.empty();
    if (m_groups.push(SProps()) < 0)
        throw ZubError(1024);
    m_fonts.clear();
    m_font_table_level = -1;
    m_scan_state = 0;
    m_star = false;
    m_binary_count = 0;
    m_pending_bytes = ZubDescStr();
    const ZubSmartPtr<ZubTextEnumerator> enumerator =
        source ? source->getEnumerator() : ZubSmartPtr<ZubTextEnumerator>();
    std::uint64_t next = 0;
    while (enumerator)
    {
        m_block = ZubDescStr();
        enumerator->get_block_at_position(next, m_block);
        const std::uint64_t length = m_block.get_length();
        if (length == 0)
            break;
        const bool bytes = m_block.get_unit_size() == 1;
        const std::uint8_t* data = static_cast<const std::uint8_t*>(m_block.get_data());
        m_position = 0;
        m_run_start = 0;
        std::uint64_t skipped_beyond = 0;
        while (m_position < length)
        {
            if (m_scan_state == 2)
            {
                const std::uint64_t rest = length - m_position;
                const std::uint64_t count = static_cast<std::uint64_t>(m_binary_count);
                m_binary_count = 0;
                m_scan_state = 0;
                if (count > rest)
                {
                    skipped_beyond = count - rest;
                    m_position = m_run_start = length;
                    break;
                }
                m_position += count;
                m_run_start = m_position;
                continue;
            }
            std::uint64_t width = 1;
            std::uint32_t c = 0;
            if (bytes && data[m_position] < 0x80)
                c = data[m_position];
            else
            {
                std::int32_t w = -1;
                c = m_block.get_char_at(m_position, &w);
                width = w > 0 ? static_cast<std::uint64_t>(w) : 1;
            }
            if (step(c, width))
                m_position += width;
        }
        if (m_scan_state == 0)
            pass_run(length);
        next += length + skipped_beyond;
    }
    pass_pending_bytes();
    m_block = ZubDescStr();
}

bool RTFParser::step(std::uint32_t c, std::uint64_t width)
{
    const std::uint64_t after = m_position + width;
    switch (m_scan_state)
    {
    case 0:
        if (c == '\\')
        {
            pass_run(m_position);
            m_scan_state = 3;
        }
        else if (c == '{')
        {
            pass_run(m_position, true);
            top().has_control_word = true;
            SProps inner = top();
            inner.has_control_word = false;
            m_star = false;
            if (m_groups.push(inner) < 0)
                throw ZubError(1024);
            if (!inner.skip_group)
                m_content->startGroup();
            m_run_start = after;
        }
        else if (c == '}')
        {
            pass_run(m_position, true);
            m_star = false;
            if (m_groups.nb_elem() > 1)
            {
                const std::int64_t popped = m_groups.nb_elem() - 1;
                m_groups.set_nb_elem(static_cast<std::uint32_t>(popped));
                if (m_font_table_level == popped)
                    m_font_table_level = -1;
                if (!top().skip_group)
                    m_content->endGroup();
            }
            m_run_start = after;
        }
        else if (c == '\r' || c == '\n')
        {
            pass_run(m_position);
            m_run_start = after;
        }
        return true;
    case 3:
        m_keyword[0] = static_cast<char>(c < 0x80 ? c : 0x7F);
        m_keyword_length = 1;
        m_parameter_length = 0;
        if (c >= 'a' && c <= 'z')
            m_scan_state = 4;
        else
        {
            m_position = after;
            dispatch();
            return false;
        }
        return true;
    case 4:
        if (c >= 'a' && c <= 'z')
        {
            if (m_keyword_length < max_keyword)
                m_keyword[m_keyword_length++] = static_cast<char>(c);
            return true;
        }
        if ((c >= '0' && c <= '9') || c == '-')
        {
            m_parameter_text[0] = static_cast<char>(c);
            m_parameter_length = 1;
            m_scan_state = 5;
            return true;
        }
        if (c == ' ')
            m_position = after;
        dispatch();
        return false;
    case 5:
        // A "-" only leads a parameter: one after digits is text (a fallback character
        // written directly after "u"), as RTF writers such as pandoc produce.
        if (c >= '0' && c <= '9')
        {
            if (m_parameter_length < max_parameter)
                m_parameter_text[m_parameter_length++] = static_cast<char>(c);
            return true;
        }
        if (c == ' ')
            m_position = after;
        dispatch();
        return false;
    case 1:
        m_parameter = m_parameter * 16 + static_cast<std::int32_t>(hex_value(c));
        if (--m_hex_digits == 0)
        {
            escaped_byte(static_cast<std::uint8_t>(m_parameter & 0xFF));
            top().has_control_word = true;
            m_scan_state = 0;
            m_run_start = after;
        }
        return true;
    default:
        m_scan_state = 0;
        return false;
    }
}

void RTFParser::dispatch()
{
    std::int32_t parameter = 0;
    const bool no_parameter = m_parameter_length == 0;
    const SYM* sym = nullptr;
    if (no_parameter || parse_parameter(m_parameter_text, m_parameter_length, parameter))
        sym = find_keyword(m_keyword, m_keyword_length);
    const ZubDescStr name = sym ? ZubDescStr(sym->keyword, sym->length, ZubEnc::us_ascii)
                                : ZubDescStr(m_keyword, m_keyword_length, ZubEnc::us_ascii);
    const bool escape = sym && sym->kind == SYM::special && sym->value == 1;
    if (!escape)
        pass_pending_bytes();
    m_scan_state = 0;
    m_run_start = m_position;
    switch (sym ? sym->kind : SYM::control)
    {
    case SYM::character:
        emit_code_point(static_cast<std::uint32_t>(sym->value));
        break;
    case SYM::unicode:
    {
        std::int64_t code = no_parameter ? 0 : parameter;
        if (code < 0)
            code += 65536;
        if (code >= 0xF020 && code <= 0xF0FF)
            code = k_symbol[code - 0xF020];
        // Values no Unicode text may hold would make the written text unconvertible.
        if (code < 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            code = 0xFFFD;
        emit_code_point(static_cast<std::uint32_t>(code));
        top().pending_skip = top().unicode_skip_count;
        break;
    }
    case SYM::special:
        if (sym->value == 1)
        {
            m_hex_digits = 2;
            m_parameter = 0;
            m_scan_state = 1;
        }
        else if (sym->value == 0)
        {
            // A missing or negative count skips nothing: the input is never read backwards.
            m_binary_count = !no_parameter && parameter > 0 ? parameter : 0;
            m_scan_state = 2;
        }
        else if (!top().has_control_word)
            m_star = true;
        break;
    case SYM::code_page:
    {
        const std::int32_t code_page = no_parameter ? sym->value : parameter;
        if (usable_code_page(code_page))
            top().code_page = code_page;
        break;
    }
    default:
        control_word(name, sym, no_parameter, parameter);
        break;
    }
}

void RTFParser::control_word(const ZubDescStr& name, const SYM* sym, bool no_parameter,
                             std::int32_t parameter)
{
    if (!top().has_control_word)
    {
        bool read = !(m_star || (sym && sym->kind == SYM::destination && sym->value == 1));
        m_star = false;
        track_font(name, true, no_parameter, parameter);
        if (!top().skip_group)
        {
            m_content->firstControlWord(name, no_parameter, parameter, read);
            top().skip_group = !read;
        }
    }
    else
    {
        track_font(name, false, no_parameter, parameter);
        if (!top().skip_group)
            m_content->controlWord(name, no_parameter, parameter);
    }
    top().has_control_word = true;
}

void RTFParser::track_font(const ZubDescStr& name, bool first, bool no_parameter,
                           std::int32_t parameter)
{
    if (first && is_name(name, "fonttbl"))
    {
        m_font_table_level = m_groups.nb_elem() - 1;
        m_current_font = 0;
        return;
    }
    if (no_parameter)
        return;
    if (m_font_table_level < 0)
    {
        if (is_name(name, "f"))
        {
            const auto it = m_fonts.find(parameter);
            if (it != m_fonts.end() && it->second != 0xFFFF)
                top().code_page = it->second;
        }
        return;
    }
    if (is_name(name, "f"))
    {
        m_current_font = parameter;
        m_fonts.emplace(parameter, 0xFFFF);
    }
    else if (is_name(name, "cpg"))
    {
        if (usable_code_page(parameter))
            m_fonts[m_current_font] = parameter;
    }
    else if (is_name(name, "fcharset"))
    {
        const std::int32_t code_page = charset_code_page(parameter);
        if (code_page != 0)
            m_fonts[m_current_font] = code_page;
    }
}

void RTFParser::escaped_byte(std::uint8_t byte)
{
    SProps& group = top();
    if (group.skip_group)
        return;
    if (group.pending_skip > 0)
    {
        --group.pending_skip;
        return;
    }
    if (!m_pending_bytes.is_empty() &&
        m_pending_bytes.get_encoding() != static_cast<EEncoding>(group.code_page))
        pass_pending_bytes();
    if (m_pending_bytes.is_empty())
        m_pending_bytes = ZubDescStr(static_cast<EEncoding>(group.code_page));
    if (!m_pending_bytes.concatc_raw(&byte, 1, m_pending_bytes.get_encoding()))
        throw ZubError(1024);
}

void RTFParser::pass_pending_bytes()
{
    if (m_pending_bytes.is_empty())
        return;
    const ZubDescStr bytes = m_pending_bytes;
    m_pending_bytes = ZubDescStr();
    emit(bytes);
}

void RTFParser::pass_run(std::uint64_t end, bool group_edge)
{
    // Gathered bytes wait across a block end (a double-byte character may continue in the
    // next block) but not across a group edge.
    if (group_edge)
        pass_pending_bytes();
    if (m_run_start >= end)
        return;
    pass_pending_bytes();
    ZubDescStr run;
    run.assign_range(m_block, m_run_start, end);
    m_run_start = end;
    emit(run);
}

void RTFParser::emit(const ZubDescStr& text)
{
    SProps& group = top();
    if (group.skip_group)
        return;
    if (group.pending_skip > 0)
    {
        const std::uint64_t characters = text.get_char_count();
        const std::uint64_t dropped =
            std::min<std::uint64_t>(static_cast<std::uint64_t>(group.pending_skip), characters);
        group.pending_skip -= static_cast<std::int32_t>(dropped);
        std::uint64_t from = 0;
        if (!text.get_unit_of_char(dropped, from))
            from = text.get_length();
        ZubDescStr rest;
        rest.assign_from(text, from);
        rest.set_encoding(text.get_encoding());
        m_content->characters(rest);
        return;
    }
    m_content->characters(text);
}

void RTFParser::emit_code_point(std::uint32_t code_point)
{
    if (m_scratch.get_length() > 32 || m_scratch.get_encoding() != ZubEnc::utf8)
        m_scratch = ZubDescStr(ZubEnc::utf8);
    const std::uint64_t start = m_scratch.get_length();
    char bytes[4];
    const std::uint32_t n = nq_encode_utf8(code_point, bytes);
    if (!m_scratch.concatc_raw(bytes, n, ZubEnc::utf8))
        throw ZubError(1024);
    ZubDescStr produced;
    produced.assign_from(m_scratch, start);
    emit(produced);
}

} // namespace Zub::RTF::SAR
