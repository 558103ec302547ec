// ZubLCSTextInput: the line cursor and the line equality, key and significant text built
// on it.
#include "Zub/zublib/diff/ZubLCSTextInput.h"

#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/core/ZubNumericSet.h"
#include "Zub/zublib/diff/STextDiffSideOptions.h"
#include "Zub/zublib/diff/ZubTextCharReader.h"
#include "Zub/zublib/text/EEncoding.h"
#include "Zub/zublib/text/IZubCPIteratorBase.h"
#include "Zub/zublib/text/IZubCharacterProperties.h"
#include "Zub/zublib/text/ZubMbcsTable.h"

#include <bit>
#include <cstring>

namespace
{
constexpr std::uint32_t CR = 13;
constexpr std::uint32_t LF = 10;

bool is_blank(std::uint32_t c)
{
    return c == 32 || c == 9;
}

// Removes the trailing CR and LF characters; true when there were some. Reads units, so a
// malformed sequence before them (a lone surrogate) is no failure.
bool trim_line_ends(ZubDescStr& line)
{
    const std::uint64_t bytes = line.get_byte_length();
    if (bytes == 0)
        return false;
    const std::uint64_t unit = line.get_table()->code_unit_size;
    const ZubTextCharReader reader(line);
    std::uint64_t kept = bytes;
    while (kept >= unit)
    {
        std::uint32_t length = 0;
        const std::uint32_t c = reader.read(std::uint32_t(kept - unit), length);
        if (c != CR && c != LF)
            break;
        kept -= unit;
    }
    if (kept == bytes)
        return false;
    line.assign_left(ZubDescStr(line), kept / unit);
    return true;
}

// The key's steps (h = rotl7(h) ^ c) over the leading characters of `data` that are ASCII
// characters other than CR and LF, eight at a time: over eight steps h turns by 56 (24
// modulo 32) and character j of a word by 7 * (7 - j); the n characters before the first
// other byte of the last word read are mixed as the last n of a word led by zeros, and h
// turns by 7 * n. Returns the bytes consumed (at that other byte, or where fewer than eight
// bytes are left); the caller goes on byte by byte from there.
std::uint64_t hash_ascii_words(const std::uint8_t* data, std::uint64_t size, std::uint32_t& h)
{
    constexpr std::uint64_t ones = 0x0101010101010101ull;
    constexpr std::uint64_t highs = 0x8080808080808080ull;
    constexpr bool little = std::endian::native == std::endian::little;
    // High bits at the bytes equal to `byte`, exact at the first one (later ones may be
    // false: a borrow runs on).
    auto holds = [](std::uint64_t word, std::uint8_t byte)
    {
        const std::uint64_t x = word ^ (ones * byte);
        return (x - ones) & ~x & highs;
    };
    auto rotl = [](std::uint32_t v, unsigned k) { return (v << k) | (v >> ((32 - k) & 31)); };
    // Character j turns by 7 * (7 - j): 49, 42, 35, 28, 21, 14, 7 and 0 (modulo 32).
    // Seven-bit characters packed from the last to the first land exactly there in 64
    // bits: the last four at bits 0 to 27, then character 3 at 28 to 34 and the first
    // three at 35 to 55; folding the high half onto the low one wraps character 3 and
    // brings the first three to 3, 10 and 17.
    auto mix = [](std::uint64_t word)
    {
        std::uint64_t packed = word; // the first character in the high byte
        if constexpr (little)
            packed = __builtin_bswap64(word);
        packed = (packed & 0x00FF00FF00FF00FFull) | ((packed & 0xFF00FF00FF00FF00ull) >> 1);
        packed = (packed & 0x0000FFFF0000FFFFull) | ((packed & 0xFFFF0000FFFF0000ull) >> 2);
        packed = (packed & 0x00000000FFFFFFFFull) | ((packed & 0xFFFFFFFF00000000ull) >> 4);
        return std::uint32_t(packed) ^ std::uint32_t(packed >> 32);
    };
    std::uint64_t i = 0;
    std::uint32_t key = h;
    for (; i + 8 <= size; i += 8)
    {
        std::uint64_t word;
        std::memcpy(&word, data + i, 8);
        // No byte below 14 (CR is 13, LF 10) nor from 0x80 up: plain characters. A byte
        // below 14 sets the high bit of its own lane at least where it is the first.
        if ((((word - 14 * ones) | word) & highs) != 0)
        {
            const std::uint64_t other = (word & highs) | holds(word, CR) | holds(word, LF);
            if (other != 0)
            {
                const unsigned n = unsigned(little ? std::countr_zero(other)
                                                   : std::countl_zero(other)) / 8;
                if (n != 0)
                {
                    const std::uint64_t last = little ? word << (8 * (8 - n))
                                                      : word >> (8 * (8 - n));
                    key = rotl(key, (7 * n) & 31) ^ mix(last);
                }
                i += n;
                break;
            }
        }
        key = rotl(key, 24) ^ mix(word);
    }
    h = key;
    return i;
}

// Encodings whose bytes below 0x80 are ASCII characters on their own.
bool is_ascii_compatible(const ZubMbcsTable* table)
{
    if (table->code_unit_size != 1)
        return false;
    switch (int(table->encoding))
    {
    case 65001: // UTF-8
    case 20127: // US-ASCII
    case 28591: // Latin-1
    case 1252:  // Windows Western
        return true;
    default:
        return false;
    }
}
} // namespace

ZubLCSTextInput::LineCursor::LineCursor(const ZubDescStr& line, const STextDiffSideOptions& side,
                                        const SOptions& options)
    : m_options(options), m_table(line.get_table()), m_data(line.get_data()),
      m_size(line.get_byte_length()), m_ascii(is_ascii_compatible(m_table))
{
    if (side.ignored_column_count() != 0 || side.has_active_lines_filter())
        build_exclusions(side);
}

std::uint32_t ZubLCSTextInput::LineCursor::read_slow(std::uint64_t at, std::uint32_t& length) const
{
    // Lines are far below 4 GiB; a cut or malformed character reads as one code unit.
    return ZubTextCharReader(m_table, m_data, std::uint32_t(m_size)).read(std::uint32_t(at), length);
}

std::uint64_t ZubLCSTextInput::LineCursor::skip_blanks(std::uint64_t from) const
{
    while (from < m_size)
    {
        std::uint32_t length = 0;
        if (!is_blank(read(from, length)))
            break;
        from += length;
    }
    return from;
}

void ZubLCSTextInput::LineCursor::skip(std::uint64_t characters)
{
    for (; characters != 0 && m_pos < m_size; --characters)
    {
        std::uint32_t length = 0;
        read(m_pos, length);
        m_pos += length;
        ++m_characters;
    }
}

void ZubLCSTextInput::LineCursor::build_exclusions(const STextDiffSideOptions& side)
{
    const std::uint64_t unit = m_table->code_unit_size;
    // The line without its trailing CR and LF: exclusions never reach into the line end.
    std::uint64_t line_length = m_size;
    while (line_length >= unit)
    {
        std::uint32_t length = 0;
        const std::uint32_t c = read(line_length - unit, length);
        if (c != CR && c != LF)
            break;
        line_length -= unit;
    }

    // Character columns to bytes, by one forward walk.
    std::uint64_t walk_pos = 0, walk_chars = 0;
    auto byte_of_char = [&](std::uint64_t target) {
        while (walk_chars < target && walk_pos < m_size)
        {
            std::uint32_t length = 0;
            read(walk_pos, length);
            walk_pos += length;
            ++walk_chars;
        }
        return walk_pos;
    };

    ZubNumericSet<std::int64_t> set; // bytes, closed intervals
    bool filtered = false;
    if (side.has_active_lines_filter() && side.lines_filter_compiled)
    {
        const bool keep_matches = side.lines_filter_removes == 0;
        const std::uint64_t units = m_size / unit;
        if (keep_matches && m_size != 0)
            set.add(0, std::int64_t(m_size) - 1);
        ZubDescStr line(m_data, m_size, m_table->encoding);
        Zub::RegularExpression::Ranges ranges;
        const std::uint16_t base_flags =
            side.lines_filter_use_sub_expression ? 0 : Zub::RegularExpression::no_subs;
        auto apply = [&](std::uint64_t first, std::uint64_t count) {
            if (count == 0)
                return;
            const std::int64_t a = std::int64_t(first * unit);
            const std::int64_t b = std::int64_t((first + count) * unit) - 1;
            if (keep_matches)
                set.subtract(a, b);
            else
                set.add(a, b);
        };
        std::uint64_t start = 0;
        for (;;)
        {
            ZubDescStr rest;
            rest.assign_from(line, start);
            bool found = false;
            try
            {
                // A search resumed inside the line does not start at a line start.
                const std::uint16_t flags =
                    start == 0 ? base_flags
                               : std::uint16_t(base_flags | Zub::RegularExpression::not_bol);
                found = side.compiled_lines_filter.search(rest, &ranges, flags);
            }
            catch (const ZubError&)
            {
                found = false; // an unusable filter matches nothing
            }
            if (!found)
                break;
            filtered = true;
            const auto whole = ranges[0];
            if (side.lines_filter_use_sub_expression)
            {
                for (std::uint32_t g = 1; g < ranges.nb_elem(); ++g)
                    if (ranges[g].start != ~0ull)
                        apply(start + ranges[g].start, ranges[g].length);
            }
            else
            {
                apply(start + whole.start, whole.length);
            }
            std::uint64_t next = start + whole.start + whole.length;
            if (next < start + 1)
                next = start + 1;
            if (next >= units)
                break;
            start = next;
        }
        // A filter that matches nothing in the line leaves the whole line compared.
        if (!filtered)
            set.Empty();
    }

    const std::uint32_t columns = side.ignored_column_count();
    for (std::uint32_t k = 0; k < columns; ++k)
    {
        const auto& range = side.ignored_columns[k];
        const std::uint64_t first = byte_of_char(std::uint64_t(range.start));
        const std::uint64_t end = byte_of_char(std::uint64_t(range.start) + std::uint64_t(range.length));
        if (end > first)
            set.add(std::int64_t(first), std::int64_t(end) - 1);
    }

    const std::uint32_t count = std::uint32_t(set.GetIntervalCount());
    if (count == 0 || !m_exclusions.allocate(count))
        return;
    std::uint32_t k = 0;
    for (auto it = set.Begin(); !it.IsEnd(); ++it)
    {
        std::uint64_t end = std::uint64_t(it.Last()) + 1;
        if (end > line_length)
            end = line_length;
        m_exclusions[k++] = SExclusion{std::uint64_t(it.First()), end};
    }
}

bool ZubLCSTextInput::LineCursor::line_end(std::uint32_t c, std::uint32_t& code_point)
{
    m_line_end_seen = true;
    if (c == CR && m_pos < m_size)
    {
        std::uint32_t length = 0;
        if (read(m_pos, length) == LF)
        {
            if (m_options.match_line_endings)
            {
                m_state = EState::in_middle;
                code_point = CR;
                return true;
            }
            m_pos += length;
            ++m_characters;
            m_state = EState::at_end;
            return false;
        }
    }
    m_state = EState::at_end;
    code_point = c;
    return m_options.match_line_endings;
}

bool ZubLCSTextInput::LineCursor::next_char(std::uint32_t& code_point, bool& reached_text_end)
{
    reached_text_end = false;
    for (;;)
    {
        if (m_state == EState::at_end)
            return false;
        while (m_next_exclusion < m_exclusions.nb_elem() &&
               m_pos >= m_exclusions[m_next_exclusion].start)
        {
            const std::uint64_t end = m_exclusions[m_next_exclusion++].end;
            while (m_pos < end)
            {
                std::uint32_t length = 0;
                read(m_pos, length);
                m_pos += length;
                ++m_characters;
            }
        }
        if (m_pos >= m_size)
        {
            reached_text_end = true;
            return false;
        }
        std::uint32_t length = 0;
        const std::uint32_t c = read(m_pos, length);
        m_pos += length;
        ++m_characters;

        if (c == CR || c == LF)
            return line_end(c, code_point);
        if (!is_blank(c))
        {
            code_point = c;
            if (!m_options.match_case && m_table->properties)
                code_point = m_table->properties->to_lower(c);
            m_state = EState::in_middle;
            return true;
        }
        // A space or a tab.
        if (m_pos <= m_ahead)
        {
            // Inside a run already examined and kept.
            code_point = c;
            if (m_pos >= m_size)
            {
                m_state = EState::at_end;
                reached_text_end = true;
            }
            return true;
        }
        if (m_state == EState::in_middle)
        {
            if (m_options.match_whitespaces_in_middle && m_options.match_whitespaces_at_end)
            {
                code_point = c;
                return true;
            }
            const std::uint64_t ahead = skip_blanks(m_pos);
            reached_text_end = ahead >= m_size;
            std::uint32_t next_length = 0;
            const bool trailing = reached_text_end || read(ahead, next_length) == CR ||
                                  read(ahead, next_length) == LF;
            if (!m_options.match_whitespaces_at_end && reached_text_end)
            {
                m_pos = ahead;
                m_state = EState::at_end;
                return false;
            }
            if ((!m_options.match_whitespaces_in_middle || trailing) &&
                (!m_options.match_whitespaces_at_end || !trailing))
            {
                while (m_pos < ahead)
                {
                    read(m_pos, next_length);
                    m_pos += next_length;
                    ++m_characters;
                }
                if (trailing)
                    continue; // the line end follows
                code_point = 32;
                return true;
            }
            m_ahead = ahead;
            code_point = c;
            reached_text_end = false;
            return true;
        }
        // At the start of the line.
        if (m_options.match_whitespaces_at_start && !m_options.blank_lines_as_empty_lines)
        {
            code_point = c;
            return true;
        }
        const std::uint64_t ahead = skip_blanks(m_pos);
        reached_text_end = ahead >= m_size;
        std::uint32_t next_length = 0;
        const bool blank = reached_text_end || read(ahead, next_length) == CR ||
                           read(ahead, next_length) == LF;
        if (m_options.blank_lines_as_empty_lines && reached_text_end)
        {
            m_pos = ahead;
            m_state = EState::at_end;
            return false;
        }
        if ((!m_options.match_whitespaces_at_start || blank) &&
            (m_options.blank_lines_as_empty_lines || !blank))
        {
            while (m_pos < ahead)
            {
                read(m_pos, next_length);
                m_pos += next_length;
                ++m_characters;
            }
            m_state = EState::in_middle;
            reached_text_end = false;
            continue;
        }
        m_ahead = ahead;
        code_point = c;
        reached_text_end = false;
        return true;
    }
}

int ZubLCSTextInput::compare_lines(ZubDescStr& line1, ZubDescStr& line2, const SOptions& options,
                                   const STextDiffSideOptions& side1,
                                   const STextDiffSideOptions& side2, bool keep_line_ends)
{
    bool e1 = false, e2 = false;
    if (!keep_line_ends && !options.match_line_endings)
    {
        e1 = trim_line_ends(line1);
        e2 = trim_line_ends(line2);
    }
    const bool detailed = !options.keeps_all_whitespace() || side1.ignored_column_count() != 0 ||
                          side1.has_active_lines_filter() || side2.ignored_column_count() != 0 ||
                          side2.has_active_lines_filter();
    if (detailed)
    {
        // Identical texts deliver identical characters when neither side filters them (an
        // empty line has no data pointer: two of them are equal without reading bytes).
        const bool filtered = side1.ignored_column_count() != 0 || side1.has_active_lines_filter() ||
                              side2.ignored_column_count() != 0 || side2.has_active_lines_filter();
        const std::uint64_t bytes = line1.get_byte_length();
        if (!filtered && line1.get_encoding() == line2.get_encoding() &&
            bytes == line2.get_byte_length() &&
            (bytes == 0 || std::memcmp(line1.get_data(), line2.get_data(), bytes) == 0))
            return 0;
        LineCursor cursor1(line1, side1, options);
        LineCursor cursor2(line2, side2, options);
        for (;;)
        {
            std::uint32_t c1 = 0, c2 = 0;
            bool end1 = false, end2 = false;
            const bool got1 = cursor1.next_char(c1, end1);
            const bool got2 = cursor2.next_char(c2, end2);
            if (!got1)
            {
                if (got2)
                    return -1;
                if (cursor1.line_end_seen() == cursor2.line_end_seen())
                    return 0;
                return cursor1.line_end_seen() ? 1 : -1;
            }
            if (!got2 || c1 != c2)
                return 1;
        }
    }
    const int result = line1.compare(line2, options.match_case ? 0 : 1);
    if (result != 0)
        return result;
    if (e1 != e2)
        return e1 ? 1 : -1;
    return 0;
}

bool ZubLCSTextInput::hash_ascii_line(const ZubDescStr& text, std::uint64_t start,
                                      const SOptions& options, std::uint32_t& key,
                                      std::uint64_t& units, bool& line_end_seen)
{
    if (!takes_ascii_path(text, options))
        return false;
    const std::uint64_t length = text.get_byte_length();
    if (start > length)
        return false;
    return hash_ascii_bytes(text.get_data() + start, length - start, options, key, units,
                            line_end_seen);
}

bool ZubLCSTextInput::takes_ascii_path(const ZubDescStr& text, const SOptions& options)
{
    return options.keeps_all_whitespace() && is_ascii_compatible(text.get_table());
}

bool ZubLCSTextInput::hash_ascii_line_bytes(const std::uint8_t* data, std::uint64_t size,
                                            const ZubMbcsTable* table, const SOptions& options,
                                            const STextDiffSideOptions& side, std::uint32_t& key)
{
    // As `hash_line` from the line's start: the ASCII path, or nothing.
    if (side.ignored_column_count() != 0 || side.has_active_lines_filter() ||
        !options.keeps_all_whitespace() || !table || !is_ascii_compatible(table))
        return false;
    std::uint32_t h = 0;
    std::uint64_t units = 0;
    bool line_end_seen = false;
    if (!hash_ascii_bytes(data, size, options, h, units, line_end_seen))
        return false;
    key = line_end_seen ? h : ~h;
    return true;
}

bool ZubLCSTextInput::hash_ascii_bytes(const std::uint8_t* data, std::uint64_t size,
                                       const SOptions& options, std::uint32_t& key,
                                       std::uint64_t& units, bool& line_end_seen)
{
    // The common case over ASCII text needs no cursor: every character up to the first
    // line end takes part as it stands (lower-cased without `match_case`), and the line
    // end's characters too with `match_line_endings`. One unit is one byte here.
    std::uint32_t h = 0;
    std::uint64_t i = 0;
    if (options.match_case)
        i = hash_ascii_words(data, size, h);
    for (; i < size; ++i)
    {
        std::uint32_t c = data[i];
        if (c >= 0x80)
            return false; // not ASCII: the cursor decodes the line
        if (c == CR || c == LF)
        {
            const bool pair = c == CR && i + 1 < size && data[i + 1] == LF;
            if (options.match_line_endings)
            {
                h = ((h << 7) | (h >> 25)) ^ c;
                if (pair)
                    h = ((h << 7) | (h >> 25)) ^ LF;
            }
            key = h;
            units = i + 1 + pair;
            line_end_seen = true;
            return true;
        }
        if (!options.match_case && c >= 'A' && c <= 'Z')
            c += 'a' - 'A';
        h = ((h << 7) | (h >> 25)) ^ c;
    }
    key = h;
    units = size;
    line_end_seen = false;
    return true;
}

std::uint32_t ZubLCSTextInput::hash_line(const ZubDescStr& line, std::uint64_t& end,
                                         const SOptions& options,
                                         const STextDiffSideOptions& side, std::uint64_t start)
{
    if (start == 0 && side.ignored_column_count() == 0 && !side.has_active_lines_filter())
    {
        std::uint32_t h = 0;
        bool line_end_seen = false;
        if (hash_ascii_line(line, 0, options, h, end, line_end_seen))
            return line_end_seen ? h : ~h;
    }
    LineCursor cursor(line, side, options);
    cursor.skip(start);
    std::uint32_t h = 0;
    std::uint32_t c = 0;
    bool reached_text_end = false;
    while (cursor.next_char(c, reached_text_end))
    {
        h = ((h << 7) | (h >> 25)) ^ c;
        if (cursor.at_end() || reached_text_end)
            break;
    }
    end = cursor.characters_read();
    return cursor.line_end_seen() ? h : ~h;
}

ZubDescStr ZubLCSTextInput::get_significant_text(const ZubDescStr& line, const SOptions& options,
                                                 const STextDiffSideOptions& side)
{
    LineCursor cursor(line, side, options);
    ZubDescStr text(line.get_encoding());
    std::uint32_t c = 0;
    bool reached_text_end = false;
    while (cursor.next_char(c, reached_text_end))
    {
        // A malformed sequence (or a lone surrogate) of the line reads as the replacement
        // character, "?" where the line's encoding has none.
        const bool valid = c != ZUB_INVALID_CP && (c < 0xD800 || c > 0xDFFF) && c <= 0x10FFFF;
        if (!text.concatc_char(valid ? c : 0xFFFDu, ZubEnc::utf32_le) &&
            !text.concatc_char('?', ZubEnc::utf32_le))
            throw ZubError(1024);
        if (cursor.at_end() || reached_text_end)
            break;
    }
    if (cursor.line_end_seen() && !options.match_line_endings)
        if (!text.concatc_char(LF, ZubEnc::utf32_le))
            throw ZubError(1024);
    if (text.get_length() == 0)
        return ZubDescStr(ZubEnc::utf16_le);
    return text;
}
