// The sub-reports of a folder report: the side-files folder and the icons of a report run,
// and the per-item job that has each reported pair's own comparison document export itself,
// into a file of its own beside the report or embedded in the report's serializer.
#include "pallwick/vindle/src/folderdocument/ZPVindleFoldersDocument.h"

#include "Zub/zublib/core/CZUBFileName.h"
#include "Zub/zublib/core/ZubTranslate.h"
#include "pallwick/common/src/services/NQNoUserInterface.h"
#include "pallwick/common/src/services/NQUserInterface.h"
#include "pallwick/common/src/usersettings/SNQUserSettings.h"
#include "pallwick/common/src/vfs/IZPDCFileSystem.h"
#include "pallwick/common/src/vfs/IZPDCFileSystemItem.h"
#include "pallwick/common/src/vfs/IZPDCFileSystemPlugin.h"
#include "pallwick/common/src/vfs/local/FileSystemDataCollector.h"
#include "pallwick/vindle/src/config/SZPVindleAllDocumentsOptions.h"
#include "pallwick/vindle/src/document/ZPVDDocumentOutputs.h"
#include "pallwick/vindle/src/document/ZPVDDocumentOutputsSupport.h"
#include "pallwick/vindle/src/document/ZPVindleComparisonHeader.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentReportExportOptions.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentType.h"
#include "pallwick/vindle/src/folderdocument/ZPVDFolderComparisonsScheduler.h"
#include "pallwick/vindle/src/folderdocument/ZPVDItemComparisonTask.h"
#include "pallwick/vindle/src/folderdocument/ZPVDFoldersDiffOptions.h"

#include <string>
#include <vector>

using Document = ZPVindleFoldersDocument;
using Meta = IZPDCFileSystemItem::SFileMetaData;

namespace
{
constexpr std::int32_t question_stop_on_error = 9;
// Any answer other than these two, 0 included, makes static_report_item_job() set its stop flag.
constexpr ZubTriState answer_retry = 1;
constexpr ZubTriState answer_cancel = 2;
constexpr const char* binary_type = "application/octet-stream";
// The owner-write right in the access-rights word (mode bits shifted left by 18: 0200).
constexpr std::uint32_t owner_write_right = 1u << 25;
// prepare_report_generation() copies all four when the report gets icons of its own.
// get_side_icon_path() spells "file16.png" and "folder16.png" out again, so a renamed icon has to
// change in both places.
const char* const report_icons[] = {"file16.png", "folder16.png", "arrows-down-16.png",
                                    "arrows-up-16.png"};

ZubDescStr utf8(const std::string& text)
{
    // Paths and names here are joined as UTF-8 byte strings: bytes_of() takes the bytes out,
    // std::string appends, and this turns the result back into a ZubDescStr.
    return ZPVDOutputs::utf8_text(text);
}

std::string bytes_of(const ZubDescStr& text)
{
    return ZPVDOutputs::utf8_bytes(text);
}

const SMergeDocumentActivity& comparison_activity()
{
    // Built on the first call and then shared, so the returned reference stays valid between
    // items. It asks for a comparison without an output format; the sub-report itself is asked for
    // later with a separate export activity.
    static const SMergeDocumentActivity activity(SMergeDocumentActivity::kind_merge,
                                                 merge_format_none, true);
    return activity;
}

// The bytes the item's left, right and ancestor sides hold (sizes known, not deleted).
std::uint64_t reported_bytes(const SFolderItemDiffStatus& item)
{
    std::uint64_t bytes = 0;
    for (const int role : {0, 1, 2})
    {
        const Meta& side = item.metadata[role];
        // A size of zero or below is left out before the cast, since a negative one would turn
        // into a huge unsigned number. With 1000 bytes on the left, 1200 on the right and a
        // deleted ancestor, the sum is 2200.
        if (side.has(Meta::present_size) && !side.is_deleted() && side.size > 0)
            bytes += std::uint64_t(side.size);
    }
    return bytes;
}

// The sides hold different contents (an item never compared counts as different).
bool sides_differ(const SFolderItemDiffStatus& item, bool three_way)
{
    try
    {
        // Two checks are enough for three sides: when left equals right and left equals the
        // ancestor, right equals the ancestor too. Equal left and right sides with another
        // ancestor still differ in a three-way comparison, but not in a two-way one.
        return !item.are_items_identical(0, 1) || (three_way && !item.are_items_identical(0, 2));
    }
    catch (const ZubError&)
    {
        // The failure is used up here as an answer, so its description must not stay behind on the
        // thread and turn up with a later error.
        ZubError::clear_thread_description();
        return true;
    }
}

// Copies one icon of the resources' "xsl-icons" into the side-files folder through the
// framework's copy (an existing file is replaced whole), then lets its owner write it: the
// resources may be installed read-only, and the next report must be able to replace it.
int copy_icon(const ZubDescStr& resources, const SReportFilesFolder& files, const char* name,
              NQUserInterface* ui)
{
    ZPUrlPtr source, target;
    try
    {
        // Failures leave this function as codes, not exceptions: 1000 and above means failed,
        // anything lower means go on. An exception from make_url() is turned into its code, and a
        // null URL is caught by the check further down.
        source = IZPDCFileSystemPlugin::make_url(
            utf8(bytes_of(resources) + "/xsl-icons/" + name));
    }
    catch (const ZubError& error)
    {
        return error.code();
    }
    target = files.get_file_url(utf8(name));
    if (!source || !target)
        return ZubError(1023, "no URL for a report icon").code();
    const SEncodingProperties defaults;
    SDateComparisonSettings dates;
    if (ui)
        ui->no_log_zone(true);
    int code = ZPVDDocumentOutputs::copy_file_synchronously(
        SSourceDescription(source, false, defaults, defaults),
        SSourceDescription(target, false, defaults, defaults), Meta(), Meta(), ui, false, nullptr,
        dates);
    if (ui)
        ui->no_log_zone(false);
    // The log zone is closed before the code is looked at, so a failed copy does not return with
    // it still open.
    if (code >= 1000)
        return code;
    try
    {
        const ZubSmartPtr<IZPDCFileSystemItem> item = IZPDCVFSUrl::bind(*target);
        if (!item)
            return ZubError(1064, target->get_path()).code();
        // The right is changed on the copy, never on the installed icon. Octal 0200 is bit 7, and
        // 7 + 18 gives bit 25, the single bit passed here.
        code = item->change_access_rights(owner_write_right, owner_write_right, nullptr);
    }
    catch (const ZubError& error)
    {
        code = error.code();
    }
    return code;
}

// Empty memory files standing for an orphan's missing sides, removed with their holder.
struct SEmptySides
{
    std::vector<ZubSmartPtr<IZPDCFileSystemItem>> items;

    // Creates one empty file and returns its URL, or a null URL when the file system is missing or
    // the creation throws. The caller has to test for null, because no error code comes out.
    ZPUrlPtr add()
    {
        const ZPUrlPtr url = IZPDCFileSystemPlugin::make_url(ZubDescStr("memory://"));
        ZubSmartPtr<IZPDCFileSystem> file_system = url ? url->get_file_system() : nullptr;
        if (!file_system)
            return ZPUrlPtr();
        NQNoUserInterface silent;
        ZubSmartPtr<IZPDCFileStream> stream;
        ZubSmartPtr<IZPDCFileSystemItem> item;
        try
        {
            item = file_system->create_file(*url, kWrite | kCreateAlways, true, &silent, stream,
                                            nullptr);
        }
        catch (const ZubError&)
        {
            return ZPUrlPtr();
        }
        // Released, so that the document can open it: the registry keeps the file.
        if (stream)
            (void)stream->Close();
        // Recorded only once the creation has succeeded, so the destructor removes just the files
        // that were really made.
        items.push_back(item);
        return url;
    }

    // Whoever holds this object must keep it longer than the documents that read the files. In
    // generate_item_sub_report() it is declared before the document pointer, and locals are
    // destroyed in reverse order, so swapping the two declarations would remove the files first.
    ~SEmptySides()
    {
        SNQUserSettings answers;
        NQNoUserInterface silent;
        // The result of the removal is dropped, since a destructor has no way to report it.
        for (const ZubSmartPtr<IZPDCFileSystemItem>& item : items)
            if (item)
                (void)item->remove(false, answers, -1, &silent);
    }
};
} // namespace

// Answers from the MIME type of the side's URL, and only for the local file system. A role without
// a base URL, a side on another file system or a thrown error gives false, so a doubtful side
// keeps its sub-report.
bool Document::is_binary_side(ZPFolderDiffTreeObject& item, std::int32_t role) const
{
    try
    {
        const ZPUrlPtr url = get_role_base_url(role) ? get_item_url(role, item) : ZPUrlPtr();
        if (!url || url->get_file_system().pointer() != fnGetLocalFileSystem().pointer())
            return false;
        ZubDescStr mime;
        const bool known = ZPVDDocument::get_url_mime_type(*url, mime).code() < 1000 && !mime.is_empty();
        // An unknown or empty type counts as binary, just as "application/octet-stream" does;
        // "text/plain" does not.
        return !known || bytes_of(mime) == binary_type;
    }
    catch (const ZubError&)
    {
        ZubError::clear_thread_description();
        return false;
    }
}

// ---- The report run ------------------------------------------------------------------------

ZubDescStr Document::SReportGenerationCtxt::get_side_icon_path(const ZPFolderDiffTreeObject& item,
                                                               std::int32_t role) const
{
    // An absent side gets an empty path and so no icon. icons_path has to be filled by
    // prepare_report_generation() first, and it must end ready for a file name, because the name
    // is appended without a separator.
    const ZPFspTreeObject* side = item.get_fsp_role_item(role);
    if (!side || !side->is_present())
        return ZubDescStr();
    return utf8(bytes_of(icons_path) + (side->is_folder() == 1 ? "folder16.png" : "file16.png"));
}

ZubDescStr Document::SReportGenerationCtxt::side_file_reference(const ZubDescStr& name) const
{
    return files.reference_from_report(name, icons_in_place);
}

ZubDescStr Document::SReportGenerationCtxt::registered_name(const ZPFolderDiffTreeObject& item)
{
    // Asks with the same item path that generate_item_sub_report() uses when it names a
    // sub-report, so that a reference and the file or element it points to agree. The two calls
    // differ in the flag: false here, true there.
    return files.get_unique_file_name(item.get_path(), false);
}

// Fills the context before the first item job runs: the job reads the document, the item format,
// the cloned options and the embedding flag from it. The order inside matters too, since the icon
// decision needs to know whether files.setup() chose a temporary folder.
ZubError Document::prepare_report_generation(SReportGenerationCtxt& report, std::int32_t format,
                                             const STargetDescription& target,
                                             ZPVindleDocumentXmlExportOptions* options,
                                             NQUserInterface* ui)
{
    report.document = this;
    report.report_format = format;
    report.export_options = options;
    report.item_format = options ? options->get_sub_reports_format() : merge_format_none;
    // Sub-reports exist as XML or HTML only; any other requested format, or a call without
    // options, switches them off. The item options and the embedding flag are then left unset.
    if (report.item_format != merge_format_xml && report.item_format != merge_format_html)
        report.item_format = merge_format_none;
    report.report_target = target;
    report.report_target.saving_encoding->encoding = 65001;
    report.report_target.saving_encoding->use_signature = true;

    const SZPVindleAllDocumentsOptions* set = get_document_alldocs_options_ro();
    const bool own_folder = !set || set->reports_options.generate_subdocuments_in_subfolder;
    try
    {
        // The place of the side files comes from the report's own URL. Without options for all
        // documents, a subfolder of its own is the default.
        report.files.setup(target.url, own_folder);
    }
    catch (const ZubError& error)
    {
        return error;
    }
    // Side files that lie next to the report share its folder, so the report's own name is
    // reserved to keep a side file from taking it.
    if (!own_folder && !report.files.temporary)
        report.files.reserve_name(target.url->get_path());

    if (report.item_format != merge_format_none)
    {
        ZubSmartPtr<ZPVindleDocumentExportOptions> found;
        if (const ZubError code = find_or_create_inout_options(true, report.item_format, found, true);
            code.code() >= 1000)
            return code;
        // Each pair reports as a file comparison, never with sub-reports of its own.
        report.item_options = found->clone();
        report.item_options->set_for_files(true);
        report.item_options->set_statistics_only(false);
        report.item_options->tree_subset_scope = scope_document;
        report.embedding = options && options->should_embed_file_reports();
    }

    // A report for the clipboard, without artwork or without a place of its own (its side
    // files would go with the run's temporary folder) shows the installed icons.
    const bool clipboard = options && options->get_access_mode(format) == access_mode_clipboard;
    report.icons_in_place =
        clipboard || (options && !options->generate_artwork) || report.files.temporary;
    const ZubDescStr resources = ZPVDDocumentOutputs::get_resources_folder();
    if (report.icons_in_place)
    {
        // Nothing is copied in this case, and the side-files folder is not created here either.
        // generate_item_sub_report() creates it when the first separate file needs it.
        report.icons_path = utf8(bytes_of(resources) + "/xsl-icons/");
        return ZubError();
    }
    if (const int code = report.files.ensure_created(ui); code >= 1000)
        return ZubError(code);
    for (const char* icon : report_icons)
        if (const int code = copy_icon(resources, report.files, icon, ui); code >= 1000)
            return ZubError(code);
    report.icons_path = report.side_file_reference(ZubDescStr(ZubEnc::utf8));
    return ZubError();
}

// ---- The per-item job ----------------------------------------------------------------------

ZubError Document::static_report_item_job(ZubSmartPtr<ZubContinuation>&, ItemCursor&,
                                          const ZubSmartPtr<ZPFolderDiffTreeObject>& item,
                                          bool& stop, SNQUserSettings& settings,
                                          NQUserInterface* ui, void* user)
{
    // The user pointer must be the context that prepare_report_generation() filled. Its job
    // context may be null, which is why it is tested before each use.
    auto& report = *static_cast<SReportGenerationCtxt*>(user);
    Document& document = *report.document;
    SMultiPassJobCtxt* context = report.context;
    // Each turn tries the item once. Success leaves the loop, and only the retry answer starts
    // another turn.
    for (;;)
    {
        ZubError code;
        try
        {
            // Failures arrive both as returned codes and as exceptions; both end up in one code,
            // so the question below covers either kind.
            code = document.generate_item_sub_report(item, report, settings, ui);
        }
        catch (const ZubError& error)
        {
            code = error;
        }
        if (code.code() < 1000)
            break;
        // 1004 is the code this job itself returns for a cancelled run, so it is passed on at once
        // without asking the user anything.
        if (code.code() == 1004)
            return code;
        const ZubDescriptiveError error(code);
        ZubTriState answer = 0;
        const int asked = ask_item_question(question_stop_on_error, document.item_path_text(*item),
                                            error, settings, ui, answer);
        if (asked >= 1000)
            return ZubError(asked);
        if (answer == answer_retry)
            continue;
        if (answer == answer_cancel)
        {
            ZubError::clear_thread_description();
            return ZubError(1004);
        }
        // The failed item does not turn into an error: the caller learns through the flag that it
        // should stop, while the clean-up below still runs and the job returns success.
        stop = true;
        break;
    }
    // Skipped while estimating, because the comparisons scheduled in that pass have to stay
    // available for the working pass.
    if (context && !context->estimating)
    {
        // The pair's task and document are no longer needed.
        if (context->job_scheduler && item)
            context->job_scheduler->withdraw_item_comparison(item);
        if (ui && context->progress_measure)
            ui->report_progress(0, std::int64_t(context->progress_measure(*context, user)));
    }
    if (ui && !ui->yield())
    {
        ZubError::clear_thread_description();
        return ZubError(1004);
    }
    return ZubError();
}

// Runs for each item in both passes. The estimating pass counts bytes and starts the pair's
// comparison in the background; the working pass takes the finished document and writes it. An
// item that gets no sub-report returns success at whichever filter rejects it, with the cheap
// filters placed before those that need a document.
ZubError Document::generate_item_sub_report(const ZubSmartPtr<ZPFolderDiffTreeObject>& item,
                                            SReportGenerationCtxt& report,
                                            SNQUserSettings& settings, NQUserInterface* ui)
{
    if (!item || item->count_sides() == 0 || item->is_folder())
        return ZubError();
    // A patch report has a path of its own and uses none of the filters, names or embedding below.
    if (report.report_format == merge_format_unixpatch)
        return generate_item_patch(item, report, settings, ui);
    SMultiPassJobCtxt* context = report.context;
    ZPVDFolderComparisonsScheduler* scheduler = context ? context->job_scheduler : nullptr;
    const bool working = context && !context->estimating;
    const SZPVindleFoldersReportsOptions& options = folders_options_ro().reports;
    SFolderItemDiffStatus& status = get_item_status_of(*item);
    const auto present = [&](std::int32_t role) {
        const ZPFspTreeObject* side = item->get_fsp_role_item(role);
        return side && side->is_present();
    };
    // Only left and right decide this. An item with a left side and an ancestor but no right side
    // is an orphan, whereas a pair without an ancestor is not.
    const bool orphan = !present(0) || !present(1);
    if (orphan && !options.generate_orphans)
        return ZubError();
    // Counted before the filters below and in both passes, so an item that is turned down later
    // still adds its bytes to each.
    if (context)
        context->count(jstat_report_generations, reported_bytes(status));

    NQNoUserInterface quiet;
    // The breaker is never null: without a user interface, the silent one stands in for it.
    ZubRunnableBreaker* breaker = ui ? static_cast<ZubRunnableBreaker*>(ui) : &quiet;
    RoleMap shown;
    SEmptySides empty; // outlives the document reading it
    ZubSmartPtr<ZPVindleDocument> document;
    // An item whose summary is not computed yet can't be filtered properly, so the working pass
    // gets its comparison first. The estimating pass does not wait for this.
    if (!orphan && working && scheduler && !status.is_summary_computed(*this))
        if (const ZubError code =
                scheduler->get_item_document(item, comparison_activity(), breaker, document, shown, true);
            code.code() >= 1000)
            return code;
    // Read again because the comparison above may just have computed the summary. If it is still
    // missing, the item passes both filters below and goes on.
    const bool settled = status.is_summary_computed(*this);
    if (settled && !is_item_displayed(*item, nullptr))
        return ZubError();
    // Being binary can only withdraw a sub-report: an item that would get none anyway
    // needs no document.
    const bool conflict = status.get_resolution_state(*this) != 0;
    const bool differs = sides_differ(status, is_three_way());
    if (settled && !options.is_item_reported(differs, conflict, orphan, false))
        return ZubError();
    // There is nothing to prepare for an orphan while estimating, since the working pass builds
    // its own task for it.
    if (orphan && !working)
        return ZubError();
    if (!working)
    {
        // Compared while the passes go on, so that the document is ready for the work.
        if (scheduler)
        {
            RoleMap automatic;
            fnInitSidesStatus(automatic);
            scheduler->schedule_comparison(item, false, automatic, true);
            scheduler->start_pending_tasks();
        }
        return ZubError();
    }
    if (!scheduler)
        return ZubError(1007, "expected comparison task not found");

    const SMergeDocumentActivity activity(SMergeDocumentActivity::kind_export, report.item_format,
                                          true);
    if (orphan)
    {
        // The folder's own comparison of an orphan maps its present sides only; its
        // sub-report gets a document of its own, each missing side read as an empty file, so
        // that the present side shows wholly added or removed.
        RoleMap map;
        fill_default_role_map(map);
        // The result side plays no part in the sub-report, so it is taken out before the sources
        // are filled.
        map[kRoleResult] = folder_no_role;
        SOptions sources(get_gui_type_value());
        if (!fill_item_sources(*item, sources, map, false, 0))
            return ZubError(1007, "no sources for an orphan's sub-report");
        // Only roles that are mapped but absent get an empty file. With just the left file
        // present, the right role gets one, and the ancestor gets one only if it is mapped. The
        // assignment inside the condition is intended: it stores the URL and tests it for null.
        for (int role = 0; role < kRoleResult; ++role)
            if (map[role] != folder_no_role && !present(role))
                if (!(sources.get_source_w(map[role]).url = empty.add()))
                    return ZubError(1007, "no empty memory file for a missing side");
        CZUBList<SMergeDocumentActivity> activities;
        activities.AddTail(activity);
        ZubSmartPtr<ZPVDItemComparisonTask> task(new ZPVDItemComparisonTask(get_application()));
        const std::uint32_t key[4] = {0, 0, 0, 0};
        task->setup(get_application(), sources, m_full_options->alldocs_options, key, activities,
                    status.path);
        // The flag is cleared before each run, so the loop goes on only as long as the last run
        // asked for another one.
        for (bool again = true; again;)
        {
            again = false;
            task->run(false, again, breaker);
        }
        if (const ZubError outcome = task->get_outcome().as_error(); outcome.code() >= 1000)
            return outcome;
        // The document pointer is declared outside this block and keeps the document after the
        // task is gone. A task without a matching document leaves it null, which the check after
        // the branches catches.
        document = task->find_document(activity);
    }
    else if (const ZubError taken =
                 scheduler->get_item_document(item, activity, breaker, document, shown, true);
             taken.code() >= 1000)
        return taken;
    if (!document)
        return ZubError(1007, "expected comparison task not found");
    // Binary: shown by a document of that type or, while no such type is installed and a
    // text document shows the pair, a local side that no recognizer takes for a known kind.
    bool binary = false;
    if (!options.generate_binary_files_reports)
    {
        const ZPVindleDocumentType* type = document->get_document_type();
        binary = type && bytes_of(type->get_name()) == binary_type;
        for (const std::int32_t role : {0, 1})
            binary = binary || (present(role) && is_binary_side(*item, role));
    }
    // Asked a second time, now with the binary flag. Differences and conflicts are read again
    // instead of reusing the earlier values, which were taken before the export document was
    // there.
    if (!options.is_item_reported(sides_differ(status, is_three_way()),
                                  status.get_resolution_state(*this) != 0, orphan, binary))
        return ZubError();

    // Taken only after the last filter, so an item without a sub-report uses up no name.
    const ZubDescStr name = report.files.get_unique_file_name(item->get_path(), true);
    if (report.embedding && report.serializer)
    {
        XmlSerializer& serializer = *report.serializer;
        XmlSerializer::Element element = nullptr;
        int code = serializer.AddElement(report.sub_reports, utf8("sub-report"), element);
        // The attribute has to be set before the start of the element is written out, as nothing
        // can be added to a start tag afterwards.
        if (code < 1000)
            code = serializer.SetAttribute(element, utf8("id"), name);
        if (code >= 1000)
            return ZubError(code);
        serializer.WriteElementStart(element);
        // The pair writes its own frame inside "sub-report" and closes only that frame.
        code = fnWriteComparisonHeader(
            *document, report.item_format, serializer, fnComparisonRootName(report.item_format),
            element,
            [&](std::int32_t format, XmlSerializer& s, XmlSerializer::Element root) {
                return document->write_frame_content(format, s, root, report.report_target, ui,
                                                     report.item_options.pointer(), true);
            });
        if (code >= 1000)
            return ZubError(code);
        serializer.CloseElement(element);
        return ZubError();
    }

    // The folder may not exist yet, since a report using the installed icons returned before
    // creating it.
    if (const int code = report.files.ensure_created(ui); code >= 1000)
        return ZubError(code);
    const ZubDescStr file_name =
        utf8(bytes_of(name) + bytes_of(fnGetMergeDocumentFormatExtension(report.item_format)));
    // The extension is added after the unique name was chosen, so the name is unique even without
    // it.
    const ZPUrlPtr url = report.files.get_file_url(file_name);
    if (!url)
        return ZubError(1023, "no URL for a sub-report");
    const SEncodingProperties defaults;
    CZUBList<STargetDescription> targets;
    targets.AddTail(STargetDescription(SSourceDescription(url, false, defaults, defaults)));
    bool skipped = false;
    return write_targets(*document, targets, report.item_format, false, skipped, &settings, ui,
                         report.item_options.pointer());
}
