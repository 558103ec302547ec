// ZubDescStr comparison: the mode resolution, three-way comparison, equality, key
// equality and suffix test, and the code-point walk they share with the searches.
#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/core/ZubDescStrWalk.h"
#include "Zub/zublin/platform/ZubSystem.h"

#include <algorithm>
#include <cstring>

namespace
{
// The platform's file-name comparison mode, as the platform layer answers it.
int file_name_comparison_mode()
{
    return ZubSystem::get_file_name_comparison_mode();
}

// Index of the first byte where a and b differ among their first n bytes, or n.
std::uint32_t first_difference(const std::uint8_t* a, const std::uint8_t* b, std::uint32_t n)
{
    constexpr std::uint32_t chunk = 256;
    std::uint32_t i = 0;
    while (n - i >= chunk && std::memcmp(a + i, b + i, chunk) == 0)
        i += chunk;
    while (i < n && a[i] == b[i])
        ++i;
    return i;
}

// Byte comparison of texts with equal tags (unit size 1, exact mode).
int compare_bytes(const zub_str_walk::Text& s, const zub_str_walk::Text& t, bool partial,
                  std::uint32_t& reached)
{
    const std::uint32_t n = std::min(s.length, t.length);
    const std::uint32_t i = n ? first_difference(s.data, t.data, n) : 0;
    reached = i;
    if (i < n)
        return s.data[i] > t.data[i] ? 1 : -1;
    if (t.length > s.length)
        return -1;
    return partial || s.length == t.length ? 0 : 1;
}
} // namespace

int zub_str_walk::compare_walk(const Text& s, std::uint32_t s_pos, std::uint32_t s_end,
                               const Text& t, std::uint32_t t_pos, std::uint32_t t_end, int mode,
                               bool partial, std::uint32_t& reached)
{
    // Both texts take ASCII bytes as characters, and fold them as ASCII or not at all.
    const bool fast_ascii =
        s.ascii_direct && t.ascii_direct && (mode == 0 || (s.ascii_folds && t.ascii_folds));
    const std::uint32_t fold_bit = mode == 0 ? 0 : 0x20;
    const std::uint8_t* const s_data = s.data;
    const std::uint8_t* const t_data = t.data;
    while (s_pos < s_end && t_pos < t_end)
    {
        if (fast_ascii)
        {
            // ASCII characters need no decoding, nor a look-up to fold.
            const std::uint32_t a = s_data[s_pos];
            const std::uint32_t b = t_data[t_pos];
            if ((a | b) < 0x80)
            {
                const std::uint32_t a_key = a + ((a - 'A' < 26) ? fold_bit : 0);
                const std::uint32_t b_key = b + ((b - 'A' < 26) ? fold_bit : 0);
                if (a_key != b_key)
                {
                    reached = s_pos;
                    return a_key > b_key ? 1 : -1;
                }
                ++s_pos;
                ++t_pos;
                continue;
            }
        }
        std::uint32_t s_next;
        std::uint32_t t_next;
        std::uint32_t a = decode(s, s_pos, s_end, s_next);
        std::uint32_t b = decode(t, t_pos, t_end, t_next);
        if (a != b && mode != 0)
        {
            a = fold(s.table, mode, a);
            b = fold(t.table, mode, b);
        }
        if (a != b)
        {
            reached = s_pos;
            return a > b ? 1 : -1;
        }
        s_pos = s_next;
        t_pos = t_next;
    }
    reached = s_pos;
    if (t_pos < t_end)
        return -1;
    return s_pos >= s_end || partial ? 0 : 1;
}

int ZubDescStr::resolve_compare_mode(int mode)
{
    return mode == 3 ? file_name_comparison_mode() : mode;
}

int ZubDescStr::compare(const ZubDescStr& other, int mode, bool partial,
                        std::uint64_t* matched) const
{
    using namespace zub_str_walk;
    if (matched)
        *matched = 0;
    mode = normalise_mode(mode);
    const EEncoding s_encoding = get_encoding();
    const EEncoding t_encoding = other.get_encoding();
    const bool by_bytes = s_encoding == t_encoding && mode == 0 && get_unit_size() == 1;
    if (!by_bytes && !is_empty() && !other.is_empty())
    {
        // Texts whose code points mean different characters are compared as UTF-16 LE;
        // so are texts that cannot be walked in their own encoding.
        bool convert_s = !is_decodable(get_table());
        bool convert_t = !is_decodable(other.get_table());
        if (!ZubMbcsTool::are_code_points_compatible(t_encoding, s_encoding))
        {
            convert_s = convert_s || !ZubMbcsTool::is_unicode_encoding(s_encoding);
            convert_t = convert_t || !ZubMbcsTool::is_unicode_encoding(t_encoding);
        }
        if (convert_s || convert_t)
        {
            const ZubDescStr s = convert_s ? converted(ZubEnc::utf16_le, true) : *this;
            const ZubDescStr t = convert_t ? other.converted(ZubEnc::utf16_le, true) : other;
            return s.compare(t, mode, partial, matched);
        }
    }

    const Text s = text_of(*this);
    const Text t = text_of(other);
    std::uint32_t reached = 0;
    const int result = by_bytes
                           ? compare_bytes(s, t, partial, reached)
                           : compare_walk(s, 0, s.length, t, 0, t.length, mode, partial, reached);
    if (matched)
        *matched = reached / static_cast<std::uint32_t>(s.table->code_unit_size);
    return result;
}

int ZubDescStr::compare(const void* bytes, std::uint64_t byte_length, EEncoding encoding, int mode,
                        bool partial, std::uint64_t* matched) const
{
    ZubDescStr other;
    other.set_static(bytes, byte_length, encoding);
    return compare(other, mode, partial, matched);
}

bool ZubDescStr::has_same_bytes(const ZubDescStr& other) const
{
    const std::uint32_t n = get_byte_length();
    return n == other.get_byte_length() &&
           (n == 0 || std::memcmp(get_data(), other.get_data(), std::size_t(n)) == 0);
}

bool ZubDescStr::operator==(const ZubDescStr& other) const
{
    if (has_same_encoding(other) && get_unit_size() == 1)
        return m_length == other.m_length &&
               (m_length == 0 || std::memcmp(get_data(), other.get_data(), m_length) == 0);
    return compare(other, 0, false) == 0;
}

bool ZubDescStr::operator!=(const ZubDescStr& other) const
{
    return !(*this == other);
}

bool ZubDescStr::is_same(const ZubDescStr& other) const
{
    if (!has_same_encoding(other))
        return false;
    // Equal bytes are equal texts; with unit size 1 the comparison is byte-wise anyway.
    if (m_length == other.m_length &&
        (m_length == 0 || std::memcmp(get_data(), other.get_data(), m_length) == 0))
        return true;
    return get_unit_size() != 1 && compare(other, 0, false) == 0;
}

bool ZubDescStr::ends_with(const ZubDescStr& other, int mode) const
{
    // Nothing to convert or compare: every text ends with the empty text, and the empty
    // text with nothing else.
    if (other.is_empty() || is_empty())
        return other.is_empty();
    if (!ZubMbcsTool::is_subset_of(other.get_encoding(), get_encoding()))
        return ends_with(other.converted(get_encoding(), true), mode);
    const std::uint64_t n = other.get_length();
    if (get_length() < n)
        return false;
    ZubDescStr tail;
    tail.assign_right(*this, n);
    return tail.compare(other, mode, false) == 0;
}
