// Zub::Text::IFoldPlaceholderProvider: builds the placeholder text shown in
// place of a fold of a Zub::Text::FoldedPositions.
#pragma once

#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/text/EEncoding.h"

#include <cstdint>

namespace Zub::Text
{

// Threads: main thread only. Not owned by the fold store that calls it.
class IFoldPlaceholderProvider
{
public:
    // One fold, in code units: full start and length of the folded stretch of
    // the full text, and the placeholder length in the folded text.
    struct SFold
    {
        unsigned long long full_start = 0;
        unsigned long long full_length = 0;
        unsigned long long placeholder_length = 0;
    };

    virtual ~IFoldPlaceholderProvider() = default;

    // The placeholder of `fold` of the text numbered `text_index`, of fold kind
    // `kind`, in `encoding`. It should be placeholder_length units long: the
    // folded text's readers and the line breakers count on that length.
    virtual ZubDescStr fpp_get_placeholder(unsigned text_index, const SFold& fold,
                                           std::uint16_t kind, EEncoding encoding) = 0;
};

} // namespace Zub::Text
