// The kind words of the rendering sources' limits, written once for every producer.
#include "Zub/zublib/dynamic/RenderingSources.h"

namespace Zub::Differentiation::DynamicText
{

namespace
{
// Packs the facts about a limit into one 32-bit word: a code in the low bits, two yes-or-no facts
// at bits 6 and 7, and, for changes and zones, small numbers shifted above them and joined by OR.
constexpr uint32_t bit6 = 1u << 6;
constexpr uint32_t bit7 = 1u << 7;
} // namespace

uint32_t fnAssociationLimitKind(bool applicable, bool ignored)
{
    return association_limit_code | (applicable ? bit6 : 0) | (ignored ? bit7 : 0);
}

uint32_t fnLinkKind(bool applicable)
{
    return link_code | (applicable ? bit6 : 0);
}

uint32_t fnChangeShape(const Seq::SChange& change)
{
    const bool first = change.end[0] > change.start[0];
    const bool second = change.end[1] > change.start[1];
    if (first && second)
        return 3;
    // A change with no content on either side also ends here and gets 2, like one with content on
    // side 1 only.
    return first ? 1 : 2;
}

uint32_t fnChangeKind(const Seq::SChange& change, bool dependent, int files_pair,
                      int couple_position)
{
    // The masks keep a number from spilling into the next field: pair -1 is stored as 255,
    // position 16 as 0. Pair 2 at position 1, needing details, not dependent, with content on both
    // sides, gives 0x13000243.
    return change_code | (change.needs_details() ? bit6 : 0) | (dependent ? bit7 : 0) |
           ((uint32_t(files_pair) & 0xFFu) << 8) | (fnChangeShape(change) << 24) |
           ((uint32_t(couple_position) & 0xFu) << 28);
}

uint32_t fnZoneClass(const Seq::SZoneOfInterestMetadata& metadata)
{
    if (!metadata.differences() || metadata.mergeable() == 2)
        return 0;
    if (metadata.mergeable() == 1 && !metadata.draft())
        return 1;
    return 2;
}

uint32_t fnZoneKind(const Seq::SZoneOfInterestMetadata& metadata)
{
    return zone_code | (metadata.solved() ? bit6 : 0) | (metadata.draft() ? bit7 : 0) |
           (fnZoneClass(metadata) << 28);
}

} // namespace Zub::Differentiation::DynamicText
