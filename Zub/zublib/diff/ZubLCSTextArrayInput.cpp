// ZubLCSTextArrayInput: token and character items of a text array for the LCS engine, and
// the line and case comparators.
#include "Zub/zublib/diff/ZubLCSTextArrayInput.h"

#include <algorithm>
#include <cstring>

// Feeds the LCS engine from a text array and decides when two of its items are the same. For the
// item at an iterator's position, hash_key gives a key and are_lines_equal settles a pair; for
// tokens both try the bytes in place and build a text through fetch when that cannot decide. In
// token mode the comparator and the flag byte decide, in character mode the stored code unit
// alone. Texts a comparator finds equal must also hash equal. An iterator caches one text, so
// whatever moves it must drop that cache, as seek_iterator and operator++ do.
bool ZubLineComparator::compare(const ZubDescStr& line1, const STextDiffSideOptions& side1,
                                const ZubDescStr& line2, const STextDiffSideOptions& side2)
{
    // Identical lines match whatever the switches, unless a side filters its characters.
    if (!side1.ignored_column_count() && !side1.has_active_lines_filter() &&
        !side2.ignored_column_count() && !side2.has_active_lines_filter() &&
        line1.get_encoding() == line2.get_encoding() && line1.has_same_bytes(line2))
        return true;
    ZubDescStr copy1(line1), copy2(line2); // compare_lines may cut their line ends
    return ZubLCSTextInput::compare_lines(copy1, copy2, m_options, side1, side2, false) == 0;
}

std::uint32_t ZubLineComparator::hash(const ZubDescStr& line, const STextDiffSideOptions& side)
{
    std::uint64_t end = 0;
    return ZubLCSTextInput::hash_line(line, end, m_options, side, 0);
}

bool ZubLineComparator::hash_bytes(const std::uint8_t* data, std::uint64_t size,
                                   const ZubMbcsTable* table, const STextDiffSideOptions& side,
                                   std::uint32_t& key)
{
    return ZubLCSTextInput::hash_ascii_line_bytes(data, size, table, m_options, side, key);
}

// Says nothing about encodings, which `compare` also tests: a caller must check that both tokens
// share one before it relies on a true result, as are_lines_equal does.
bool ZubLineComparator::same_bytes_are_equal(const STextDiffSideOptions& side1,
                                             const STextDiffSideOptions& side2) const
{
    // As `compare`'s first test.
    return !side1.ignored_column_count() && !side1.has_active_lines_filter() &&
           !side2.ignored_column_count() && !side2.has_active_lines_filter();
}

bool ZubLCSTextArrayInput::CaseComparator::compare(const ZubDescStr& line1,
                                                   const STextDiffSideOptions& side1,
                                                   const ZubDescStr& line2,
                                                   const STextDiffSideOptions& side2)
{
    (void)side1, (void)side2;
    return line1.compare(line2, m_options.match_case ? 0 : 1) == 0;
}

std::uint32_t ZubLCSTextArrayInput::CaseComparator::hash(const ZubDescStr& line,
                                                         const STextDiffSideOptions& side)
{
    std::uint64_t end = 0;
    return ZubLCSTextInput::hash_line(line, end, m_options, side, 0);
}

bool ZubLCSTextArrayInput::CaseComparator::hash_bytes(const std::uint8_t* data, std::uint64_t size,
                                                      const ZubMbcsTable* table,
                                                      const STextDiffSideOptions& side,
                                                      std::uint32_t& key)
{
    return ZubLCSTextInput::hash_ascii_line_bytes(data, size, table, m_options, side, key);
}

int ZubLCSTextArrayInput::set_array(ZubTextArray* array, bool owns_array, bool character_mode)
{
    // The old array goes first, so `array` must not be one this input already owns: it would be
    // deleted here and then stored. The comparator and side options stay as they are.
    let_array_go();
    m_array = array;
    m_owns_array = owns_array;
    m_character_mode = character_mode;
    return 0;
}

void ZubLCSTextArrayInput::take_over(ZubLCSTextArrayInput& other)
{
    // Without this test an input taking over itself would let its own array go and then copy the
    // null left behind.
    if (&other == this)
        return;
    let_array_go();
    m_array = other.m_array;
    m_owns_array = other.m_owns_array;
    m_character_mode = other.m_character_mode;
    comparator = other.comparator;
    // Pointer and ownership are cleared together, so one input at most deletes the array.
    // side_options is not carried over; the caller sets it on this input.
    other.m_array = nullptr;
    other.m_owns_array = false;
    other.comparator.empty();
}

void ZubLCSTextArrayInput::let_array_go()
{
    if (m_owns_array)
        delete m_array;
    // Clearing both fields makes a second call harmless, as when the destructor runs after
    // take_over has emptied this input.
    m_array = nullptr;
    m_owns_array = false;
}

std::uint32_t ZubLCSTextArrayInput::item_count() const
{
    if (!m_array)
        return 0;
    if (m_character_mode)
    {
        const std::uint64_t length = m_array->get_length();
        // The engine takes positions as int32_t, so the count stops at its maximum: a text of
        // 3,000,000,000 units yields 2,147,483,647 items.
        return length > 0x7FFFFFFFu ? 0x7FFFFFFFu : std::uint32_t(length);
    }
    return m_array->get_token_count();
}

ZubSmartPtr<ZubLCSDiff::Input::Iterator> ZubLCSTextArrayInput::create_iterator()
{
    TAIterator* iterator = new TAIterator;
    // The count is read once, here. An iterator made before set_array or take_over keeps the old
    // count, so make a new one afterwards.
    iterator->m_count = item_count();
    return ZubSmartPtr<Iterator>(iterator);
}

void ZubLCSTextArrayInput::seek_iterator(std::int32_t line, Iterator& iterator)
{
    TAIterator& it = static_cast<TAIterator&>(iterator);
    // Seeking to the current position keeps the cached text, so hashing and then comparing one
    // item reads it once. The range is not checked here; hash_key tests it.
    if (std::uint32_t(line) != it.m_position)
    {
        it.m_position = std::uint32_t(line);
        it.m_fetched = false;
    }
}

// The returned text lives in the iterator and is overwritten by the next fetch at another
// position, so two items held at once need two iterators.
const ZubDescStr& ZubLCSTextArrayInput::fetch(TAIterator& iterator, std::uint8_t* flag) const
{
    if (m_character_mode)
    {
        if (!iterator.m_fetched)
            m_array->get_text(iterator.m_position, std::uint64_t(iterator.m_position) + 1,
                              iterator.m_text);
    }
    else if (!iterator.m_fetched)
    {
        // Clears the previous token's flag, which would otherwise survive when the array's types
        // are not significant.
        iterator.m_flag = 0;
        if (m_array->are_types_significant())
        {
            std::uint64_t start = 0, end = 0;
            m_array->get_token_raw_positions(iterator.m_context, iterator.m_position, start,
                                             end, iterator.m_flag);
        }
        m_array->get_token_text(iterator.m_context, iterator.m_position, iterator.m_text);
    }
    if (flag)
        *flag = iterator.m_flag;
    iterator.m_fetched = true;
    return iterator.m_text;
}

bool ZubLCSTextArrayInput::token_bytes(TAIterator& iterator, const std::uint8_t*& data,
                                       std::uint64_t& size, std::uint8_t& flag) const
{
    // Raw positions count over the whole text, so they index chunk 0 directly only when it is the
    // sole chunk, and they equal byte offsets only for one-byte units.
    if (m_character_mode || m_array->get_chunk_count() != 1)
        return false;
    const ZubDescStr& chunk = m_array->get_chunk(0);
    if (chunk.get_unit_size() != 1)
        return false;
    std::uint64_t start = 0, end = 0;
    std::uint8_t type = 0;
    m_array->get_token_raw_positions(iterator.m_context, iterator.m_position, start, end, type);
    // The range `get_text` gives: cut at the text's end, empty when it starts there.
    end = std::min(end, m_array->get_length());
    // With a text of 11 bytes, a token from 10 to 12 is cut to end 11 and size 1; one starting at
    // 11 gets size 0 and null data, so callers must test the size before reading.
    size = start < end ? end - start : 0;
    data = size ? chunk.get_data() + start : nullptr;
    // Mirrors fetch, which reports 0 when types are not significant; otherwise one token could get
    // two different keys depending on the path taken.
    flag = m_array->are_types_significant() ? type : 0;
    return true;
}

bool ZubLCSTextArrayInput::hash_key(Iterator& iterator, std::uint32_t& key)
{
    TAIterator& it = static_cast<TAIterator&>(iterator);
    if (!m_array || it.m_position >= item_count())
        return false;
    if (m_character_mode)
    {
        const ZubDescStr& unit = fetch(it, nullptr);
        // Stays 0 for a length other than 1, 2 or 4 bytes. Such items share a key and are told
        // apart by are_lines_equal.
        std::uint32_t value = 0;
        const std::uint64_t bytes = unit.get_byte_length();
        // The code unit's bytes as they are stored, zero-extended.
        if (bytes == 1)
            value = unit.get_data()[0];
        else if (bytes == 2)
        {
            std::uint16_t u16;
            std::memcpy(&u16, unit.get_data(), 2);
            value = u16;
        }
        else if (bytes == 4)
            std::memcpy(&value, unit.get_data(), 4);
        key = value;
        return true;
    }
    std::uint8_t flag = 0;
    // An ASCII line is hashed where it lies, without a text of its own.
    const std::uint8_t* data = nullptr;
    std::uint64_t size = 0;
    std::uint32_t hashed = 0;
    if (comparator && token_bytes(it, data, size, flag) &&
        comparator->hash_bytes(data, size, m_array->get_chunk(0).get_table(), side_options, hashed))
    {
        // The same mix as on the fetch path below, so both paths must yield the same hash for a
        // token. Mixing can collide: flag 2 with hash 0x35 and flag 3 with hash 0x34 both give
        // 0x37, which is why are_lines_equal compares the flags themselves.
        key = flag ^ hashed;
        return true;
    }
    const ZubDescStr& text = fetch(it, &flag);
    // Without a comparator the key is the bare flag, and are_lines_equal then finds no two tokens
    // equal.
    key = flag ^ (comparator ? comparator->hash(text, side_options) : 0u);
    return true;
}

bool ZubLCSTextArrayInput::compares_on_any_thread() const
{
    // Answers for this side alone; the other input has its own filters and must be asked
    // separately.
    return m_array && comparator && comparator->compares_on_any_thread() &&
           !side_options.ignored_column_count() && !side_options.has_active_lines_filter();
}

bool ZubLCSTextArrayInput::get_line_count(std::int32_t& count)
{
    // Returning true marks the count as exact: the array is already broken into tokens, so nothing
    // has to be hashed first.
    count = std::int32_t(item_count());
    return true;
}

bool ZubLCSTextArrayInput::are_lines_equal(Iterator& iterator, Input& other, Iterator& other_iterator)
{
    ZubLCSTextArrayInput& that = static_cast<ZubLCSTextArrayInput&>(other);
    TAIterator& it1 = static_cast<TAIterator&>(iterator);
    TAIterator& it2 = static_cast<TAIterator&>(other_iterator);
    // This input's mode is applied to both items, so both inputs must be in the same mode.
    if (m_character_mode)
    {
        const ZubDescStr& a = fetch(it1, nullptr);
        const ZubDescStr& b = that.fetch(it2, nullptr);
        return a.has_same_bytes(b);
    }
    std::uint8_t f1 = 0, f2 = 0;
    // Tokens of the same bytes in one encoding, where the comparator takes them for equal,
    // are compared in place.
    const std::uint8_t *bytes1 = nullptr, *bytes2 = nullptr;
    std::uint64_t size1 = 0, size2 = 0;
    if (comparator && comparator->same_bytes_are_equal(side_options, that.side_options) &&
        token_bytes(it1, bytes1, size1, f1) && that.token_bytes(it2, bytes2, size2, f2) &&
        m_array->get_chunk(0).get_encoding() == that.m_array->get_chunk(0).get_encoding())
    {
        if (f1 != f2)
            return false;
        // Differing bytes do not settle it: "ABC" and "abc" may still be equal when case is
        // ignored, so the code goes on to the comparator. Size 0 skips memcmp because the data
        // pointers are then null.
        if (size1 == size2 && (size1 == 0 || std::memcmp(bytes1, bytes2, size1) == 0))
            return true;
    }
    const ZubDescStr& a = fetch(it1, &f1);
    const ZubDescStr& b = that.fetch(it2, &f2);
    if (f1 != f2)
        return false;
    // Under one input's comparator and options the same bytes are the same item.
    if (&that == this && comparator && a.has_same_bytes(b))
        return true;
    // This input's comparator judges both tokens, each under its own side's options.
    return comparator && comparator->compare(a, side_options, b, that.side_options);
}
