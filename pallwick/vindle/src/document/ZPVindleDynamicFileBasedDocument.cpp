// Side documents per role, their forwards, the change of one role's source and the
// stabilisation event of a continuously computed comparison.
#include "pallwick/vindle/src/document/ZPVindleDynamicFileBasedDocument.h"

#include "pallwick/vindle/src/config/SZPVindleAllDocumentsOptions.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentExportOptions.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentType.h"
#include "pallwick/vindle/src/document/ZPVindleGuiType.h"

wxIMPLEMENT_ABSTRACT_CLASS(ZPVindleDynamicFileBasedDocument, ZPVindleDocument);

namespace
{
// Roles that have a side document: every role but the result.
constexpr std::int32_t side_roles = kRoleResult;
} // namespace

ZPGuiCompositeDocument* ZPVindleDynamicFileBasedDocument::get_sub_document(std::int32_t role) const
{
    const SDynamicDocState& state = dynamic_doc_state();
    if (role < 0 || std::uint32_t(role) >= state.sub_documents.nb_elem())
        return nullptr;
    return state.sub_documents[std::uint32_t(role)].pointer();
}

ZubError ZPVindleDynamicFileBasedDocument::initialize_document(
    ZPVindleApp* app, const SOptions& options, ZPSourcesCache* caches,
    const ZubSmartPtr<SZPVindleAllDocumentsOptions>& alldocs_options,
    const SMergeDocumentActivity& activity, bool sub_document, bool options_flag,
    NQUserInterface* ui)
{
    setup_document(app, activity, sub_document);
    set_diff_options_from_application(alldocs_options.pointer(), 1, options_flag ? 1 : 0, ui);

    SDynamicDocState& state = dynamic_doc_state();
    SOptions& own = state.full_options->options;
    own = options;
    const ZPVindleDocumentType* type = options.document_type;
    if (!type)
        return ZubError(1003, "initialize_document: no document type");
    if (!type->supports_merging())
        own.gui_type = fnChangeGuiTypeMode(own.gui_type, true);
    own.document_type = type;
    if (!state.sub_documents.allocate(kRoleCount) || !state.role_watchers.allocate(kRoleCount))
        return ZubError(1024);
    for (std::uint32_t role = 0; role < std::uint32_t(kRoleCount); ++role)
    {
        state.role_watchers[role].link.detach();
        state.role_watchers[role].watched = nullptr;
        state.sub_documents[role].empty();
    }

    const wxClassInfo* sub_class = type->get_sub_document_class();
    const SZPVindleSharedDocumentsOptions* shared =
        alldocs_options ? &alldocs_options.pointer()->shared_options_cache : nullptr;
    for (std::int32_t role = 0; role < side_roles; ++role)
    {
        wxObject* made = sub_class ? sub_class->CreateObject() : nullptr;
        auto* side = dynamic_cast<ZPGuiCompositeDocument*>(made);
        if (!side)
        {
            delete made;
            return ZubError(1003, "initialize_document: the document type has no usable "
                                  "sub-document class");
        }
        ZubSmartPtr<ZPGuiCompositeDocument> held(side);
        side->set_application(app, sub_document);
        side->set_composite_options(shared, activity.as_sub_doc);
        const SSourceCachedInformation* cache = caches && std::uint32_t(role) < caches->nb_elem()
                                                    ? &(*caches)[std::uint32_t(role)]
                                                    : nullptr;
        const ZubError code = side->initialize_composite(own.get_source(role), cache, ui);
        if (code.code() >= 1000)
            return code;
        state.sub_documents[std::uint32_t(role)] = held;
        SRoleWatcher& watcher = state.role_watchers[std::uint32_t(role)];
        watcher.link.detach();
        watcher.link.set_receiver(get_composite_documents_events_sink());
        watcher.link.set_tag(role);
        watcher.link.set_watched_object(side);
        watcher.watched = side;
        watcher.role = role;
        on_composite_document_changed(role);
    }
    return 0;
}

void ZPVindleDynamicFileBasedDocument::clear_source_caches()
{
    for (std::int32_t role = 0; role < side_roles; ++role)
        if (ZPGuiCompositeDocument* side = get_sub_document(role))
            side->clear_source_caches();
}

ZubError ZPVindleDynamicFileBasedDocument::change_source(std::int32_t role,
                                                         const SSourceDescription& description,
                                                         NQUserInterface* ui)
{
    ZPGuiCompositeDocument* side = get_sub_document(role);
    if (!side)
    {
        if (description.url)
            return ZubError(1003, "setting unexpected role's source");
        return ZubError();
    }
    const SOptions previous = get_document_options();
    // Only the very URL object keeps the link: an equal URL elsewhere is another source.
    if (side->get_source_description().url.pointer() != description.url.pointer())
    {
        const ZubError ignored = detach_from_container(ui);
        (void)ignored;
    }
    SOptions& own = dynamic_doc_state().full_options->options;
    own.get_source_w(role) = description;
    const ZubError code = side->initialize_composite(own.get_source(role), nullptr, ui);
    notify_document_event(ZPVindleDocumentReopenedEvent(previous), false);
    on_file_type_changed(role);
    return code;
}

ZubError ZPVindleDynamicFileBasedDocument::refresh(bool only_if_modified, std::int32_t role,
                                                   NQUserInterface* ui)
{
    ZubError last = 0;
    for (std::int32_t r = 0; r < kRoleCount; ++r)
    {
        ZPGuiCompositeDocument* side = get_sub_document(r);
        if (!side || (role != kRoleUndefined && role != r))
            continue;
        last = side->refresh(only_if_modified, ui);
        if (last.code() >= 1000)
            break;
    }
    return last;
}

SSourceCachedInformation*
ZPVindleDynamicFileBasedDocument::get_side_source_cache(std::int32_t role) const
{
    ZPGuiCompositeDocument* side = get_sub_document(role);
    return side ? &side->get_source_cache() : nullptr;
}

ZubSmartPtr<IZPDCFileStream>
ZPVindleDynamicFileBasedDocument::get_side_binary_header_stream(std::int32_t role,
                                                                NQUserInterface* ui)
{
    ZPGuiCompositeDocument* side = get_sub_document(role);
    return side ? side->get_binary_header_stream(ui) : ZubSmartPtr<IZPDCFileStream>();
}

void ZPVindleDynamicFileBasedDocument::gc_mark_used(ZubInterpretHeap& heap) const
{
    for (std::int32_t role = 0; role < kRoleCount; ++role)
        if (ZPGuiCompositeDocument* side = get_sub_document(role))
            side->gc_mark_used(heap);
    ZPVindleDocument::gc_mark_used(heap);
}

void ZPVindleDynamicFileBasedDocument::swap_roles(std::int32_t role_a, std::int32_t role_b)
{
    dynamic_doc_state().full_options->options.swap_sources(role_a, role_b);
    ZPGuiCompositeDocument* a = get_sub_document(role_a);
    ZPGuiCompositeDocument* b = get_sub_document(role_b);
    if (a && b)
        a->exchange_content(*b);
    on_file_type_changed(role_a);
    on_file_type_changed(role_b);
}

void ZPVindleDynamicFileBasedDocument::update_stabilization()
{
    const bool stable = is_diff_stable();
    SDynamicDocState& state = dynamic_doc_state();
    if (stable == state.stable)
        return;
    state.stable = stable;
    if (!stable)
        return;
    const bool first_time = !state.stabilized_once;
    state.stabilized_once = true;
    notify_watchers(ZPVindleDocumentDiffStabilization(first_time));
}
