// ZPVindleDocumentExportOptions: the options of one export or import format of a document
// (status and template files, the merge result's location, XML and HTML reports, patches),
// kept in the options set's "export_options" configuration under a key per direction and
// format. The base holds the served format, the handled directions and the folder subset,
// writes the XML frame every class shares and answers the operations a class does not
// support; SInOutLocation is the location record of every class but the status options.
// The concrete classes (status, XML, HTML, patch export, patch import) derive from it.
#pragma once

#include "Zub/zublib/core/CZUBList.h"
#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/core/ZubSmartPtr.h"
#include "pallwick/common/src/config/IZPConfigurationObject.h"
#include "pallwick/common/src/config/ZPConfig.h"
#include "pallwick/vindle/src/document/SSourceDescription.h"
#include "pallwick/vindle/src/document/STargetDescription.h"

#include <cstdint>

class NQUserInterface;
class ZPDocumentImportExportData;
class ZPDocumentImportExportState;
class ZPVDDocument;
class wxWindow;
struct SNQUserSettings;

// Where an export goes.
enum EMergeDocumentAccessMode : std::int32_t
{
    access_mode_file = 0,      // the document's targets
    access_mode_clipboard = 1, // the clipboard
    access_mode_preview = 2    // a temporary file opened in its application
};

// What a document does after a successful import: 1 show it, 2 save it, 3 to 12 the
// options' `on_import_success`, any other value nothing (15 by default).
enum EMergeDocumentImportUsage : std::int32_t
{
    import_usage_show = 1,
    import_usage_save = 2,
    import_usage_none = 15
};

// The location of an export or import: an access mode and a source description (always
// present; its URL may be null; its output flag marks a location chosen for writing).
struct SInOutLocation
{
    std::int32_t access_mode = access_mode_file; // EMergeDocumentAccessMode
    ZubSmartValue<SSourceDescription> location;

    SInOutLocation();
    SInOutLocation(const SInOutLocation& other);
    SInOutLocation& operator=(const SInOutLocation& other);
    // Same access mode and equal descriptions (SSourceDescription::equals).
    bool operator==(const SInOutLocation& other) const;

    // The mode and a copy of the description.
    void set(std::int32_t mode, const SSourceDescription& description);
    // The child element `name` of parent with the attribute "access_mode" (decimal) and the
    // description as its child "location", whatever the access mode. The first failure.
    int save_to_xml(XmlSerializer& serializer, const ZubDescStr& name,
                    XmlSerializer::Element parent, int mode) const;
    // Reads that element: "access_mode" is required (1116); "location" is read only for
    // access mode 0, other modes keep the previous description.
    int load_from_xml(XmlSerializer& serializer, const ZubDescStr& name,
                      XmlSerializer::Element parent);
    // Success for access modes other than 0. For output the URL must exist and accept
    // writing (capability bit 1); for input it must exist. Else 1023 "You must select a
    // path for output." / "You must select a path for input." (translated).
    ZubError check_specified(bool output) const;
    // Access mode not 0: 1003 "requesting URL whereas output mode is not for a file".
    // Otherwise `check_specified` (output) and, on success, one target copying the
    // location with the role -1 appended to `list`.
    ZubError get_target_descriptions(CZUBList<STargetDescription>& list) const;
};

// Reference counted (ZubSmartPtr, ZubSerializableSmartPtr; the count is atomic). Main thread.
// Operations a class does not support answer the codes given with them.
class ZPVindleDocumentExportOptions : public ZPCounted<IZPConfigurationObject>
{
public:
    // The single format the object serves (EMergeDocumentFormat); 9: every format the class
    // handles. Not copied by assignment.
    std::int32_t unique_format = 9;
    // Which part of a folder comparison a report or patch covers: 0 the whole document,
    // 1 the bookmarked items, 2 the selection.
    std::int32_t tree_subset_scope = 0;

    ZPVindleDocumentExportOptions() = default;
    ZPVindleDocumentExportOptions(const ZPVindleDocumentExportOptions& other);

    bool handles_import() const { return m_handles_import; }
    bool handles_export() const { return m_handles_export; }

    // ---- Configuration object ----------------------------------------------------------

    // The frame: the element `name` under parent with "unique_format" and
    // "tree_subset_scope" (decimal, always written), then `save_specific` (empty name, the
    // element). The first failure.
    int save_to_xml(XmlSerializer& serializer, const ZubDescStr& name, Element parent,
                    int mode) const override;
    // The element `name` (missing: 1116), both frame attributes (each required: a missing
    // one ends the load with 1116, the rest keeping its values), then `load_specific`.
    int load_from_xml(XmlSerializer& serializer, const ZubDescStr& name, Element parent) override;
    // For an object of this object's class (or derived): the typed transfer below; else
    // throws ZubError 1029.
    void doc_to_doc_transfer(const IZPConfigurationObject& other) override;
    // For an object of this object's class (or derived): `is_equal`; else throws 1029.
    bool operator==(const IZPConfigurationObject& other) const override;
    using IZPConfigurationObject::operator=;

    // ---- Export and import operations --------------------------------------------------

    // A new object of the class with every field copied. Base: none (every class answers).
    virtual ZubSerializableSmartPtr<ZPVindleDocumentExportOptions> clone() const;
    // What a document of another kind inherits. Base: `tree_subset_scope` only.
    virtual void doc_to_doc_transfer(const ZPVindleDocumentExportOptions& other);
    // Base: false.
    virtual bool is_transferable_to_other_doc() const;
    // The file extension of `format`, with its dot: 1 ".crvs", 2 ".crvt", 3 ".patch",
    // 4 ".xml", 5 ".html", others empty. UTF-8.
    virtual ZubDescStr get_file_extension(std::int32_t format) const;
    // Makes sure the location is known, asking the user as `interaction` allows (0 never,
    // 1 always, 2 when not specified); may change `out_format`. `unused_a` and `unused_b`
    // are read by no class. Base: 0 (the classes answer).
    virtual ZubError ensure_location(bool is_export, std::int32_t interaction,
                                     std::int32_t format, void* unused_a, void* unused_b,
                                     ZPVDDocument* document, wxWindow* parent,
                                     std::int32_t& out_format);
    // The document that receives an import. Base: `document` emptied, 0 (the import goes
    // into the document itself).
    virtual ZubError create_import_document(bool is_export, std::int32_t format,
                                            ZPVDDocument& document, SNQUserSettings* settings,
                                            NQUserInterface* ui,
                                            ZubSmartPtr<ZPVDDocument>& out_document);
    // The import's read step: the data and state that `import_data` receives. Base: both
    // emptied, 0.
    virtual ZubError read_import_data(bool saving, std::int32_t format, ZPVDDocument& document,
                                      SNQUserSettings* settings, NQUserInterface* ui,
                                      ZubSmartPtr<ZPDocumentImportExportData>& data,
                                      ZubSmartPtr<ZPDocumentImportExportState>& state);
    // The option panels of the reports and patch dialogs. Base: 1003.
    virtual ZubError load_panel(wxWindow* window, ZPVDDocument* document, bool for_folders,
                                bool flag);
    virtual ZubError save_panel(wxWindow* window, bool for_folders, bool flag);
    // Sets the access mode and a copy of the description. Base: 1091.
    virtual ZubError set_location_information(std::int32_t access_mode,
                                              const SSourceDescription& description);
    // 0, 1 or 2 (EMergeDocumentAccessMode) for `format`.
    virtual std::int32_t get_access_mode(std::int32_t format) const = 0;
    // What the document does after a successful import (EMergeDocumentImportUsage).
    // Base: 15.
    virtual std::int32_t get_import_usage(std::int32_t format) const;
    // Usages 3 to 12. Base: 1003.
    virtual ZubError on_import_success(std::int32_t usage, std::int32_t format,
                                       ZPVDDocument& document, SNQUserSettings* settings,
                                       NQUserInterface* ui, ZPDocumentImportExportState* state);
    // The places the format is written to (export) or read from (import), appended to
    // `list`. Base: 1091 (every concrete class answers).
    virtual ZubError get_target_descriptions(bool is_export, std::int32_t format,
                                             CZUBList<STargetDescription>& list) const;
    // True when `format` equals `unique_format`, whatever the direction (the classes also
    // check the direction).
    virtual bool handles_format(bool is_export, std::int32_t format) const;
    // Empties `formats`; adds `unique_format` when the direction's flag is set.
    virtual void get_handled_formats(bool is_export, CZUBList<std::int32_t>& formats) const;
    // The fields the classes compare. Base: `tree_subset_scope`.
    virtual bool is_equal(const ZPVindleDocumentExportOptions& other) const;
    // Report settings (the report classes answer). Base: setters 1091, the sub-reports
    // format 9, embedding false, `set_for_files` nothing.
    virtual ZubError set_sub_reports_format(std::int32_t format);
    virtual std::int32_t get_sub_reports_format() const;
    virtual ZubError set_embed_file_reports(bool embed);
    virtual bool should_embed_file_reports() const;
    virtual void set_for_files(bool for_files);
    // The roles a patch is made from and to (the patch options hold them; role 5 stands
    // for left as source and right as target). Base: 0 (left) and 1 (right).
    virtual void get_source_and_target_roles(std::int32_t& source, std::int32_t& target) const
    {
        source = 0;
        target = 1;
    }
    // The report options' `statistics_only` flag (an export of the statistics alone), set
    // for the statistics dialog's export. Base: nothing.
    virtual void set_statistics_only(bool statistics_only) { (void)statistics_only; }
    // The class's own keys, written into / read from `element` (`name` is empty). Base:
    // nothing, 0.
    virtual int save_specific(XmlSerializer& serializer, const ZubDescStr& name,
                              Element element, int mode) const;
    virtual int load_specific(XmlSerializer& serializer, const ZubDescStr& name, Element element);
    // The class's own options dialog. Base: 1007.
    virtual ZubError show_options_box(bool is_export, std::int32_t format, ZPVDDocument* document,
                                      wxWindow* parent, std::int32_t& out_format);
    // The stylesheet that post-processes XML (reports); empty for none.
    virtual ZubDescStr get_stylesheet() const { return ZubDescStr(); }

    // ---- Keys and factory --------------------------------------------------------------

    // The member of the format's key (fnGetExportOptionsKey) in `configuration`, created
    // from its declared class when `create` is set, kept when it derives from this class.
    // 1091 ("!create in ZPVindleDocumentExportOptions::find_or_create_options") when none.
    static ZubError find_or_create_options(const ZPConfig& configuration, bool is_export,
                                           std::int32_t format,
                                           ZubSmartPtr<ZPVindleDocumentExportOptions>& out,
                                           bool create);
    static ZubError find_options(const ZPConfig& configuration, bool is_export,
                                 std::int32_t format,
                                 ZubSmartPtr<ZPVindleDocumentExportOptions>& out)
    {
        return find_or_create_options(configuration, is_export, format, out, false);
    }

protected:
    // Set by the constructors of the concrete classes.
    bool m_handles_import = false;
    bool m_handles_export = false;

    // The answers shared by the classes holding an SInOutLocation: `ensure_location` asks
    // `show_options_box` when `interaction` is not 0, else checks the location for
    // `for_output`; `get_target_descriptions` gives the location's targets in the
    // direction `located_export`, 1007 in the other.
    ZubError ensure_located(const SInOutLocation& location, bool for_output,
                            std::int32_t interaction, bool is_export, std::int32_t format,
                            ZPVDDocument* document, wxWindow* parent, std::int32_t& out_format);
    static ZubError located_targets(const SInOutLocation& location, bool located_export,
                                    bool is_export, CZUBList<STargetDescription>& list);

    wxDECLARE_ABSTRACT_CLASS(ZPVindleDocumentExportOptions);
};

// "xml" for 4, "html" for 5, "unixpatch" for 3, the empty text otherwise (static UTF-8).
ZubDescStr fnGetExportFormatKeyword(std::int32_t format);
// "status" for formats 1, 2 and 7 in either direction, else "<keyword>_export" or
// "<keyword>_import" ("_export" / "_import" for a format without keyword).
ZubDescStr fnGetExportOptionsKey(bool is_export, std::int32_t format);
// Declares in `configuration` the class each key's member is created with, in this order:
// "status", "unixpatch_export", "unixpatch_import", "html_export", "xml_export". A class that
// is not linked into the program is left undeclared (its key then fails with 1091).
void fnDeclareExportOptionsClasses(ZPConfig& configuration);
