// ZPVindleFileBasedDocument: the base of comparison documents that load their sides from files
// and compare them once per load (texts, images, equality test): the side-loading and
// comparison operations the kinds supply, the reload of the sides that changed on disk, the
// application of a new options set, and the warning that new options would throw away
// resolution work. Registered as "ZPVindleFileBasedDocument", without a factory.
//
// Main thread only, like every document.
#pragma once

#include "pallwick/vindle/src/document/ZPVindleDocument.h"

class ZPVindleFileBasedDocument : public ZPVindleDocument
{
public:
    using ZPVindleDocument::ZPVindleDocument;

    // ---- What the kinds supply -------------------------------------------------------------
    // Forgets the loaded content of every side.
    virtual void unload_input_files() = 0;
    // Drops the comparison and every state derived from the loaded sides.
    virtual void full_reset_document_state() = 0;
    // Computes the differences.
    virtual ZubError compute_differences(NQUserInterface* ui, bool flag) = 0;
    // The same with the flag true.
    virtual ZubError compute_differences(NQUserInterface* ui)
    {
        return compute_differences(ui, true);
    }
    // Whether moving from options set `a` to `b` needs a new comparison.
    virtual bool involves_new_differentiation(const SZPVindleAllDocumentsOptions& a,
                                              const SZPVindleAllDocumentsOptions& b) const = 0;
    // Whether the side of `role` (0 to 3) is loaded.
    virtual bool is_source_loaded(std::int32_t role) const = 0;
    // Empties one side.
    virtual void empty_content(std::int32_t role) = 0;

    // ---- Overrides -------------------------------------------------------------------------
    bool uses_dynamic_diff_algorithm() const override { return false; }
    // False for a dynamic comparison, a read-only document or one without content to save;
    // otherwise `description` becomes "resolutions actions" (translated) and the answer is
    // whether `new_options` needs a new comparison.
    virtual bool get_options_change_losses(const SZPVindleAllDocumentsOptions& new_options,
                                           bool other_document, ZubDescStr& description) const;
    // Reloads the sides that changed on disk (`only_if_modified`; every side otherwise) of
    // `role` (5: every role): 0 when none changed; else offers to save (keeping the document
    // open), unloads the marked sides, resets the comparison and reloads. The first failure
    // (of the check, of the save offer, cancelling included, or of the reload) is returned;
    // a refused save offer stops before anything is unloaded.
    ZubError refresh(bool only_if_modified, std::int32_t role, NQUserInterface* ui) override;
    using ZPVindleDocument::refresh;
    // The document itself performs every import and export it is asked for (`document`
    // emptied; 0).
    ZubError find_document_for_format(bool saving, std::int32_t format,
                                      SNQUserSettings* settings, NQUserInterface* ui,
                                      ZPVindleDocumentExportOptions* options,
                                      ZubSmartPtr<ZPVDDocument>& document) override;
    // The plain title, whatever the format.
    ZubDescStr get_output_display_name(bool mono_file, std::int32_t format) const override;
    // The kind's content of comparison files and reports: formats 1 and 2 save_to_xml_inner,
    // 4 and 5 export_report with the report options (the options set's own when `options`
    // are none); other formats the base's.
    int write_frame_content(std::int32_t format, XmlSerializer& serializer,
                            XmlSerializer::Element root, const STargetDescription& target,
                            NQUserInterface* ui, ZPVindleDocumentExportOptions* options,
                            bool suppress_prologue) override;
    // The content of status (1) and template (2) files under `root`. Base: nothing, 0.
    virtual int save_to_xml_inner(std::int32_t format, XmlSerializer& serializer,
                                  XmlSerializer::Element root, NQUserInterface* ui);
    // The content of an XML (4) or HTML (5) report written to `target` under `root`. Base:
    // nothing, 0.
    virtual ZubError export_report(std::int32_t format, XmlSerializer& serializer,
                                   XmlSerializer::Element root, const STargetDescription& target,
                                   NQUserInterface* ui, ZPVindleDocumentXmlExportOptions* options);

protected:
    // Runs the options set's converters over every source of the document's cache, which also
    // settles their file types, before each side reads its converted data. The first failure
    // (1000 or more); 0 without an options set.
    int apply_source_converters(NQUserInterface* ui);
    // The base step of set_diff_options_from_application (the source caches' file types
    // forgotten when the shared options change) with the options set in force left as it
    // was, so that the kind decides against it what to compare or read again. The base's
    // answer.
    bool forget_file_types_keeping_set(const SZPVindleAllDocumentsOptions* options,
                                       std::int32_t notify, std::int32_t transfer,
                                       NQUserInterface* ui);
    // The four flags (every one set when not `only_if_modified`) and whether any is set. With
    // `only_if_modified`, the sources of `role` (5: all) are asked whether they changed on disk;
    // the first failure is returned.
    ZubError find_modified_sides(bool only_if_modified, std::int32_t role, NQUserInterface* ui,
                                 bool modified[kRoleCount], bool& any_modified);
    // For each marked role: empties it, drops its converters' output from its source cache (so
    // converters run again) and tells its URL's file system of a user's action.
    void unload_sides(const bool modified[kRoleCount]);
    // Applies an options set (inside a progress zone of `ui` when given): nothing when equal to
    // the current one; otherwise stores it (`transfer`: the document-to-document transfer, else
    // a full assignment), resetting the comparison first when it needs a new one and then
    // unloading (and with `reload`, loading again and telling the coordinators) when the loading
    // filters differ, or computing again (with `reload`) when they do not; then events 2008
    // and 2006 (false, true, false) with `notify`. 0, or the failure of the reload.
    ZubError apply_alldocs_options(const SZPVindleAllDocumentsOptions& new_options,
                                   NQUserInterface* ui, bool reload, bool notify, bool transfer);
    // Whether the file of `role`'s source changed since its metadata was recorded (a missing
    // file counts as changed). The base binds the description's URL and records the item's
    // metadata in the cache (`update_file_metadata`).
    virtual ZubError is_side_modified_on_disk(std::int32_t role, SSourceCachedInformation& cache,
                                              bool side_loaded, bool result_role,
                                              NQUserInterface* ui, bool& modified);

private:
    wxDECLARE_ABSTRACT_CLASS(ZPVindleFileBasedDocument);
};
