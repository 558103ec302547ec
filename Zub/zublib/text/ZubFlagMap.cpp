// Flag-layout mapping.
#include "Zub/zublib/text/ZubFlagMap.h"

std::uint64_t fnMapFlags(std::uint64_t flags, const SZubFlagMapRow* table, std::uint32_t row_count,
                         bool to_first, bool honour_inversion) noexcept
{
    std::uint64_t result = 0;
    for (std::uint32_t i = 0; i < row_count; ++i)
    {
        const SZubFlagMapRow& row = table[i];
        const std::uint64_t source = to_first ? row.second_mask : row.first_mask;
        const std::uint64_t target = to_first ? row.first_mask : row.second_mask;
        // A mask of several bits counts as present as soon as one of them is set, and its whole
        // counterpart is then added: source mask 6 with target mask 8 turns flags 2 into 8.
        bool present = (flags & source) != 0;
        if (row.inverted && honour_inversion)
            present = !present;
        if (present)
            result |= target;
    }
    return result;
}
