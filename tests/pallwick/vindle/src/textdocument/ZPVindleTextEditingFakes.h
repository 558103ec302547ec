// Fakes of the text document's window side: an editor with a Scintilla-like undo buffer
// (steps, groups, a save point, start-of-action notices), a coordinator that mirrors the
// editor's steps into the document's history as the text coordinator does, and a status bar.
#pragma once

#include "pallwick/vindle/src/document/IZPStatusBarFields.h"
#include "pallwick/vindle/src/document/ZPDiffCoordinator.h"
#include "pallwick/vindle/src/textdocument/IZPTextViewer.h"
#include "pallwick/vindle/src/textdocument/ZPVDTDScintillaAction.h"
#include "pallwick/vindle/src/textdocument/ZPVindleTextDocument.h"

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace text_editing_test
{
// Text and positions are plain bytes, and ranges are not checked. Steps below `current` are done
// and those from `current` on can be redone, so `current` never exceeds steps.size(). Tests may
// set `text` directly, but only before any edit: the stored offsets would no longer fit a text
// changed behind their back.
class FakeEditor : public IZPTextViewer
{
public:
    struct SEdit
    {
        // Offset at the moment of this edit, after the earlier edits of the same step. It is
        // therefore only valid when the edits are replayed in order or reverted in reverse.
        std::uint64_t at;
        std::string removed;
        std::string inserted;
    };

    std::int32_t role = 0;
    std::string text;
    std::uint64_t caret = 0;
    std::vector<std::vector<SEdit>> steps;
    std::size_t current = 0;            // steps done
    std::ptrdiff_t save_point = 0;      // -1: lost
    int group_depth = 0;
    // True once the open group has its step. Later edits then join that step, and a group without
    // edits leaves no step behind.
    bool group_has_edits = false;
    int frozen = 0;
    bool in_bulk_edit = false;
    // Called at the start of each undoable step (Scintilla's start-of-action notice).
    std::function<void()> on_start_action;

    // A lost save point of -1 matches no position, since `current` is never negative.
    bool at_save_point() const { return save_point == std::ptrdiff_t(current); }

    std::int32_t get_role() const override { return role; }
    std::int32_t get_lines_count() const override
    {
        // A final line feed opens one more, empty line: "a\nb\n" has 3 lines, and an empty text
        // has 1.
        return std::int32_t(std::count(text.begin(), text.end(), '\n')) + 1;
    }
    std::int32_t get_current_line() const override
    {
        return std::int32_t(std::count(text.begin(), text.begin() + std::ptrdiff_t(caret), '\n'));
    }
    std::int32_t get_caret_column() const override
    {
        // The search starts one byte before the caret, so a line feed right at the caret is not
        // taken for the start of its line. Caret 0 is handled apart because 0 - 1 would wrap and
        // search the whole text.
        const std::size_t line_start = caret == 0 ? 0 : text.rfind('\n', caret - 1);
        const std::size_t from = line_start == std::string::npos || caret == 0 ? 0 : line_start + 1;
        int column = 0;
        // A tab moves to the next multiple of 8: from column 3 to 8, from column 8 to 16. Every
        // other byte counts as one column, so a two-byte UTF-8 character counts as two.
        for (std::size_t i = from; i < caret; ++i)
            column = text[i] == '\t' ? (column / 8 + 1) * 8 : column + 1;
        return column;
    }
    ZubDescStr get_lines_text(std::int32_t first, std::int32_t count, bool, bool) const override
    {
        // Finds the start of line `first`, counted from 0, or npos when the text has fewer lines.
        // In "a\nb\nc", first 1 and count 1 give begin 2 and end 4, so the result is "b\n", line
        // feed included.
        std::size_t begin = 0;
        for (std::int32_t l = 0; l < first && begin != std::string::npos; ++l)
            begin = text.find('\n', begin) == std::string::npos ? std::string::npos
                                                                : text.find('\n', begin) + 1;
        std::size_t end = begin;
        // Stops at the end of the text when fewer than `count` lines are left, so asking for too
        // many returns the rest.
        for (std::int32_t l = 0; l < count && end != std::string::npos && end < text.size(); ++l)
        {
            const std::size_t lf = text.find('\n', end);
            end = lf == std::string::npos ? text.size() : lf + 1;
        }
        const std::string part = begin == std::string::npos ? "" : text.substr(begin, end - begin);
        return ZubDescStr(part.data(), part.size(), ZubEnc::utf8);
    }
    std::uint64_t get_text_length() const override { return text.size(); }
    std::uint64_t replace_range(std::uint64_t start, std::uint64_t end,
                                const ZubDescStr& replacement) override
    {
        // The length is used as a number of bytes, so the replacement has to come in UTF-8.
        const std::string inserted(reinterpret_cast<const char*>(replacement.get_data()),
                                   std::size_t(replacement.get_length()));
        // Built before the text changes, because the removed part can no longer be read
        // afterwards.
        SEdit edit{start, text.substr(std::size_t(start), std::size_t(end - start)), inserted};
        text.replace(std::size_t(start), std::size_t(end - start), inserted);
        // Outside a group each edit makes its own step; inside one, only the first edit does.
        if (group_depth == 0 || !group_has_edits)
        {
            // A new step drops the undone ones, so redo is no longer possible after an edit.
            steps.resize(current);
            // The saved state was among the dropped steps and cannot be reached again. Must be
            // tested before `current` grows: with a save point at 2 and an edit at position 1,
            // `current` becomes 2 and the changed text would pass for the saved one.
            if (save_point > std::ptrdiff_t(current))
                save_point = -1;
            steps.emplace_back();
            ++current;
            group_has_edits = group_depth > 0;
            // The callback sees the new text and the raised `current`, but the step is still
            // empty. It must not undo, redo or edit, because the edit is stored right after it in
            // the step before `current`.
            if (on_start_action)
                on_start_action();
        }
        steps[current - 1].push_back(edit);
        caret = start + inserted.size();
        return caret;
    }
    void undo() override
    {
        if (current == 0)
            return;
        // Only the position moves back; the step stays in the list for redo.
        const std::vector<SEdit>& step = steps[--current];
        // Latest edit first, because its offset counts on the earlier ones. If "ab" got "x" at 0
        // and then "y" at 3, "xaby" must lose "y" first; without "x" the offset 3 would point
        // behind "y".
        for (auto it = step.rbegin(); it != step.rend(); ++it)
            text.replace(std::size_t(it->at), it->inserted.size(), it->removed);
    }
    void redo() override
    {
        if (current == steps.size())
            return;
        // Replayed in the order they were made, so each offset meets the text it was recorded for.
        for (const SEdit& edit : steps[current++])
            text.replace(std::size_t(edit.at), edit.removed.size(), edit.inserted);
    }
    void begin_undo_group() override
    {
        // Only the outermost group resets the flag, so edits of a nested group go into the step of
        // the outer one.
        if (group_depth++ == 0)
            group_has_edits = false;
    }
    void end_undo_group() override
    {
        // The depth is checked first because enter_bulk_edit may have set it to 0 while a group
        // was open; the late end of that group must not make it negative.
        if (group_depth > 0 && --group_depth == 0)
            group_has_edits = false;
    }
    void set_save_point() override { save_point = std::ptrdiff_t(current); }
    // Kept as a count rather than a flag, so a test can see a freeze without its thaw as a value
    // other than 0.
    void freeze() override { ++frozen; }
    void thaw() override { --frozen; }
    // Setting undo collection ends an open group, as in Scintilla.
    SEditState enter_bulk_edit(bool) override
    {
        in_bulk_edit = true;
        group_depth = 0;
        group_has_edits = false;
        return SEditState();
    }
    // The state is ignored: a group that the bulk edit ended is not opened again, and the edits
    // that follow make separate steps.
    void restore_edit_state(const SEditState&) override { in_bulk_edit = false; }
};

// A text coordinator of no window: nothing to load, restore or ask; its edit batches
// restart the document's transaction, as the text coordinator's do without batching.
class BaseTextCoordinator : public ZPDiffCoordinator, public IZPTextDocumentCoordinator
{
public:
    // Not owned. Has to be set before an edit batch or a mirrored step, since both use it without
    // a check.
    ZPVindleTextDocument* document = nullptr;

    void before_load(ZPVDDocument&) override {}
    void after_load() override {}
    ZubSmartPtr<ZPVisualState> save_visual_state() override { return {}; }
    ZPMainFrame* ui_get_frame() const override { return nullptr; }
    void set_options_from_app(const SZPVindleAllDocumentsOptions*) override {}
    void restore_visual_state(const ZPVisualState*) override {}
    void document_notification(std::int32_t, bool) override {}
    bool ask_reset_resolved_conflicts(int, NQUserInterface*) override { return true; }
    void reset_role_view_state() override {}
    void enter_edit_batch(bool) override { document->get_command_processor()->RestartTransaction(); }
    void exit_edit_batch(bool) override { document->get_command_processor()->RestartTransaction(); }
    // What the text coordinator does for an undoable step the user starts in an editor.
    void mirror_editor_step()
    {
        // Restarted before the submit, so the action comes after the restart and not before it.
        document->get_command_processor()->RestartTransaction();
        document->get_command_processor()->Submit(new ZPVDTDScintillaAction(document));
    }
};

// Mirrors each editor step into the document's history as one ZPVDTDScintillaAction.
class FakeTextCoordinator : public BaseTextCoordinator
{
public:
    // The editors are not owned and are looked up by role; they must outlive their use through
    // this map.
    std::map<std::int32_t, FakeEditor*> viewers;
    // Not set by show(): a test that needs a current view assigns it itself.
    FakeEditor* current_view = nullptr;
    // Set by the test and independent of `states`; the answer about resolved conflicts comes from
    // this number alone.
    std::int32_t conflicts = 0;
    std::int32_t last_side_role = 77; // unset
    ZPTextConflictStates states;

    void attach(ZPVindleTextDocument& doc)
    {
        // Set before registering, so the document is already known here if registration calls
        // back.
        document = &doc;
        doc.register_coordinator(this);
    }
    // Registers with the document and shows `editor` (its role's view).
    void attach(ZPVindleTextDocument& doc, FakeEditor& editor)
    {
        attach(doc);
        show(editor);
    }
    void show(FakeEditor& editor)
    {
        // The role is read once, at this moment. Changing it later leaves the editor under its old
        // key, and a second editor of the same role takes the place of the first.
        viewers[editor.role] = &editor;
        // The callback keeps a pointer to this coordinator, which must therefore live as long as
        // the editor is edited. It also replaces the editor's previous callback.
        editor.on_start_action = [this] { mirror_editor_step(); };
    }

    bool are_all_conflicts_resolved() const override { return conflicts == 0; }

    IZPTextViewer* get_text_viewer(std::int32_t role) override
    {
        auto found = viewers.find(role);
        return found == viewers.end() ? nullptr : found->second;
    }
    IZPTextViewer* get_current_text_viewer() override { return current_view; }
    std::int32_t count_conflicts() const override { return conflicts; }
    std::int32_t get_last_side_role() const override { return last_side_role; }
    void set_last_side_role(std::int32_t role) override { last_side_role = role; }
    void write_conflict_saved_states(ZPTextConflictStates& into) override
    {
        // Appends in order and leaves whatever `into` already holds.
        for (auto it = states.Begin(); it != states.End(); ++it)
            into.AddTail(*it);
    }
};

// A status bar of text and markup fields.
class FakeStatusBar : public IZPStatusBarFields
{
public:
    struct SField
    {
        std::string text;
        bool markup = false;
    };
    std::vector<SField> fields;
    int splices = 0;
    int layouts = 0;

    explicit FakeStatusBar(int count = 0) : fields(std::size_t(count)) {}
    int get_field_count() const override { return int(fields.size()); }
    void splice_fields(int start, int end, int count) override
    {
        // Replaces the fields from `start` up to but not including `end` with `count` empty ones.
        // With 5 fields, splice_fields(1, 3, 4) removes two and inserts four, giving 7. The range
        // is not checked.
        ++splices;
        fields.erase(fields.begin() + start, fields.begin() + end);
        fields.insert(fields.begin() + start, std::size_t(count), SField());
    }
    void set_field_text(int field, const wxString& text) override
    {
        // The whole field is assigned, so plain text also clears the markup flag of an earlier
        // call. A field number out of range throws from at(), a negative one included, as it
        // converts to a huge index.
        fields.at(std::size_t(field)) = {std::string(text.utf8_str()), false};
    }
    void set_field_markup(int field, const wxString& markup) override
    {
        fields.at(std::size_t(field)) = {std::string(markup.utf8_str()), true};
    }
    void layout() override { ++layouts; }
};
} // namespace text_editing_test
