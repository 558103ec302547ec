// The side-by-side layout of a text comparison report: the rows of the compared texts with
// gaps where a side has no line, the differences transferred onto one printer per side, and
// the rows of interest, shown and in conflict marked on the printers' lines (markers 8, 9,
// 10); long blocks keep only their head and tail.
//
// Sides: three-way (diff3, merge3) 0 ancestor, 1 left, 2 right on printers 0, 1, 2, couples
// 0 (sides 0, 1) and 1 (sides 0, 2); two-way: side 0 the left text on printer 1, side 2 the
// right text on printer 2, side 1 absent, the one couple marked as couple 1.
// Units: rows and lines 0-based; columns in bytes of the UTF-8 side texts; ranges half-open.
// Main thread, like the document; nothing here owns the engine or the printers.
#pragma once

#include "Zub/zublib/core/CombStorage.h"
#include "Zub/zublib/diff/ZubLCSDiff.h"
#include "Zub/zublib/diff/ZubTextDiffMerge.h"
#include "pallwick/vindle/src/config/SZPVindleFolderOptions.h"

#include <cstdint>

class IZPTextDiffViewer;
class ZPTextDiffPrinter;

// The settings the layout reads: the document's "reports" options, its
// `treat_changed_as_inserted_deleted` display flag and its comparison's `security_space`.
struct STextAlignmentSettings
{
    SZPVindleTextFilesReportsOptions reports;
    bool treat_changed_as_inserted_deleted = false;
    std::int32_t security_space = 0;
};

struct STextAlignment
{
    const ZubTextDiffMerge::SLCSMergeContext* context = nullptr;
    const ZubTextDiffMerge::SMultiLevelLCSMergeContext* detail = nullptr;
    bool three_way = false;
    // Per engine couple of the report: the line changes in ascending order, each with
    // inline details replaced by its finer changes and its paired lines that inline changes
    // touch, cut at the sides' shown lines.
    CombStorage<ZubLCSDiff::SChange> expanded[3];
    // Per side: the rows where the side has no line ({start row, count}), ascending.
    CombStorage<ZubLCSDiff::SOutput> gaps[3];
    // Per side: the lines it shows (`fnShownLineCount`).
    std::int32_t line_counts[3] = {0, 0, 0};

    bool has_side(int side) const { return three_way || side != 1; }
    // The printer showing a side (two-way side 0 is the left text's printer 1).
    int printer_of_side(int side) const { return three_way || side != 0 ? side : 1; }
    // The engine couples of the report: three-way 0 and 1, two-way the left/right couple 2.
    int engine_couple(int report_couple) const { return three_way ? report_couple : 2; }
    // The couple's change list: its expanded list when not empty, else the engine's (an
    // empty list for a couple the engine did not compute).
    const CombStorage<ZubLCSDiff::SChange>& changes(int engine_couple) const;
};

// Walks the rows of an alignment. Copyable; refers to the alignment.
struct STextAlignmentRowIterator
{
    const STextAlignment* alignment = nullptr;
    std::int32_t row = 0;
    std::int32_t gap_rows_passed[3] = {0, 0, 0};
    std::uint32_t next_gap[3] = {0, 0, 0};

    explicit STextAlignmentRowIterator(const STextAlignment& a) : alignment(&a) {}
    // The side has no line at the current row.
    bool has_gap(int side) const;
    // The side shows a line at the current row: no gap, and not past its shown lines (the
    // empty token after a final line end, which a change may still align, is none).
    bool shows_line(int side) const;
    // The side's line at the current row (meaningful without gap).
    std::int32_t line_of(int side) const { return row - gap_rows_passed[side]; }
    void advance();
    // Every side is past its shown lines.
    bool at_end() const;
};

// Keeps the inputs and builds the line counts, the expanded lists and the gaps. Throws
// ZubError 1024 when memory runs out.
void build_alignment(STextAlignment& alignment,
                     const ZubTextDiffMerge::SLCSMergeContext& context,
                     const ZubTextDiffMerge::SMultiLevelLCSMergeContext* detail, bool three_way);

// Per side: the printer's markers of the side's line at the iterator's row, 0 when the
// side has a gap there, 65535 for the absent side.
void get_row_markers(const STextAlignmentRowIterator& iterator,
                     ZPTextDiffPrinter* const printers[3], std::uint16_t markers[3]);

// The line changes of a couple onto two views (merged: the second view's lines follow both
// sides' lines, the report passes false).
void fnShowLineChanges(bool treat_changed_as_inserted_deleted,
                       const CombStorage<ZubLCSDiff::SChange>& changes, IZPTextDiffViewer& first,
                       IZPTextDiffViewer& second, bool merged, int couple);
// The inline changes of a couple's line changes onto two printers: each record's raw
// offsets (bytes from the start of the record's first line) are cut into per-line columns
// with the printers' texts.
void fnShowInlineChanges(bool treat_changed_as_inserted_deleted,
                         const ZubTextDiffMerge::InlineList& records, ZPTextDiffPrinter& first,
                         ZPTextDiffPrinter& second, int couple);

// The differences onto the printers, then the rows of interest, shown and in conflict.
// The chunk builder's or chooser's failure ends it with its code.
int mark_report_rows(const STextAlignmentSettings& settings, ZPTextDiffPrinter* const printers[3],
                     const STextAlignment& alignment);
// Shows whole runs of equal rows or, for runs of interest longer than their maximum, their
// head and tail. Always 0.
int limit_report_blocks(ZPTextDiffPrinter* const printers[3],
                        const SZPVindleTextFilesReportsOptions& reports,
                        const STextAlignment& alignment);
