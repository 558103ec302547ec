// Source-control command-line templates split into words and expanded word by word
// (ZPFSCliSccCommandWords).
// Input: the template, as bytes.
// Checks: without "$" the words are the launch layer's arguments of the same line; the
// expansion never fails on a template the macro expander accepts, and a variable whose value
// holds blanks, quotes and backslashes stays one argument wherever it stands alone.
#include "fuzz/FuzzSupport.h"
#include "pallwick/common/src/services/ZPLaunch.h"
#include "pallwick/common/src/zpfsclisccplugin/ZPFSCliSccCommandWords.h"

#include <string>
#include <string_view>
#include <vector>

using vindle_fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    const std::vector<ZPCliSccTemplateWord> words = fnSplitCliSccTemplate(line);
    if (line.find('$') == std::string_view::npos)
    {
        std::vector<std::string> texts;
        for (const ZPCliSccTemplateWord& word : words)
            texts.push_back(word.text);
        check(texts == ZPLaunch::split_command_line(line), "same words as the launch layer");
    }

    const ZubDescStr text = ZPLaunch::utf8_text(line);
    if (!text.check_encoding())
        return 0;
    ZPCliSccCommandVariables variables;
    const std::string value = "a b 'c\" \\d\t";
    variables.set(ZPLaunch::utf8_text("v"), ZPLaunch::utf8_text(value));
    variables.set_words(ZPLaunch::utf8_text("w"), {"x y", "", "z"});
    ZubDescStr whole;
    const bool accepted = fnExpandCliSccMacros(variables.values, text, whole).code() < 1000;
    std::vector<std::string> arguments;
    const bool expanded = fnExpandCliSccWords(variables, text, arguments).code() < 1000;
    check(accepted == expanded, "the words expand exactly when the whole template does");

    // "$(v)" standing alone after the template is one more argument, equal to the value.
    std::vector<std::string> with_value;
    const ZubDescStr extended = ZPLaunch::utf8_text(std::string(line) + " $(v)");
    if (expanded && line.find_first_of("\\\"'$") == std::string_view::npos &&
        fnExpandCliSccWords(variables, extended, with_value).code() < 1000)
    {
        check(with_value.size() == arguments.size() + 1, "a value is one argument");
        check(with_value.back() == value, "the value arrives unchanged");
    }
    return 0;
}
