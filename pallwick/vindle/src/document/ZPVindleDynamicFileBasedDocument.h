// ZPVindleDynamicFileBasedDocument: the base of comparison documents whose comparison runs
// continuously in the background (binaries). Each role but the result is held by a side
// document made from the document type's sub-document class; the document forwards most role
// operations to them and tells its watchers when the comparison becomes stable (event 2011).
// Registered as "ZPVindleDynamicFileBasedDocument", without a factory.
//
// Main thread only; the concrete document's comparison workers are only read here through
// `is_diff_stable`.
#pragma once

#include "Zub/zublib/core/FixedStorage.h"
#include "Zub/zublib/core/ZubWatcher.h"
#include "pallwick/vindle/src/document/ZPGuiCompositeDocument.h"
#include "pallwick/vindle/src/document/ZPVindleDocument.h"

// 2011: the dynamic comparison became stable; `first_time` on the document's first time.
class ZPVindleDocumentDiffStabilization : public ZubWatcherEvent
{
public:
    explicit ZPVindleDocumentDiffStabilization(bool first)
        : ZubWatcherEvent(event_dynamic_comparison_stable), first_time(first)
    {
    }
    ZubWatcherEvent* clone() const override { return new ZPVindleDocumentDiffStabilization(*this); }

    bool first_time;

protected:
    ZPVindleDocumentDiffStabilization(const ZPVindleDocumentDiffStabilization&) = default;
};

class ZPVindleDynamicFileBasedDocument : public ZPVindleDocument
{
public:
    // How the document watches the side document of one role.
    struct SRoleWatcher
    {
        // Chained to the side document; its receiver is the events sink, its tag the role.
        ZubWatcherBase link;
        ZPGuiCompositeDocument* watched = nullptr;
        std::int32_t role = -1;
    };

    // The state the concrete document holds and returns from `dynamic_doc_state`.
    class SDynamicDocState
    {
    public:
        SDynamicDocState() : full_options(new SFullDocOptions()) {}
        virtual ~SDynamicDocState() = default;

        // One per role once initialised: roles 0 to 2 filled, 3 (result) empty.
        FixedStorage<ZubSmartPtr<ZPGuiCompositeDocument>> sub_documents;
        FixedStorage<SRoleWatcher> role_watchers;
        ZubSmartPtr<SFullDocOptions> full_options;
        bool stabilized_once = false;
        bool stable = false;
    };

    using ZPVindleDocument::ZPVindleDocument;

    // ---- What the kinds supply -------------------------------------------------------------
    // Restarts the continuous comparison.
    virtual ZubError compute_differences(NQUserInterface* ui, bool flag) = 0;
    virtual ZubError compute_differences(NQUserInterface* ui)
    {
        return compute_differences(ui, true);
    }
    virtual bool involves_new_differentiation(const SZPVindleAllDocumentsOptions& a,
                                              const SZPVindleAllDocumentsOptions& b) const = 0;
    // The receiver of the side documents' events; none in the base.
    virtual IZubWatcher* get_composite_documents_events_sink() { return nullptr; }
    // After a role's file type or source changed / its side document was made or replaced.
    virtual void on_file_type_changed(std::int32_t role) { (void)role; }
    virtual void on_composite_document_changed(std::int32_t role) { (void)role; }
    // Whether the continuous comparison has settled.
    virtual bool is_diff_stable() const = 0;
    virtual SDynamicDocState& dynamic_doc_state() = 0;
    virtual const SDynamicDocState& dynamic_doc_state() const = 0;

    // ---- Set-up and role operations --------------------------------------------------------
    // The common set-up and the options set (`options`, may be null) first; then the options
    // copied into the state, the GUI type lowered to its view-only twin when the type does not
    // merge, and a side document for roles 0 to 2 made from the type's sub-document class,
    // given the application, the options set's shared part (none without options set), the
    // activity's as-sub-document flag, the role's description and cache (`caches` may be null) and
    // watched. 1003 when the options name no type or the type has no usable sub-document class.
    virtual ZubError
    initialize_document(ZPVindleApp* app, const SOptions& options, ZPSourcesCache* caches,
                        const ZubSmartPtr<SZPVindleAllDocumentsOptions>& alldocs_options,
                        const SMergeDocumentActivity& activity, bool sub_document,
                        bool options_flag, NQUserInterface* ui);
    bool uses_dynamic_diff_algorithm() const override { return true; }
    // A continuous comparison loses no resolution work: false.
    virtual bool get_options_change_losses(const SZPVindleAllDocumentsOptions&, bool,
                                           ZubDescStr&) const
    {
        return false;
    }
    // The side documents' own caches (roles 0 to 2).
    virtual void clear_source_caches();
    // A new description for `role`. With a side document: the document leaves its container
    // unless the side already reads the very URL object of `description`, the description is
    // stored, the side initialised with it, event 2007 sent with the previous options and
    // on_file_type_changed called. Without: a description with a URL gives ZubError 1003
    // "setting unexpected role's source"; one without URL is accepted. A failure of the side's
    // initialisation is returned.
    ZubError change_source(std::int32_t role, const SSourceDescription& description,
                           NQUserInterface* ui) override;
    // Each side document's refresh for `role` (5: all); stops at the first failure; the last
    // code (0 when none ran).
    ZubError refresh(bool only_if_modified, std::int32_t role, NQUserInterface* ui) override;
    using ZPVindleDocument::refresh;
    const ZubSmartPtr<SFullDocOptions>& get_full_document_options() const override
    {
        return dynamic_doc_state().full_options;
    }
    // The side document's cache; null without side documents, out of range, or for a role
    // without one.
    SSourceCachedInformation* get_side_source_cache(std::int32_t role) const override;
    // The side document's header stream; none for a role without side document.
    ZubSmartPtr<IZPDCFileStream> get_side_binary_header_stream(std::int32_t role,
                                                               NQUserInterface* ui) override;
    void gc_mark_used(ZubInterpretHeap& heap) const override;

    // The side document of `role`; null when none.
    ZPGuiCompositeDocument* get_sub_document(std::int32_t role) const;
    // The same, held.
    ZubSmartPtr<ZPGuiCompositeDocument> get_composite_document(std::int32_t role) const override
    {
        return ZubSmartPtr<ZPGuiCompositeDocument>(get_sub_document(role));
    }

protected:
    // Exchanges the two roles' descriptions and side contents; on_file_type_changed for both.
    void swap_roles(std::int32_t role_a, std::int32_t role_b);
    // Called by the concrete document when its comparison advances: on a change of
    // `is_diff_stable` to true, event 2011 (first time flag when never stable before).
    void update_stabilization();

private:
    wxDECLARE_ABSTRACT_CLASS(ZPVindleDynamicFileBasedDocument);
};
