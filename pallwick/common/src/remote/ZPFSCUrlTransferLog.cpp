// The transfer log's texts: masking first, then the text check, then trimming.
#include "pallwick/common/src/remote/ZPFSCUrlTransferLog.h"

#include <string_view>

namespace zp_transfer_log
{
namespace
{
constexpr std::string_view hidden = "-------";

bool starts_with_no_case(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
    {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        char p = prefix[i];
        if (p >= 'A' && p <= 'Z')
            p = char(p - 'A' + 'a');
        if (c != p)
            return false;
    }
    return true;
}

// The part of a line (without its end) that stays, or npos when the line is a secret's
// whole: the length of "Authorization:" and the like, after which the value is hidden.
std::size_t secret_prefix(std::string_view line)
{
    // Blanks before the name do not make a header line any less read by a server.
    std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string_view::npos)
        return std::string_view::npos;
    const std::string_view rest = line.substr(start);
    for (std::string_view name : {std::string_view("authorization"),
                                  std::string_view("proxy-authorization")})
        if (starts_with_no_case(rest, name))
        {
            std::size_t at = name.size();
            while (at < rest.size() && (rest[at] == ' ' || rest[at] == '\t'))
                ++at;
            if (at < rest.size() && rest[at] == ':')
                return start + at + 1;
        }
    if (starts_with_no_case(rest, "pass "))
        return start + 4;
    return std::string_view::npos;
}

std::string masked(std::string_view text)
{
    if (text.starts_with("PASS "))
        return "PASS " + std::string(hidden);
    std::string out;
    out.reserve(text.size());
    bool in_secret = false;
    std::size_t start = 0;
    while (start < text.size())
    {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos)
            end = text.size();
        std::size_t next = end;
        while (next < text.size() && (text[next] == '\r' || text[next] == '\n'))
            ++next;
        const std::string_view line = text.substr(start, end - start);
        const std::string_view ending = text.substr(end, next - end);
        // A line that starts with a blank continues the header before it.
        const bool continues = !line.empty() && (line[0] == ' ' || line[0] == '\t');
        if (in_secret && continues)
        {
            start = next;
            continue;
        }
        const std::size_t keep = secret_prefix(line);
        in_secret = keep != std::string_view::npos;
        if (in_secret)
        {
            out += line.substr(0, keep);
            out += ' ';
            out += hidden;
        }
        else
            out += line;
        out += ending;
        start = next;
    }
    return out;
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool valid_utf8(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size())
    {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80)
        {
            ++i;
            continue;
        }
        std::size_t length = 0;
        unsigned long code = 0;
        if (c >= 0xC2 && c <= 0xDF)
            length = 2, code = c & 0x1F;
        else if (c >= 0xE0 && c <= 0xEF)
            length = 3, code = c & 0x0F;
        else if (c >= 0xF0 && c <= 0xF4)
            length = 4, code = c & 0x07;
        else
            return false;
        if (i + length > text.size())
            return false;
        for (std::size_t k = 1; k < length; ++k)
        {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (next & 0x3F);
        }
        if ((length == 3 && code < 0x800) || (length == 4 && (code < 0x10000 || code > 0x10FFFF))
            || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

bool blank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}
} // namespace

std::string shown_text(const char* data, std::size_t size)
{
    // The text is masked as its lines will start once shown: a NUL (which would cut the
    // entry short) already a blank and the leading blanks gone, so that no line reads as a
    // password or an authorisation header without having been masked as one.
    std::string raw(data ? data : "", data ? size : 0);
    for (char& c : raw)
        if (c == '\0')
            c = ' ';
    std::size_t begin = 0;
    while (begin < raw.size() && blank(raw[begin]))
        ++begin;
    std::string text = masked(std::string_view(raw).substr(begin));
    // Not UTF-8 means bytes above 127, which US-ASCII does not read either.
    if (!valid_utf8(text))
        return "<cryptic data>";
    std::size_t end = text.size();
    while (end > 0 && blank(text[end - 1]))
        --end;
    text.resize(end);
    return text;
}

std::string line(const std::string& label, const std::string& server, EDirection direction,
                 const std::string& text)
{
    std::string out = label;
    out += " [";
    out += server;
    out += "]: ";
    out += char(direction);
    out += ' ';
    out += text;
    return out;
}
} // namespace zp_transfer_log
