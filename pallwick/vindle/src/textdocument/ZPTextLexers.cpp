// The lexers of report printers. Style numbers follow the viewer's lexers:
// C family 0 default, 1 comment, 2 line comment, 4 number, 5 keyword (list 0), 6 string,
// 7 character, 9 preprocessor, 10 operator, 11 identifier, 16 keyword of list 1;
// XML/HTML 0 text, 1 tag, 3 attribute, 6 double-quoted value, 7 single-quoted value,
// 8 other tag content, 9 comment, 10 entity, 11 tag end, 12 XML declaration start, 13 its end;
// properties 0 default, 1 comment, 2 section, 3 assignment, 4 default value, 5 key.
#include "pallwick/vindle/src/textdocument/ZPTextLexers.h"

#include <algorithm>
#include <cctype>

namespace
{
// Gives every byte of a UTF-8 text a syntax style, with one forward scanner per language family
// and a table that maps lexer names to scanners. A caller finds the function by name, then hands
// it the text, the keyword lists and an output array as long as the text. A scanner finds the end
// of the token at its current index, fills that span with one style and goes on from the end, so
// the spans join without gaps. Nothing is kept between calls.
bool is_word_char(char c)
{
    // The casts keep bytes from 0x80 up from reaching isalnum as negative values. Counting those
    // bytes as word characters holds a multi-byte UTF-8 character together inside one word.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' ||
           static_cast<unsigned char>(c) >= 0x80;
}

bool in_list(const std::vector<std::string>& list, std::string_view word)
{
    // The comparison is exact, byte for byte, and linear in the length of the list.
    return std::find(list.begin(), list.end(), word) != list.end();
}

void fill(std::uint8_t* styles, std::size_t from, std::size_t to, std::uint8_t style)
{
    std::fill(styles + from, styles + to, style);
}

void lex_null(std::string_view text, const ZPTextLexerKeywords&, std::uint8_t* styles)
{
    fill(styles, 0, text.size(), 0);
}

// The end of a quoted run starting at `i` (the quote), backslash escapes honoured; a line
// end closes an unterminated run.
std::size_t quoted_end(std::string_view text, std::size_t i, char quote)
{
    // The increment steps over the opening quote. The result lies past the closing quote, but on
    // the line end when the run is unterminated, so the caller styles the line end as a separate
    // token.
    for (++i; i < text.size(); ++i)
    {
        // The byte after a backslash is skipped: in "a\"b" the quote at index 3 is passed over and
        // the one at index 5 closes the run, giving 6.
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] != '\n')
            ++i;
        else if (text[i] == quote)
            return i + 1;
        else if (text[i] == '\n' || text[i] == '\r')
            return i;
    }
    return text.size();
}

void lex_cpp(std::string_view text, const ZPTextLexerKeywords& keywords, std::uint8_t* styles)
{
    const std::size_t n = text.size();
    // True while only blanks have been seen since the last line end, so an indented # still opens
    // a directive while the # in "a # b" is an operator.
    bool line_start = true;
    for (std::size_t i = 0; i < n;)
    {
        const char c = text[i];
        std::size_t end = i + 1;
        std::uint8_t style = 0;
        if (c == '/' && i + 1 < n && text[i + 1] == '*')
        {
            const std::size_t close = text.find("*/", i + 2);
            end = close == std::string_view::npos ? n : close + 2;
            style = 1;
        }
        else if (c == '/' && i + 1 < n && text[i + 1] == '/')
        {
            // Without a further line end the search gives npos, the largest size, and min turns it
            // into n.
            end = std::min(n, text.find_first_of("\r\n", i));
            style = 2;
        }
        else if (c == '#' && line_start)
        {
            end = std::min(n, text.find_first_of("\r\n", i));
            style = 9;
        }
        else if (c == '"' || c == '\'')
        {
            end = quoted_end(text, i, c);
            style = c == '"' ? 6 : 7;
        }
        else if (std::isdigit(static_cast<unsigned char>(c)))
        {
            while (end < n && (is_word_char(text[end]) || text[end] == '.'))
                ++end;
            style = 4;
        }
        else if (is_word_char(c))
        {
            while (end < n && is_word_char(text[end]))
                ++end;
            const std::string_view word = text.substr(i, end - i);
            // List 0 is asked first, so a word present in both lists gets style 5.
            style = in_list(keywords[0], word) ? 5 : in_list(keywords[1], word) ? 16 : 11;
        }
        else if (std::ispunct(static_cast<unsigned char>(c)))
            style = 10;
        fill(styles, i, end, style);
        for (std::size_t k = i; k < end; ++k)
        {
            if (text[k] == '\n' || text[k] == '\r')
                line_start = true;
            else if (text[k] != ' ' && text[k] != '\t')
                line_start = false;
        }
        i = end;
    }
}

void lex_xml(std::string_view text, const ZPTextLexerKeywords&, std::uint8_t* styles)
{
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n;)
    {
        // compare shortens the range at the end of the text, so a tail of fewer than four bytes is
        // simply unequal.
        if (text.compare(i, 4, "<!--") == 0)
        {
            const std::size_t close = text.find("-->", i + 4);
            const std::size_t end = close == std::string_view::npos ? n : close + 3;
            fill(styles, i, end, 9);
            i = end;
        }
        else if (text[i] == '&')
        {
            std::size_t end = i + 1;
            // A semicolon, white space or the 32-byte limit ends the run, so a lone ampersand
            // cannot colour the rest of the text. "&amp;" stops at offset 4 and takes the
            // semicolon in.
            while (end < n && end - i < 32 && text[end] != ';' && !std::isspace(
                                                                     static_cast<unsigned char>(text[end])))
                ++end;
            end = end < n && text[end] == ';' ? end + 1 : end;
            fill(styles, i, end, 10);
            i = end;
        }
        else if (text[i] == '<')
        {
            const bool declaration = i + 1 < n && text[i + 1] == '?';
            std::size_t j = i + 1;
            // The slash belongs to this set, so "</a" is one span. In "<br/>" the first four bytes
            // get 1 and the final bracket gets 11.
            while (j < n && (is_word_char(text[j]) || text[j] == ':' || text[j] == '-' ||
                             text[j] == '.' || text[j] == '/' || text[j] == '?' || text[j] == '!'))
                ++j;
            fill(styles, i, j, declaration ? 12 : 1);
            // Attributes and values up to the tag's end.
            while (j < n && text[j] != '>')
            {
                const char c = text[j];
                std::size_t end = j + 1;
                std::uint8_t style = 8;
                if (c == '"' || c == '\'')
                {
                    // A quoted value may cross lines and contain '>', and backslashes have no
                    // meaning here, unlike in quoted_end.
                    const std::size_t close = text.find(c, j + 1);
                    end = close == std::string_view::npos ? n : close + 1;
                    style = c == '"' ? 6 : 7;
                }
                else if (is_word_char(c))
                {
                    while (end < n && (is_word_char(text[end]) || text[end] == ':' ||
                                       text[end] == '-' || text[end] == '.'))
                        ++end;
                    style = 3;
                }
                else if (c == '/' || c == '?')
                    style = declaration ? 13 : 11;
                fill(styles, j, end, style);
                j = end;
            }
            if (j < n)
            {
                styles[j] = declaration ? 13 : (j > i && text[j - 1] == '/') ? 11 : 1;
                ++j;
            }
            i = j;
        }
        else
            styles[i++] = 0;
    }
}

void lex_props(std::string_view text, const ZPTextLexerKeywords&, std::uint8_t* styles)
{
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n;)
    {
        std::size_t end = std::min(n, text.find_first_of("\r\n", i));
        std::size_t first = i;
        while (first < end && (text[first] == ' ' || text[first] == '\t'))
            ++first;
        // The line starts out as default; the branches below then overwrite parts of it, which
        // leaves leading blanks and the value after a separator at 0.
        fill(styles, i, end, 0);
        if (first < end && (text[first] == '#' || text[first] == ';' || text[first] == '!'))
            fill(styles, first, end, 1);
        else if (first < end && text[first] == '[')
            fill(styles, first, end, 2);
        else if (first < end && text[first] == '@')
            fill(styles, first, end, 4);
        else
        {
            // The search may run beyond this line, so the test against end rejects both a
            // separator on a later line and npos.
            const std::size_t equals = text.find_first_of("=:", first);
            if (equals < end)
            {
                fill(styles, first, equals, 5);
                styles[equals] = 3;
            }
        }
        // Taking in the line ends also moves the scan forward when the line is empty.
        while (end < n && (text[end] == '\r' || text[end] == '\n'))
            styles[end++] = 0;
        i = end;
    }
}

struct SLexerEntry
{
    const char* name;
    ZPTextLexerFunction function;
};

// Names must be in lower case here, since the lookup lowers only the name it is asked for.
constexpr SLexerEntry lexers[] = {
    {"cpp", lex_cpp},         {"cppnocase", lex_cpp}, {"java", lex_cpp},
    {"javascript", lex_cpp},  {"cs", lex_cpp},        {"xml", lex_xml},
    {"hypertext", lex_xml},   {"html", lex_xml},      {"props", lex_props},
    {"properties", lex_props}, {"null", lex_null},
};
} // namespace

ZPTextLexerFunction fnFindTextLexer(std::string_view name)
{
    for (const SLexerEntry& entry : lexers)
    {
        const std::string_view key(entry.name);
        // The sizes are compared first because std::equal reads as many bytes from name as the key
        // has.
        if (key.size() == name.size() &&
            std::equal(key.begin(), key.end(), name.begin(), [](char a, char b)
                       { return a == std::tolower(static_cast<unsigned char>(b)); }))
            return entry.function;
    }
    return nullptr;
}
