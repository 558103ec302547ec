// ZubDescStr: construction, borrowing, lengths, substrings, explicit conversion, the
// key hash and the wxString bridge.
#include "Zub/zublib/core/ZubDescStr.h"

#include "Zub/zublib/core/ZubDescriptiveError.h"
#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/core/ZubTranslate.h"
#include "Zub/zublib/text/ZubConversionContextFactory.h"
#include "Zub/zublib/text/ZubMbcsConversionCtxt.h"
#include "Zub/zublib/text/ZubSystemEncoding.h"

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

int ZubDescStr::convert_to(EEncoding encoding, bool strict)
{
    const EEncoding source = get_encoding();
    if (source == encoding)
        return 0;
    if ((source == ZubEnc::us_ascii && ZubMbcsTool::get_code_unit_size(encoding) == 1 &&
         ZubMbcsTool::is_ascii_compatible(encoding)) ||
        m_length == 0)
    {
        set_encoding(encoding);
        return 0;
    }
    ZubSmartPtr<ZubMbcsConversionCtxt> context =
        get_conversion_context(source, encoding, strict, ZUB_CONV_CAP_NO_READER);
    if (!context)
        return 1097;

    int warning = 0;
    const std::uint8_t* data = get_data();
    std::size_t size = 0;
    int code = conversion_status_to_error(context->get_converted_size(data, m_length, size));
    if (code >= 1000)
        return code;
    warning = code;

    if (size > MAX_BYTES - 11)
        return 1024;
    const auto capacity = static_cast<std::uint32_t>((size + 4 + 7) & ~std::size_t(7));
    auto* bytes = new (std::nothrow) std::uint8_t[capacity];
    if (!bytes)
        return 1024;
    std::size_t written = capacity;
    std::size_t approximations = 0;
    code = conversion_status_to_error(
        context->convert_all(data, m_length, bytes, written, approximations));
    if (code > 999 || written != size)
    {
        delete[] bytes;
        return code > 999 ? code : 1003;
    }
    if (code > warning)
        warning = code;
    if (!adopt(bytes, static_cast<std::uint32_t>(written), capacity))
    {
        delete[] bytes;
        return 1024;
    }
    set_encoding(encoding);
    return warning;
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
