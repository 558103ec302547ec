// Patch import into a text comparison: the patch item applied to the source role's text,
// the patched text delivered to the target role (the open editor, the text in memory, or
// the target's file written and reloaded), the report messages and the rejected hunks.
#include "pallwick/vindle/src/textdocument/ZPVindleTextDocument.h"

#include "Zub/zublib/core/ZubTranslate.h"
#include "Zub/zublib/text/ZubTextArray.h"
#include "Zub/zublin/platform/ZubFileSystem.h"
#include "pallwick/common/src/services/NQUserInterface.h"
#include "pallwick/common/src/usersettings/SNQUserSettings.h"
#include "pallwick/common/src/vfs/IZPDCFileSystem.h"
#include "pallwick/vindle/src/config/SZPVindleAllDocumentsOptions.h"
#include "pallwick/vindle/src/document/EMergeDocumentFormat.h"
#include "pallwick/vindle/src/document/ZPVDDocumentOutputs.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentUnixPatchImportOptions.h"
#include "pallwick/vindle/src/textdocument/IZPTextViewer.h"
#include "pallwick/vindle/src/textdocument/ZPVindleTextLoading.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace
{
using ImportOptions = ZPVindleDocumentUnixPatchImportOptions;

// Number of the question whose stored answer turns an import into a simulation; import_data reads
// it once and then saves no target file and no rejects file.
constexpr std::int32_t question_simulate = 45;
constexpr ZubTriState answer_yes = 1;
constexpr int level_error = 1;
constexpr int level_warning = 2;
constexpr int level_information = 5;
// Read and write, replacing an existing file (through a hidden sibling renamed over it).
constexpr int open_replace = kReadWrite | kCreateAlways;

// A caller may pass no interface: the message is then dropped and the import goes on the same way.
void log_now(NQUserInterface* ui, int level, const ZubDescStr& text)
{
    if (ui)
        ui->log_with_date(level, text.to_wx(), wxString(), wxDateTime::Now());
}

ZubDescStr utf8(const char* text)
{
    return ZubDescStr(text, ZUB_STR_END, ZubEnc::utf8);
}

// The size is passed along, so a zero byte inside a text built at run time, such as the middle
// part of an edit, does not cut it short.
ZubDescStr utf8(const std::string& text)
{
    return ZubDescStr(text.data(), text.size(), ZubEnc::utf8);
}

// The pieces one after the other, reserved at once: appending piece by piece alone would copy
// the text so far at every growth.
template <class Pieces, class Each>
ZubDescStr joined(const Pieces& pieces, Each each)
{
    // Both passes run the same visitor over the same pieces, so the total is exactly what the
    // second pass appends: pieces of 3, 0 and 5 units reserve 8. No pieces give an empty UTF-8
    // text.
    std::uint64_t total = 0;
    each(pieces, [&](const ZubDescStr& piece) { total += piece.get_length(); });
    ZubDescStr text(ZubEnc::utf8);
    // Thrown, not returned, since the result is the text itself; compose_patched_text and
    // import_data catch it and return it as their own error.
    if (!text.reserve(total, ZubEnc::utf8))
        throw ZubError(1024);
    each(pieces, [&](const ZubDescStr& piece) { text += piece; });
    return text;
}

ZubDescStr joined(const CZUBList<ZubDescStr>& pieces)
{
    return joined(pieces, [](const CZUBList<ZubDescStr>& list, auto visit)
                  {
                      for (auto it = list.Begin(); it != list.End(); ++it)
                          visit(*it);
                  });
}

ZubDescStr joined(const CombStorage<ZubDescStr>& pieces)
{
    return joined(pieces, [](const CombStorage<ZubDescStr>& storage, auto visit)
                  {
                      for (std::uint32_t i = 0; i < storage.nb_elem(); ++i)
                          visit(storage[i]);
                  });
}

// The application's outcome and the pieces that make the patched text.
struct SApplication
{
    // The plan names its runs by text index and line, so it means something only together with the
    // source lines it was computed on and with `inserted`.
    CombStorage<ZubLCSDiff::SOutput> plan;
    CombStorage<ZubDescStr> inserted;
    // The hunks that found no place: their number decides between partial and total rejection, and
    // the list selects what is copied into the rejects.
    CombStorage<unsigned long> rejected;
};

// Saves `text` at `url` in the role's saving encoding, a local device or pipe refused.
int save_patched_text(const ZPUrlPtr& url, NQUserInterface* ui, const ZubDescStr& text,
                      const SEncodingProperties& encoding)
{
    // Checked before saving because open_replace renames a new file over whatever has that name.
    // Other file systems skip the check, their path being no local one.
    if ((url->get_capabilities() & IZPDCFileSystem::cap_local) != 0)
        if (const ZubError refused = ZubFileSystem::check_replaceable(url->get_path());
            refused.is_failure())
            return refused.code();
    return IZPDCFileSystem::save_text(url.pointer(), ui, text, encoding.encoding,
                                      encoding.use_signature, open_replace);
}

// The patched text: the plan's runs of source lines and inserted lines, joined.
ZubError compose_patched_text(const ZubTextArray& source_lines, SApplication& applied,
                              ZubDescStr& patched)
{
    // The array borrows the inserted lines, so `applied` must stay alive and unchanged until the
    // lines are composed and joined.
    ZubTextArray inserted_lines;
    if (const ZubError set =
            inserted_lines.set_lines(&applied.inserted, true, ZubTextArray::borrow, 0);
        set.is_failure())
        return set;
    // The order is part of the plan's meaning: text 0 is the source, text 1 the inserted lines.
    // Swapping them would take runs from the wrong text.
    const ZubTextArray* texts[2] = {&source_lines, &inserted_lines};
    CombStorage<ZubDescStr> lines;
    try
    {
        // Composing and joining report failure by throwing; the catch turns that into a returned
        // error, so `patched` is assigned only when both succeeded.
        ZubLCSDiff::compose(2, texts, applied.plan, lines);
        patched = joined(lines);
    }
    catch (const ZubError& error)
    {
        return error;
    }
    return ZubError();
}

// Prepares `description`'s URL to receive a file (folders made, protections lifted).
int prepare_target(const SSourceDescription& description, bool may_skip, bool& skipped,
                   SNQUserSettings& answers, NQUserInterface* ui, bool simulate)
{
    // Serves both the patch's target and the rejects file. A result of 1000 or more is a failure,
    // while `skipped` reports a target passed over without one, so callers test both.
    ZPTargetList targets;
    targets.AddTail(STargetDescription(description));
    IZPDCFileSystemItem::SFileMetaData expected;
    expected.flags = IZPDCFileSystemItem::SFileMetaData::present_folder |
                     IZPDCFileSystemItem::SFileMetaData::present_deleted;
    return ZPVDDocumentOutputs::prepare_targets_for_writing(targets, expected, may_skip, skipped,
                                                            answers, ui, false, simulate, nullptr);
}
} // namespace

// Finds the longest common start, then the longest common end of what remains, and replaces only
// the bytes between. From "abcXdef" to "abcYZdef" the prefix is 3 and the suffix 3, so one byte at
// position 3 gives way to "YZ". `before_text` must be the editor's current text, as the positions
// are counted in it.
int ZPVindleTextDocument::replace_changed_part(std::int32_t role, const ZubDescStr& before_text,
                                               const ZubDescStr& after_text)
{
    // One replacement of the part that changed: a single undoable edit.
    ZubDescStr before = before_text, after = after_text;
    (void)before.convert_to(ZubEnc::utf8, false);
    (void)after.convert_to(ZubEnc::utf8, false);
    // Taken after both conversions, which may move the bytes; the lengths below are likewise those
    // of the UTF-8 texts.
    const auto* a = reinterpret_cast<const char*>(before.get_data());
    const auto* b = reinterpret_cast<const char*>(after.get_data());
    const std::uint64_t la = before.get_length(), lb = after.get_length();
    std::uint64_t prefix = 0;
    while (prefix < la && prefix < lb && a[prefix] == b[prefix])
        ++prefix;
    // The suffix may not reach into the prefix. From "aa" to "aaa" the prefix is 2 and leaves
    // nothing of the old text, so the suffix stays 0 and one "a" is inserted at 2; without the
    // bound the removed length would go below zero and wrap.
    std::uint64_t suffix = 0;
    while (suffix < la - prefix && suffix < lb - prefix && a[la - 1 - suffix] == b[lb - 1 - suffix])
        ++suffix;
    // The editor's positions are 32-bit: a longer text is refused rather than cut.
    if (la > UINT32_MAX)
        return ZubError(1023, utf8("text too long for the editor")).code();
    // Prefix and removed length never exceed `la`, so the check above makes both 32-bit casts
    // exact.
    const std::string middle(b + prefix, std::size_t(lb - prefix - suffix));
    std::uint64_t end = 0;
    return replace_in_editor(role, std::uint32_t(prefix), std::uint32_t(la - prefix - suffix),
                             utf8(middle), end);
}

// Picks one patch item, checks that its source exists or not as the patch claims, applies it,
// delivers the result, then reports and hands on the rejects. Hunks that do not fit are no
// failure: the call still succeeds, with a warning and the rejects. Errors of reading, writing or
// memory end it at once, and steps already done are not undone.
ZubError ZPVindleTextDocument::import_data(std::int32_t format, ZPDocumentImportExportData* data,
                                           ZPVindleDocumentExportOptions* options,
                                           SNQUserSettings* settings, NQUserInterface* ui,
                                           ZPDocumentImportExportState* state)
{
    // A null pointer and an object of another class both give null here, so the single test below
    // covers them.
    auto* patch_data = dynamic_cast<ImportOptions::PatchData*>(data);
    auto* import = dynamic_cast<ImportOptions*>(options);
    if (format != merge_format_unixpatch || !patch_data || !import)
        return ZubError(1003, zub_translate("not a patch import"));
    // Stands in when the caller brings no settings; the same answers then serve both preparations,
    // target and rejects file.
    SNQUserSettings own_settings;
    SNQUserSettings& answers = settings ? *settings : own_settings;
    const bool simulate = answers.get_answer(question_simulate) == answer_yes;

    // The item: the state's patch, else the first patch of the data.
    auto* patch_state = dynamic_cast<ImportOptions::PatchState*>(state);
    // Besides choosing the item, this decides whether the target may be skipped and, at the end,
    // who takes the rejects.
    const bool single_item = patch_state && patch_state->patch;
    const ZubUnixDiff::SPatch* chosen = single_item ? patch_state->patch : nullptr;
    if (!single_item)
    {
        CZUBList<ImportOptions::SPatchItemSource> sources;
        const ZubError resolved = patch_data->resolve_item_sources(ZPUrlPtr(), sources, 0);
        if (resolved.is_failure())
            return resolved;
        // Data without patches is a success with nothing done and nothing logged.
        if (sources.is_empty())
            return ZubError();
        chosen = sources.Begin()->patch;
    }
    const ZubUnixDiff::SPatch* item = nullptr;
    if (const ZubError fetched = patch_data->get_patch_item(chosen, item); fetched.is_failure())
        return fetched;

    // Undefined roles stand for the patch going from left to right.
    const std::int32_t source_role =
        import->source >= 0 && import->source < kRoleCount ? import->source : 0;
    // Each role is defaulted on its own: source 2 with an undefined target gives 2 and 1, while
    // source 1 with an undefined target gives 1 for both.
    const std::int32_t target_role =
        import->target >= 0 && import->target < kRoleCount ? import->target : 1;
    const SSourceDescription& source_description = get_document_options().get_source(source_role);
    const ZubDescStr name = source_description.url ? source_description.url->get_editable_path()
                                                   : utf8("Source");

    // Receives the hunks to hand back: the selected ones after a partial rejection, the whole item
    // after a total one, none after a full success.
    ZubUnixDiff::SPatch rejection;
    rejection.encoding = ZubEnc::utf8;
    // Set by a source whose presence contradicts the patch, an item without hunks, an application
    // that places none, or a skipped target. It is tested again before each stage because the
    // stage before may have set it.
    bool totally_rejected = false;
    SApplication applied;

    // The source check: a dated side of the patch says whether the source exists.
    const ZubDate& source_date = import->reversed == 1 ? item->right_date : item->left_date;
    // A null date claims nothing and skips the check. Only `reversed` 1 makes the right side the
    // source; 2 still reads the left date, since the direction is left for apply_patch to settle.
    if (!source_date.is_null())
    {
        const bool claimed = fnPatchSideExists(source_date);
        // Stays false for a description without URL and for a URL that cannot be bound, so both
        // count as absent.
        bool exists = false;
        try
        {
            if (source_description.url)
                if (const auto bound = IZPDCVFSUrl::bind(*source_description.url))
                    exists = IZPDCFileSystemItem::exists(*bound, false);
        }
        catch (const ZubError&)
        {
            // A URL no file system serves names nothing that exists.
            ZubError::clear_thread_description();
        }
        // Either contradiction rejects: a patch that creates a file meets one already there
        // (claimed false, exists true), or a patch that changes a file finds none.
        if (claimed != exists)
        {
            const ZubDescStr parameters[2] = {
                name, zub_translate(claimed ? "{source of patch}present" : "{source of patch}absent")};
            log_now(ui, level_warning,
                    zub_translate("Warning: source of patch for $0 should be $1 and is not")
                        .parameterize(parameters, 2));
            totally_rejected = true;
        }
    }

    // Patching a role onto itself changes the text in the document only in a single-file document;
    // otherwise the target's file is written, even when both roles are the same.
    const bool in_place = target_role == source_role && is_mono_file();
    IZPTextViewer* editor = nullptr;
    ZubDescStr source_text;
    ZubTextArray source_lines;
    // Nothing to apply: rejected as a whole without reading the text.
    if (item->items.nb_elem() == 0)
        totally_rejected = true;
    if (!totally_rejected)
    {
        // Comes before the viewer is fetched and the text read, so the edit below meets a writable
        // document; a refusal ends the import with nothing changed.
        if (in_place && is_read_only())
            if (const ZubError writable = set_read_only_mode(false, ui); writable.is_failure())
                return writable;
        editor = in_place && source_role == get_editing_role() ? get_editing_viewer() : nullptr;
        // The editor's live text is the one to patch when it is open: its edits stay.
        try
        {
            source_text = editor ? get_editor_text() : get_text(source_role);
        }
        catch (const ZubError& error)
        {
            return error;
        }
        // The same array goes to apply_patch and to compose_patched_text: the plan's line numbers
        // hold only for this breaking of the text.
        if (const ZubError set = source_lines.set_text(source_text); set.is_failure())
            return set;
        const SZPVindleAllDocumentsOptions* set = get_document_alldocs_options_ro();
        const ZPVDTextDiffOptions* text_options = set ? fnGetTextDiffOptionsRo(*set) : nullptr;
        const ZubLCSTextInput::SOptions line_options =
            text_options ? text_options->comparison.line_options : ZubLCSTextInput::SOptions();
        // Hunks are matched under the comparison's own line switches. The source's prevailing line
        // delimiter is passed for the inserted lines, and negative limits for moves and context
        // count as 0.
        const int code = ZubUnixDiff::apply_patch(
            source_lines, item->items, applied.plan, applied.inserted,
            fnMostUsedLineDelimiter(source_lines), import->reversed == 1, import->reversed == 2,
            std::max(0, import->max_line_moves), std::max(0, import->context_lines),
            &applied.rejected, &line_options);
        // Code 1079 is taken as a rejection, not as an error. With 3 hunks, 3 rejected make a
        // total rejection and leave the target alone; 1 rejected still delivers the other two.
        if (code == 1079 || (code < 1000 && applied.rejected.nb_elem() >= item->items.nb_elem()))
            totally_rejected = true;
        else if (code >= 1000)
            return ZubError(code);
    }

    if (!totally_rejected)
    {
        ZubDescStr patched;
        if (const ZubError composed = compose_patched_text(source_lines, applied, patched);
            composed.is_failure())
            return composed;
        if (editor)
        {
            // `source_text` is the text read from this editor above, so the positions computed
            // from it fit what the editor holds.
            if (const int replaced = replace_changed_part(source_role, source_text, patched);
                replaced >= 1000)
                return ZubError(replaced);
        }
        else if (in_place)
        {
            // Only the text in memory changes here; no file is written on this path.
            m_state.side_texts[target_role] = patched;
            m_state.side_loaded[target_role] = true;
        }
        else
        {
            // Work is done on a copy: the document keeps its old description until the file is
            // written and change_source adopts the new one.
            SSourceDescription copy = get_document_options().get_source(target_role);
            bool skipped = false;
            if (copy.url)
            {
                const int prepared = prepare_target(copy, single_item, skipped, answers, ui,
                                                    simulate);
                if (prepared >= 1000)
                    return ZubError(prepared);
                // A skipped target received nothing, so the whole item goes to the rejects instead
                // of being reported as applied.
                if (skipped)
                    totally_rejected = true;
                else if (!simulate)
                {
                    std::int32_t origin = 0;
                    const int saved = save_patched_text(
                        copy.url, ui, patched, get_saving_encoding_properties(target_role, origin));
                    if (saved >= 1000)
                        return ZubError(saved);
                }
            }
            else if (!simulate)
            {
                // A target without URL gets a new temporary file, and the copy's URL then points
                // at it.
                const ZubDescriptiveError written = fnWriteTextSource(patched, copy);
                if (written.code() >= 1000)
                    return written.as_error();
            }
            // Must follow the writing, as the role is reloaded from that file; a skipped or
            // simulated target keeps its source.
            if (!skipped && !simulate)
                if (const ZubError changed = change_source(target_role, copy, ui);
                    changed.is_failure())
                    return changed;
        }
    }

    if (!totally_rejected)
    {
        const std::uint32_t rejected = applied.rejected.nb_elem();
        if (rejected > 0)
        {
            const ZubDescStr parameters[2] = {name, utf8(std::to_string(rejected))};
            log_now(ui, level_warning,
                    utf8("Warning: patch for item $0 was partially rejected ($1 blocks)")
                        .parameterize(parameters, 2));
            // Only the hunks that failed are kept, so applying the rejects later does not repeat
            // those already in the text.
            if (!item->copy_selected_items(rejection, applied.rejected))
                return ZubError(1024);
        }
        else
            log_now(ui, level_information,
                    utf8("Patch for item $0 was applied successfully").parameterize(&name, 1));
    }
    else
    {
        log_now(ui, level_warning,
                utf8("Warning: patch for item $0 was totally rejected").parameterize(&name, 1));
        // The item is copied whole, whether its hunks failed or were never tried.
        if (!rejection.copy(*item))
            return ZubError(1024);
    }

    // Stays empty when no hunk was rejected, and also for an item that had no hunks: that one is
    // reported as rejected but leaves no rejects.
    ZubDescStr rejected_text(ZubEnc::utf8);
    if (rejection.items.nb_elem() > 0)
    {
        CZUBList<ZubDescStr> lines;
        if (const int written = ZubUnixDiff::write_patch(patch_data->writer_options, rejection, lines);
            written >= 1000)
            return ZubError(written);
        try
        {
            rejected_text = joined(lines);
        }
        catch (const ZubError& error)
        {
            return error;
        }
    }

    // Without a single chosen item the options object takes over the rejects, and it is called
    // even with an empty text.
    if (!single_item)
        return import->output_rejections(ui, rejected_text);
    if (rejected_text.get_length() == 0)
        return ZubError();
    if (import->reject_to_file)
    {
        // Role 0 gives the place and name of the rejects file, unless `reject_aside` is 1 and some
        // role is an output: with roles 1 and 2 marked, the first one, 1, is used.
        std::int32_t reference = 0;
        if (import->reject_aside == 1)
            for (std::int32_t role = 0; role < kRoleCount; ++role)
                if (get_document_options().get_source(role).output)
                {
                    reference = role;
                    break;
                }
        const SSourceDescription& description = get_document_options().get_source(reference);
        if (description.url)
        {
            const ZubSmartPtr<IZPDCFileSystem> fs = description.url->get_file_system();
            if (!fs)
                return ZubError(1023);
            ZubDescStr file_name = description.url->get_path().GetName(true);
            (void)file_name.convert_to(ZubEnc::utf8, false);
            ZubDescStr extension = import->reject_extension;
            (void)extension.convert_to(ZubEnc::utf8, false);
            // The dot is added here: name "notes" and extension "rej" give "notes.rej" in the
            // folder of the reference file.
            const ZubDescStr parts[2] = {file_name, extension};
            ZPUrlPtr reject_url;
            if (const int sibling = IZPDCFileSystem::get_sibling_url(
                    *fs, *description.url, utf8("$0.$1").parameterize(parts, 2), reject_url);
                sibling >= 1000)
                return ZubError(sibling);
            // Everything but the URL is kept from the reference description.
            SSourceDescription reject_target = description;
            reject_target.url = reject_url;
            bool skipped = false;
            // Unlike the target above, the rejects file may always be skipped; the rejects then
            // stay with the patch data.
            const int prepared = prepare_target(reject_target, true, skipped, answers, ui, simulate);
            if (prepared >= 1000)
                return ZubError(prepared);
            if (!skipped)
            {
                if (simulate)
                    return ZubError();
                // The rejects are stored in the encoding the reference role is saved with.
                std::int32_t origin = 0;
                const int saved = save_patched_text(
                    reject_url, ui, rejected_text, get_saving_encoding_properties(reference, origin));
                if (saved < 1000)
                    return ZubError();
                // A failed save does not fail the import, whose patch may already be delivered: it
                // is logged and the rejects go to the patch data below.
                const ZubDescriptiveError failure{ZubError(saved)};
                const ZubDescStr parameters[2] = {name, failure.get_full_text()};
                log_now(ui, level_error,
                        utf8("could not save rejected patch for $0 because of following error: $1")
                            .parameterize(parameters, 2));
            }
        }
    }
    // Reached when no rejects file was asked for, the reference has no URL, the file was skipped
    // or its save failed, so the rejected hunks are not lost.
    if (!patch_data->add_rejected_text(rejected_text))
        return ZubError(1024);
    return ZubError();
}
