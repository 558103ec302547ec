// ZubUnixDiff: patches of pairs of files in the normal, context and unified formats: the
// records that the writer fills and the parser and applier read, the building of patch
// items from a line comparison, and the writer.
#pragma once

#include "Zub/zublib/core/CZUBList.h"
#include "Zub/zublib/core/CombStorage.h"
#include "Zub/zublib/core/ZubDate.h"
#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/diff/STextDiffSideOptions.h"
#include "Zub/zublib/diff/ZubLCSDiff.h"
#include "Zub/zublib/diff/ZubLCSTextInput.h"

#include <cstdint>

class ZubTextArray;

// Units: line indexes and counts are 0-based line numbers of the files (the final empty
// token of a text that ends with a line end is not a line); written ranges are 1-based as
// the formats want them. Stored lines keep their own line end and encoding tag.
//
// Stateless: the operations work on caller-owned records, one call per set of records at a
// time, on any thread.
class ZubUnixDiff
{
public:
    enum EPatchFormat : int32_t
    {
        format_normal = 0,
        format_context = 1,
        format_unified = 2
    };

    // The format and the number of context lines (ignored by the normal format).
    struct SWriterOptions
    {
        int32_t format = format_unified;
        int32_t context_lines = 3;
    };

    // One change (a block of consecutive changed lines) with the unchanged lines around it.
    struct SPatchItem
    {
        struct SSide
        {
            int32_t start = 0; // first changed line; with count 0 the lines before the change
            int32_t count = 0; // changed lines on this side
            CZUBList<ZubDescStr> leading_context;
            CZUBList<ZubDescStr> lines;
            CZUBList<ZubDescStr> trailing_context;
            // The last line of the list has no line end in the file.
            bool leading_context_no_newline = false;
            bool lines_no_newline = false;
            bool trailing_context_no_newline = false;
        };

        SSide sides[2]; // 0 the old (left) file, 1 the new (right) one
        // The next item belongs to the same run (the same "@@" or "***************" block).
        bool continues_in_run = false;

        // Takes both sides (lists transferred) and the run flag; `from` is left with starts
        // and counts 0, empty lists and false flags.
        void move(SPatchItem& from);
    };

    // The patch of one pair of files.
    struct SPatch
    {
        // Of every structural line written; 65568 (raw bytes) writes structural texts and
        // names as their UTF-8 bytes, for lines kept in their files' own bytes.
        int32_t encoding = 65001;
        ZubDescStr left_name;
        ZubDescStr right_name;
        ZubDate left_date; // unset: no date written
        ZubDate right_date;
        CombStorage<SPatchItem> items; // in increasing line order

        // Deep copy of the header and every item (this patch's items replaced); false when
        // memory runs out.
        bool copy(const SPatch& other);
        // The header into `destination`, then deep copies of the listed items (ascending
        // indices) appended; an item followed by a gap in the list ends its run. False when
        // memory runs out.
        bool copy_selected_items(SPatch& destination, const CombStorage<unsigned long>& indices) const;
        // Takes the header and items; `from` is left as a new record.
        void move(SPatch& from);
        // Same items (starts, counts, lines; context lines under `options` and the side
        // options, changed lines exactly) and, unless `ignore_names_and_dates`, the same
        // names and dates within one millisecond (two unset dates are equal, an unset one
        // and a set one are not).
        static bool equals(const SPatch& a, const SPatch& b, bool ignore_names_and_dates,
                           const ZubLCSTextInput::SOptions& options,
                           const STextDiffSideOptions& side1, const STextDiffSideOptions& side2);
    };

    // Empties `items` and fills it from the change list between the two texts (lines with
    // their line ends): ignored changes only near kept ones, changes grouped into runs,
    // context split between neighbours. With `swap_sides` the first text is side 1.
    // Returns 0, or 1024 (with "while preparing patch" when the selection cannot be
    // allocated; the item list then stays as it was).
    static int prepare_patch(const ZubTextArray& old_text, const ZubTextArray& new_text,
                             const CombStorage<ZubLCSDiff::SChange>& changes,
                             const SWriterOptions& options, bool swap_sides,
                             CombStorage<SPatchItem>& items);

    // Appends the two header lines and all runs to `output` (pieces written one after the
    // other), framed as GNU diff frames them: every structural line ends with LF, unified
    // ranges leave out a count of 1, dates read "%Y-%m-%d %H:%M:%S.nnnnnnnnn +hhmm" in the
    // local zone. Returns 0, or 1002 for an unknown format.
    static int write_patch(const SWriterOptions& options, const SPatch& patch,
                           CZUBList<ZubDescStr>& output);
    // Appends items [first, end) as one run (one command per item in the normal format),
    // without header lines. Returns 0, or 1002 for an unknown format.
    static int write_patch_items(const SWriterOptions& options, const SPatch& patch,
                                 uint32_t first, uint32_t end, CZUBList<ZubDescStr>& output);

    // ---- Reading patches (ZubUnixDiffParse.cpp) ----------------------------------------
    // Line numbers in messages are 1-based; ranges are read as written (1-based).

    // A range as written: the first number and, after a comma, the last one (which keeps
    // the caller's value without a comma).
    struct SRange
    {
        int32_t first = 0;
        int32_t last = -1;
    };

    // Appends every patch of `text` (normal, context and unified patches in any mixture,
    // with unrelated lines around them) to `patches`; patches already there stay.
    // `information` (optional) receives the format of the last patch found (4 when none)
    // and the largest context length of any item in the list. Returns 0; the text's
    // loading code when 1000 or more (nothing appended); 1090 with a "Patch parsing error"
    // message as the thread's description (the list keeps what was read); 1024 when memory
    // runs out. File names are stored as read: callers that map them to files confine them.
    static int parse_patch(const ZubDescStr& text, CZUBList<SPatch>& patches,
                           int32_t* information = nullptr);
    // "---"/"***"/"+++" header line with marker `marker` ('-', '*' or '+'): the name up to
    // the first TAB (else blank), then a date when one parses (else unset).
    static bool parse_file_header_line(const ZubDescStr& line, char marker, ZubDescStr& name,
                                       ZubDate& date);
    // Digits, optionally a comma and digits, from the start of `text`; `characters_read` in
    // characters. False without digits before a comma or at the end, at a second comma,
    // and for a number above 2147483647.
    static bool parse_range(const ZubDescStr& text, uint32_t& characters_read, bool& comma_seen,
                            SRange& range);
    // "@@ -a,b +c,d @@..." into the two ranges (first = 1-based start, last = count; a single
    // number is a count of 1).
    static bool parse_unified_run_header(const ZubDescStr& line, SRange& left, SRange& right);
    // A normal command "range letter range" ('a', 'c' or 'd'), nothing after it.
    static bool parse_normal_command(const ZubDescStr& line, SRange& left, SRange& right,
                                     char& letter);

    // ---- Applying patches (ZubUnixDiffApply.cpp) --------------------------------------

    // Describes `text` patched by `items` as `output` pieces (side 0: lines of the text,
    // side 1: lines of `inserted`; 0-based line starts and counts, the text's final empty
    // token included), each item searched within `window` lines of its place (the previous
    // item's offset carried) and with up to `fuzz` outer context lines unmatched.
    // `line_end_kind` 1 to 4 gives inserted lines that end with CR or LF that line end
    // (0 and 100 keep them). `reversed` finds side 1 and puts side 0 in its place;
    // `try_both_directions` switches direction while nothing was applied. Without
    // `options` every switch is on but `blank_lines_as_empty_lines`. Items not placed go to
    // `rejected` (indices); without it the first one stops the application with 1079.
    // `offsets` receives one offset per item. An item with a negative start or count, or a
    // count other than its number of lines, is never placed. Returns 0 (also with rejected
    // items), 1079 (the pieces built so far stay), 1024 when memory runs out.
    static int apply_patch(const ZubTextArray& text, const CombStorage<SPatchItem>& items,
                           CombStorage<ZubLCSDiff::SOutput>& output,
                           CombStorage<ZubDescStr>& inserted, int32_t line_end_kind,
                           bool reversed, bool try_both_directions, int32_t window, int32_t fuzz,
                           CombStorage<unsigned long>* rejected = nullptr,
                           const ZubLCSTextInput::SOptions* options = nullptr,
                           const STextDiffSideOptions* text_side_options = nullptr,
                           const STextDiffSideOptions* patch_side_options = nullptr,
                           CombStorage<int>* offsets = nullptr);
    // True when `side`'s lines are found in `text` at or after line `first_free_line`
    // (0-based), with `offset` from the side's start to that place.
    static bool locate_item(const ZubTextArray& text, const SPatchItem::SSide& side,
                            int32_t window, int32_t fuzz, int32_t base_offset,
                            int32_t first_free_line, int32_t& offset,
                            const ZubLCSTextInput::SOptions* options = nullptr,
                            const STextDiffSideOptions* text_side_options = nullptr,
                            const STextDiffSideOptions* patch_side_options = nullptr);

    // "unix-diff-normal", "unix-diff-context", "unix-diff-unified"; empty for other numbers.
    static ZubDescStr get_format_script_name(int32_t format);
    static bool find_format_by_script_name(const ZubDescStr& name, int32_t& format);
    // The translated display name; an empty UTF-8 text for other numbers.
    static ZubDescStr get_format_display_name(int32_t format);
};
