// The command-line splitter of the launch layer (ZPLaunch::split_command_line).
// Input: the command line, as bytes.
// Checks: splitting a line made by quoting every argument gives the arguments back; on valid
// UTF-8 without NUL (bytes the toolkit decodes and encodes back unchanged) the result equals
// the toolkit's own Unix splitting.
#include "fuzz/FuzzSupport.h"
#include "pallwick/common/src/services/ZPLaunch.h"

#include <string>
#include <string_view>
#include <vector>
#include <wx/cmdline.h>

namespace
{
using vindle_fuzz::check;

// The argument in double quotes, with backslashes before backslashes and double quotes.
std::string quoted(const std::string& arg)
{
    std::string out = "\"";
    for (char c : arg)
    {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    return out + "\"";
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> args = ZPLaunch::split_command_line(line);

    std::string rebuilt;
    for (const std::string& arg : args)
        rebuilt += (rebuilt.empty() ? "" : " \t ") + quoted(arg);
    check(ZPLaunch::split_command_line(rebuilt) == args, "quoted arguments split back");

    if (line.find('\0') == std::string_view::npos)
    {
        // Only where the toolkit reads the bytes as they are (it accepts some overlong
        // forms, which it then writes differently).
        const wxString text = wxString::FromUTF8(line.data(), line.size());
        const wxScopedCharBuffer back = text.utf8_str();
        if (std::string_view(back.data(), back.length()) == line)
        {
            std::vector<std::string> oracle;
            for (const wxString& arg :
                 wxCmdLineParser::ConvertStringToArgs(text, wxCMD_LINE_SPLIT_UNIX))
            {
                const wxScopedCharBuffer utf8 = arg.utf8_str();
                oracle.emplace_back(utf8.data(), utf8.length());
            }
            check(oracle == args, "same arguments as the toolkit's splitting");
        }
    }
    return 0;
}
