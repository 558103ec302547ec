// The registry of encoding tables (built-in chain, tables made on request, the wx module
// that owns the latter), and the whole-buffer operations of ZubMbcsTool.
#include "Zub/zublib/text/ZubMbcsTool.h"

#include "Zub/zublib/core/CZUBDictionary.h"
#include "Zub/zublib/core/ZubCriticalSection.h"
#include "Zub/zublib/core/ZubDescriptiveError.h"
#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/core/ZubLocker.h"
#include "Zub/zublib/core/ZubTranslate.h"
#include "Zub/zublib/text/ZubCPIterators.h"
#include "Zub/zublib/text/ZubMbcsToolModule.h"
#include "Zub/zublib/text/ZubTabulatedCharacterProperties.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

namespace
{
ZubMbcsTable make_table(EEncoding encoding, const IZubCharacterProperties* properties,
                        const IZubCPIteratorBase* iterator, const ZubMbcsTable* next)
{
    return ZubMbcsTable{encoding,
                        ZubMbcsTable::make_trail_counts(encoding),
                        ZubMbcsTool::get_max_char_bytes(encoding),
                        ZubMbcsTool::get_code_unit_size(encoding),
                        properties,
                        iterator,
                        next};
}

// The built-in tables. Built on first use, so that static initialisers of other files
// may ask for tables; trivially destructible, so they outlive every static destructor.
struct BuiltinTables
{
    // The lookup chain, most recently chained first.
    ZubMbcsTable utf8, us_ascii, utf16_be, utf16_le, windows_1252, utf32_be, utf32_le, wingdings,
        symbol, raw_bytes;
    // Not chained: an unchained US-ASCII descriptor and the descriptor of "unknown".
    ZubMbcsTable us_ascii_unchained, unknown;

    BuiltinTables()
        : utf8(make_table(ZubEnc::utf8, zub_unicode_properties(), &ZubUTF8Iterator::instance,
                          &us_ascii)),
          us_ascii(make_table(ZubEnc::us_ascii, zub_us_ascii_properties(),
                              &ZubSingleByteIterator::instance, &utf16_be)),
          utf16_be(make_table(ZubEnc::utf16_be, zub_unicode_properties(),
                              &ZubUTF16Iterator::big_endian, &utf16_le)),
          utf16_le(make_table(ZubEnc::utf16_le, zub_unicode_properties(),
                              &ZubUTF16Iterator::little_endian, &windows_1252)),
          windows_1252(make_table(ZubEnc::windows_1252, zub_windows_1252_properties(),
                                  &ZubSingleByteIterator::instance, &utf32_be)),
          utf32_be(make_table(ZubEnc::utf32_be, zub_unicode_properties(),
                              &ZubUTF32Iterator::big_endian, &utf32_le)),
          utf32_le(make_table(ZubEnc::utf32_le, zub_unicode_properties(),
                              &ZubUTF32Iterator::little_endian, &wingdings)),
          wingdings(make_table(ZubEnc::wingdings, zub_propertyless_properties(),
                               &ZubSingleByteIterator::instance, &symbol)),
          symbol(make_table(ZubEnc::symbol, zub_propertyless_properties(),
                            &ZubSingleByteIterator::instance, &raw_bytes)),
          raw_bytes(make_table(ZubEnc::raw_bytes, zub_propertyless_properties(),
                               &ZubSingleByteIterator::instance, nullptr)),
          us_ascii_unchained(make_table(ZubEnc::us_ascii, zub_us_ascii_properties(),
                                        &ZubSingleByteIterator::instance, nullptr)),
          unknown(make_table(ZubEnc::unknown, zub_us_ascii_properties(),
                             &ZubUnknownMBCSIterator::instance, nullptr))
    {
    }
};

const ZubMbcsTable* builtin_chain()
{
    static const BuiltinTables tables;
    return &tables.utf8;
}

// The tables made on request, keyed by encoding, and the lock that guards them.
struct Registry
{
    ZubCriticalSection lock;
    CZUBDictionary<unsigned int, ZubMbcsTable*> tables{nullptr};
};

// Published once complete; replaced only by the module's exit.
std::atomic<Registry*> g_registry{nullptr};

Registry* ensure_registry()
{
    Registry* registry = g_registry.load(std::memory_order_acquire);
    if (registry)
        return registry;
    auto* fresh = new Registry;
    if (g_registry.compare_exchange_strong(registry, fresh, std::memory_order_acq_rel))
        return fresh;
    delete fresh; // another thread published first
    return registry;
}

ZubMbcsTable* make_dynamic_table(EEncoding encoding)
{
    const IZubCPIteratorBase* iterator =
        ZubMbcsTool::get_max_char_bytes(encoding) < 2
            ? static_cast<const IZubCPIteratorBase*>(&ZubSingleByteIterator::instance)
            : &ZubUnknownMBCSIterator::instance;
    auto* table =
        new ZubMbcsTable(make_table(encoding, zub_us_ascii_properties(), iterator, nullptr));
    // The encoding word tells numbers from table addresses by this bound.
    assert(!is_encoding_number(reinterpret_cast<ZubEncodingWord>(table)));
    return table;
}
} // namespace

const ZubMbcsTable* ZubMbcsTool::get_table(EEncoding encoding)
{
    for (const ZubMbcsTable* table = builtin_chain(); table; table = table->next)
    {
        if (table->encoding == encoding)
            return table;
    }
    Registry* registry = ensure_registry();
    ZubLocker locker(&registry->lock);
    const int state = locker.lock(-1, 0);
    if (!locker.is_held())
        throw ZubError(state);
    ZubMbcsTable*& cell = registry->tables[encoding];
    if (!cell)
        cell = make_dynamic_table(encoding);
    return cell;
}

// ---- The module ----------------------------------------------------------------------

wxIMPLEMENT_DYNAMIC_CLASS(ZubMbcsToolModule, wxModule);

bool ZubMbcsToolModule::OnInit()
{
    ensure_registry();
    return true;
}

void ZubMbcsToolModule::OnExit()
{
    Registry* registry = g_registry.exchange(nullptr, std::memory_order_acq_rel);
    if (!registry)
        return;
    for (auto it = registry->tables.Begin(); it != registry->tables.End(); ++it)
        delete *it;
    delete registry;
}

// ---- Whole-buffer operations ---------------------------------------------------------

std::uint64_t ZubMbcsTool::count_code_points(EEncoding encoding, const std::uint8_t* bytes,
                                             std::uint64_t byte_length)
{
    const ZubMbcsTable* table = get_table(encoding);
    if (table->max_char_bytes == 1)
        return byte_length;
    if (table->code_unit_size == 4)
        return byte_length % 4 ? 0 : byte_length / 4;
    const std::uint32_t lead = table->get_lead_byte_offset();
    std::uint64_t count = 0;
    std::uint64_t position = 0;
    while (position < byte_length)
    {
        // A UTF-16LE tail of one byte has no lead byte to read.
        if (byte_length - position <= lead)
            return 0;
        position += 1 + table->get_trail_count(bytes[position + lead]);
        ++count;
    }
    return position == byte_length ? count : 0;
}

namespace
{
bool is_surrogate(std::uint32_t code_point)
{
    return code_point >= 0xD800 && code_point <= 0xDFFF;
}

// Whether the UTF-8 character at p (its trail bytes readable) is a shortest form of a
// scalar value; `length` receives its byte length.
bool utf8_conforms(const std::uint8_t* p, std::uint32_t& length)
{
    length = 1;
    if (p[0] < 0x80)
        return true;
    // Continuation bytes cannot start a character; C0, C1 only start over-long forms and
    // F5..FF only values above 0x10FFFF (or, read leniently, aliases of smaller ones).
    if (p[0] < 0xC2 || p[0] > 0xF4)
        return false;
    length = ZubUTF8Iterator::instance.inc(p);
    for (std::uint32_t i = 1; i < length; ++i)
    {
        if ((p[i] & 0xC0) != 0x80)
            return false;
    }
    const std::uint32_t code_point = ZubUTF8Iterator::instance.at(p);
    return code_point < 0x110000 && !is_surrogate(code_point) &&
           ZubMbcsTool::get_bytes_needed(ZubEnc::utf8, code_point) == static_cast<int>(length);
}

bool utf16_conforms(const ZubUTF16Iterator& iterator, const std::uint8_t* p, std::uint32_t& length)
{
    length = 2;
    const std::uint32_t u0 = iterator.unit(p);
    if ((u0 & 0xFC00) == 0xDC00)
        return false;
    if ((u0 & 0xFC00) != 0xD800)
        return true;
    length = 4;
    return (iterator.unit(p + 2) & 0xFC00) == 0xDC00;
}

bool utf32_conforms(const IZubCPIteratorBase& iterator, const std::uint8_t* p,
                    std::uint32_t& length)
{
    length = 4;
    const std::uint32_t code_point = iterator.at(p);
    return code_point < 0x110000 && !is_surrogate(code_point);
}

// Whether one of the eight bytes at `p` is 0x80 or above.
bool any_high_bit(const std::uint8_t* p)
{
    std::uint64_t word = 0;
    std::memcpy(&word, p, sizeof word);
    return (word & 0x8080808080808080ULL) != 0;
}

// Byte offset of the first character that breaks the form, or `size` when none does.
std::uint64_t find_non_conformance(const ZubMbcsTable* table, const std::uint8_t* bytes,
                                   std::uint64_t size)
{
    const EEncoding encoding = table->encoding;
    if (encoding == ZubEnc::utf7)
        return std::find_if(bytes, bytes + size, [](std::uint8_t b) { return b >= 0x80; }) - bytes;
    const auto unit = static_cast<std::uint64_t>(table->code_unit_size);
    std::uint64_t position = 0;
    while (position < size)
    {
        if (encoding == ZubEnc::utf8)
        {
            // Runs of ASCII, eight bytes at a time: each byte is a whole character.
            while (size - position >= 8 && !any_high_bit(bytes + position))
                position += 8;
            if (position == size)
                break;
        }
        const std::uint8_t* p = bytes + position;
        const std::uint64_t remaining = size - position;
        if (remaining <= 5 && (remaining < unit || remaining <= static_cast<std::uint64_t>(
                                                                    table->get_trail_count_at(p))))
            break;
        std::uint32_t length = 0;
        bool conforms = false;
        switch (encoding)
        {
        case ZubEnc::utf8:
            conforms = utf8_conforms(p, length);
            break;
        case ZubEnc::utf16_le:
            conforms = utf16_conforms(ZubUTF16Iterator::little_endian, p, length);
            break;
        case ZubEnc::utf16_be:
            conforms = utf16_conforms(ZubUTF16Iterator::big_endian, p, length);
            break;
        default:
            conforms = utf32_conforms(*table->iterator, p, length);
            break;
        }
        if (!conforms)
            break;
        position += length;
    }
    return position;
}
} // namespace

std::uint64_t ZubMbcsTool::conforming_length(const std::uint8_t* bytes, const std::uint8_t* end,
                                             EEncoding encoding)
{
    const auto size = static_cast<std::uint64_t>(end - bytes);
    if (!is_unicode_encoding(encoding))
        return size;
    try
    {
        return find_non_conformance(get_table(encoding), bytes, size);
    }
    catch (const ZubError&)
    {
        return 0; // a table or decoder failure: nothing could be confirmed
    }
}

bool ZubMbcsTool::check_conformance(const std::uint8_t* bytes, const std::uint8_t* end,
                                    EEncoding encoding, ZubDescriptiveError* error)
{
    const std::uint64_t stop = conforming_length(bytes, end, encoding);
    if (stop == static_cast<std::uint64_t>(end - bytes))
        return true;
    if (error)
    {
        try
        {
            const ZubDescStr message =
                zub_translate("The text does not conform to UTF encoding ($0) near binary "
                              "position $1.",
                              zub_catalog_domain)
                    .parameterize(2, get_encoding_description(encoding),
                                  ZubDescStr::from_integer(stop, 10));
            *error = ZubDescriptiveError(1098, message);
        }
        catch (const ZubError&)
        {
            *error = ZubDescriptiveError(1098, nullptr); // no memory for the message
        }
    }
    return false;
}

// ---- CPAssembler ---------------------------------------------------------------------

bool ZubMbcsTool::CPAssembler::feed(const std::uint8_t*& cursor, std::size_t& remaining)
{
    if (remaining == 0)
        return m_complete;
    if (m_complete)
        clear();
    const auto unit = static_cast<std::uint32_t>(m_table->code_unit_size);
    const std::uint32_t lead = m_table->get_lead_byte_offset();
    while (remaining > 0)
    {
        m_bytes[m_held++] = *cursor++;
        --remaining;
        const bool lead_known = m_held > lead;
        m_needed = std::max(unit, lead_known ? 1 + static_cast<std::uint32_t>(
                                                       m_table->get_trail_count(m_bytes[lead]))
                                             : lead + 1);
        if (lead_known && m_held >= m_needed)
        {
            m_code_point = m_table->iterator->at(m_bytes);
            m_complete = true;
            break;
        }
    }
    return m_complete;
}
