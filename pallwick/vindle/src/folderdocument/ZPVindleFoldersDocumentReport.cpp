// The folder comparison's XML report: the header, the options, the icons, the sub-reports,
// the item tree under "details" (streamed: folder elements stay open while the walk is inside
// them) and the statistics of the export's scope.
#include "pallwick/vindle/src/folderdocument/ZPVindleFoldersDocument.h"

#include "Zub/zublib/core/CZUBFileName.h"
#include "Zub/zublib/core/ZubTranslate.h"
#include "pallwick/common/src/services/NQUserInterface.h"
#include "pallwick/vindle/src/config/SZPVindleAllDocumentsOptions.h"
#include "pallwick/vindle/src/document/ZPVDDocumentOutputsSupport.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentHelpers.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentReportExportOptions.h"
#include "pallwick/vindle/src/document/ZPVindleGuiType.h"
#include "pallwick/vindle/src/folderdocument/ZPVDFolderItemIterators.h"
#include "pallwick/vindle/src/folderdocument/ZPVDFoldersDiffOptions.h"

#include <string>
#include <vector>

using Document = ZPVindleFoldersDocument;
using Element = XmlSerializer::Element;

namespace
{
constexpr int report_mode = 1;
constexpr const char* domain = "nordtafel-pallwick-vindle";

ZubDescStr utf8(const char* text)
{
    return ZubDescStr(text, ZUB_STR_END, ZubEnc::utf8);
}

// `prefix` followed by `name`.
ZubDescStr utf8_of(const ZubDescStr& prefix, const char* name)
{
    // Nothing is put between the two parts, so a prefix that names a folder has to bring its own
    // trailing separator.
    return ZPVDOutputs::utf8_text(ZPVDOutputs::utf8_bytes(prefix) + name);
}

// The path of the folder holding `path` (empty at the top level).
CZUBFileName parent_path(const CZUBFileName& path)
{
    // Cuts at the last slash: "a/b/c.txt" gives "a/b", "c.txt" gives an empty path. An empty path
    // gives an empty path again, so a caller climbing upwards must test for empty itself or it
    // would never stop.
    const std::string text = ZPVDOutputs::utf8_bytes(path);
    const std::size_t slash = text.rfind('/');
    return CZUBFileName(ZPVDOutputs::utf8_text(slash == std::string::npos ? "" : text.substr(0, slash)));
}

// Calls `visit` (position -> ZubError) for every position of a clone of `items`, up to its
// job end; the limiter, when given, replaces the clone's. The walk's or the visit's first
// failure ends it.
template <typename Visit>
ZubError walk_positions(const Document::ItemCursor& items, NQUserInterface* ui,
                        const Document::SVisitLimiter* limiter, Visit visit)
{
    // Walking a clone leaves the caller's cursor where it was, so the same items can be walked
    // several times, as add_scope_statistics does with its two passes.
    const ZubSmartPtr<Document::ItemCursor> walk = items.clone();
    if (limiter)
        walk->set_visit_limit(*limiter);
    for (;;)
    {
        Document::ItemIterator node;
        // Codes from 1000 up are failures throughout these functions. A lower code does not stop
        // the walk, and it is dropped, because a completed walk returns a plain ZubError().
        if (const ZubError step = walk->next_item(ui, node); step.code() >= 1000)
            return step;
        if (node.IsEnd())
            return ZubError();
        if (const ZubError visited = visit(node); visited.code() >= 1000)
            return visited;
        // Tested after the visit, so the position that ends the job is still reported. Testing it
        // earlier would lose the last item.
        if (walk->is_job_end(node))
            return ZubError();
    }
}

// A side's state as the report names it; null for the states it leaves out.
const char* side_state(int colour_index, int conflict_state)
{
    // The conflict state matters only for colours 1 to 3 and then takes precedence: colour 2 with
    // state 2 is "conflict", colour 2 with state 0 is "missing", and colour 6 with state 2 stays
    // "ignored". Colours such as 0, 4 and 5 give null, and the caller then writes no status
    // attribute.
    const bool differs = colour_index >= 1 && colour_index <= 3;
    if (differs && conflict_state == 2)
        return "conflict";
    if (differs && conflict_state == 1)
        return "resolved_conflict";
    switch (colour_index)
    {
    case 1: return "difference";
    case 2: return "missing";
    case 3: return "added";
    case 6: return "ignored";
    default: return nullptr;
    }
}
} // namespace

// Picks the writer by format: status and template go to save_to_xml_inner, XML and HTML both go to
// export_report, and the rest goes to the base class. Only the base class receives
// suppress_prologue.
int Document::write_frame_content(std::int32_t format, XmlSerializer& serializer, Element root,
                                  const STargetDescription& target, NQUserInterface* ui,
                                  ZPVindleDocumentExportOptions* options, bool suppress_prologue)
{
    if (format == merge_format_status || format == merge_format_template)
        return save_to_xml_inner(format, serializer, root, ui);
    if (format != merge_format_xml && format != merge_format_html)
        return ZPVindleDocument::write_frame_content(format, serializer, root, target, ui, options,
                                                     suppress_prologue);
    // Declared outside the call so that whatever get_report_options stores in it stays alive until
    // export_report has returned, since export_report itself gets only a raw pointer.
    ZubSmartPtr<ZPVindleDocumentExportOptions> found;
    return export_report(format, serializer, root, target, ui,
                         get_report_options(format, options, found))
        .code();
}

// True only if at least one role has an output and every role with an output can be written to.
// The result role needs a URL with a non-empty path; the other roles need a URL with the write
// capability. With no outputs at all the answer is false.
bool Document::are_report_outputs_defined() const
{
    bool any = false;
    for (std::int32_t role = 0; role < kRoleCount; ++role)
    {
        const SSourceDescription& source = get_document_options().get_source(role);
        if (!source.output)
            continue;
        any = true;
        const ZPUrlPtr& url = source.url;
        if (!url || (role == kRoleResult ? url->get_path().is_empty()
                                          : (url->get_capabilities() & IZPDCFileSystem::cap_write) == 0))
            return false;
    }
    return any;
}

// Writes the report in a fixed order: root attributes, options, icons, sub-reports, details,
// statistics. With statistics_only set, just the root attributes and the statistics are written.
// The first code from 1000 up ends the export, leaving what was already serialized in place.
ZubError Document::export_report(std::int32_t format, XmlSerializer& serializer, Element root,
                                 const STargetDescription& target, NQUserInterface* ui,
                                 ZPVindleDocumentXmlExportOptions* options)
{
    const std::int32_t gui = get_gui_type_value();
    if (gui < gui_type_diff2 || gui > gui_type_merge3)
        return ZubError(1003, ZubDescStr("should not call to generate XML/HTML export for a single "
                                         "folder."));
    // Null options are valid and mean the whole document with the full report.
    const std::int32_t scope = options ? options->tree_subset_scope : scope_document;
    const bool statistics_only = options && options->statistics_only;
    const SZPVindleFoldersReportsOptions& reports = folders_options_ro().reports;

    // The root's attributes, then its start tag.
    int code = serializer.WriteString(root, utf8("object-type"), utf8("folder"), report_mode);
    // A statistics-only report is marked as such and carries no title; otherwise a title is
    // written only when it is not empty.
    if (code < 1000 && statistics_only)
        code = serializer.WriteBool(root, utf8("statistics"), true, report_mode);
    else if (code < 1000 && options && !options->get_report_title().is_empty())
        code = serializer.WriteString(root, utf8("title"), options->get_report_title(), report_mode);
    if (code < 1000 && !is_read_only())
        code = serializer.WriteBool(root, utf8("output-defined"), are_report_outputs_defined(),
                                    report_mode);
    if (code >= 1000)
        return ZubError(code);
    // The root's attributes have to be written before this call, because it emits the start tag;
    // what follows becomes child content.
    serializer.WriteElementStart(root);

    if (!statistics_only)
        if (const SZPVindleAllDocumentsOptions* set = get_document_alldocs_options_ro())
        {
            code = set->save_to_xml(serializer, utf8("options"), root, report_mode);
            if (code >= 1000)
                return ZubError(code);
        }

    const ZubSmartPtr<ItemCursor> items = make_item_iterator(*this, scope);
    if (!items)
        return ZubError(1003, ZubDescStr("export_report: no item iterator"));
    if (!statistics_only && reports.details)
    {
        // Every item listed, filtered and compared before anything is reported of it.
        SMultiPassJobCtxt listing;
        listing.estimate = false;
        if (const ZubError listed = run_multi_pass_job(nullptr, *items, listing, nullptr, ui, nullptr);
            listed.code() >= 1000)
            return listed;

        // Shared by the sub-report pass and the details walk, so it must outlive both:
        // write_report_element asks it for the name registered for each item's sub-report and for
        // the side icons.
        SReportGenerationCtxt report;
        if (const ZubError prepared = prepare_report_generation(report, format, target, options, ui);
            prepared.code() >= 1000)
            return prepared;
        Element icons = nullptr;
        code = serializer.AddElement(root, utf8("icons"), icons);
        if (code < 1000)
            code = serializer.SetAttribute(icons, utf8("most-recent"),
                                           utf8_of(report.icons_path, "arrows-up-16.png"));
        if (code < 1000)
            code = serializer.SetAttribute(icons, utf8("least-recent"),
                                           utf8_of(report.icons_path, "arrows-down-16.png"));
        if (code >= 1000)
            return ZubError(code);
        serializer.CloseElement(icons);

        // Runs before the details are written, because an item's element refers to its sub-report
        // by the registered name.
        if (report.item_format != merge_format_none)
            if (const ZubError generated = generate_sub_reports(report, serializer, root, *items, ui);
                generated.code() >= 1000)
                return generated;

        if (ui)
            ui->report_current_work(zub_translate("Generating XML report...", domain));
        Element details = nullptr;
        code = serializer.AddElement(root, utf8("details"), details);
        if (code >= 1000)
            return ZubError(code);
        serializer.WriteElementStart(details);
        std::vector<SXmlFolderStackEntry> stack;
        const ZubError walked = walk_positions(*items, ui, nullptr, [&](const ItemIterator& node) {
            // Refreshes the node's visibility first, since the test below reads node->shown.
            m_management.update_visibility(node, false, false);
            // The root stands for the compared folders themselves: the header names them.
            const ZubSmartPtr<ZPFolderDiffTreeObject> object = get_tree_object(node);
            // Returning success skips this item without ending the walk. A skipped folder can
            // still appear later, when write_report_item opens it as the ancestor of an item that
            // is shown.
            if (node->shown == 0 || !object || object->get_path().is_empty())
                return ZubError();
            return write_report_item(serializer, details, node, stack, &report);
        });
        if (walked.code() >= 1000)
            return walked;
        // The last item's folders are still open here. If the walk ended on "a/b/c.txt", the stack
        // holds a and b, and they are closed innermost first, before "details" itself.
        while (!stack.empty())
        {
            serializer.CloseElement(stack.back().element);
            stack.pop_back();
        }
        serializer.CloseElement(details);
    }

    if (statistics_only || reports.summary)
    {
        // A statistics-only export, or one with the details switched off, has not listed the items
        // yet, so compute_report_statistics is told to do it. After a details walk, listing them
        // again would be repeated work.
        ZubDataSet statistics;
        // The walk above listed and compared every item already.
        const bool listed = !statistics_only && reports.details;
        if (const ZubError computed =
                compute_report_statistics(statistics, items.pointer(), ui, nullptr, scope, !listed);
            computed.code() >= 1000)
            return computed;
        code = fnSaveStatisticsToXml(statistics, serializer, utf8("statistics"), root, report_mode);
        if (code >= 1000)
            return ZubError(code);
    }
    return ZubError();
}

void Document::prepare_item_export_job(SMultiPassJobCtxt& job, const ZubDescStr& title,
                                       std::int32_t format)
{
    job.listing_mode = 0;
    job.work = true;
    job.work_title = title;
    for (const std::int32_t statistic : {jstat_text_recognitions, jstat_content_comparisons,
                                         jstat_metadata_comparisons, jstat_report_generations})
        job.statistics.wanted[std::size_t(statistic)] = 1;
    job.activities.AddTail(SMergeDocumentActivity(SMergeDocumentActivity::kind_merge,
                                                  merge_format_none, true));
    job.activities.AddTail(SMergeDocumentActivity(SMergeDocumentActivity::kind_export, format,
                                                  true));
}

// Runs the export job over a clone of the items, with the report context handed to
// static_report_item_job for each item. When embedding, the "sub-reports" element stays open for
// the whole run and the context carries the serializer that the job writes through.
ZubError Document::generate_sub_reports(SReportGenerationCtxt& report, XmlSerializer& serializer,
                                        Element root, const ItemCursor& items, NQUserInterface* ui)
{
    SMultiPassJobCtxt job;
    prepare_item_export_job(job, zub_translate("Generating sub-reports...", domain),
                            report.item_format);
    report.context = &job;
    if (report.embedding)
    {
        int code = serializer.AddElement(root, utf8("sub-reports"), report.sub_reports);
        if (code >= 1000)
            return ZubError(code);
        serializer.WriteElementStart(report.sub_reports);
        report.serializer = &serializer;
    }
    const ZubSmartPtr<ItemCursor> walk = items.clone();
    // The result is kept rather than returned at once, so that the cleanup below happens for a
    // failed run too.
    const ZubError code = run_multi_pass_job(&static_report_item_job, *walk, job, &report, ui, nullptr);
    // The job is local to this function, so the pointer to it must not stay in the context, which
    // the caller goes on using for the details.
    report.context = nullptr;
    if (report.embedding)
    {
        serializer.CloseElement(report.sub_reports);
        report.serializer = nullptr;
        report.sub_reports = nullptr;
    }
    return code;
}

// Fills the statistics for a scope. A null cursor makes it create its own for that scope, while a
// given one is only cloned from. The document scope takes the comparison summary; other scopes are
// added up item by item.
ZubError Document::compute_report_statistics(ZubDataSet& statistics, const ItemCursor* given,
                                             NQUserInterface* ui, SNQUserSettings* settings,
                                             std::int32_t scope, bool list_first)
{
    ZubSmartPtr<ItemCursor> own;
    if (!given)
    {
        own = make_item_iterator(*this, scope);
        if (!own)
            return ZubError(1003, ZubDescStr("compute_report_statistics: no item iterator"));
        // The raw pointer stays valid because `own` holds the cursor until the function returns.
        given = own.pointer();
    }
    if (list_first)
    {
        SMultiPassJobCtxt listing;
        listing.estimate = false;
        const ZubSmartPtr<ItemCursor> walk = given->clone();
        if (const ZubError listed = run_multi_pass_job(nullptr, *walk, listing, nullptr, ui, settings);
            listed.code() >= 1000)
            return listed;
    }
    if (scope == scope_document)
    {
        SComparisonSummary summary;
        const ZubError code = get_comparison_summary(summary, ui);
        if (code.code() >= 1000)
            return code;
        statistics = summary;
    }
    else if (const ZubError code = add_scope_statistics(statistics, *given, ui); code.code() >= 1000)
        return code;
    // Counters nothing set read 0 in the report.
    const bool three_way = get_gui_type_value() == gui_type_diff3 || get_gui_type_value() == gui_type_merge3;
    (void)statistics.set_defaults(three_way ? utf8("all/") : utf8("all/pair[@roles='1,2']/"));
    return ZubError();
}

// Works in two passes. The first collects the folders above the scope's top items; the second adds
// the items lying directly in a collected folder. With the single top item "a/b/c", the collected
// paths are "a/b", "a" and the empty path. "a/b/c" is then added with its subtree, and "a/b/c/d"
// is passed over because its parent was not collected, so nothing counts twice.
ZubError Document::add_scope_statistics(ZubDataSet& statistics, const ItemCursor& items,
                                        NQUserInterface* ui)
{
    process_pending_work();
    statistics = ZubDataSet(get_all_types_statistics_profile());
    // The folders holding the scope's top items, and all their ancestors: an item is added
    // once, under the top-most of its folders that is collected, with its whole subtree.
    CZUBDictionary<ZubDescStr, bool, ZPVDFolderItemTree::PathHash> folders{false, 1024, 1};
    folders.set_growing(true);
    const SVisitLimiter tops{&visit_recursive_limit_none, nullptr};
    // The root has no folder holding it: as a top item it stands for the whole comparison.
    bool whole = false;
    const ZubError collected = walk_positions(items, ui, &tops, [&](const ItemIterator& node) {
        if (const ZubSmartPtr<ZPFolderDiffTreeObject> object = get_tree_object(node))
        {
            whole = whole || object->get_path().is_empty();
            // Climbs until the empty path has been entered, so items at the top level find their
            // parent in the dictionary as well.
            for (CZUBFileName path = object->get_path(); !path.is_empty();)
            {
                path = parent_path(path);
                // A collected folder always has its ancestors collected too, because each climb
                // goes on to the empty path or to a folder that was already there. The rest of
                // this climb can therefore be skipped.
                if (folders.Find(path) != folders.End())
                    break;
                folders[path] = true;
            }
        }
        return ZubError();
    });
    if (collected.code() >= 1000)
        return collected;
    if (whole)
    {
        SComparisonSummary summary;
        const ZubError code = get_comparison_summary(summary, ui);
        if (code.code() < 1000)
            statistics = summary;
        return code;
    }
    // Needs the complete dictionary, so it cannot be merged with the first walk: a later top item
    // may still add a folder that changes how an earlier item is counted.
    return walk_positions(items, ui, nullptr, [&](const ItemIterator& node) {
        const ZubSmartPtr<ZPFolderDiffTreeObject> object = get_tree_object(node);
        // The root has to be excluded explicitly: parent_path of an empty path is empty, and the
        // empty path is normally among the collected folders.
        if (object && !object->get_path().is_empty() &&
            folders.Find(parent_path(object->get_path())) != folders.End())
        {
            // A collected folder adds only its own figures, because its children are added
            // separately in this walk. If both "a" and "a/b/c" are top items, "a" and "a/b" count
            // for themselves, "a/b/c" with its subtree, and "a/x" with its subtree.
            const bool own_only = folders.Find(object->get_path()) != folders.End();
            add_item_statistics(get_item_status_of(*object), *this, !own_only, statistics);
        }
        return ZubError();
    });
}

// Moves the open folder elements from the previous item's position to this one's, then writes the
// item. The walk must deliver a folder before its contents and keep each subtree together; a
// folder reached again after its element was closed would be written a second time.
ZubError Document::write_report_item(XmlSerializer& serializer, Element details,
                                     const ItemIterator& node, std::vector<SXmlFolderStackEntry>& stack,
                                     SReportGenerationCtxt* report)
{
    // The folders down to the item's parent are open, outermost first.
    std::vector<ItemIterator> ancestors;
    // Collected from the nearest folder upwards, so this list runs opposite to the stack, whose
    // first entry is the outermost folder.
    for (ItemIterator up = node.tree->FatherIterator(node); !up.IsEnd() && up != m_management.root();
         up = up.tree->FatherIterator(up))
    {
        const ZubSmartPtr<ZPFolderDiffTreeObject> object = get_tree_object(up);
        if (!object || object->get_path().is_empty())
            break;
        ancestors.push_back(up);
    }
    // Close what is not on the item's way down.
    std::size_t common = 0;
    // Counts the leading folders that the stack and the item share. With a and x open and an item
    // in "a/b", the ancestors are b, a: a matches, x does not match b, so common is 1. Then x is
    // closed and b is opened.
    while (common < stack.size() && common < ancestors.size() &&
           stack[common].position == ancestors[ancestors.size() - 1 - common])
        ++common;
    while (stack.size() > common)
    {
        serializer.CloseElement(stack.back().element);
        stack.pop_back();
    }
    // Opens the missing folders from the outermost in; each call pushes its folder, so the next
    // one nests inside it. The index is tested before it is decremented, which keeps the unsigned
    // loop right when nothing is missing.
    for (std::size_t i = ancestors.size() - common; i-- > 0;)
        if (const ZubError code = write_report_element(serializer, details, ancestors[i], stack, report);
            code.code() >= 1000)
            return code;
    return write_report_element(serializer, details, node, stack, report);
}

// Writes one item below the innermost open folder, or below "details" when none is open.
// Attributes come first, then the start tag, then one child per side. A file's element is closed
// here; a folder's stays open on the stack for its contents. A null report leaves out sub-report
// references and icons.
ZubError Document::write_report_element(XmlSerializer& serializer, Element details,
                                        const ItemIterator& node,
                                        std::vector<SXmlFolderStackEntry>& stack,
                                        SReportGenerationCtxt* report)
{
    using D = SZPVindleFolderDisplayOptions;
    const ZubSmartPtr<ZPFolderDiffTreeObject> object = get_tree_object(node);
    if (!object)
        return ZubError();
    SFolderItemDiffStatus& status = get_item_status_of(*object);
    const Element parent = stack.empty() ? details : stack.back().element;
    Element item = nullptr;
    int code = serializer.AddElement(parent, utf8("item"), item);
    // The depth is the number of open folders: for "a/b/c.txt", a gets 0, b gets 1 and c.txt gets
    // 2.
    if (code < 1000)
        code = serializer.WriteInt(item, utf8("level"), std::int32_t(stack.size()), report_mode);
    if (const ZubDescStr name = report ? report->registered_name(*object) : ZubDescStr();
        code < 1000 && !name.is_empty())
        code = report->embedding
                   ? serializer.WriteString(item, utf8("sub-report-id"), name, report_mode)
                   : serializer.WriteString(
                         item, utf8("sub-report"),
                         report->side_file_reference(utf8_of(
                             name, ZPVDOutputs::utf8_bytes(fnGetMergeDocumentFormatExtension(report->item_format)).c_str())),
                         report_mode);
    const std::int32_t gui = get_gui_type_value();
    if (code < 1000 && (gui == gui_type_merge2 || gui == gui_type_merge3))
    {
        code = serializer.WriteString(item, utf8("result"),
                                      column_text(*object, kRoleResult, D::column_result), report_mode);
        if (code < 1000 && are_report_outputs_defined())
            code = serializer.WriteString(
                item, utf8("actions"), column_text(*object, kRoleResult, D::column_remaining_actions),
                report_mode);
    }
    // Can be false for a folder that is opened only to hold a shown descendant. Such an item is
    // still written, but without the conflict attribute and the sides' status.
    const bool visible = is_item_displayed(*object, nullptr);
    if (code < 1000)
        code = serializer.WriteBool(item, utf8("visible"), visible, report_mode);
    if (code < 1000 && visible)
    {
        static const char* const conflicts[] = {"none", "resolved", "unresolved"};
        const int state = status.get_resolution_state(*this);
        // A state outside 0 to 2 is reported as "none", which also keeps the array index in range.
        code = serializer.WriteString(item, utf8("conflict"), utf8(conflicts[state < 0 || state > 2 ? 0 : state]),
                                      report_mode);
    }
    if (code >= 1000)
        return ZubError(code);
    serializer.WriteElementStart(item);

    // The order is that of the report, with the ancestor between left and right, not that of the
    // role numbers.
    static const std::pair<std::int32_t, const char*> sides[] = {
        {0, "left"}, {2, "ancestor"}, {1, "right"}};
    for (const auto& [role, name] : sides)
    {
        if (role == 2 && !has_role(2))
            continue;
        Element side = nullptr;
        code = serializer.AddElement(item, utf8(name), side);
        if (code < 1000 && visible)
        {
            int conflict = 0, colour = 0;
            try
            {
                fnVindleColorIndexFrom3WayDifference(*this, status, role, conflict, colour);
            }
            catch (const ZubError&)
            {
                colour = 0; // an impossible difference type reports no state
            }
            if (const char* text = side_state(colour, conflict))
                code = serializer.WriteString(side, utf8("status"), utf8(text), report_mode);
        }
        // A side without a present item still gets its element, with at most a status, so readers
        // find the same side elements on each item.
        const ZPFspTreeObject* fsp = object->get_fsp_role_item(role);
        if (code < 1000 && fsp && fsp->is_present())
        {
            if (report)
                code = serializer.WriteString(side, utf8("icon"),
                                              report->get_side_icon_path(*object, role), report_mode);
            const int rank = date_rank(status, role);
            // The empty branch keeps an earlier failure code from being overwritten by the date
            // attributes. Rank 0 writes neither of them.
            if (code >= 1000)
                ;
            else if (rank > 0)
                code = serializer.WriteBool(side, utf8("most-recent"), true, report_mode);
            else if (rank < 0)
                code = serializer.WriteBool(side, utf8("least-recent"), true, report_mode);
            if (code < 1000)
                code = serializer.WriteString(side, utf8("diff-count"),
                                              column_text(*object, role, D::column_change_count),
                                              report_mode);
            if (code < 1000)
                code = fsp->metadata.save_to_xml(serializer, side, ZubDescStr(), report_mode, true);
        }
        if (code >= 1000)
            return ZubError(code);
        serializer.CloseElement(side);
    }
    // The position is stored with the element, because write_report_item compares it with the next
    // item's ancestors to decide whether this folder stays open.
    if (object->is_folder())
        stack.push_back({item, node});
    else
        serializer.CloseElement(item);
    return ZubError();
}
