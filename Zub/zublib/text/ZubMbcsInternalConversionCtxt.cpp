// ZubMbcsInternalConversionCtxt: character-by-character conversion, with the single-byte
// tables and approximation of unmappable characters. The forms below decode and encode
// exactly as the code-point iterators (ZubCPIterators) do, inlined so that the loop of
// each pair of forms compiles without a virtual call per character.
#include "Zub/zublib/text/ZubMbcsInternalConversionCtxt.h"

#include "Zub/zublib/text/ZubMbcsTool.h"
#include "Zub/zublib/text/ZubSingleByteCodePage.h"
#include "Zub/zublib/text/ZubTabulatedCharacterProperties.h"
#include "Zub/zublib/text/ZubUnitScan.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{

// Each form: `unit` bytes per code unit; `length` of the character whose first unit is at
// p (1 + the trail count of its lead byte); `decode` as the iterator's `at` (unvalidated);
// `largest` code point `encode` can write; `needed` bytes for a code point (as
// ZubMbcsTool::get_bytes_needed); `encode` as the iterator's `write_at`, returning the
// bytes written.
struct Utf8Form
{
    static constexpr std::size_t unit = 1;
    static constexpr std::uint32_t largest = 0x1FFFFF;
    // The character at p within `available` bytes: its length (0 when cut by the end, so
    // more input is needed) and code point. A lone continuation byte, or a lead byte whose
    // trail bytes are not all continuation bytes, is one byte read as its own value and
    // flagged `invalid`; so are over-long forms, surrogates and values above U+10FFFF,
    // which decode as they stand.
    static std::size_t read(const std::uint8_t* p, std::size_t available, std::uint32_t& c,
                            bool& invalid)
    {
        const std::uint8_t lead = p[0];
        c = lead;
        if (lead < 0x80)
            return 1;
        if (lead < 0xC0)
        {
            invalid = true;
            return 1;
        }
        const std::size_t trail = lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
        const std::size_t present = trail < available ? trail : available - 1;
        for (std::size_t i = 1; i <= present; ++i)
        {
            if ((p[i] & 0xC0) != 0x80)
            {
                invalid = true;
                return 1;
            }
        }
        if (present < trail)
            return 0;
        static constexpr std::uint32_t smallest[4] = {0, 0x80, 0x800, 0x10000};
        if (trail == 1)
            c = (lead & 0x1Fu) << 6 | (p[1] & 0x3Fu);
        else if (trail == 2)
            c = (lead & 0x0Fu) << 12 | (p[1] & 0x3Fu) << 6 | (p[2] & 0x3Fu);
        else
            c = (lead & 0x07u) << 18 | (p[1] & 0x3Fu) << 12 | (p[2] & 0x3Fu) << 6 | (p[3] & 0x3Fu);
        invalid = c < smallest[trail] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF);
        return trail + 1;
    }
    static std::size_t needed(std::uint32_t c)
    {
        return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
    }
    static std::size_t encode(std::uint8_t* p, std::uint32_t c)
    {
        if (c < 0x80)
        {
            p[0] = static_cast<std::uint8_t>(c);
            return 1;
        }
        if (c < 0x800)
        {
            p[0] = static_cast<std::uint8_t>(0xC0 | c >> 6);
            p[1] = static_cast<std::uint8_t>(0x80 | (c & 0x3F));
            return 2;
        }
        if (c < 0x10000)
        {
            p[0] = static_cast<std::uint8_t>(0xE0 | c >> 12);
            p[1] = static_cast<std::uint8_t>(0x80 | (c >> 6 & 0x3F));
            p[2] = static_cast<std::uint8_t>(0x80 | (c & 0x3F));
            return 3;
        }
        p[0] = static_cast<std::uint8_t>(0xF0 | c >> 18);
        p[1] = static_cast<std::uint8_t>(0x80 | (c >> 12 & 0x3F));
        p[2] = static_cast<std::uint8_t>(0x80 | (c >> 6 & 0x3F));
        p[3] = static_cast<std::uint8_t>(0x80 | (c & 0x3F));
        return 4;
    }
};

template <bool BigEndian>
struct Utf16Form
{
    static constexpr std::size_t unit = 2;
    static constexpr std::uint32_t largest = 0x10FFFF;
    static std::uint32_t get(const std::uint8_t* p)
    {
        return BigEndian ? (p[0] << 8 | p[1]) : (p[1] << 8 | p[0]);
    }
    static void put(std::uint8_t* p, std::uint32_t u)
    {
        p[BigEndian ? 0 : 1] = static_cast<std::uint8_t>(u >> 8);
        p[BigEndian ? 1 : 0] = static_cast<std::uint8_t>(u);
    }
    static bool is_high(std::uint32_t u) { return (u & 0xFC00) == 0xD800; }
    static bool is_low(std::uint32_t u) { return (u & 0xFC00) == 0xDC00; }
    // As Utf8Form::read (`available` at least one unit): a lone surrogate is one unit,
    // read as its value and flagged `invalid`.
    static std::size_t read(const std::uint8_t* p, std::size_t available, std::uint32_t& c,
                            bool& invalid)
    {
        const std::uint32_t u = get(p);
        c = u;
        if (is_low(u))
        {
            invalid = true;
            return 2;
        }
        if (!is_high(u))
            return 2;
        if (available < 4)
            return 0;
        const std::uint32_t low = get(p + 2);
        if (!is_low(low))
        {
            invalid = true;
            return 2;
        }
        c = ((u - 0xD800) << 10) + 0x10000 + (low & 0x3FF);
        return 4;
    }
    static std::size_t needed(std::uint32_t c) { return c <= 0xFFFF ? 2 : 4; }
    static std::size_t encode(std::uint8_t* p, std::uint32_t c)
    {
        if (c <= 0xFFFF)
        {
            put(p, c);
            return 2;
        }
        put(p, 0xD800 + ((c - 0x10000) >> 10));
        put(p + 2, 0xDC00 + (c & 0x3FF));
        return 4;
    }
};

template <bool BigEndian>
struct Utf32Form
{
    static constexpr std::size_t unit = 4;
    static constexpr std::uint32_t largest = 0xFFFFFFFF;
    // As Utf8Form::read (`available` at least one unit).
    static std::size_t read(const std::uint8_t* p, std::size_t, std::uint32_t& c, bool& invalid)
    {
        c = BigEndian ? (std::uint32_t{p[0]} << 24 | p[1] << 16 | p[2] << 8 | p[3])
                      : (std::uint32_t{p[3]} << 24 | p[2] << 16 | p[1] << 8 | p[0]);
        invalid = c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF);
        return 4;
    }
    static std::size_t needed(std::uint32_t) { return 4; }
    static std::size_t encode(std::uint8_t* p, std::uint32_t c)
    {
        for (int i = 0; i < 4; ++i)
            p[BigEndian ? 3 - i : i] = static_cast<std::uint8_t>(c >> (8 * i));
        return 4;
    }
};

// Single-byte sets: the code point is the byte; the page maps it to and from Unicode.
struct ByteForm
{
    static constexpr std::size_t unit = 1;
    static constexpr std::uint32_t largest = 0xFF;
    static std::size_t read(const std::uint8_t* p, std::size_t, std::uint32_t& c, bool&)
    {
        c = p[0];
        return 1;
    }
    static std::size_t needed(std::uint32_t) { return 1; }
    static std::size_t encode(std::uint8_t* p, std::uint32_t c)
    {
        p[0] = static_cast<std::uint8_t>(c);
        return 1;
    }
};

// Copies the leading ASCII units of UTF-16LE `in` (`in_left` bytes) to `out` (`room`
// bytes) as bytes, in groups of eight; returns the units copied (0 when the first group
// holds a unit above 7F).
std::size_t narrow_ascii_utf16le(const std::uint8_t* in, std::size_t in_left, std::uint8_t* out,
                                 std::size_t room)
{
    std::size_t done = 0;
#if defined(__SSE2__)
    const __m128i high_bits = _mm_set1_epi16(static_cast<short>(0xFF80));
    const __m128i zero = _mm_setzero_si128();
    while (in_left - 2 * done >= 16 && room - done >= 8)
    {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 2 * done));
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(units, high_bits), zero)) != 0xFFFF)
            break;
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + done), _mm_packus_epi16(units, units));
        done += 8;
    }
#else
    (void)in;
    (void)in_left;
    (void)out;
    (void)room;
#endif
    return done;
}

} // namespace

ZubMbcsInternalConversionCtxt::ZubMbcsInternalConversionCtxt(EEncoding source, EEncoding target,
                                                             bool strict)
    : ZubMbcsConversionCtxt(source, target), m_source_form(form_of(source)),
      m_target_form(form_of(target)), m_strict(strict),
      m_source_is_unicode(ZubMbcsTool::is_unicode_encoding(source)),
      m_target_is_unicode(ZubMbcsTool::is_unicode_encoding(target)),
      m_source_page(ZubSingleByteCodePage::find(source)),
      m_target_page(ZubSingleByteCodePage::find(target)),
      m_ascii_identity((maps_ascii_to_itself(source) || source == ZubEnc::utf16_le) &&
                       maps_ascii_to_itself(target))
{
}

bool ZubMbcsInternalConversionCtxt::maps_ascii_to_itself(EEncoding encoding)
{
    return encoding == ZubEnc::utf8 || encoding == ZubEnc::windows_1252 ||
           encoding == ZubEnc::us_ascii;
}

bool ZubMbcsInternalConversionCtxt::is_internally_convertible(EEncoding encoding)
{
    switch (encoding)
    {
    case ZubEnc::utf8:
    case ZubEnc::utf16_le:
    case ZubEnc::utf16_be:
    case ZubEnc::utf32_le:
    case ZubEnc::utf32_be:
    case ZubEnc::us_ascii:
    case ZubEnc::windows_1252:
    case ZubEnc::symbol:
    case ZubEnc::wingdings:
        return true;
    default:
        return false;
    }
}

ZubMbcsInternalConversionCtxt::Form ZubMbcsInternalConversionCtxt::form_of(EEncoding encoding)
{
    switch (encoding)
    {
    case ZubEnc::utf8:
        return Form::utf8;
    case ZubEnc::utf16_le:
        return Form::utf16_le;
    case ZubEnc::utf16_be:
        return Form::utf16_be;
    case ZubEnc::utf32_le:
        return Form::utf32_le;
    case ZubEnc::utf32_be:
        return Form::utf32_be;
    default:
        return Form::byte;
    }
}

int ZubMbcsInternalConversionCtxt::to_target_byte(std::uint32_t code_point) const
{
    if (!m_target_page) // US-ASCII
        return code_point < 0x80 ? static_cast<int>(code_point) : -1;
    if (m_target_page->encoding() == ZubEnc::windows_1252 &&
        (code_point < 0x80 || (code_point >= 0xA0 && code_point <= 0xFF)))
        return static_cast<int>(code_point);
    return m_target_page->from_unicode(code_point);
}

template <class SourceForm, class TargetForm>
int ZubMbcsInternalConversionCtxt::run(const std::uint8_t*& input, std::size_t& input_left,
                                       std::uint8_t*& output, std::size_t& output_left,
                                       std::size_t& approximations) const
{
    const std::uint8_t* in = input;
    std::size_t in_left = input_left;
    std::uint8_t* out = output;
    std::size_t room = output_left;
    int status = ZUB_CONV_DONE;

    while (in_left > 0)
    {
        if constexpr (SourceForm::unit == 1 && TargetForm::unit == 1)
        {
            // A run of ASCII maps to itself between UTF-8, 1252 and US-ASCII.
            if (m_ascii_identity && room != 0 && in[0] < 0x80)
            {
                const std::size_t n = zub_ascii_prefix(in, in_left < room ? in_left : room);
                std::memcpy(out, in, n);
                in += n;
                in_left -= n;
                out += n;
                room -= n;
                continue;
            }
        }
        if constexpr (SourceForm::unit == 2 && TargetForm::unit == 1)
        {
            // Runs of ASCII units narrow to bytes, eight at a time.
            if (m_ascii_identity && in_left >= 16 && room >= 8)
            {
                const std::size_t n = narrow_ascii_utf16le(in, in_left, out, room);
                if (n != 0)
                {
                    in += 2 * n;
                    in_left -= 2 * n;
                    out += n;
                    room -= n;
                    continue;
                }
            }
        }
        // The lead byte must be there before the length can be read from it (the second
        // byte of a UTF-16LE unit).
        if (in_left < SourceForm::unit)
        {
            status = ZUB_CONV_INCOMPLETE_INPUT;
            break;
        }
        std::uint32_t c = 0;
        bool invalid = false;
        const std::size_t length = SourceForm::read(in, in_left, c, invalid);
        if (length == 0)
        {
            status = ZUB_CONV_INCOMPLETE_INPUT;
            break;
        }
        // Strict conversions refuse what the source form cannot hold (over-long forms,
        // surrogates, values above U+10FFFF); others convert it as it stands.
        if (invalid && m_strict)
        {
            status = ZUB_CONV_INVALID_INPUT;
            break;
        }
        if (!m_source_is_unicode)
        {
            if (m_source_page)
                c = m_source_page->to_unicode(static_cast<std::uint8_t>(c));
            else if (c >= 0x80) // US-ASCII
            {
                status = ZUB_CONV_INVALID_INPUT;
                break;
            }
        }

        bool approximated = false;
        if (!m_target_is_unicode)
        {
            int byte = to_target_byte(c);
            if (byte < 0)
            {
                if (m_strict)
                {
                    status = ZUB_CONV_INVALID_INPUT;
                    break;
                }
                // Storing the low bits of a character the target cannot hold would write
                // an unrelated character (or a non-ASCII byte into US-ASCII), so what its
                // approximation does not map becomes '?'.
                byte = to_target_byte(zub_unicode_properties()->approximate(c));
                if (byte < 0)
                    byte = '?';
                approximated = true;
            }
            c = static_cast<std::uint32_t>(byte);
        }
        else if (c > TargetForm::largest)
        {
            status = ZUB_CONV_INVALID_INPUT;
            break;
        }

        if (room == 0 || (room <= 5 && room < TargetForm::needed(c)))
        {
            status = ZUB_CONV_OUTPUT_FULL;
            break;
        }
        const std::size_t written = TargetForm::encode(out, c);
        out += written;
        room -= written;
        in += length;
        in_left -= length;
        approximations += approximated;
    }

    input = in;
    input_left = in_left;
    output = out;
    output_left = room;
    return status;
}

int ZubMbcsInternalConversionCtxt::convert(const std::uint8_t*& input, std::size_t& input_left,
                                           std::uint8_t*& output, std::size_t& output_left,
                                           std::size_t& approximations)
{
    approximations = 0;
    if (!input)
        return ZUB_CONV_DONE; // no shift state to flush

    // One loop per pair of forms.
    auto with_target = [&]<class SourceForm>()
    {
        switch (m_target_form)
        {
        case Form::utf8:
            return run<SourceForm, Utf8Form>(input, input_left, output, output_left,
                                             approximations);
        case Form::utf16_le:
            return run<SourceForm, Utf16Form<false>>(input, input_left, output, output_left,
                                                     approximations);
        case Form::utf16_be:
            return run<SourceForm, Utf16Form<true>>(input, input_left, output, output_left,
                                                    approximations);
        case Form::utf32_le:
            return run<SourceForm, Utf32Form<false>>(input, input_left, output, output_left,
                                                     approximations);
        case Form::utf32_be:
            return run<SourceForm, Utf32Form<true>>(input, input_left, output, output_left,
                                                    approximations);
        case Form::byte:
            break;
        }
        return run<SourceForm, ByteForm>(input, input_left, output, output_left, approximations);
    };
    switch (m_source_form)
    {
    case Form::utf8:
        return with_target.template operator()<Utf8Form>();
    case Form::utf16_le:
        return with_target.template operator()<Utf16Form<false>>();
    case Form::utf16_be:
        return with_target.template operator()<Utf16Form<true>>();
    case Form::utf32_le:
        return with_target.template operator()<Utf32Form<false>>();
    case Form::utf32_be:
        return with_target.template operator()<Utf32Form<true>>();
    case Form::byte:
        break;
    }
    return with_target.template operator()<ByteForm>();
}
