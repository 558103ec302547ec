// SZPVindleFileTypesOptions: a user file type (active flag, label, file-name patterns,
// document type and the options specific to it), how it matches a source, its XML form, and
// the lookups of file types by SZPVindleFileTypeId.
#pragma once

#include "Zub/zublib/core/CZUBFileMasks.h"
#include "Zub/zublib/core/ZubGuid.h"
#include "Zub/zublib/core/ZubSerializableSmartPtr.h"
#include "pallwick/common/src/config/ZPConfig.h"
#include "pallwick/vindle/src/config/SZPVindleSpecificFileTypeOptions.h"

class ZPVindleDocumentType;

// Names a file type: the document type, the file type's GUID (none or zero: the document
// type's default file type) and the options set's GUID.
struct SZPVindleFileTypeId
{
    ZubDescStr document_type;
    ZubGuid file_type;
    ZubGuid options_set;

    bool is_default() const
    {
        return file_type == ZubGuid(ZubGuid::ENone) || file_type == ZubGuid(ZubGuid::EZero);
    }
};

class SZPVindleFileTypesOptions : public ZPCounted<IZPConfigurationObject>
{
public:
    bool active = true;
    ZubDescStr label;
    // File masks (CZUBFileMasks syntax), compiled on the first match.
    ZubDescStr patterns;
    // The document type's name.
    ZubDescStr document_type_id;
    // Looked up by document_type_id; not saved.
    const ZPVindleDocumentType* document_type = nullptr;
    ZubSerializableSmartPtr<SZPVindleSpecificFileTypeOptions> options;

    SZPVindleFileTypesOptions() = default;
    SZPVindleFileTypesOptions(const SZPVindleFileTypesOptions& other);
    SZPVindleFileTypesOptions& operator=(const SZPVindleFileTypesOptions& other);

    // document_type_id, the type, and a new object of the type's default file-type options
    // class (none when it declares none).
    void set_document_type(const ZPVindleDocumentType& type);
    // True when the path of the source's first URL (in the order they are opened) matches
    // the patterns (empty patterns accept every name) and the specific options accept the
    // source; false without URL, or when the patterns do not compile.
    bool matches_source(SSourceCachedInformation& source) const;
    // The specific options' value; 0 without them.
    std::uint64_t get_binary_header_maximal_length() const;

    // Throw ZubError 1029 for another class. Copying makes a new specific-options object of
    // the source's class and drops the compiled masks.
    bool operator==(const IZPConfigurationObject& other) const override;
    IZPConfigurationObject& operator=(const IZPConfigurationObject& other) override;
    void doc_to_doc_transfer(const IZPConfigurationObject& other) override { *this = other; }
    // Part 1: equality regardless of `active`; other parts: operator==.
    bool is_subpart_equal(const IZPConfigurationObject& other, int part) const override;

    // Attributes "active", "label", "patterns", "document_type_id" (all required), then the
    // class-tagged child "options". Loading then finds the document type; without "options"
    // read it creates the type's default options.
    int save_to_xml(XmlSerializer& serializer, const ZubDescStr& name, Element parent,
                    int mode) const override;
    int load_from_xml(XmlSerializer& serializer, const ZubDescStr& name, Element parent) override;

    // Script access through the member table of ZPVindleConfigurationScript.cpp.
    const ZubInterpreter::SNativeTypeDesc* get_native_type_description() const override;
    void* get_native_type_ptr() const override { return const_cast<SZPVindleFileTypesOptions*>(this); }
    // False for "document_type": scripts change it only through "UserFileType".
    bool can_put(const SZubSOI& id, ZubInterpretStack& stack) override;

    wxDECLARE_DYNAMIC_CLASS(SZPVindleFileTypesOptions);

private:
    void copy_from(const SZPVindleFileTypesOptions& other);

    // Compiled from `patterns` on the first match; a cache, cleared by every assignment.
    mutable CZUBFileMasks m_masks;
};

// The four plain members, into the element `name` of parent (parent itself for an empty
// name); 1116 for an absent element, 1090 for an absent member.
int SaveFileTypeToXML(XmlSerializer& serializer, XmlSerializer::Element parent,
                      const ZubDescStr& name, const SZPVindleFileTypesOptions& file_type, int mode);
int LoadFileTypeFromXML(XmlSerializer& serializer, XmlSerializer::Element parent,
                        const ZubDescStr& name, SZPVindleFileTypesOptions& file_type);

// The file type `id` names: for a default identifier the member under the document-type name
// in `defaults` (created with its registered class when `create`; may be null), else the
// member with that GUID in `shared`, whose absence throws ZubError 1003.
ZPConfig::ObjectPtr find_file_type_options(const ZPConfig& shared, const ZPConfig& defaults,
                                           const SZPVindleFileTypeId& id, bool create);
// The specific options `id` names (a file type gives its `options`); when they are not of the
// document type's default file-type options class, or the GUID names no file type, the
// document type's default options.
ZPConfig::ObjectPtr fnResolveFileTypeOptions(const ZPConfig& shared, const ZPConfig& defaults,
                                             const SZPVindleFileTypeId& id, bool create);
