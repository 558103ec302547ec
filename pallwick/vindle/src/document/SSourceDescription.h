// SSourceDescription: what the user chose for one role of a comparison: where the source is
// (a URL of the virtual file system), how it is titled, the encodings it is read and written
// with, the file type it was forced to and whether it is an output. Descriptions live in a
// comparison's options, are saved in status and template documents, copied between documents
// and compared to find an open comparison.
//
// Ownership: each description owns its two SEncodingProperties (copies are deep) and shares
// its URL by reference. Main thread, like the options that hold it.
#pragma once

#include "Zub/zublib/core/ZubGuid.h"
#include "pallwick/common/src/vfs/IZPDCVFSUrl.h"
#include "pallwick/vindle/src/config/SEncodingProperties.h"

class SSourceDescription : public ZPCounted<IZPConfigurationObject>
{
public:
    // Shown instead of the location; also the location text of sources without a URL.
    ZubDescStr title;
    ZPUrlPtr url;
    // The name the command line gave the URL, as typed (patch headers show it); empty
    // otherwise. Goes with the URL; neither saved nor compared.
    ZubDescStr typed_path;
    // The file type forced for the source; the null identifier (ZubGuid::ENone, all bytes
    // 0xFF) lets the file type be detected. Saved as "file_type_id".
    ZubGuid file_type;
    ZubSmartValue<SEncodingProperties> loading_encoding;
    ZubSmartValue<SEncodingProperties> saving_encoding;
    // The source is (also) written as a result.
    bool output = false;

    SSourceDescription() = default;
    // Empty title, null file type; the encodings are copied.
    SSourceDescription(const ZPUrlPtr& source_url, bool is_output,
                       const SEncodingProperties& loading, const SEncodingProperties& saving);
    SSourceDescription(const SSourceDescription& other);
    // `source_url` with the other's title, encodings and output flag; null file type.
    SSourceDescription(const ZPUrlPtr& source_url, const SSourceDescription& other);
    // `assign`.
    SSourceDescription& operator=(const SSourceDescription& other);

    void set_url(const ZPUrlPtr& source_url) { url = source_url; }
    // Copies title, both encodings (deep), output flag, file type and URL (shared, with its
    // typed path).
    void assign(const SSourceDescription& other);
    // What one document's options hand another's: title, both encodings and output flag;
    // file type and URL stay.
    void doc_to_doc_transfer(const SSourceDescription& other);
    // Moves every value out of `other`, which is left with an empty title tagged 0xFFFF,
    // default encodings, output false, the null file type and no URL.
    void take_from(SSourceDescription& other);
    // Assigns a default description.
    void reset();

    // Same title (exact comparison), `same_loading` and same output flag.
    bool equals(const SSourceDescription& other) const;
    // Same URL (the same object, or both set and equal by the URL's `compare_values`), equal
    // loading encodings (every member, the unsaved one included) and the same file type.
    bool same_loading(const SSourceDescription& other) const;

    // Throw ZubError 1029 for another class; then `equals`, `assign` and
    // the typed `doc_to_doc_transfer`.
    bool operator==(const IZPConfigurationObject& other) const override;
    IZPConfigurationObject& operator=(const IZPConfigurationObject& other) override;
    void doc_to_doc_transfer(const IZPConfigurationObject& other) override;

    // The element `name` under parent (an empty name: parent itself): attribute "output";
    // in report mode (1) child "loading-encoding-props" and, for an automatic loading
    // encoding, attribute "prefered-ansi-encoding"; in other modes children
    // "saving-encoding-props" then "loading-encoding-props"; attribute "title" (also when
    // empty); child "url" (class-tagged) only when there is a URL; attribute "file_type_id"
    // (32 hexadecimal digits, also when null). Returns the first failure, else 0.
    int save_to_xml(XmlSerializer& serializer, const ZubDescStr& name, Element parent,
                    int mode) const override;
    // Reads that form: "output" and "title" are required (1116); exactly one of the two
    // encoding elements is 1090; neither reads the older attributes "encoding" (required),
    // "saving-encoding" (default: "encoding") and "saving-use-signature" (default yes); an
    // absent "url" keeps the URL; "file_type_id" defaults to the null identifier. A failure
    // leaves what was read so far in place.
    int load_from_xml(XmlSerializer& serializer, const ZubDescStr& name, Element parent) override;

    // Script access through the member table of ZPVindleConfigurationScript.cpp.
    const ZubInterpreter::SNativeTypeDesc* get_native_type_description() const override;
    void* get_native_type_ptr() const override { return const_cast<SSourceDescription*>(this); }

    // Kind 1: both hold the same URL object, or both a URL and the two are equal by value;
    // any other kind: false.
    virtual bool designates_same_source(const SSourceDescription& other, int kind) const;

    wxDECLARE_DYNAMIC_CLASS(SSourceDescription);
};
