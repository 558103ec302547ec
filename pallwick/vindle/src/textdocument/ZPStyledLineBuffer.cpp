// The styled line buffer of report printers.
#include "pallwick/vindle/src/textdocument/ZPStyledLineBuffer.h"

#include "Zub/zublib/xml/XMLite.h"

#include <algorithm>

// Keeps a text, its line starts, its line markers and its byte styles in step. An insertion
// changes text and styles first, then rebuilds the line starts and moves the markers to their new
// lines. Styles live in fixed-size pages that get an array only when their bytes differ, and style
// changes and colouring work page by page to keep it so. Inserting into a text that is not empty
// flattens and repacks all styles, so its cost grows with the whole text.
void ZPStyledLineBuffer::insert_text(std::size_t position, const char* bytes, std::size_t length)
{
    insert_text(position, std::string(bytes, length));
}

void ZPStyledLineBuffer::insert_text(std::size_t position, std::string&& bytes)
{
    position = std::min(position, m_text.size());
    const std::int32_t line = std::int32_t(
        std::upper_bound(m_line_starts.begin(), m_line_starts.end(), position) -
        m_line_starts.begin()) - 1;
    // Taken now because the move below empties `bytes`.
    const std::size_t length = bytes.size();
    if (m_text.empty())
    {
        // Into an empty buffer (a printer's text): uniform pages of style 0.
        m_text = std::move(bytes);
        // Rounded up: 5000 bytes make 2 pages, the second partly filled, and 0 bytes make none.
        const std::size_t pages = (length + style_page - 1) / style_page;
        m_pages.clear();
        m_pages.resize(pages);
        m_uniform.assign(pages, 0);
    }
    else
    {
        // The insertion shifts bytes across page borders, so the pages are rebuilt. The styles
        // must be read before the text grows, since flat_styles goes by the text's length, and
        // written after it, since page_styles sizes pages by the new length.
        std::vector<std::uint16_t> styles = flat_styles();
        styles.insert(styles.begin() + std::ptrdiff_t(position), length, 0);
        m_text.insert(position, bytes);
        set_flat_styles(styles);
    }
    const std::vector<std::uint32_t> old = m_markers;
    rebuild_lines();
    // Lines before the insertion keep their markers; the inserted lines have none; the lines
    // after it keep theirs, shifted.
    const std::size_t added = m_line_starts.size() - old.size();
    m_markers.assign(m_line_starts.size(), 0);
    for (std::size_t i = 0; i < old.size(); ++i)
        m_markers[std::int32_t(i) <= line ? i : i + added] = old[i];
}

// Once a page has an array, its `m_uniform` value is no longer read. The last page's array covers
// only the bytes left in the text, so `m_text` must have its final length here.
std::uint16_t* ZPStyledLineBuffer::page_styles(std::size_t page)
{
    if (!m_pages[page])
    {
        const std::size_t size = std::min(style_page, m_text.size() - page * style_page);
        m_pages[page].reset(new std::uint16_t[size]);
        std::fill(m_pages[page].get(), m_pages[page].get() + size, m_uniform[page]);
    }
    return m_pages[page].get();
}

std::vector<std::uint16_t> ZPStyledLineBuffer::flat_styles() const
{
    std::vector<std::uint16_t> styles(m_text.size());
    for (std::size_t i = 0; i < styles.size(); ++i)
        styles[i] = style_at(i);
    return styles;
}

void ZPStyledLineBuffer::set_flat_styles(const std::vector<std::uint16_t>& styles)
{
    const std::size_t pages = (styles.size() + style_page - 1) / style_page;
    m_pages.clear();
    m_pages.resize(pages);
    m_uniform.assign(pages, 0);
    for (std::size_t page = 0; page < pages; ++page)
    {
        const std::size_t first = page * style_page;
        const std::size_t last = std::min(styles.size(), first + style_page);
        // A page of one value is stored without an array; a mixed page gets one, and the copy
        // overwrites all of its fill.
        if (std::all_of(styles.begin() + std::ptrdiff_t(first),
                        styles.begin() + std::ptrdiff_t(last),
                        [&](std::uint16_t v) { return v == styles[first]; }))
            m_uniform[page] = styles[first];
        else
            std::copy(styles.begin() + std::ptrdiff_t(first), styles.begin() + std::ptrdiff_t(last),
                      page_styles(page));
    }
}

// The first pass only counts line ends, so that the starts are reserved once. In both passes CR LF
// is stepped over as one end.
void ZPStyledLineBuffer::rebuild_lines()
{
    const std::size_t n = m_text.size();
    std::size_t ends = 0;
    for (std::size_t i = 0; i < n; ++i)
    {
        if (m_text[i] == '\r' && i + 1 < n && m_text[i + 1] == '\n')
            ++i;
        ends += m_text[i] == '\n' || m_text[i] == '\r';
    }
    m_line_starts.clear();
    m_line_starts.reserve(ends + 1);
    m_line_starts.push_back(0);
    for (std::size_t i = 0; i < n; ++i)
    {
        if (m_text[i] == '\r' && i + 1 < n && m_text[i + 1] == '\n')
            ++i;
        // `i` is on the last byte of the line end, so the next line starts at i + 1. "ab\r\ncd\n"
        // gives the starts 0, 4 and 7, the last being the empty line at the end.
        if (m_text[i] == '\n' || m_text[i] == '\r')
            m_line_starts.push_back(i + 1);
    }
}

std::size_t ZPStyledLineBuffer::line_start(std::int32_t line) const
{
    if (line <= 0)
        return 0;
    // Giving the length past the last line lets line_end work for the last line too.
    return std::size_t(line) < m_line_starts.size() ? m_line_starts[std::size_t(line)]
                                                     : m_text.size();
}

std::int32_t ZPStyledLineBuffer::line_of_position(std::size_t position) const
{
    // The first start is 0, so the result is never negative.
    return std::int32_t(std::upper_bound(m_line_starts.begin(), m_line_starts.end(), position) -
                        m_line_starts.begin()) -
           1;
}

std::uint32_t ZPStyledLineBuffer::markers(std::int32_t line) const
{
    return line >= 0 && line < line_count() ? m_markers[std::size_t(line)] : 0;
}

// Setting a marker that is already set gives a new handle but changes no bits; a refused call uses
// up no handle.
std::int32_t ZPStyledLineBuffer::add_marker(std::int32_t line, int number)
{
    if (line < 0 || line >= line_count() || number < 0 || number > 31)
        return -1;
    m_markers[std::size_t(line)] |= 1u << number;
    return m_next_handle++;
}

void ZPStyledLineBuffer::remove_marker(std::int32_t line, int number)
{
    if (line >= 0 && line < line_count() && number >= 0 && number <= 31)
        m_markers[std::size_t(line)] &= ~(1u << number);
}

void ZPStyledLineBuffer::set_style_bits(std::size_t start, std::size_t end, std::uint16_t value,
                                        std::uint16_t mask)
{
    end = std::min(end, m_text.size());
    // With mask 0xFF00 and value 0x0200, an old style 0x0305 becomes 0x0205.
    auto changed = [&](std::uint16_t old) { return std::uint16_t((old & ~mask) | (value & mask)); };
    while (start < end)
    {
        const std::size_t page = start / style_page;
        const std::size_t first = page * style_page;
        const std::size_t last = std::min(m_text.size(), first + style_page);
        const std::size_t stop = std::min(end, last);
        // A page covered completely, a short last one included, changes its single value and needs
        // no array. A page covered in part gets an array and keeps it.
        if (!m_pages[page] && start == first && stop == last)
            m_uniform[page] = changed(m_uniform[page]); // the whole page alike
        else
        {
            std::uint16_t* styles = page_styles(page);
            for (std::size_t i = start; i < stop; ++i)
                styles[i - first] = changed(styles[i - first]);
        }
        start = stop;
    }
}

bool ZPStyledLineBuffer::colourise(const ZubDescStr& lexer_name, const KeywordLists& keywords)
{
    const ZPTextLexerFunction lexer = fnFindTextLexer(XMLite::utf8_string(lexer_name));
    if (!lexer)
        return false;
    // Bytes the lexer leaves unwritten end with syntax style 0.
    std::vector<std::uint8_t> syntax(m_text.size(), 0);
    lexer(m_text, keywords, syntax.data());
    for (std::size_t page = 0; page < m_pages.size(); ++page)
    {
        const std::size_t first = page * style_page;
        const std::size_t last = std::min(m_text.size(), first + style_page);
        const auto begin = syntax.begin() + std::ptrdiff_t(first);
        const auto finish = syntax.begin() + std::ptrdiff_t(last);
        // A page never lies past the text, so it has at least one byte and `*begin` is valid. Only
        // the syntax bits are replaced; the fields above them survive in both branches.
        if (!m_pages[page] && std::all_of(begin, finish, [&](std::uint8_t v) { return v == *begin; }))
        {
            m_uniform[page] = std::uint16_t((m_uniform[page] & ~syntax_mask) | *begin);
            continue;
        }
        std::uint16_t* styles = page_styles(page);
        for (std::size_t i = first; i < last; ++i)
            styles[i - first] = std::uint16_t((styles[i - first] & ~syntax_mask) | syntax[i]);
    }
    return true;
}
