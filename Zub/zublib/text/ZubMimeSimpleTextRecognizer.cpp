#include "Zub/zublib/text/ZubMimeSimpleTextRecognizer.h"

#include "Zub/zublib/text/ZubCPIterators.h"
#include "Zub/zublib/text/ZubMbcsTool.h"
#include "Zub/zublib/text/ZubMimeTextSample.h"

#include <cstring>

namespace ZubMime
{

namespace
{

// The space set of trim_spaces: ASCII spaces, plus the Unicode spaces in Unicode texts.
bool is_space(std::uint32_t c, bool unicode)
{
    if (c == 32 || (c >= 9 && c <= 13))
        return true;
    if (!unicode)
        return false;
    return c == 0x1680 || c == 0x180E || (c >= 0x2000 && c <= 0x200A) || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

// Up to `capacity` code points of `text` after its leading white space, ASCII letters
// lowered. Characters are decoded in the text's encoding when it is a Unicode form or a
// single-byte code page that has a decoder, else (UTF-7 among them) as US-ASCII (one byte
// each). Returns the count stored; decoding stops at an incomplete or invalid character.
std::size_t leading_chars(const ZubDescStr& text, std::uint32_t* out, std::size_t capacity)
{
    const EEncoding encoding = text.get_encoding();
    const bool unicode = ZubMbcsTool::is_unicode_encoding(encoding);
    const bool decoded = (unicode || ZubMbcsTool::get_max_char_bytes(encoding) == 1) &&
                         text.get_table()->iterator != &ZubUnknownMBCSIterator::instance;
    const std::uint8_t* data = text.get_data();
    const std::uint32_t length = text.get_byte_length();
    if (data == nullptr || length == 0)
        return 0;
    ZubMbcsTool tool;
    ZubMbcsTool::CPIterator it;
    if (decoded)
    {
        tool = ZubMbcsTool(encoding);
        it = ZubMbcsTool::CPIterator(tool, data, 0);
    }
    std::uint32_t byte = 0;
    std::size_t count = 0;
    bool leading = true;
    while (count < capacity)
    {
        std::uint32_t c;
        if (decoded)
        {
            if (it.position() >= length)
                break;
            c = it.next_checked(length);
            if (c == ZUB_INVALID_CP)
                break;
        }
        else
        {
            if (byte >= length)
                break;
            c = data[byte++];
        }
        if (leading && is_space(c, unicode))
            continue;
        leading = false;
        if (c >= 'A' && c <= 'Z')
            c += 'a' - 'A';
        out[count++] = c;
    }
    return count;
}

} // namespace

int SimpleTextRecognizer::recognize_content(ZubByteStream& stream, const SHints& hints,
                                            EConfidence& confidence, ZubDescStr& mime) const
{
    ZubDescStr sample;
    const int code = read_text_sample(stream, hints, sample, SAMPLE_BYTES);
    if (code != 0)
        return code;

    struct SPrefix
    {
        const char* prefix;
        const char* mime;
    };
    static const SPrefix prefixes[] = {
        {"<?xml", "text/xml"},
        {"<html", "text/html"},
        {"#!", "text/plain"},
    };
    std::uint32_t head[5];
    const std::size_t count = leading_chars(sample, head, 5);
    for (const SPrefix& entry : prefixes)
    {
        const std::size_t n = std::strlen(entry.prefix);
        if (count < n)
            continue;
        bool equal = true;
        for (std::size_t i = 0; i < n && equal; ++i)
            equal = head[i] == static_cast<std::uint8_t>(entry.prefix[i]);
        if (equal)
        {
            confidence = Certain;
            mime = ZubDescStr(entry.mime, ZUB_STR_END, ZubEnc::us_ascii);
            return 0;
        }
    }
    confidence = Probable;
    mime = ZubDescStr("text/plain", ZUB_STR_END, ZubEnc::us_ascii);
    return 0;
}

} // namespace ZubMime
