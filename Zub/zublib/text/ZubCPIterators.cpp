// The code-point iterators of the encoding families.
#include "Zub/zublib/text/ZubCPIterators.h"

#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/text/ZubInvalidCharacterReport.h"

// constinit makes the compiler reject any run-time initialisation, so these shared instances can
// be used even by the constructors of other static objects.
constinit const ZubUTF8Iterator ZubUTF8Iterator::instance{};
constinit const ZubUTF16Iterator ZubUTF16Iterator::little_endian{false};
constinit const ZubUTF16Iterator ZubUTF16Iterator::big_endian{true};
constinit const ZubUTF32Iterator ZubUTF32Iterator::little_endian{false};
constinit const ZubUTF32Iterator ZubUTF32Iterator::big_endian{true};
constinit const ZubSingleByteIterator ZubSingleByteIterator::instance{};
constinit const ZubUnknownMBCSIterator ZubUnknownMBCSIterator::instance{};

namespace
{
constexpr const char* k_too_large = "in ZubMbcsTool::CPIterator::write, code point to large";

// A failure without details: the pending description must not carry a stale text.
[[noreturn]] void raise_bare(int code)
{
    ZubError::clear_thread_description();
    throw ZubError(code);
}

bool is_continuation(std::uint8_t b)
{
    return (b & 0xC0) == 0x80;
}

// Bytes after a UTF-8 first byte: 0 below 0xC0 (continuation bytes included).
std::uint32_t utf8_trail_count(std::uint8_t b)
{
    // Only the range of the first byte counts: 0xE2 gives 2, and 0xF8 to 0xFF give 3 like 0xF0.
    return b < 0xC0 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
}

bool is_high_surrogate(std::uint32_t u)
{
    // The mask drops all bits above the low 16, so u must be a 16-bit unit; 0x1D800 would match as
    // well.
    return (u & 0xFC00) == 0xD800;
}

bool is_low_surrogate(std::uint32_t u)
{
    return (u & 0xFC00) == 0xDC00;
}
} // namespace

// ---- UTF-8 ---------------------------------------------------------------------------

std::uint32_t ZubUTF8Iterator::inc(const std::uint8_t* p) const
{
    // Trusts the first byte and looks at no other, so the result can point past the end of a cut
    // text; inc_within is the bounded form.
    return 1 + utf8_trail_count(*p);
}

std::uint32_t ZubUTF8Iterator::at(const std::uint8_t* p) const
{
    // Nothing is checked here: the caller must make sure that the trail bytes are readable. E2 82
    // AC gives 0x2000 | 0x80 | 0x2C = 0x20AC.
    switch (utf8_trail_count(p[0]))
    {
    case 0:
        return p[0];
    case 1:
        return (p[0] & 0x1Fu) << 6 | (p[1] & 0x3Fu);
    case 2:
        return (p[0] & 0x0Fu) << 12 | (p[1] & 0x3Fu) << 6 | (p[2] & 0x3Fu);
    default:
        return (p[0] & 0x07u) << 18 | (p[1] & 0x3Fu) << 12 | (p[2] & 0x3Fu) << 6 | (p[3] & 0x3Fu);
    }
}

std::uint32_t ZubUTF8Iterator::safe_at(const std::uint8_t* p, std::uint32_t& length) const
{
    // Set before any check, so that after an invalid character the caller moves on by a single
    // byte and the bytes behind it are examined again.
    length = 1;
    if (p[0] < 0x80)
        return p[0];
    if (p[0] < 0xC0)
        return ZUB_INVALID_CP;
    const std::uint32_t trail = utf8_trail_count(p[0]);
    // Stops at the first byte that is not a continuation byte, so in a zero-terminated text the
    // scan does not run past the terminator.
    for (std::uint32_t i = 1; i <= trail; ++i)
    {
        if (!is_continuation(p[i]))
            return ZUB_INVALID_CP;
    }
    length = trail + 1;
    const std::uint32_t code_point = at(p);
    // A longer form of zero such as C0 80 is reported as invalid, but with its full length of 2; a
    // plain zero byte has already been returned as 0 above.
    return code_point == 0 ? ZUB_INVALID_CP : code_point;
}

std::uint32_t ZubUTF8Iterator::step_back(const std::uint8_t* buffer, std::uint32_t position,
                                         bool check_lead) const
{
    if (position == 0)
        raise_bare(1005);
    const std::uint8_t last = buffer[position - 1];
    if (!is_continuation(last))
    {
        // A first byte directly before the position starts a character whose trail bytes are not
        // included. Without the check it is stepped over as one byte.
        if (check_lead && last >= 0xC0)
            ZubInvalidCharacterReport::raise("leading UTF8", buffer, position);
        return position - 1;
    }
    std::uint32_t start = position;
    std::uint32_t count = 0;
    // Walks back over the whole run of continuation bytes, however long, and leaves start just
    // behind the byte that should lead it. The test on start comes first so that nothing before
    // the buffer is read.
    while (start > 0 && is_continuation(buffer[start - 1]))
    {
        --start;
        ++count;
    }
    // Nothing but continuation bytes down to the buffer's start: an invalid sequence, not
    // a step before the start.
    if (start == 0 || utf8_trail_count(buffer[start - 1]) != count)
        ZubInvalidCharacterReport::raise("trailing UTF8", buffer, position);
    // For E2 82 AC and position 3, start ends at 1 and count at 2, which matches the lead byte, so
    // the result is 0. The count is compared in both modes; check_lead does not relax it.
    return start - 1;
}

std::uint32_t ZubUTF8Iterator::dec(const std::uint8_t* buffer, std::uint32_t position) const
{
    return step_back(buffer, position, true);
}

std::uint32_t ZubUTF8Iterator::non_conformant_dec(const std::uint8_t* buffer,
                                                  std::uint32_t position) const
{
    return step_back(buffer, position, false);
}

std::uint32_t ZubUTF8Iterator::write_at(std::uint8_t* buffer, std::uint32_t position,
                                        std::uint32_t code_point) const
{
    std::uint8_t* p = buffer + position;
    if (code_point < 0x80)
    {
        p[0] = static_cast<std::uint8_t>(code_point);
        return position + 1;
    }
    if (code_point < 0x800)
    {
        // The first byte takes the bits above the low six, the second those six: 0xE9 becomes C3
        // A9. The caller provides room for the bytes, up to four.
        p[0] = static_cast<std::uint8_t>(0xC0 | code_point >> 6);
        p[1] = static_cast<std::uint8_t>(0x80 | (code_point & 0x3F));
        return position + 2;
    }
    // Surrogate values fall in this range and are written as three bytes without complaint.
    if (code_point < 0x10000)
    {
        p[0] = static_cast<std::uint8_t>(0xE0 | code_point >> 12);
        p[1] = static_cast<std::uint8_t>(0x80 | (code_point >> 6 & 0x3F));
        p[2] = static_cast<std::uint8_t>(0x80 | (code_point & 0x3F));
        return position + 3;
    }
    // Four bytes carry 3 + 6 + 6 + 6 = 21 bits, hence this limit, which lies above Unicode's
    // 0x10FFFF. For larger values the throw below comes before any byte is stored.
    if (code_point <= 0x1FFFFF)
    {
        p[0] = static_cast<std::uint8_t>(0xF0 | code_point >> 18);
        p[1] = static_cast<std::uint8_t>(0x80 | (code_point >> 12 & 0x3F));
        p[2] = static_cast<std::uint8_t>(0x80 | (code_point >> 6 & 0x3F));
        p[3] = static_cast<std::uint8_t>(0x80 | (code_point & 0x3F));
        return position + 4;
    }
    throw ZubError(1023, k_too_large);
}

// ---- UTF-16 --------------------------------------------------------------------------

void ZubUTF16Iterator::put_unit(std::uint8_t* p, std::uint32_t u) const
{
    const auto high = static_cast<std::uint8_t>(u >> 8);
    const auto low = static_cast<std::uint8_t>(u);
    p[0] = m_big_endian ? high : low;
    p[1] = m_big_endian ? low : high;
}

std::uint32_t ZubUTF16Iterator::inc(const std::uint8_t* p) const
{
    // A high surrogate counts as four bytes without a look at the next unit.
    return is_high_surrogate(unit(p)) ? 4 : 2;
}

std::uint32_t ZubUTF16Iterator::inc_within(const std::uint8_t* p, std::uint32_t available) const
{
    // A leftover single byte is returned as its own length, so a bounded walk still ends exactly
    // at the end of the text.
    if (available < 2)
        return available;
    if (!is_high_surrogate(unit(p)))
        return 2;
    // The length is tested before the second unit is read. A high surrogate without its partner
    // counts as two bytes.
    return available >= 4 && is_low_surrogate(unit(p + 2)) ? 4 : 2;
}

std::uint32_t ZubUTF16Iterator::at(const std::uint8_t* p) const
{
    const std::uint32_t u0 = unit(p);
    if (!is_high_surrogate(u0))
        return u0;
    // D83D DE00 gives 0xF400 + 0x10000 + 0x200 = 0x1F600. The second unit is taken for a low
    // surrogate unchecked; safe_at is the form that tests it.
    return ((u0 - 0xD800) << 10) + 0x10000 + (unit(p + 2) & 0x3FF);
}

std::uint32_t ZubUTF16Iterator::safe_at(const std::uint8_t* p, std::uint32_t& length) const
{
    length = 2;
    const std::uint32_t u0 = unit(p);
    if (is_low_surrogate(u0))
        return ZUB_INVALID_CP;
    if (!is_high_surrogate(u0))
        return u0;
    const std::uint32_t u1 = unit(p + 2);
    // The length is still 2 here, so the unit after a lone high surrogate is read next as a
    // character of its own.
    if (!is_low_surrogate(u1))
        return ZUB_INVALID_CP;
    length = 4;
    return ((u0 - 0xD800) << 10) + 0x10000 + (u1 & 0x3FF);
}

std::uint32_t ZubUTF16Iterator::step_back(const std::uint8_t* buffer, std::uint32_t position,
                                          bool check) const
{
    // Also covers position 1, where reading the previous unit would start before the buffer.
    if (position < 2)
        raise_bare(1005);
    const std::uint32_t last = unit(buffer + position - 2);
    if (is_low_surrogate(last))
    {
        // A lone low surrogate first in the buffer is an invalid sequence when checking.
        if (position < 4 && !check)
            raise_bare(1005);
        // The position test must stay first: it keeps the read four bytes back inside the buffer.
        if (check && (position < 4 || !is_high_surrogate(unit(buffer + position - 4))))
            ZubInvalidCharacterReport::raise("trailing UTF16", buffer, position);
        // Without the check, a low surrogate is assumed to have its partner, and four bytes are
        // stepped over whatever the unit before it is.
        return position - 4;
    }
    if (check && is_high_surrogate(last))
        ZubInvalidCharacterReport::raise("leading UTF16", buffer, position);
    return position - 2;
}

std::uint32_t ZubUTF16Iterator::dec(const std::uint8_t* buffer, std::uint32_t position) const
{
    return step_back(buffer, position, true);
}

std::uint32_t ZubUTF16Iterator::non_conformant_dec(const std::uint8_t* buffer,
                                                   std::uint32_t position) const
{
    return step_back(buffer, position, false);
}

std::uint32_t ZubUTF16Iterator::write_at(std::uint8_t* buffer, std::uint32_t position,
                                         std::uint32_t code_point) const
{
    // Surrogate values are stored as a single unit, unchecked.
    if (code_point <= 0xFFFF)
    {
        put_unit(buffer + position, code_point);
        return position + 2;
    }
    if (code_point > 0x10FFFF)
        throw ZubError(1023, k_too_large);
    // 0x1F600 gives 0xD800 + 0x3D and 0xDC00 + 0x200, the reverse of at. The low ten bits need no
    // subtraction, because 0x10000 leaves them unchanged.
    put_unit(buffer + position, 0xD800 + ((code_point - 0x10000) >> 10));
    put_unit(buffer + position + 2, 0xDC00 + (code_point & 0x3FF));
    return position + 4;
}

// ---- UTF-32 --------------------------------------------------------------------------

std::uint32_t ZubUTF32Iterator::at(const std::uint8_t* p) const
{
    // The bytes are widened to unsigned first, so that a top byte of 0x80 or more is not shifted
    // into the sign bit of an int.
    if (m_big_endian)
        return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 |
               p[3];
    return std::uint32_t{p[3]} << 24 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
}

std::uint32_t ZubUTF32Iterator::safe_at(const std::uint8_t* p, std::uint32_t& length) const
{
    length = 4;
    const std::uint32_t value = at(p);
    // Only the upper limit is tested; surrogate values pass as they are.
    return value <= 0x10FFFF ? value : ZUB_INVALID_CP;
}

std::uint32_t ZubUTF32Iterator::dec(const std::uint8_t*, std::uint32_t position) const
{
    // Positions 1 to 3 are refused too, since the subtraction would wrap. A larger position that
    // is no multiple of 4 is not realigned.
    if (position <= 3)
        raise_bare(1005);
    return position - 4;
}

std::uint32_t ZubUTF32Iterator::write_at(std::uint8_t* buffer, std::uint32_t position,
                                         std::uint32_t code_point) const
{
    std::uint8_t* p = buffer + position;
    for (int i = 0; i < 4; ++i)
    {
        // The first byte stored takes shift 24 in big-endian order and shift 0 in little-endian
        // order.
        const int shift = m_big_endian ? 24 - 8 * i : 8 * i;
        p[i] = static_cast<std::uint8_t>(code_point >> shift);
    }
    return position + 4;
}

// ---- Single-byte sets ----------------------------------------------------------------

std::uint32_t ZubSingleByteIterator::dec(const std::uint8_t*, std::uint32_t position) const
{
    // Without this, stepping back from 0 would wrap to the largest 32-bit position.
    if (position == 0)
        raise_bare(1005);
    return position - 1;
}

// ---- Multi-byte sets without a decoder -----------------------------------------------

std::uint32_t ZubUnknownMBCSIterator::inc(const std::uint8_t*) const
{
    throw ZubError(1038, "in MBCSIteratorBase::inc, encoding not handled");
}

std::uint32_t ZubUnknownMBCSIterator::dec(const std::uint8_t*, std::uint32_t) const
{
    // Unlike its siblings, this raises the code alone and clears the thread's pending description
    // first.
    raise_bare(1101);
}

std::uint32_t ZubUnknownMBCSIterator::at(const std::uint8_t*) const
{
    throw ZubError(1038, "in MBCSIteratorBase::at, encoding not handled");
}

std::uint32_t ZubUnknownMBCSIterator::safe_at(const std::uint8_t*, std::uint32_t&) const
{
    throw ZubError(1038, "in MBCSIteratorBase::safe_at, encoding not handled");
}

std::uint32_t ZubUnknownMBCSIterator::write_at(std::uint8_t*, std::uint32_t, std::uint32_t) const
{
    throw ZubError(1038, "in MBCSIteratorBase::write_at, encoding not handled");
}
