// ZPVindleDocumentUnixPatchImportOptions: the options of a patch import (format 3): where
// the patch is read from (a file or the clipboard), the roles of its old and new sides,
// the direction and tolerance of the application, the leading components dropped from its
// file names, what becomes of rejected hunks, the preview document and the marking of
// patched items. Kept under "unixpatch_import" of the options set's export configuration.
// The import's data (the parsed patches and the rejected texts) is `PatchData`; the
// documents apply it through their `import_data`.
#pragma once

#include "Zub/zublib/core/CZUBDictionary.h"
#include "Zub/zublib/core/ZubCriticalSection.h"
#include "Zub/zublib/diff/ZubUnixDiff.h"
#include "pallwick/common/src/vfs/IZPDCVFSUrl.h"
#include "pallwick/common/src/zpcommandprocessor/ZPDocument.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentExportOptions.h"

#include <cstdint>

class SSourceCachedInformation;
class SZPVindleAllDocumentsOptions;
class ZPVindleApp;

// Reference counted like every export options object; main thread (only `PatchData`'s
// rejected texts are shared with worker threads).
class ZPVindleDocumentUnixPatchImportOptions : public ZPVindleDocumentExportOptions
{
public:
    // One resolved side of a patch.
    struct SPatchItemSource
    {
        ZPUrlPtr url; // null: no base, or the side is "/dev/null"
        bool exists = true;
        const ZubUnixDiff::SPatch* patch = nullptr;
    };

    // The import's data: the parsed patches (read only once made) and the rejected texts
    // that appliers add, under `lock`, from any thread. Counted atomically.
    class PatchData : public ZPDocumentImportExportData
    {
    public:
        ZubCriticalSection lock;
        // The options that read the patch (not owned).
        ZPVindleDocumentUnixPatchImportOptions* options = nullptr;
        CZUBList<ZubUnixDiff::SPatch> patches;
        // The format and context lines of the patch as read (format 4 when nothing was found).
        ZubUnixDiff::SWriterOptions writer_options;
        // Guarded by `lock`.
        CZUBList<ZubDescStr> rejected_texts;

        // Appends `text` under `lock` (waiting without limit); false when memory runs out.
        bool add_rejected_text(const ZubDescStr& text);
        // Resolves `side` (0 old file, 1 new file) of every patch, in order, against `base`
        // (`resolve_item_url`), appending one entry per patch to `out`: 1003 for another
        // side; a refused name returns its failure with the entries before it kept.
        ZubError resolve_item_sources(const ZPUrlPtr& base, CZUBList<SPatchItemSource>& out,
                                      std::int32_t side) const;
        // `out` := `item`; 0.
        ZubError get_patch_item(const ZubUnixDiff::SPatch* item,
                                const ZubUnixDiff::SPatch*& out) const;
    };

    // The state of one import. `existence` (URL -> value, missing: -1) is the folder
    // comparison's; `patch`, when set, is the one patch a document applies.
    class PatchState : public ZPDocumentImportExportState
    {
    public:
        CZUBDictionary<ZPUrlPtr, int, IZPDCVFSUrl::Hash, IZPDCVFSUrl::Equal> existence{-1, 80};
        const ZubUnixDiff::SPatch* patch = nullptr;
    };

    // What follows the import (EMergeDocumentImportUsage); neither saved nor compared.
    std::int32_t import_usage = import_usage_none;
    // Where the patch is read from: access mode 0 the location's file, 1 the clipboard.
    SInOutLocation location;
    // Roles (E3WayDifferentiationRole) of the patch's old side and of the patched text.
    std::int32_t source = 5;
    std::int32_t target = 5;
    // 1: the reject file goes beside the first source marked as output; else beside role 0.
    std::int32_t reject_aside = 1;
    // Saved, copied and compared only: the location's loading encoding decodes the patch.
    std::int32_t patch_forced_encoding = 65535;
    // 0 as written, 1 reversed, 2 the applier tries both directions.
    std::int32_t reversed = 2;
    // Whether applying may remove files (0 no, 1 yes, 2 ask; the folder comparison's).
    std::int32_t patching_may_remove = 2;
    bool preview = true;
    bool from_clipboard = false;
    // Stored and shown to scripts; no applier reads it.
    bool partial_application_allowed = true;
    bool reject_to_file = true;
    bool reject_remain_to_clipboard = true;
    ZubDescStr reject_extension;
    // Tolerance of the engine when 0 or more: outer context lines that may be unmatched and
    // lines a hunk may move; negative is off (the panel keeps n as -n-1).
    std::int32_t context_lines = -1;
    std::int32_t max_line_moves = -1;
    // Leading components dropped from the patch's file names.
    std::int32_t path_steps_to_remove = 0;
    bool mark_patched_items = true;

    // `unique_format` 3, imports handled.
    ZPVindleDocumentUnixPatchImportOptions();
    ZPVindleDocumentUnixPatchImportOptions(const ZPVindleDocumentUnixPatchImportOptions& other);

    // Every field but `unique_format` (the import usage included); another class throws 1029.
    IZPConfigurationObject& operator=(const IZPConfigurationObject& other) override;
    using ZPVindleDocumentExportOptions::operator==;
    ZubSerializableSmartPtr<ZPVindleDocumentExportOptions> clone() const override;
    // Every field but `unique_format` and the import usage.
    void doc_to_doc_transfer(const ZPVindleDocumentExportOptions& other) override;
    using ZPVindleDocumentExportOptions::doc_to_doc_transfer;
    bool is_transferable_to_other_doc() const override { return true; }
    // Interaction 0: the location checked for input; otherwise 1007.
    ZubError ensure_location(bool is_export, std::int32_t interaction, std::int32_t format,
                             void* unused_a, void* unused_b, ZPVDDocument* document,
                             wxWindow* parent, std::int32_t& out_format) override;
    ZubError set_location_information(std::int32_t access_mode,
                                      const SSourceDescription& description) override;
    std::int32_t get_access_mode(std::int32_t format) const override;
    std::int32_t get_import_usage(std::int32_t) const override { return import_usage; }
    // Import: the location as the single target; export: 1007.
    ZubError get_target_descriptions(bool is_export, std::int32_t format,
                                     CZUBList<STargetDescription>& list) const override;
    // Imports of format 3 only.
    bool handles_format(bool is_export, std::int32_t format) const override;
    // Same class and every stored field but the import usage and the folder subset.
    bool is_equal(const ZPVindleDocumentExportOptions& other) const override;
    ZubError set_sub_reports_format(std::int32_t format) override;
    std::int32_t get_sub_reports_format() const override { return 3; }
    // True succeeds; false 1091.
    ZubError set_embed_file_reports(bool embed) override;
    bool should_embed_file_reports() const override { return true; }
    void set_for_files(bool for_files) override;

    // ---- The import ------------------------------------------------------------------

    // No document (0) when `preview` is off and the document is a text comparison or a
    // folder comparison; otherwise `open_import_document` (usage 2 for a document of
    // another kind, else 3). 1003 for something that is not a comparison document.
    ZubError create_import_document(bool is_export, std::int32_t format, ZPVDDocument& document,
                                    SNQUserSettings* settings, NQUserInterface* ui,
                                    ZubSmartPtr<ZPVDDocument>& out_document) override;
    // Reads the patch (the location's file in its loading encoding, the clipboard, or
    // nothing for other access modes), parses it and makes the data and state. An empty
    // patch logs "Warning: patch to apply is empty" (level 2) and goes on. A clipboard that
    // cannot open gives 1007 "could not open the clipboard"; a reading or parsing failure is
    // returned. No data on failure.
    ZubError read_import_data(bool saving, std::int32_t format, ZPVDDocument& document,
                              SNQUserSettings* settings, NQUserInterface* ui,
                              ZubSmartPtr<ZPDocumentImportExportData>& data,
                              ZubSmartPtr<ZPDocumentImportExportState>& state) override;
    // Usage 3: shows the document (usage 1), makes the first coordinator's left view the
    // frame's last object of interest, then runs the document's specific usage. When it has
    // none (1091), every conflict of that view is resolved toward the patched side (right)
    // unattended and 1091 is returned. Other usages: 0.
    ZubError on_import_success(std::int32_t usage, std::int32_t format, ZPVDDocument& document,
                               SNQUserSettings* settings, NQUserInterface* ui,
                               ZPDocumentImportExportState* state) override;

    // Opens the document that receives the patch: merge2 (edit for usage 2) of the type
    // `type_name` ("texts" when empty) with the source as left; a target on another URL
    // becomes the result, marked as output, else the left source is the output. Its patch
    // import options become a copy of these with `preview` off, source 0, target 1 (0 for
    // usage 2) and the usage. Failures, thrown ones included, are returned.
    ZubError open_import_document(ZPVindleApp& application, NQUserInterface* ui,
                                  std::int32_t usage, const ZubDescStr& type_name,
                                  const SSourceDescription& source_description,
                                  const SSourceDescription& target_description,
                                  const SSourceCachedInformation* source_cache,
                                  const ZubSmartPtr<SZPVindleAllDocumentsOptions>& options_set,
                                  ZubSmartPtr<ZPVDDocument>& out_document);

    // The URL of the patch's file name `name` under `base`: `path_steps_to_remove` leading
    // components dropped (as `patch -p`), then appended to `base`. No base: `out` empty, 0.
    // "/dev/null" gives no URL (0). Refused with 1023, before any URL is made: a name
    // emptied by the steps, an absolute name, a ".." component, and a local name whose
    // existing part leads out of `base` through a symbolic link.
    ZubError resolve_item_url(const ZPUrlPtr& base, const ZubDescStr& name, ZPUrlPtr& out) const;
    // The name with `path_steps_to_remove` components dropped; false when nothing is left.
    bool strip_name(const ZubDescStr& name, ZubDescStr& out) const;

    // Where rejected hunks go when no reject file took them: nothing for an empty text; with
    // `reject_remain_to_clipboard` the clipboard ("rejected patch put in clipboard", level
    // 5; a failure logs its message and the text at level 1 and is returned); otherwise
    // "Warning: discarded some patch elements" and the text at level 2.
    ZubError output_rejections(NQUserInterface* ui, const ZubDescStr& text);

    // Into the options element, in this order, every one always: child "input_options" (the
    // location), "source", "target", "reject_aside", "patch_forced_encoding",
    // "context_lines", "max_line_moves", "path_steps_to_remove", "reversed",
    // "patching_may_remove", "preview", "partial_application_allowed", "from_clipboard",
    // "reject_to_file", "reject_remain_to_clipboard", "reject_extension",
    // "mark_patched_items".
    int save_specific(XmlSerializer& serializer, const ZubDescStr& name, Element element,
                      int mode) const override;
    // A `unique_format` of 9 becomes 3; then the keys in the same order, each required: a
    // missing one ends the reading with 1116, the later fields keeping their values.
    int load_specific(XmlSerializer& serializer, const ZubDescStr& name, Element element) override;

    // "from", "source", "target", "reject_aside", "reversed" and "patching_may_remove"
    // (tri-states), the booleans, "reject_extension", "fuzzyness" (`context_lines`),
    // "max_line_moves", "path_steps_to_remove".
    const ZubInterpreter::SNativeTypeDesc* get_native_type_description() const override;
    void* get_native_type_ptr() const override
    {
        return const_cast<ZPVindleDocumentUnixPatchImportOptions*>(this);
    }

    wxDECLARE_DYNAMIC_CLASS(ZPVindleDocumentUnixPatchImportOptions);
};

// Whether a patch side dated `date` describes an existing file: no date at all, or more
// than 86400 seconds after 1970-01-01 00:00 UTC (patches date absent files at the epoch).
bool fnPatchSideExists(const ZubDate& date);
