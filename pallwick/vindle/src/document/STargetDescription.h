// STargetDescription: one place a document is written to: a source description (URL,
// encodings, output flag) and the output index handed to the document's serialize_output.
#pragma once

#include "Zub/zublib/core/CZUBList.h"
#include "pallwick/vindle/src/document/SSourceDescription.h"

#include <cstdint>

// A plain value; copies share the URL and copy the encodings (as SSourceDescription does).
struct STargetDescription : public SSourceDescription
{
    // The role written there; -1 for none.
    std::int32_t output_index = -1;

    STargetDescription() = default;
    STargetDescription(const SSourceDescription& description, std::int32_t index = -1)
        : SSourceDescription(description), output_index(index)
    {
    }
    STargetDescription(const STargetDescription& other) = default;
    STargetDescription& operator=(const STargetDescription& other)
    {
        SSourceDescription::operator=(other);
        output_index = other.output_index;
        return *this;
    }
};

using ZPTargetList = CZUBList<STargetDescription>;
