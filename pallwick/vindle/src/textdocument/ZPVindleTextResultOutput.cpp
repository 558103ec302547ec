// Text result output: the merge result (or the edited text) and patches written to an
// output stream in the chosen saving encoding, and the texts that resolve a conflict.
#include "pallwick/vindle/src/textdocument/ZPVindleTextDocument.h"

#include "Zub/zublib/core/ZubByteStream.h"
#include "Zub/zublib/core/ZubTranslate.h"
#include "Zub/zublib/text/ZubMbcsTool.h"
#include "Zub/zublib/text/ZubTextStreamIter.h"
#include "Zub/zublib/text/ZubUnitScan.h"
#include "pallwick/common/src/services/NQUserInterface.h"
#include "pallwick/common/src/usersettings/SNQUserSettings.h"
#include "pallwick/vindle/src/config/SZPVindleAllDocumentsOptions.h"
#include "pallwick/vindle/src/document/EMergeDocumentFormat.h"
#include "pallwick/vindle/src/document/ZPDiffCoordinator.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentUnixPatchExportOptions.h"
#include "pallwick/vindle/src/document/ZPVindleGuiType.h"
#include "pallwick/vindle/src/textdocument/IZPTextResultView.h"
#include "pallwick/vindle/src/textdocument/ZPVindleTextLoading.h"

#include <algorithm>
#include <vector>

namespace
{
// The number of the question asked before saving a merge with unresolved conflicts.
constexpr std::int32_t question_inclusive_merge = 5;

bool is_comparison(std::int32_t gui)
{
    return gui >= gui_type_diff2 && gui <= gui_type_merge3;
}

bool is_three_way(std::int32_t gui)
{
    return gui == gui_type_diff3 || gui == gui_type_merge3;
}

// Writes `pieces` one after the other through `writer` without explicit line ends, as
// their join would be written. A strict conversion of conforming Unicode texts that fails
// can only have met a character the encoding cannot hold: 1096 (the conversion layer
// reports it as an invalid character, 1098). A final CR held back by line-delimiter
// rewriting is written as a delimiter.
ZubError write_pieces(ZubTextStreamIter& writer, const ZubTextDiffMerge::PieceList& pieces)
{
    try
    {
        const ZubDescStr* last = nullptr;
        for (auto it = pieces.Begin(); it != pieces.End(); ++it)
        {
            writer.write(*it);
            if (it->get_length() != 0)
                last = &*it;
        }
        if (writer.get_maintain_line_delimiters() && last &&
            last->get_char_at(last->get_length() - 1) == '\r')
            writer.write(ZubDescStr(writer.get_encoding()), true);
    }
    catch (const ZubError& error)
    {
        bool conforming = error.code() == 1098 && writer.is_strict();
        for (auto it = pieces.Begin(); conforming && it != pieces.End(); ++it)
            conforming = ZubMbcsTool::is_unicode_encoding(it->get_encoding()) &&
                         ZubMbcsTool::check_conformance(it->get_data(),
                                                        it->get_data() + it->get_byte_length(),
                                                        it->get_encoding());
        if (conforming)
        {
            ZubError::clear_thread_description();
            return ZubError(1096);
        }
        return error;
    }
    return ZubError();
}

// The encoding and signature a merge of the sides is written in: those the sides were
// read in, a pure-ASCII side agreeing with any; the left side's first when they differ.
// False when no side tells (every side pure ASCII, or none read from a file).
bool merge_encoding(const STextDocState& state, std::int32_t side_count, SEncodingProperties& out)
{
    for (std::int32_t role = 0; role < side_count; ++role)
    {
        const STextStoredSide& side = state.side_stored[role];
        if (!state.side_loaded[role] || side.encoding == ZubEnc::unknown)
            continue;
        const std::uint8_t* bytes = side.bytes.get_data();
        const std::uint64_t length = side.bytes.get_byte_length();
        if (side.signature_length == 0 && zub_plain_ascii_prefix(bytes, length) == length &&
            ZubMbcsTool::is_ascii_compatible(side.encoding))
            continue;
        out = state.side_encodings[role];
        out.encoding = side.encoding;
        out.use_signature = side.signature_length != 0;
        return true;
    }
    return false;
}

// The bytes of a memory stream appended to `out` at once, gathered in runs of up to 64 KiB:
// a run longer than a file stream's window goes to its descriptor in one write, where the
// memory stream's blocks would each take one.
ZubError copy_stream(ZubByteStream& memory, ZubByteStreamIter& out)
{
    constexpr std::uint64_t run_size = 65536;
    std::uint64_t length = 0;
    if (!memory.get_length(length))
        return memory.get_error();
    std::vector<std::uint8_t> run;
    run.reserve(std::size_t(std::min(length, run_size)));
    for (std::uint64_t position = 0; position < length;)
    {
        std::uint64_t available = 0;
        const std::uint8_t* chunk = memory.get_chunk(position, available);
        if (!chunk || available == 0)
            return memory.get_error().code() >= 1000 ? memory.get_error() : ZubError(1003);
        available = std::min(available, length - position);
        position += available;
        if (run.empty() && available >= run_size)
        {
            out.write(chunk, available);
            continue;
        }
        run.insert(run.end(), chunk, chunk + available);
        if (run.size() >= run_size || position == length)
        {
            out.write(run.data(), run.size());
            run.clear();
        }
    }
    ZubByteStream* stream = out.get_stream();
    return stream ? stream->get_error() : ZubError();
}
} // namespace

// ---- serialize_output -------------------------------------------------------------------------

ZubError ZPVindleTextDocument::serialize_output(ZubByteStreamIter& writer, std::int32_t format,
                                                const STargetDescription& target,
                                                std::int32_t extra, NQUserInterface* ui,
                                                ZPVindleDocumentExportOptions* options,
                                                SNQUserSettings* settings, int flags)
{
    if (format != merge_format_result && format != merge_format_unixpatch)
    {
        const ZubError code = ZPVindleDocument::serialize_output(writer, format, target, extra, ui,
                                                                 options, settings, flags);
        if (code.code() == 1091)
            return ZubError(1091, zub_translate("format not yet supported for this type of "
                                                "documents"));
        return code;
    }

    // The saving properties of the output: the sides' coherent encoding when they agree and
    // the description lets it follow them.
    bool has_url[kRoleCount];
    for (std::int32_t role = 0; role < kRoleCount; ++role)
        has_url[role] = bool(get_document_options().get_source(role).url);
    SEncodingProperties coherent;
    bool agree = fnCoherentDetectedEncoding(m_state.side_encodings, has_url, coherent);
    if (format == merge_format_result && is_comparison(get_gui_type_value()) &&
        merge_encoding(m_state, is_three_way(get_gui_type_value()) ? 3 : 2, coherent))
        agree = true;
    std::int32_t origin = 0;
    const SEncodingProperties properties =
        fnResolveSavingEncoding(target, agree ? &coherent : nullptr, origin);

    // Everything goes to memory first: a failure leaves the output untouched.
    ZubByteStream memory;
    ZubByteStreamIter memory_out = memory.begin_write();
    ZubTextStreamIter text(&memory_out);
    properties.fill_output_options(text, flags == 0);

    if (format == merge_format_result)
    {
        const bool allow_unresolved =
            settings && settings->get_answer(question_inclusive_merge) == 1;
        const ZubError code = serialize_result(text, target, allow_unresolved, ui);
        if (code.code() >= 1000)
            return code;
        return copy_stream(memory, writer);
    }

    // A patch: the options given, else the options set's patch options. Written in the
    // sides' own bytes unless the user asked for an encoding.
    ZubSmartPtr<ZPVindleDocumentExportOptions> found;
    const ZPVindleDocumentExportOptions* patch_options =
        dynamic_cast<ZPVindleDocumentUnixPatchExportOptions*>(options);
    if (!patch_options)
    {
        if (find_or_create_inout_options(true, merge_format_unixpatch, found, true).code() >= 1000)
            found = new ZPVindleDocumentUnixPatchExportOptions();
        patch_options = found.pointer();
    }
    // An encoding the target names is the user's, whatever the sides agree on.
    const EEncoding asked = target.saving_encoding->encoding;
    const bool requested = asked != SEncodingProperties::automatic_encoding;
    CZUBList<ZubDescStr> lines;
    const ZubError code = build_patch_from_options(
        lines, std::int32_t(requested ? asked : ZubEnc::raw_bytes), *patch_options, ui);
    if (code.code() >= 1000)
        return code;
    // Lines as built: structure framed by LF, content lines in their own bytes; nothing
    // after the last hunk. A signature only for an encoding asked for.
    try
    {
        const bool fell_back = !lines.is_empty() && lines.Begin()->get_encoding() != asked;
        if (requested && !fell_back && EEncoding(properties.encoding) == asked &&
            text.is_signature_pending())
            text.write_signature();
    }
    catch (const ZubError& error)
    {
        return error;
    }
    for (auto it = lines.Begin(); it != lines.End(); ++it)
        memory_out.write(it->get_data(), it->get_byte_length());
    if (memory.get_error().code() >= 1000)
        return memory.get_error();
    return copy_stream(memory, writer);
}

int ZPVindleTextDocument::test_conversion(std::int32_t, const SEncodingProperties& properties)
{
    ZubByteStream memory;
    ZubByteStreamIter out = memory.begin_write();
    STargetDescription description;
    description.saving_encoding->copy_from(properties);
    SNQUserSettings settings;
    const ZubError code = serialize_output(out, merge_format_result, description, 0, nullptr,
                                           nullptr, &settings, 0);
    if (code.code() != 0)
        return code.code();
    return memory.get_error().code();
}

// ---- serialize_result -------------------------------------------------------------------------

ZubError ZPVindleTextDocument::serialize_result(ZubTextStreamIter& writer,
                                                const SSourceDescription& description,
                                                bool allow_unresolved, NQUserInterface* ui)
{
    const std::int32_t gui = get_gui_type_value();
    const bool comparison = is_comparison(gui);
    if (comparison && is_read_only())
        return ZubError(1091, "simple view or read_only view incompatible with "
                              "ZPVindleTextDocument::serialize_result");
    // The type's comparison options exist (created when missing).
    if (const SZPVindleAllDocumentsOptions* set = get_document_alldocs_options_ro())
        (void)fnGetTextDiffOptions(const_cast<SZPVindleAllDocumentsOptions&>(*set));

    ZubRunnableBreaker* breaker = ui ? ui->get_breaker() : nullptr;
    if (comparison)
        complete_pending_comparison(ui);
    ZPDiffCoordinator* first = get_coordinators().is_empty() ? nullptr : *get_coordinators().Begin();
    const IZPTextResultView* view = dynamic_cast<const IZPTextResultView*>(first);

    // The saving filters undo the loading ones: they serve only when every compared side
    // went through the loading filters.
    const ZPVDTextFileTypeOptions* file_type = nullptr;
    if (comparison)
    {
        const std::int32_t side_count = is_three_way(gui) ? 3 : 2;
        bool filtered = true;
        for (std::int32_t role = 0; role < side_count; ++role)
            filtered = filtered && m_state.side_stored[role].filtered;
        file_type = filtered ? m_state.side_file_type_options[kRoleResult].pointer() : nullptr;
    }

    ZubDescStr text(ZubEnc::utf8);
    // Without filters the engine's merged lines are written as they are, never joined.
    ZubTextDiffMerge::PieceList merged;
    bool piecewise = false;
    if (comparison && view)
    {
        const ZubTextDiffMerge::SLCSMergeContext* context = m_state.engine.get_context();
        const std::uint32_t conflicts = context ? context->conflicts.nb_elem() : 0;
        ZubTextDiffMerge::PieceList pieces;
        std::int32_t next = 0; // the first viewer line not yet taken
        try
        {
            for (std::uint32_t i = 0; i < conflicts; ++i)
            {
                IZPTextResultView::SConflictGroup group;
                if (!view->get_conflict_group(i, group) || !group.unresolved)
                    continue; // its lines are in the result view already
                if (!allow_unresolved)
                {
                    ZubError::clear_thread_description();
                    return ZubError(1088);
                }
                if (group.first_line > next)
                    pieces.AddTail(view->get_viewer_lines(kRoleResult, next, group.first_line));
                pieces.AddTail(get_merged_text_with_markers(breaker, std::int32_t(i), 10));
                next = std::max(next, group.first_line + group.line_count);
            }
        }
        catch (const ZubError& error)
        {
            return error;
        }
        const std::int32_t count = view->get_viewer_line_count(kRoleResult);
        if (next < count)
            pieces.AddTail(view->get_viewer_lines(kRoleResult, next, count));
        text = ZubTextDiffMerge::join_pieces(pieces);
    }
    else if (comparison)
    {
        if (!m_state.loaded)
            return ZubError(1007,
                            zub_translate("document is partially unloaded, cannot output result"));
        ZubTextDiffMerge::SMergedTextOutputOptions request;
        request.line_delimiter_kind = 100;
        request.allow_unresolved_conflicts = allow_unresolved;
        request.inclusive = allow_unresolved;
        request.output_ranges = nullptr;
        request.selected_change = -1;
        bool unterminated = false;
        piecewise = !file_type;
        const int code = piecewise
                             ? m_state.engine.build_merged_lines(merged, unterminated, &request)
                             : m_state.engine.get_merged_text(text, &request);
        if (code >= 1000)
            return ZubError(code);
    }
    else
    {
        const std::int32_t role = get_editing_role();
        if (view && view->has_viewer(role))
            text = view->get_viewer_lines(role, 0, view->get_viewer_line_count(role));
        else if (m_state.side_loaded[role])
            text = get_side_text(role);
        else
            text = get_side_text(0);
    }

    if (comparison)
    {
        if (file_type)
        {
            ZPVindleFilterOptions::SApplicationCtxt context;
            context.document_type = get_document_type();
            context.as_sub_doc = is_sub_document();
            const ZubDescriptiveError filtered =
                fnApplyTextFilters(get_application(), file_type->filters, false, description,
                                   E3WayDifferentiationRole(kRoleResult), context, side_effects,
                                   text);
            if (filtered.code() >= 1000)
                return ZubError(filtered);
        }
    }

    if (!piecewise || merged.is_empty())
    {
        merged.Empty();
        merged.AddTail(piecewise ? ZubDescStr(ZubEnc::utf8) : text);
    }
    if (const ZubError written = write_pieces(writer, merged); written.code() >= 1000)
        return written;
    ZubByteStream* stream = writer.get_output() ? writer.get_output()->get_stream() : nullptr;
    return stream ? stream->get_error() : ZubError();
}

// ---- build_resolution_text ------------------------------------------------------------------

ZubError ZPVindleTextDocument::build_resolution_text(NQUserInterface* ui, std::int32_t conflict,
                                                     const std::int32_t* roles, std::int32_t count,
                                                     ZubDescStr& text, bool& no_line_end,
                                                     bool add_line_end)
{
    ZubTextDiffMerge::SMergedTextOutputOptions request;
    request.line_delimiter_kind = 100;
    request.allow_unresolved_conflicts = false;
    request.inclusive = count == 0;
    request.output_ranges = nullptr;
    request.selected_change = -1;
    if (count != 0)
    {
        request.conflict_markers2 = 0;
        request.conflict_markers3 = 0;
    }
    static const std::int32_t two_way[2] = {0, 1};
    static const std::int32_t three_way[3] = {0, 2, 1};
    if (count == 0)
    {
        const bool three = is_three_way(get_gui_type_value());
        roles = three ? three_way : two_way;
        count = three ? 3 : 2;
    }
    else if (count < 0 || count > 3 || !roles)
        return ZubError(1003, "build_resolution_text: 0 to 3 roles expected");

    ZubRunnableBreaker* breaker = ui ? ui->get_breaker() : nullptr;
    complete_pending_comparison(ui);
    ZubTextDiffMerge::PieceList pieces;
    no_line_end = false;
    int code = 0;
    if (conflict == -1)
    {
        const int order[3] = {roles[0], count > 1 ? roles[1] : 0, count > 2 ? roles[2] : 0};
        code = m_state.engine.merge_all_inline(breaker, order, count, pieces, no_line_end,
                                               &request);
    }
    else
    {
        // The engine's kinds: 5 left, 6 right, 7 ancestor, 8 left then right, 9 right then
        // left, 10 the sides between markers.
        auto kind_of_role = [](std::int32_t role)
        { return role == 0 ? 5 : role == 1 ? 6 : role == 2 ? 7 : -1; };
        const std::uint32_t index = std::uint32_t(conflict);
        if (request.inclusive)
            code = m_state.engine.get_conflict_lines(breaker, index, 10, pieces, no_line_end,
                                                     &request);
        else if (count == 2 && roles[0] == 0 && roles[1] == 1)
            code = m_state.engine.get_conflict_lines(breaker, index, 8, pieces, no_line_end,
                                                     &request);
        else if (count == 2 && roles[0] == 1 && roles[1] == 0)
            code = m_state.engine.get_conflict_lines(breaker, index, 9, pieces, no_line_end,
                                                     &request);
        else
            for (std::int32_t k = 0; k < count && code < 1000; ++k)
            {
                const int kind = kind_of_role(roles[k]);
                if (kind < 0)
                    return ZubError(1003, "build_resolution_text: a role without conflict lines");
                ZubTextDiffMerge::PieceList part;
                bool part_unterminated = false;
                code = m_state.engine.get_conflict_lines(breaker, index, kind, part,
                                                         part_unterminated, &request);
                if (!part.is_empty())
                    no_line_end = part_unterminated;
                for (auto it = part.Begin(); it != part.End(); ++it)
                    pieces.AddTail(*it);
            }
    }
    if (code >= 1000)
        return ZubError(code);

    if (no_line_end && add_line_end && !pieces.is_empty())
    {
        std::int32_t kind = get_side_line_delimiter(kRoleResult);
        if (kind == SEncodingProperties::unspecified_line_delimiter)
        {
            std::int32_t origin = 0;
            kind = ZubTextStreamIter::get_default_line_delimiter_kind(
                get_saving_encoding_properties(kRoleResult, origin).encoding);
        }
        pieces.AddTail(ZubTextStreamIter::get_line_delimiter_text(ZubEnc::utf8, kind));
    }
    text = ZubTextDiffMerge::join_pieces(pieces);
    text.convert_to(ZubEnc::wide, false);
    return ZubError();
}
