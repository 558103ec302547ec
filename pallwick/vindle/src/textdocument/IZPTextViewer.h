// IZPTextViewer: what the text document asks of the styled-text view of one role (its
// editor): the view's lines and caret for the status bar, its text, replacements, and the
// editor's own undo buffer, which the document's history mirrors. The text viewer implements
// it; tests use fakes.
//
// Units: positions are byte offsets in the editor's UTF-8 text; lines are 0-based.
// Ownership: borrowed from the coordinator for one call. Threads: main thread only.
#pragma once

#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/core/ZubSmartPtr.h"
#include "Zub/zublib/text/ZubTextEnumerator.h"

#include <cstdint>

class IZPTextViewer
{
public:
    // What the bulk-edit state changes, to put back afterwards.
    struct SEditState
    {
        bool undo_collection = true;
        bool read_only = false;
        std::int32_t modification_mask = 0;
    };

    virtual ~IZPTextViewer() = default;

    // The role the view shows (0 to 3).
    virtual std::int32_t get_role() const = 0;
    // The number of lines of the view (an empty text has one line).
    virtual std::int32_t get_lines_count() const = 0;
    // The caret's line (0-based).
    virtual std::int32_t get_current_line() const = 0;
    // The editor's column of the caret (0-based; tabs count up to the next tab stop).
    virtual std::int32_t get_caret_column() const = 0;

    // The text of `count` lines from `first`, line ends included; without the view's
    // placeholder lines when `skip_placeholders`; with `final_line_end` the editor's line end
    // is appended when the text does not end with one. UTF-8.
    virtual ZubDescStr get_lines_text(std::int32_t first, std::int32_t count,
                                      bool skip_placeholders, bool final_line_end) const = 0;
    // The length of the editor's text in bytes.
    virtual std::uint64_t get_text_length() const = 0;
    // The editor's live text, read block by block as it stands at each read (UTF-8); null
    // when the view offers none (its text is then read through `get_lines_text`).
    virtual ZubSmartPtr<ZubTextEnumerator> get_text_enumerator() { return {}; }
    // Replaces [start, end) (both within the text, start <= end) by `text` (UTF-8) through
    // the editor's target, in one modification; the end position of the inserted text.
    virtual std::uint64_t replace_range(std::uint64_t start, std::uint64_t end,
                                        const ZubDescStr& text) = 0;

    // The editor's undo buffer: its last step taken back or replayed; a group of
    // modifications made between begin and end is one step.
    virtual void undo() = 0;
    virtual void redo() = 0;
    virtual void begin_undo_group() = 0;
    virtual void end_undo_group() = 0;
    // The editor's save point: its current text counts as saved.
    virtual void set_save_point() = 0;

    // Window updates suspended and resumed (nesting).
    virtual void freeze() = 0;
    virtual void thaw() = 0;
    // Bulk-edit state: undo collection as asked, notifications of the start of an action
    // only, writable; the previous state is returned for `restore_edit_state`.
    virtual SEditState enter_bulk_edit(bool undo_collection) = 0;
    virtual void restore_edit_state(const SEditState& state) = 0;
};
