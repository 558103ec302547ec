// The choice of a document type over a comparison's source caches.
#include "pallwick/vindle/src/document/SCachedSourcesForDetection.h"

#include "Zub/zublib/core/ZubByteStream.h"
#include "pallwick/vindle/src/config/SZPVindleAllDocumentsOptions.h"
#include "pallwick/vindle/src/config/ZPSourcesCache.h"
#include "pallwick/vindle/src/document/ZPProcessedFilters.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentExportOptions.h"

#include <utility>

namespace
{
// The file interface's open flags for reading a source.
constexpr int open_for_reading = 545;
} // namespace

SCachedSourcesForDetection::SCachedSourcesForDetection(ISourcesCachePointersProxy& sources,
                                                       ZPVindleApp* app, NQUserInterface* ui,
                                                       ConverterStep converters)
    : m_sources(sources), m_app(app), m_ui(ui), m_converters(std::move(converters))
{
}

SSourceCachedInformation* SCachedSourcesForDetection::cache(std::uint32_t i) const
{
    return m_sources.get_source_cache_w(i);
}

ZPUrlPtr SCachedSourcesForDetection::current_url(std::uint32_t i) const
{
    const SSourceCachedInformation* source = cache(i);
    return source && source->description ? source->get_effective_url() : ZPUrlPtr();
}

std::uint32_t SCachedSourcesForDetection::count() const
{
    return m_sources.get_sources_count();
}

ZubError SCachedSourcesForDetection::apply_converters(const SMergeDocumentActivity& activity)
{
    return m_converters ? m_converters(m_sources, activity) : ZubError(0);
}

bool SCachedSourcesForDetection::has_current_url(std::uint32_t i) const
{
    return static_cast<bool>(current_url(i));
}

bool SCachedSourcesForDetection::current_url_has_path(std::uint32_t i) const
{
    const ZPUrlPtr url = current_url(i);
    return url && url->has_path();
}

bool SCachedSourcesForDetection::current_url_points_to_well(std::uint32_t i) const
{
    const ZPUrlPtr url = current_url(i);
    return url && url->points_to_well(nullptr, nullptr);
}

ZubError SCachedSourcesForDetection::check_is_folder(std::uint32_t i, bool& folder)
{
    folder = false;
    SSourceCachedInformation* source = cache(i);
    return source ? source->check_is_folder(folder, m_ui) : ZubError(0);
}

ZubGuid SCachedSourcesForDetection::get_file_type(std::uint32_t i) const
{
    const SSourceCachedInformation* source = cache(i);
    return source ? source->file_type : ZubGuid(ZubGuid::EZero);
}

void SCachedSourcesForDetection::set_file_type(std::uint32_t i, const ZubGuid& file_type)
{
    if (SSourceCachedInformation* source = cache(i))
        source->file_type = file_type;
}

ZubError SCachedSourcesForDetection::open_stream(std::uint32_t i)
{
    SSourceCachedInformation* source = cache(i);
    if (!source)
        return 0;
    ZubSmartPtr<IZPDCFileStream> stream;
    return source->open_url_stream(source->get_effective_url(), stream, m_app, m_ui, nullptr,
                                   open_for_reading);
}

bool SCachedSourcesForDetection::recognize(std::uint32_t i, const ZubMime::Recognizer& recognizer,
                                           bool folder)
{
    // The cache's own test: a folder by name, a file through its stream read from its start.
    return current_url(i) && cache(i)->recognizes_content(recognizer, folder);
}

const ZPVindleDocumentType* ZPVindleDocument::SOptions::find_document_type(
    SCachedSourcesForDetection& sources, const SZPVindleAllDocumentsOptions* options_set,
    const SMergeDocumentActivity& activity) const
{
    CZUBList<const ZPVindleDocumentType*> refused;
    if (document_type &&
        ZPVindleDocumentType::try_accept(*document_type, false, activity, options_set, refused))
        return document_type;
    return ZPVindleDocumentType::detect_document_type(sources, options_set, activity, refused);
}

const ZPVindleDocumentType* ZPVindleDocument::find_document_type_for_usage(
    const SMergeDocumentActivity& activity, NQUserInterface* ui, ZPSourcesCache& storage)
{
    // A copy of the sources and presentation; the own type is tried first only while the
    // document serves a view.
    SOptions copy(get_gui_type_value());
    for (std::int32_t role = 0; role < kRoleCount; ++role)
        copy.get_source_w(role) = get_document_options().get_source(role);
    if (m_activity.kind == SMergeDocumentActivity::kind_view)
        copy.document_type = get_document_options().document_type;

    // The caches are copies of the document's, over the document's own descriptions (equal to
    // the copy's, and kept in place for the document's life).
    storage = ZPSourcesCache(kRoleCount);
    if (storage.nb_elem() != kRoleCount)
        throw ZubError(1024);
    SSourceDescription* descriptions[kRoleCount];
    for (std::int32_t role = 0; role < kRoleCount; ++role)
        descriptions[role] = &get_document_options_w().get_source_w(role);
    fnAttachSourceDescriptions(storage, descriptions, kRoleCount);
    fnAllocateSourcesCache(storage, SDocSourcesCachePointersProxyConst(this), false);

    const SZPVindleAllDocumentsOptions* set = get_document_alldocs_options_ro();
    SSourcesCachePointersProxy proxy(&storage);
    ZPVindleApp* app = get_application();
    SCachedSourcesForDetection detection(
        proxy, app, ui,
        [app, set, ui](ISourcesCachePointersProxy& caches, const SMergeDocumentActivity& usage)
        {
            if (!set)
                return ZubError();
            const ZPVindleFilterOptions::SApplicationCtxt context{nullptr, usage.as_sub_doc};
            return ZubError(fnApplySourceFilters(app, set->shared_options_cache, caches, ui, context));
        });
    return copy.find_document_type(detection, set, activity);
}
