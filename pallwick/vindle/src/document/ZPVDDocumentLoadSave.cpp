// The single entry of loading, importing, saving and exporting a document, its
// error-reporting wrapper, saving on close, the import usages, the sub-document output
// scope and the output to the clipboard.
#include "pallwick/vindle/src/document/ZPVDDocument.h"

#include "Zub/zublib/core/ZubTranslate.h"
#include "Zub/zublib/text/ZubTextFile.h"
#include "Zub/zublin/platform/ZubFileSystem.h"
#include "pallwick/common/src/services/NQUserInterface.h"
#include "pallwick/common/src/usersettings/SNQUserSettings.h"
#include "pallwick/common/src/vfs/IZPDCFileSystemPlugin.h"
#include "pallwick/vindle/src/app/ZPVindleApp.h"
#include "pallwick/vindle/src/document/ZPVDDocumentEvents.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentExportOptions.h"

#include <memory>

namespace
{
// Questions of the numbered-question table.
constexpr std::int32_t question_inclusive_merge = 5;
constexpr std::int32_t question_save_on_close = 38;
// A stored yes to this question makes apply_import_usage stop before it acts on the imported data.
constexpr std::int32_t question_simulate = 45;
constexpr ZubTriState answer_yes = 1;

// "%s" of a translated format replaced by `text` (the formats hold it once).
wxString fill_percent_s(const ZubDescStr& format, const ZubDescStr& text)
{
    wxString result = format.to_wx();
    // The false limits the replacement to the first "%s", so one that occurs inside the inserted
    // text, such as an error's wording, stays as it is.
    result.Replace(wxT("%s"), text.to_wx(), false);
    return result;
}
} // namespace

// ---- load_or_save ---------------------------------------------------------------------

ZubError ZPVDDocument::load_or_save(bool saving, int flags, std::int32_t format,
                                    SNQUserSettings* settings, NQUserInterface* ui,
                                    ZPVindleDocumentExportOptions* options)
{
    // Save As of a read-only single file always asks where to.
    if (saving && flags != 0 && is_read_only() && is_mono_file())
        flags = 1;

    // Starts as the requested format, so the request stands if the preparation leaves it alone.
    std::int32_t effective_format = format;
    bool handled = false;
    ZubError code = prepare_load_or_save(saving, flags, format, settings, ui, effective_format,
                                         options, handled);
    // Codes below 1000 count as success throughout. With `handled` set, the preparation has dealt
    // with the whole request, and its code is the final result even when it is a success.
    if (code.code() >= 1000 || handled)
        return code;
    format = effective_format;

    // Another document may be responsible for this format. It is looked up with the effective
    // format, so this has to follow the preparation.
    ZubSmartPtr<ZPVDDocument> other;
    code = find_document_for_format(saving, format, settings, ui, options, other);
    if (code.code() >= 1000)
        return code;
    // The other document runs the whole entry again, including its own preparation. The flags are
    // reset to 0 and the options dropped, so it has to find its own: a save on close that came in
    // with flags 2 arrives there with 0.
    if (other)
        return other->load_or_save(saving, 0, format, settings, ui, nullptr);

    // Opened after the delegation above, so that a forwarded call gets its zone from the document
    // that does the work.
    NQProgressZoneScope zone(ui);
    std::unique_ptr<SNQUserSettings> own_settings;
    // The steps take the settings by reference and need an object. The temporary one lives until
    // this method returns, so answers stored in it last for this one call.
    if (!settings)
    {
        own_settings = std::make_unique<SNQUserSettings>();
        settings = own_settings.get();
    }
    return saving ? save_steps(flags, format, *settings, ui, options)
                  : load_steps(format, *settings, ui, options);
}

// Checks first, then finds the options, then writes according to their access mode, and last
// updates the saved state. The flags are unnamed because they have done their work in load_or_save
// and its preparation. Format 0 is the one that has to pass the completeness and conflict checks;
// other formats skip them and need options instead.
ZubError ZPVDDocument::save_steps(int, std::int32_t format, SNQUserSettings& settings,
                                  NQUserInterface* ui, ZPVindleDocumentExportOptions* options)
{
    if (format == 0)
    {
        // Filled by the check with the reason for the refusal, which is then returned to the
        // caller.
        ZubDescriptiveError error;
        if (!is_complete_enough(&settings, ui, error))
            return error.as_error();
        // A stored yes saves the conflicts; a stored no refuses without asking.
        if (settings.get_answer(question_inclusive_merge) != answer_yes &&
            !is_in_fully_solved_state(&settings, ui))
        {
            // 2 is undetermined. Anything but a clear yes after the question, so also an answer
            // still at 2, refuses the save below.
            ZubTriState answer = 2;
            const ZubError asked = settings.validate_yesno_question(
                ui, question_inclusive_merge, answer, nullptr, 0, 2);
            if (asked.code() >= 1000)
                return asked;
            if (answer != answer_yes)
            {
                // Error texts are kept per thread. Clearing them keeps the text of an earlier
                // error from being shown with this bare code.
                ZubError::clear_thread_description();
                return ZubError(1088);
            }
            // The writing saves the conflicts with all sides included.
            settings.set_answer(question_inclusive_merge, answer_yes);
        }
    }

    // Begun after the checks above, so a refused save never announces an output to the container
    // document.
    SubDocumentOutputScope scope;
    if (format == 0)
        scope.begin_sub_document_output(*this);

    // Keeps the options found here alive until the method ends, since `options` is just a plain
    // pointer to them.
    ZubSmartPtr<ZPVindleDocumentExportOptions> found;
    if (!options && format != 0)
    {
        const ZubError code = find_inout_options(true, format, found);
        if (code.code() >= 1000)
            return code;
        // May still be null: the lookup can succeed without finding options, and the format branch
        // below then tries again with creation allowed.
        options = found.pointer();
    }

    // Format 0 keeps this value and is written to files even when no options exist. The other
    // formats take the mode from their options.
    std::int32_t access_mode = access_mode_file;
    if (format != 0)
    {
        if (!options)
        {
            const ZubError code = find_or_create_inout_options(true, format, found, true);
            if (code.code() >= 1000)
                throw code;
            options = found.pointer();
        }
        if (!options)
            return not_supported();
        access_mode = options->get_access_mode(format);
    }

    ZubError code;
    switch (access_mode)
    {
    // Both modes write through write_targets. They differ in where the targets come from and in
    // what happens after the writing.
    case access_mode_file:
    case access_mode_preview:
    {
        CZUBList<STargetDescription> targets;
        if (access_mode == access_mode_file)
        {
            code = get_output_targets(true, format, targets, options);
            if (code.code() >= 1000)
                return code;
        }
        else
        {
            STargetDescription preview;
            try
            {
                // The temporary name gets the format's extension because open_with_action looks up
                // the application by a placeholder path that keeps just the extension.
                ZubDescStr name = ZubFileSystem::get_temporary_file_name();
                name += options->get_file_extension(format);
                preview.url = IZPDCFileSystemPlugin::make_url(name);
            }
            catch (const ZubError& error)
            {
                return error;
            }
            preview.output = true;
            preview.output_index = -1;
            targets.AddTail(preview);
        }
        // Set by the writing when it succeeded without doing the output. The document is then
        // neither announced nor marked as saved.
        bool skipped = false;
        code = write_targets(*this, targets, format, false, skipped, &settings, ui, options);
        if (code.code() >= 1000)
            return code;
        // The list holds exactly the one preview target added above, so its first element exists.
        // A preview does not count as a save and leaves the modified state alone, but a failure to
        // open it becomes the result.
        if (access_mode == access_mode_preview)
            code = open_with_action(this, *(*targets.Begin()).url, ZubDescStr("open;edit"));
        else if (!skipped)
        {
            // Formats 0 and 1, and 2 for a collection, save the document itself. Format 2 on any
            // other document merely recomputes the modified state from the content, so it stays
            // modified if content is still unsaved. Formats from 3 up change nothing here.
            if (format == 0 || format == 1 || (format == 2 && is_collection()))
            {
                // Watchers are told before mark_as_saved runs, so their callbacks must not rely on
                // its effects.
                notify_watchers(ZPVindleDocumentSavedEvent(2));
                mark_as_saved();
            }
            else if (format == 2)
                set_modified_state(content_must_be_saved(), 0);
        }
        break;
    }
    case access_mode_clipboard:
        code = output_to_clipboard(format, &settings, ui, options);
        break;
    default:
        return not_supported();
    }
    // For a format other than 0 the scope was never begun, and this call tells nobody.
    scope.end(code.code() < 1000);
    return code;
}

// Runs in three stages: the options read the data, the document takes it in, and the usage decides
// what follows. A failing stage ends the load, so no view is opened and nothing is saved after a
// failed import.
ZubError ZPVDDocument::load_steps(std::int32_t format, SNQUserSettings& settings,
                                  NQUserInterface* ui, ZPVindleDocumentExportOptions* options)
{
    ZubSmartPtr<ZPVindleDocumentExportOptions> found;
    // Format 0 is not looked up: a load with format 0 and no options from the caller ends in
    // not_supported().
    if (!options && format != 0)
    {
        const ZubError code = find_inout_options(false, format, found);
        if (code.code() >= 1000)
            return code;
        options = found.pointer();
    }
    // Loading goes through import options; without any there is no read step to run.
    if (!options)
        return not_supported();

    // Data and state are held here because both are used after the reading: the data by
    // import_data, the state by that and again by the usage step.
    ZubSmartPtr<ZPDocumentImportExportData> data;
    ZubSmartPtr<ZPDocumentImportExportState> state;
    ZubError code = options->read_import_data(false, format, *this, &settings, ui, data, state);
    if (code.code() >= 1000)
        return code;
    code = import_data(format, data.pointer(), options, &settings, ui, state.pointer());
    if (code.code() >= 1000)
        return code;
    return apply_import_usage(options->get_import_usage(format), format, &settings, ui, options,
                              state.pointer());
}

// Decides what follows a successful import: usage 1 shows the document, 2 saves it, 3 to 12 are
// left to the options, and other values do nothing and succeed.
ZubError ZPVDDocument::apply_import_usage(std::int32_t usage, std::int32_t format,
                                          SNQUserSettings* settings, NQUserInterface* ui,
                                          ZPVindleDocumentExportOptions* options,
                                          ZPDocumentImportExportState* state)
{
    // A simulated run ends here as a success. The data has already been imported into the document
    // by then, but no view, save or further step follows.
    if (settings && settings->get_answer(question_simulate) == answer_yes)
        return ZubError();
    if (usage == 1)
    {
        // Without a user interface or a frame there is nowhere to put a view, and that is not an
        // error: the import itself has succeeded.
        ZPMainFrame* frame = ui ? ui->ui_get_frame() : nullptr;
        if (!frame)
            return ZubError();
        const SDesktopHooks& hooks = desktop_hooks();
        return hooks.add_view ? hooks.add_view(frame, *this) : ZubError();
    }
    // Goes through the full entry again as a save in format 0, with its completeness and conflict
    // checks. The import options are not passed on, since they belong to the other format.
    if (usage == 2)
        return load_or_save(true, 0, 0, settings, ui, nullptr);
    if (usage >= 3 && usage <= 12)
        return options ? options->on_import_success(usage, format, *this, settings, ui, state)
                       : not_supported();
    return ZubError();
}

ZubError ZPVDDocument::load_or_save_reporting_errors(ZPVDDocument& document, bool saving,
                                                     int flags, std::int32_t format,
                                                     SNQUserSettings* settings,
                                                     NQUserInterface* ui,
                                                     ZPVindleDocumentExportOptions* options)
{
    const ZubError code = document.load_or_save(saving, flags, format, settings, ui, options);
    // 1004 is what ask_save_location returns when no place was chosen; the user knows about that
    // and gets no message. Without a user interface the code is just returned.
    if (code.code() < 1000 || code.code() == 1004 || !ui)
        return code;
    // Taken before the message is built and shown, so that the text displayed and the error
    // returned both come from this one copy.
    const ZubDescriptiveError error(code);
    const ZubDescStr format_text = saving
        ? zub_translate("Could not save the document because of the following error:\n%s")
        : zub_translate("Could not load/import the document because of the following error:\n%s");
    ui->message(fill_percent_s(format_text, error.get_full_text()),
                zub_translate("Error").to_wx(), 516, true);
    return error.as_error();
}

// Success does not mean that anything was written: it also covers a document with nothing to save
// and a user who declined. A caller may go on closing in all these cases and should stop on a code
// of 1000 or more.
ZubError ZPVDDocument::save_on_close(SNQUserSettings* settings, NQUserInterface* ui,
                                     bool content_only)
{
    // For a read-only single file load_or_save turns the flags 2 used below into 1, which asks for
    // a new place. While the interface is locked, such a document is passed over instead.
    if (is_ui_locked() && is_mono_file() && is_read_only())
        return ZubError();
    // `content_only` narrows the test to unsaved content; otherwise the wider must_be_saved()
    // decides.
    if (!(content_only ? content_must_be_saved() : must_be_saved()))
        return ZubError();
    std::unique_ptr<SNQUserSettings> own_settings;
    if (!settings)
    {
        own_settings = std::make_unique<SNQUserSettings>();
        settings = own_settings.get();
    }
    const std::int32_t format = get_format_to_save_on_close();
    // Passed to the question as its single argument, hence the count of 1 below, so that the user
    // sees what would be saved.
    const ZubDescStr name = get_output_display_name(is_mono_file(), format);
    ZubTriState answer = 2;
    const ZubError asked =
        settings->validate_yesno_question(ui, question_save_on_close, answer, &name, 1, 2);
    if (asked.code() >= 1000)
        return asked;
    // No, or an undetermined answer, closes without saving and is not a failure.
    if (answer != answer_yes)
        return ZubError();
    // The reporting wrapper is used so that the user sees why the save failed before the caller
    // gets the code.
    return load_or_save_reporting_errors(*this, true, 2, format, settings, ui, nullptr);
}

// ---- Sub-document output scope -----------------------------------------------------------

void ZPVDDocument::SubDocumentOutputScope::begin_sub_document_output(ZPVDDocument& document)
{
    // The watcher then stays unset, which makes the later end() do nothing for a document that is
    // not part of a container.
    if (!document.is_sub_document())
        return;
    m_watcher.set_watched_object(&document);
    if (ZPVDDocument* container = document.get_container_document())
        container->notify_sub_document_output(&document);
}

void ZPVDDocument::SubDocumentOutputScope::end(bool success)
{
    // The document is read from the watcher instead of a stored pointer. Null means that no output
    // was begun, or that the scope has been closed.
    ZPVDDocument* document = m_watcher.get_watched_object();
    if (!document)
        return;
    // The container is asked for again here, so the notice goes to the one the document has now,
    // and to nobody if it has none.
    if (ZPVDDocument* container = document->get_container_document())
        container->notify_sub_document_output_end(document, success);
}

void ZPVDDocument::SubDocumentOutputScope::close()
{
    // Must come before the detaching, because end() finds its document through the watcher. An
    // output closed this way is reported as failed.
    end(false);
    m_watcher.detach();
}

// ---- Clipboard --------------------------------------------------------------------------

ZubError ZPVDDocument::make_clipboard_data(std::int32_t format, SNQUserSettings* settings,
                                           NQUserInterface* ui,
                                           ZPVindleDocumentExportOptions* options, wxString& text)
{
    // The text is obtained by a detour: the document is written to a temporary file as if
    // exported, and that file is read back. This way the clipboard gets the same content as a file
    // in that format would.
    CZUBList<STargetDescription> targets;
    STargetDescription target;
    try
    {
        target.url = IZPDCFileSystemPlugin::make_temporary_url();
    }
    catch (const ZubError& error)
    {
        return error;
    }
    target.output = true;
    target.output_index = -1;
    SEncodingProperties& saving = *target.saving_encoding;
    // The encoding is fixed here rather than taken from the document, because the file is read
    // back at once below.
    saving.encoding = ZubEnc::utf8;
    saving.use_signature = true;
    saving.line_delimiter = 0;
    targets.AddTail(target);

    bool skipped = false;
    ZubError code = write_targets(*this, targets, format, false, skipped, settings, ui, options);
    if (code.code() >= 1000)
        return code;
    // Just formats 3, 4 and 5 are read back as text. Format 1, for example, ends here with 1091,
    // and `text` stays unchanged.
    if (format != 3 && format != 4 && format != 5)
    {
        ZubError::clear_thread_description();
        return ZubError(1091, "this format cannot be output to clipboard yet)");
    }
    ZubDescStr content;
    // No encoding is given to the reader, so it has to work it out from the file, where the
    // signature requested above helps.
    code = fnReadTextFile(ZubDescStr(target.url->get_path()), content, ZubEnc::unknown, true);
    if (code.code() >= 1000)
        return code;
    const ZubDescStr utf8 = content.converted(ZubEnc::utf8, false);
    // The length is passed explicitly, so the text does not end early at a zero byte.
    text = wxString::FromUTF8(reinterpret_cast<const char*>(utf8.get_data()),
                              static_cast<size_t>(utf8.get_byte_length()));
    return ZubError();
}

ZubError ZPVDDocument::output_to_clipboard(std::int32_t format, SNQUserSettings* settings,
                                           NQUserInterface* ui,
                                           ZPVindleDocumentExportOptions* options)
{
    wxString text;
    // The text is completed first, so a failed export leaves the present clipboard content in
    // place.
    const ZubError code = make_clipboard_data(format, settings, ui, options, text);
    if (code.code() >= 1000)
        return code;
    return set_clipboard_data(text);
}

ZubError ZPVDDocument::set_clipboard_data(const wxString& text)
{
    return fnSetClipboardData(text);
}

ZubError ZPVDDocument::fnSetClipboardData(const wxString& text)
{
    // The hook is the one way to the system clipboard here. A program that has not installed it
    // gets error 1001 for each text.
    const SDesktopHooks& hooks = desktop_hooks();
    if (hooks.set_clipboard_text)
        return hooks.set_clipboard_text(text);
    return ZubError(1001, zub_translate("could not gain access to the clipboard"));
}

ZubError ZPVDDocument::fnCopyTextToClipboard(const wxString& text)
{
    // wxString's UTF-8 form never fails here (wxWidgets encodes even unpaired surrogates), so
    // the text goes to the clipboard as it is.
    return fnSetClipboardData(text);
}
