// Natural comparison of strings and the orderings built on it.
#include "Zub/zublib/text/ZubNaturalCompare.h"

#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/text/IZubCharacterProperties.h"
#include "Zub/zublib/text/ZubUnicode.h"

#include <algorithm>

namespace
{
constexpr std::uint32_t kNoPosition = 0xFFFFFFFFu;

// Decimal digit value of a code point, -1 for a non-digit. Texts in Unicode encodings
// know every Nd digit (runs of ten, from zero up); others only '0'..'9'.
int digit_value(std::uint32_t c, bool unicode)
{
    if (c >= '0' && c <= '9')
        return static_cast<int>(c - '0');
    if (!unicode || c < 0x80 || c > 0x10FFFF)
        return -1;
    std::uint32_t pairs = 0;
    const std::uint32_t* ranges = ZubUnicode::get_category_ranges(kZubCatNd, &pairs);
    // The first range whose end lies above c.
    std::uint32_t lo = 0, hi = pairs;
    while (lo < hi)
    {
        const std::uint32_t mid = (lo + hi) / 2;
        if (ranges[2 * mid + 1] <= c)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo == pairs || c < ranges[2 * lo])
        return -1;
    return static_cast<int>((c - ranges[2 * lo]) % 10);
}

// Checked code-point cursor over one string; an invalid sequence reads as a value above
// every code point that keeps its first byte.
class Walk
{
public:
    explicit Walk(const ZubDescStr& text)
        : m_tool(text.get_table()), m_it(m_tool, text.get_data(), 0), m_data(text.get_data()),
          m_end(text.get_byte_length()),
          m_fast_ascii(m_tool.table()->code_unit_size == 1 &&
                       ZubMbcsTool::is_ascii_compatible(m_tool.encoding())),
          m_unicode(ZubMbcsTool::is_unicode_encoding(m_tool.encoding())),
          m_properties(m_tool.table()->properties)
    {
    }

    bool at_end() const { return m_it.position() >= m_end; }
    // Every text can be walked by code points.
    static constexpr bool failed() { return false; }
    std::uint32_t position() const { return std::min(m_it.position(), m_end); }
    void set_position(std::uint32_t position) { m_it.set_position(position); }
    std::uint32_t unit_position() const
    {
        return position() / static_cast<std::uint32_t>(m_tool.table()->code_unit_size);
    }

    std::uint32_t next()
    {
        const std::uint32_t at = m_it.position();
        if (m_fast_ascii && m_data[at] < 0x80)
        {
            m_it.set_position(at + 1);
            return m_data[at];
        }
        const std::uint32_t c = m_it.next_checked(m_end);
        return c == ZUB_INVALID_CP ? 0x80000000u | m_data[at] : c;
    }

    int digit(std::uint32_t c) const { return digit_value(c, m_unicode); }

    std::uint32_t map(std::uint32_t c, int mode) const
    {
        if (c > 0x10FFFF || !m_properties)
            return c;
        if (mode == 1)
            return m_properties->to_lower(c);
        if (mode == 2)
            return m_properties->to_lower_approximated(c);
        return c;
    }

    // The value of the digit run at byte `position` (digits only, as a double).
    double number_at(std::uint32_t position)
    {
        const std::uint32_t saved = m_it.position();
        m_it.set_position(position);
        double value = 0;
        while (!at_end())
        {
            const int d = digit(next());
            if (d < 0)
                break;
            value = value * 10 + d;
        }
        m_it.set_position(saved);
        return value;
    }

private:
    ZubMbcsTool m_tool;
    ZubMbcsTool::CPIterator m_it;
    const std::uint8_t* m_data;
    std::uint32_t m_end;
    bool m_fast_ascii;
    bool m_unicode;
    const IZubCharacterProperties* m_properties;
};

// Encodings whose ASCII bytes are ASCII characters, one unit each, folded as ASCII folds
// in modes 1 and 2 and read as digits '0'..'9' only: UTF-8 and the single-byte sets with
// the Unicode, Windows-1252 or US-ASCII properties. Decided by number, with no table
// look-up, so that most comparisons take the byte walk at once.
bool has_ascii_bytes(EEncoding encoding)
{
    return encoding == ZubEnc::utf8 || encoding == ZubEnc::us_ascii ||
           encoding == ZubEnc::windows_1252;
}

// The answer of the byte walk when it meets a byte of 0x80 or above.
constexpr int kNotAscii = 2;

// Byte cursor over a text of an encoding with ASCII bytes, reading ASCII exactly as Walk
// does; it fails at the first byte of 0x80 or above (which may be a letter or a digit of
// another script), and the comparison is then made by Walk from the start.
class AsciiWalk
{
public:
    explicit AsciiWalk(const ZubDescStr& text)
        : m_data(text.get_data()), m_end(text.get_byte_length())
    {
    }

    bool at_end() const { return m_position >= m_end; }
    std::uint32_t position() const { return m_position; }
    void set_position(std::uint32_t position) { m_position = position; }
    std::uint32_t unit_position() const { return m_position; }
    bool failed() const { return m_failed; }

    std::uint32_t next()
    {
        const std::uint8_t c = m_data[m_position++];
        m_failed |= c >= 0x80;
        return c;
    }
    static int digit(std::uint32_t c) { return c >= '0' && c <= '9' ? int(c - '0') : -1; }
    static std::uint32_t map(std::uint32_t c, int) { return c >= 'A' && c <= 'Z' ? c + 0x20 : c; }

    double number_at(std::uint32_t position)
    {
        double value = 0;
        for (; position < m_end; ++position)
        {
            const std::uint8_t c = m_data[position];
            m_failed |= c >= 0x80;
            if (digit(c) < 0)
                break;
            value = value * 10 + (c - '0');
        }
        return value;
    }

private:
    const std::uint8_t* m_data;
    std::uint32_t m_end;
    std::uint32_t m_position = 0;
    bool m_failed = false;
};

// The comparison over two walkers of one kind (Walk, or AsciiWalk which may answer
// kNotAscii).
template <class Walker>
int compare_walk(bool numbers, const ZubDescStr& first, const ZubDescStr& second, int mode,
                 bool prefix, std::uint64_t* match_length)
{
    Walker a(first);
    Walker b(second);
    // Start of the run of digit pairs shared by both texts just before the walk's
    // position; kNoPosition when the last equal pair is not a digit in both.
    std::uint32_t run_a = kNoPosition;
    std::uint32_t run_b = kNoPosition;
    int result = 0;
    bool decided = false;
    while (!a.at_end() && !b.at_end())
    {
        const std::uint32_t at_a = a.position();
        const std::uint32_t at_b = b.position();
        const std::uint32_t ca = a.next();
        const std::uint32_t cb = b.next();
        if (a.failed() || b.failed())
            return kNotAscii;
        std::uint32_t ma = ca;
        std::uint32_t mb = cb;
        if (ca != cb && mode != 0)
        {
            ma = a.map(ca, mode);
            mb = b.map(cb, mode);
        }
        if (ma == mb)
        {
            if (!numbers || a.digit(ca) < 0 || b.digit(cb) < 0)
            {
                run_a = kNoPosition;
            }
            else if (run_a == kNoPosition)
            {
                run_a = at_a;
                run_b = at_b;
            }
            continue;
        }
        if (numbers)
        {
            const bool da = a.digit(ca) >= 0;
            const bool db = b.digit(cb) >= 0;
            // Whole numbers: from the shared digits before the difference, if any.
            std::uint32_t from_a = kNoPosition;
            std::uint32_t from_b = kNoPosition;
            if ((da || db) && run_a != kNoPosition)
            {
                from_a = run_a;
                from_b = run_b;
            }
            else if (da && db)
            {
                from_a = at_a;
                from_b = at_b;
            }
            if (from_a != kNoPosition)
            {
                const double va = a.number_at(from_a);
                const double vb = b.number_at(from_b);
                if (a.failed() || b.failed())
                    return kNotAscii;
                if (va != vb)
                {
                    result = va < vb ? -1 : 1;
                    a.set_position(at_a);
                    decided = true;
                    break;
                }
            }
        }
        result = ma < mb ? -1 : 1;
        a.set_position(at_a);
        decided = true;
        break;
    }
    if (!decided)
    {
        if (!b.at_end())
            result = -1;
        else if (!a.at_end())
            result = prefix ? 0 : 1;
    }
    if (match_length)
        *match_length = a.unit_position();
    return result;
}
} // namespace

int natural_compare(const Zub::StringTools::MixedNumbersComparator& options,
                    const ZubDescStr& first, const ZubDescStr& second, int mode, bool prefix,
                    std::uint64_t* match_length)
{
    mode = ZubDescStr::resolve_compare_mode(mode);
    if (mode != 1 && mode != 2)
        mode = 0;
    const bool numbers = (options.numbers & 1) != 0;
    const EEncoding ea = first.get_encoding();
    const EEncoding eb = second.get_encoding();
    if (has_ascii_bytes(ea) && (eb == ea || (ea != ZubEnc::windows_1252 && has_ascii_bytes(eb) &&
                                             eb != ZubEnc::windows_1252)))
    {
        const int result =
            compare_walk<AsciiWalk>(numbers, first, second, mode, prefix, match_length);
        if (result != kNotAscii)
            return result;
    }
    if (!first.is_empty() && !second.is_empty() && !ZubMbcsTool::are_code_points_compatible(ea, eb))
    {
        const bool convert_first = !ZubMbcsTool::is_unicode_encoding(ea);
        if (convert_first && match_length)
            throw ZubError(1003, "use of match_length is not compatible with use of on-the-fly "
                                 "encoding conversion of first string");
        const ZubDescStr a = convert_first ? first.converted(ZubEnc::utf16_le, false) : first;
        const ZubDescStr b = ZubMbcsTool::is_unicode_encoding(eb)
                                 ? second
                                 : second.converted(ZubEnc::utf16_le, false);
        return compare_walk<Walk>(numbers, a, b, mode, prefix, match_length);
    }
    return compare_walk<Walk>(numbers, first, second, mode, prefix, match_length);
}

namespace Zub::StringTools
{
int MixedNumbersComparator::operator()(const ZubDescStr& a, const ZubDescStr& b) const
{
    return natural_compare(*this, a, b, mode, prefix != 0);
}

int Int64StrComparator::operator()(const ZubDescStr& a, const ZubDescStr& b) const
{
    std::int64_t va = 0;
    std::int64_t vb = 0;
    const bool na = a.to_int64(10, va);
    const bool nb = b.to_int64(10, vb);
    if (na && nb)
        return va < vb ? -1 : va > vb ? 1 : 0;
    if (na != nb)
        return na ? -1 : 1;
    const int c = a.compare(b, 0);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}
} // namespace Zub::StringTools
