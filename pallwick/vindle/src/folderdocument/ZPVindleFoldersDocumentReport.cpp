// The folder comparison's XML report: the header, the options, the item tree under "details"
// (streamed: folder elements stay open while the walk is inside them) and the statistics.
#include "pallwick/vindle/src/folderdocument/ZPVindleFoldersDocument.h"

#include "Zub/zublib/core/ZubTranslate.h"
#include "pallwick/common/src/services/NQUserInterface.h"
#include "pallwick/vindle/src/config/SZPVindleAllDocumentsOptions.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentHelpers.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentReportExportOptions.h"
#include "pallwick/vindle/src/document/ZPVindleGuiType.h"
#include "pallwick/vindle/src/folderdocument/ZPVDFolderItemIterators.h"
#include "pallwick/vindle/src/folderdocument/ZPVDFoldersDiffOptions.h"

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

// A side's state as the report names it; null for the states it leaves out.
const char* side_state(int colour_index, int conflict_state)
{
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

int Document::write_frame_content(std::int32_t format, XmlSerializer& serializer, Element root,
                                  const STargetDescription& target, NQUserInterface* ui,
                                  ZPVindleDocumentExportOptions* options, bool suppress_prologue)
{
    if (format == merge_format_status || format == merge_format_template)
        return save_to_xml_inner(format, serializer, root, ui);
    if (format != merge_format_xml && format != merge_format_html)
        return ZPVindleDocument::write_frame_content(format, serializer, root, target, ui, options,
                                                     suppress_prologue);
    ZubSmartPtr<ZPVindleDocumentExportOptions> found;
    return export_report(format, serializer, root, ui, get_report_options(format, options, found))
        .code();
}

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

ZubError Document::export_report(std::int32_t, XmlSerializer& serializer, Element root,
                                 NQUserInterface* ui, ZPVindleDocumentXmlExportOptions* options)
{
    const std::int32_t gui = get_gui_type_value();
    if (gui < gui_type_diff2 || gui > gui_type_merge3)
        return ZubError(1003, ZubDescStr("should not call to generate XML/HTML export for a single "
                                         "folder."));
    if (options && options->tree_subset_scope != scope_document)
    {
        ZubError::clear_thread_description();
        return ZubError(1091);
    }
    const bool statistics_only = options && options->statistics_only;
    const SZPVindleFoldersReportsOptions& reports = folders_options_ro().reports;

    // The root's attributes, then its start tag.
    int code = serializer.WriteString(root, utf8("object-type"), utf8("folder"), report_mode);
    if (code < 1000 && statistics_only)
        code = serializer.WriteBool(root, utf8("statistics"), true, report_mode);
    else if (code < 1000 && options && !options->get_report_title().is_empty())
        code = serializer.WriteString(root, utf8("title"), options->get_report_title(), report_mode);
    if (code < 1000 && !is_read_only())
        code = serializer.WriteBool(root, utf8("output-defined"), are_report_outputs_defined(),
                                    report_mode);
    if (code >= 1000)
        return ZubError(code);
    serializer.WriteElementStart(root);

    if (!statistics_only)
        if (const SZPVindleAllDocumentsOptions* set = get_document_alldocs_options_ro())
        {
            code = set->save_to_xml(serializer, utf8("options"), root, report_mode);
            if (code >= 1000)
                return ZubError(code);
        }

    const ZubSmartPtr<ItemCursor> items = make_item_iterator(*this, scope_document);
    if (!items)
        return ZubError(1003, ZubDescStr("export_report: no item iterator"));
    if (!statistics_only && reports.details)
    {
        // Every item listed, filtered and compared before its element is written.
        SMultiPassJobCtxt listing;
        listing.estimate = false;
        if (const ZubError listed = run_multi_pass_job(nullptr, *items, listing, nullptr, ui, nullptr);
            listed.code() >= 1000)
            return listed;
        if (ui)
            ui->report_current_work(zub_translate("Generating XML report...", domain));
        Element details = nullptr;
        code = serializer.AddElement(root, utf8("details"), details);
        if (code >= 1000)
            return ZubError(code);
        serializer.WriteElementStart(details);
        std::vector<SXmlFolderStackEntry> stack;
        const ZubSmartPtr<ItemCursor> walk = items->clone();
        for (;;)
        {
            ItemIterator node;
            if (const ZubError step = walk->next_item(ui, node); step.code() >= 1000)
                return step;
            if (node.IsEnd())
                break;
            m_management.update_visibility(node, false, false);
            // The root stands for the compared folders themselves: the header names them.
            const ZubSmartPtr<ZPFolderDiffTreeObject> object = get_tree_object(node);
            if (node->shown == 0 || !object || object->get_path().is_empty())
                continue;
            if (const ZubError written = write_report_item(serializer, details, node, stack);
                written.code() >= 1000)
                return written;
            if (walk->is_job_end(node))
                break;
        }
        while (!stack.empty())
        {
            serializer.CloseElement(stack.back().element);
            stack.pop_back();
        }
        serializer.CloseElement(details);
    }

    if (statistics_only || reports.summary)
    {
        ZubDataSet statistics;
        // The walk above listed and compared every item already.
        const bool listed = !statistics_only && reports.details;
        if (const ZubError computed = compute_report_statistics(statistics, *items, ui, !listed);
            computed.code() >= 1000)
            return computed;
        code = fnSaveStatisticsToXml(statistics, serializer, utf8("statistics"), root, report_mode);
        if (code >= 1000)
            return ZubError(code);
    }
    return ZubError();
}

ZubError Document::compute_report_statistics(ZubDataSet& statistics, const ItemCursor& items,
                                             NQUserInterface* ui, bool list_first)
{
    SMultiPassJobCtxt listing;
    listing.estimate = false;
    if (list_first)
        if (const ZubError listed = run_multi_pass_job(nullptr, items, listing, nullptr, ui, nullptr);
            listed.code() >= 1000)
            return listed;
    SComparisonSummary summary;
    const ZubError code = get_comparison_summary(summary, ui);
    if (code.code() >= 1000)
        return code;
    statistics = summary;
    return ZubError();
}

ZubError Document::write_report_item(XmlSerializer& serializer, Element details,
                                     const ItemIterator& node, std::vector<SXmlFolderStackEntry>& stack)
{
    // The folders down to the item's parent are open, outermost first.
    std::vector<ItemIterator> ancestors;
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
    while (common < stack.size() && common < ancestors.size() &&
           stack[common].position == ancestors[ancestors.size() - 1 - common])
        ++common;
    while (stack.size() > common)
    {
        serializer.CloseElement(stack.back().element);
        stack.pop_back();
    }
    for (std::size_t i = ancestors.size() - common; i-- > 0;)
        if (const ZubError code = write_report_element(serializer, details, ancestors[i], stack);
            code.code() >= 1000)
            return code;
    return write_report_element(serializer, details, node, stack);
}

ZubError Document::write_report_element(XmlSerializer& serializer, Element details,
                                        const ItemIterator& node,
                                        std::vector<SXmlFolderStackEntry>& stack)
{
    using D = SZPVindleFolderDisplayOptions;
    const ZubSmartPtr<ZPFolderDiffTreeObject> object = get_tree_object(node);
    if (!object)
        return ZubError();
    SFolderItemDiffStatus& status = get_item_status_of(*object);
    const Element parent = stack.empty() ? details : stack.back().element;
    Element item = nullptr;
    int code = serializer.AddElement(parent, utf8("item"), item);
    if (code < 1000)
        code = serializer.WriteInt(item, utf8("level"), std::int32_t(stack.size()), report_mode);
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
    const bool visible = is_item_displayed(*object, nullptr);
    if (code < 1000)
        code = serializer.WriteBool(item, utf8("visible"), visible, report_mode);
    if (code < 1000 && visible)
    {
        static const char* const conflicts[] = {"none", "resolved", "unresolved"};
        const int state = status.get_resolution_state(*this);
        code = serializer.WriteString(item, utf8("conflict"), utf8(conflicts[state < 0 || state > 2 ? 0 : state]),
                                      report_mode);
    }
    if (code >= 1000)
        return ZubError(code);
    serializer.WriteElementStart(item);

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
        const ZPFspTreeObject* fsp = object->get_fsp_role_item(role);
        if (code < 1000 && fsp && fsp->is_present())
        {
            const int rank = date_rank(status, role);
            if (rank > 0)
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
    if (object->is_folder())
        stack.push_back({item, node});
    else
        serializer.CloseElement(item);
    return ZubError();
}
