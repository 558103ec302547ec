// Command-line templates split into words and expanded word by word.
#include "pallwick/common/src/zpfsclisccplugin/ZPFSCliSccCommandWords.h"

#include "pallwick/common/src/services/ZPCommandRunners.h"
#include "pallwick/common/src/services/ZPLaunch.h"

namespace
{
std::string joined(const std::vector<std::string>& list)
{
    std::string out;
    for (std::size_t i = 0; i < list.size(); ++i)
    {
        if (i != 0)
            out += ' ';
        out += list[i];
    }
    return out;
}

bool is_blank(char c)
{
    return c == ' ' || c == '\t';
}
} // namespace

void ZPCliSccCommandVariables::set(const ZubDescStr& name, const ZubDescStr& value)
{
    words.erase(ZPLaunch::utf8_bytes(name));
    fnSetCliSccMacroVariable(values, name, value);
}

void ZPCliSccCommandVariables::set_words(const ZubDescStr& name, std::vector<std::string> list)
{
    fnSetCliSccMacroVariable(values, name, ZPLaunch::utf8_text(joined(list)));
    words[ZPLaunch::utf8_bytes(name)] = std::move(list);
}

std::vector<ZPCliSccTemplateWord> fnSplitCliSccTemplate(std::string_view line)
{
    std::vector<ZPCliSccTemplateWord> words;
    std::size_t p = 0;
    const std::size_t end = line.size();
    for (;;)
    {
        while (p != end && is_blank(line[p]))
            ++p;
        if (p == end)
            break;

        ZPCliSccTemplateWord word;
        bool escaped = false;
        bool in_quotes = false;
        char delimiter = 0;
        std::size_t macros = 0;
        std::size_t literals = 0;
        for (; p != end; ++p)
        {
            const char ch = line[p];
            if (escaped)
                escaped = false;
            else
            {
                if (ch == '$' && p + 1 != end && line[p + 1] == '(')
                {
                    // The expander's rule: a macro runs to the first ")".
                    const std::size_t close = line.find(')', p + 2);
                    const std::size_t stop = close == std::string_view::npos ? end : close + 1;
                    word.text.append(line.substr(p, stop - p));
                    ++macros;
                    p = stop - 1;
                    continue;
                }
                if (in_quotes)
                {
                    if (ch == delimiter)
                    {
                        in_quotes = false;
                        continue;
                    }
                }
                else
                {
                    if (ch == '"' || ch == '\'')
                    {
                        in_quotes = true;
                        word.quoted = true;
                        delimiter = ch;
                        continue;
                    }
                    if (is_blank(ch))
                        break;
                }
                if (ch == '\\')
                {
                    escaped = true;
                    word.quoted = true;
                    continue;
                }
            }
            ++literals;
            if (ch == '$')
                word.text += "$($)";
            else
                word.text += ch;
        }
        if (!word.quoted && macros == 1 && literals == 0 && word.text.size() > 3 &&
            word.text.back() == ')')
        {
            const std::string body = word.text.substr(2, word.text.size() - 3);
            if (body.find(':') == std::string::npos)
                word.lone_variable = body;
        }
        words.push_back(std::move(word));
    }
    return words;
}

ZubError fnExpandCliSccWords(const ZPCliSccCommandVariables& variables,
                             const ZubDescStr& template_text, std::vector<std::string>& out)
{
    ZubDescStr whole;
    if (const ZubError code = fnExpandCliSccMacros(variables.values, template_text, whole, true);
        code.is_failure())
        return code;
    std::string bytes;
    try
    {
        bytes = ZPLaunch::utf8_bytes(template_text);
    }
    catch (const ZubError& error)
    {
        return error;
    }
    std::vector<std::string> result;
    for (const ZPCliSccTemplateWord& word : fnSplitCliSccTemplate(bytes))
    {
        if (!word.lone_variable.empty())
            if (const auto list = variables.words.find(word.lone_variable);
                list != variables.words.end())
            {
                result.insert(result.end(), list->second.begin(), list->second.end());
                continue;
            }
        ZubDescStr value;
        if (const ZubError code =
                fnExpandCliSccMacros(variables.values, ZPLaunch::utf8_text(word.text), value, true);
            code.is_failure())
            return code;
        std::string argument = ZPLaunch::utf8_bytes(value);
        if (argument.empty() && !word.quoted)
            continue;
        result.push_back(std::move(argument));
    }
    out = std::move(result);
    return ZubError(0);
}

ZubDescStr fnCliSccDisplayLine(const std::vector<std::string>& arguments)
{
    std::vector<std::string> shown;
    shown.reserve(arguments.size());
    for (const std::string& argument : arguments)
        shown.push_back(fnEscapeCommandArgumentUtf8(argument));
    return ZPLaunch::utf8_text(joined(shown));
}
