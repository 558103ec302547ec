// The script lexer over arbitrary text: read whole and read in blocks of a few code units
// (characters cut where they fall), it must give the same tokens, texts, positions, lines
// and line markers, and the same final result. A "/" after an operator or at the start
// switches to the regular-expression mode, as the parser does.
//
// Input: byte 0 picks the encoding (UTF-8, UTF-16LE, Windows-1252) and the block size in
// code units (1 + value / 3 % 7); the rest is the text, cut to whole code units.
#include "Zub/zublib/script/ZubInterpretText.h"
#include "Zub/zublib/script/ZubScriptLexer.h"
#include "Zub/zublib/text/ZubDescStrTextEnumerator.h"
#include "fuzz/FuzzSupport.h"
#include "tests/support/ChunkedTextEnumerator.h"

#include <string>
#include <vector>

namespace
{
using namespace ZubJavaScript;

struct Token
{
    int code;
    std::string text;
    std::uint64_t start;
    std::uint64_t end;
    int line;
    int token_line;
    std::uint64_t line_start;
    bool operator==(const Token& o) const
    {
        return code == o.code && text == o.text && start == o.start && end == o.end &&
               line == o.line && token_line == o.token_line && line_start == o.line_start;
    }
};

bool is_operand_end(int code)
{
    return code == tok_identifier || (code >= tok_real && code <= tok_hexadecimal) ||
           code == 27 /* ) */ || code == 25 /* ] */ || code == tok_close_brace;
}

std::vector<Token> lex(const ZubSmartPtr<ZubTextEnumerator>& source, std::uint64_t length,
                       int& result, ZubInterpretText& script)
{
    Lexer lexer;
    lexer.set_source(source, &script);
    std::vector<Token> tokens;
    int previous = 0;
    for (std::uint64_t guard = 0; guard <= length + 2; ++guard)
    {
        int code = 0;
        ZubDescStr text;
        result = lexer.next_token(code, text);
        if (result != Lexer::token_delivered)
            return tokens;
        tokens.push_back({code,
                          text.is_empty()
                              ? std::string()
                              : std::string(reinterpret_cast<const char*>(text.get_data()),
                                            text.get_byte_length()),
                          lexer.get_token_start(), lexer.get_position(), lexer.get_line(),
                          lexer.get_token_line(), lexer.get_line_start()});
        vindle_fuzz::check(code == tok_end || lexer.get_position() > lexer.get_token_start(),
                           "a token without characters");
        if (code == tok_end)
            return tokens;
        if ((code == tok_divide || code == tok_divide_assign) && !is_operand_end(previous))
            lexer.set_mode(lexer_mode_regexp);
        else if (code == tok_regexp_body)
            lexer.set_mode(lexer_mode_normal);
        previous = code;
    }
    vindle_fuzz::check(false, "every token makes progress");
    return tokens;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vindle_fuzz::InputScope scope;
    vindle_fuzz::Input input(data, size);
    const std::uint8_t mode = input.byte();
    static const EEncoding encodings[] = {ZubEnc::utf8, ZubEnc::utf16_le, ZubEnc::windows_1252};
    const EEncoding encoding = encodings[mode % 3];
    const std::uint64_t block = 1 + mode / 3 % 7;
    const std::string_view rest = input.rest();
    const std::size_t unit = encoding == ZubEnc::utf16_le ? 2 : 1;
    const ZubDescStr text(reinterpret_cast<const std::uint8_t*>(rest.data()),
                          rest.size() / unit * unit, encoding);
    const std::uint64_t length = text.is_empty() ? 0 : text.get_length();

    int whole_result = 0;
    int chunked_result = 0;
    ZubInterpretText whole_script;
    ZubInterpretText chunked_script;
    const std::vector<Token> whole =
        lex(new ZubDescStrTextEnumerator(text), length, whole_result, whole_script);
    const std::vector<Token> chunked = lex(new vindle_test::ChunkedTextEnumerator(text, block),
                                           length, chunked_result, chunked_script);
    vindle_fuzz::check(whole_result == chunked_result, "whole and chunked results differ");
    vindle_fuzz::check(whole == chunked, "whole and chunked tokens differ");
    vindle_fuzz::check(whole_script.get_code_count() == chunked_script.get_code_count(),
                       "whole and chunked line markers differ");
    return 0;
}
