// The transfer log's text of one libcurl debug callback (zp_transfer_log::shown_text).
// Input: byte 0 = how a secret is planted (0 none; 1 "PASS " first; 2 a "PASS " line; 3 an
// "Authorization:" line; 4 a "Proxy-Authorization:" line, names in the input's case);
// byte 1 = where, as a line index; the rest = the callback text.
// Checks: nothing throws; the planted secret never comes out; the text is UTF-8 or
// "<cryptic data>", with no NUL and no blank at either end; every line that names a
// password or an authorisation header ends with "-------".
#include "fuzz/FuzzSupport.h"

#include "pallwick/common/src/remote/ZPFSCUrlTransferLog.h"

#include <string>
#include <vector>

namespace
{
using vindle_fuzz::check;

const std::string secret = "Zq9SECRETzq9";

std::vector<std::string> lines_of(const std::string& text, const char* ends = "\n")
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= text.size())
    {
        std::size_t end = text.find_first_of(ends, start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::string lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return text;
}

// A line that a server reads as a password or an authorisation header.
bool names_a_secret(const std::string& line)
{
    const std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || start > 0)
        return false;
    const std::string rest = lower(line);
    if (rest.rfind("pass ", 0) == 0)
        return true;
    for (const std::string name : {"authorization", "proxy-authorization"})
        if (rest.rfind(name, 0) == 0)
        {
            std::size_t at = name.size();
            while (at < rest.size() && (rest[at] == ' ' || rest[at] == '\t'))
                ++at;
            if (at < rest.size() && rest[at] == ':')
                return true;
        }
    return false;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vindle_fuzz::InputScope scope;
    vindle_fuzz::Input input(data, size);
    const int plant = int(input.pick(5));
    const std::size_t where = input.pick(8);
    std::string text(input.rest());
    // The secret already in the text is no planted one: it may come out where it stands.
    const bool planted = plant != 0 && text.find(secret) == std::string::npos;
    if (plant == 1)
        text = "PASS " + secret + text;
    else if (plant > 1)
    {
        static const char* const heads[] = {"PASS ", "Authorization: Basic ", "Proxy-Authorization: "};
        std::vector<std::string> lines = lines_of(text);
        const std::size_t at = where % (lines.size() + 1);
        lines.insert(lines.begin() + long(at), std::string(heads[plant - 2]) + secret + "\r");
        text.clear();
        for (std::size_t i = 0; i < lines.size(); ++i)
            text += (i ? "\n" : "") + lines[i];
    }
    try
    {
        const std::string shown = zp_transfer_log::shown_text(text.data(), text.size());
        if (planted)
            check(shown.find(secret) == std::string::npos, "a planted secret never comes out");
        check(shown.find('\0') == std::string::npos, "no NUL comes out");
        if (!shown.empty())
        {
            const std::string ends = " \t\r\n\v\f";
            check(ends.find(shown.front()) == std::string::npos &&
                      ends.find(shown.back()) == std::string::npos,
                  "no blank at either end");
        }
        if (shown != "<cryptic data>")
        {
            // Valid UTF-8: the wide form converts back to the same bytes.
            const ZubDescStr wide = vindle_fuzz::text_of(shown, ZubEnc::utf8);
            check(vindle_fuzz::bytes_of(wide) == shown, "the text is UTF-8");
            for (const std::string& line : lines_of(shown, "\r\n"))
            {
                if (names_a_secret(line))
                    check(line.size() >= 7 && line.compare(line.size() - 7, 7, "-------") == 0,
                          "a secret's line ends with dashes");
            }
        }
        (void)zp_transfer_log::line("FTP", "h", zp_transfer_log::EDirection::remark, shown);
    }
    catch (...)
    {
        check(false, "the transfer log throws nothing");
    }
    return 0;
}
