// ZPStyledLineBuffer: the off-screen styled text store of report printers. UTF-8 text cut
// into lines (LF, CR and CR LF end a line; the line end belongs to its line; a text ending
// with a line end has a last, empty line), a marker set of 32 bits per line, and a 16-bit
// style value per byte: the lexer's syntax style in the low `syntax_bits` bits, the caller's
// fields above them. Lexers come from a small registry keyed by the lexer names of the
// syntax-colouring file (ZPTextLexers.h).
//
// Units: positions and columns are bytes of the UTF-8 text, lines are 0-based; ranges are
// half-open. Single thread; no lock.
#pragma once

#include "Zub/zublib/core/ZubDescStr.h"
#include "pallwick/vindle/src/textdocument/ZPTextLexers.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ZPStyledLineBuffer
{
public:
    static constexpr int syntax_bits = 8;
    static constexpr std::uint16_t syntax_mask = (1u << syntax_bits) - 1;
    using KeywordLists = ZPTextLexerKeywords;

    // Inserts UTF-8 bytes at `position` (clamped to the length); new bytes get style 0 and
    // new lines no markers.
    void insert_text(std::size_t position, const char* bytes, std::size_t length);
    // The same; into an empty buffer the string itself becomes the text (no copy).
    void insert_text(std::size_t position, std::string&& bytes);
    const std::string& text() const { return m_text; }
    std::size_t length() const { return m_text.size(); }

    std::int32_t line_count() const { return std::int32_t(m_line_starts.size()); }
    // The line's first byte; the length for a line past the last.
    std::size_t line_start(std::int32_t line) const;
    // The line holding byte `position` (the last line for a position at or past the end).
    std::int32_t line_of_position(std::size_t position) const;
    // The byte after the line's line end (the next line's start, or the length).
    std::size_t line_end(std::int32_t line) const { return line_start(line + 1); }

    // Lines outside [0, line_count) have no markers and ignore changes.
    std::uint32_t markers(std::int32_t line) const;
    // Adds marker `number` (0 to 31); returns a new handle, -1 for a line outside the text.
    std::int32_t add_marker(std::int32_t line, int number);
    void remove_marker(std::int32_t line, int number);

    std::uint16_t style_at(std::size_t position) const
    {
        if (position >= m_text.size())
            return 0;
        const std::size_t page = position / style_page;
        const std::uint16_t* bytes = m_pages[page].get();
        return bytes ? bytes[position % style_page] : m_uniform[page];
    }
    // Bits of `mask` of the bytes [start, end) take those of `value`; other bits stay.
    void set_style_bits(std::size_t start, std::size_t end, std::uint16_t value,
                        std::uint16_t mask);

    // Runs the lexer registered under `lexer_name` (UTF-8) over the whole text with the
    // keyword lists: the syntax bits of every byte change, the fields above stay. An unknown
    // name colours nothing (false).
    bool colourise(const ZubDescStr& lexer_name, const KeywordLists& keywords);

private:
    // Styles are kept by pages of this many bytes; a page whose bytes share one value keeps
    // that value alone (a long text of a report is mostly unchanged and uncoloured).
    static constexpr std::size_t style_page = 4096;

    std::string m_text;
    std::vector<std::size_t> m_line_starts{0};
    std::vector<std::uint32_t> m_markers{0};
    // Per page: its bytes' styles, or none and the one value in `m_uniform`.
    std::vector<std::unique_ptr<std::uint16_t[]>> m_pages;
    std::vector<std::uint16_t> m_uniform;
    std::int32_t m_next_handle = 0;

    void rebuild_lines();
    // The styles of page `page`, made from its uniform value when it has none.
    std::uint16_t* page_styles(std::size_t page);
    // Every byte's style, page by page, and back.
    std::vector<std::uint16_t> flat_styles() const;
    void set_flat_styles(const std::vector<std::uint16_t>& styles);
};
