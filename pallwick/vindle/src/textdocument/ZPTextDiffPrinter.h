// ZPTextDiffPrinter: the off-screen side of a text comparison report. Holds one side's text
// in a styled line buffer, receives the differences through the notifications a text viewer
// receives (IZPTextDiffViewer), colours the text with the lexer of the document's language
// and answers the report's questions about line markers and style runs.
//
// Line markers: 0 to 3 couple 0 inserted, deleted, changed, ignored; 4 to 7 the same for
// couple 1; 8, 9, 10 the row kinds 0 (of interest), 1 (shown), 2 (in conflict).
// Style value of a byte: syntax style in the low 8 bits, above them a 6-bit difference field
// (bits 0 to 2 couple 0's operation, bits 3 to 5 couple 1's).
// Operations (ELineOperation): 0 inserted, 1 deleted, 2 none, 3 changed, 4 unchanged,
// 5 ignored, 7 an unrecognised marker combination.
//
// Units: lines 0-based; columns and positions in bytes of the UTF-8 text; ranges half-open.
// A printer lives for one report; single thread.
#pragma once

#include "Zub/zublib/core/CZUBList.h"
#include "Zub/zublib/core/ZubDescStr.h"
#include "pallwick/vindle/src/textdocument/ZPStyledLineBuffer.h"

#include <cstdint>
#include <utility>

enum ELineOperation : int
{
    line_op_inserted = 0,
    line_op_deleted = 1,
    line_op_none = 2,
    line_op_changed = 3,
    line_op_unchanged = 4,
    line_op_ignored = 5,
    line_op_unknown = 7
};

// What the report and the text viewers receive of a comparison.
class IZPTextDiffViewer
{
public:
    virtual ~IZPTextDiffViewer() = default;
    // Marks lines [first, first + count) with `operation` (or `second_operation`, as the
    // viewer chooses) for `couple` (0 or 1). Returns first + count.
    virtual std::int32_t show_modification(std::int32_t first, std::int32_t count,
                                           int operation, int couple, int second_operation) = 0;
    // Marks the columns [start, end) of `line` with `operation` for `couple`.
    virtual void show_inline_modification(std::int32_t line, std::int32_t start,
                                          std::int32_t end, int operation, int couple) = 0;
};

class ZPTextDiffPrinter : public IZPTextDiffViewer
{
public:
    static constexpr std::uint32_t marker_of_interest = 8;
    static constexpr std::uint32_t marker_shown = 9;
    static constexpr std::uint32_t marker_conflict = 10;
    // The difference field of a fresh text: unchanged for both couples (4 + 4 x 8).
    static constexpr std::uint16_t unchanged_field = 36;

    // When set, `show_modification` marks lines with its second operation. False at first.
    bool use_alternate_operation = false;

    // Inserts the text (converted to UTF-8) at position 0; every byte's difference field
    // becomes `unchanged_field`, its syntax bits stay.
    void set_text(const ZubDescStr& text);
    // Ten empty lists, then each entry's keywords (split at white space) in its slot (0 to 9;
    // other slots are ignored).
    void set_keyword_lists(const CZUBList<std::pair<std::int32_t, ZubDescStr>>& lists);
    // With the flag: runs the lexer registered under `language` (a lexer name) over the
    // whole text; an unknown lexer colours nothing. Without: nothing.
    void colourise(bool flag, const ZubDescStr& language);

    std::int32_t show_modification(std::int32_t first, std::int32_t count, int operation,
                                   int couple, int second_operation) override;
    void show_inline_modification(std::int32_t line, std::int32_t start, std::int32_t end,
                                  int operation, int couple) override;
    // Adds marker 8, 9 or 10 for kinds 0, 1, 2 (another kind: the kind itself) to lines
    // [first, end). The last handle, the marker number when no line was marked.
    std::int32_t mark_lines(std::int32_t first, std::int32_t end, int kind);

    // The line's marker set, low 11 bits (0 for a line outside the text).
    std::uint32_t get_line_markers(std::int32_t line) const;
    std::size_t get_line_start(std::int32_t line) const { return m_buffer.line_start(line); }
    // The line's length in bytes, its line end included.
    std::size_t get_line_length(std::int32_t line) const
    {
        return m_buffer.line_end(line) - m_buffer.line_start(line);
    }
    std::int32_t get_line_count() const { return m_buffer.line_count(); }
    // From column `start` of `line`, the run of characters with one style value, stopping
    // before column `end`: `next` receives the column after the run, the others the decoded
    // value. Always true.
    bool next_style_run(std::int32_t line, std::int32_t start, std::int32_t end,
                        std::int32_t& next, int& syntax_style, int& operation0,
                        int& operation1) const;

    const ZPStyledLineBuffer& buffer() const { return m_buffer; }

private:
    ZPStyledLineBuffer m_buffer;
    ZPStyledLineBuffer::KeywordLists m_keywords;
};

// ---- Rules on marker sets and style values ---------------------------------------------

// The operation of one couple's four marker bits: deleted (bit 1), inserted (bit 0), changed
// (bit 2), ignored (bit 3), 7 for any other bit, unchanged for none.
int fnOperationOfMarkerNibble(std::uint32_t nibble);
// Couple 0 from the low nibble, couple 1 from the high nibble of a marker byte.
std::pair<int, int> fnOperationsOfMarkerByte(std::uint32_t byte);
// Changed if either is changed, else deleted, else inserted; ignored when both are;
// unchanged when both are; else 7.
int fnCombineOperations(int first, int second);
// Unchanged when the low byte of the set is 0, else the combination of its two nibbles.
int fnOperationOfLine(std::uint32_t markers);
// Over the present lines (65535 = no line): 4 when some nibble shows deleted or inserted and
// some shows changed, 1 for the first only, 3 for the second only, else 0 when some line has
// no couple marker, else 5.
int fnSummarizeLines(const std::uint16_t markers[3]);
// 0, 1, 3, 4 stay; anything else 7.
int fnOperationOfField(std::uint32_t field);
// The syntax style and the two couples' operations of a style value.
void fnDecodeStyleValue(std::uint16_t value, int& syntax_style, int& operation0,
                        int& operation1);
