// STargetDescription: one output of a document: where and how to write it (a source
// description) and the role index handed to the document's serializer.
#pragma once

#include "Zub/zublib/core/CZUBList.h"
#include "pallwick/vindle/src/document/SSourceDescription.h"

#include <cstdint>

// A plain value; copies share the URL and copy the encodings (as SSourceDescription does).
class STargetDescription : public SSourceDescription
{
public:
    // The role (0 to 3) whose content the serializer writes; -1 for none.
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
