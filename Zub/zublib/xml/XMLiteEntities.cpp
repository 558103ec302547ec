// XMLite: the default entity table, reference decoding and encoding, and the UTF-8 helpers
// of the model.
#include "Zub/zublib/xml/XMLite.h"

#include <cstring>
#include <optional>
#include <string>

namespace XMLite
{
namespace
{
// The copy takes the terminating zero along ("&quot;" has length 6 and copies 7 bytes), and
// nothing checks the size, so a reference must have at most 11 bytes to fit the 12-byte array.
_tagXmlEntity make_entity(std::uint32_t character, const char* reference)
{
    _tagXmlEntity entity;
    entity.character = character;
    entity.length = static_cast<std::uint32_t>(std::strlen(reference));
    std::memcpy(entity.reference, reference, entity.length + 1);
    return entity;
}

// The result refers to `holder`, not to `text`, so the caller's holder must live as long as the
// returned reference is used.
const ZubDescStr& utf8_of(const ZubDescStr& text, ZubDescStr& holder)
{
    holder = to_utf8(text);
    return holder;
}

// Appends the UTF-8 form of a code point known to be encodable.
void append_utf8(std::string& out, std::uint32_t c)
{
    if (c < 0x80)
        out += static_cast<char>(c);
    else if (c < 0x800)
    {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    else if (c < 0x10000)
    {
        // Three bytes carry 4 + 6 + 6 bits. For U+20AC the shifts give 2, 2 and 0x2C, so the bytes
        // are E2 82 AC.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    else
    {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Hex letters are accepted whatever the radix; read_code_point turns down a digit too large for
// its radix, such as "a" in a decimal reference.
int digit_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The code point written by the digits [begin, end) in `radix` (10 or 16), or false when
// they are no number, overflow 32 bits or name no encodable character.
bool read_code_point(const char* begin, const char* end, int radix, std::uint32_t& code)
{
    // Catches "&#;" and "&#x;", which have no digits and would otherwise end the loop with value
    // 0.
    if (begin == end)
        return false;
    std::uint64_t value = 0;
    for (const char* p = begin; p != end; ++p)
    {
        const int d = digit_value(*p);
        if (d < 0 || d >= radix)
            return false;
        value = value * static_cast<std::uint64_t>(radix) + static_cast<std::uint64_t>(d);
        // Testing after each digit keeps the value within 32 bits before the next multiplication,
        // so the 64-bit arithmetic cannot wrap and a very long number cannot come round to a valid
        // code point.
        if (value > 0xFFFFFFFFu)
            return false;
    }
    if (value == 0 || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF)
        return false;
    code = static_cast<std::uint32_t>(value);
    return true;
}

// Decodes the `length` bytes at `text`; `out` receives the result.
void decode(const XEntities* table, const char* text, std::size_t length, std::string& out)
{
    // One pass from left to right, and decoded output is not scanned again: in "&amp;lt;" the
    // first five bytes become "&" and "lt;" is then copied as plain text, giving "&lt;" rather
    // than "<".
    const char* p = text;
    const char* end = text + length;
    out.reserve(length);
    while (p < end)
    {
        const char* amp =
            static_cast<const char*>(std::memchr(p, '&', static_cast<std::size_t>(end - p)));
        if (!amp)
        {
            out.append(p, static_cast<std::size_t>(end - p));
            break;
        }
        out.append(p, static_cast<std::size_t>(amp - p));
        p = amp;
        const std::size_t rest = static_cast<std::size_t>(end - p);
        if (rest > 1 && p[1] == '#')
        {
            // The semicolon may lie far beyond the reference. In "&#65 or b;" the range handed on
            // is "65 or b", which read_code_point rejects at the space, so the "&" stays literal.
            const char* semicolon = static_cast<const char*>(std::memchr(p + 2, ';', rest - 2));
            if (semicolon)
            {
                // Digits start after "&#x" or "&#". For "&#x42;" the range is "42" in radix 16,
                // which is 66, the letter B.
                const bool hex = rest > 2 && (p[2] == 'x' || p[2] == 'X');
                std::uint32_t code = 0;
                if (read_code_point(p + (hex ? 3 : 2), semicolon, hex ? 16 : 10, code))
                {
                    append_utf8(out, code);
                    p = semicolon + 1;
                    continue;
                }
            }
        }
        else if (table)
        {
            bool matched = false;
            for (auto it = table->Begin(); it != table->End(); ++it)
            {
                // The length test comes first so that the comparison stays inside the text. The
                // first matching record wins, so a reference that begins another one must come
                // after it in the table. References must not be empty, because `p` advances by
                // their length.
                if (it->length <= rest && std::memcmp(p, it->reference, it->length) == 0)
                {
                    append_utf8(out, it->character);
                    p += it->length;
                    matched = true;
                    break;
                }
            }
            if (matched)
                continue;
        }
        // Only the "&" itself is passed over, so a reference directly behind it is still found:
        // "&&lt;" gives "&<".
        out += '&';
        ++p;
    }
}

// The record of each byte value whose character it is (null for the others).
struct SByteEntities
{
    // The pointers lead into the list's own records, so the table of entities must outlive this
    // object and stay unchanged while it is used.
    const _tagXmlEntity* of[256] = {};
    explicit SByteEntities(const XEntities& table)
    {
        // The first record for a character is kept when the table holds several; characters of 256
        // and above have no slot and are not replaced in encoding.
        for (auto it = table.Begin(); it != table.End(); ++it)
            if (it->character < 256 && !of[it->character])
                of[it->character] = &*it;
    }
};
} // namespace

// The address of this table also matters: byte_entities compares against it to pick the prepared
// byte table, so a copy with equal contents gets a byte table built for every call.
const XEntities& default_entities()
{
    static const XEntities table = []
    {
        XEntities list;
        list.AddTail(make_entity('&', "&amp;"));
        list.AddTail(make_entity('"', "&quot;"));
        list.AddTail(make_entity('\'', "&apos;"));
        list.AddTail(make_entity('<', "&lt;"));
        list.AddTail(make_entity('>', "&gt;"));
        return list;
    }();
    return table;
}

const SPrintSettings& default_print_settings()
{
    static const SPrintSettings settings{true, true, &default_entities(), 0};
    return settings;
}

ZubDescStr fault_message(PCODE code)
{
    switch (code)
    {
    case PIE_ALONE_NOT_CLOSED:
        return ZubDescStr("auto-closing tag misses '>' for $0", ZUB_STR_END, ZubEnc::utf8);
    case PIE_NOT_CLOSED:
        return ZubDescStr("closing tag missing for $0", ZUB_STR_END, ZubEnc::utf8);
    case PIE_NOT_NESTED:
        return ZubDescStr("closing tag encountered does not match open tag $0", ZUB_STR_END,
                          ZubEnc::utf8);
    case PIE_ATTR_NO_VALUE:
        return ZubDescStr("unexpected attribute name $0", ZUB_STR_END, ZubEnc::utf8);
    case PIE_NESTING_TOO_DEEP:
        return ZubDescStr("nesting too deep for $0", ZUB_STR_END, ZubEnc::utf8);
    default:
        return ZubDescStr("", 0, ZubEnc::utf8);
    }
}

ZubDescStr ref_to_entity(const XEntities* table, const ZubDescStr& text)
{
    ZubDescStr holder;
    const ZubDescStr& source = utf8_of(text, holder);
    const char* bytes = reinterpret_cast<const char*>(source.get_data());
    const std::size_t length = source.get_byte_length();
    // Length 0 is tested before the bytes are looked at. Returning `source` by value copies the
    // string object before the local holder goes away.
    if (length == 0 || !std::memchr(bytes, '&', length))
        return source;
    std::string out;
    decode(table, bytes, length, out);
    return utf8_bytes(out.data(), out.size());
}

ZubDescStr ref_to_entity(const char* text)
{
    // A null pointer counts as an empty text; utf8_bytes does not touch the pointer when the
    // length is 0.
    const std::size_t length = text ? std::strlen(text) : 0;
    if (length == 0 || !std::memchr(text, '&', length))
        return utf8_bytes(text, length);
    std::string out;
    decode(&default_entities(), text, length, out);
    return utf8_bytes(out.data(), out.size());
}

namespace
{
// The byte table of a table of entities; the default table's is made once.
const SByteEntities& byte_entities(const XEntities& table, std::optional<SByteEntities>& own)
{
    static const SByteEntities defaults(default_entities());
    if (&table == &default_entities())
        return defaults;
    // The caller supplies the storage, so the returned reference stays valid until the caller's
    // `own` is destroyed.
    own.emplace(table);
    return *own;
}
} // namespace

void append_entity_refs(const XEntities* table, const ZubDescStr& text, std::string& out)
{
    ZubDescStr holder;
    const ZubDescStr& source = utf8_of(text, holder);
    const auto* bytes = reinterpret_cast<const char*>(source.get_data());
    const std::size_t length = source.get_byte_length();
    if (!table)
    {
        out.append(bytes, length);
        return;
    }
    std::optional<SByteEntities> own;
    const SByteEntities& entities = byte_entities(*table, own);
    // `run` is the start of the bytes not yet written. For "a<b" the "<" at index 1 writes "a" and
    // "&lt;" and moves `run` to 2; the append after the loop then writes "b".
    std::size_t run = 0;
    for (std::size_t i = 0; i < length; ++i)
    {
        const _tagXmlEntity* entity = entities.of[static_cast<unsigned char>(bytes[i])];
        if (!entity)
            continue;
        out.append(bytes + run, i - run);
        out.append(entity->reference, entity->length);
        run = i + 1;
    }
    out.append(bytes + run, length - run);
}

ZubDescStr entity_to_ref(const XEntities* table, const ZubDescStr& text)
{
    ZubDescStr holder;
    const ZubDescStr& source = utf8_of(text, holder);
    if (!table)
        return source;
    std::optional<SByteEntities> own;
    const SByteEntities& entities = byte_entities(*table, own);
    const auto* bytes = reinterpret_cast<const char*>(source.get_data());
    const std::size_t length = source.get_byte_length();
    // Counting first serves two ends: a text with nothing to replace is returned without building
    // a string, and the count bounds the size needed for the others.
    std::size_t special = 0;
    for (std::size_t i = 0; i < length; ++i)
        special += entities.of[static_cast<unsigned char>(bytes[i])] != nullptr;
    if (special == 0)
        return source;
    std::string out;
    // A reference has at most 11 bytes and replaces one, so each replacement adds at most 10:
    // "a<b" reserves 13 bytes and uses 6.
    out.reserve(length + 10 * special);
    append_entity_refs(table, source, out);
    return utf8_bytes(out.data(), out.size());
}

ZubDescStr entity_to_ref(const char* text)
{
    return entity_to_ref(&default_entities(), utf8_bytes(text, text ? std::strlen(text) : 0));
}

bool same_bytes(const ZubDescStr& a, const ZubDescStr& b)
{
    return a.has_same_bytes(b);
}

ZubDescStr to_utf8(const ZubDescStr& text)
{
    const EEncoding encoding = text.get_encoding();
    if (encoding == ZubEnc::utf8)
        return text;
    if (encoding == ZubEnc::us_ascii)
    {
        // ASCII bytes are already valid UTF-8, so only the encoding mark has to change; it is set
        // on a copy because the caller's text must keep its own.
        ZubDescStr retagged(text);
        retagged.set_encoding(ZubEnc::utf8);
        return retagged;
    }
    // An empty text needs no conversion, only a result marked as UTF-8.
    if (text.is_empty())
        return ZubDescStr(ZubEnc::utf8);
    return text.converted(ZubEnc::utf8, false);
}

std::string utf8_string(const ZubDescStr& text)
{
    const ZubDescStr utf8 = to_utf8(text);
    return std::string(reinterpret_cast<const char*>(utf8.get_data()), utf8.get_byte_length());
}

ZubDescStr utf8_bytes(const char* bytes, std::size_t length)
{
    // Tested before `bytes` is used, which is what lets callers pass null together with length 0.
    if (length == 0)
        return ZubDescStr(ZubEnc::utf8);
    return ZubDescStr(reinterpret_cast<const std::uint8_t*>(bytes), length, ZubEnc::utf8);
}
} // namespace XMLite
