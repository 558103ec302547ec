// SZubSOI: making member ids from texts, their names, and sorting lists of them.
#include "Zub/zublib/script/SZubSOI.h"

#include "Zub/zublib/core/ZubSort.h"
#include "Zub/zublib/text/ZubInternTable.h"

#include <cstring>
#include <memory>
#include <new>
#include <utility>

namespace
{
constexpr std::int64_t kLargestIndex = 4294967294LL;

// The per-thread cache of interned names (`SZubSOI::assign_name`): pairs of entries chosen
// by a hash of the bytes, the most recent first; an entry views the table's immortal copy.
// A thread's cache starts small, so that a short run touches few pages of memory, and takes
// its full size once its misses outnumber its entries (a script computing many names).
constexpr std::uint32_t kCachedNames = 16384;
constexpr std::uint32_t kFirstCachedNames = 1024;
constexpr std::uint32_t kCachedNameBytes = 64;
struct SCachedName
{
    const std::uint8_t* bytes;
    std::uint32_t length;
    std::uint64_t sequence; // 0: empty entry
};
// Made on a thread's first computed name (24 KiB, then 384 KiB); none when memory runs out.
thread_local std::unique_ptr<SCachedName[]> t_names;
thread_local std::uint32_t t_name_slots = 0;  // entries of t_names, a power of two
thread_local std::uint32_t t_name_misses = 0; // misses since t_names was made
thread_local bool t_names_tried = false;

SCachedName* cached_names()
{
    const bool grow = t_names && t_name_slots < kCachedNames && t_name_misses > t_name_slots;
    if (!t_names_tried || grow)
    {
        t_names_tried = true;
        const std::uint32_t slots = t_names ? kCachedNames : kFirstCachedNames;
        // The entries dropped with a smaller table are found again in the intern table.
        if (SCachedName* made = new (std::nothrow) SCachedName[slots]())
        {
            t_names.reset(made);
            t_name_slots = slots;
        }
        t_name_misses = 0;
    }
    return t_names.get();
}

// A text tagged US-ASCII whose bytes are all 7-bit: its UTF-8 form is the same bytes, so it
// shares the cache with UTF-8 names (native names are mostly such literals).
bool is_plain_ascii(const ZubDescStr& text)
{
    if (text.get_encoding() != ZubEnc::us_ascii)
        return false;
    const std::uint8_t* bytes = text.get_data();
    const std::uint32_t length = text.get_byte_length();
    for (std::uint32_t i = 0; i < length; ++i)
        if (bytes[i] >= 0x80)
            return false;
    return true;
}

std::uint32_t name_hash(const std::uint8_t* bytes, std::uint32_t length)
{
    std::uint32_t hash = 2166136261u;
    for (std::uint32_t i = 0; i < length; ++i)
        hash = (hash ^ bytes[i]) * 16777619u;
    return hash ^ (hash >> 15);
}

// The index a text of decimal digits stands for, or -1 when it is no canonical index.
// Texts of ASCII bytes are read here directly (the common case); others through the
// string's own digit reader.
std::int64_t canonical_index(const ZubDescStr& text)
{
    if (text.is_empty())
        return -1;
    const EEncoding encoding = text.get_encoding();
    if (encoding == ZubEnc::utf8 || encoding == ZubEnc::us_ascii)
    {
        const std::uint8_t* bytes = text.get_data();
        const std::uint32_t length = text.get_byte_length();
        if (bytes[0] < '0' || bytes[0] > '9')
            return -1;
        std::int64_t value = 0;
        for (std::uint32_t i = 0; i < length; ++i)
        {
            const unsigned digit = unsigned(bytes[i]) - '0';
            if (digit > 9)
                return -1;
            value = value * 10 + digit;
            if (value > kLargestIndex)
                return -1;
        }
        return value != 0 && bytes[0] == '0' ? -1 : value;
    }
    const std::uint32_t first = text.get_char_at(0);
    if (first < '0' || first > '9')
        return -1;
    std::int64_t value = 0;
    if (!text.to_int64(10, value) || value > kLargestIndex)
        return -1;
    return value != 0 && first == '0' ? -1 : value;
}
} // namespace

ZubInternTable& zub_script_intern_table()
{
    // Never destroyed: ids held by objects that outlive static destruction keep pointing
    // into it. It starts at the size a console run needs and grows with the names.
    static ZubInternTable* const table = new ZubInternTable(ZubEnc::utf8, 2048);
    return *table;
}

void SZubSOI::assign(const ZubDescStr& text)
{
    const std::int64_t value = canonical_index(text);
    if (value >= 0)
        assign_index(std::uint32_t(value));
    else
        assign_name(text);
}

SZubSOI SZubSOI::named(const char* name)
{
    SZubSOI id;
    id.assign_name(ZubDescStr(name, ZUB_STR_END, ZubEnc::us_ascii));
    return id;
}

void SZubSOI::assign_name(const ZubDescStr& text)
{
    // A name computed at run time (o["k" + i]) is usually one met a moment ago: a
    // per-thread cache of interned UTF-8 names, compared by their bytes (which the table
    // keeps until the process ends), spares the table's lock and look-up. Only names
    // already interned are found there, so the interning order is the table's.
    const bool cached = text.get_byte_length() <= kCachedNameBytes &&
                        (text.get_encoding() == ZubEnc::utf8 || is_plain_ascii(text));
    SCachedName* entry = nullptr;
    SCachedName* names = cached ? cached_names() : nullptr;
    if (names != nullptr)
    {
        const std::uint8_t* bytes = text.get_data();
        const std::uint32_t length = text.get_byte_length();
        // Two ways: a name found in the second entry of its pair moves to the first.
        entry = &names[name_hash(bytes, length) & (t_name_slots - 2)];
        for (SCachedName* way = entry; way != entry + 2; ++way)
        {
            if (way->sequence != 0 && way->length == length &&
                (length == 0 || std::memcmp(way->bytes, bytes, length) == 0))
            {
                name.set_static(way->bytes, length, ZubEnc::utf8);
                index = named_index;
                sequence = way->sequence;
                if (way != entry)
                    std::swap(entry[0], entry[1]);
                return;
            }
        }
        entry[1] = entry[0];
        ++t_name_misses;
    }
    // Interned names are never removed: scripts that compute member names (o["k" + i]) grow
    // the table for the life of the process.
    std::uint64_t number = 0;
    const ZubDescStr& interned = *zub_script_intern_table().intern(text, true, &number);
    // The table keeps its texts until the process ends: the id views the bytes without
    // sharing their block, so copying ids counts no references.
    name.set_static(interned.get_data(), interned.get_byte_length(), interned.get_encoding());
    index = named_index;
    sequence = number;
    if (entry != nullptr && interned.get_encoding() == ZubEnc::utf8 &&
        interned.get_byte_length() == text.get_byte_length())
    {
        entry->bytes = interned.get_data();
        entry->length = interned.get_byte_length();
        entry->sequence = number;
    }
}

bool SZubSOI::get_name(ZubDescStr& text) const
{
    if (index == named_index)
    {
        text = name;
        return true;
    }
    text = ZubDescStr(ZubEnc::utf8);
    return text.concat_unsigned(index, 10);
}

ZubDescStr SZubSOI::get_name() const
{
    ZubDescStr text;
    get_name(text);
    return text;
}

void SZubSOI::sort_unique(CombStorage<SZubSOI>& list)
{
    const std::uint32_t count = list.nb_elem();
    if (count == 0)
        return;
    quick_sort(list, int(count), Comparator(), ZubExchanger<SZubSOI>());
    const Comparator order;
    std::uint32_t kept = 1;
    for (std::uint32_t i = 1; i < count; ++i)
    {
        if (order(list[i], list[kept - 1]) != 0)
        {
            if (i != kept)
                list[kept] = std::move(list[i]);
            ++kept;
        }
    }
    list.remove(kept, count - kept);
}
