// SZPVindleSpecificFileTypeOptions: the abstract base of the options a user file type holds
// for its document type (text, binary), with the constraints a source must meet beyond the
// file-name patterns.
#pragma once

#include "pallwick/common/src/config/IZPConfigurationObject.h"

#include <cstdint>

struct SSourceCachedInformation;

class SZPVindleSpecificFileTypeOptions : public IZPConfigurationObject
{
public:
    // The name of the document type the options belong to ("texts", "binaries", ...).
    virtual ZubDescStr get_document_type_name() const = 0;
    // Whether the source meets the options' constraints beyond its name; true by default.
    virtual bool matches_constraints(SSourceCachedInformation& source) const
    {
        (void)source;
        return true;
    }
    // How many leading bytes of a file the constraints read; 0 by default. 64-bit: a
    // signature may begin at any offset below 2^32.
    virtual std::uint64_t get_binary_header_maximal_length() const { return 0; }

    // Registered, so that the kinds' records name this class as their base.
    wxDECLARE_ABSTRACT_CLASS(SZPVindleSpecificFileTypeOptions);
};
