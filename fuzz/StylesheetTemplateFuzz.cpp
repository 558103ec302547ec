// The stylesheet processor's command template (fnStylesheetProcessorTask): a configured
// template split into arguments and filled with paths.
// Input: a mode byte, then template, input, stylesheet, output and folder separated by NUL.
// Checks: the paths never add or split arguments (one argument per token of the template);
// a token that is exactly one placeholder receives its value unchanged, or with "./" in
// front for a path beginning with "-".
#include "fuzz/FuzzSupport.h"
#include "pallwick/common/src/services/ZPCommandRunners.h"
#include "pallwick/common/src/services/ZPLaunch.h"

#include <string>
#include <vector>

namespace
{
using vindle_fuzz::check;

void replace_all(std::string& text, const std::string& search, const std::string& replacement)
{
    for (std::size_t at = text.find(search); at != std::string::npos;
         at = text.find(search, at + replacement.size()))
        text.replace(at, search.size(), replacement);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vindle_fuzz::Input in(data, size);
    const bool default_template = in.flag();
    std::string pattern = default_template ? "" : std::string(in.take_until('\0'));
    std::string values[4];
    for (int i = 1; i < 4; ++i)
        values[i] = std::string(in.take_until('\0'));
    values[0] = std::string(in.rest());

    ZPProcessParams task;
    try
    {
        task = fnStylesheetProcessorTask(
            ZPLaunch::utf8_text(values[1]), ZPLaunch::utf8_text(values[2]),
            ZPLaunch::utf8_text(values[3]), ZPLaunch::utf8_text(pattern),
            ZPLaunch::utf8_text(values[0]));
    }
    catch (const ZubError& e)
    {
        check(e.code() >= 1000, "failures are codes of 1000 and more");
        return 0;
    }

    if (pattern.empty())
    {
        pattern = "$0 --nonet --nomkdir -o $3 $2 $1";
        values[0] = "xsltproc";
    }
    replace_all(pattern, "$(input)", "$1");
    replace_all(pattern, "$(xsl)", "$2");
    replace_all(pattern, "$(output)", "$3");
    const std::vector<std::string> tokens = ZPLaunch::split_command_line(pattern);
    std::vector<std::string> args;
    for (auto it = task.texts.Begin(); it != task.texts.End(); ++it)
        args.push_back(ZPLaunch::utf8_bytes(*it));
    check(args.size() == tokens.size(), "one argument per token");
    for (std::size_t i = 0; i < tokens.size() && i < args.size(); ++i)
    {
        const std::string& token = tokens[i];
        if (token.size() != 2 || token[0] != '$' || token[1] < '0' || token[1] > '3')
            continue;
        const int n = token[1] - '0';
        const std::string expected =
            n != 0 && !values[n].empty() && values[n][0] == '-' ? "./" + values[n] : values[n];
        // Values that are not valid UTF-8 may come back converted.
        if (ZPLaunch::utf8_bytes(ZPLaunch::utf8_text(expected)) == expected)
            check(args[i] == expected, "a placeholder token receives its value");
    }
    return 0;
}
