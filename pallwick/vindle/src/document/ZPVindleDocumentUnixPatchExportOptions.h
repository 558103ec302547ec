// ZPVindleDocumentUnixPatchExportOptions: the options of a patch export (format 3): the roles
// the patch goes from and to, the patch format with its context size, and where the patch
// is written. Kept under "unixpatch_export" of the options set's export configuration; the
// text document builds and writes the patch from them.
#pragma once

#include "Zub/zublib/diff/ZubUnixDiff.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentExportOptions.h"

#include <cstdint>

// Reference counted like every export options object; main thread.
class ZPVindleDocumentUnixPatchExportOptions : public ZPVindleDocumentExportOptions
{
public:
    // Where the patch goes (access mode 0, an empty description at first).
    SInOutLocation location;
    // The roles (E3WayDifferentiationRole) the patch starts from and leads to; 5 (undefined)
    // until chosen, read as left for the source and right for the target.
    std::int32_t last_source = 5;
    std::int32_t last_target = 5;
    // Format 0 normal, 1 context, 2 unified (default); context lines 3 (not used by the
    // normal format). Any number loads; the writer refuses formats outside 0 to 2 (1002).
    ZubUnixDiff::SWriterOptions output_format;
    // Saved and copied; nothing edits it.
    bool single_file = false;
    // Line ends of a patch from the command line: -1 as the options set's line switch says
    // (the default), 0 ignored and a CR before LF left out, 1 compared, 2 every white space
    // ignored (-w). Copied
    // and transferred, neither saved nor compared.
    std::int32_t line_ends = -1;

    // `unique_format` 3, exports handled.
    ZPVindleDocumentUnixPatchExportOptions();
    ZPVindleDocumentUnixPatchExportOptions(const ZPVindleDocumentUnixPatchExportOptions& other);

    // Every field but `unique_format`; another class throws ZubError 1029.
    IZPConfigurationObject& operator=(const IZPConfigurationObject& other) override;
    using ZPVindleDocumentExportOptions::operator==;

    ZubSerializableSmartPtr<ZPVindleDocumentExportOptions> clone() const override;
    // The folder subset, the location, both roles, the format and the context lines (not
    // `single_file`).
    void doc_to_doc_transfer(const ZPVindleDocumentExportOptions& other) override;
    using ZPVindleDocumentExportOptions::doc_to_doc_transfer;
    bool is_transferable_to_other_doc() const override { return true; }
    // Interaction 0: the location checked for output; otherwise `show_options_box` (1007).
    ZubError ensure_location(bool is_export, std::int32_t interaction, std::int32_t format,
                             void* unused_a, void* unused_b, ZPVDDocument* document,
                             wxWindow* parent, std::int32_t& out_format) override;
    ZubError set_location_information(std::int32_t access_mode,
                                      const SSourceDescription& description) override;
    std::int32_t get_access_mode(std::int32_t format) const override;
    // Export: the location as the single target; import: 1007.
    ZubError get_target_descriptions(bool is_export, std::int32_t format,
                                     CZUBList<STargetDescription>& list) const override;
    // Exports of format 3 only.
    bool handles_format(bool is_export, std::int32_t format) const override;
    // Same class, same location, roles, format and context lines (`single_file` and the
    // folder subset are not compared).
    bool is_equal(const ZPVindleDocumentExportOptions& other) const override;
    // A patch is always embedded in a folder report: 3, true; embedding refused (1091) only
    // when asked to stop; the other report settings change nothing.
    ZubError set_sub_reports_format(std::int32_t format) override;
    std::int32_t get_sub_reports_format() const override { return 3; }
    ZubError set_embed_file_reports(bool embed) override;
    bool should_embed_file_reports() const override { return true; }
    void set_for_files(bool for_files) override;
    // `last_source` and `last_target`, 5 read as 0 (left) and 1 (right).
    void get_source_and_target_roles(std::int32_t& source, std::int32_t& target) const override;

    // Into the options element, in this order, every one always: child "output_options"
    // (the location), "last_source", "last_target", "format", "context_lines" (decimal),
    // "single_file" (yes/no).
    int save_specific(XmlSerializer& serializer, const ZubDescStr& name, Element element,
                      int mode) const override;
    // A `unique_format` of 9 becomes 3; then the keys in the same order, each required: a
    // missing one ends the reading with 1116, the later fields keeping their values.
    int load_specific(XmlSerializer& serializer, const ZubDescStr& name, Element element) override;

    // "to" (the location: "access_mode", "location"), "source" and "target" (role keys),
    // "output_format" ("format" by its script name, "context_lines").
    const ZubInterpreter::SNativeTypeDesc* get_native_type_description() const override;
    void* get_native_type_ptr() const override
    {
        return const_cast<ZPVindleDocumentUnixPatchExportOptions*>(this);
    }

    wxDECLARE_DYNAMIC_CLASS(ZPVindleDocumentUnixPatchExportOptions);
};
