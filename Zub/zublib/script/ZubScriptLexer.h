// The script lexer: token codes and their printable names, the character classifier with
// the identifier and format-control sets, the two-mode table set, and the lexer state the
// script parser builds on (tokens, line counting with a `Line` instruction per line break,
// and the hold-back hook of semicolon insertion).
#pragma once

#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/core/ZubSmartPtr.h"
#include "Zub/zublib/diff/ZubTokenReader.h"
#include "Zub/zublib/grammar/ZubLexerTableRunner.h"
#include "Zub/zublib/text/ZubTextEnumerator.h"

#include <cstdint>

class ZubInterpretText;

namespace ZubJavaScript
{
// Token codes the lexer delivers (see `get_token_name` for all printable names).
enum ETokenCode : int
{
    tok_end = -1,
    tok_close_brace = 19,
    tok_semicolon = 21,
    tok_divide = 44,
    tok_divide_assign = 34,
    tok_identifier = 78,
    tok_real = 79,
    tok_decimal = 80,
    tok_string = 81,
    tok_octal = 82,
    tok_hexadecimal = 83,
    tok_regexp_body = 87,
    tok_line_terminator = 88, // never delivered
    tok_block_comment = 90,   // never delivered
    tok_first_keyword = 1001  // keyword k arrives as 1000 + k
};

// The lexer's modes in its table set.
enum ELexerMode : int
{
    lexer_mode_regexp = 0,
    lexer_mode_normal = 1
};

// The static table set: initial mode 1 (normal), 2 modes, 59 terminals. A terminal's
// first token-table word holds its kind in the low 16 bits (0 delivered without text, 1
// with text, other values skipped; 0x20 would ask for a switch to the mode in the second
// word) and its token code (signed) in the high 16 bits.
const SLexerTableSet& script_lexer_tables();

// The class input of a code point above 254: 10 for U+2028 and U+2029, 32 for the other
// spaces, 128 above U+FFFF, 122 for an identifier start, 255 for an identifier part only,
// else 128. Code points up to 254 are their own class input and never come here.
std::uint8_t classify_char(std::uint32_t code_point);

// True for U+200C-U+200F, U+202A-U+202E, U+206A-U+206F and U+FEFF (removed from a source
// before lexing); the shape of a `ZubDescStr::remove_chars_if` predicate, `user` unused.
bool is_format_control_char(std::uint32_t code_point, void* user);

// Whether a code point (BMP) is in the identifier-start or identifier-part set.
bool is_identifier_start(std::uint32_t code_point);
bool is_identifier_part(std::uint32_t code_point);

// The printable name of a token code as a new US-ASCII text: codes 19 to 83 from the
// names table, 1001 to 1060 the keyword's text; "(no token)" for anything else.
ZubDescStr get_token_name(int code);

// The lexer state of a script parser. Positions are 64-bit code units of the source's
// encoding, 0-based; line numbers are 1-based. One thread; the source enumerator is held
// by reference; the compiled script (optional) is borrowed and receives a `Line`
// instruction for every line break.
class Lexer
{
public:
    // Results of `next_token`.
    enum EResult
    {
        token_delivered = 0,
        lexical_error = 1,
        end_delivered = 2,
        no_memory = 3
    };

    Lexer();
    Lexer(const Lexer&) = delete;
    Lexer& operator=(const Lexer&) = delete;
    virtual ~Lexer();

    // Starts lexing `source` (format-control characters already removed) from its start,
    // line 1, normal mode; `script` receives the line markers.
    void set_source(const ZubSmartPtr<ZubTextEnumerator>& source, ZubInterpretText* script);

    // The next token: 0 with its code (-1 once at the end of text) and, for identifiers,
    // numbers, strings and regular-expression bodies, its text (joined from the
    // reader's pieces in the first piece's encoding; other tokens leave it empty); 1 on a
    // lexical error; 2 when the end was delivered already; 3 when memory ran out.
    // Identifiers spelled as a reserved word (without escapes) come as keyword codes,
    // without text.
    int next_token(int& code, ZubDescStr& text);

    // The parser switches to `lexer_mode_regexp` after a "/" or "/=" in operand position
    // and back to `lexer_mode_normal` after the body (token 87).
    void set_mode(int mode) { m_reader.scanner.set_mode(mode); }
    int get_mode() const { return m_reader.scanner.mode(); }

    // The current line: that of the last token delivered, once it is delivered.
    int get_line() const { return m_line; }
    // The line at which the scan for the last token began (before the line breaks that
    // precede it): differs from `get_line` when a line break came before the token.
    int get_token_line() const { return m_token_line; }
    // Position of the first character of the current line.
    std::uint64_t get_line_start() const { return m_line_start; }
    // Position of the last token delivered by the scanner (not a held-back one).
    std::uint64_t get_token_start() const { return m_token_start; }
    // The position after the last token scanned.
    std::uint64_t get_position() const { return m_reader.get_position(); }

protected:
    // The hold-back hook of semicolon insertion: asked before each token is delivered;
    // true holds the token back (delivered by the next call) and delivers ";" now.
    virtual bool insert_semicolon_before(int code, int line)
    {
        (void)code, (void)line;
        return false;
    }

private:
    bool join_pieces(ZubDescStr& text) const;
    void add_line_marker();

    ZubTokenReader m_reader;
    ZubInterpretText* m_script = nullptr;
    std::uint64_t m_length = 0;
    std::uint64_t m_line_start = 0;
    std::uint64_t m_token_start = 0;
    int m_line = 1;
    int m_token_line = 1;
    int m_held_code = 0;
    ZubDescStr m_held_text;
    bool m_end_delivered = false;
};
} // namespace ZubJavaScript
