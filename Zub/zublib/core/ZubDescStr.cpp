// ZubDescStr: construction, borrowing, lengths, substrings, explicit conversion, the
// key hash and the wxString bridge.
#include "Zub/zublib/core/ZubDescStr.h"

#include "Zub/zublib/core/ZubDescriptiveError.h"
#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/core/ZubTranslate.h"
#include "Zub/zublib/text/ZubConversionContextFactory.h"
#include "Zub/zublib/text/ZubMbcsConversionCtxt.h"
#include "Zub/zublib/text/ZubSystemEncoding.h"
#include "Zub/zublib/text/ZubUnitScan.h"

#include <cstring>
#include <cwchar>
#include <new>
#include <wx/string.h>

namespace
{
constexpr std::uint64_t MAX_BYTES = 0xFFFFFFFFu;

// Units before the first zero unit of `unit` bytes.
std::uint64_t measure_units(const void* text, std::uint32_t unit)
{
    if (!text)
        return 0;
    const auto* p = static_cast<const std::uint8_t*>(text);
    switch (unit)
    {
    case 2:
    {
        std::uint64_t n = 0;
        while (p[2 * n] != 0 || p[2 * n + 1] != 0)
            ++n;
        return n;
    }
    case 4:
    {
        std::uint64_t n = 0;
        while (p[4 * n] != 0 || p[4 * n + 1] != 0 || p[4 * n + 2] != 0 || p[4 * n + 3] != 0)
            ++n;
        return n;
    }
    default:
        return std::strlen(reinterpret_cast<const char*>(p));
    }
}

std::uint32_t unit_size_of(EEncoding encoding)
{
    return static_cast<std::uint32_t>(ZubMbcsTool::get_code_unit_size(encoding));
}

// Byte length of a text given as a byte length or -1 (measured in units of `encoding`).
std::uint64_t byte_length_of(const void* bytes, std::uint64_t byte_length, EEncoding encoding)
{
    if (byte_length != ZUB_STR_END)
        return byte_length;
    const std::uint32_t unit = unit_size_of(encoding);
    return measure_units(bytes, unit) * unit;
}

// True when `bytes` points into the byte array of `desc`'s block.
bool lies_in_block(const ZubDesc& desc, const void* bytes)
{
    const ZubDesc::Block* block = desc.get_block();
    if (!block)
        return false;
    const auto start = reinterpret_cast<std::uintptr_t>(block->bytes);
    const auto p = reinterpret_cast<std::uintptr_t>(bytes);
    return p >= start && p < start + block->capacity;
}

std::uint32_t rotate_left(std::uint32_t value, int bits)
{
    return (value << bits) | (value >> (32 - bits));
}

// The key hash: 32-bit little-endian words folded with rotate-left 7 while more than 4
// bytes remain, then the last 1 to 4 bytes folded with rotate-left 5, then the tag.
std::uint32_t hash_bytes(const std::uint8_t* p, std::size_t length, EEncoding encoding)
{
    if (length == 0)
        return 0;
    std::uint32_t h = 0;
    while (length > 4)
    {
        const std::uint32_t word = std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 |
                                   std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
        h = rotate_left(h, 7) ^ word;
        p += 4;
        length -= 4;
    }
    while (length > 0)
    {
        h = std::uint32_t(*p++) ^ rotate_left(h, 5);
        --length;
    }
    return h ^ encoding;
}

[[noreturn]] void throw_no_memory()
{
    ZubError::clear_thread_description();
    throw ZubError(1024);
}
} // namespace

// ---- Construction and assignment -------------------------------------------------------

ZubDescStr::ZubDescStr(const char* bytes, std::uint64_t byte_length, EEncoding encoding)
    : ZubDescStr(reinterpret_cast<const std::uint8_t*>(bytes), byte_length,
                 encoding == ZubEnc::unknown ? ZubSystemEncoding::get_ansi_encoding() : encoding)
{
}

ZubDescStr::ZubDescStr(const std::uint8_t* bytes, std::uint64_t byte_length, EEncoding encoding)
    : m_encoding(encoding)
{
    const std::uint64_t length = byte_length_of(bytes, byte_length, encoding);
    if (length > MAX_BYTES || !ZubDesc::append(bytes, static_cast<std::uint32_t>(length)))
        throw_no_memory();
}

ZubDescStr::ZubDescStr(const wxString& text, EEncoding encoding)
    : m_encoding(encoding == ZubEnc::unknown ? ZubEnc::utf8 : encoding)
{
    const wxScopedCharBuffer utf8 = text.utf8_str();
    if (utf8.length() > MAX_BYTES ||
        !ZubDesc::append(utf8.data(), static_cast<std::uint32_t>(utf8.length())))
        throw_no_memory();
}

ZubDescStr::ZubDescStr(const wchar_t* text, std::uint64_t count, EEncoding encoding)
    : m_encoding(ZubEnc::wide)
{
    static_assert(sizeof(wchar_t) == 4, "wide text is 32-bit units");
    if (encoding != ZubEnc::wide)
        throw ZubError(1003, "wchar version of ZubDescStr accepts only unicode encoding");
    if (!text)
        return;
    if (count == ZUB_STR_END)
        count = std::wcslen(text);
    if (count > MAX_BYTES / 4 || !ZubDesc::append(text, static_cast<std::uint32_t>(count * 4)))
        throw_no_memory();
}

ZubDescStr::ZubDescStr(const ZubDescStr& other) noexcept
    : ZubDesc(other), m_encoding(other.get_encoding_word())
{
}

ZubDescStr::ZubDescStr(ZubDescStr&& other) noexcept
    : ZubDesc(std::move(other)), m_encoding(other.get_encoding_word())
{
}

ZubDescStr& ZubDescStr::operator=(const ZubDescStr& other) noexcept
{
    m_encoding.store(other.get_encoding_word(), std::memory_order_relaxed);
    ZubDesc::operator=(other);
    return *this;
}

ZubDescStr& ZubDescStr::operator=(ZubDescStr&& other) noexcept
{
    m_encoding.store(other.get_encoding_word(), std::memory_order_relaxed);
    ZubDesc::operator=(std::move(other));
    return *this;
}

ZubDescStr& ZubDescStr::operator=(const ZubStaticStrS& literal) noexcept
{
    ZubDesc::set_static(literal.text, literal.byte_length, literal.zero_count);
    set_encoding(literal.encoding);
    return *this;
}

void ZubDescStr::set_static(const void* bytes, std::uint64_t byte_length,
                            EEncoding encoding) noexcept
{
    std::uint64_t length = byte_length_of(bytes, byte_length, encoding);
    if (length > MAX_BYTES)
        length = MAX_BYTES;
    ZubDesc::set_static(bytes, static_cast<std::uint32_t>(length), 0);
    set_encoding(encoding);
}

void ZubDescStr::attach(const wchar_t* text, std::uint64_t count, EEncoding encoding)
{
    if (encoding != ZubEnc::wide && encoding != ZubEnc::unknown)
        throw ZubError(1003, "in ZubDescStr::attach, encoding inconsistent");
    if (count == ZUB_STR_END)
        count = text ? std::wcslen(text) : 0;
    if (count > MAX_BYTES / 4)
        count = MAX_BYTES / 4;
    ZubDesc::set_static(text, static_cast<std::uint32_t>(count * 4), 0);
    set_encoding(ZubEnc::wide);
}

void ZubDescStr::attach_wx(const wxString& text, EEncoding encoding)
{
    *this = ZubDescStr(text, encoding);
}

bool ZubDescStr::set_raw(const void* bytes, std::uint64_t byte_length, EEncoding encoding) noexcept
{
    clear();
    return concatc_raw(bytes, byte_length, encoding, 1);
}

bool ZubDescStr::concatc_raw(const void* bytes, std::uint64_t byte_length, EEncoding encoding,
                             std::uint64_t count) noexcept
{
    if (m_length == 0)
        set_encoding(encoding);
    const std::uint64_t length = byte_length_of(bytes, byte_length, encoding);
    if (length == 0 || count == 0)
        return true;
    const std::uint32_t unit = unit_size_of(encoding);
    if (count > MAX_BYTES / length || length * count + unit > MAX_BYTES)
        return false;
    const std::uint64_t total = length * count;
    // Bytes from this string's own block stay alive through `keep` while reserve detaches.
    ZubDesc keep;
    if (lies_in_block(*this, bytes))
        keep = *this;
    if (!ZubDesc::reserve_more(static_cast<std::uint32_t>(total + unit)))
        return false;
    std::uint8_t* out = get_data() + m_length;
    for (std::uint64_t i = 0; i < count; ++i, out += length)
        std::memcpy(out, bytes, length);
    m_length += static_cast<std::uint32_t>(total);
    return true;
}

// ---- Encoding tag ----------------------------------------------------------------------

const ZubMbcsTable* ZubDescStr::get_table() const
{
    // Acquire/release: a table address cached by another thread comes with the table's
    // construction (a string shared read-only between threads caches it on first use).
    ZubEncodingWord word = m_encoding.load(std::memory_order_acquire);
    if (!is_encoding_number(word))
        return reinterpret_cast<const ZubMbcsTable*>(word);
    const ZubMbcsTable* table = ZubMbcsTool::get_table(static_cast<EEncoding>(word));
    // Only replaces the number it read: a racing retag (which the thread rules forbid
    // anyway) is never overwritten by a stale table.
    m_encoding.compare_exchange_strong(word, ZubMbcsTool::to_encoding_word(table),
                                       std::memory_order_acq_rel, std::memory_order_acquire);
    return table;
}

// ---- Access and lengths ----------------------------------------------------------------

const char* ZubDescStr::c_str() noexcept
{
    if (!terminate(1))
        return nullptr;
    if (!get_data())
    {
        // An empty borrowed text without bytes: give it a block holding the zero.
        if (!ZubDesc::reserve(1))
            return nullptr;
        get_data()[0] = 0;
    }
    return reinterpret_cast<const char*>(get_data());
}

std::uint64_t ZubDescStr::get_length() const
{
    return m_length / get_unit_size();
}

std::uint64_t ZubDescStr::get_length(const void* text, EEncoding encoding)
{
    return measure_units(text, unit_size_of(encoding));
}

std::uint64_t ZubDescStr::get_char_count() const
{
    if (m_length == 0)
        return 0;
    const ZubMbcsTable* table = get_table();
    const std::uint8_t* data = get_data();
    const std::uint32_t unit = get_unit_size();
    std::uint64_t count = 0;
    for (std::uint32_t position = 0; position < m_length; ++count)
    {
        // A unit cut off by the end counts as one character and is not read.
        if (m_length - position < unit)
            return count + 1;
        position += table->iterator->inc(data + position);
    }
    return count;
}

bool ZubDescStr::reserve(std::uint64_t n, EEncoding encoding)
{
    if (m_length == 0)
        set_encoding(encoding);
    const std::uint32_t unit = unit_size_of(encoding);
    if (n > MAX_BYTES / unit - 2)
        return false;
    return ZubDesc::reserve(static_cast<std::uint32_t>((n + 2) * unit));
}

bool ZubDescStr::reserve_more(std::uint64_t n, EEncoding encoding)
{
    if (m_length == 0)
        set_encoding(encoding);
    const std::uint32_t unit = unit_size_of(encoding);
    if (n > MAX_BYTES / unit)
        return false;
    return ZubDesc::reserve_more(static_cast<std::uint32_t>(n * unit));
}

ZubDescStr ZubDescStr::mid(std::uint64_t start) const
{
    ZubDescStr result;
    result.assign_from(*this, start);
    return result;
}

void ZubDescStr::assign_units(const ZubDescStr& source, std::uint64_t start, std::uint64_t n)
{
    const std::uint32_t unit = source.get_unit_size();
    const std::uint64_t length = source.m_length / unit;
    if (start > length)
        start = length;
    if (n > length - start)
        n = length - start;
    const ZubEncodingWord word = source.get_encoding_word();
    assign_sub(source, static_cast<std::uint32_t>(start * unit),
               static_cast<std::uint32_t>(n * unit));
    m_encoding.store(word, std::memory_order_relaxed);
}

void ZubDescStr::assign_mid(const ZubDescStr& source, std::uint64_t start, std::uint64_t n)
{
    assign_units(source, start, n);
}

void ZubDescStr::assign_range(const ZubDescStr& source, std::uint64_t start, std::uint64_t end)
{
    if (end == ZUB_STR_END)
        end = source.get_length();
    if (start >= end)
    {
        empty();
        return;
    }
    assign_units(source, start, end - start);
}

void ZubDescStr::assign_right(const ZubDescStr& source, std::uint64_t n)
{
    const std::uint64_t length = source.get_length();
    if (n > length)
        n = length;
    assign_units(source, length - n, n);
}

void ZubDescStr::assign_left(const ZubDescStr& source, std::uint64_t n)
{
    assign_units(source, 0, n);
}

void ZubDescStr::assign_from(const ZubDescStr& source, std::uint64_t start)
{
    assign_units(source, start, ZUB_STR_END);
}

// ---- Conversion ------------------------------------------------------------------------

namespace
{
// Bytes that one code unit of `source` may become in `target`, for the conversions whose
// growth is known (the Unicode forms and single-byte sets): a bound, so that one pass into
// a buffer of that size suffices. Conversions that grow more (transliteration, shift
// sequences) are caught by the output-full status and measured.
std::uint64_t bytes_per_source_unit(EEncoding source, EEncoding target)
{
    const int unit = ZubMbcsTool::get_code_unit_size(source);
    switch (target)
    {
    case ZubEnc::utf8:
        return unit == 4 ? 4 : 3; // a unit of 1 or 2 bytes is at most one BMP character
    case ZubEnc::utf16_le:
    case ZubEnc::utf16_be:
        return unit == 4 ? 4 : 2;
    case ZubEnc::utf32_le:
    case ZubEnc::utf32_be:
        return 4;
    default:
        return static_cast<std::uint64_t>(ZubMbcsTool::get_max_char_bytes(target));
    }
}

// The UCS-2 and UCS-4 forms, converted through iconv, which passes surrogates and values
// above U+10FFFF from them.
bool is_ucs_encoding(EEncoding encoding)
{
    return encoding == 1200 || encoding == 1201 || encoding == 12000 || encoding == 12001;
}
} // namespace

int ZubDescStr::convert_to(EEncoding encoding, bool strict)
{
    const EEncoding source = get_encoding();
    if (source == encoding)
        return 0;
    if ((source == ZubEnc::us_ascii && ZubMbcsTool::is_subset_of(source, encoding)) || m_length == 0)
    {
        // A strict conversion refuses what US-ASCII cannot hold instead of retagging it.
        if (strict && m_length != 0 && zub_ascii_prefix(get_data(), m_length) != m_length)
            return 1098;
        set_encoding(encoding);
        return 0;
    }
    ZubSmartPtr<ZubMbcsConversionCtxt> context =
        get_conversion_context(source, encoding, strict, ZUB_CONV_CAP_NO_READER);
    if (!context)
        return 1097;
    // An ASCII-only text reads the same in UTF-8 and the stateless single-byte sets whose
    // lower half is ASCII: retagged, its block shared, nothing copied.
    if (zub_ascii_reads_alike(source) && zub_ascii_reads_alike(encoding) &&
        zub_ascii_prefix(get_data(), m_length) == m_length)
    {
        set_encoding(encoding);
        return 0;
    }

    // One pass into a buffer of the bound's size: the input and the output are all that is
    // held (pages of the bound that are never written stay unmapped). Only a conversion
    // that outgrows the bound is measured and run again.
    const std::uint8_t* data = get_data();
    const std::uint64_t units = m_length / static_cast<std::uint64_t>(get_unit_size());
    std::uint64_t size = units * bytes_per_source_unit(source, encoding) + 16;
    if (size > MAX_BYTES - 11)
        size = MAX_BYTES - 11;
    std::uint8_t* bytes = nullptr;
    std::uint32_t capacity = 0;
    std::size_t written = 0;
    int code = 0;
    for (int pass = 0; pass < 2; ++pass)
    {
        capacity = static_cast<std::uint32_t>((size + 4 + 7) & ~std::uint64_t(7));
        bytes = new (std::nothrow) std::uint8_t[capacity];
        if (!bytes)
            return 1024;
        written = static_cast<std::size_t>(size);
        std::size_t approximations = 0;
        const int status = context->convert_all(data, m_length, bytes, written, approximations);
        if (status != ZUB_CONV_OUTPUT_FULL)
        {
            code = conversion_status_to_error(status);
            break;
        }
        delete[] bytes;
        bytes = nullptr;
        // `written` is the size the whole input needs.
        if (pass == 1 || written > MAX_BYTES - 11)
            return pass == 1 ? 1003 : 1024;
        size = written;
    }
    if (code > 999)
    {
        delete[] bytes;
        return code;
    }
    if (strict && is_ucs_encoding(source) && ZubMbcsTool::is_unicode_encoding(encoding) &&
        !ZubMbcsTool::check_conformance(bytes, bytes + written, encoding))
    {
        delete[] bytes;
        return 1098;
    }
    // A small result does not keep the bound's room.
    if (written < 0x100000 && capacity > 2 * written + 64)
    {
        const auto exact = static_cast<std::uint32_t>((written + 4 + 7) & ~std::size_t(7));
        if (auto* shrunk = new (std::nothrow) std::uint8_t[exact])
        {
            std::memcpy(shrunk, bytes, written);
            delete[] bytes;
            bytes = shrunk;
            capacity = exact;
        }
    }
    if (!adopt(bytes, static_cast<std::uint32_t>(written), capacity))
    {
        delete[] bytes;
        return 1024;
    }
    set_encoding(encoding);
    return code;
}

int ZubDescStr::convert_to_system(bool strict)
{
    return convert_to(ZubSystemEncoding::get_filesystem_encoding(), strict);
}

ZubDescStr ZubDescStr::converted(EEncoding encoding, bool strict) const
{
    ZubDescStr copy(*this);
    const int code = copy.convert_to(encoding, strict);
    if (code != 0)
    {
        ZubError::clear_thread_description();
        if (code >= 1000)
            throw ZubError(code);
    }
    return copy;
}

ZubDescStr ZubDescStr::to_system(bool strict) const
{
    return converted(ZubSystemEncoding::get_filesystem_encoding(), strict);
}

ZubDescStr ZubDescStr::to_locale(bool strict) const
{
    return converted(ZubSystemEncoding::get_locale_encoding(), strict);
}

wxString ZubDescStr::to_wx() const
{
    if (m_length == 0)
        return wxString();
    ZubDescStr utf8(*this);
    utf8.convert_to(ZubEnc::utf8, false);
    return wxString::FromUTF8(reinterpret_cast<const char*>(utf8.get_data()),
                              utf8.get_byte_length());
}

bool ZubDescStr::check_encoding(DescriptiveError* error) const
{
    const EEncoding encoding = get_encoding();
    if (error)
        *error = DescriptiveError();
    if (!ZubMbcsTool::is_unicode_encoding(encoding) || m_length == 0)
        return true;
    const std::uint8_t* data = get_data();
    return ZubMbcsTool::check_conformance(data, data + m_length, encoding, error);
}

bool ZubDescStr::check_no_nul_char(DescriptiveError* error) const
{
    if (error)
        *error = DescriptiveError();
    if (m_length == 0)
        return true;
    bool found = false;
    try
    {
        const ZubMbcsTable* table = get_table();
        const std::uint8_t* data = get_data();
        if (table->code_unit_size == 1 &&
            (table->max_char_bytes == 1 || table->encoding == ZubEnc::utf8))
        {
            // A zero byte is code point 0 and nothing else here.
            found = std::memchr(data, 0, m_length) != nullptr;
        }
        else
        {
            // Checked walk: never reads past the text, even for a cut last character.
            ZubMbcsTool::CPIterator it(ZubMbcsTool(table), data, 0);
            while (it.position() < m_length)
            {
                if (it.next_checked(m_length) == 0)
                {
                    found = true;
                    break;
                }
            }
        }
    }
    catch (const ZubError& e)
    {
        if (error)
            *error = ZubDescriptiveError(e);
        return false;
    }
    if (!found)
        return true;
    if (error)
        *error = ZubDescriptiveError(1023, zub_translate("The text contains binary characters"));
    return false;
}

// ---- Hash ------------------------------------------------------------------------------

std::uint32_t ZubDescStr::hash() const noexcept
{
    return hash_bytes(get_data(), m_length, get_encoding());
}

std::uint32_t zub_hash_wx_string(const wxString& text)
{
    const wxScopedCharBuffer utf8 = text.utf8_str();
    return hash_bytes(reinterpret_cast<const std::uint8_t*>(utf8.data()), utf8.length(),
                      ZubEnc::unknown);
}
