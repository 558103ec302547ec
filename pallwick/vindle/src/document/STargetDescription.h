// STargetDescription: one place an output goes, a source description with one further value
// (the target's index for its writer; -1 for the document's own outputs).
#pragma once

#include "pallwick/vindle/src/document/SSourceDescription.h"

#include <cstdint>

class STargetDescription : public SSourceDescription
{
public:
    STargetDescription() = default;
    STargetDescription(const SSourceDescription& description, std::int32_t value)
        : SSourceDescription(description), extra(value)
    {
    }

    std::int32_t extra = -1;
};
