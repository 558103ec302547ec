// The text document and the editor of its editing role: the editor's text and replacements,
// the history mirroring the editor's undo buffer, and the editor's state captured into the
// document before outputs and saves.
#include "Zub/zublib/core/ZubTranslate.h"
#include "Zub/zublib/diff/ZubTextFilter.h"
#include "pallwick/vindle/src/document/ZPDiffCoordinator.h"
#include "pallwick/vindle/src/textdocument/IZPTextViewer.h"
#include "pallwick/vindle/src/textdocument/ZPVDTDScintillaAction.h"
#include "pallwick/vindle/src/textdocument/ZPVindleTextDocument.h"

#include <algorithm>

// Links a text document to the editor showing its editing role and keeps the two in step. The
// viewer is looked up through the document's first coordinator each time it is needed, and most
// operations have a path for its absence. Undo and redo are delegated to the editor's own buffer
// by history commands, so both histories must advance together. Before output, the live text and
// conflict positions are copied into the document's state; filters and scripts travel the other
// way and edit the text in the editor.
wxIMPLEMENT_DYNAMIC_CLASS(ZPVDTDScintillaAction, ZPCommand);

namespace
{
// Callers that return an int take only the code, 1091, from this error.
ZubError unsupported()
{
    return ZubError(1091, zub_translate("The functionality is not supported"));
}
} // namespace

// ---- History -------------------------------------------------------------------------------

void ZPVindleTextDocument::TextCommandProcessor::MarkAsSaved()
{
    // The base history is marked first, then the editor's save point is set, so both regard the
    // same state as unmodified. Without an editor only the history is marked.
    ZPCommandProcessor::MarkAsSaved();
    if (auto* text = dynamic_cast<ZPVindleTextDocument*>(document))
        if (IZPTextViewer* editor = text->get_editing_viewer())
            editor->set_save_point();
}

bool ZPVDTDScintillaAction::Do()
{
    // The first Do comes when the command is submitted, and the editor already contains the edit;
    // a redo at that point would act on some other step. Later calls are real redos: Do, Undo, Do
    // reaches editor->redo() only on the third call.
    if (done == 0)
    {
        done = 1;
        return true;
    }
    if (IZPTextViewer* editor = document ? document->get_editing_viewer() : nullptr)
        editor->redo();
    return true;
}

bool ZPVDTDScintillaAction::Undo()
{
    // Undoes one step of the editor's buffer, so one command must stand for one editor undo step.
    // True is returned even without an editor, which lets the history move on.
    if (IZPTextViewer* editor = document ? document->get_editing_viewer() : nullptr)
        editor->undo();
    return true;
}

// ---- Editor --------------------------------------------------------------------------------

IZPTextDocumentCoordinator* ZPVindleTextDocument::get_text_coordinator() const
{
    if (get_coordinators().is_empty())
        return nullptr;
    // Only the first coordinator is considered. The cast gives null when it does not offer the
    // text interface, so callers must test the result.
    return dynamic_cast<IZPTextDocumentCoordinator*>(*get_coordinators().Begin());
}

IZPTextViewer* ZPVindleTextDocument::get_editing_viewer() const
{
    // Null can mean no coordinator, one of another kind, or no viewer for the editing role;
    // callers treat these alike.
    IZPTextDocumentCoordinator* coordinator = get_text_coordinator();
    return coordinator ? coordinator->get_text_viewer(get_editing_role()) : nullptr;
}

// Requires an editor: the viewer is used without a test, so callers check get_editing_viewer()
// first.
ZubDescStr ZPVindleTextDocument::get_editor_text() const
{
    const IZPTextViewer* editor = get_editing_viewer();
    return editor->get_lines_text(0, editor->get_lines_count(), true, false);
}

bool ZPVindleTextDocument::get_edited_text(ZubDescStr& text) const
{
    // The live editor takes precedence because the stored side text can lag behind the edits until
    // capture_editor_state() runs. If there is neither an editor nor a loaded side, `text` is left
    // unchanged.
    if (get_editing_viewer())
    {
        text = get_editor_text();
        return true;
    }
    const std::int32_t role = get_editing_role();
    if (!m_state.side_loaded[role])
        return false;
    text = m_state.side_texts[role];
    return true;
}

int ZPVindleTextDocument::replace_in_editor(std::int32_t role, std::uint32_t start,
                                            std::uint32_t length, const ZubDescStr& text,
                                            std::uint64_t& end)
{
    IZPTextViewer* editor = get_editing_viewer();
    // Only the side being edited can be changed; any other role gets the same answer as a missing
    // editor.
    if (!editor || role != get_editing_role())
        return unsupported().code();
    // Scripts give 64-bit ranges: the end is summed in 64 bits, so that it cannot wrap onto
    // an earlier part of the text.
    const std::uint64_t text_length = editor->get_text_length();
    // A start equal to the length is allowed and appends: with 100 units of text, 100 is accepted
    // and 101 is refused.
    if (start > text_length)
        return ZubError(1023, zub_translate("The range starts beyond the end of the text"))
            .code();
    // A range running past the end is cut, not refused: start 90 and length 50 in a text of 100
    // replace 90 to 100.
    const std::uint64_t stop = std::min<std::uint64_t>(std::uint64_t(start) + length, text_length);
    ZubDescStr utf8 = text;
    const int converted = utf8.convert_to(ZubEnc::utf8, false);
    if (converted >= 1000)
        return converted;
    // `end` is written only here, so after an error the caller must not read it.
    end = editor->replace_range(start, stop, utf8);
    return 0;
}

void ZPVindleTextDocument::capture_editor_state()
{
    IZPTextViewer* editor = get_editing_viewer();
    if (!editor)
        return;
    // Leaves the state alone unless the document is a single file or a comparison of the GUI type,
    // and is not read-only.
    if ((!is_mono_file() && !is_comparing_gui_type()) || is_read_only())
        return;
    const std::int32_t role = get_editing_role();
    m_state.side_loaded[role] = true;
    m_state.side_texts[role] = get_editor_text();
    // Both lists are emptied before being rebuilt, so a repeated capture does not keep entries
    // from the previous one.
    m_conflict_states.Empty();
    m_restored.clear();
    if (IZPTextDocumentCoordinator* coordinator = get_text_coordinator())
        coordinator->write_conflict_saved_states(m_conflict_states);
    // Without a merge context the text and the saved conflict states are still captured; only the
    // matching with engine conflicts is skipped.
    const ZubTextDiffMerge::SLCSMergeContext* context = m_state.engine.get_context();
    if (!context)
        return;
    std::uint32_t index = 0;
    // Pairs the saved states with the engine's conflicts by position, so the coordinator must
    // write them in the engine's order. Each array has its own bound check.
    for (auto it = m_conflict_states.Begin(); it != m_conflict_states.End(); ++it, ++index)
    {
        if (index < context->conflicts.nb_elem())
        {
            // Works on a copy, so the engine's conflict keeps its computed range. If the third
            // state starts at 40 with length 3, the copy of conflicts[2] gets output_start 40 and
            // output_count 3.
            ZubLCSDiff::SConflict conflict = context->conflicts[index];
            conflict.output_start = std::int32_t(it->start);
            conflict.output_count = std::int32_t(it->length);
            (void)m_restored.conflicts.push(conflict);
        }
        if (index < context->inclusive_conflicts.nb_elem())
        {
            // Here the data goes the other way: the inclusive range is taken from the engine into
            // the saved state.
            it->inclusive_start = context->inclusive_conflicts[index].output_start;
            it->inclusive_length = context->inclusive_conflicts[index].output_count;
        }
    }
}

int ZPVindleTextDocument::apply_filter_to_editor(ZubTextFilter& filter)
{
    if (!is_mono_file())
        return unsupported().code();
    IZPTextViewer* editor = get_editing_viewer();
    IZPTextDocumentCoordinator* coordinator = get_text_coordinator();
    if (!editor || !coordinator)
        return unsupported().code();
    // All refusals lie above this line. From here on the loop leaves by break, not return, so the
    // undo group, edit state, freeze and batch are each closed below.
    coordinator->enter_edit_batch(false);
    editor->freeze();
    // The bulk-edit state comes first and goes last: Scintilla ends an open undo group
    // when undo collection is set, which would make every edit an undo step of its own.
    const IZPTextViewer::SEditState previous = editor->enter_bulk_edit(true);
    editor->begin_undo_group();

    // Taken once, before the edits. The filter keeps working on this snapshot while the editor's
    // text changes, hence the position correction below.
    ZubDescStr input = get_editor_text();
    filter.reset_filtering_state(0);
    int code = 0;
    bool ended = false;
    for (;;)
    {
        std::uint64_t start = 0;
        std::uint64_t stop = 0;
        std::int64_t difference = 0;
        ZubDescStr replacement;
        code = filter.get_next_edition_operation(start, stop, replacement, input, difference);
        // 1039 is the filter asking for more input. The whole text was supplied at the start, so
        // the answer is to declare the end of file and ask again.
        if (code == 1039)
        {
            // A filter asking for input again after the end would never finish.
            if (ended)
                break;
            filter.set_end_of_file();
            ended = true;
            continue;
        }
        if (code != 0)
            break;
        // The range in the text as edited so far.
        const std::uint64_t length = editor->get_text_length();
        // Subtracts the filter's running difference: start 10 with difference 2 gives 8, with
        // difference -2 gives 12. The unsigned arithmetic wraps correctly for negative
        // differences, and the result is capped at the current length.
        const std::uint64_t from = std::min<std::uint64_t>(start - std::uint64_t(difference), length);
        // The end is raised to at least `from`, so the range cannot be reversed; at worst it is
        // empty and the replacement is a pure insertion.
        const std::uint64_t to =
            std::min<std::uint64_t>(std::max(from, stop - std::uint64_t(difference)), length);
        if ((code = replacement.convert_to(ZubEnc::utf8, false)) >= 1000)
            break;
        code = 0;
        (void)editor->replace_range(from, to, replacement);
    }

    // Closed in the reverse order of opening: the undo group ends before the edit state returns,
    // and the editor is thawed last.
    editor->end_undo_group();
    editor->restore_edit_state(previous);
    editor->thaw();
    ZPCommandProcessor* processor = get_command_processor();
    if (code >= 1000)
    {
        // Holds the failure while the rollback runs and turns it back into a ZubError afterwards,
        // so the filter's error is the one raised last. The rollback waits until the undo group is
        // closed.
        const ZubDescriptiveError failure{ZubError(code)};
        processor->RollbackTransaction();
        (void)ZubError(failure);
    }
    coordinator->exit_edit_batch(false);
    // Code 1 is the filter's normal end and becomes 0; other codes reach the caller as they are.
    return code == 1 ? 0 : code;
}
