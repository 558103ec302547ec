// SZPVindleAllDocumentsOptions: an options set, the bundle of options a comparison document
// and its views read: display and report settings, export options, one options object per
// document type, the default file-type options per document type, and the set's private
// copy of the shared documents options with the flags that keep it apart.
#pragma once

#include "pallwick/common/src/config/ZPConfig.h"
#include "pallwick/vindle/src/config/SZPVindleDisplayOptions.h"
#include "pallwick/vindle/src/config/SZPVindleSharedDocumentsOptions.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentType.h"

#include "Zub/zublib/core/ZubSmartPtr.h"

class SZPVindleAllDocumentsOptions : public ZPCounted<IZPConfigurationObject>
{
public:
    // The native description of the default display font; installed by the GUI.
    using FontProvider = ZubDescStr (*)();

    // None until `ensure_identity` or the configuration gives one.
    ZubGuid unique_id;
    ZubDescStr preferred_name;
    SZPVindleDisplayOptions display_options;
    SZPVindleReportsOptions reports_options;
    // Named keys: one object per export or import format, written into its "item".
    ZPConfig export_options;
    // Named keys: one object per document type, under the type's name.
    ZPConfig document_types;
    SZPVindleSharedDocumentsOptions::SIsolation shared_options_isolation;
    SZPVindleSharedDocumentsOptions shared_options_cache;
    // Named keys: the file-type options of each non-collection document type used when no
    // user file type matches.
    ZubSmartValue<ZPConfig> default_file_types_options;

    // Registers the options classes of every handled document type, so the registry must be
    // filled before the first set is built.
    SZPVindleAllDocumentsOptions();
    SZPVindleAllDocumentsOptions(const SZPVindleAllDocumentsOptions& other);

    // The options stored under the document type's name, created with its registered class
    // when `create` is set; null when absent and not created.
    IZPConfigurationObject* get_document_type_options(const ZubDescStr& key, bool create) const;
    IZPConfigurationObject* get_options_for_document_type(const ZPVindleDocumentType& type,
                                                          bool create) const;

    void assign_all(const SZPVindleAllDocumentsOptions& other);
    // A document-to-document copy: export options stay as they are.
    void transfer_from(const SZPVindleAllDocumentsOptions& other);
    // Copies into `destination` what a document of the type named `type` uses: everything
    // but the default file types, and of the document types all (collection type) or only
    // that type's member.
    void copy_for_document_type(SZPVindleAllDocumentsOptions& destination,
                                const ZubDescStr& type) const;
    bool equals(const SZPVindleAllDocumentsOptions& other) const;
    // Factory display, export and document-type options under a new identity; reports,
    // isolation, the cache and the default file types stay.
    void reset();
    // A none identifier becomes a random one; an empty display font takes the provider's
    // description (stays empty without a provider).
    void ensure_identity();

    // Whether the active loading filters or the file types of the two caches differ, that is
    // whether a comparison made with one must be recomputed with the other.
    static bool shared_comparison_options_differ(const SZPVindleAllDocumentsOptions& a,
                                                 const SZPVindleAllDocumentsOptions& b);

    static void set_font_provider(FontProvider provider);

    // Throw ZubError 1029 for another class.
    bool operator==(const IZPConfigurationObject& other) const override;
    IZPConfigurationObject& operator=(const IZPConfigurationObject& other) override;
    SZPVindleAllDocumentsOptions& operator=(const SZPVindleAllDocumentsOptions& other)
    {
        assign_all(other);
        return *this;
    }
    void doc_to_doc_transfer(const IZPConfigurationObject& other) override;
    // Part 1: the cache, the document types and the default file types in part 1; part 2:
    // equal but for the export options; others: equals.
    bool is_subpart_equal(const IZPConfigurationObject& other, int part) const override;

    // Writes "document_types" (only the member `type` when it is not empty), "export_options"
    // and the members of SaveAllDocumentsOptionsToXML into the element `name`.
    int save_to_xml_for_document_type(XmlSerializer& serializer, const ZubDescStr& name,
                                      Element parent, int mode, const ZubDescStr& type) const;
    int save_to_xml(XmlSerializer& serializer, const ZubDescStr& name, Element parent,
                    int mode) const override;
    // Rewrites older layouts in the parsed element first (relocated members, legacy export
    // items, file-type extensions turned into shared file types), then reads.
    int load_from_xml(XmlSerializer& serializer, const ZubDescStr& name, Element parent) override;

    // Script access through the member table of ZPVindleConfigurationScript.cpp.
    const ZubInterpreter::SNativeTypeDesc* get_native_type_description() const override;
    void* get_native_type_ptr() const override { return const_cast<SZPVindleAllDocumentsOptions*>(this); }

    wxDECLARE_DYNAMIC_CLASS(SZPVindleAllDocumentsOptions);
};

// The members after "document_types" and "export_options": attributes "unique_id" and
// "preferred_name" (absent: unchanged), "display_options" (required), "reports_options"
// (absent: unchanged), "shared_options_cache" (required), "shared_options_isolation" (absent:
// unchanged), "default_file_types_options" (absent: the objects stay).
int SaveAllDocumentsOptionsToXML(XmlSerializer& serializer, XmlSerializer::Element parent,
                                 const ZubDescStr& name, const SZPVindleAllDocumentsOptions& options,
                                 int mode);
int LoadAllDocumentsOptionsFromXML(XmlSerializer& serializer, XmlSerializer::Element parent,
                                   const ZubDescStr& name, SZPVindleAllDocumentsOptions& options);
