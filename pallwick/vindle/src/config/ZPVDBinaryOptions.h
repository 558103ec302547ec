// The binary comparison's options (display and comparison) and the binary options of a file
// type (signature, dynamic-fields script, named fields), with their XML form.
//
// XML: each record's save (serializer, parent, name, record, mode) writes into the child
// `name` of parent (an empty name: parent itself) and closes it; storage mode (0) skips the
// members equal to their XML default ("offsets_base" 16, "show_offsets" yes, a field's empty
// "role" and "dynamic" no); report mode (1) writes everything, code pages as "$0 ($1)". Each
// load (serializer, parent, name, record) gives 1116 for an absent element, 1090 for an
// absent required member; members read before a failure keep their new values.
#pragma once

#include "Zub/zublib/core/CZUBList.h"
#include "Zub/zublib/core/NQBinaryDataPresentation.h"
#include "Zub/zublib/sequence/DiffAlgorithm.h"
#include "Zub/zublib/sequence/IndirectMatchSpace.h"
#include "pallwick/common/src/config/ZPConfig.h"
#include "pallwick/vindle/src/config/SZPVindleSpecificFileTypeOptions.h"

#include <cstdint>
#include <string>
#include <vector>

class SZPVindleAllDocumentsOptions;

// The binary comparison options of an options set ("binaries").
class ZPVDBinaryDiffOptions : public ZPCounted<IZPConfigurationObject>
{
public:
    struct SDisplay
    {
        // 0 bytes_per_line, 1 the view's natural count, 2 its largest power of two, else 16.
        std::int32_t columns_fit_algo = 2;
        std::uint32_t bytes_per_line = 16;
        NQBinary::SDataPresentation left_column_presentation;
        NQBinary::SDataPresentation right_column_presentation;
        bool show_right_column = true;
        // 16 or 10.
        std::uint32_t offsets_base = 16;
        bool show_offsets = true;

        bool operator==(const SDisplay& other) const = default;
    };
    struct SComparison
    {
        bool resync_after_change = true;
        // Bytes.
        std::uint32_t max_resync_distance = 16384;
        std::uint32_t minimal_match = 4;
        // Roles of the fields the comparison ignores.
        CZUBList<ZubDescStr> fields_to_ignore;

        bool operator==(const SComparison& other) const;
    };

    SComparison comparison;
    SDisplay display;

    // Both column presentations: characters -1 (computed), text encoding 65535 (numbers), the
    // cell-widening flag on.
    ZPVDBinaryDiffOptions();
    ZPVDBinaryDiffOptions(const ZPVDBinaryDiffOptions& other)
        : ZPCounted<IZPConfigurationObject>(other), comparison(other.comparison),
          display(other.display)
    {
    }
    ZPVDBinaryDiffOptions& operator=(const ZPVDBinaryDiffOptions& other)
    {
        comparison = other.comparison;
        display = other.display;
        return *this;
    }

    // Throw ZubError 1029 for another class.
    bool operator==(const IZPConfigurationObject& other) const override;
    IZPConfigurationObject& operator=(const IZPConfigurationObject& other) override;
    // False for another class; part 0: operator==; part 1: the comparison records only;
    // any other part: false.
    bool is_subpart_equal(const IZPConfigurationObject& other, int part) const override;

    // What compares two byte sequences under these options, new on every call: the
    // rolling-hash block matcher at its defaults but for max_resync_distance and
    // minimal_match when resync_after_change is set, else the positional match with
    // min_matched_units minimal_match; `space` receives a new, empty indirect match space.
    ZubSmartPtr<Zub::Differentiation::Seq::DiffAlgorithm>
    get_differentiation_algorithm(ZubSmartPtr<Zub::Differentiation::Seq::IndirectMatchSpace>& space) const;
    // Whether a binary comparison made under `before` must be made again under `after`:
    // false only when their shared documents options (filters, file types) and the
    // comparison records of their binary options (defaults for a set without) are equal.
    static bool involves_new_differentiation(const SZPVindleAllDocumentsOptions& before,
                                             const SZPVindleAllDocumentsOptions& after);

    int save_to_xml(XmlSerializer& serializer, const ZubDescStr& name, Element parent,
                    int mode) const override;
    int load_from_xml(XmlSerializer& serializer, const ZubDescStr& name, Element parent) override;

    // Script members "comparison" (all four; "fields_to_ignore" as an Array of texts) and
    // "display" ("offsets_base", "show_offsets", "show_right_column")
    // (ZPVDBinaryOptionsScript.cpp).
    const ZubInterpreter::SNativeTypeDesc* get_native_type_description() const override;
    void* get_native_type_ptr() const override { return const_cast<ZPVDBinaryDiffOptions*>(this); }

    wxDECLARE_DYNAMIC_CLASS(ZPVDBinaryDiffOptions);
};

// The binary options of a user file type.
class ZPVDBinaryFileTypeOptions : public ZPCounted<SZPVindleSpecificFileTypeOptions>
{
public:
    // The bytes that recognise a file: texts of hexadecimal digits, two per byte.
    struct SSignature
    {
        ZubDescStr mask;
        ZubDescStr signature;
        // File offsets (bytes) at which the signature may begin: start to end - 1.
        std::uint32_t start = 0;
        std::uint32_t end = 1;

        bool operator==(const SSignature& other) const
        {
            return mask.compare(other.mask) == 0 && signature.compare(other.signature) == 0 &&
                   start == other.start && end == other.end;
        }
    };

    // A named field of the file's bytes.
    class SField : public ZPCounted<IZPConfigurationObject>
    {
    public:
        ZubDescStr name;
        // The comparison ignores the fields whose role it lists.
        ZubDescStr role;
        // Bytes.
        std::uint32_t start = 0;
        std::uint32_t length = 0;
        // Computed by the dynamic-fields script.
        bool dynamic = false;

        SField() = default;
        SField(const SField& other)
            : ZPCounted<IZPConfigurationObject>(other), name(other.name), role(other.role),
              start(other.start), length(other.length), dynamic(other.dynamic)
        {
        }

        bool operator==(const IZPConfigurationObject& other) const override;
        IZPConfigurationObject& operator=(const IZPConfigurationObject& other) override;
        // Equality whatever the part; false for another class.
        bool is_subpart_equal(const IZPConfigurationObject& other, int part) const override;
        int save_to_xml(XmlSerializer& serializer, const ZubDescStr& name, Element parent,
                        int mode) const override;
        int load_from_xml(XmlSerializer& serializer, const ZubDescStr& name,
                          Element parent) override;
        // Script members: the five above.
        const ZubInterpreter::SNativeTypeDesc* get_native_type_description() const override;
        void* get_native_type_ptr() const override { return const_cast<SField*>(this); }

        wxDECLARE_DYNAMIC_CLASS(SField);
    };

    SSignature signature;
    ZubDescStr dynamic_fields_script;
    // Numbered, without GUID index.
    ZPConstrainedConfig<SField> fields;

    ZPVDBinaryFileTypeOptions();
    ZPVDBinaryFileTypeOptions(const ZPVDBinaryFileTypeOptions& other);

    // "binaries".
    ZubDescStr get_document_type_name() const override;

    // The signature test over the source's open stream, read from offset 0: true without
    // signature; else true when the pattern, under the mask, occurs at an offset from
    // `start` to `end` - 1 (an empty mask: at any of them, an empty file included). Only the
    // mask's length is compared; a mask longer than the pattern never matches. False
    // without stream or when reading fails. A pattern or mask that is not hexadecimal
    // throws ZubError 1003 "compile_signature" and is compiled again at the next test.
    bool matches_constraints(SSourceCachedInformation& source) const override;
    // 0 without signature, else `end` plus the pattern's bytes: enough for the last
    // offset tried.
    std::uint64_t get_binary_header_maximal_length() const override;

    // Throw ZubError 1029 for another class. Copying empties the compiled signature.
    bool operator==(const IZPConfigurationObject& other) const override;
    IZPConfigurationObject& operator=(const IZPConfigurationObject& other) override;
    // operator== whatever the part.
    bool is_subpart_equal(const IZPConfigurationObject& other, int part) const override;
    int save_to_xml(XmlSerializer& serializer, const ZubDescStr& name, Element parent,
                    int mode) const override;
    int load_from_xml(XmlSerializer& serializer, const ZubDescStr& name, Element parent) override;

    // Script members "dynamic_fields_script", "fields" (the configuration itself) and
    // "signature" ("start", "end", "mask", "signature").
    const ZubInterpreter::SNativeTypeDesc* get_native_type_description() const override;
    void* get_native_type_ptr() const override
    {
        return const_cast<ZPVDBinaryFileTypeOptions*>(this);
    }

    wxDECLARE_DYNAMIC_CLASS(ZPVDBinaryFileTypeOptions);

private:
    // The signature decoded on the first test: a cache, never saved, compared or copied;
    // built on the main thread only. It keeps the texts it was made from, so that a
    // signature written in place (by a script, a page) is compiled again.
    struct SCompiledSignature
    {
        bool ready = false;
        ZubDescStr mask_text;
        ZubDescStr pattern_text;
        // False for a mask longer than the pattern.
        bool matchable = false;
        // The mask's bytes: how many are compared.
        std::uint64_t width = 0;
        // Per byte value, (width + 63) / 64 words: bit k set when that byte matches
        // pattern byte k under mask byte k.
        std::vector<std::uint64_t> table;
    };
    mutable SCompiledSignature m_compiled;
};

int SaveDataPresentationToXML(XmlSerializer& serializer, XmlSerializer::Element parent,
                              const ZubDescStr& name,
                              const NQBinary::SDataPresentation& presentation, int mode);
// The cell-widening flag is not stored and a load leaves it.
int LoadDataPresentationFromXML(XmlSerializer& serializer, XmlSerializer::Element parent,
                                const ZubDescStr& name, NQBinary::SDataPresentation& presentation);
int SaveBinaryDisplayOptionsToXML(XmlSerializer& serializer, XmlSerializer::Element parent,
                                  const ZubDescStr& name,
                                  const ZPVDBinaryDiffOptions::SDisplay& display, int mode);
int LoadBinaryDisplayOptionsFromXML(XmlSerializer& serializer, XmlSerializer::Element parent,
                                    const ZubDescStr& name, ZPVDBinaryDiffOptions::SDisplay& display);
int SaveBinaryComparisonOptionsToXML(XmlSerializer& serializer, XmlSerializer::Element parent,
                                     const ZubDescStr& name,
                                     const ZPVDBinaryDiffOptions::SComparison& comparison,
                                     int mode);
int LoadBinaryComparisonOptionsFromXML(XmlSerializer& serializer, XmlSerializer::Element parent,
                                       const ZubDescStr& name,
                                       ZPVDBinaryDiffOptions::SComparison& comparison);
// "display" then "comparison"; each absent one keeps its values.
int SaveBinaryDiffOptionsToXML(XmlSerializer& serializer, XmlSerializer::Element parent,
                               const ZubDescStr& name, const ZPVDBinaryDiffOptions& options,
                               int mode);
int LoadBinaryDiffOptionsFromXML(XmlSerializer& serializer, XmlSerializer::Element parent,
                                 const ZubDescStr& name, ZPVDBinaryDiffOptions& options);
int SaveBinarySignatureToXML(XmlSerializer& serializer, XmlSerializer::Element parent,
                             const ZubDescStr& name,
                             const ZPVDBinaryFileTypeOptions::SSignature& signature, int mode);
int LoadBinarySignatureFromXML(XmlSerializer& serializer, XmlSerializer::Element parent,
                               const ZubDescStr& name,
                               ZPVDBinaryFileTypeOptions::SSignature& signature);
int SaveBinaryFieldToXML(XmlSerializer& serializer, XmlSerializer::Element parent,
                         const ZubDescStr& name, const ZPVDBinaryFileTypeOptions::SField& field,
                         int mode);
int LoadBinaryFieldFromXML(XmlSerializer& serializer, XmlSerializer::Element parent,
                           const ZubDescStr& name, ZPVDBinaryFileTypeOptions::SField& field);
// The own members: the "signature" child, the "dynamic_fields_script" attribute (always
// written; kept when absent). The element is not closed: the fields follow.
int SaveBinaryFileTypeOptionsToXML(XmlSerializer& serializer, XmlSerializer::Element parent,
                                   const ZubDescStr& name, const ZPVDBinaryFileTypeOptions& options,
                                   int mode);
int LoadBinaryFileTypeOptionsFromXML(XmlSerializer& serializer, XmlSerializer::Element parent,
                                     const ZubDescStr& name, ZPVDBinaryFileTypeOptions& options);
