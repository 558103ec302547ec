// ZubDescStr editing: appending, inserting, joining, splitting, replacing, trimming,
// case mapping and the whole-text transformations.
#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/text/IZubCPIteratorBase.h"
#include "Zub/zublib/text/IZubCharacterProperties.h"
#include "Zub/zublib/text/ZubUnicode.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cstring>
#include <new>
#include <vector>

namespace
{
// Lengths and offsets of a text are narrowed to 32 bits. Sizes are therefore worked out in 64 bits
// and checked against this limit before each cast to std::uint32_t.
constexpr std::uint64_t kMaxBytes = 0xFFFFFFFFu;

// Trim sets.
constexpr std::uint32_t kLineEnds[] = {13, 10};
constexpr std::uint32_t kSpaces[] = {32, 9, 13, 10, 11, 12};
constexpr std::uint32_t kUnicodeSpaces[] = {
    0x000D, 0x000A, 0x0009, 0x0020, 0x000C, 0x000B, 0x1680, 0x180E, 0x2000, 0x2001, 0x2002,
    0x2003, 0x2004, 0x2005, 0x2006, 0x2007, 0x2008, 0x2009, 0x200A, 0x202F, 0x205F, 0x3000};
static_assert(std::size(kUnicodeSpaces) == 22);

// Set strings up to this many units are decoded into a buffer on the stack.
constexpr std::uint64_t kDecodedSetLimit = 512;

// Bytes of a text given with -1 as its byte length: its units up to a zero unit.
std::uint64_t measured_bytes(const void* bytes, std::uint64_t byte_length, EEncoding encoding)
{
    if (byte_length != ZUB_STR_END)
        return byte_length;
    return ZubDescStr::get_length(bytes, encoding) *
           static_cast<std::uint64_t>(ZubMbcsTool::get_code_unit_size(encoding));
}

// True when `bytes` points into the block that `desc` owns: writing `desc` may then
// move or free them.
bool lies_in_block(const ZubDesc& desc, const void* bytes)
{
    // The addresses are compared as integers because ordering pointers into unrelated objects
    // gives no defined answer. The range is half open and runs to the capacity rather than the
    // text's length, so bytes in the reserved tail count as inside too.
    const ZubDesc::Block* block = desc.get_block();
    if (!block || !bytes)
        return false;
    const auto start = reinterpret_cast<std::uintptr_t>(block->bytes);
    const auto p = reinterpret_cast<std::uintptr_t>(bytes);
    return p >= start && p < start + block->capacity;
}

// Byte address of unit `start` of `text` (null without data).
const std::uint8_t* unit_address(const ZubDescStr& text, std::uint64_t start)
{
    // `start` counts units, not bytes: unit 3 of a text with two-byte units is at byte 6. Callers
    // clamp `start` with clamp_units first, so the address stays within the text or just at its
    // end.
    const std::uint8_t* data = text.get_data();
    return data ? data + start * text.get_unit_size() : nullptr;
}

// Units [start, start + n) of `text`, cut at its end; returns the byte count.
std::uint64_t clamp_units(const ZubDescStr& text, std::uint64_t& start, std::uint64_t n)
{
    // `start` is changed in the caller, which then hands the clamped value to unit_address.
    // Comparing `n` with `length - start` avoids the overflow that `start + n` would have with
    // ZUB_STR_END. For 10 units of two bytes, start 7 and ZUB_STR_END leave n = 3, and 6 is
    // returned.
    const std::uint64_t length = text.get_length();
    if (start > length)
        start = length;
    if (n > length - start)
        n = length - start;
    return n * text.get_unit_size();
}

// One character of `encoding` as bytes: the code point itself as one byte when that
// encoding's characters are single bytes, else encoded by its iterator. Returns the
// byte count; throws as the encoder does (1023, 1038).
std::uint32_t encode_char(std::uint32_t code_point, EEncoding encoding, std::uint8_t (&buffer)[8])
{
    if (ZubMbcsTool::get_max_char_bytes(encoding) == 1)
    {
        // Only the low byte is kept, so with a single-byte encoding the code point 0x141 is
        // written as 0x41. Callers pass code points that already belong to the encoding.
        buffer[0] = static_cast<std::uint8_t>(code_point);
        return 1;
    }
    // write_at returns the offset just after what it wrote. Writing at offset 0 therefore makes
    // the result the byte count.
    return ZubMbcsTool::get_table(encoding)->iterator->write_at(buffer, 0, code_point);
}

// Builds a new text of code points in one encoding inside a string's private block,
// growing the block by half again when it runs short (appending through the string
// one character at a time would reallocate for each character past the reservation).
class CodePointWriter
{
public:
    // `out` is an empty string that will own the result; `table` its encoding's table.
    CodePointWriter(ZubDescStr& out, const ZubMbcsTable* table) : m_out(out), m_table(table) {}

    // Room for `n` bytes at the start; false on exhaustion.
    bool start(std::uint64_t n)
    {
        // The qualified call picks the base class's reservation in bytes; the string's own
        // `reserve` takes units and an encoding. The room is then read back from the block, since
        // its capacity decides when make_room has to grow it.
        if (n > kMaxBytes || !m_out.ZubDesc::reserve(static_cast<std::uint32_t>(n)))
            return false;
        m_room = m_out.get_capacity();
        return true;
    }
    // Copies bytes; false on exhaustion.
    bool bytes(const std::uint8_t* bytes, std::uint32_t n)
    {
        if (!make_room(n))
            return false;
        std::memcpy(m_out.get_data() + m_used, bytes, n);
        m_used += n;
        return true;
    }
    // Encodes one code point as `concatc_char` in the text's encoding would; false on
    // exhaustion, throws as the encoder does.
    bool code_point(std::uint32_t code_point)
    {
        // write_at is given no limit, so room for 8 bytes is secured before it is called, the size
        // encode_char also gives its buffer. The data pointer has to be fetched after this step,
        // because growing may move the block.
        if (!make_room(8))
            return false;
        std::uint8_t* data = m_out.get_data();
        if (m_table->max_char_bytes == 1)
            data[m_used++] = static_cast<std::uint8_t>(code_point);
        else
            m_used = m_table->iterator->write_at(data, m_used, code_point);
        return true;
    }
    // Gives the string its final length; false on exhaustion.
    bool finish()
    {
        // Until this call the string's recorded length can lag behind the bytes written.
        // get_buffer(0, m_used) makes them part of the text, so a result used without `finish`
        // would miss its end.
        if (m_used == 0)
        {
            m_out.clear();
            return true;
        }
        return m_out.get_buffer(0, m_used) != nullptr;
    }

private:
    bool make_room(std::uint64_t n)
    {
        if (m_used + n <= m_room)
            return true;
        // The block is ours alone and holds nothing beyond m_used that matters: give the
        // string the bytes written so far, then grow it.
        if (m_used && !m_out.get_buffer(0, m_used))
            return false;
        // Growth is by the larger of the need and half the used size plus 16. With 100 bytes used
        // and 8 needed, the block is asked for 100 + max(8, 66) = 166 bytes. The cap can push
        // `want` below the need, which is why the next test compares them again.
        std::uint64_t want = m_used + std::max<std::uint64_t>(n, m_used / 2 + 16);
        if (want > kMaxBytes)
            want = kMaxBytes;
        if (m_used + n > want || !m_out.ZubDesc::reserve(static_cast<std::uint32_t>(want)))
            return false;
        m_room = m_out.get_capacity();
        return true;
    }

    ZubDescStr& m_out;
    const ZubMbcsTable* m_table;
    // Bytes written so far, and the offset of the next write. It can be ahead of the string's own
    // length between calls.
    std::uint64_t m_used = 0;
    // Cached capacity of the block. It has to be read again after every reservation, or make_room
    // would decide on a stale size.
    std::uint64_t m_room = 0;
};

// Appends the part [start, end) of `text` (units) to `list`, sharing its bytes; an
// empty part carries the text's tag.
void add_part(CZUBList<ZubDescStr>& list, const ZubDescStr& text, std::uint64_t start,
              std::uint64_t end)
{
    // The element is added to the list first and filled in place, so adjacent separators still
    // yield a part, only an empty one. assign_range takes an end position here, not a count.
    ZubDescStr& part = list.NewEmptyTail()->value;
    part.set_encoding(text.get_encoding());
    if (start < end)
        part.assign_range(text, start, end);
}

bool is_member(std::uint32_t code_point, const std::uint32_t* set, std::size_t set_size)
{
    // A null set with size 0 is allowed: the search range is then empty and nothing is a member.
    // trim_set relies on this for an empty set.
    return std::find(set, set + set_size, code_point) != set + set_size;
}
} // namespace

// ---- Appending ------------------------------------------------------------------------

bool ZubDescStr::operator+=(const ZubDescStr& other)
{
    return concatc(other, 1);
}

bool ZubDescStr::concatc(const ZubDescStr& other, std::uint64_t count)
{
    // An empty string has no text that ties it to its tag, so it takes the other's, and the append
    // below then needs no conversion. concatc_range leaves this step out, so a caller that must
    // keep the target's encoding uses that instead.
    if (is_empty())
        m_encoding.store(other.get_encoding_word(), std::memory_order_relaxed);
    return concatc_range(other, 0, ZUB_STR_END, count);
}

bool ZubDescStr::concatc_range(const ZubDescStr& other, std::uint64_t start, std::uint64_t n,
                               std::uint64_t count)
{
    const std::uint64_t byte_count = clamp_units(other, start, n);
    return concatc_converted(unit_address(other, start), byte_count, other.get_encoding(), count);
}

bool ZubDescStr::concatc_converted(const void* bytes, std::uint64_t byte_length, EEncoding encoding,
                                   std::uint64_t count)
{
    const EEncoding own = get_encoding();
    if (encoding == own)
    {
        // `keep` shares the block for the length of the call. When a string is appended to itself,
        // the append may move to a new block, and the source bytes would be freed under it without
        // this second owner.
        ZubDesc keep;
        if (lies_in_block(*this, bytes))
            keep = *this;
        return concatc_raw(bytes, byte_length, encoding, count);
    }
    byte_length = measured_bytes(bytes, byte_length, encoding);
    if (byte_length > kMaxBytes)
        return false;
    ZubDescStr text;
    // Codes of 1000 and up mean the conversion failed, and nothing has been appended at that
    // point. Lower codes let the append go on with the converted text.
    text.set_static(bytes, byte_length, encoding);
    // A tag still 0xFFFF is a target no conversion reaches: that fails here.
    if (text.convert_to(own, true) >= 1000)
        return false;
    return concatc_raw(text.get_data(), text.get_byte_length(), own, count);
}

bool ZubDescStr::concatc_units(const ZubDescStr& other, std::uint64_t start, std::uint64_t n,
                               std::uint64_t count)
{
    // The bytes are appended as they are under this string's tag, with no conversion. They must
    // already be valid in its encoding, as the separator in `join` is after its conversion. The
    // byte count is taken with the other's unit size, so the clamping comes before the tag changes
    // hands.
    const std::uint64_t byte_count = clamp_units(other, start, n);
    // An empty string adopts the other's tag; the room reserved is then one unit of it.
    if (is_empty())
        m_encoding.store(other.get_encoding_word(), std::memory_order_relaxed);
    const void* bytes = unit_address(other, start);
    // `other` may be this string or share its block: keep those bytes alive.
    ZubDesc keep;
    if (lies_in_block(*this, bytes))
        keep = *this;
    return concatc_raw(bytes, byte_count, get_encoding(), count);
}

bool ZubDescStr::concatc_whole(const ZubDescStr& other, std::uint64_t count)
{
    return concatc_units(other, 0, ZUB_STR_END, count);
}

bool ZubDescStr::concatc_char(std::uint32_t code_point, EEncoding encoding, std::uint64_t count)
{
    std::uint8_t buffer[8];
    // The character is encoded in its own encoding first, then goes through concatc_converted. A
    // code point given in another encoding is thus converted like any other text, including with a
    // `count` above one.
    const std::uint32_t n = encode_char(code_point, encoding, buffer);
    return concatc_converted(buffer, n, encoding, count);
}

ZubDescStr ZubDescStr::operator+(const ZubDescStr& other) const
{
    // The work is done on a copy, so neither operand changes. Unless the left side is empty, the
    // result keeps its encoding and the right side is converted to it.
    ZubDescStr result(*this);
    if (!(result += other))
        throw ZubError(1001, "in ZubDescStr::operator +");
    return result;
}

// ---- Inserting ------------------------------------------------------------------------

bool ZubDescStr::insertc(std::uint64_t position, const void* bytes, std::uint64_t byte_length,
                         EEncoding encoding, std::uint64_t count)
{
    const std::uint64_t length = get_length();
    // Position and length are in units of this string. A position equal to the length is valid and
    // becomes an append below; only one beyond it throws.
    if (position > length)
        throw ZubError(1023, "in ZubDescStr::insertc, inserting after end of string");
    byte_length = measured_bytes(bytes, byte_length, encoding);
    // With nothing to insert, an empty string keeps its tag, because this return comes before the
    // step that sets it.
    if (byte_length == 0)
        return true;
    if (position == length)
    {
        if (is_empty())
            set_encoding(encoding);
        return concatc_converted(bytes, byte_length, encoding, count);
    }
    // Every text in a subset encoding is already valid here byte for byte, so the bytes can be
    // copied in directly. Other encodings go through the conversion further down.
    if (ZubMbcsTool::is_subset_of(encoding, get_encoding()))
    {
        if (count == 0)
            return true;
        const std::uint64_t added = byte_length * count;
        // Dividing back by `count` detects a product that wrapped around 64 bits. The last test
        // subtracts from the limit instead of adding to m_length, so it cannot overflow either.
        if (byte_length > kMaxBytes || added / count != byte_length || added > kMaxBytes - m_length)
            return false;
        // Bytes from this string's own block stay valid in the old block while the
        // reservation detaches into a new one.
        ZubDesc keep;
        if (lies_in_block(*this, bytes))
            keep = *this;
        if (!ZubDesc::reserve(static_cast<std::uint32_t>(m_length + added)))
            return false;
        const std::uint32_t at = static_cast<std::uint32_t>(position * get_unit_size());
        std::uint8_t* data = ZubDesc::get_data();
        // The tail moves first to open the gap, and memmove is needed because old and new places
        // can overlap. Inserting "XY" twice at 1 into "abcd" gives added = 4: "bcd" moves from 1
        // to 5, copies land at 1 and 3, and the result is "aXYXYbcd".
        std::memmove(data + at + added, data + at, m_length - at);
        for (std::uint64_t i = 0; i < count; ++i)
            std::memcpy(data + at + i * byte_length, bytes, byte_length);
        m_length += static_cast<std::uint32_t>(added);
        return true;
    }
    if (byte_length > kMaxBytes)
        return false;
    ZubDescStr text;
    text.set_static(bytes, byte_length, encoding);
    // The converted text carries this string's own encoding, so the nested call reaches the direct
    // copy above. If the conversion fails, the string has not been touched.
    if (text.convert_to(get_encoding(), false) > 999)
        return false;
    return insertc_range(position, text, 0, ZUB_STR_END, count);
}

bool ZubDescStr::insertc_range(std::uint64_t position, const ZubDescStr& other, std::uint64_t start,
                               std::uint64_t n, std::uint64_t count)
{
    const std::uint64_t byte_count = clamp_units(other, start, n);
    return insertc(position, unit_address(other, start), byte_count, other.get_encoding(), count);
}

bool ZubDescStr::insertc_char(std::uint64_t position, std::uint32_t code_point, EEncoding encoding,
                              std::uint64_t count)
{
    std::uint8_t buffer[8];
    const std::uint32_t n = encode_char(code_point, encoding, buffer);
    return insertc(position, buffer, n, encoding, count);
}

// ---- Joining and splitting ------------------------------------------------------------

ZubDescStr ZubDescStr::join(const CZUBList<ZubDescStr>& list, const ZubDescStr& separator,
                            EEncoding encoding)
{
    if (list.is_empty())
        return ZubDescStr();
    // Without a given encoding, the first non-empty element with a known tag decides, then the
    // separator, then `wide`. Empty elements are passed over because their tag says nothing about
    // the text to be joined.
    if (encoding == ZubEnc::unknown)
    {
        for (auto it = list.Begin(); it != list.End(); ++it)
        {
            if (!it->is_empty() && it->get_encoding() != ZubEnc::unknown)
            {
                encoding = it->get_encoding();
                break;
            }
        }
        if (encoding == ZubEnc::unknown)
            encoding = separator.get_encoding();
        if (encoding == ZubEnc::unknown)
            encoding = ZubEnc::wide;
    }
    // A lone element already in the right encoding is returned as it is. The separator is not
    // converted on this path, so one that cannot be converted does no harm here.
    if (list.Count() == 1 && list.Begin()->get_encoding() == encoding)
        return *list.Begin();

    // Clears the pending description on any non-zero code, throws 1000 and above.
    const ZubDescStr sep = separator.converted(encoding, true);

    // The sum adds each element's length in its own units, so it is only an estimate of the room
    // needed. An element that takes more units after conversion makes the append itself grow the
    // block, and its result is therefore still checked.
    std::uint64_t units = 0;
    for (auto it = list.Begin(); it != list.End(); ++it)
        units += it->get_length();
    units += static_cast<std::uint64_t>(list.Count() - 1) * sep.get_length();

    ZubDescStr result(encoding);
    if (!result.reserve(units, encoding))
        throw ZubError(1001, "in ZubDescStr::join, while concatenating list element");
    for (auto it = list.Begin(); it != list.End(); ++it)
    {
        if (it != list.Begin() && !result.concatc_whole(sep))
            throw ZubError(1001, "in ZubDescStr::join, while concatenating separator");
        // concatc_range is used rather than `+=`, since `+=` would let a still empty result adopt
        // the element's tag and override the chosen encoding. The separator is already converted,
        // so it can be appended unit for unit.
        if (!result.concatc_range(*it, 0, ZUB_STR_END))
            throw ZubError(1001, "in ZubDescStr::join, while concatenating list element");
    }
    return result;
}

void ZubDescStr::split(CZUBList<ZubDescStr>& list, const ZubDescStr& separator, int mode) const
{
    // The list is emptied before the checks, so old parts are gone even when the separator is
    // rejected. An empty text leaves it empty rather than giving one empty part.
    list.Empty();
    if (separator.is_empty())
        throw ZubError(1003, "in ZubDescStr::split, trying to split with empty separator string");
    if (is_empty())
        return;
    const ZubDescStr sep =
        ZubMbcsTool::are_code_points_compatible(separator.get_encoding(), get_encoding())
            ? separator
            : separator.converted(get_encoding(), true);
    const std::uint64_t length = get_length();
    std::uint64_t p = 0;
    std::uint64_t found = 0;
    std::uint64_t matched = 0;
    // `p` may equal the length, after a separator at the very end. Splitting "a,b," on "," finds 1
    // and 3 and moves `p` to 2 and 4; the search at 4 fails and the final part [4, 4) is empty,
    // giving "a", "b" and "".
    while (p <= length && find(sep, found, mode, p, length, &matched))
    {
        add_part(list, *this, p, found);
        p = found + matched;
        if (matched == 0)
            break; // a match covers at least one unit; never loop on an empty one
    }
    add_part(list, *this, std::min(p, length), length);
}

void ZubDescStr::split_on_chars(CZUBList<ZubDescStr>& parts, const std::uint32_t* set,
                                std::size_t set_size, CZUBList<ZubDescStr>* separators) const
{
    parts.Empty();
    if (separators)
        separators->Empty();
    if (is_empty())
        return;
    const std::uint64_t length = get_length();
    std::uint64_t p = 0;
    std::uint64_t found = 0;
    std::uint64_t after = 0;
    // Each character of the set ends a part by itself, so "a;;b" gives "a", "" and "b" with two
    // separators. For a non-empty text there is one more part than there are separators, which
    // lets a caller put the text together again in order.
    while (p < length && find_first_of(set, set_size, found, p, length, &after))
    {
        if (separators)
            add_part(*separators, *this, found, after);
        add_part(parts, *this, p, found);
        p = after;
    }
    add_part(parts, *this, p, length);
}

// ---- Replacing ------------------------------------------------------------------------

bool ZubDescStr::replace(const ZubDescStr& search, const ZubDescStr& replacement, int mode,
                         std::uint64_t maximum, std::uint64_t start, std::uint64_t end)
{
    if (search.is_empty())
        throw ZubError(1023, "in ZubDescStr::replace, searching empty string");
    if (is_empty())
        return true;
    // Mode 3 has to be resolved before the test for mode 0. Otherwise an exact comparison chosen
    // by the platform would miss the byte-wise path.
    mode = resolve_compare_mode(mode);
    const EEncoding own = get_encoding();

    // Byte-wise search is correct only for exact comparison, with search bytes that mean the same
    // here and a replacement that can be copied in unconverted. Anything else takes the `find` and
    // `join` route below.
    if (mode == 0 && ZubMbcsTool::are_bytes_compatible(search.get_encoding(), own) &&
        (replacement.is_empty() || ZubMbcsTool::is_subset_of(replacement.get_encoding(), own)))
    {
        if (maximum == 0)
            return true;
        const std::uint32_t u = get_unit_size();
        const std::uint8_t* data = get_data();
        const std::uint32_t f = search.get_byte_length();
        const std::uint8_t* needle = search.get_data();
        const std::uint64_t length = get_length();
        const std::uint64_t stop = (end > length ? length : end) * u;
        const std::uint64_t first = (start > length ? length : start) * u;
        std::vector<std::uint32_t> matches;
        try
        {
            // A match must lie wholly before `stop`. Misses advance by one unit, which keeps
            // candidates on unit boundaries, and hits advance by the whole match, so matches never
            // overlap: "aa" is found once in "aaa". Offsets are in bytes.
            for (std::uint64_t c = first; c + f <= stop && matches.size() < maximum;)
            {
                if (data[c] == needle[0] && std::memcmp(data + c, needle, f) == 0)
                {
                    matches.push_back(static_cast<std::uint32_t>(c));
                    c += f;
                }
                else
                    c += u;
            }
        }
        catch (const std::bad_alloc&)
        {
            return false;
        }
        if (matches.empty())
            return true;
        const std::uint32_t r = replacement.get_byte_length();
        // Additions come before the subtraction, so the unsigned sum cannot drop below zero. With
        // 10 bytes and two matches of 3 bytes replaced by 5, the total is 10 + 10 - 6 = 14.
        const std::uint64_t total =
            m_length + static_cast<std::uint64_t>(matches.size()) * r - matches.size() * f;
        if (total > kMaxBytes)
            return false;
        ZubDescStr result;
        result.m_encoding.store(get_encoding_word(), std::memory_order_relaxed);
        if (total && !result.ZubDesc::reserve(static_cast<std::uint32_t>(total)))
            return false;
        std::uint32_t last = 0;
        for (std::uint32_t match : matches)
        {
            // The reservation covers the exact total, so these appends need no check. This string
            // is replaced only after the loop, which keeps `data` valid and lets the search or the
            // replacement be this same string.
            result.ZubDesc::append(data + last, match - last);
            result.ZubDesc::append(replacement.get_data(), r);
            last = match + f;
        }
        result.ZubDesc::append(data + last, m_length - last);
        *this = std::move(result);
        return true;
    }

    ZubDescStr needle(search);
    if (!ZubMbcsTool::are_code_points_compatible(search.get_encoding(), own) &&
        needle.convert_to(own, false) > 999)
        return false;
    if (maximum == 0)
        return true;
    CZUBList<ZubDescStr> parts;
    try
    {
        // `last` starts at 0 while the search starts at `start`, so text before the range ends up
        // in the first part. In the same way the final part runs to the end of the text and not to
        // `end`.
        std::uint64_t last = 0;
        std::uint64_t from = start;
        std::uint64_t found = 0;
        std::uint64_t matched = 0;
        std::uint64_t matches = 0;
        while (matches < maximum && find(needle, found, mode, from, end, &matched))
        {
            add_part(parts, *this, last, found);
            ++matches;
            last = from = found + matched;
            if (matched == 0)
                break; // a match covers at least one unit; never loop on an empty one
        }
        if (matches == 0)
            return true;
        add_part(parts, *this, last, get_length());
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    ZubDescStr with(replacement);
    // Parts and replacement now share one encoding, so `join` can pick it by itself. At least one
    // match means at least two parts, and the replacement is put between them: "axbx" with "x"
    // replaced by "-" becomes "a", "b", "" and then "a-b-".
    if (with.convert_to(own, true) > 999)
        return false;
    try
    {
        *this = join(parts, with, ZubEnc::unknown);
    }
    catch (const ZubError&)
    {
        // join throws on exhaustion and failed conversions: here a false result.
        return false;
    }
    return true;
}

bool ZubDescStr::replace(const void* search, std::uint64_t search_length, EEncoding search_encoding,
                         const void* replacement, std::uint64_t replacement_length,
                         EEncoding replacement_encoding, int mode, std::uint64_t maximum,
                         std::uint64_t start, std::uint64_t end)
{
    ZubDescStr f;
    f.set_static(search, search_length, search_encoding);
    ZubDescStr r;
    r.set_static(replacement, replacement_length, replacement_encoding);
    return replace(f, r, mode, maximum, start, end);
}

// ---- Trimming -------------------------------------------------------------------------

bool ZubDescStr::trim_chars(bool leading, bool trailing, const std::uint32_t* set,
                            std::size_t set_size)
{
    const std::uint32_t length = m_length;
    // The result tells whether the text changed. False therefore also covers an empty text and a
    // call with neither side selected.
    if (length == 0 || (!leading && !trailing))
        return false;
    const ZubMbcsTable* table = get_table();
    const std::uint32_t u = static_cast<std::uint32_t>(table->code_unit_size);
    const std::uint8_t* data = get_data();
    std::uint32_t first = 0;
    std::uint32_t last = length;
    if (u == 1)
    {
        // Bytes against the members below 256.
        std::bitset<256> members;
        for (std::size_t i = 0; i < set_size; ++i)
        {
            if (set[i] < 256)
                members.set(set[i]);
        }
        if (leading)
        {
            while (first < last && members.test(data[first]))
                ++first;
        }
        if (trailing)
        {
            while (last > first && members.test(data[last - 1]))
                --last;
        }
    }
    else
    {
        const IZubCPIteratorBase* it = table->iterator;
        if (leading)
        {
            while (first < last)
            {
                // A character whose size runs past the end is not trimmed, and its code point is
                // not read. For two-byte units, "  a " moves `first` from 0 to 4; the trailing
                // loop then moves `last` from 8 to 6 and stops at "a".
                const std::uint32_t n = it->inc(data + first);
                if (n > last - first || !is_member(it->at(data + first), set, set_size))
                    break;
                first += n;
            }
        }
        if (trailing)
        {
            while (last > first)
            {
                const std::uint32_t previous = it->dec(data, last);
                // The test against `first` keeps the backward step out of what the leading trim
                // has already passed.
                if (previous < first || !is_member(it->at(data + previous), set, set_size))
                    break;
                last = previous;
            }
        }
    }
    if (first == 0 && last == length)
        return false;
    if (first >= last)
    {
        // The tag stays; the block is let go as by any empty substring.
        ZubDesc::empty();
        return true;
    }
    ZubDesc::assign_sub(*this, first, last - first);
    return true;
}

bool ZubDescStr::trim_line_end()
{
    // The whole run of line-end characters goes, not just one line end: "a\r\n\n" becomes "a".
    return trim_chars(false, true, kLineEnds, std::size(kLineEnds));
}

bool ZubDescStr::trim_spaces(bool leading, bool trailing)
{
    if (ZubMbcsTool::is_unicode_encoding(get_encoding()))
        return trim_chars(leading, trailing, kUnicodeSpaces, std::size(kUnicodeSpaces));
    return trim_chars(leading, trailing, kSpaces, std::size(kSpaces));
}

bool ZubDescStr::trim_set(bool leading, bool trailing, const ZubDescStr& set)
{
    if (set.is_empty())
        return trim_chars(leading, trailing, nullptr, 0);
    ZubDescStr wide(set);
    // Only sets too long for the stack buffer are converted. A failed conversion returns false
    // with the text untrimmed, the same answer as when there was nothing to trim.
    if (set.get_encoding() != ZubEnc::utf32_le && set.get_length() > kDecodedSetLimit &&
        wide.convert_to(ZubEnc::utf32_le, false) > 999)
        return false;
    if (wide.get_encoding() == ZubEnc::utf32_le)
    {
        const std::uint8_t* data = wide.get_data();
        const std::size_t n = wide.get_byte_length() / 4;
        // The text may begin anywhere in memory, so its bytes can be read as 32-bit values in
        // place only if they happen to be aligned. Otherwise they are copied into a vector first.
        if (reinterpret_cast<std::uintptr_t>(data) % alignof(std::uint32_t) == 0)
            return trim_chars(leading, trailing, reinterpret_cast<const std::uint32_t*>(data), n);
        std::vector<std::uint32_t> members(n);
        std::memcpy(members.data(), data, n * 4);
        return trim_chars(leading, trailing, members.data(), n);
    }
    // At most 512 units, so at most 512 code points.
    std::array<std::uint32_t, kDecodedSetLimit> members;
    std::size_t count = 0;
    const IZubCPIteratorBase* it = set.get_table()->iterator;
    const std::uint8_t* data = set.get_data();
    const std::uint32_t length = set.get_byte_length();
    for (std::uint32_t p = 0; p < length && count < members.size();)
    {
        const std::uint32_t n = it->inc(data + p);
        if (n > length - p)
            break; // a character cut by the end is not a member
        members[count++] = it->at(data + p);
        p += n;
    }
    return trim_chars(leading, trailing, members.data(), count);
}

// ---- Whole-text transformations -------------------------------------------------------

bool ZubDescStr::to_upper()
{
    if (is_empty())
        return true;
    // map_chars takes a plain function pointer, so the lambda cannot capture and the properties
    // travel through the `void*`. The const removed for that is put back inside the lambda, and
    // nothing is written through it.
    return map_chars(
        [](std::uint32_t c, void* properties)
        { return static_cast<const IZubCharacterProperties*>(properties)->to_upper(c); },
        const_cast<IZubCharacterProperties*>(get_table()->properties));
}

bool ZubDescStr::to_lower()
{
    if (is_empty())
        return true;
    return map_chars(
        [](std::uint32_t c, void* properties)
        { return static_cast<const IZubCharacterProperties*>(properties)->to_lower(c); },
        const_cast<IZubCharacterProperties*>(get_table()->properties));
}

bool ZubDescStr::fold_case(int mode)
{
    // Mode 3 becomes the platform's mode first. Whatever is then neither 0 nor 1 throws, even if
    // it came from the platform.
    switch (resolve_compare_mode(mode))
    {
    case 0:
        return true;
    case 1:
        return to_lower();
    default:
        ZubError::clear_thread_description();
        throw ZubError(1002);
    }
}

void ZubDescStr::mirror()
{
    if (is_empty())
        return;
    auto mirrored = [](std::uint32_t c, void*) { return ZubUnicode::get_mirrored(c); };
    const EEncoding own = get_encoding();
    if (ZubMbcsTool::are_code_points_compatible(own, ZubEnc::utf16_le))
    {
        if (!map_chars(mirrored, nullptr))
        {
            ZubError::clear_thread_description();
            throw ZubError(1024);
        }
        return;
    }
    // Code points of other encodings are not Unicode: mirror a wide copy.
    ZubDescStr wide(*this);
    int code = wide.convert_to(ZubEnc::utf32_le, true);
    if (code >= 1000)
    {
        ZubError::clear_thread_description();
        throw ZubError(code);
    }
    // map_chars leaves the block alone when no character changes. When one does, it builds the new
    // text while the old block is still held, so the address must differ. Comparing addresses thus
    // shows whether converting back is needed.
    const std::uint8_t* before = wide.get_data();
    if (!wide.map_chars(mirrored, nullptr))
    {
        ZubError::clear_thread_description();
        throw ZubError(1024);
    }
    if (wide.get_data() == before)
        return; // nothing mirrored: the text and its block stay
    code = wide.convert_to(own, true);
    if (code >= 1000)
    {
        ZubError::clear_thread_description();
        throw ZubError(code);
    }
    *this = std::move(wide);
}

bool ZubDescStr::reverse()
{
    if (is_empty())
        return true;
    const ZubMbcsTable* table = get_table();
    const IZubCPIteratorBase* it = table->iterator;
    const std::uint8_t* data = get_data();
    ZubDescStr result;
    result.m_encoding.store(get_encoding_word(), std::memory_order_relaxed);
    CodePointWriter out(result, table);
    if (!out.start(std::uint64_t(m_length) + 2 * table->code_unit_size))
        return false;
    // Characters are read from the end and encoded again one by one, so their order is reversed
    // while the units inside each stay in order. The source is replaced only after `finish`, so a
    // false return leaves the text as it was.
    for (std::uint32_t p = m_length; p > 0;)
    {
        p = it->dec(data, p);
        if (!out.code_point(it->at(data + p)))
            return false;
    }
    if (!out.finish())
        return false;
    *this = std::move(result);
    return true;
}

bool ZubDescStr::remove_chars_if(bool (*predicate)(std::uint32_t code_point, void* user),
                                 void* user)
{
    // Nothing is allocated until the predicate first accepts a character. From then on, kept
    // characters are copied in runs: removing "-" from "a-b-c" appends "a", then "b", and the last
    // append after the loop adds "c".
    const std::uint32_t length = m_length;
    if (length == 0)
        return true;
    const ZubMbcsTable* table = get_table();
    const IZubCPIteratorBase* it = table->iterator;
    const std::uint8_t* data = get_data();
    ZubDescStr result;
    bool removing = false;
    std::uint32_t kept = 0; // start of the current run of kept characters
    std::uint32_t p = 0;
    while (p < length)
    {
        const std::uint32_t n = it->inc(data + p);
        if (n > length - p)
            break; // a character cut by the end is kept as it is
        if (predicate(it->at(data + p), user))
        {
            if (!removing)
            {
                removing = true;
                result.m_encoding.store(get_encoding_word(), std::memory_order_relaxed);
                // The result can only be shorter than the source, so one reservation of the full
                // length is enough for all appends.
                if (!result.ZubDesc::reserve(length))
                    return false;
            }
            result.ZubDesc::append(data + kept, p - kept); // within the reservation
            kept = p + n;
        }
        p += n;
    }
    if (!removing)
        return true;
    // This adds everything after the last removed character, including a cut character at which
    // the loop stopped.
    result.ZubDesc::append(data + kept, length - kept);
    *this = std::move(result);
    return true;
}

bool ZubDescStr::map_chars(std::uint32_t (*function)(std::uint32_t code_point, void* user),
                           void* user)
{
    const std::uint32_t length = m_length;
    if (length == 0)
        return true;
    const ZubMbcsTable* table = get_table();
    const IZubCPIteratorBase* it = table->iterator;
    const std::uint8_t* data = get_data();
    std::uint32_t p = 0;
    std::uint32_t mapped = 0;
    // The first pass only looks for a character that changes. It leaves `p` at that character and
    // its new value in `mapped`, so the function is not called on it twice.
    while (p < length)
    {
        const std::uint32_t n = it->inc(data + p);
        if (n > length - p)
            return true; // only a character cut by the end is left: kept as it is
        const std::uint32_t c = it->at(data + p);
        mapped = function(c, user);
        if (mapped != c)
            break;
        p += n;
    }
    if (p >= length)
        return true; // unchanged: not copied

    ZubDescStr result;
    result.m_encoding.store(get_encoding_word(), std::memory_order_relaxed);
    CodePointWriter out(result, table);
    // The unchanged beginning is copied as bytes, followed by the value already mapped. The
    // operands run from left to right, so room is reserved before anything is written.
    if (!out.start(std::uint64_t(length) + 2 * table->code_unit_size) || !out.bytes(data, p) ||
        !out.code_point(mapped))
        return false;
    // The source moves on by the size of the old character. The mapped one may take a different
    // number of bytes, which the writer tracks by itself.
    p += it->inc(data + p);
    while (p < length)
    {
        const std::uint32_t n = it->inc(data + p);
        if (n > length - p)
        {
            if (!out.bytes(data + p, length - p))
                return false;
            break;
        }
        if (!out.code_point(function(it->at(data + p), user)))
            return false;
        p += n;
    }
    if (!out.finish())
        return false;
    *this = std::move(result);
    return true;
}

ZubDescStr ZubDescStr::padded(const ZubDescStr& fill, std::uint64_t width, bool fill_before) const
{
    const std::uint64_t length = get_length();
    // A text already as wide as asked is returned whole and never cut. An empty fill also returns
    // it unchanged and avoids a division by zero further down.
    if (length >= width || fill.is_empty())
        return *this;
    // The fill is counted in units of the result: bring it to this string's encoding (an
    // empty string without an encoding takes the fill's).
    ZubDescStr result(*this);
    if (result.is_empty() && result.get_encoding() == ZubEnc::unknown)
        result.m_encoding.store(fill.get_encoding_word(), std::memory_order_relaxed);
    const EEncoding own = result.get_encoding();
    const ZubDescStr pad =
        ZubMbcsTool::is_subset_of(fill.get_encoding(), own) ? fill : fill.converted(own, false);
    const std::uint64_t pad_length = pad.get_length();
    if (pad_length == 0)
        return result;
    // The width is in units. Padding "7" to 6 with "ab" gives missing = 5, repeats = 2 and rest =
    // 1, so the fill is "ab", "ab" and "a". With `fill_before` the result is "ababa7", the partial
    // copy standing next to the text.
    const std::uint64_t missing = width - length;
    const std::uint64_t repeats = missing / pad_length;
    const std::uint64_t rest = missing - repeats * pad_length;

    ZubDescStr out;
    out.m_encoding.store(result.get_encoding_word(), std::memory_order_relaxed);
    // The unit size depends on the tag, so it is read after the tag has been stored. Dividing the
    // limit by it keeps `width * u` from overflowing in the reservation.
    const std::uint64_t u = out.get_unit_size();
    if (width > kMaxBytes / u || !out.ZubDesc::reserve(static_cast<std::uint32_t>(width * u)))
    {
        ZubError::clear_thread_description();
        throw ZubError(1024);
    }
    // Within the reservation: the appends below cannot fail.
    if (!fill_before)
        out.ZubDesc::append(result);
    for (std::uint64_t i = 0; i < repeats; ++i)
        out.ZubDesc::append(pad);
    out.ZubDesc::append(pad, 0, static_cast<std::uint32_t>(rest * u));
    if (fill_before)
        out.ZubDesc::append(result);
    return out;
}
