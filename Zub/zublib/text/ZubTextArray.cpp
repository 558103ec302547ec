// ZubTextArray: building (breaking chunks into tokens, plain and compressed position
// storage), token and chunk lookups, text of ranges, and the iterator across chunks.
#include "Zub/zublib/text/ZubTextArray.h"

#include "Zub/zublib/diff/ZubTextBreakingLineAlgorithm.h"
#include "Zub/zublib/text/ZubCPIterators.h"
#include "Zub/zublib/text/ZubLEB128.h"
#include "Zub/zublib/text/ZubUnitScan.h"

#include <algorithm>
#include <new>
#include <typeinfo>
#include <vector>

namespace
{
// Starts, ends and stream offsets are kept in 32 bits. set_text and set_lines compare the 64-bit
// total with this limit before any narrowing cast is made, and append_token holds the byte size of
// the delta stream to it as well.
constexpr std::uint64_t MAX_UNITS = 0xFFFFFFFFu; // longest text an array holds
// decode_at reads through a raw pointer up to the next multiple of this size, so it has to agree
// with the block size that DELTA_SHIFT gives m_deltas.
constexpr std::uint32_t DELTA_BLOCK = 1u << 14;  // bytes per block of the delta stream

// Signed LEB128 of `value` into `out` (room for ZUB_LEB128_MAX_BYTES); the byte count. The
// one- and two-byte forms that line and word lengths take are written here, the rest by
// the general encoder.
inline std::uint32_t encode_sleb128(std::uint8_t* out, std::int64_t value)
{
    // Seven bits with bit 6 as the sign: 63 is stored as 0x3F and -1 as 0x7F. 64 would set the
    // sign bit, so it already needs the two-byte form.
    if (value >= -64 && value < 64)
    {
        out[0] = static_cast<std::uint8_t>(value & 0x7F);
        return 1;
    }
    // Fourteen bits, low seven first, with bit 7 of the first byte announcing the second. 100
    // becomes 0xE4 0x00 and -100 becomes 0x9C 0x7F.
    if (value >= -8192 && value < 8192)
    {
        out[0] = static_cast<std::uint8_t>((value & 0x7F) | 0x80);
        out[1] = static_cast<std::uint8_t>((value >> 7) & 0x7F);
        return 2;
    }
    return fnEncodeSignedLEB128(out, value);
}

// Raised by decode_at when the delta stream stops before a value is complete.
[[noreturn]] void throw_past_end()
{
    throw ZubError(1003, "trying to read past the end of tokens raw positions array");
}

// For get_text, which returns nothing and so can only report failed memory by throwing. The
// building methods return bare(1024) instead.
[[noreturn]] void throw_memory()
{
    ZubError::clear_thread_description();
    throw ZubError(1024);
}

ZubError bare(int code)
{
    ZubError::clear_thread_description();
    return ZubError(code);
}

// Total length in units of a chunk list.
std::uint64_t total_length(const CombStorage<ZubDescStr>& chunks)
{
    // Summed in 64 bits so that a list longer than MAX_UNITS is seen as too long and does not wrap
    // to a small total.
    std::uint64_t total = 0;
    for (std::uint32_t i = 0, n = chunks.nb_elem(); i < n; ++i)
        total += chunks[i].get_length();
    return total;
}
} // namespace

// Compares starts only, so find_compressed can search with a key whose offset is a dummy 0. The
// values are compared and not subtracted, since an unsigned difference would wrap.
int ZubTextArray::SPositionIndexEntry::order_by_start(const SPositionIndexEntry& a,
                                                      const SPositionIndexEntry& b, void* user)
{
    (void)user;
    return a.start < b.start ? -1 : (a.start > b.start ? 1 : 0);
}

ZubTextArray::ZubTextArray()
    : m_deltas(1, DELTA_SHIFT, 0, 0), m_checkpoints(8, 0, 0), m_starts(10, 0, 0), m_ends(10, 0, 0),
      m_types(12, 0, 0), m_chunk_index(8, 0, 0)
{
}

// Frees only the owned list. When m_chunks points to a borrowed list, m_owned_chunks is null and
// the list stays with the caller.
ZubTextArray::~ZubTextArray()
{
    delete m_owned_chunks;
}

// The result is at least 1, so it can be used as a divisor. It also picks the storage: 1 means
// plain arrays of starts and ends, more means checkpoints plus a delta stream. The division rounds
// down, so a total of 2 * STRIDE_UNIT - 1 still gives 1, and 2 * STRIDE_UNIT gives 2.
std::uint32_t ZubTextArray::stride_for(std::uint64_t total)
{
    return total <= STRIDE_UNIT ? 1u : static_cast<std::uint32_t>(total / STRIDE_UNIT);
}

// ---- Building ------------------------------------------------------------------------

void ZubTextArray::reset_fields()
{
    // Provisional strides: set_text and set_lines replace them with stride_for(total) before the
    // first token is appended.
    m_token_stride = 4;
    m_chunk_stride = 4;
    m_last_end = 0;
    m_token_count = 0;
    m_contiguous = true;
    m_types_significant = false;
    m_chunks = nullptr;
    // Forgets the list without freeing it. clear has released it by then and move_from has handed
    // it to another array; a call made while a list is still owned would leak it.
    m_owned_chunks = nullptr;
    m_base = 0;
    m_length = 0;
}

// Leaves the strides, the algorithm and the chunks as they are. m_next_group_token needs no reset,
// because append_token computes it again at token 0.
void ZubTextArray::clear_tokens()
{
    m_deltas.empty();
    m_checkpoints.empty();
    m_starts.empty();
    m_ends.empty();
    m_types.empty();
    m_last_end = 0;
    m_token_count = 0;
}

// Passing the list about to be installed as `keep` lets set_lines reuse the one it already owns
// without deleting it. With null, whatever is owned is freed. A borrowed list is merely forgotten.
void ZubTextArray::release_chunks(const CombStorage<ZubDescStr>* keep)
{
    if (m_owned_chunks != keep)
        delete m_owned_chunks;
    m_owned_chunks = nullptr;
    m_chunks = nullptr;
    m_chunk_index.empty();
    m_length = 0;
}

void ZubTextArray::clear_chunks()
{
    release_chunks(nullptr);
}

// The chunks must be released before reset_fields, which overwrites the owning pointer. The
// algorithm goes too, so the next text is cut by the default line algorithm unless set_algorithm
// is called again.
void ZubTextArray::clear()
{
    clear_tokens();
    clear_chunks();
    m_algorithm.empty();
    reset_fields();
}

void ZubTextArray::set_algorithm(const ZubSmartPtr<ZubTextBreaking::Algorithm>& algorithm)
{
    // Hold it first: clearing may release the last other reference to it.
    ZubSmartPtr<ZubTextBreaking::Algorithm> kept = algorithm;
    clear();
    m_algorithm = kept;
    if (m_algorithm)
    {
        // Both answers are cached because they fix the storage layout: whether starts follow from
        // the previous end, and whether m_types is filled. They must not change while tokens are
        // stored, which is why the array was cleared first. A null algorithm keeps the defaults of
        // reset_fields: contiguous, no types.
        m_contiguous = m_algorithm->are_items_contigute();
        m_types_significant = m_algorithm->is_item_type_significant();
    }
}

void ZubTextArray::install_default_algorithm()
{
    // Not through set_algorithm: the chunks gathered so far must stay.
    if (m_algorithm)
        return;
    m_algorithm = new ZubTextBreaking::LineAlgorithm();
    m_contiguous = m_algorithm->are_items_contigute();
    m_types_significant = m_algorithm->is_item_type_significant();
}

// Leaves an empty array, so that no tokens of an earlier text survive a refused one. The algorithm
// stays installed.
ZubError ZubTextArray::refuse_length()
{
    clear_tokens();
    clear_chunks();
    return bare(1005);
}

// Stores token number m_token_count and returns false when memory or the stream's 32-bit range
// runs out. In compressed form a group's first token puts its start in a checkpoint and only its
// length in the stream; a later one adds its length, preceded by the gap from the previous end if
// tokens are not contiguous. With stride 4, [0,5) and [6,9) give checkpoint {0, 0} and the stream
// 5, 1, 3.
bool ZubTextArray::append_token(std::uint32_t start, std::uint32_t end, std::uint8_t type)
{
    const std::uint32_t k = m_token_count;
    // Make room everywhere before writing, so that a failure stores nothing.
    if (m_types_significant && !m_types.extends_to(k + 1))
        return false;
    if (m_chunk_stride == 1)
    {
        if (!m_starts.extends_to(k + 1) || (!m_contiguous && !m_ends.extends_to(k + 1)))
            return false;
        // Contiguous tokens need no stored end: it is the next token's start, or m_last_end for
        // the last token.
        m_starts[k] = start;
        if (!m_contiguous)
            m_ends[k] = end;
    }
    else
    {
        // Room for two values, the gap and the length, which is the most a single token writes.
        std::uint8_t bytes[2 * ZUB_LEB128_MAX_BYTES];
        std::uint32_t n = 0;
        // Tokens arrive in order from token 0: the next group's first token is known (a
        // division per group, not per token); anything else is computed again.
        if (k == 0 || k > m_next_group_token || m_next_group_token - k >= m_token_stride)
        {
            // With stride 4, token 5 lies 1 into its group, so the next group opens at 5 - 1 + 4 =
            // 8. Token 8 itself opens a group and gives 8.
            const std::uint32_t into_group = k % m_token_stride;
            m_next_group_token = into_group == 0 ? k : k - into_group + m_token_stride;
        }
        const bool opens_group = k == m_next_group_token;
        if (opens_group)
        {
            // Tokens come in order from 0: the group's checkpoint is the next one.
            if (!m_checkpoints.extends_to(m_checkpoints.nb_elem() + 1))
                return false;
        }
        else if (!m_contiguous)
        {
            // Signed because a breaker may report a token that starts before the previous one
            // ended.
            n += encode_sleb128(bytes, std::int64_t(start) - std::int64_t(m_last_end));
        }
        n += encode_sleb128(bytes + n, std::int64_t(end) - std::int64_t(start));
        const std::uint32_t size = m_deltas.nb_elem();
        // Checkpoints hold stream offsets in 32 bits, so the stream may not outgrow them. The
        // capacity is tested first to spare most tokens the call to extends_to.
        if (std::uint64_t(size) + n > MAX_UNITS ||
            (size + n > m_deltas.capacity() && !m_deltas.extends_to(size + n)))
            return false;
        if (opens_group)
        {
            // Written only once room in the stream is certain, so a failure cannot leave a
            // checkpoint without its token. `size` is the offset where this token's length will be
            // put.
            m_checkpoints[m_checkpoints.nb_elem()] = SPositionIndexEntry{start, size};
            m_next_group_token = k + m_token_stride;
        }
        for (std::uint32_t i = 0; i < n; ++i)
            *static_cast<std::uint8_t*>(m_deltas.at(size + i)) = bytes[i];
    }
    if (m_types_significant)
        m_types[k] = type;
    // Base of the next token's gap, and the end of the last contiguous token in plain storage. The
    // count is raised last, so a token that could not be stored is never counted.
    m_last_end = end;
    m_token_count = k + 1;
    return true;
}

// Drives the breaker over the chunks already installed. The strides must be set beforehand, since
// append_token picks its storage by them. On an error the tokens stored so far stay in place.
ZubError ZubTextArray::break_chunks()
{
    clear_tokens();
    m_algorithm->reset(0);
    const std::uint32_t chunk_count = m_chunks ? m_chunks->nb_elem() : 0;
    std::uint32_t next_chunk = 0;
    bool end_added = false;
    std::uint64_t handover = 0;
    // Fails only when a token could not be stored. A text that the quick scan does not handle
    // comes back as true with a handover of 0, and then the breaker receives the first chunk
    // whole.
    if (!append_leading_lines(handover))
        return bare(1024);
    if (handover != 0)
    {
        // The breaker goes on from the first line left to it, as if it had cut the lines
        // before: it meets the same characters and ends in the same state.
        m_algorithm->reset(handover);
        // For "a\nbc" the scan has stored [0,2) and hands over 2, so the breaker receives "bc".
        // The first chunk is then used up, hence next_chunk = 1; otherwise its text would be cut
        // twice.
        m_algorithm->continue_with_chunk((*m_chunks)[0].mid(handover));
        next_chunk = 1;
    }
    for (;;)
    {
        std::uint64_t start = 0;
        std::uint64_t end = 0;
        std::uint8_t type = 0;
        const int result = m_algorithm->get_next_item(start, end, type);
        if (result < 1000)
        {
            // Result 1 means the breaker is finished. Any other result below 1000 carries an item
            // in start, end and type.
            if (result == 1)
                return ZubError(0);
            if (!append_token(static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(end),
                              type))
                return bare(1024);
        }
        else if (result == 1039)
        {
            // 1039 asks for more text. The chunks are given in order, then add_end is called once,
            // so that the breaker can close the item it still holds open.
            if (next_chunk < chunk_count)
            {
                m_algorithm->continue_with_chunk((*m_chunks)[next_chunk++]);
            }
            else if (!end_added)
            {
                m_algorithm->add_end();
                end_added = true;
            }
            else
            {
                // A breaker that still wants text after the end would loop forever.
                return bare(1003);
            }
        }
        else
        {
            return ZubError(result);
        }
    }
}

namespace
{
// Calls `line(start, end)` (bytes) for the lines of [0, length) that a line end closes (LF,
// CR LF, or a CR followed by another character; LF alone with `lf_only`, where a CR is a
// character), as the line breaker cuts them: it finds
// line ends by their units, and decodes only the character at a chunk's start and the one
// after a CR. `decodes_to_line_end(p, left)` tells whether the character at p is not an
// ASCII unit yet decodes to CR or LF (an overlong UTF-8 form), which the breaker then
// takes for a line end. The scan stops before a CR followed by such a character and
// before a CR at the end; `last_start` receives the start (bytes) of the first line left
// to the breaker, which begins there as at a chunk's start: never on such a character
// (lines after the last good start are held back and left to the breaker). Stops with
// false when `line` does.
template <std::uint32_t Unit, class Line, class Odd>
bool for_each_closed_line(const std::uint8_t* data, std::size_t length, std::uint32_t cr,
                          std::uint32_t lf, bool lf_only, std::size_t& last_start, Line line,
                          Odd decodes_to_line_end)
{
    // A trailing part of a unit is ignored: 7 bytes of 2-byte units are scanned as 6.
    length -= length % Unit;
    last_start = 0;
    // Returning with last_start at 0 leaves the whole chunk to the breaker.
    if (decodes_to_line_end(data, length))
        return true; // the breaker decodes the first character too: all its
    std::size_t start = 0;         // of the line being scanned
    // A line whose follower decodes to a line end cannot be the last one reported: the breaker
    // would then start on that character and take it for a line end, which it does not do in
    // mid-chunk. Its end waits here until a later line gives a good start. If none comes, the held
    // ends are dropped and the breaker cuts from last_start.
    std::vector<std::size_t> held; // ends of the lines after last_start
    enum Step
    {
        go_on,
        stop,
        failed
    };
    // The CR or LF unit at byte `at`, at or after `start`.
    auto line_end_at = [&](std::size_t at) -> Step
    {
        std::size_t end = at + Unit;
        if (!lf_only && zub_native_unit(data + at, Unit) == cr)
        {
            // The next chunk may begin with the LF that belongs to this CR, so the scan cannot
            // tell where the line ends.
            if (end == length)
                return stop; // a CR at the end: the breaker's
            if (zub_native_unit(data + end, Unit) == lf)
                end += Unit;
            else if (decodes_to_line_end(data + end, length - end))
                return stop;
        }
        if (decodes_to_line_end(data + end, length - end))
            held.push_back(end);
        else
        {
            // Reports the held lines in order, then the current one. With last_start 0, a held end
            // at 4 and a good end at 9, the calls are line(0, 4) and line(4, 9), and last_start
            // becomes 9.
            std::size_t from = last_start;
            for (std::size_t h : held)
            {
                if (!line(from, h))
                    return failed;
                from = h;
            }
            held.clear();
            if (!line(from, end))
                return failed;
            last_start = end;
        }
        // Advanced for held lines as well, so that the LF of a CR LF already consumed is skipped
        // in either case.
        start = end;
        return go_on;
    };
    // Blocks of 16 bytes: a bit per line end unit, taken in order (the LF of a CR LF,
    // already consumed, lies before `start`).
    for (std::size_t block = 0; block < length; block += 16)
    {
        // Bit k stands for byte block + k. Blocks are 16 bytes and units divide 16, so a unit
        // never straddles two blocks.
        std::uint32_t mask = 0;
#if defined(__SSE2__)
        // A shorter last block takes the scalar loop below, since a 16-byte load would read past
        // the end of the data.
        if (length - block >= 16)
        {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + block));
            __m128i hits = zub_unit_scan::equal<Unit>(bytes, zub_unit_scan::splat<Unit>(lf));
            if (!lf_only)
                hits = _mm_or_si128(
                    hits, zub_unit_scan::equal<Unit>(bytes, zub_unit_scan::splat<Unit>(cr)));
            // The byte mask has one bit per byte, so a match on a wide unit sets 2 or 4 bits.
            // Keeping the first of each gives one bit per unit: a hit on the second 16-bit unit
            // sets bits 2 and 3, and 0x5555 keeps bit 2, the unit's byte offset.
            mask = static_cast<std::uint32_t>(_mm_movemask_epi8(hits));
            if constexpr (Unit == 2)
                mask &= 0x5555u;
            else if constexpr (Unit == 4)
                mask &= 0x1111u;
        }
        else
#endif
        {
            // Builds the same mask, with the bit at each matching unit's first byte, so the loop
            // below serves both paths.
            for (std::size_t k = 0; k < 16 && block + k < length; k += Unit)
            {
                const std::uint32_t value = zub_native_unit(data + block + k, Unit);
                if (value == lf || (!lf_only && value == cr))
                    mask |= 1u << k;
            }
        }
        while (mask != 0)
        {
            // The lowest set bit is the earliest line end. The next statement clears it, so ends
            // are handled in ascending order.
            const std::size_t at = block + static_cast<std::size_t>(__builtin_ctz(mask));
            mask &= mask - 1;
            if (at < start)
                continue;
            // `stop` is a normal finish, with the rest left to the breaker. `failed` means that
            // `line` refused, which surfaces as error 1024 in break_chunks.
            const Step step = line_end_at(at);
            if (step == stop)
                return true;
            if (step == failed)
                return false;
        }
    }
    return true;
}
} // namespace

// A shortcut for the first chunk only: stores the tokens of its closed lines directly and puts in
// `handover` the unit position where the breaker must take over. Requires that no token is stored
// yet. Returns false only if append_token fails.
bool ZubTextArray::append_leading_lines(std::uint64_t& handover)
{
    handover = 0;
    // The exact type is required: a class derived from LineAlgorithm may cut differently, and the
    // scan reproduces the base class alone.
    if (!m_chunks || m_chunks->nb_elem() == 0 || !m_algorithm ||
        typeid(*m_algorithm) != typeid(ZubTextBreaking::LineAlgorithm))
        return true;
    const ZubDescStr& chunk = (*m_chunks)[0];
    if (chunk.get_byte_length() == 0)
        return true;
    const IZubCPIteratorBase* iterator = chunk.get_table()->iterator;
    // The scan works on fixed units of 1, 2 or 4 bytes. An encoding with any other iterator
    // returns true with handover 0 and goes through the breaker entirely.
    std::uint32_t unit = 1;
    bool big_endian = false;
    if (iterator == &ZubUTF16Iterator::little_endian || iterator == &ZubUTF16Iterator::big_endian)
        unit = 2, big_endian = iterator == &ZubUTF16Iterator::big_endian;
    else if (iterator == &ZubUTF32Iterator::little_endian ||
             iterator == &ZubUTF32Iterator::big_endian)
        unit = 4, big_endian = iterator == &ZubUTF32Iterator::big_endian;
    else if (iterator != &ZubUTF8Iterator::instance && iterator != &ZubSingleByteIterator::instance)
        return true;
    const std::uint32_t shift = unit == 4 ? 2 : unit == 2 ? 1 : 0;
    // CR and LF are converted once to the form in which zub_native_unit reads them from the data,
    // so the scan compares units without swapping bytes each time.
    const std::uint32_t cr = zub_native_unit_of(0x0D, unit, big_endian);
    const std::uint32_t lf = zub_native_unit_of(0x0A, unit, big_endian);
    auto line = [&](std::size_t start, std::size_t end)
    {
        // The scan counts bytes and tokens are stored in units: bytes 8 to 14 of UTF-16 text
        // become [4,7). The casts lose nothing, because the total length was checked before
        // breaking began.
        return append_token(static_cast<std::uint32_t>(start >> shift),
                            static_cast<std::uint32_t>(end >> shift), 0);
    };
    auto decodes_to_line_end = [&](const std::uint8_t* p, std::size_t left)
    {
        if (left < unit)
            return false;
        // The unit's value in its byte order: an ASCII unit is read as it is.
        std::uint32_t value = 0;
        // Puts the least significant byte first in either order: the big-endian pair 00 0A takes
        // p[1] first and gives 0x0A.
        for (std::uint32_t i = 0; i < unit; ++i)
            value |= std::uint32_t(p[big_endian ? unit - 1 - i : i]) << (8 * i);
        if (value < 0x80)
            return false;
        std::uint32_t used = 0;
        // Decodes with the bytes that are left as the bound. In UTF-8, for example, the pair C0 8A
        // is an overlong form of LF; its first unit is not below 0x80, so it gets this far.
        const std::uint32_t c = iterator->at_within(
            p, static_cast<std::uint32_t>(std::min<std::size_t>(left, 0xFFFFFFFFu)), used);
        return c == 0x0D || c == 0x0A;
    };
    std::size_t last_start = 0;
    const std::uint8_t* data = chunk.get_data();
    const std::size_t length = chunk.get_byte_length();
    // The cast is allowed because the typeid test above has established the exact class.
    const bool lf_only =
        static_cast<const ZubTextBreaking::LineAlgorithm&>(*m_algorithm).is_lf_only();
    bool ok;
    if (unit == 1)
        ok = for_each_closed_line<1>(data, length, cr, lf, lf_only, last_start, line,
                                     decodes_to_line_end);
    else if (unit == 2)
        ok = for_each_closed_line<2>(data, length, cr, lf, lf_only, last_start, line,
                                     decodes_to_line_end);
    else
        ok = for_each_closed_line<4>(data, length, cr, lf, lf_only, last_start, line,
                                     decodes_to_line_end);
    // break_chunks resets the breaker and cuts the chunk in units, so the byte offset is converted
    // back.
    handover = last_start >> shift;
    return ok;
}

// Records the raw start of every m_chunk_stride-th chunk and sets m_length. With `tokens` set,
// each chunk also becomes one token of type 0, and an empty chunk gives an empty token.
ZubError ZubTextArray::index_chunks(bool tokens)
{
    m_chunk_index.empty();
    const std::uint32_t n = m_chunks->nb_elem();
    const std::uint32_t m = m_chunk_stride;
    std::uint64_t total = 0;
    for (std::uint32_t i = 0; i < n; ++i)
    {
        if (i % m == 0 && m_chunk_index.push(static_cast<unsigned int>(total)) < 0)
            return bare(1024);
        const std::uint64_t length = (*m_chunks)[i].get_length();
        if (tokens && !append_token(static_cast<std::uint32_t>(total),
                                    static_cast<std::uint32_t>(total + length), 0))
            return bare(1024);
        total += length;
    }
    // When the count is a multiple of the stride, the total is added as a closing entry: 8 chunks
    // at stride 4 give entries for chunks 0 and 4 plus the total, while 6 chunks give just two
    // entries. locate_chunk leaves the closing entry out of its search.
    if (n % m == 0 && m_chunk_index.push(static_cast<unsigned int>(total)) < 0)
        return bare(1024);
    m_length = total;
    return ZubError(0);
}

// The single-chunk case of set_lines: the text is put in a list of its own, the base is 0 and the
// index needs only the entry 0. The default algorithm is installed first because break_chunks uses
// m_algorithm without a test.
ZubError ZubTextArray::set_text(const ZubDescStr& text)
{
    install_default_algorithm();
    const std::uint64_t total = text.get_length();
    if (total > MAX_UNITS)
        return refuse_length();
    clear_tokens();
    clear_chunks();
    auto* chunks = new (std::nothrow) CombStorage<ZubDescStr>();
    if (!chunks || chunks->push(text) < 0)
    {
        delete chunks;
        return bare(1024);
    }
    m_chunks = m_owned_chunks = chunks;
    // Must precede break_chunks: append_token chooses between plain and compressed storage by the
    // stride.
    m_token_stride = m_chunk_stride = stride_for(total);
    m_base = 0;
    m_length = total;
    if (m_chunk_index.push(0) < 0)
        return bare(1024);
    return break_chunks();
}

// Installs a chunk list and builds the tokens. `copy` duplicates the list, `borrow` only points to
// it, so it must outlive its use here, and `adopt` takes it over even when the call fails. A null
// list stands for an empty text.
ZubError ZubTextArray::set_lines(CombStorage<ZubDescStr>* chunks, bool each_chunk_is_token,
                                 EOwnership ownership, std::uint32_t base)
{
    install_default_algorithm();
    // A list the array already owns stays owned, whatever the caller asks.
    const bool own_list = chunks != nullptr && chunks == m_owned_chunks;
    if (own_list)
        ownership = adopt;
    const std::uint64_t total = chunks ? total_length(*chunks) : 0;
    if (total > MAX_UNITS)
    {
        // An adopted list that is not installed yet has to be freed here. One the array already
        // owns is left to refuse_length, which would otherwise free it a second time.
        if (ownership == adopt && !own_list)
            delete chunks;
        return refuse_length();
    }
    clear_tokens();
    CombStorage<ZubDescStr>* installed = chunks;
    // Reached for a null list or a copy, so an adopted list is never in hand on this failure path
    // and nothing leaks.
    if (!chunks || ownership == copy)
    {
        installed = new (std::nothrow) CombStorage<ZubDescStr>(8, 0, 0);
        if (!installed || (chunks && !installed->copy(*chunks)))
        {
            delete installed;
            clear_chunks();
            return bare(1024);
        }
    }
    // Passing `installed` spares the list when it is the one already owned, as happens when
    // rebreak calls.
    release_chunks(installed);
    m_chunks = installed;
    // A borrowed list is not owned, but the empty list made for a null argument is, whatever
    // ownership was asked for.
    m_owned_chunks = ownership == borrow && chunks ? nullptr : installed;
    m_token_stride = m_chunk_stride = stride_for(total);
    // The base shifts only the positions that the public chunk methods take and give. Token
    // positions and the chunk index stay relative to the first chunk.
    m_base = base;
    // Each chunk is taken as a token as it stands, without running the breaker.
    if (each_chunk_is_token)
        return index_chunks(true);
    m_algorithm->reset(0);
    ZubError indexed = index_chunks(false);
    if (indexed.is_failure())
        return indexed;
    return break_chunks();
}

// Gathers chunks in m_owned_chunks while m_chunks stays null; rebreak then installs and cuts them.
// A non-null m_chunks means a text is already installed, so the call starts a new one, and clear
// drops the algorithm along with the old text.
ZubError ZubTextArray::add_chunk(const ZubDescStr& text)
{
    if (m_chunks)
        clear();
    if (!m_owned_chunks)
    {
        m_owned_chunks = new (std::nothrow) CombStorage<ZubDescStr>(8, 0, 0);
        if (!m_owned_chunks)
            return bare(1024);
    }
    if (m_owned_chunks->push(text) < 0)
        return bare(1024);
    return ZubError(0);
}

// Hands the array's own list back to set_lines, which recognises it and neither copies nor frees
// it. Strides and tokens are computed afresh from the current total. Without an owned list an
// empty text is installed.
ZubError ZubTextArray::rebreak()
{
    if (!m_owned_chunks)
    {
        m_owned_chunks = new (std::nothrow) CombStorage<ZubDescStr>(8, 0, 0);
        if (!m_owned_chunks)
            return bare(1024);
    }
    return set_lines(m_owned_chunks, false, adopt, m_base);
}

// Collects the range as one piece per chunk and only then calls set_lines, so this array is
// untouched while `other` is being read. The end is clamped to the other text, and an empty range
// installs an empty list.
ZubError ZubTextArray::set_from_range(const ZubTextArray& other, std::uint64_t start,
                                      std::uint64_t end, std::uint32_t base)
{
    auto* pieces = new (std::nothrow) CombStorage<ZubDescStr>(8, 0, 0);
    if (!pieces)
        return bare(1024);
    end = std::min(end, other.m_length);
    if (start < end)
    {
        std::uint64_t chunk_start = 0;
        std::uint32_t chunk = other.locate_chunk(start, false, chunk_start);
        std::uint64_t position = start;
        for (const std::uint32_t n = other.get_chunk_count(); position < end && chunk < n; ++chunk)
        {
            const ZubDescStr& text = (*other.m_chunks)[chunk];
            const std::uint64_t length = text.get_length();
            // With chunks of 5 and 4 units and the range 3 to 7, the first round takes 3..5 of
            // chunk 0. Then position and chunk_start are both 5, and the second takes 0..2 of
            // chunk 1. An empty chunk gives from == to and adds no piece.
            const std::uint64_t from = position - chunk_start;
            const std::uint64_t to = std::min(length, end - chunk_start);
            if (from < to)
            {
                ZubDescStr piece;
                piece.assign_range(text, from, to);
                if (pieces->push(piece) < 0)
                {
                    delete pieces;
                    return bare(1024);
                }
                position += to - from;
            }
            chunk_start += length;
        }
    }
    return set_lines(pieces, false, adopt, base);
}

// Takes over the contents and the ownership of the chunk list; pointers to a borrowed list are
// carried over as they are. Moving onto itself returns early, since clear would destroy the
// source.
void ZubTextArray::move_from(ZubTextArray& other)
{
    if (&other == this)
        return;
    clear();
    m_token_stride = other.m_token_stride;
    m_chunk_stride = other.m_chunk_stride;
    m_deltas.move_from(other.m_deltas);
    m_checkpoints.move_from(other.m_checkpoints);
    m_last_end = other.m_last_end;
    m_token_count = other.m_token_count;
    m_starts.move_from(other.m_starts);
    m_ends.move_from(other.m_ends);
    m_types.move_from(other.m_types);
    m_algorithm = std::move(other.m_algorithm);
    m_contiguous = other.m_contiguous;
    m_types_significant = other.m_types_significant;
    m_chunks = other.m_chunks;
    m_owned_chunks = other.m_owned_chunks;
    m_chunk_index.move_from(other.m_chunk_index);
    m_base = other.m_base;
    m_length = other.m_length;
    // Clears the other array's pointers without freeing, so the chunk list has a single owner
    // again.
    other.reset_fields();
}

// ---- Token lookups -------------------------------------------------------------------

std::int64_t ZubTextArray::decode_at(std::uint32_t& offset) const
{
    // Reads one signed value and moves `offset` past it. The two quick forms mirror
    // encode_sleb128; anything longer, or split between blocks, goes to the loop below.
    const std::uint32_t size = m_deltas.nb_elem();
    if (offset < size)
    {
        // Lines and words mostly take one byte: -64..63, bit 6 the sign.
        const auto* bytes = static_cast<const std::uint8_t*>(m_deltas.at(offset));
        const std::uint8_t byte = bytes[0];
        if (byte < 0x80)
        {
            ++offset;
            // Values from 0x40 up are negative: 0x7F gives 0x7F - 0x80 = -1.
            return byte < 0x40 ? std::int64_t(byte) : std::int64_t(byte) - 0x80;
        }
        // Longer lines take two bytes: 14 bits, bit 13 the sign (both in one block).
        if ((offset & (DELTA_BLOCK - 1)) != DELTA_BLOCK - 1 && offset + 1 < size &&
            bytes[1] < 0x80)
        {
            offset += 2;
            // 0x9C 0x7F gives 28 + 127 * 128 = 16284. Bit 6 of the second byte is set, so 16384 is
            // taken off and the result is -100.
            const std::int64_t value = std::int64_t(byte & 0x7F) | std::int64_t(bytes[1]) << 7;
            return bytes[1] & 0x40 ? value - (std::int64_t(1) << 14) : value;
        }
    }
    std::uint32_t state = 0;
    std::int64_t value = 0;
    do
    {
        if (offset >= size)
            throw_past_end();
        const auto* bytes = static_cast<const std::uint8_t*>(m_deltas.at(offset));
        // No more than the rest of this block may be read through the pointer, nor anything beyond
        // the end of the stream.
        const std::uint32_t available =
            std::min(DELTA_BLOCK - (offset & (DELTA_BLOCK - 1)), size - offset);
        std::uint64_t consumed = 0;
        // The group state carries a value across the edge of a block.
        value |= fnDecodeSignedLEB128(bytes, available, consumed, &state);
        offset += static_cast<std::uint32_t>(consumed);
    } while (state != 0);
    return value;
}

// Puts the cursor on the first token of a group. The cursor's rule is that `offset` points at the
// length of token_index, with any gap before it already consumed; this holds here because a
// group's first token has no gap in the stream.
void ZubTextArray::seek_checkpoint(UsageCtxt& cursor, std::uint32_t group) const
{
    const SPositionIndexEntry& entry = m_checkpoints[group];
    cursor.token_index = group * m_token_stride;
    cursor.start = entry.start;
    cursor.offset = entry.offset;
}

void ZubTextArray::lookup_compressed(UsageCtxt& cursor, std::uint32_t token, std::uint64_t& start,
                                     std::uint64_t& end) const
{
    const std::uint32_t in_group = token % m_token_stride;
    // The cursor is kept only if it lies in the token's group, past its first token and not beyond
    // the wanted one. With stride 4 and token 6 (2 into its group), a cursor at 5 passes since 1 <
    // 2; one at 4 fails, but the checkpoint leads to the same place.
    if (!(cursor.token_index <= token && token - cursor.token_index < in_group))
        seek_checkpoint(cursor, token / m_token_stride);
    // The walk stays inside the group: only its first token lacks a start delta.
    while (cursor.token_index < token)
    {
        std::uint32_t offset = cursor.offset;
        // Adding the length gives the token's end, which is the next start if tokens are
        // contiguous; otherwise the gap is added too. For [0,5) and [6,9) the sum is 0 + 5 + 1 =
        // 6.
        std::int64_t next = std::int64_t(cursor.start) + decode_at(offset);
        if (!m_contiguous)
            next += decode_at(offset);
        cursor.token_index++;
        cursor.start = static_cast<std::uint32_t>(next);
        cursor.offset = offset;
    }
    start = cursor.start;
    if (cursor.offset == m_deltas.nb_elem())
    {
        end = start;
        return;
    }
    // Decodes from a copy, so the cursor still points at this token's length for the next lookup.
    std::uint32_t offset = cursor.offset;
    end = static_cast<std::uint32_t>(std::int64_t(start) + decode_at(offset));
}

void ZubTextArray::get_token_raw_positions(UsageCtxt& cursor, std::uint32_t token,
                                           std::uint64_t& start, std::uint64_t& end,
                                           std::uint8_t& type) const
{
    // An index at or past the count gives the empty range at the text's end. get_tokens_raw_range
    // relies on it when its upper bound is the token count.
    if (token >= m_token_count)
    {
        start = end = m_length;
        type = 0;
        return;
    }
    type = m_types_significant ? m_types[token] : 0;
    if (m_chunk_stride != 1)
    {
        lookup_compressed(cursor, token, start, end);
        return;
    }
    start = m_starts[token];
    if (!m_contiguous)
        end = m_ends[token];
    else
        end = token + 1 < m_token_count ? m_starts[token + 1] : m_last_end;
}

// Requires at least one token. Tries the cursor's token and the one after it before searching, so
// positions asked for in ascending order are mostly answered without a search. Among tokens with
// the same start the last one is chosen.
void ZubTextArray::find_plain(UsageCtxt& cursor, std::uint64_t position, std::uint32_t& index) const
{
    const std::uint32_t last = m_token_count - 1;
    const std::uint32_t c = cursor.token_index;
    if (c <= last && position >= plain_start(c))
    {
        if (c == last || position < plain_start(c + 1))
        {
            index = c;
            return;
        }
        if (c + 1 == last || position < plain_start(c + 2))
        {
            cursor.token_index = index = c + 1;
            cursor.start = plain_start(c + 1);
            return;
        }
    }
    // The last token whose start is not above the position.
    std::uint32_t lo = 0;
    std::uint32_t hi = m_token_count;
    // `lo` is 0 or starts at or before the position; `hi` is the count or starts after it. With
    // starts 0, 5, 9 and position 6, the middle 1 moves lo to 1, the middle 2 moves hi to 2, and
    // the answer is token 1.
    while (hi - lo > 1)
    {
        const std::uint32_t mid = lo + (hi - lo) / 2;
        if (plain_start(mid) <= position)
            lo = mid;
        else
            hi = mid;
    }
    cursor.token_index = index = lo;
    cursor.start = plain_start(lo);
}

// Finds the last token that starts at or before the position, or token 0 when the position lies
// before them all. The checkpoints narrow it to a group, then the deltas are walked.
void ZubTextArray::find_compressed(UsageCtxt& cursor, std::uint64_t position,
                                   std::uint32_t& index) const
{
    const std::uint32_t n = m_token_stride;
    const std::uint32_t groups = m_checkpoints.nb_elem();
    const std::uint32_t next_group = cursor.token_index / n + 1;
    // The cursor is a valid starting point only if the position is not before it and not in a
    // later group. Otherwise the checkpoints are searched, because the walk below goes forward
    // only.
    if (cursor.token_index >= m_token_count || position < cursor.start ||
        (next_group < groups && position >= m_checkpoints[next_group].start))
    {
        // The last group whose first token starts at or before the position.
        const SPositionIndexEntry key{
            static_cast<std::uint32_t>(std::min<std::uint64_t>(position, MAX_UNITS)), 0};
        std::uint32_t lo = 0;
        std::uint32_t hi = groups;
        while (hi - lo > 1)
        {
            const std::uint32_t mid = lo + (hi - lo) / 2;
            if (SPositionIndexEntry::order_by_start(m_checkpoints[mid], key, nullptr) <= 0)
                lo = mid;
            else
                hi = mid;
        }
        seek_checkpoint(cursor, lo);
    }
    for (;;)
    {
        const std::uint32_t k = cursor.token_index;
        if (k + 1 >= m_token_count)
            break;
        // The stream holds no gap for a token that opens a group, so its start cannot be reached
        // by adding deltas.
        if ((k + 1) % n == 0)
        {
            // The next token opens a group: its start is the checkpoint's.
            const std::uint32_t group = (k + 1) / n;
            if (m_checkpoints[group].start > position)
                break;
            seek_checkpoint(cursor, group);
            continue;
        }
        std::uint32_t offset = cursor.offset;
        std::int64_t next = std::int64_t(cursor.start) + decode_at(offset);
        if (!m_contiguous)
            next += decode_at(offset);
        // Tested before the cursor moves, so the cursor stays on the last token that starts at or
        // before the position.
        if (next > std::int64_t(position))
            break;
        cursor.token_index = k + 1;
        cursor.start = static_cast<std::uint32_t>(next);
        cursor.offset = offset;
    }
    index = cursor.token_index;
}

// A position in the gap between two tokens belongs to the earlier one, with an offset larger than
// that token's length. Without any token the index is 0 and the offset is the position itself.
void ZubTextArray::find_token_at_position(UsageCtxt& cursor, std::uint64_t position,
                                          std::uint32_t& index, std::uint64_t* offset) const
{
    if (m_token_count == 0)
    {
        index = 0;
        if (offset)
            *offset = position;
        return;
    }
    std::uint64_t start = 0;
    if (m_chunk_stride == 1)
    {
        find_plain(cursor, position, index);
        start = plain_start(index);
    }
    else
    {
        // In compressed storage the end of the last token is answered with the token count, one
        // past the last index, and offset 0.
        if (position == m_last_end)
        {
            index = m_token_count;
            if (offset)
                *offset = 0;
            return;
        }
        find_compressed(cursor, position, index);
        start = cursor.start;
    }
    // A position before the first token counts as its start.
    if (offset)
        *offset = position >= start ? position - start : 0;
}

// Covers tokens a up to but not including b: the end is the start of token b, so a gap before b is
// part of the range. With b at or past the token count the end is the text's length.
void ZubTextArray::get_tokens_raw_range(UsageCtxt& cursor, std::uint32_t a, std::uint32_t b,
                                        std::uint64_t& start, std::uint64_t& end) const
{
    std::uint64_t ignored = 0;
    std::uint8_t type = 0;
    get_token_raw_positions(cursor, a, start, ignored, type);
    get_token_raw_positions(cursor, b, end, ignored, type);
}

// ---- Text ----------------------------------------------------------------------------

void ZubTextArray::get_token_text(UsageCtxt& cursor, std::uint32_t token, ZubDescStr& text,
                                  std::uint64_t from, std::uint64_t to) const
{
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    std::uint8_t type = 0;
    get_token_raw_positions(cursor, token, start, end, type);
    // `from` and `to` count from the token's start: for the token [10,20), 2 and 5 select 12 to 15
    // of the text. ZUB_STR_END stands for the token's own end.
    const std::uint64_t first = start + from;
    const std::uint64_t last = to == ZUB_STR_END ? end : start + to;
    get_text(first, last, text);
}

// Runs to the end of the last token asked for, so the gap after that token is left out, unlike in
// get_tokens_raw_range.
void ZubTextArray::get_tokens_text(UsageCtxt& cursor, std::uint32_t first, std::uint32_t count,
                                   ZubDescStr& text) const
{
    // Limiting the count by what is left after `first` avoids computing first + count, which could
    // overflow for a very large count.
    if (first >= m_token_count)
        count = 0;
    else
        count = std::min(count, m_token_count - first);
    if (count == 0)
    {
        // An empty range still gives the result the encoding of the first chunk.
        get_text(0, 0, text);
        return;
    }
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    std::uint64_t ignored = 0;
    std::uint8_t type = 0;
    get_token_raw_positions(cursor, first, start, ignored, type);
    get_token_raw_positions(cursor, first + count - 1, ignored, end, type);
    get_text(start, end, text);
}

// Clamps the end to the text, then prefers a piece of a single chunk and joins pieces only when
// the range crosses chunks. `text` may itself be one of the chunks: the direct paths check for it,
// and the last one assigns only when it is done reading. Throws ZubError 1024 when joining runs
// out of memory.
void ZubTextArray::get_text(std::uint64_t start, std::uint64_t end, ZubDescStr& text) const
{
    const std::uint32_t n = get_chunk_count();
    if (n == 0)
    {
        text = ZubDescStr();
        return;
    }
    end = std::min(end, m_length);
    if (start >= end)
    {
        text = ZubDescStr((*m_chunks)[0].get_encoding());
        return;
    }
    // Most ranges lie in one chunk: its piece, shared, with no copy in between.
    if (n == 1 && &(*m_chunks)[0] != &text)
    {
        text.assign_range((*m_chunks)[0], start, end);
        return;
    }
    std::uint64_t chunk_start = 0;
    std::uint32_t chunk = locate_chunk(start, false, chunk_start);
    {
        const ZubDescStr& source = (*m_chunks)[chunk];
        if (&source != &text && end - chunk_start <= source.get_length())
        {
            text.assign_range(source, start - chunk_start, end - chunk_start);
            return;
        }
    }
    // `joined` is started only when a second piece turns up, so a range found to lie in one chunk
    // is not joined at all.
    ZubDescStr first;
    ZubDescStr joined;
    bool several = false;
    for (std::uint64_t position = start; position < end && chunk < n; ++chunk)
    {
        const ZubDescStr& source = (*m_chunks)[chunk];
        const std::uint64_t length = source.get_length();
        const std::uint64_t from = position - chunk_start;
        const std::uint64_t to = std::min(length, end - chunk_start);
        chunk_start += length;
        if (from >= to)
            continue; // an empty chunk on the way
        ZubDescStr piece;
        piece.assign_range(source, from, to);
        position += to - from;
        // Pieces here are never empty, since from < to, so an empty `first` means that none has
        // been taken yet.
        if (first.is_empty())
        {
            first = piece;
            continue;
        }
        if (!several)
        {
            several = true;
            joined = ZubDescStr(first.get_encoding());
            // Reserves the whole range at once, in the encoding of the first piece, before
            // anything is appended.
            if (!joined.reserve(end - start, first.get_encoding()) || !(joined += first))
                throw_memory();
        }
        if (!(joined += piece))
            throw_memory();
    }
    text = several ? joined : first;
}

// ---- Chunks --------------------------------------------------------------------------

std::uint64_t ZubTextArray::raw_chunk_start(std::uint32_t chunk) const
{
    const std::uint32_t n = get_chunk_count();
    if (chunk == 0 || n == 0)
        return 0;
    if (chunk >= n)
        return m_length;
    // With stride 4, chunk 6 uses entry 1, the start of chunk 4, and adds the lengths of chunks 4
    // and 5. Fewer than m_chunk_stride lengths are ever added.
    const std::uint32_t entry = chunk / m_chunk_stride;
    std::uint64_t position = m_chunk_index[entry];
    for (std::uint32_t i = entry * m_chunk_stride; i < chunk; ++i)
        position += (*m_chunks)[i].get_length();
    return position;
}

// Finds the chunk holding a raw position and that chunk's start. A boundary goes to the chunk that
// begins there, or with `end_side` to the one that ends there: with lengths 5 and 4, position 5
// gives chunk 1 starting at 5, or chunk 0 starting at 0. Without chunks it still answers 0, so
// callers must check the count.
std::uint32_t ZubTextArray::locate_chunk(std::uint64_t position, bool end_side,
                                         std::uint64_t& chunk_start) const
{
    const std::uint32_t n = get_chunk_count();
    chunk_start = 0;
    if (n <= 1)
        return 0;
    if (position >= m_length)
    {
        // The length itself answers the last chunk, with its length as offset.
        chunk_start = m_length - (*m_chunks)[n - 1].get_length();
        return n - 1;
    }
    // The last index entry below the position (end side) or not above it (start side).
    const std::uint32_t entries = std::min(m_chunk_index.nb_elem(), (n - 1) / m_chunk_stride + 1);
    std::uint32_t lo = 0;
    std::uint32_t hi = entries;
    while (hi - lo > 1)
    {
        const std::uint32_t mid = lo + (hi - lo) / 2;
        const std::uint64_t entry = m_chunk_index[mid];
        if (end_side ? entry < position : entry <= position)
            lo = mid;
        else
            hi = mid;
    }
    std::uint32_t chunk = lo * m_chunk_stride;
    chunk_start = m_chunk_index[lo];
    // Walks on from the indexed chunk. On the start side an empty chunk is passed over, because
    // the position is never below its end. The bound keeps the last chunk as the answer if none
    // before it matches.
    for (; chunk + 1 < n; ++chunk)
    {
        const std::uint64_t chunk_end = chunk_start + (*m_chunks)[chunk].get_length();
        if (end_side ? position <= chunk_end : position < chunk_end)
            break;
        chunk_start = chunk_end;
    }
    return chunk;
}

bool ZubTextArray::find_chunk_at_position(std::uint64_t position, std::uint32_t& chunk,
                                          std::uint64_t& offset, bool end_side) const
{
    if (get_chunk_count() == 0)
    {
        chunk = 0;
        offset = 0;
        return false;
    }
    // Callers count from m_base and the index counts from 0. A position before the base is taken
    // as the start of the text.
    const std::uint64_t raw = position > m_base ? position - m_base : 0;
    std::uint64_t chunk_start = 0;
    chunk = locate_chunk(raw, end_side, chunk_start);
    offset = raw - chunk_start;
    return true;
}

// The inverse of find_chunk_at_position for a chunk's start. A chunk number at or past the count
// gives the position of the text's end.
std::uint64_t ZubTextArray::get_chunk_position(std::uint32_t chunk) const
{
    return m_base + raw_chunk_start(chunk);
}

// ---- TextIterator --------------------------------------------------------------------

ZubTextArray::TextIterator::TextIterator(const ZubTextArray& array, std::uint64_t start,
                                         std::uint64_t end)
    : m_array(&array)
{
    // The end is clamped first and the start to it, so a reversed range becomes an empty one at
    // its end.
    end = std::min(end, array.get_length());
    start = std::min(start, end);
    m_range_start = static_cast<std::uint32_t>(start);
    if (array.get_chunk_count() == 0)
        return;
    std::uint64_t chunk_start = 0;
    const std::uint32_t chunk = array.locate_chunk(start, false, chunk_start);
    m_chunk_start = static_cast<std::uint32_t>(chunk_start);
    enter_chunk(chunk, 0);
    const std::uint32_t unit = m_chunk.get_unit_size();
    m_start_offset = static_cast<std::uint32_t>(start - chunk_start);
    // Kept in bytes relative to the current chunk, and possibly beyond it. With one-byte chunks of
    // 5 and 4 units and the range 3 to 7, it is 7 in the first chunk and 7 - 5 = 2 in the second.
    m_range_end = static_cast<std::uint32_t>((end - chunk_start) * unit);
    m_iterator.set_position(m_start_offset * unit);
    skip_chunk_ends();
}

// m_chunk_start must already be that of the new chunk, because the start offset is computed from
// it. The iterator is built after m_chunk is set, since it points into that chunk's data.
void ZubTextArray::TextIterator::enter_chunk(std::uint32_t chunk, std::uint32_t byte_position)
{
    m_chunk_index = chunk;
    m_chunk = m_array->get_chunk(chunk);
    m_iterator = ZubMbcsTool::CPIterator(ZubMbcsTool(m_chunk.get_table()), m_chunk.get_data(),
                                         byte_position);
    m_start_offset = m_range_start > m_chunk_start ? m_range_start - m_chunk_start : 0;
}

// Keeps the rule that after a forward step the iterator stands on a character, passing over empty
// chunks, or else at the end of the last chunk. m_range_end is rebased at each crossing.
void ZubTextArray::TextIterator::skip_chunk_ends()
{
    const std::uint32_t n = m_array->get_chunk_count();
    while (m_iterator.position() >= m_chunk.get_byte_length() && m_chunk_index + 1 < n)
    {
        const std::uint32_t bytes = m_chunk.get_byte_length();
        m_chunk_start += static_cast<std::uint32_t>(m_chunk.get_length());
        m_range_end -= bytes;
        enter_chunk(m_chunk_index + 1, 0);
    }
}

ZubTextArray::TextIterator& ZubTextArray::TextIterator::operator++()
{
    const std::uint32_t position = m_iterator.position();
    if (!m_array || position >= m_chunk.get_byte_length())
        return *this; // the end of the last chunk
    // Bounds the step so that a character cut by the range end or the chunk end is not measured
    // with bytes from beyond it.
    const std::uint32_t limit = step_limit();
    m_iterator.set_position(
        position + m_chunk.get_table()->iterator->inc_within(m_chunk.get_data() + position,
                                                             limit - position));
    skip_chunk_ends();
    return *this;
}

std::uint32_t ZubTextArray::TextIterator::step_limit() const
{
    // The chunk's end, or the range end when it lies ahead inside this chunk (an earlier
    // range end wraps to a large offset).
    const std::uint32_t chunk_end = m_chunk.get_byte_length();
    // With a range end of 7 and chunks of 5, 4 and 6 bytes, the third chunk sees 7 - 5 - 4 wrapped
    // to 4294967294, which is not below its 6 bytes, so the chunk's own end applies.
    return m_range_end > m_iterator.position() && m_range_end < chunk_end ? m_range_end
                                                                         : chunk_end;
}

// Gives ZUB_INVALID_CP at the end of the last chunk or without an array. It does not stop at the
// range end by itself: past it, characters are read up to the chunk's end.
std::uint32_t ZubTextArray::TextIterator::operator*() const
{
    const std::uint32_t position = m_iterator.position();
    if (!m_array || position >= m_chunk.get_byte_length())
        return ZUB_INVALID_CP;
    std::uint32_t length = 0;
    return m_chunk.get_table()->iterator->at_within(m_chunk.get_data() + position,
                                                    step_limit() - position, length);
}

ZubTextArray::TextIterator ZubTextArray::TextIterator::operator++(int)
{
    TextIterator old = *this;
    ++*this;
    return old;
}

// Steps back over chunk borders as far as the start of the text; the range's start is not compared
// here.
ZubTextArray::TextIterator& ZubTextArray::TextIterator::operator--()
{
    if (!m_array || m_array->get_chunk_count() == 0)
        return *this;
    if (m_iterator.position() == 0)
    {
        // Stay at the text's start: only empty chunks lie before.
        std::uint32_t chunk = m_chunk_index;
        // Looks ahead without changing anything. Once a non-empty chunk is known to lie before,
        // the loop below is sure to stop there and cannot go under chunk 0.
        while (chunk > 0 && m_array->get_chunk(chunk - 1).is_empty())
            --chunk;
        if (chunk == 0)
            return *this;
    }
    while (m_iterator.position() == 0)
    {
        const ZubDescStr& previous = m_array->get_chunk(m_chunk_index - 1);
        m_chunk_start -= static_cast<std::uint32_t>(previous.get_length());
        // Undoes the subtraction of skip_chunk_ends. If that one wrapped, the unsigned addition
        // wraps back to the right offset.
        m_range_end += previous.get_byte_length();
        // Enters at the end of the previous chunk. If that chunk is empty the position is 0 again
        // and the loop goes one further back.
        enter_chunk(m_chunk_index - 1, previous.get_byte_length());
    }
    --m_iterator;
    return *this;
}

ZubTextArray::TextIterator ZubTextArray::TextIterator::operator--(int)
{
    TextIterator old = *this;
    --*this;
    return old;
}

// In units from the start of the text, without m_base. The byte offset is divided by the current
// chunk's unit size: byte 6 of a UTF-16 chunk that starts at 10 gives 13.
std::uint64_t ZubTextArray::TextIterator::get_position() const
{
    if (!m_array || m_array->get_chunk_count() == 0)
        return m_range_start;
    return m_chunk_start + m_iterator.position() / m_chunk.get_unit_size();
}
