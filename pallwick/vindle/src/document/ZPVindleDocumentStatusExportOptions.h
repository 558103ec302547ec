// The options of saving a comparison as a status or template file (formats 1 and 2) and of
// a comparison file whose kind follows from its extension (format 7, also the merge
// result's location): the location only, asked for with the save dialog. Stored under
// "status"; the location is never saved. Main thread; reference counted.
#pragma once

#include "pallwick/common/src/remote/SNQUrlMruEntry.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentExportOptions.h"

#include <functional>

class ZPVindleDocumentStatusExportOptions : public ZPVindleDocumentExportOptions
{
public:
    // An empty description at first (its URL null).
    ZubSmartValue<SSourceDescription> location;

    ZPVindleDocumentStatusExportOptions();
    ZPVindleDocumentStatusExportOptions(const ZPVindleDocumentStatusExportOptions& other);

    // `tree_subset_scope` and the location; 1029 thrown for another class.
    IZPConfigurationObject& operator=(const IZPConfigurationObject& other) override;
    ZubSerializableSmartPtr<ZPVindleDocumentExportOptions> clone() const override;
    // Nothing is inherited by a document of another kind.
    void doc_to_doc_transfer(const ZPVindleDocumentExportOptions&) override {}
    using ZPVindleDocumentExportOptions::doc_to_doc_transfer;
    // The effective format: with interaction 2 and a `unique_format` other than 9 that
    // format; else `format`, a 7 following the location's extension ("crvt" 2, else 1;
    // 1 without URL). A URL with an interaction other than 1: that format, 0. Else the save
    // dialog when the interaction allows, 1007 "output locations not well specified" when
    // it is 0.
    ZubError ensure_location(bool is_export, std::int32_t interaction, std::int32_t format,
                             void* unused_a, void* unused_b, ZPVDDocument* document,
                             wxWindow* parent, std::int32_t& out_format) override;
    // The save dialog for `format` (1 status, 2 template, 7 either, starting without a
    // file): "crvs" gives 1, "crvt" 2, another extension 1091 "output format not
    // supported"; the dialog's cancel 1004. On success the URL joins the recent comparison
    // files and becomes the location's, marked for output.
    ZubError show_options_box(bool is_export, std::int32_t format, ZPVDDocument* document,
                              wxWindow* parent, std::int32_t& out_format) override;
    std::int32_t get_access_mode(std::int32_t) const override { return access_mode_file; }
    // Export with a URL: one target copying the location (role -1); else 1007.
    ZubError get_target_descriptions(bool is_export, std::int32_t format,
                                     CZUBList<STargetDescription>& list) const override;
    // Export and 1, 2 or 7.
    bool handles_format(bool is_export, std::int32_t format) const override;
    // The locations compared.
    bool is_equal(const ZPVindleDocumentExportOptions& other) const override;
    ZubError set_embed_file_reports(bool) override;
    // Script member "location" (the description).
    const ZubInterpreter::SNativeTypeDesc* get_native_type_description() const override;
    void* get_native_type_ptr() const override
    {
        return const_cast<ZPVindleDocumentStatusExportOptions*>(this);
    }
    // Empties `formats` and appends 1, 2 and 7.
    void get_status_formats(CZUBList<std::int32_t>& formats) const;

    // The save dialog and the recent comparison files as the options reach them. An empty
    // member takes the built-in behaviour given with it. Main thread.
    struct SHooks
    {
        // The chosen path, empty when cancelled. Built-in: the documents' save dialog
        // (ZPVDDocument::desktop_hooks().choose_save_file), which starts without a file.
        std::function<wxString(const wxString& title, const wxString& default_extension,
                               const wxString& filter, const ZPUrlPtr& initial,
                               wxWindow* parent)>
            choose_file;
        // The list saved under "crv_mru". Built-in: the running application's, none
        // without one.
        std::function<ZPUrlMru*()> recent_comparisons;
    };
    static SHooks& hooks();

    wxDECLARE_DYNAMIC_CLASS(ZPVindleDocumentStatusExportOptions);
};
