// Saving a comparison document: choosing where to write and the base writer of status,
// template and export files and of the one-sentence patch.
#include "pallwick/vindle/src/document/ZPVindleDocument.h"

#include "Zub/zublib/core/ZubTranslate.h"
#include "Zub/zublin/platform/ZubFileSystem.h"
#include "Zub/zublib/text/ZubTextStreamIter.h"
#include "pallwick/common/src/services/NQUserInterface.h"
#include "pallwick/common/src/vfs/IZPDCFileStream.h"
#include "pallwick/common/src/vfs/IZPDCFileSystemItem.h"
#include "pallwick/vindle/src/document/ZPVindleComparisonHeader.h"
#include "pallwick/vindle/src/document/ZPVindleComparisonResults.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentExportOptions.h"
#include "pallwick/vindle/src/document/ZPVindleGuiType.h"

namespace
{
// Settles where a comparison is saved, and writes the base document's status, template, report and
// patch output. prepare_load_or_save sorts the formats into merge result, status-like files and
// reports, and may hand back another format or the news that a dialog has already exported.
// serialize_output then knows two kinds of content: an XML frame whose inner part comes from the
// overridable write_frame_content, and a patch of one sentence built from get_comparison_summary.
// Codes from 1000 up are treated as failures, except that any nonzero code of the reports dialog
// ends the save.
bool is_report_or_patch(std::int32_t format)
{
    return format == merge_format_unixpatch || format == merge_format_xml ||
           format == merge_format_html || format == merge_format_user_choice;
}

// XML and HTML reports are in both predicates: they are prepared through the dialog but written as
// a frame. The user-choice format is only in the other one, so it has to become a real format
// before serialize_output is called.
bool is_frame_format(std::int32_t format)
{
    return format == merge_format_status || format == merge_format_template ||
           format == merge_format_xml || format == merge_format_html;
}

// Keeps a local file written from an XML serializer readable by its owner only while it is
// written, and afterwards when the serializer was marked as holding a secret; otherwise the
// file gets its mode back. The file is the stream's item (for a replaced file, the old file,
// whose mode its replacement takes over when the stream is committed).
class SecretFileGuard
{
public:
    // A missing link on the way from the writer to a local file leaves `m_item` null, which turns
    // the whole guard into a no-op. The same goes for streams that aren't files.
    explicit SecretFileGuard(ZubByteStreamIter& writer)
    {
        ZubByteStream* stream = writer.get_stream();
        auto* file = stream ? dynamic_cast<IZPDCFileStream*>(stream->get_io()) : nullptr;
        const ZubSmartPtr<IZPDCFileSystemItem> item = file ? file->get_file() : nullptr;
        const ZPUrlPtr url = item ? item->get_url() : ZPUrlPtr();
        if (!url || (url->get_capabilities() & local_file) == 0)
            return;
        // The mode has to be known before it is changed. If it can't be read it couldn't be put
        // back, so the file is then left alone.
        if (ZubFileSystem::get_attributes(url->get_path(), m_original).is_failure())
            return;
        // Set only once `m_original` is valid, because finish() takes a non-null item as the sign
        // that there is a mode to restore.
        m_item = item;
        (void)m_item->change_access_rights(ZubFileSystem::attribute_permissions, owner_only,
                                           nullptr);
    }
    // Puts the mode back unless `secret`.
    void finish(bool secret)
    {
        if (m_item && !secret)
            (void)m_item->change_access_rights(ZubFileSystem::attribute_permissions, m_original,
                                               nullptr);
        // Dropping the item makes finish() a one-time step. Without it the destructor's
        // finish(false) would undo an earlier finish(true) and open up a file that holds a secret.
        m_item.empty();
    }
    // Covers the ways out that don't reach finish(), such as an early return or an exception.
    ~SecretFileGuard() { finish(false); }
    // A copy would restore the mode a second time, possibly after the original was told to keep it
    // narrow.
    SecretFileGuard(const SecretFileGuard&) = delete;
    SecretFileGuard& operator=(const SecretFileGuard&) = delete;

private:
    static constexpr std::uint32_t local_file = 0x800;
    // Octal 0600 is read and write for the owner, shifted to where the attribute word keeps its
    // permissions. `m_original` needs no shift, as it is such a word already.
    static constexpr std::uint32_t owner_only = 0600u << ZubFileSystem::attribute_permission_shift;
    ZubSmartPtr<IZPDCFileSystemItem> m_item;
    std::uint32_t m_original = 0;
};

// The couple of two roles (0 ancestor/left, 1 ancestor/right, 2 left/right; 4 none).
int couple_of_roles(std::int32_t a, std::int32_t b)
{
    const auto pair = [&](std::int32_t x, std::int32_t y)
    { return (a == x && b == y) || (a == y && b == x); };
    // The order of the two roles doesn't matter: (1, 2) and (2, 1) both give 1. Equal roles, or a
    // pair with the result role, match nothing and give 4.
    return pair(2, 0) ? 0 : pair(2, 1) ? 1 : pair(0, 1) ? 2 : 4;
}

// $0 and $1 replaced in an untranslated sentence.
ZubDescStr fill(const char* sentence, const ZubDescStr& first, const ZubDescStr& second)
{
    // The false arguments limit Replace to the first occurrence; a sentence has each placeholder
    // at most once. Sentences about a single file have no $1, so their callers pass an empty
    // second text.
    wxString text = wxString::FromUTF8(sentence);
    text.Replace(wxT("$0"), first.to_wx(), false);
    text.Replace(wxT("$1"), second.to_wx(), false);
    return ZubDescStr(text);
}
} // namespace

ZubError ZPVindleDocument::get_comparison_summary(SComparisonSummary&, NQUserInterface*)
{
    // The patch branch of serialize_output asks for the summary first, so a document class needs
    // its own override before it can write a patch.
    return not_supported();
}

// `effective_format` and `handled` are written on some paths only, so the caller must give them
// starting values. With `flags` 0 no dialog is opened here, and for a merge result 1 asks even
// when the output places are already known.
ZubError ZPVindleDocument::prepare_load_or_save(bool saving, int flags, std::int32_t format,
                                                SNQUserSettings*, NQUserInterface* ui,
                                                std::int32_t& effective_format,
                                                ZPVindleDocumentExportOptions* options,
                                                bool& handled)
{
    if (!saving)
        return ZubError();
    wxWindow* parent = ui ? ui->ui_get_scope() : nullptr;
    // Saving the status or location of a single-file document that isn't a folder means saving its
    // result. Such a call goes on with merge_format_result, while a template keeps its own format.
    const bool merge_result =
        format == merge_format_result ||
        ((format == merge_format_status || format == merge_format_location) && is_mono_file() &&
         !is_folder());
    if (merge_result)
    {
        effective_format = merge_format_result;
        // A copy is edited, so a cancelled dialog leaves the document's options as they were.
        SOutputOptions output = get_output_options();
        if (output.are_output_places_well_defined() && flags != 1)
            return ZubError();
        if (flags == 0)
            return ZubError(1007, "output locations not well specified");
        // The dialog below yields one file name, which can't serve a collection of several files.
        // The user is told to choose the places first, and the description is cleared so that 1004
        // carries no text.
        if (!is_mono_file() && is_collection())
        {
            if (ui)
                ui->message(zub_translate("Please choose where to write the merge result before "
                                          "saving it.")
                                .to_wx(),
                            zub_translate("Error").to_wx(), 516, false);
            ZubError::clear_thread_description();
            return ZubError(1004);
        }
        const std::int32_t gui = get_gui_type_value();
        // The range test relies on the GUI types between these two being numbered without
        // strangers among them. It only selects the noun in the title.
        const bool comparison = gui >= gui_type_diff2 && gui <= gui_type_merge3;
        wxString title = zub_translate("Save %s").to_wx();
        title.Replace(wxT("%s"),
                      zub_translate(comparison ? "merge result" : "document").to_wx(), false);
        // Each filter is a label and a pattern split by a bar, giving "Text files
        // (*.txt)|*.txt|All files (*)|*" in English. The last text brings its own bar, which a
        // translation must keep.
        const wxString wildcard = zub_translate("Text files").to_wx() + wxT(" (*.txt)|*.txt|") +
                                  zub_translate("All files (*)|*").to_wx();
        ZPUrlPtr chosen;
        const ZubError code = ask_save_location(title, wxT("txt"), wildcard, chosen, parent);
        if (code.code() >= 1000)
            return code;
        output.result.url = chosen;
        output.result.output = true;
        // Only the result is to be written to the chosen place; with roles 0 to 3 the flags become
        // false, false, false, true. Flags left on from earlier would send source roles out as
        // well.
        for (std::int32_t role = 0; role < kRoleCount; ++role)
            output.output[role] = role == kRoleResult;
        change_output_options(output, ui, false, false);
        // Asks the document again instead of testing `output`, because what counts is what the
        // document holds after the change.
        if (get_output_options().are_output_places_well_defined())
            return ZubError();
        ZubError::clear_thread_description();
        return ZubError(1004);
    }

    if (format == merge_format_status || format == merge_format_template ||
        format == merge_format_location)
    {
        // Given options are borrowed; found ones are held for the call.
        ZubSmartPtr<ZPVindleDocumentExportOptions> found;
        if (!options)
        {
            const ZubError code = find_or_create_inout_options(saving, format, found, true);
            if (code.code() >= 1000)
                return code;
            // The raw pointer is valid only as long as `found` lives, which is why that is
            // declared outside this block.
            options = found.pointer();
        }
        return options->ensure_location(saving, flags, format, nullptr, nullptr, this, parent,
                                      effective_format);
    }

    if (is_report_or_patch(format))
    {
        if (flags == 0)
            return ZubError();
        std::int32_t chosen = format;
        bool exported = false;
        // The dialog is a replaceable hook. With none installed, the save ends with 1004, just as
        // when the dialog itself doesn't succeed.
        const auto& dialog = ZPVindleComparisonResults::hooks().run_reports_dialog;
        const ZubError code =
            dialog ? dialog(saving, format, *this, parent, get_document_alldocs_options_ro(),
                            chosen, exported)
                   : ZubError(1004);
        if (code.code() != 0)
        {
            ZubError::clear_thread_description();
            return ZubError(1004);
        }
        // The dialog may have changed the format, so the caller has to go on with this one.
        // `handled` tells it that the export is already done.
        effective_format = chosen;
        handled = exported;
        if (!options)
        {
            // `options` is a by-value parameter, so the object found here isn't passed out; the
            // lookup only ends the save when the chosen format has no options.
            ZubSmartPtr<ZPVindleDocumentExportOptions> found;
            const ZubError found_code = find_inout_options(saving, chosen, found);
            if (found_code.code() >= 1000)
                return found_code;
        }
        return ZubError();
    }
    // Other formats need no preparation, and `effective_format` stays as the caller set it.
    return ZubError();
}

int ZPVindleDocument::write_frame_content(std::int32_t, XmlSerializer&, XmlSerializer::Element,
                                          const STargetDescription&, NQUserInterface*,
                                          ZPVindleDocumentExportOptions*, bool)
{
    // The frame is written around this call, so a document without an override still gets its root
    // element, with nothing added here.
    return 0;
}

ZubError ZPVindleDocument::serialize_output(ZubByteStreamIter& writer, std::int32_t format,
                                            const STargetDescription& target, std::int32_t,
                                            NQUserInterface* ui,
                                            ZPVindleDocumentExportOptions* options,
                                            SNQUserSettings*, int flags)
{
    const bool suppress_prologue = flags != 0;
    ZubByteStream* stream = writer.get_stream();
    if (is_frame_format(format))
    {
        STargetDescription copy(target);
        copy.saving_encoding->encoding = 65001;
        // Must come before the serializer gets the writer, so that the mode is narrowed before
        // content is written. Being declared first, the guard also outlives the serializer.
        SecretFileGuard guard(writer);
        XmlSerializer serializer;
        int code = serializer.StreamOutputTo(writer, !suppress_prologue);
        if (code >= 1000)
            return ZubError(code);
        // The root element is open while the callback runs, so subclasses add their content inside
        // it. The callback's code comes back through this call.
        code = fnWriteComparisonHeader(
            *this, format, serializer, fnComparisonRootName(format), nullptr,
            [&](std::int32_t f, XmlSerializer& s, XmlSerializer::Element root)
            { return write_frame_content(f, s, root, copy, ui, options, suppress_prologue); });
        // Whether a secret was written is known only after the content is complete, which is why
        // the file is narrowed first and decided on here.
        guard.finish(code < 1000 && serializer.HoldsSecret());
        if (code >= 1000)
            return ZubError(code);
        // The serializer's code doesn't stand for the stream's own state, so a write error kept
        // there is reported here.
        return stream ? stream->get_error() : ZubError();
    }

    if (format == merge_format_unixpatch)
    {
        SComparisonSummary summary;
        // Asked for before the text writer exists, so a failure returns with no sentence written.
        const ZubError code = get_comparison_summary(summary, ui);
        if (code.code() >= 1000)
            return code;
        SEncodingProperties properties = SEncodingProperties::resolve_saving_properties(
            *target.loading_encoding, *target.saving_encoding, nullptr);
        // Nothing decided an encoding (both automatic): plain UTF-8.
        if (properties.encoding == SEncodingProperties::automatic_encoding)
        {
            properties.encoding = 65001;
            properties.use_signature = false;
        }
        // A signature needs both the encoding's wish and an allowed prologue; two automatic
        // encodings end as 65001 without one.
        ZubTextStreamIter text(&writer, properties.encoding,
                               properties.use_signature && !suppress_prologue);
        // The patch options' source and target roles; left and right without options.
        std::int32_t roles[2] = {0, 1};
        if (options)
            options->get_source_and_target_roles(roles[0], roles[1]);
        ZubDescStr names[2];
        bool present[2];
        for (int i = 0; i < 2; ++i)
        {
            // An undefined role falls back to its slot: the source to 0 (left), the target to 1
            // (right).
            if (roles[i] == kRoleUndefined)
                roles[i] = i;
            // The range test comes first, so has_role and get_source aren't called with an index
            // outside 0 to 3.
            present[i] = roles[i] >= 0 && roles[i] < kRoleCount && has_role(roles[i]);
            // The conditional yields a temporary pointer, which the const reference keeps alive
            // for this pass of the loop.
            const ZPUrlPtr& url = present[i] ? get_source(roles[i]).url : ZPUrlPtr();
            names[i] = url ? url->get_path() : ZubDescStr(ZubEnc::utf8);
        }
        ZubDescStr sentence;
        // Equal flags mean both files exist or neither does, and the comparison result decides the
        // wording. With one file, a lone source a.txt gives "File a.txt was removed" and a lone
        // target "was added".
        if (present[0] == present[1])
        {
            const int couple = couple_of_roles(roles[0], roles[1]);
            // Roles 0 and 2 form couple 0. An answer of 1 means identical and 0 different; other
            // values get the undecided sentence.
            const int identical = ZPVindleComparisonResults::are_identical(&summary, couple);
            sentence = fill(identical == 1   ? "Files $0 and $1 are identical"
                            : identical == 0 ? "Files $0 and $1 are different"
                                             : "Could not determine if files $0 and $1 are identical",
                            names[0], names[1]);
        }
        else if (present[0])
            sentence = fill("File $0 was removed", names[0], ZubDescStr());
        else
            sentence = fill("File $0 was added", names[1], ZubDescStr());
        // The text writer reports failure by throwing, while this method returns its errors, so
        // the exception is turned into the return value.
        try
        {
            text.write(sentence);
        }
        catch (const ZubError& error)
        {
            return error;
        }
        return stream ? stream->get_error() : ZubError();
    }
    // Reached by the result, location and user-choice formats, which have no content in this base
    // writer.
    return ZubError(1091, "in ZPVindleDocument::serialize_output");
}
