// ZubDescStr searches: substrings forwards and backwards, code points and sets of code
// points, counts, and the code point at a unit position.
#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/core/ZubDescStrWalk.h"
#include "Zub/zublib/core/ZubError.h"

#include <algorithm>
#include <cstring>

using namespace zub_str_walk;

namespace
{
// How a needle is looked for in a text.
enum class Path
{
    bytes,       // the encodings' bytes are interchangeable and the mode is exact
    code_points, // the code points mean the same characters: walk both texts
    convert      // convert a copy of the needle to the text's encoding first
};

Path choose_path(const ZubDescStr& text, const ZubDescStr& needle, int mode)
{
    const EEncoding t = text.get_encoding();
    const EEncoding n = needle.get_encoding();
    if (mode == 0 && ZubMbcsTool::are_bytes_compatible(n, t))
        return Path::bytes;
    // A needle that cannot be walked in its own encoding is converted to the text's, as is
    // one searched for in a text that cannot be walked (then found by its bytes).
    if (ZubMbcsTool::are_code_points_compatible(n, t) &&
        (n == t || (is_decodable(needle.get_table()) && is_decodable(text.get_table()))))
        return Path::code_points;
    return Path::convert;
}

std::uint32_t unit_of(const Text& t)
{
    return static_cast<std::uint32_t>(t.table->code_unit_size);
}

// Byte position of a unit end: -1 and anything at or beyond the length give the byte length.
std::uint32_t end_byte(const Text& t, std::uint64_t end)
{
    const std::uint32_t u = unit_of(t);
    return end >= t.length / u ? t.length : static_cast<std::uint32_t>(end * u);
}

// Byte position of a unit start; false when it lies beyond the length.
bool start_byte(const Text& t, std::uint64_t start, std::uint32_t& byte)
{
    const std::uint32_t u = unit_of(t);
    if (start > t.length / u)
        return false;
    byte = static_cast<std::uint32_t>(start * u);
    return true;
}

// First match of n (nb > 0 bytes) starting at a multiple of u from `from` (itself one) and
// lying inside [from, end).
bool find_bytes(const std::uint8_t* data, std::uint32_t from, std::uint32_t end, std::uint32_t u,
                const std::uint8_t* n, std::uint32_t nb, std::uint32_t& found)
{
    const std::uint32_t origin = from;
    while (end - from >= nb)
    {
        const void* hit = memmem(data + from, end - from, n, nb);
        if (!hit)
            return false;
        const auto at = static_cast<std::uint32_t>(static_cast<const std::uint8_t*>(hit) - data);
        if ((at - origin) % u == 0)
        {
            found = at;
            return true;
        }
        from = at + 1;
    }
    return false;
}

// Last match of n (nb bytes) starting at a multiple of u in [low, top] and lying inside the
// length bytes of data.
bool rfind_bytes(const std::uint8_t* data, std::uint32_t length, std::uint32_t low,
                 std::uint32_t top, std::uint32_t u, const std::uint8_t* n, std::uint32_t nb,
                 std::uint32_t& found)
{
    if (nb > length)
        return false;
    top = std::min(top, (length - nb) / u * u);
    if (top < low)
        return false;
    if (nb == 0)
    {
        found = top;
        return true;
    }
    if (u == 1)
    {
        // Candidates are the occurrences of the first byte.
        for (std::uint32_t limit = top + 1; limit > low;)
        {
            const void* hit = memrchr(data + low, n[0], limit - low);
            if (!hit)
                return false;
            const auto at =
                static_cast<std::uint32_t>(static_cast<const std::uint8_t*>(hit) - data);
            if (std::memcmp(data + at, n, nb) == 0)
            {
                found = at;
                return true;
            }
            limit = at;
        }
        return false;
    }
    for (std::uint32_t at = top;; at -= u)
    {
        if (std::memcmp(data + at, n, nb) == 0)
        {
            found = at;
            return true;
        }
        if (at < low + u)
            return false;
    }
}

// First character of s in [from, end) that starts a match of n lying inside [from, end).
// `after` receives the byte position following the match.
bool find_code_points(const Text& s, std::uint32_t from, std::uint32_t end, const Text& n, int mode,
                      std::uint32_t& found, std::uint32_t& after)
{
    if (n.length == 0)
    {
        found = after = from;
        return true;
    }
    std::uint32_t n_rest;
    const std::uint32_t first = decode(n, 0, n.length, n_rest);
    const std::uint32_t first_key = mode != 0 ? fold(n.table, mode, first) : first;
    // Which ASCII characters of s can start a match: folded once, not per character.
    bool ascii_starts[0x80];
    if (s.ascii_direct)
    {
        for (std::uint32_t b = 0; b < 0x80; ++b)
        {
            const std::uint32_t key = mode == 0 || b == first ? b
                                      : s.ascii_folds         ? ascii_lower(b)
                                                              : fold(s.table, mode, b);
            ascii_starts[b] = b == first || (mode != 0 && key == first_key);
        }
    }
    for (std::uint32_t position = from; position < end;)
    {
        std::uint32_t next;
        bool starts;
        const std::uint8_t byte = s.data[position];
        if (s.ascii_direct && byte < 0x80)
        {
            next = position + 1;
            starts = ascii_starts[byte];
        }
        else
        {
            const std::uint32_t c = decode(s, position, end, next);
            starts = c == first || (mode != 0 && fold(s.table, mode, c) == first_key);
        }
        std::uint32_t reached;
        if (starts && compare_walk(s, next, end, n, n_rest, n.length, mode, true, reached) == 0)
        {
            found = position;
            after = reached;
            return true;
        }
        position = next;
    }
    return false;
}

// Last character of s starting before `end` and not before `low` that starts a match of n
// lying inside s.
bool rfind_code_points(const Text& s, std::uint32_t low, std::uint32_t end, const Text& n, int mode,
                       std::uint32_t& found, std::uint32_t& after)
{
    for (std::uint32_t position = end; position > low;)
    {
        position = step_back(s, position);
        if (position < low)
            return false;
        std::uint32_t reached;
        if (compare_walk(s, position, s.length, n, 0, n.length, mode, true, reached) == 0)
        {
            found = position;
            after = reached;
            return true;
        }
    }
    return false;
}

// How a single code point is looked for in a text.
enum class CharPath
{
    bytes,  // the byte equal to the code point
    decode, // decode every character
    never   // a multi-byte set without a decoder: code points from 0x40 up are not found
};

CharPath char_path(const Text& s, EEncoding encoding, std::uint32_t code_point)
{
    // No trail byte of a multi-byte set is below 0x40, no UTF-8 byte of a longer
    // character below 0x80.
    if ((code_point < 0x40 && unit_of(s) == 1) || (encoding == ZubEnc::utf8 && code_point < 0x80) ||
        s.table->max_char_bytes == 1)
        return CharPath::bytes;
    if (encoding == ZubEnc::utf8 || encoding == ZubEnc::utf16_le || encoding == ZubEnc::utf16_be ||
        encoding == ZubEnc::utf32_le || encoding == ZubEnc::utf32_be)
        return CharPath::decode;
    return CharPath::never;
}

// First occurrence of the code point starting in [from, end) (character lying inside it);
// `next` receives the byte position after it.
bool find_char_in(const Text& s, CharPath path, std::uint32_t code_point, std::uint32_t from,
                  std::uint32_t end, std::uint32_t& found, std::uint32_t& next)
{
    if (path == CharPath::never || from >= end)
        return false;
    if (path == CharPath::bytes)
    {
        if (code_point > 0xFF)
            return false;
        const void* hit = std::memchr(s.data + from, static_cast<int>(code_point), end - from);
        if (!hit)
            return false;
        found = static_cast<std::uint32_t>(static_cast<const std::uint8_t*>(hit) - s.data);
        next = found + 1;
        return true;
    }
    for (std::uint32_t position = from; position < end;)
    {
        if (decode(s, position, end, next) == code_point)
        {
            found = position;
            return true;
        }
        position = next;
    }
    return false;
}

// The index of the first member of the set equal to the code point, or set_size.
std::size_t member_of(const std::uint32_t* set, std::size_t set_size, std::uint32_t code_point)
{
    std::size_t i = 0;
    while (i < set_size && set[i] != code_point)
        ++i;
    return i;
}
} // namespace

bool ZubDescStr::find(const ZubDescStr& needle, std::uint64_t& position, int mode,
                      std::uint64_t start, std::uint64_t end, std::uint64_t* matched) const
{
    mode = normalise_mode(mode);
    const Path path = choose_path(*this, needle, mode);
    if (path == Path::convert)
    {
        ZubDescStr copy(needle);
        if (copy.convert_to(get_encoding(), true) >= 1000)
            return false;
        return find(copy, position, mode, start, end, matched);
    }
    const Text s = text_of(*this);
    const std::uint32_t u = unit_of(s);
    const std::uint32_t to = end_byte(s, end);
    std::uint32_t from = 0;
    const bool in_range = start_byte(s, start, from) && from < to;
    std::uint32_t found = 0;
    std::uint32_t after = 0;
    if (path == Path::bytes)
    {
        const std::uint32_t nb = needle.get_byte_length();
        if (!in_range ||
            (nb != 0 && !find_bytes(s.data, from, to, u, needle.get_data(), nb, found)))
            return false;
        if (nb == 0)
            found = from;
        after = found + nb;
    }
    else if (!in_range || !find_code_points(s, from, to, text_of(needle), mode, found, after))
    {
        position = 0;
        return false;
    }
    position = found / u;
    if (matched)
        *matched = (after - found) / u;
    return true;
}

bool ZubDescStr::find(const void* bytes, std::uint64_t byte_length, EEncoding encoding,
                      std::uint64_t& position, int mode, std::uint64_t start, std::uint64_t end,
                      std::uint64_t* matched) const
{
    ZubDescStr needle;
    needle.set_static(bytes, byte_length, encoding);
    return find(needle, position, mode, start, end, matched);
}

bool ZubDescStr::rfind(const ZubDescStr& needle, std::uint64_t& position, int mode,
                       std::uint64_t end, std::uint64_t lower_bound, std::uint64_t* matched) const
{
    mode = normalise_mode(mode);
    const Path path = choose_path(*this, needle, mode);
    if (path == Path::convert)
    {
        ZubDescStr copy(needle);
        if (copy.convert_to(get_encoding(), true) >= 1000)
            return false;
        return rfind(copy, position, mode, end, lower_bound, matched);
    }
    const Text s = text_of(*this);
    const std::uint32_t u = unit_of(s);
    const std::uint64_t units = s.length / u;
    const std::uint64_t end_unit = std::min(end, units);
    const bool in_range = lower_bound < end_unit;
    const auto low = static_cast<std::uint32_t>(in_range ? lower_bound * u : 0);
    std::uint32_t found = 0;
    std::uint32_t after = 0;
    if (path == Path::bytes)
    {
        const std::uint32_t nb = needle.get_byte_length();
        const auto top = static_cast<std::uint32_t>((end_unit - 1) * u);
        if (!in_range || !rfind_bytes(s.data, s.length, low, top, u, needle.get_data(), nb, found))
            return false;
        after = found + nb;
    }
    else if (!in_range || !rfind_code_points(s, low, static_cast<std::uint32_t>(end_unit * u),
                                             text_of(needle), mode, found, after))
    {
        position = 0;
        return false;
    }
    position = found / u;
    if (matched)
        *matched = (after - found) / u;
    return true;
}

bool ZubDescStr::rfind(const void* bytes, std::uint64_t byte_length, EEncoding encoding,
                       std::uint64_t& position, int mode, std::uint64_t end,
                       std::uint64_t lower_bound, std::uint64_t* matched) const
{
    ZubDescStr needle;
    needle.set_static(bytes, byte_length, encoding);
    return rfind(needle, position, mode, end, lower_bound, matched);
}

bool ZubDescStr::find_char(std::uint32_t code_point, std::uint64_t& position, std::uint64_t start,
                           std::uint64_t end) const
{
    const Text s = text_of(*this);
    std::uint32_t from = 0;
    std::uint32_t found = 0;
    std::uint32_t next = 0;
    if (!start_byte(s, start, from) ||
        !find_char_in(s, char_path(s, get_encoding(), code_point), code_point, from,
                      end_byte(s, end), found, next))
        return false;
    position = found / unit_of(s);
    return true;
}

bool ZubDescStr::rfind_char(std::uint32_t code_point, std::uint64_t& position, std::uint64_t end,
                            std::uint64_t lower_bound) const
{
    const Text s = text_of(*this);
    const std::uint32_t u = unit_of(s);
    const std::uint64_t end_unit = std::min(end, static_cast<std::uint64_t>(s.length / u));
    if (lower_bound >= end_unit)
        return false;
    const auto low = static_cast<std::uint32_t>(lower_bound * u);
    const auto to = static_cast<std::uint32_t>(end_unit * u);
    switch (char_path(s, get_encoding(), code_point))
    {
    case CharPath::never:
        return false;
    case CharPath::bytes:
    {
        if (code_point > 0xFF)
            return false;
        const void* hit = memrchr(s.data + low, static_cast<int>(code_point), to - low);
        if (!hit)
            return false;
        position = static_cast<std::uint64_t>(static_cast<const std::uint8_t*>(hit) - s.data);
        return true;
    }
    case CharPath::decode:
        for (std::uint32_t at = to; at > low;)
        {
            at = step_back(s, at);
            if (at < low)
                return false;
            std::uint32_t next;
            if (decode(s, at, s.length, next) == code_point)
            {
                position = at / u;
                return true;
            }
        }
        return false;
    }
    return false;
}

bool ZubDescStr::find_first_of(const std::uint32_t* set, std::size_t set_size,
                               std::uint64_t& position, std::uint64_t start, std::uint64_t end,
                               std::uint64_t* position_after, std::size_t* member_index) const
{
    const Text s = text_of(*this);
    const std::uint32_t u = unit_of(s);
    std::uint32_t at = 0;
    if (!start_byte(s, start, at))
        return false;
    for (const std::uint32_t to = end_byte(s, end); at < to;)
    {
        std::uint32_t next;
        const std::size_t member = member_of(set, set_size, decode(s, at, to, next));
        if (member < set_size)
        {
            position = at / u;
            if (position_after)
                *position_after = next / u;
            if (member_index)
                *member_index = member;
            return true;
        }
        at = next;
    }
    return false;
}

bool ZubDescStr::find_last_of(const std::uint32_t* set, std::size_t set_size,
                              std::uint64_t& position, std::uint64_t end, std::uint64_t lower_bound,
                              std::size_t* member_index) const
{
    const Text s = text_of(*this);
    const std::uint32_t u = unit_of(s);
    const std::uint64_t end_unit = std::min(end, static_cast<std::uint64_t>(s.length / u));
    if (lower_bound >= end_unit)
        return false;
    const auto low = static_cast<std::uint32_t>(lower_bound * u);
    for (auto at = static_cast<std::uint32_t>(end_unit * u); at > low;)
    {
        at = step_back(s, at);
        if (at < low)
            return false;
        std::uint32_t next;
        const std::size_t member = member_of(set, set_size, decode(s, at, s.length, next));
        if (member < set_size)
        {
            position = at / u;
            if (member_index)
                *member_index = member;
            return true;
        }
    }
    return false;
}

std::uint64_t ZubDescStr::count_char(std::uint32_t code_point, std::uint64_t start,
                                     std::uint64_t end) const
{
    const Text s = text_of(*this);
    std::uint32_t from = 0;
    if (!start_byte(s, start, from))
        return 0;
    const CharPath path = char_path(s, get_encoding(), code_point);
    const std::uint32_t to = end_byte(s, end);
    std::uint64_t n = 0;
    for (std::uint32_t found, next; find_char_in(s, path, code_point, from, to, found, next);
         from = next)
        ++n;
    return n;
}

std::uint64_t ZubDescStr::count(const ZubDescStr& needle, bool overlapping, std::uint64_t maximum,
                                int mode, std::uint64_t start, std::uint64_t end) const
{
    if (needle.is_empty())
        throw ZubError(
            1003, "in ZubDescStr::count, trying to count number of occurrences of empty string");
    if (is_empty() || maximum == 0)
        return 0;
    // Converted once here rather than by every search below.
    ZubDescStr n(needle);
    if (choose_path(*this, n, normalise_mode(mode)) == Path::convert &&
        n.convert_to(get_encoding(), true) >= 1000)
        return 0;
    std::uint64_t found = 0;
    std::uint64_t position = 0;
    std::uint64_t matched = 0;
    for (std::uint64_t from = start; find(n, position, mode, from, end, &matched);)
    {
        if (++found == maximum)
            break;
        std::int32_t width = 1;
        if (overlapping || matched == 0)
        {
            // One character on from the match's start (one unit for a cut one).
            get_char_at(position, &width);
            matched = width > 0 ? static_cast<std::uint64_t>(width) : 1;
        }
        from = position + matched;
    }
    return found;
}

std::uint64_t ZubDescStr::count(const void* bytes, std::uint64_t byte_length, EEncoding encoding,
                                bool overlapping, std::uint64_t maximum, int mode,
                                std::uint64_t start, std::uint64_t end) const
{
    ZubDescStr needle;
    needle.set_static(bytes, byte_length, encoding);
    return count(needle, overlapping, maximum, mode, start, end);
}

std::uint32_t ZubDescStr::get_char_at(std::uint64_t index, std::int32_t* width) const
{
    const Text s = text_of(*this);
    const std::uint32_t u = unit_of(s);
    if (index >= s.length / u)
    {
        if (width)
            *width = -1;
        return 0;
    }
    const auto at = static_cast<std::uint32_t>(index * u);
    const std::uint32_t remaining = s.length - at;
    // A character cut by the end: fewer bytes left than its first byte announces.
    if (remaining < 6 &&
        remaining <= static_cast<std::uint32_t>(s.table->get_trail_count_at(s.data + at)))
    {
        if (width)
            *width = -1;
        return 0;
    }
    std::uint32_t next;
    const std::uint32_t code_point = decode(s, at, s.length, next);
    if (width)
        *width = static_cast<std::int32_t>((next - at) / u);
    return code_point;
}

bool ZubDescStr::get_unit_of_char(std::uint64_t n, std::uint64_t& position) const
{
    // A failure leaves the position at the length, where the walk ended.
    const Text s = text_of(*this);
    const std::uint32_t u = unit_of(s);
    const std::uint64_t units = s.length / u;
    if (s.bytes_are_chars || u == 4)
    {
        position = std::min(n, units);
        return n <= units;
    }
    std::uint32_t at = 0;
    std::uint64_t k = 0;
    for (; k < n && at < s.length; ++k)
    {
        if (s.ascii_direct && s.data[at] < 0x80)
            ++at;
        else
            at += s.table->iterator->inc(s.data + at);
    }
    position = std::min<std::uint64_t>(at, s.length) / u;
    return k == n;
}
