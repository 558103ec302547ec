// SEncodingProperties: how one side's text is decoded and written (encoding, signature,
// approximations, line delimiter, and whether a merge result keeps the encoding its sources
// agree on); the rule deciding the properties a side is written with, their transfer into a
// text writer, and their XML form.
#pragma once

#include "Zub/zublib/text/EEncoding.h"
#include "pallwick/common/src/config/IZPConfigurationObject.h"

#include <cstdint>

class ZubTextStreamIter;

class SEncodingProperties : public ZPCounted<IZPConfigurationObject>
{
public:
    // Automatic: detected on load, decided by the saving rules on save.
    static constexpr EEncoding automatic_encoding = 65535;
    // The writer keeps the line delimiter it has.
    static constexpr std::int32_t unspecified_line_delimiter = 100;

    // Where resolve_saving_properties took the encoding from.
    enum EOrigin : std::int32_t
    {
        origin_loading = 0,
        origin_requested = 1,
        origin_sources = 2
    };

    EEncoding encoding = automatic_encoding;
    bool use_signature = true;
    bool allow_approximations = false;
    // A line-delimiter kind of ZubTextStreamIter; 100: not specified.
    std::int32_t line_delimiter = unspecified_line_delimiter;
    bool keep_coherent_signatures = true;

    SEncodingProperties() = default;
    SEncodingProperties(const SEncodingProperties& other)
        : ZPCounted<IZPConfigurationObject>(other)
    {
        copy_from(other);
    }
    SEncodingProperties& operator=(const SEncodingProperties& other)
    {
        copy_from(other);
        return *this;
    }

    // Copies the five members.
    SEncodingProperties& copy_from(const SEncodingProperties& other);

    // Throw ZubError 1029 for an object that is not an SEncodingProperties; all five members
    // take part.
    bool operator==(const IZPConfigurationObject& other) const override;
    IZPConfigurationObject& operator=(const IZPConfigurationObject& other) override;

    // Sets the writer: signature when use_signature and want_signature (written only in a
    // Unicode encoding), strict unless approximations are allowed, the encoding (65535 adopts
    // the first text's), the delimiter text forgotten; a specified line_delimiter also sets
    // the kind and turns delimiter rewriting on (100 leaves both as they were).
    void fill_output_options(ZubTextStreamIter& writer, bool want_signature) const;

    // The properties to write a side with: the coherent candidate (line delimiter 100,
    // origin 2) when given and requested.keep_coherent_signatures; else the requested
    // encoding and signature when the encoding is not automatic (origin 1), else the
    // loading ones (origin 0), with the requested delimiter and approximations allowed when
    // either side allows them.
    static SEncodingProperties resolve_saving_properties(const SEncodingProperties& loading,
                                                         const SEncodingProperties& requested,
                                                         const SEncodingProperties* coherent,
                                                         std::int32_t* origin = nullptr);

    int save_to_xml(XmlSerializer& serializer, const ZubDescStr& name, Element parent,
                    int mode) const override;
    int load_from_xml(XmlSerializer& serializer, const ZubDescStr& name, Element parent) override;

    // Script access through the member table of ZPVindleConfigurationScript.cpp.
    const ZubInterpreter::SNativeTypeDesc* get_native_type_description() const override;
    void* get_native_type_ptr() const override { return const_cast<SEncodingProperties*>(this); }

    wxDECLARE_DYNAMIC_CLASS(SEncodingProperties);
};

// The attributes "encoding" (decimal; "$0 ($1)" in report mode), "line_delimiter",
// "use_signature" and "allow_approximations", in this order and in every mode;
// keep_coherent_signatures is not stored.
int SaveEncodingPropertiesToXML(XmlSerializer& serializer, XmlSerializer::Element parent,
                                const ZubDescStr& name, const SEncodingProperties& properties,
                                int mode);
// All four are required (1090 when one is absent or unreadable, a report-mode encoding
// included); an absent element is 1116. Members read before a failure keep their values.
int LoadEncodingPropertiesFromXML(XmlSerializer& serializer, XmlSerializer::Element parent,
                                  const ZubDescStr& name, SEncodingProperties& properties);
