// Expansion of source-control command-line macros.
#include "pallwick/common/src/zpfsclisccplugin/ZPFSCliSccMacros.h"

#include "Zub/zublib/core/ZubDate.h"
#include "Zub/zublib/core/ZubTranslate.h"
#include "pallwick/common/src/remote/NQUri.h"

#include <string>
#include <vector>

namespace
{
using Utf8 = ZubDescStrE<65001>;

ZubDescStr utf8_text(const std::string& bytes)
{
    return XMLite::utf8_bytes(bytes.data(), bytes.size());
}

bool is_separator(char c)
{
    return c == '/' || c == '\\';
}

std::string with_backslashes(const std::string& value, const char* set)
{
    std::string out;
    out.reserve(value.size());
    for (const char c : value)
    {
        if (c != '\0' && std::char_traits<char>::find(set, std::char_traits<char>::length(set), c))
            out += '\\';
        out += c;
    }
    return out;
}

// A function of the table: the value in, the argument, the value out.
using Function = ZubError (*)(std::string& value, const std::string& argument);

ZubError f_strftime(std::string& value, const std::string& argument)
{
    ZubDescStr format = utf8_text(argument);
    if (const int code = format.convert_to(ZubEnc::us_ascii, true); code >= 1000)
        return ZubError(code);
    ZubDate date;
    const int code = ZubDate::parse_format(
        date, ZubDescStr("%Y-%m-%d %H:%M:%S.%l %z", ZUB_STR_END, ZubEnc::us_ascii),
        utf8_text(value));
    if (code >= 1000)
        return ZubError(code);
    // An empty format writes nothing (the toolkit's formatter refuses it).
    if (format.is_empty())
    {
        value.clear();
        return ZubError(0);
    }
    int format_code = 0;
    const ZubDescStr text = date.format(format, false, false, &format_code);
    if (format_code >= 1000)
        return ZubError(format_code);
    value = XMLite::utf8_string(text);
    return ZubError(0);
}

ZubError f_unixcmdescape(std::string& value, const std::string&)
{
    value = with_backslashes(value, " \\'");
    return ZubError(0);
}

ZubError f_unixshescape(std::string& value, const std::string&)
{
    value = with_backslashes(value, " \\'#;$\"`*?(){}[]<>|&");
    return ZubError(0);
}

ZubError f_noleadsep(std::string& value, const std::string&)
{
    if (!value.empty() && is_separator(value.front()))
        value.erase(0, 1);
    return ZubError(0);
}

ZubError f_notrailsep(std::string& value, const std::string&)
{
    // A lone separator is the root itself.
    if (value.size() > 1 && is_separator(value.back()))
        value.pop_back();
    return ZubError(0);
}

ZubError f_urldecode(std::string& value, const std::string&)
{
    value = XMLite::utf8_string(NQUri::unescape(utf8_text(value)));
    return ZubError(0);
}

ZubError f_urlencode(std::string& value, const std::string&)
{
    value = XMLite::utf8_string(NQUri::escape(utf8_text(value), true, true, true));
    return ZubError(0);
}

ZubError f_urlencodepath(std::string& value, const std::string&)
{
    value = XMLite::utf8_string(NQUri::escape(utf8_text(value), true, true, false));
    return ZubError(0);
}

std::size_t last_separator(const std::string& value)
{
    return value.find_last_of("/\\");
}

ZubError f_dirname(std::string& value, const std::string&)
{
    const std::size_t at = last_separator(value);
    value = at == std::string::npos ? std::string() : value.substr(0, at);
    return ZubError(0);
}

ZubError f_filename(std::string& value, const std::string&)
{
    const std::size_t at = last_separator(value);
    if (at != std::string::npos)
        value.erase(0, at + 1);
    return ZubError(0);
}

// Both separators become "/", the local one on this platform too.
ZubError f_slashes(std::string& value, const std::string&)
{
    for (char& c : value)
        if (c == '\\')
            c = '/';
    return ZubError(0);
}

std::string yes_if(bool condition)
{
    return condition ? "yes" : std::string();
}

ZubError f_equal(std::string& value, const std::string& argument)
{
    value = yes_if(value == argument);
    return ZubError(0);
}

ZubError f_beginwith(std::string& value, const std::string& argument)
{
    value = yes_if(value.compare(0, argument.size(), argument) == 0);
    return ZubError(0);
}

ZubError f_endwith(std::string& value, const std::string& argument)
{
    value = yes_if(value.size() >= argument.size() &&
                   value.compare(value.size() - argument.size(), argument.size(), argument) == 0);
    return ZubError(0);
}

ZubError f_leadsepasos(std::string& value, const std::string&)
{
    if (value.empty() || value.front() != '/')
        value.insert(0, 1, '/');
    return ZubError(0);
}

ZubError f_unchanged(std::string&, const std::string&)
{
    return ZubError(0);
}

const struct
{
    const char* name;
    Function function;
} functions[] = {
    {"strftime", f_strftime},
    {"cmdescape", f_unixcmdescape},
    {"noleadsep", f_noleadsep},
    {"notrailsep", f_notrailsep},
    {"urldecode", f_urldecode},
    {"urlencode", f_urlencode},
    {"dirname", f_dirname},
    {"filename", f_filename},
    {"localpathsep", f_slashes},
    {"urlpathsep", f_slashes},
    {"urlencodepath", f_urlencodepath},
    {"equal", f_equal},
    {"beginwith", f_beginwith},
    {"endwith", f_endwith},
    {"leadsepasos", f_leadsepasos},
    {"unixcmdescape", f_unixcmdescape},
    {"unixshescape", f_unixshescape},
};

Function find_function(const std::string& name, bool in_argument)
{
    for (const auto& entry : functions)
        if (name == entry.name)
        {
            const bool escaping = entry.function == f_unixcmdescape ||
                                  entry.function == f_unixshescape;
            return in_argument && escaping ? f_unchanged : entry.function;
        }
    return nullptr;
}

std::string trimmed(const std::string& text)
{
    const char* blanks = " \t\r\n\f\v";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

ZubError macro_error(const char* message, const std::string& piece,
                     const std::string& template_bytes, const std::string& name = std::string())
{
    return ZubError(1001, zub_translate(message, zub_catalog_domain), utf8_text(piece),
                    utf8_text(template_bytes), utf8_text(name));
}

// One macro body: the variable's value through its functions.
ZubError expand_body(const ZPCliSccMacroVariables& variables, const std::string& body,
                     const std::string& piece, const std::string& template_bytes,
                     bool in_argument, std::string& out)
{
    if (body == "$")
    {
        out.assign(1, '$');
        return ZubError(0);
    }
    std::string name = body;
    std::string function_list;
    std::string argument;
    const std::size_t first = body.find(':');
    if (first != std::string::npos)
    {
        const std::size_t second = body.find(':', first + 1);
        const std::size_t third =
            second == std::string::npos ? std::string::npos : body.find(':', second + 1);
        if (third == std::string::npos)
            return macro_error("Syntax error near $0 out of $1", piece, template_bytes);
        function_list = body.substr(first + 1, second - first - 1);
        name = body.substr(second + 1, third - second - 1);
        argument = body.substr(third + 1);
    }
    if (name.empty())
        return macro_error("Wrong macro name near $0 out of $1", piece, template_bytes, name);

    std::vector<Function> chain;
    if (!function_list.empty())
    {
        std::size_t start = 0;
        while (true)
        {
            const std::size_t comma = function_list.find(',', start);
            const std::string function_name = trimmed(function_list.substr(
                start, comma == std::string::npos ? std::string::npos : comma - start));
            const Function function = find_function(function_name, in_argument);
            if (!function)
                return macro_error("Unknown command $2 near $0 out of $1", piece, template_bytes,
                                   function_name);
            chain.push_back(function);
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
    }
    std::string value = XMLite::utf8_string(fnGetCliSccMacroVariable(variables, utf8_text(name)));
    for (const Function function : chain)
        if (const ZubError code = function(value, argument); code.code() >= 1000)
            return code;
    out = std::move(value);
    return ZubError(0);
}
} // namespace

ZubError fnExpandCliSccMacros(const ZPCliSccMacroVariables& variables,
                              const ZubDescStr& template_text, ZubDescStr& result,
                              bool in_argument)
{
    std::string source;
    try
    {
        source = XMLite::utf8_string(template_text);
    }
    catch (const ZubError& error)
    {
        return error;
    }
    std::size_t open = source.find("$(");
    if (open == std::string::npos)
    {
        result = template_text;
        return ZubError(0);
    }
    std::string out = source.substr(0, open);
    while (open != std::string::npos)
    {
        const std::size_t start = open + 2;
        const std::size_t next = source.find("$(", start);
        const std::string piece =
            source.substr(start, next == std::string::npos ? std::string::npos : next - start);
        const std::size_t close = piece.find(')');
        if (close == std::string::npos)
            return macro_error("Syntax error near $0 out of $1", piece, source);
        std::string value;
        if (const ZubError code =
                expand_body(variables, piece.substr(0, close), piece, source, in_argument, value);
            code.code() >= 1000)
            return code;
        out += value;
        out.append(piece, close + 1);
        open = next;
    }
    result = utf8_text(out);
    return ZubError(0);
}

void fnSetCliSccMacroVariable(ZPCliSccMacroVariables& variables, const ZubDescStr& name,
                              const ZubDescStr& value)
{
    variables[Utf8(name)] = Utf8(value);
}

ZubDescStrE<65001> fnGetCliSccMacroVariable(const ZPCliSccMacroVariables& variables,
                                            const ZubDescStr& name)
{
    if (name.is_empty())
        return Utf8();
    const auto found = variables.Find(Utf8(name));
    return found == variables.End() ? Utf8() : *found;
}
