// SCachedSourcesForDetection: the sources of a comparison, as its source caches hold them, seen
// by the choice of a document type (ZPVindleDocumentType::detect_document_type); and the choice
// for a comparison's options, which tries the type they name first.
//
// Main thread, like the caches.
#pragma once

#include "pallwick/vindle/src/document/ZPVindleDocument.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentType.h"

#include <functional>

class SCachedSourcesForDetection : public ZPVindleDocumentType::IDetectionSources
{
public:
    // Runs the converters over the caches (the activity's as-sub-document flag given to them).
    using ConverterStep =
        std::function<ZubError(ISourcesCachePointersProxy&, const SMergeDocumentActivity&)>;

    // `sources` (borrowed) lists the caches in role order; `converters` may be empty (no
    // converter runs).
    SCachedSourcesForDetection(ISourcesCachePointersProxy& sources, ZPVindleApp* app,
                               NQUserInterface* ui, ConverterStep converters = {});

    std::uint32_t count() const override;
    ZubError apply_converters(const SMergeDocumentActivity& activity) override;
    // The cache's effective URL (override, converted, local copy, description).
    bool has_current_url(std::uint32_t i) const override;
    bool current_url_has_path(std::uint32_t i) const override;
    bool current_url_points_to_well(std::uint32_t i) const override;
    ZubError check_is_folder(std::uint32_t i, bool& folder) override;
    ZubGuid get_file_type(std::uint32_t i) const override;
    void set_file_type(std::uint32_t i, const ZubGuid& file_type) override;
    // The cache's stream (opened for reading once, then reused from offset 0).
    ZubError open_stream(std::uint32_t i) override;
    bool recognize(std::uint32_t i, const ZubMime::Recognizer& recognizer, bool folder) override;

private:
    SSourceCachedInformation* cache(std::uint32_t i) const;
    ZPUrlPtr current_url(std::uint32_t i) const;

    ISourcesCachePointersProxy& m_sources;
    ZPVindleApp* m_app;
    NQUserInterface* m_ui;
    ConverterStep m_converters;
};
