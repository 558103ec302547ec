// Reloading changed sides and applying options sets for documents compared once per load.
#include "pallwick/vindle/src/document/ZPVindleFileBasedDocument.h"

#include "Zub/zublib/core/ZubTranslate.h"
#include "pallwick/common/src/services/NQUserInterface.h"
#include "pallwick/common/src/vfs/IZPDCFileSystemItem.h"
#include "pallwick/vindle/src/config/SZPVindleAllDocumentsOptions.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentExportOptions.h"
#include "pallwick/vindle/src/document/ZPProcessedFilters.h"

wxIMPLEMENT_ABSTRACT_CLASS(ZPVindleFileBasedDocument, ZPVindleDocument);

bool ZPVindleFileBasedDocument::get_options_change_losses(
    const SZPVindleAllDocumentsOptions& new_options, bool, ZubDescStr& description) const
{
    if (uses_dynamic_diff_algorithm() || is_read_only() || !content_must_be_saved())
        return false;
    description = zub_translate("resolutions actions");
    const SZPVindleAllDocumentsOptions* current = get_document_alldocs_options_ro();
    return current && involves_new_differentiation(*current, new_options);
}

int ZPVindleFileBasedDocument::apply_source_converters(NQUserInterface* ui)
{
    const SZPVindleAllDocumentsOptions* set = get_document_alldocs_options_ro();
    if (!set)
        return 0;
    ZPVindleFilterOptions::SApplicationCtxt context;
    context.document_type = get_document_type();
    context.as_sub_doc = is_sub_document();
    SSourcesCachePointersProxy sources(get_sources_cache());
    return fnApplySourceFilters(get_application(), set->shared_options_cache, sources, ui, context);
}

bool ZPVindleFileBasedDocument::forget_file_types_keeping_set(
    const SZPVindleAllDocumentsOptions* options, std::int32_t notify, std::int32_t transfer,
    NQUserInterface* ui)
{
    const ZubSmartPtr<SFullDocOptions>& full = get_full_document_options();
    const ZubSmartPtr<SZPVindleAllDocumentsOptions> previous =
        full ? full->alldocs_options : ZubSmartPtr<SZPVindleAllDocumentsOptions>();
    const bool same_shared =
        ZPVindleDocument::set_diff_options_from_application(options, notify, transfer, ui);
    if (full)
        full->alldocs_options = previous;
    return same_shared;
}

ZubError ZPVindleFileBasedDocument::find_document_for_format(bool, std::int32_t, SNQUserSettings*,
                                                             NQUserInterface*,
                                                             ZPVindleDocumentExportOptions*,
                                                             ZubSmartPtr<ZPVDDocument>& document)
{
    document.empty();
    return ZubError();
}

ZubDescStr ZPVindleFileBasedDocument::get_output_display_name(bool, std::int32_t) const
{
    return get_title(false, merge_format_none);
}

int ZPVindleFileBasedDocument::write_frame_content(std::int32_t format, XmlSerializer& serializer,
                                                   XmlSerializer::Element root,
                                                   const STargetDescription& target,
                                                   NQUserInterface* ui,
                                                   ZPVindleDocumentExportOptions* options,
                                                   bool suppress_prologue)
{
    if (format == merge_format_status || format == merge_format_template)
        return save_to_xml_inner(format, serializer, root, ui);
    if (format != merge_format_xml && format != merge_format_html)
        return ZPVindleDocument::write_frame_content(format, serializer, root, target, ui, options,
                                                     suppress_prologue);
    ZubSmartPtr<ZPVindleDocumentExportOptions> found;
    return export_report(format, serializer, root, target, ui,
                         get_report_options(format, options, found))
        .code();
}

int ZPVindleFileBasedDocument::save_to_xml_inner(std::int32_t, XmlSerializer&,
                                                 XmlSerializer::Element, NQUserInterface*)
{
    return 0;
}

ZubError ZPVindleFileBasedDocument::export_report(std::int32_t, XmlSerializer&,
                                                  XmlSerializer::Element, const STargetDescription&,
                                                  NQUserInterface*, ZPVindleDocumentXmlExportOptions*)
{
    return ZubError();
}

ZubError ZPVindleFileBasedDocument::is_side_modified_on_disk(std::int32_t role,
                                                             SSourceCachedInformation& cache, bool,
                                                             bool, NQUserInterface* ui,
                                                             bool& modified)
{
    modified = false;
    const ZPUrlPtr& url = get_document_options().get_source(role).url;
    if (!url)
        return 0;
    ZubSmartPtr<IZPDCFileSystemItem> item;
    try
    {
        item = IZPDCVFSUrl::bind(*url);
    }
    catch (const ZubError& error)
    {
        return error;
    }
    const bool changed = cache.update_file_metadata(item.pointer(), ui);
    // A file that vanished counts as changed whatever was recorded before.
    modified = changed || !item;
    return 0;
}

ZubError ZPVindleFileBasedDocument::find_modified_sides(bool only_if_modified, std::int32_t role,
                                                        NQUserInterface* ui,
                                                        bool modified[kRoleCount],
                                                        bool& any_modified)
{
    for (std::int32_t r = 0; r < kRoleCount; ++r)
        modified[r] = !only_if_modified;
    any_modified = !only_if_modified;
    if (!only_if_modified)
        return 0;
    for (std::int32_t r = 0; r < kRoleCount; ++r)
    {
        if (role != kRoleUndefined && role != r)
            continue;
        SSourceCachedInformation* cache = get_side_source_cache(r);
        if (!cache)
            continue;
        bool changed = false;
        const ZubError code =
            is_side_modified_on_disk(r, *cache, is_source_loaded(r), r == kRoleResult, ui, changed);
        if (code.code() >= 1000)
            return code;
        modified[r] = changed;
        any_modified = any_modified || changed;
    }
    return 0;
}

void ZPVindleFileBasedDocument::unload_sides(const bool modified[kRoleCount])
{
    for (std::int32_t role = 0; role < kRoleCount; ++role)
    {
        if (!modified[role])
            continue;
        empty_content(role);
        if (SSourceCachedInformation* cache = get_side_source_cache(role))
            cache->clear_conversion();
        if (const ZPUrlPtr& url = get_document_options().get_source(role).url)
            url->notify_new_user_volunteer_action();
    }
}

ZubError ZPVindleFileBasedDocument::refresh(bool only_if_modified, std::int32_t role,
                                            NQUserInterface* ui)
{
    bool modified[kRoleCount];
    bool any_modified = false;
    ZubError code = find_modified_sides(only_if_modified, role, ui, modified, any_modified);
    if (code.code() >= 1000)
        return code;
    if (!any_modified)
        return 0;
    // The save offer keeps the document open; cancelling it stops here, nothing unloaded.
    code = close_document(nullptr, ui, true);
    if (code.code() >= 1000)
        return code;
    unload_sides(modified);
    full_reset_document_state();
    return ZubError(reload_with_visual_state(ui, nullptr));
}

ZubError
ZPVindleFileBasedDocument::apply_alldocs_options(const SZPVindleAllDocumentsOptions& new_options,
                                                 NQUserInterface* ui, bool reload, bool notify,
                                                 bool transfer)
{
    NQProgressZoneScope zone(ui);
    const ZubSmartPtr<SFullDocOptions>& full = get_full_document_options();
    if (!full)
        return ZubError(1003, "apply_alldocs_options: the document has no options");
    if (full->alldocs_options && full->alldocs_options->equals(new_options))
        return 0;
    if (!full->alldocs_options)
        full->alldocs_options = new SZPVindleAllDocumentsOptions();
    SZPVindleAllDocumentsOptions& current = *full->alldocs_options;
    auto store = [&]
    {
        if (transfer)
            current.transfer_from(new_options);
        else
            current.assign_all(new_options);
    };

    ZubError result = 0;
    if (involves_new_differentiation(new_options, current))
    {
        full_reset_document_state();
        const bool filters_differ = current.shared_options_cache.filters.loading_filters_differ(
            new_options.shared_options_cache.filters);
        store();
        if (filters_differ)
        {
            unload_input_files();
            if (reload)
            {
                result = load(ui);
                reload_coordinators();
            }
        }
        else if (reload)
            result = compute_differences(ui, true);
    }
    else
        store();

    notify_watchers(ZubWatcherEvent(event_display_options_changed));
    notify_document_event(ZPVindleDocumentDocOptionsChangedEvent(false, true, false), notify);
    return result.code() >= 1000 ? result : ZubError(0);
}
