// Helpers of the options element of saved comparisons: the role element names and the
// per-role cache attributes. The options' own operations (equals, same_sources, hash,
// transfer_from, set_output_options, save_to_xml, load_from_xml) are members of
// ZPVindleDocument::SOptions, defined in ZPVindleDocumentOptions.cpp.
//
// Roles are indexes 0 to 3: left, right, ancestor, result. Main thread, like the document.
#pragma once

#include "Zub/zublib/xml/XmlSerializer.h"

#include <cstdint>

struct SSourceCachedInformation;

// "left", "right", "ancestor", "result" for roles 0 to 3 (static UTF-8 texts); null for any
// other value.
const char* fnRoleElementName(std::int32_t role) noexcept;

// The "mime-type" attribute (always written, also empty) and the "last-metadata" child of a
// role element. Returns the first failure, else 0.
int fnSaveSourceCacheToXML(XmlSerializer& serializer, XmlSerializer::Element element,
                           const SSourceCachedInformation& cache, int mode);
// Reads them: an absent "mime-type" keeps the MIME type; an absent "last-metadata" clears the
// metadata's presence flags; one holding no field is 1090.
int fnLoadSourceCacheFromXML(XmlSerializer& serializer, XmlSerializer::Element element,
                             SSourceCachedInformation& cache);
