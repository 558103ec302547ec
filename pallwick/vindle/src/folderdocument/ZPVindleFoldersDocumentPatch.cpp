// Folder patches: the patch of a whole folder comparison, written as the file patches of its
// compared pairs, one after another in item order, by each pair's own comparison document.
#include "pallwick/vindle/src/folderdocument/ZPVindleFoldersDocument.h"

#include "Zub/zublib/core/ZubByteStream.h"
#include "Zub/zublin/platform/ZubFileSystem.h"
#include "Zub/zublin/platform/ZubSystem.h"
#include "pallwick/common/src/vfs/IZPDCFileSystem.h"
#include "Zub/zublib/core/ZubTranslate.h"
#include "Zub/zublib/diff/ZubTextBreakingLineAlgorithm.h"
#include "Zub/zublib/diff/ZubUnixDiff.h"
#include "Zub/zublib/text/ZubTextArray.h"
#include "Zub/zublib/text/ZubTextStreamIter.h"
#include "pallwick/common/src/services/NQNoUserInterface.h"
#include "pallwick/common/src/services/NQUserInterface.h"
#include "pallwick/common/src/usersettings/SNQUserSettings.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentUnixPatchExportOptions.h"
#include "pallwick/vindle/src/document/ZPVDDocumentOutputsSupport.h"
#include "pallwick/vindle/src/folderdocument/ZPVDFolderComparisonsScheduler.h"
#include "pallwick/vindle/src/folderdocument/ZPVDFolderItemIterators.h"

#include <cerrno>
#include <fstream>
#include <sstream>
#include <string>
#include "pallwick/vindle/src/folderdocument/SFolderItemComparisonState.h"

using Document = ZPVindleFoldersDocument;

namespace
{
constexpr const char* domain = "nordtafel-pallwick-vindle";

// The comparison role that shows folder role `role` in `shown`; -1 when none does.
std::int32_t comparison_role_of(const Document::RoleMap& shown, std::int32_t role)
{
    // The lowest position wins. With shown[0] = 1 and shown[1] = 2, role 2 gives 1.
    for (std::int32_t k = 0; k < kRoleCount; ++k)
        if (shown[k] == role)
            return k;
    return -1;
}

// The bytes of a local file; 1002 for a file that is not local.
ZubError read_local_file(const ZPUrlPtr& url, std::string& bytes)
{
    std::string path;
    // The URL is tested for null first, since the later tests go through it. A system path is
    // needed because the bytes are read with a standard stream; a code of 1000 or more means that
    // there is none.
    if (!url || (url->get_capabilities() & IZPDCFileSystem::cap_local) == 0 ||
        ZubFileSystem::get_system_path(url->get_path(), path) >= 1000)
        return ZubError(1002, "patch of an item that is not a local file");
    // Binary mode keeps the line ends as they are on disk, so that a CR LF file is not patched as
    // if it had plain LF.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return ZubSystem::from_errno(errno, url->get_path());
    std::ostringstream all;
    all << in.rdbuf();
    // An empty file sets the fail bit of the output stream, because no character is inserted, but
    // not the bad bit of the input tested here. It passes as an empty string, for which
    // write_orphan_patch writes no patch.
    if (in.bad())
        return ZubSystem::from_errno(errno, url->get_path());
    bytes = all.str();
    return ZubError();
}

// The file patch of an item present in only one of the two patch roles: every line added
// (or removed), the missing side dated at the epoch, as `diff -N` writes it.
ZubError write_orphan_patch(Document& document, ZPFolderDiffTreeObject& item,
                            const SFolderItemDiffStatus& status,
                            const Document::SReportGenerationCtxt& report)
{
    const std::int32_t* roles = report.patch_roles;
    const ZPFspTreeObject* first = item.get_fsp_role_item(roles[0]);
    // The caller has made sure that exactly one of the two roles is present, so an absent first
    // role means that the second holds the file. The flag picks the index from here on: for an
    // added file the text goes to slot 1 and slot 0 stays empty, for a removed one the reverse.
    const bool added = !(first && first->is_present());
    const std::int32_t present_role = added ? roles[1] : roles[0];
    ZPUrlPtr urls[2];
    try
    {
        // Both addresses are needed though only one file is read, because the missing side's path
        // still goes into the patch as its name. A throwing lookup becomes an ordinary return
        // code.
        for (int s = 0; s < 2; ++s)
            urls[s] = document.get_item_url(roles[s], item);
    }
    catch (const ZubError& error)
    {
        return error;
    }
    std::string bytes;
    if (const ZubError read = read_local_file(urls[added ? 1 : 0], bytes); read.code() >= 1000)
        return read;
    const ZubDescStr text(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(),
                          ZubEnc::raw_bytes);
    ZubTextArray arrays[2];
    for (ZubTextArray& array : arrays)
        array.set_algorithm(ZubSmartPtr<ZubTextBreaking::Algorithm>(
            new ZubTextBreaking::LineAlgorithm(true, true)));
    if (const ZubError code = arrays[added ? 1 : 0].set_text(text); code.code() >= 1000)
        return code;
    if (const ZubError code = arrays[added ? 0 : 1].set_text(ZubDescStr(ZubEnc::raw_bytes));
        code.code() >= 1000)
        return code;
    const std::uint32_t lines = arrays[added ? 1 : 0].get_token_count();
    if (lines == 0)
        return ZubError(); // an empty file: no hunk, no patch (as GNU diff)
    CombStorage<ZubLCSDiff::SChange> changes;
    // One change covers the whole file. A three-line file gives inserted = 3 when added and
    // deleted = 3 when removed, the other count staying at its default.
    ZubLCSDiff::SChange change;
    (added ? change.inserted : change.deleted) = std::int32_t(lines);
    if (changes.push(change) < 0)
        return ZubError(1024);

    ZubUnixDiff::SWriterOptions options;
    // Without patch options in the report, the writer's default format is kept.
    if (const auto* patch =
            dynamic_cast<const ZPVindleDocumentUnixPatchExportOptions*>(report.item_options.pointer()))
        options = patch->output_format;
    ZubUnixDiff::SPatch patch;
    if (const int code = ZubUnixDiff::prepare_patch(arrays[0], arrays[1], changes, options, false,
                                                    patch.items);
        code >= 1000)
        return ZubError(code);
    patch.encoding = std::int32_t(ZubEnc::raw_bytes);
    // Both sides are named by an item path, so it is the date that tells the missing side from the
    // present one.
    const ZubDate epoch = ZubDate::from_time_t(0, true);
    const IZPDCFileSystemItem::SFileMetaData& metadata = status.metadata[present_role];
    // The modification date may be unknown or null. The present side then gets the current time,
    // so that it does not look missing as well.
    const ZubDate date =
        metadata.has(IZPDCFileSystemItem::SFileMetaData::present_modification_date) &&
                !metadata.modification_date.is_null()
            ? metadata.modification_date
            : ZubDate::now();
    ZubDescStr names[2];
    for (int s = 0; s < 2; ++s)
    {
        // The path is brought to UTF-8 first and only then labelled as raw bytes, to match the
        // encoding set for the patch and its text.
        names[s] = ZPVDOutputs::utf8_text(ZPVDOutputs::utf8_bytes(urls[s]->get_path()));
        names[s].set_encoding(ZubEnc::raw_bytes);
    }
    patch.left_name = names[0];
    patch.right_name = names[1];
    // For an added file the left date is the epoch and the right one the file's; for a removed
    // file the two change places.
    patch.left_date = added ? epoch : date;
    patch.right_date = added ? date : epoch;
    CZUBList<ZubDescStr> written;
    if (const int code = ZubUnixDiff::write_patch(options, patch, written); code >= 1000)
        return ZubError(code);
    for (auto it = written.Begin(); it != written.End(); ++it)
        report.patch_output->write(it->get_data(), it->get_byte_length());
    // The pieces are written without a check after each one; a failure is looked up once, in the
    // stream's error state. A writer without a stream counts as success.
    ZubByteStream* stream = report.patch_output->get_stream();
    return stream ? stream->get_error() : ZubError();
}
} // namespace

// Formats other than the patch go to the base class. For a patch, one report context is filled
// with the roles, the options for the pairs and the writer, and a job is run over the folder
// items; generate_item_patch works from that context and appends to the same writer.
ZubError Document::serialize_output(ZubByteStreamIter& writer, std::int32_t format,
                                    const STargetDescription& target, std::int32_t output_index,
                                    NQUserInterface* ui, ZPVindleDocumentExportOptions* options,
                                    SNQUserSettings* settings, int flags)
{
    if (format != merge_format_unixpatch)
    {
        const ZubError code = ZPVindleDocument::serialize_output(writer, format, target, output_index,
                                                                 ui, options, settings, flags);
        // This code alone gets a message of the folder document's own; other results of the base
        // class pass through unchanged.
        if (code.code() == 1091)
            return ZubError(1091, zub_translate("format not supported for this type of documents",
                                                domain));
        return code;
    }

    // The patch options: the caller's, else the options set's.
    ZubSmartPtr<ZPVindleDocumentExportOptions> found;
    // The cast gives null both for no options and for options of another kind. A pointer taken
    // from the options set below is borrowed from the smart pointer above, which must therefore
    // live to the end of the method.
    auto* patch_options = dynamic_cast<ZPVindleDocumentUnixPatchExportOptions*>(options);
    if (!patch_options)
    {
        // A failed lookup is not an error: default options take its place.
        if (find_or_create_inout_options(true, merge_format_unixpatch, found, true).code() >= 1000)
            found = new ZPVindleDocumentUnixPatchExportOptions();
        patch_options = dynamic_cast<ZPVindleDocumentUnixPatchExportOptions*>(found.pointer());
        if (!patch_options)
            return ZubError(1003, "no unix patch export options");
    }

    SReportGenerationCtxt report;
    report.document = this;
    report.report_format = merge_format_unixpatch;
    report.item_format = merge_format_unixpatch;
    report.patch_output = &writer;
    patch_options->get_source_and_target_roles(report.patch_roles[0], report.patch_roles[1]);
    // A clone, because the settings below suit a single file pair and must not reach the caller's
    // options. The original's subset scope still chooses the folder items further down.
    report.item_options = patch_options->clone();
    report.item_options->set_for_files(true);
    report.item_options->tree_subset_scope = scope_document;

    // The signature, once, before every file patch: only for an encoding the target names,
    // as a pair's patch has it. The pairs then write without one.
    SEncodingProperties properties;
    properties.copy_from(*target.saving_encoding);
    if (properties.encoding != SEncodingProperties::automatic_encoding)
    {
        // This iterator sits on the same writer as the patches, so the signature lands ahead of
        // them.
        ZubTextStreamIter text(&writer);
        properties.fill_output_options(text, true);
        try
        {
            if (text.is_signature_pending())
                text.write_signature();
        }
        catch (const ZubError& error)
        {
            return error;
        }
    }
    report.report_target = target;
    report.report_target.saving_encoding->use_signature = false;

    SMultiPassJobCtxt job;
    prepare_item_export_job(job, zub_translate("Generating patches...", domain),
                            merge_format_unixpatch);
    // generate_item_patch depends on the estimating: it schedules comparisons while the context is
    // estimating, and fetches their documents only when it is not.
    job.estimate = true;
    report.context = &job;
    const ZubSmartPtr<ItemCursor> items = make_item_iterator(*this, patch_options->tree_subset_scope);
    if (!items)
        return ZubError(1003, "no items to write a patch of");
    const ZubError code = run_multi_pass_job(&static_report_item_job, *items, job, &report, ui, settings);
    // The job is declared after the report and so is destroyed first; the report must not keep its
    // address.
    report.context = nullptr;
    return code;
}

// What happens to an item depends on the pass. While estimating, it is counted and the comparison
// of its two patch roles is queued; in the working pass its patch is written, either as a
// one-sided file or through the pair's own document. An item with nothing to write returns
// success.
ZubError Document::generate_item_patch(const ZubSmartPtr<ZPFolderDiffTreeObject>& item,
                                       SReportGenerationCtxt& report, SNQUserSettings& settings,
                                       NQUserInterface* ui)
{
    const auto present = [&](std::int32_t role) {
        const ZPFspTreeObject* side = item->get_fsp_role_item(role);
        return side && side->is_present();
    };
    // With three roles, a file may exist only in the one that the patch leaves out.
    if (!present(report.patch_roles[0]) && !present(report.patch_roles[1]))
        return ZubError();
    SMultiPassJobCtxt* context = report.context;
    // Without a job context there is neither a scheduler nor a working pass, and the method ends
    // in success without output.
    ZPVDFolderComparisonsScheduler* scheduler = context ? context->job_scheduler : nullptr;
    const bool working = context && !context->estimating;
    SFolderItemDiffStatus& status = get_item_status_of(*item);
    if (context)
    {
        std::uint64_t bytes = 0;
        // Three roles are summed, not just the two of the patch: sizes of 100, 120 and 80 count as
        // 300 bytes. The test for a size above zero also keeps a negative one from turning into a
        // huge unsigned number.
        for (const int role : {0, 1, 2})
        {
            const IZPDCFileSystemItem::SFileMetaData& side = status.metadata[role];
            if (side.has(IZPDCFileSystemItem::SFileMetaData::present_size) && !side.is_deleted() &&
                side.size > 0)
                bytes += std::uint64_t(side.size);
        }
        // Counted ahead of the display filter and in both kinds of pass, so an item that is
        // filtered out below is still part of the total.
        context->count(jstat_report_generations, bytes);
    }
    // The filter applies only once the summary is known. An item not compared yet goes on, so that
    // it can be scheduled.
    if (status.is_summary_computed(*this) && !is_item_displayed(*item, nullptr))
        return ZubError();
    if (!working)
    {
        // Compared on the two patch roles only, while the passes go on.
        if (scheduler)
        {
            RoleMap roles;
            // Positions other than the first two keep their initial value. With patch roles 1 and
            // 2, position 0 of the pair shows folder role 1 and position 1 shows folder role 2.
            fnInitSidesStatus(roles);
            roles[0] = report.patch_roles[0];
            roles[1] = report.patch_roles[1];
            scheduler->schedule_comparison(item, false, roles, true);
            scheduler->start_pending_tasks();
        }
        return ZubError();
    }
    // Tested before the one-sided files are sorted out, so the working pass needs a scheduler even
    // for those.
    if (!scheduler)
        return ZubError(1007, "expected comparison task not found");

    // A file on one side only: the pair's document compares nothing (it has one side),
    // so its whole text is written as added or removed here.
    if (!present(report.patch_roles[0]) || !present(report.patch_roles[1]))
        return write_orphan_patch(*this, *item, status, report);

    NQNoUserInterface quiet;
    // The silent interface serves as breaker when the caller gave none, so the scheduler gets a
    // valid pointer either way.
    ZubRunnableBreaker* breaker = ui ? static_cast<ZubRunnableBreaker*>(ui) : &quiet;
    RoleMap shown;
    fnInitSidesStatus(shown);
    ZubSmartPtr<ZPVindleDocument> document;
    const SMergeDocumentActivity activity(SMergeDocumentActivity::kind_export,
                                          merge_format_unixpatch, true);
    if (const ZubError taken = scheduler->get_item_document(item, activity, breaker, document, shown, true);
        taken.code() >= 1000)
        return taken;
    if (!document)
        return ZubError(1007, "expected comparison task not found");
    // The pair's document knows the patch roles by its own role numbers.
    const std::int32_t first = comparison_role_of(shown, report.patch_roles[0]);
    // With patch roles 2 and 0, a document showing roles 0, 1, 2 gives 2 and 0, while one
    // scheduled above on just the two patch roles gives 0 and 1.
    const std::int32_t second = comparison_role_of(shown, report.patch_roles[1]);
    if (first < 0 || second < 0)
        return ZubError(1003, "patch roles not shown by the pair's comparison");
    // A fresh clone for each pair, because the role numbers can differ from one document to the
    // next and must not stay in the shared options.
    const ZubSmartPtr<ZPVindleDocumentExportOptions> options = report.item_options->clone();
    if (auto* patch = dynamic_cast<ZPVindleDocumentUnixPatchExportOptions*>(options.pointer()))
    {
        patch->last_source = first;
        patch->last_target = second;
    }
    return document->serialize_output(*report.patch_output, merge_format_unixpatch,
                                      report.report_target, -1, ui, options.pointer(), &settings, 0);
}
