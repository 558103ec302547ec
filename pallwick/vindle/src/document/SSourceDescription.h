// SSourceDescription: where one side of a comparison comes from and how it is read and
// written. Until the document framework lands this holds what the configuration needs: the
// URL, the file-type identifier, a title, the output flag and the loading and saving encoding
// properties, with typed assignment and equality.
#pragma once

#include "Zub/zublib/core/ZubGuid.h"
#include "pallwick/common/src/vfs/IZPDCVFSUrl.h"
#include "pallwick/vindle/src/config/SEncodingProperties.h"

class SSourceDescription : public ZPCounted<IZPConfigurationObject>
{
public:
    ZPUrlPtr url;
    // All bits set: unset; all zero: none.
    ZubGuid file_type;
    ZubDescStr title;
    bool output = false;
    ZubSmartValue<SEncodingProperties> loading_encoding;
    ZubSmartValue<SEncodingProperties> saving_encoding;

    SSourceDescription() = default;
    SSourceDescription(const SSourceDescription& other);
    SSourceDescription& operator=(const SSourceDescription& other);

    // Same URL (by value), same loading encoding properties and same file type.
    bool same_loading(const SSourceDescription& other) const;
    // Same title, same loading and same output flag.
    bool equals(const SSourceDescription& other) const;

    // Throw ZubError 1029 for another class. The URL is shared; the encodings are copied.
    bool operator==(const IZPConfigurationObject& other) const override;
    IZPConfigurationObject& operator=(const IZPConfigurationObject& other) override;

    // The element `name` under parent (an empty name: parent itself); see the source file
    // for its keys. Loading: every member is optional; an absent element is 1116.
    int save_to_xml(XmlSerializer& serializer, const ZubDescStr& name, Element parent,
                    int mode) const override;
    int load_from_xml(XmlSerializer& serializer, const ZubDescStr& name, Element parent) override;

    // Script access through the member table of ZPVindleConfigurationScript.cpp.
    const ZubInterpreter::SNativeTypeDesc* get_native_type_description() const override;
    void* get_native_type_ptr() const override { return const_cast<SSourceDescription*>(this); }

    wxDECLARE_DYNAMIC_CLASS(SSourceDescription);
};
