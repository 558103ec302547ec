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
    // The expander's rule: a macro runs from "$(" to the first ")".
    const auto macro_length = [](std::string_view text, std::size_t at) -> std::size_t
    {
        if (text[at] != '$' || at + 1 == text.size() || text[at + 1] != '(')
            return 0;
        const std::size_t close = text.find(')', at + 2);
        return close == std::string_view::npos ? text.size() - at : close + 1 - at;
    };
    std::vector<ZPCliSccTemplateWord> words;
    for (const ZPLaunch::SWord& split : ZPLaunch::split_words(line, macro_length))
    {
        ZPCliSccTemplateWord word;
        word.quoted = split.quoted;
        // Literal dollar signs are written "$($)", so that no macro arises from them.
        const auto literals = [&](std::size_t from, std::size_t to)
        {
            for (; from < to; ++from)
                word.text += split.text[from] == '$' ? std::string("$($)")
                                                     : std::string(1, split.text[from]);
        };
        std::size_t at = 0;
        for (const auto& [offset, length] : split.atoms)
        {
            literals(at, offset);
            word.text.append(split.text, offset, length);
            at = offset + length;
        }
        literals(at, split.text.size());
        if (!split.quoted && split.atoms.size() == 1 && split.atoms[0].first == 0 &&
            split.atoms[0].second == split.text.size() && split.text.size() > 3 &&
            split.text.back() == ')')
        {
            const std::string body = split.text.substr(2, split.text.size() - 3);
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
