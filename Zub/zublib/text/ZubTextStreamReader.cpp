#include "Zub/zublib/text/ZubTextStreamReader.h"

#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/core/ZubTranslate.h"
#include "Zub/zublib/text/ZubSystemEncoding.h"
#include "Zub/zublib/text/ZubUnitScan.h"

#include <algorithm>
#if defined(__x86_64__)
#include <immintrin.h>
#endif
#include <cstring>
#include <new>

namespace
{
// Bytes of a block of `get_line`, and of a step of `read_text` over an unknown length.
constexpr std::uint64_t LINE_BLOCK = 512;
constexpr std::uint64_t UNKNOWN_LENGTH_BLOCK = 1024;
// Bytes `get_line` reads ahead from a descriptor in one call (the stream's window holds
// 2048: a read call per 40 lines of typical text).
constexpr std::uint64_t READ_AHEAD = 64 * 1024;

// Reads up to `count` bytes at `position`, going on after short reads; `got` receives the
// bytes delivered. False when the stream holds a failure.
bool read_fully(ZubByteStream& stream, std::uint64_t position, void* buffer, std::uint64_t count,
                std::uint64_t& got)
{
    got = 0;
    auto* out = static_cast<std::uint8_t*>(buffer);
    while (got < count)
    {
        std::uint64_t n = 0;
        if (!stream.read_some(position + got, out + got, count - got, n) || n == 0)
            break;
        got += n;
    }
    return stream.is_ok();
}

// UTF-8 walk, a character at a time: 0 failed, 1 plain ASCII, 2 at least one character
// of several bytes.
int walk_utf8_scalar(const std::uint8_t* p, std::uint64_t length)
{
    bool multibyte = false;
    std::uint64_t i = 0;
    while (i < length)
    {
        i += zub_plain_ascii_prefix(p + i, length - i);
        if (i == length)
            break;
        const std::uint8_t lead = p[i];
        if (lead < 0x80)
            return 0; // NUL
        // The common whole two- and three-byte forms, checked directly.
        if (length - i > 3)
        {
            const std::uint8_t b1 = p[i + 1];
            if (lead >= 0xC2 && lead < 0xE0 && (b1 & 0xC0) == 0x80)
            {
                multibyte = true;
                i += 2;
                continue;
            }
            const std::uint8_t b2 = p[i + 2];
            if (lead >= 0xE0 && lead < 0xF0 && (b1 & 0xC0) == 0x80 && (b2 & 0xC0) == 0x80)
            {
                const std::uint32_t c = (lead & 0x0Fu) << 12 | (b1 & 0x3Fu) << 6 | (b2 & 0x3Fu);
                if (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF))
                    return 0;
                multibyte = true;
                i += 3;
                continue;
            }
        }
        int trail;
        std::uint32_t code_point;
        std::uint32_t minimum;
        if (lead < 0xC0)
            return 0;
        if (lead < 0xE0)
        {
            trail = 1;
            code_point = lead & 0x1F;
            minimum = 0x80;
        }
        else if (lead < 0xF0)
        {
            trail = 2;
            code_point = lead & 0x0F;
            minimum = 0x800;
        }
        else if (lead < 0xF8)
        {
            trail = 3;
            code_point = lead & 0x07;
            minimum = 0x10000;
        }
        else
            return 0;
        const std::uint64_t available = std::min<std::uint64_t>(trail, length - i - 1);
        for (std::uint64_t k = 1; k <= available; ++k)
        {
            if ((p[i + k] & 0xC0) != 0x80)
                return 0;
            code_point = (code_point << 6) | (p[i + k] & 0x3F);
        }
        if (available < std::uint64_t(trail))
            break; // cut by the end of the sample: no fault
        if (code_point < minimum || code_point > 0x10FFFF ||
            (code_point >= 0xD800 && code_point <= 0xDFFF))
            return 0;
        multibyte = true;
        i += trail + 1;
    }
    return multibyte ? 2 : 1;
}

#if defined(__x86_64__)
// Whole UTF-8 checking of 16-byte blocks (the lookup method of Keiser and Lemire): each
// byte is checked with the three before it by three table lookups on nibbles, so a block
// costs the same whatever it holds. Bits of the error classes:
constexpr std::uint8_t TOO_SHORT = 1 << 0;      // a lead not followed by a continuation
constexpr std::uint8_t TOO_LONG = 1 << 1;       // a continuation after ASCII
constexpr std::uint8_t OVERLONG_3 = 1 << 2;     // E0 80..9F
constexpr std::uint8_t TOO_LARGE = 1 << 3;      // F4 90..BF, F5.. 90..BF
constexpr std::uint8_t SURROGATE = 1 << 4;      // ED A0..BF
constexpr std::uint8_t OVERLONG_2 = 1 << 5;     // C0, C1
constexpr std::uint8_t TOO_LARGE_1000 = 1 << 6; // F5.. 80..8F
constexpr std::uint8_t OVERLONG_4 = 1 << 6;     // F0 80..8F
constexpr std::uint8_t TWO_CONTS = 1 << 7;      // a continuation after a continuation
constexpr std::uint8_t CARRY = TOO_SHORT | TOO_LONG | TWO_CONTS;

// Whether the `blocks` blocks of 16 bytes at p are valid UTF-8 without NUL, a character
// cut at the last block's end aside (its bytes so far are checked); `non_ascii` tells
// whether a byte of 0x80 or above was met.
__attribute__((target("ssse3"))) bool utf8_blocks_valid(const std::uint8_t* p, std::uint64_t blocks,
                                                         bool& non_ascii)
{
    const auto c = [](std::uint8_t v) { return static_cast<char>(v); };
    const __m128i byte_1_high = _mm_setr_epi8(
        c(TOO_LONG), c(TOO_LONG), c(TOO_LONG), c(TOO_LONG), c(TOO_LONG), c(TOO_LONG),
        c(TOO_LONG), c(TOO_LONG), c(TWO_CONTS), c(TWO_CONTS), c(TWO_CONTS), c(TWO_CONTS),
        c(TOO_SHORT | OVERLONG_2), c(TOO_SHORT), c(TOO_SHORT | OVERLONG_3 | SURROGATE),
        c(TOO_SHORT | TOO_LARGE | TOO_LARGE_1000 | OVERLONG_4));
    const std::uint8_t large = CARRY | TOO_LARGE | TOO_LARGE_1000;
    const __m128i byte_1_low =
        _mm_setr_epi8(c(CARRY | OVERLONG_3 | OVERLONG_2 | OVERLONG_4), c(CARRY | OVERLONG_2),
                      c(CARRY), c(CARRY), c(CARRY | TOO_LARGE), c(large), c(large), c(large),
                      c(large), c(large), c(large), c(large), c(large), c(large | SURROGATE),
                      c(large), c(large));
    const std::uint8_t cont = TOO_LONG | OVERLONG_2 | TWO_CONTS;
    const __m128i byte_2_high = _mm_setr_epi8(
        c(TOO_SHORT), c(TOO_SHORT), c(TOO_SHORT), c(TOO_SHORT), c(TOO_SHORT), c(TOO_SHORT),
        c(TOO_SHORT), c(TOO_SHORT), c(cont | OVERLONG_3 | TOO_LARGE_1000 | OVERLONG_4),
        c(cont | OVERLONG_3 | TOO_LARGE), c(cont | SURROGATE | TOO_LARGE),
        c(cont | SURROGATE | TOO_LARGE), c(TOO_SHORT), c(TOO_SHORT), c(TOO_SHORT), c(TOO_SHORT));
    const __m128i nibble = _mm_set1_epi8(0x0F);
    const __m128i zero = _mm_setzero_si128();
    __m128i previous = zero;
    __m128i error = zero;
    __m128i any = zero;
    for (std::uint64_t b = 0; b < blocks; ++b)
    {
        const __m128i input = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * b));
        // Plain ASCII after a block whose last three bytes are: no form begins, goes on or
        // ends across these bytes (every lookup below gives no fault), so only a NUL can be.
        if (_mm_movemask_epi8(input) == 0 && (_mm_movemask_epi8(previous) & 0xE000) == 0)
        {
            error = _mm_or_si128(error, _mm_cmpeq_epi8(input, zero));
            previous = input;
            continue;
        }
        any = _mm_or_si128(any, input);
        error = _mm_or_si128(error, _mm_cmpeq_epi8(input, zero));
        const __m128i prev1 = _mm_alignr_epi8(input, previous, 15);
        const __m128i high1 = _mm_and_si128(_mm_srli_epi16(prev1, 4), nibble);
        const __m128i low1 = _mm_and_si128(prev1, nibble);
        const __m128i high2 = _mm_and_si128(_mm_srli_epi16(input, 4), nibble);
        const __m128i special =
            _mm_and_si128(_mm_and_si128(_mm_shuffle_epi8(byte_1_high, high1),
                                        _mm_shuffle_epi8(byte_1_low, low1)),
                          _mm_shuffle_epi8(byte_2_high, high2));
        // Bytes that must be the second or third continuation of a three- or four-byte form.
        const __m128i prev2 = _mm_alignr_epi8(input, previous, 14);
        const __m128i prev3 = _mm_alignr_epi8(input, previous, 13);
        const __m128i must = _mm_and_si128(_mm_or_si128(_mm_subs_epu8(prev2, _mm_set1_epi8(0x60)),
                                                        _mm_subs_epu8(prev3, _mm_set1_epi8(0x70))),
                                           _mm_set1_epi8(c(0x80)));
        error = _mm_or_si128(error, _mm_xor_si128(must, special));
        previous = input;
    }
    non_ascii = _mm_movemask_epi8(any) != 0;
    return _mm_movemask_epi8(_mm_cmpeq_epi8(error, zero)) == 0xFFFF;
}
#endif

// UTF-8 walk: 0 failed, 1 plain ASCII, 2 at least one character of several bytes. Where
// the processor allows, whole blocks are checked first up to a few bytes before the end;
// the walk a character at a time then goes on from the last character begun in them.
int walk_utf8(const std::uint8_t* p, std::uint64_t length)
{
#if defined(__x86_64__)
    static const bool ssse3 = __builtin_cpu_supports("ssse3");
    // A character begun before the last checked byte has all its bytes in the text (up to
    // four): the walk a character at a time judges it exactly as from the start.
    const std::uint64_t blocks = length >= 36 ? (length - 4) / 16 : 0;
    if (ssse3 && blocks > 1)
    {
        bool non_ascii = false;
        if (!utf8_blocks_valid(p, blocks, non_ascii))
            return 0;
        // The last byte in the blocks that starts a character: the characters before it
        // are whole (a cut one would have failed at its next byte).
        std::uint64_t restart = blocks * 16;
        int back = 0;
        do
        {
            --restart;
            ++back;
        } while (back < 4 && (p[restart] & 0xC0) == 0x80);
        if ((p[restart] & 0xC0) == 0x80)
            return 0; // four continuation bytes in a row
        const int rest = walk_utf8_scalar(p + restart, length - restart);
        if (rest == 0)
            return 0;
        return non_ascii || rest == 2 ? 2 : 1;
    }
#endif
    return walk_utf8_scalar(p, length);
}

std::uint32_t load16(const std::uint8_t* p, bool big_endian)
{
    return big_endian ? (std::uint32_t(p[0]) << 8) | p[1] : (std::uint32_t(p[1]) << 8) | p[0];
}

std::uint32_t load32(const std::uint8_t* p, bool big_endian)
{
    return big_endian ? (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) |
                            (std::uint32_t(p[2]) << 8) | p[3]
                      : (std::uint32_t(p[3]) << 24) | (std::uint32_t(p[2]) << 16) |
                            (std::uint32_t(p[1]) << 8) | p[0];
}

// UTF-16 walk: false on a fault; `count` receives the code points below 0x2000 outside
// the rarely used rows (high byte 07..0D, 1A, 1B); `units` the 16-bit units walked.
bool walk_utf16(const std::uint8_t* p, std::uint64_t length, bool big_endian, std::uint64_t& count,
                std::uint64_t& units)
{
    count = 0;
    units = length / 2;
    for (std::uint64_t i = 0; i < units; ++i)
    {
        const std::uint32_t unit = load16(p + 2 * i, big_endian);
        if (unit == 0 || (unit >= 0xDC00 && unit <= 0xDFFF))
            return false;
        if (unit >= 0xD800 && unit <= 0xDBFF)
        {
            if (i + 1 == units)
                break; // cut by the end of the sample
            const std::uint32_t low = load16(p + 2 * (i + 1), big_endian);
            if (low < 0xDC00 || low > 0xDFFF)
                return false;
            ++i;
            continue;
        }
        const std::uint32_t high = unit >> 8;
        if (unit < 0x2000 && !(high >= 0x07 && high <= 0x0D) && high != 0x1A && high != 0x1B)
            ++count;
    }
    return true;
}

// UTF-32 walk: false on a fault, and when not one whole unit is there (a sample of a few
// bytes would otherwise pass as UTF-32 without a character).
bool walk_utf32(const std::uint8_t* p, std::uint64_t length, bool big_endian)
{
    const std::uint64_t units = length / 4;
    if (units == 0)
        return false;
    for (std::uint64_t i = 0; i < units; ++i)
    {
        const std::uint32_t code_point = load32(p + 4 * i, big_endian);
        if (code_point == 0 || code_point > 0x10FFFF ||
            (code_point >= 0xD800 && code_point <= 0xDFFF))
            return false;
    }
    return true;
}
} // namespace

ZubTextStreamReader::ZubTextStreamReader() : m_tool(ZubEnc::unknown), m_assembler(m_tool) {}

ZubTextStreamReader::ZubTextStreamReader(ZubByteStream* stream, std::uint64_t position,
                                         EEncoding encoding, bool detect_signature)
    : ZubTextStreamReader(ZubByteStreamConstIter(stream, position), encoding, detect_signature)
{
}

ZubTextStreamReader::ZubTextStreamReader(const ZubByteStreamConstIter& position, EEncoding encoding,
                                         bool detect_signature)
    : m_detect_signature(detect_signature), m_encoding(encoding), m_tool(encoding),
      m_assembler(m_tool), m_position(position)
{
}

ZubTextStreamReader::ZubTextStreamReader(const ZubTextStreamReader& other)
    : m_error(other.m_error), m_detect_signature(other.m_detect_signature),
      m_signature_found(other.m_signature_found), m_encoding_decided(other.m_encoding_decided),
      m_signature_checked(other.m_signature_checked), m_guessed_ahead(other.m_guessed_ahead),
      m_encoding(other.m_encoding),
      m_tool(other.m_tool), m_assembler(m_tool), m_position(other.m_position)
{
}

ZubTextStreamReader& ZubTextStreamReader::operator=(const ZubTextStreamReader& other)
{
    if (this != &other)
    {
        m_error = other.m_error;
        m_detect_signature = other.m_detect_signature;
        m_signature_found = other.m_signature_found;
        m_encoding_decided = other.m_encoding_decided;
        m_signature_checked = other.m_signature_checked;
        m_guessed_ahead = other.m_guessed_ahead;
        m_encoding = other.m_encoding;
        m_tool = other.m_tool;
        m_assembler = ZubMbcsTool::CPAssembler(m_tool);
        m_position = other.m_position;
        drop_read_ahead();
    }
    return *this;
}

void ZubTextStreamReader::set_position(std::uint64_t position)
{
    m_position.set_position(position);
    m_assembler.clear();
    settle_read_ahead();
}

void ZubTextStreamReader::set_encoding(EEncoding encoding)
{
    m_encoding = encoding;
    m_tool = ZubMbcsTool(encoding);
    m_assembler = ZubMbcsTool::CPAssembler(m_tool);
}

std::uint32_t ZubTextStreamReader::get_code_unit_size() const
{
    return static_cast<std::uint32_t>(ZubMbcsTool::get_code_unit_size(m_encoding));
}

void ZubTextStreamReader::detect_signature(EEncoding fallback)
{
    settle_read_ahead();
    m_signature_checked = true;
    ZubByteStream* stream = get_stream();
    std::uint8_t bytes[5] = {};
    std::uint64_t got = 0;
    if (stream != nullptr)
        read_here(*stream, bytes, sizeof bytes, got);
    EEncoding found = ZubEnc::unknown;
    std::uint64_t length = 0;
    if (got >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE)
    {
        if (got >= 4 && bytes[2] == 0 && bytes[3] == 0)
            found = ZubEnc::utf32_le, length = 4;
        else
            found = ZubEnc::utf16_le, length = 2;
    }
    else if (got >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF)
        found = ZubEnc::utf16_be, length = 2;
    else if (got >= 4 && bytes[0] == 0 && bytes[1] == 0 && bytes[2] == 0xFE && bytes[3] == 0xFF)
        found = ZubEnc::utf32_be, length = 4;
    else if (got >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF)
        found = ZubEnc::utf8, length = 3;
    else if (got >= 5 && std::memcmp(bytes, "+/v8-", 5) == 0)
        found = ZubEnc::utf7, length = 5;
    if (found != ZubEnc::unknown)
    {
        set_encoding(found);
        m_signature_found = true;
        m_encoding_decided = true;
        set_position(get_position() + length);
        return;
    }
    set_encoding(fallback != ZubEnc::unknown ? fallback : ZubSystemEncoding::get_ansi_encoding());
}

void ZubTextStreamReader::check_signature_when_due()
{
    if (m_detect_signature && !m_signature_checked)
        detect_signature(m_encoding);
}

bool ZubTextStreamReader::has_error() const
{
    if (m_error.code() >= 1000)
        return true;
    const ZubByteStream* stream = get_stream();
    return stream != nullptr && !stream->is_ok();
}

ZubDescriptiveError ZubTextStreamReader::get_first_error() const
{
    if (m_error.code() >= 1000)
        return m_error;
    const ZubByteStream* stream = get_stream();
    if (stream != nullptr && !stream->is_ok())
        return ZubDescriptiveError(stream->get_error().code(), stream->get_error_description());
    return ZubDescriptiveError();
}

void ZubTextStreamReader::set_error(const ZubDescriptiveError& error)
{
    if (!has_error())
        m_error = error;
}

bool ZubTextStreamReader::read_bytes(void* buffer, std::uint64_t count, std::uint64_t& got)
{
    got = 0;
    settle_read_ahead();
    check_signature_when_due();
    ZubByteStream* stream = get_stream();
    if (stream == nullptr)
    {
        set_error(ZubDescriptiveError(1003, nullptr));
        return false;
    }
    if (has_error())
        return false;
    const std::uint32_t unit = get_code_unit_size();
    count -= count % unit;
    const bool ok = read_here(*stream, buffer, count, got);
    got -= got % unit;
    set_position(get_position() + got);
    return ok;
}

bool ZubTextStreamReader::get_char(std::uint32_t& code_point)
{
    settle_read_ahead();
    check_signature_when_due();
    guess_ahead_when_due();
    ZubByteStream* stream = get_stream();
    if (stream == nullptr || has_error())
    {
        if (stream == nullptr)
            set_error(ZubDescriptiveError(1003, nullptr));
        return false;
    }
    const std::uint32_t unit = get_code_unit_size();
    m_assembler.clear();
    std::uint8_t bytes[4];
    while (!m_assembler.is_complete())
    {
        std::uint64_t got = 0;
        if (!read_here(*stream, bytes, unit, got) || got < unit)
        {
            if (!has_error())
                set_error(ZubDescriptiveError(1, nullptr));
            return false;
        }
        m_position.set_position(get_position() + unit);
        const std::uint8_t* cursor = bytes;
        std::size_t remaining = unit;
        try
        {
            m_assembler.feed(cursor, remaining);
        }
        catch (const ZubError& error)
        {
            // An encoding without a decoder (1038): answered, never thrown.
            set_error(ZubDescriptiveError(error.code(), nullptr));
            ZubError::clear_thread_description();
            return false;
        }
    }
    code_point = m_assembler.get_code_point();
    return true;
}

bool ZubTextStreamReader::get_line(ZubDescStr& line, bool with_delimiter, int* delimiter)
{
    check_signature_when_due();
    guess_ahead_when_due();
    // The line's block is kept: once it has grown, reading a line allocates nothing.
    line.clear();
    line.set_encoding(m_encoding);
    if (delimiter != nullptr)
        *delimiter = ELineEndNone;
    ZubByteStream* stream = get_stream();
    if (stream == nullptr)
    {
        set_error(ZubDescriptiveError(1003, nullptr));
        return false;
    }
    if (has_error())
        return false;
    const std::uint32_t unit = get_code_unit_size();
    const bool big_endian = m_encoding == ZubEnc::utf16_be || m_encoding == ZubEnc::utf32_be;
    const std::uint32_t cr = zub_native_unit_of(0x0D, unit, big_endian);
    const std::uint32_t lf = zub_native_unit_of(0x0A, unit, big_endian);
    const std::uint32_t line_ends[2] = {cr, lf};

    std::uint8_t block[LINE_BLOCK];
    bool cr_pending = false;
    int found = ELineEndNone;
    bool ok = true;
    auto append = [&](const std::uint8_t* bytes, std::uint64_t n)
    {
        if (n == 0)
            return;
        const std::uint64_t old_length = line.get_byte_length();
        const std::uint64_t needed = old_length + n;
        // Geometric growth: a long line read in many blocks is copied a bounded number
        // of times.
        if (needed > 0xFFFFFFF0ull ||
            (line.get_capacity() < needed &&
             !static_cast<ZubDesc&>(line).reserve(static_cast<std::uint32_t>(std::min<std::uint64_t>(
                 0xFFFFFFF0ull, std::max<std::uint64_t>(needed, 2 * std::uint64_t(line.get_capacity())))))))
        {
            ok = false;
            return;
        }
        std::uint8_t* out = line.get_buffer(static_cast<std::uint32_t>(old_length),
                                            static_cast<std::uint32_t>(n));
        if (out == nullptr)
            ok = false;
        else
            std::memcpy(out, bytes, n);
    };
    while (found == ELineEndNone && ok)
    {
        // The bytes lying in the stream's memory when they hold a unit (no copy), else a
        // copy, which also completes a unit cut by the edge of the stream's window.
        std::uint64_t got = 0;
        const std::uint8_t* data = nullptr;
        if (stream->get_io() != nullptr)
            data = line_bytes(*stream, unit, got);
        else
        {
            data = stream->get_chunk(get_position(), got);
            if (data == nullptr || got < unit)
            {
                data = block;
                if (!read_fully(*stream, get_position(), block, LINE_BLOCK, got))
                    return false;
            }
        }
        if (data == nullptr || !stream->is_ok())
            return false;
        got &= ~std::uint64_t(unit - 1); // a unit cut by the end of the data is left unread
        if (got == 0)
        {
            if (cr_pending)
                found = ELineEndSingle;
            break;
        }
        if (cr_pending)
        {
            // The unit after a CR: an LF belongs to the delimiter, anything else stays.
            if (zub_native_unit(data, unit) == lf)
            {
                found = ELineEndCrLf;
                if (with_delimiter)
                    append(data, unit);
                m_position.set_position(get_position() + unit);
            }
            else
                found = ELineEndSingle;
            break;
        }
        const std::uint64_t end = zub_find_any_unit(data, 0, got, unit, line_ends, 2);
        if (end == got)
        {
            append(data, got);
            m_position.set_position(get_position() + got);
            continue;
        }
        const bool is_lf = zub_native_unit(data + end, unit) == lf;
        append(data, with_delimiter ? end + unit : end);
        m_position.set_position(get_position() + end + unit);
        if (is_lf)
        {
            found = ELineEndSingle;
            break;
        }
        cr_pending = true;
        const std::uint64_t next = end + unit;
        if (next + unit <= got)
        {
            // The unit after the CR is at hand.
            if (zub_native_unit(data + next, unit) == lf)
            {
                found = ELineEndCrLf;
                if (with_delimiter)
                    append(data + next, unit);
                m_position.set_position(get_position() + unit);
            }
            else
                found = ELineEndSingle;
        }
    }
    if (!ok)
    {
        set_error(ZubDescriptiveError(1024, zub_translate("in ZubByteStream")));
        return false;
    }
    m_assembler.clear();
    line.set_encoding(m_encoding);
    if (delimiter != nullptr)
        *delimiter = found;
    return found != ELineEndNone;
}

void ZubTextStreamReader::settle_read_ahead()
{
    const ZubByteStream* stream = get_stream();
    if (stream == nullptr || stream->IsSeekable())
        drop_read_ahead();
}

bool ZubTextStreamReader::read_here(ZubByteStream& stream, void* buffer, std::uint64_t count,
                                    std::uint64_t& got)
{
    got = 0;
    const std::uint64_t position = get_position();
    if (position >= m_ahead_start && position - m_ahead_start < m_ahead_length)
    {
        const std::uint64_t offset = position - m_ahead_start;
        got = std::min(count, m_ahead_length - offset);
        std::memcpy(buffer, m_ahead.get() + offset, got);
    }
    std::uint64_t more = 0;
    const bool ok =
        read_fully(stream, position + got, static_cast<std::uint8_t*>(buffer) + got, count - got, more);
    got += more;
    return ok;
}

const std::uint8_t* ZubTextStreamReader::line_bytes(ZubByteStream& stream, std::uint32_t unit,
                                                    std::uint64_t& got)
{
    const std::uint64_t position = get_position();
    got = 0;
    if (position >= m_ahead_start && position - m_ahead_start < m_ahead_length)
    {
        const std::uint64_t offset = position - m_ahead_start;
        got = m_ahead_length - offset;
        if (got >= unit)
            return m_ahead.get() + offset;
        // A unit cut by the end of the read-ahead: kept, and completed by the next read.
        std::memmove(m_ahead.get(), m_ahead.get() + offset, got);
    }
    if (!m_ahead)
    {
        m_ahead.reset(new (std::nothrow) std::uint8_t[READ_AHEAD]);
        if (!m_ahead)
        {
            set_error(ZubDescriptiveError(1024, zub_translate("in ZubByteStream")));
            return nullptr;
        }
    }
    m_ahead_start = position;
    m_ahead_length = got;
    // One read call each: a pipe hands out what it holds, and a line that is there is
    // returned without waiting for more.
    while (m_ahead_length < unit)
    {
        std::uint64_t n = 0;
        if (!stream.read_some(position + m_ahead_length, m_ahead.get() + m_ahead_length,
                              READ_AHEAD - m_ahead_length, n) ||
            n == 0)
            break;
        m_ahead_length += n;
    }
    got = m_ahead_length;
    return m_ahead.get();
}

bool ZubTextStreamReader::read_into(ZubDescStr& text, std::uint64_t count, std::uint64_t& got)
{
    got = 0;
    ZubByteStream* stream = get_stream();
    const std::uint64_t old_length = text.get_byte_length();
    if (count > 0xFFFFFFFFull - old_length)
    {
        set_error(ZubDescriptiveError(1024, zub_translate("in ZubByteStream")));
        return false;
    }
    if (count == 0)
        return true;
    const std::uint64_t needed = old_length + count;
    if (text.get_capacity() < needed &&
        !static_cast<ZubDesc&>(text).reserve(std::uint32_t(std::min<std::uint64_t>(
            0xFFFFFFFFull,
            std::max<std::uint64_t>(needed, 2 * std::uint64_t(text.get_capacity()))))))
    {
        set_error(ZubDescriptiveError(1024, zub_translate("in ZubByteStream")));
        return false;
    }
    std::uint8_t* buffer = text.get_buffer(std::uint32_t(old_length), std::uint32_t(count));
    if (buffer == nullptr)
    {
        set_error(ZubDescriptiveError(1024, zub_translate("in ZubByteStream")));
        return false;
    }
    const bool ok = read_here(*stream, buffer, count, got);
    text.assign_sub(text, 0, std::uint32_t(old_length + got));
    m_position.set_position(get_position() + got);
    return ok;
}

bool ZubTextStreamReader::read_text(ZubDescStr& text, std::uint64_t limit)
{
    settle_read_ahead();
    check_signature_when_due();
    text = ZubDescStr(m_encoding);
    ZubByteStream* stream = get_stream();
    if (stream == nullptr)
    {
        set_error(ZubDescriptiveError(1003, nullptr));
        return false;
    }
    if (has_error())
        return false;
    m_assembler.clear();
    std::uint64_t remaining = 0;
    std::uint64_t got = 0;
    if (m_position.get_remaining(remaining))
        read_into(text, std::min(remaining, limit), got);
    else if (limit != NO_LIMIT)
        read_into(text, limit, got);
    else
    {
        do
        {
            if (!read_into(text, UNKNOWN_LENGTH_BLOCK, got))
                break;
        } while (got == UNKNOWN_LENGTH_BLOCK);
    }
    // The guess sees every byte read; the text is then cut to whole units of the final
    // encoding, and the position goes back over a cut unit so that the next read starts on
    // a unit boundary.
    guess_when_due(text);
    const std::uint32_t unit = get_code_unit_size();
    const std::uint32_t cut = text.get_byte_length() % unit;
    if (cut != 0)
    {
        text.assign_sub(text, 0, text.get_byte_length() - cut);
        m_position.set_position(get_position() - cut);
    }
    text.set_encoding(m_encoding);
    return !has_error();
}

void ZubTextStreamReader::guess_when_due(const ZubDescStr& text)
{
    if (!m_detect_signature || m_encoding_decided)
        return;
    const EEncoding guessed =
        guess_unicode_encoding(text.get_data(), text.get_byte_length(), m_encoding);
    if (guessed == ZubEnc::unknown)
        return;
    set_encoding(guessed);
    m_encoding_decided = true;
}

void ZubTextStreamReader::guess_ahead_when_due()
{
    if (!m_detect_signature || m_encoding_decided || m_guessed_ahead)
        return;
    m_guessed_ahead = true;
    ZubByteStream* stream = get_stream();
    if (stream == nullptr || has_error())
        return;
    const std::uint64_t start = get_position();
    std::uint64_t remaining = 0;
    std::uint64_t available = 0;
    const std::uint8_t* bytes = m_position.get_remaining(remaining)
                                    ? stream->get_chunk(start, available)
                                    : nullptr;
    if (bytes != nullptr && available >= remaining)
    {
        // The rest lies in memory: guessed where it lies.
        const EEncoding guessed = guess_unicode_encoding(bytes, remaining, m_encoding);
        if (guessed != ZubEnc::unknown)
        {
            set_encoding(guessed);
            m_encoding_decided = true;
        }
        return;
    }
    ZubDescStr rest;
    read_text(rest);
    set_position(start);
}

bool ZubTextStreamReader::get_length_in_units(std::uint64_t& length)
{
    ZubByteStream* stream = get_stream();
    if (stream == nullptr || m_encoding == ZubEnc::unknown)
        return false;
    std::uint64_t bytes = 0;
    if (!stream->get_length(bytes))
        return false;
    length = bytes / get_code_unit_size();
    return true;
}

void ZubTextStreamReader::detect_by_reading(std::uint64_t limit, ZubDescStr* text, bool restore)
{
    check_signature_when_due();
    if (m_signature_found)
        return;
    const std::uint64_t start = get_position();
    ZubDescStr read;
    read_text(read, limit);
    if (text != nullptr)
        *text = read;
    if (restore)
        set_position(start);
}

EEncoding ZubTextStreamReader::guess_unicode_encoding(const std::uint8_t* bytes,
                                                      std::uint64_t length,
                                                      EEncoding default_encoding)
{
    switch (walk_utf8(bytes, length))
    {
    case 2:
        return ZubEnc::utf8;
    case 1:
        // Plain ASCII: the default holds, and no wider candidate is tried.
        return default_encoding == ZubEnc::utf8 ? ZubEnc::utf8 : ZubEnc::unknown;
    default:
        break;
    }
    if (walk_utf32(bytes, length, false))
        return ZubEnc::utf32_le;
    std::uint64_t count = 0;
    std::uint64_t units = 0;
    if (walk_utf16(bytes, length, false, count, units) &&
        (default_encoding == ZubEnc::utf16_le || count > units / 4))
        return ZubEnc::utf16_le;
    if (walk_utf16(bytes, length, true, count, units) &&
        (default_encoding == ZubEnc::utf16_be || count > units / 4))
        return ZubEnc::utf16_be;
    if (walk_utf32(bytes, length, true))
        return ZubEnc::utf32_be;
    return ZubEnc::unknown;
}
