// ZubJavaScript keywords: the table of reserved words and their lookup by length.
#include "Zub/zublib/script/ZubScriptKeywords.h"

#include "Zub/zublib/script/ZubScriptTextSupport.h"

#include <cstdint>
#include <cstring>

namespace ZubJavaScript
{
namespace
{
// These must match the table: "do" has 2 letters and "__litteralstr" 13. A longer word would be
// written outside the rows of LengthIndex.
constexpr std::size_t kShortest = 2;
constexpr std::size_t kLongest = 13;

// Index k - 1 holds keyword k.
static_assert(keyword_count == 60);
// The position is the keyword's number, "break" being 1 and "public" 60, so a word put in the
// middle renumbers those after it.
const char* const kKeywords[keyword_count] = {
    "break",     "else",       "switch",    "case",     "return",   "throw",     "continue",
    "for",       "void",       "default",   "do",       "if",       "while",     "this",
    "new",       "delete",     "typeof",    "function", "var",      "true",      "false",
    "try",       "catch",      "finally",   "with",     "in",       "instanceof", "null",
    "__litteralstr", "abstract", "enum",    "int",      "short",    "boolean",   "export",
    "interface", "static",     "byte",      "extends",  "long",     "super",     "char",
    "final",     "native",     "synchronized", "class",     "float",    "package",  "throws",    "const",
    "goto",      "private",    "transient", "debugger", "implements", "protected", "volatile",
    "double",    "import",     "public"};

// The keyword numbers of each length, ascending, ended by 0; built once.
struct LengthIndex
{
    // The additional column keeps a closing 0 even if all the words had the same length.
    std::uint8_t ids[kLongest + 1][keyword_count + 1] = {};

    LengthIndex()
    {
        std::size_t used[kLongest + 1] = {};
        for (int k = 0; k < keyword_count; ++k)
        {
            const std::size_t length = std::strlen(kKeywords[k]);
            ids[length][used[length]++] = std::uint8_t(k + 1);
        }
    }
};

const LengthIndex& length_index()
{
    static const LengthIndex index;
    return index;
}
} // namespace

bool find_keyword(const char* bytes, std::size_t length, int& id)
{
    id = -1;
    // Must come before the table is used, because length picks the row.
    if (length < kShortest || length > kLongest)
        return false;
    for (std::size_t i = 0; i < length; ++i)
    {
        const unsigned char byte = static_cast<unsigned char>(bytes[i]);
        // A quick refusal of digits, capitals and non-ASCII bytes. The range also lets the
        // backquote through, which the comparison below then rejects.
        if (byte < '_' || byte > 'z')
            return false;
    }
    for (const std::uint8_t* k = length_index().ids[length]; *k != 0; ++k)
    {
        if (std::memcmp(kKeywords[*k - 1], bytes, length) == 0)
        {
            id = *k;
            return true;
        }
    }
    return false;
}

bool get_keyword_id(const ZubDescStr& text, int& id)
{
    id = -1;
    // An empty text is treated as single-byte without asking for its unit size, and find_keyword
    // refuses it for its length.
    const std::uint32_t unit = text.get_byte_length() == 0 ? 1 : text.get_unit_size();
    if (unit == 1)
        return find_keyword(reinterpret_cast<const char*>(text.get_data()),
                            text.get_byte_length(), id);
    // Keeps the loop below within the 13 places of narrow.
    if (text.get_length() > kLongest)
        return false;
    char narrow[kLongest];
    std::size_t length = 0;
    for (detail::CharCursor cursor(text); !cursor.at_end();)
    {
        const std::uint32_t c = cursor.next();
        // Tested on the full character before it is cut to a byte: U+0164 would otherwise become
        // "d" and could complete a keyword.
        if (c < '_' || c > 'z')
            return false;
        narrow[length++] = char(c);
    }
    return find_keyword(narrow, length, id);
}

bool get_keyword_text(int id, ZubDescStr& text)
{
    // Numbers start at 1. For one out of range, text is left as it was.
    if (id < 1 || id > keyword_count)
        return false;
    const char* word = kKeywords[id - 1];
    text.set_static(word, std::strlen(word), ZubEnc::us_ascii);
    return true;
}
} // namespace ZubJavaScript
