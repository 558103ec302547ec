// The script lexer: generated tables, the classifier and the token loop over the chunked
// token reader.
#include "Zub/zublib/script/ZubScriptLexer.h"

#include "Zub/zublib/script/ZubInterpretText.h"
#include "Zub/zublib/script/ZubScriptKeywords.h"
#include "Zub/zublib/script/ZubScriptTextSupport.h"

#include <cstring>

namespace
{
#include "Zub/zublib/script/ZubScriptLexerTables.inc"

static_assert(normal_state_count <= 127 && regexp_state_count <= 127,
              "state numbers must fit a signed byte");

// The index is the value of `ELexerMode`: 0 selects the regular-expression tables, 1 the normal
// ones. Both arrays must keep this order, or `set_mode` would pair a mode with the wrong matrix or
// class map.
const std::int8_t* const lexer_matrices[2] = {regexp_matrix, normal_matrix};
const std::uint8_t* const lexer_class_maps[2] = {regexp_class_map, normal_class_map};
const SLexerTableSet lexer_tables = {
    lexer_matrices, lexer_class_maps, lexer_widths, ZubJavaScript::lexer_mode_normal, 2, 59,
    lexer_actions};

// Bit set of the BMP in 32 pages of 256 bytes, 2048 code points a page, lowest bit first; a null
// page has no members. U+2028 (8232) is looked up in page 4, byte 1029 % 256 = 5, bit 0. The range
// test comes first because a larger code point would index past the 32 pages.
bool in_pages(const std::uint8_t* const (&pages)[32], std::uint32_t code_point)
{
    if (code_point > 0xFFFF)
        return false;
    const std::uint8_t* page = pages[code_point / 2048];
    return page != nullptr && (page[(code_point / 8) % 256] >> (code_point % 8)) & 1;
}

std::uint8_t classify(std::uint32_t code_point, void*)
{
    return ZubJavaScript::classify_char(code_point);
}

// The line and paragraph separators U+2028 and U+2029 in a token's text, which end a line
// as a line feed does; `after_last_break` (units after the last line end) is shortened
// when one of them comes after the last line end.
int count_separators(const ZubDescStr& text, std::uint64_t& after_last_break)
{
    int count = 0;
    for (ZubJavaScript::detail::CharCursor cursor(text); !cursor.at_end();)
    {
        const std::uint32_t c = cursor.next();
        if (c != 0x2028 && c != 0x2029)
            continue;
        ++count;
        const std::uint64_t after = text.get_length() - cursor.unit_position();
        if (after < after_last_break)
            after_last_break = after;
    }
    return count;
}

// Names of the codes 19 to 83, indexed by code - 19.
const char* const token_names[] = {
    "}",
    "{",
    ";",
    ":",
    ",",
    ".",
    "]",
    "[",
    ")",
    "(",
    "?",
    "=",
    "-=",
    "+=",
    "%=",
    "/=",
    "*=",
    "&=",
    "|=",
    ">>>=",
    ">>=",
    "<<=",
    "^=",
    "%",
    "*",
    "/",
    "- (subtract)",
    "-- (prefix)",
    "++ (prefix)",
    "+ (add)",
    "!=",
    "^",
    "~",
    "!",
    "===",
    "==",
    ">=",
    "<=",
    ">>>",
    ">>",
    ">",
    "<<",
    "<",
    "&&",
    "&",
    "||",
    "|",
    "!==",
    "-- (postfix)",
    "++ (postfix)",
    "typeof",
    "delete",
    "new",
    "__litteralstr",
    "in",
    "instanceof",
    "void",
    "+ (pos)",
    "- (neg)",
    "identifier",
    "real number",
    "decimal number",
    "string",
    "octal number",
    "hexadecimal number",
};
static_assert(sizeof token_names / sizeof token_names[0] == 83 - 19 + 1);

// The kind is compared without the mode-switch bit, so a terminal with the low word 0x21 still
// counts as kind 1 (delivered with text).
constexpr std::uint32_t kind_mask = 0xFFFF & ~0x20u;
constexpr std::uint32_t switch_mode_flag = 0x20;
} // namespace

namespace ZubJavaScript
{
const SLexerTableSet& script_lexer_tables()
{
    return lexer_tables;
}

bool is_identifier_start(std::uint32_t code_point)
{
    return in_pages(identifier_start_pages, code_point);
}

bool is_identifier_part(std::uint32_t code_point)
{
    return in_pages(identifier_part_pages, code_point);
}

// Most results borrow the class of a low character: 10 is the line feed, 32 the space, 122 "z".
// 255 has no such owner, which is why the scanner is set up with 254 as the last code point that
// is its own class: U+00FF has to come through here too. The spaces are tested before the
// identifier sets, so they win.
std::uint8_t classify_char(std::uint32_t code_point)
{
    if (code_point == 0x2028 || code_point == 0x2029)
        return 10;
    if (code_point == 0x1680 || code_point == 0x180E ||
        (code_point >= 0x2000 && code_point <= 0x200A) || code_point == 0x202F ||
        code_point == 0x205F || code_point == 0x3000)
        return 32;
    if (code_point > 0xFFFF)
        return 128;
    if (is_identifier_start(code_point))
        return 122;
    if (is_identifier_part(code_point))
        return 255;
    return 128;
}

bool is_format_control_char(std::uint32_t code_point, void*)
{
    return in_pages(format_control_pages, code_point);
}

// The keyword range tested here is wider than the 60 keywords: 1061 to 1079 reach
// `get_keyword_text`, which refuses them and leaves the name empty, so they end as "(no token)"
// too. The parser passes 0 on purpose to get that text.
ZubDescStr get_token_name(int code)
{
    ZubDescStr name;
    if (code >= 19 && code <= 83)
        name.set_static(token_names[code - 19], std::strlen(token_names[code - 19]),
                        ZubEnc::us_ascii);
    else if (code > 1000 && code <= 1079)
        get_keyword_text(code - 1000, name);
    if (name.is_empty())
        name.set_static("(no token)", 10, ZubEnc::us_ascii);
    return name;
}

// ---- Lexer ---------------------------------------------------------------------------

Lexer::Lexer()
{
    m_reader.scanner.init(lexer_tables, classify, nullptr, 254);
}

Lexer::~Lexer() = default;

// Resets everything a former run may have left, including a held-back token and the end flag, so a
// lexer can be used again. A null source has length 0: the first `next_token` then skips scanning
// and delivers the end token.
void Lexer::set_source(const ZubSmartPtr<ZubTextEnumerator>& source, ZubInterpretText* script)
{
    m_reader.set_source(source);
    m_reader.set_position(0);
    m_reader.scanner.set_mode(lexer_mode_normal);
    m_script = script;
    m_length = source ? source->get_length() : 0;
    m_line_start = 0;
    m_token_start = 0;
    m_line = 1;
    m_token_line = 1;
    m_held_code = 0;
    m_held_text = ZubDescStr();
    m_end_delivered = false;
}

void Lexer::add_line_marker()
{
    if (m_script == nullptr)
        return;
    m_script->append_instruction(ZubInterpretText::op_line, 1);
    m_script->append_operand(std::uint32_t(m_line));
}

bool Lexer::join_pieces(ZubDescStr& text) const
{
    const CombStorage<ZubDescStr>& pieces = m_reader.get_pieces();
    if (pieces.nb_elem() == 1)
    {
        text = pieces[0];
        return true;
    }
    const EEncoding encoding = m_reader.pieces_encoding();
    text = ZubDescStr(encoding);
    if (!text.reserve(m_reader.total_length(), encoding))
        return false;
    for (std::uint32_t i = 0; i < pieces.nb_elem(); ++i)
        if (!pieces[i].is_empty() && !text.concatc_whole(pieces[i]))
            return false;
    return true;
}

int Lexer::next_token(int& code, ZubDescStr& text)
{
    // A held-back token goes out without asking `insert_semicolon_before` again; otherwise the
    // same token could be held back for ever. 0 means that nothing is held. The token line stays
    // that of the call which scanned it.
    if (m_held_code != 0)
    {
        code = m_held_code;
        text = std::move(m_held_text);
        m_held_text = ZubDescStr();
        m_held_code = 0;
        return token_delivered;
    }
    m_token_line = m_line;
    while (m_reader.get_position() < m_length)
    {
        m_token_start = m_reader.get_position();
        int terminal = -1;
        const int scanned = m_reader.scan_token(terminal);
        if (scanned == ZubTokenReader::scan_end)
            break;
        if (scanned == ZubTokenReader::scan_none)
            return lexical_error;
        if (scanned == ZubTokenReader::scan_no_room)
            return no_memory;
        const std::uint32_t action = lexer_actions[terminal][0];
        if (action & switch_mode_flag)
            m_reader.scanner.set_mode(int(lexer_actions[terminal][1]));
        const std::uint32_t kind = action & kind_mask;
        if (kind > 1)
            continue;
        // The cast keeps the sign of the high half: 0x004E0001 gives kind 1 and token 78
        // (identifier), while a high half of 0xFFFF gives -1.
        const int token = std::int16_t(action >> 16);
        // The line is counted before the marker is written, so the `Line` instruction carries the
        // new line's number and stands ahead of the code of the tokens on that line.
        if (token == tok_line_terminator)
        {
            ++m_line;
            m_line_start = m_reader.get_position();
            add_line_marker();
            continue;
        }
        if (token == tok_block_comment)
        {
            std::uint64_t after_last_break = 0;
            ZubDescStr comment;
            if (!join_pieces(comment))
                return no_memory;
            const int breaks = m_reader.count_line_ends(after_last_break) +
                               count_separators(comment, after_last_break);
            if (breaks == 0)
                continue;
            m_line += breaks;
            m_line_start = m_reader.get_position() - after_last_break;
            add_line_marker();
            continue;
        }
        text = ZubDescStr();
        if (kind == 1 && !join_pieces(text))
            return no_memory;
        code = token;
        int keyword = 0;
        // The lookup sees the text as written, with escapes still in it. Keyword 1 becomes 1001 -
        // 1 + 1 = 1001, and its text is dropped because the code says it all.
        if (token == tok_identifier && get_keyword_id(text, keyword))
        {
            code = tok_first_keyword - 1 + keyword;
            text = ZubDescStr();
        }
        // `m_token_line` was taken when this call began, so it is smaller than `m_line` exactly
        // when line breaks were passed on the way to this token. The hook compares the two.
        if (insert_semicolon_before(code, m_token_line))
        {
            m_held_code = code;
            m_held_text = std::move(text);
            text = ZubDescStr();
            code = tok_semicolon;
        }
        return token_delivered;
    }
    // The end token is returned without asking the hook, so no ";" is put before it; the statement
    // rules accept the end as a terminator themselves.
    if (m_end_delivered)
        return end_delivered;
    m_end_delivered = true;
    m_token_start = m_reader.get_position();
    text = ZubDescStr();
    code = tok_end;
    return token_delivered;
}
} // namespace ZubJavaScript
