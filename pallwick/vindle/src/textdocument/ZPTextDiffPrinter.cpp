// The text difference printer of reports.
#include "pallwick/vindle/src/textdocument/ZPTextDiffPrinter.h"

#include "Zub/zublib/xml/XMLite.h"

#include <sstream>

namespace
{
// Above the syntax bits, a style value holds two 3-bit operation fields, the one for couple 0
// first and the one for couple 1 three bits higher.
constexpr int field_shift = ZPStyledLineBuffer::syntax_bits;

// Marker of an operation in a couple's four: inserted 0, deleted 1, changed 2, ignored 3;
// -1 for the operations without a marker.
int marker_of_operation(int operation)
{
    switch (operation)
    {
    case line_op_inserted:
        return 0;
    case line_op_deleted:
        return 1;
    case line_op_changed:
        return 2;
    case line_op_ignored:
        return 3;
    default:
        return -1;
    }
}

// Steps over one UTF-8 character (a stray byte counts as one).
std::size_t next_char(const std::string& text, std::size_t position)
{
    // The lead byte only gives the longest possible step. The loop stops early at the end of the
    // text or at a byte that is no continuation, so E2 82 followed by 'A' advances by 2 and leaves
    // the 'A' for the next call.
    const unsigned char lead = static_cast<unsigned char>(text[position]);
    std::size_t length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    std::size_t next = position + 1;
    while (next < position + length && next < text.size() &&
           (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80)
        ++next;
    return next;
}
} // namespace

void ZPTextDiffPrinter::set_text(const ZubDescStr& text)
{
    std::string bytes = XMLite::utf8_string(text);
    // The size has to be read before the move below, which gives up the string's content.
    const std::size_t length = bytes.size();
    m_buffer.insert_text(0, std::move(bytes));
    // The mask covers everything above the syntax bits, so this one call resets both couples'
    // fields and leaves the syntax style alone.
    m_buffer.set_style_bits(0, length, std::uint16_t(unchanged_field << field_shift),
                            std::uint16_t(~ZPStyledLineBuffer::syntax_mask));
}

void ZPTextDiffPrinter::set_keyword_lists(
    const CZUBList<std::pair<std::int32_t, ZubDescStr>>& lists)
{
    // Starting from empty lists drops the words of an earlier call. Entries that share a slot add
    // to each other.
    m_keywords = ZPStyledLineBuffer::KeywordLists();
    for (auto it = lists.Begin(); it != lists.End(); ++it)
    {
        const auto& entry = *it;
        const std::int32_t slot = entry.first;
        if (slot < 0 || slot >= std::int32_t(m_keywords.size()))
            continue;
        std::istringstream words(XMLite::utf8_string(entry.second));
        for (std::string word; words >> word;)
            m_keywords[std::size_t(slot)].push_back(word);
    }
}

void ZPTextDiffPrinter::colourise(bool flag, const ZubDescStr& language)
{
    // Uses the keyword lists as they are now, so set_keyword_lists has to run before this.
    if (flag)
        m_buffer.colourise(language, m_keywords);
}

// Replaces the couple's marker on each line and leaves the other couple's four alone. A change for
// couple 1 clears markers 4 to 7 and then adds 4 + 2 = 6. The result is the line after the range,
// where a caller can continue.
std::int32_t ZPTextDiffPrinter::show_modification(std::int32_t first, std::int32_t count,
                                                  int operation, int couple,
                                                  int second_operation)
{
    const int chosen = use_alternate_operation ? second_operation : operation;
    const int base = couple != 0 ? 4 : 0;
    const int own = marker_of_operation(chosen);
    for (std::int32_t line = first; line < first + count; ++line)
    {
        for (int m = 0; m < 4; ++m)
            m_buffer.remove_marker(line, base + m);
        // An operation without a marker of its own adds none.
        if (operation != line_op_unchanged && own >= 0)
            m_buffer.add_marker(line, base + own);
    }
    return first + count;
}

void ZPTextDiffPrinter::show_inline_modification(std::int32_t line, std::int32_t start,
                                                 std::int32_t end, int operation, int couple)
{
    // An operation must fit the 3-bit field written below, and an empty range has nothing to
    // style.
    if (operation >= 6 || operation == line_op_none || operation < 0 || start >= end)
        return;
    const std::size_t base = m_buffer.line_start(line);
    const int shift = field_shift + (couple != 0 ? 3 : 0);
    m_buffer.set_style_bits(base + std::size_t(start), base + std::size_t(end),
                            std::uint16_t(operation << shift), std::uint16_t(7 << shift));
}

std::int32_t ZPTextDiffPrinter::mark_lines(std::int32_t first, std::int32_t end, int kind)
{
    // Kinds 0 to 2 are offsets from the first row marker; another value is taken as the marker
    // number itself.
    const int marker = kind >= 0 && kind <= 2 ? int(marker_of_interest) + kind : kind;
    std::int32_t handle = marker;
    for (std::int32_t line = first; line < end; ++line)
    {
        const std::int32_t h = m_buffer.add_marker(line, marker);
        if (h >= 0)
            handle = h;
    }
    // This is the last handle the buffer gave, or the marker number when the range is empty or no
    // add returned a handle.
    return handle;
}

std::uint32_t ZPTextDiffPrinter::get_line_markers(std::int32_t line) const
{
    // Keeps bits 0 to 10: four markers for each couple and the three row markers.
    return m_buffer.markers(line) & 0x7FF;
}

bool ZPTextDiffPrinter::next_style_run(std::int32_t line, std::int32_t start, std::int32_t end,
                                       std::int32_t& next, int& syntax_style, int& operation0,
                                       int& operation1) const
{
    // Columns count bytes from the line start. The end is clipped to the buffer, not to the line,
    // so the caller must keep it within the line.
    const std::size_t base = m_buffer.line_start(line);
    const std::size_t limit = std::min(base + std::size_t(std::max(end, 0)), m_buffer.length());
    std::size_t p = base + std::size_t(std::max(start, 0));
    const std::uint16_t value = m_buffer.style_at(p);
    // Styles are compared only at character starts, so a run never splits a multi-byte character,
    // though it may pass the end if that falls inside one. The result is true even for an empty
    // range, so a calling loop needs its own end test.
    while (p < limit && m_buffer.style_at(p) == value)
        p = next_char(m_buffer.text(), p);
    fnDecodeStyleValue(value, syntax_style, operation0, operation1);
    next = std::int32_t(p - base);
    return true;
}

int fnOperationOfMarkerNibble(std::uint32_t nibble)
{
    // When several bits are set, the order of the tests decides: deleted, inserted, changed,
    // ignored. Nibble 5, inserted plus changed, gives inserted.
    nibble &= 0xF;
    if (nibble & 2)
        return line_op_deleted;
    if (nibble & 1)
        return line_op_inserted;
    if (nibble & 4)
        return line_op_changed;
    if (nibble & 8)
        return line_op_ignored;
    return line_op_unchanged;
}

std::pair<int, int> fnOperationsOfMarkerByte(std::uint32_t byte)
{
    // Couple 0 is the low nibble and couple 1 the high one, so 0x42 gives deleted and changed.
    return {fnOperationOfMarkerNibble(byte & 0xF), fnOperationOfMarkerNibble((byte >> 4) & 0xF)};
}

int fnCombineOperations(int first, int second)
{
    // Here changed outranks deleted and inserted, unlike within a nibble. Ignored and unchanged
    // count only when both couples agree; one of each gives line_op_unknown.
    if (first == line_op_changed || second == line_op_changed)
        return line_op_changed;
    if (first == line_op_deleted || second == line_op_deleted)
        return line_op_deleted;
    if (first == line_op_inserted || second == line_op_inserted)
        return line_op_inserted;
    if (first == line_op_ignored && second == line_op_ignored)
        return line_op_ignored;
    if (first == line_op_unchanged && second == line_op_unchanged)
        return line_op_unchanged;
    return line_op_unknown;
}

int fnOperationOfLine(std::uint32_t markers)
{
    // The mask drops the row markers, so a line that is merely of interest still counts as
    // unchanged.
    if ((markers & 0xFF) == 0)
        return line_op_unchanged;
    const auto [first, second] = fnOperationsOfMarkerByte(markers & 0xFF);
    return fnCombineOperations(first, second);
}

// Sums up one row over its sides, taking the markers that get_row_markers fills in. {0x02, 0xFFFF,
// 0x40} has a deletion on side 0 and a change on side 2, which gives 4.
int fnSummarizeLines(const std::uint16_t markers[3])
{
    bool moved = false, changed = false, unmarked = false;
    for (int s = 0; s < 3; ++s)
    {
        // 65535 stands for an absent side and can't be a real marker set, since get_line_markers
        // keeps only 11 bits.
        if (markers[s] == 0xFFFF)
            continue;
        const auto [first, second] = fnOperationsOfMarkerByte(markers[s] & 0xFF);
        for (const int op : {first, second})
        {
            moved = moved || op == line_op_deleted || op == line_op_inserted;
            changed = changed || op == line_op_changed;
        }
        // A gap has markers 0 and so counts as unmarked too.
        unmarked = unmarked || (markers[s] & 0xFF) == 0;
    }
    if (moved && changed)
        return 4;
    if (moved)
        return 1;
    if (changed)
        return 3;
    // 5 is left for rows where each present side is marked, but only as ignored.
    return unmarked ? 0 : 5;
}

int fnOperationOfField(std::uint32_t field)
{
    field &= 7;
    // Other field values than these four decode to line_op_unknown.
    return field == 0 || field == 1 || field == 3 || field == 4 ? int(field) : line_op_unknown;
}

void fnDecodeStyleValue(std::uint16_t value, int& syntax_style, int& operation0,
                        int& operation1)
{
    syntax_style = value & ZPStyledLineBuffer::syntax_mask;
    // The shift leaves both fields in one number, and fnOperationOfField masks off the upper one.
    // 25, binary 011001, decodes to 1 for couple 0 and 3 for couple 1.
    const std::uint32_t field = std::uint32_t(value) >> field_shift;
    operation0 = fnOperationOfField(field);
    operation1 = fnOperationOfField(field >> 3);
}
