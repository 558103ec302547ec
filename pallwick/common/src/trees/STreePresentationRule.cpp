/*
 * Turns a rule id and a presenter address into a bucket number for the key dictionary.
 */
#include "pallwick/common/src/trees/STreePresentationRule.h"

std::uint32_t STreePresentationRule::Key::hash(int bucket_count) const
{
    // Going through 32 unsigned bits makes -1 0xFFFFFFFF, without spreading its sign over the
    // upper half of a 64-bit address.
    const std::uintptr_t mixed = static_cast<std::uintptr_t>(static_cast<std::uint32_t>(rule_id)) ^
                                 reinterpret_cast<std::uintptr_t>(presenter);
    // A count of 0 or less becomes 1, so the remainder is defined and gives bucket 0.
    const std::uintptr_t buckets = bucket_count > 0 ? static_cast<std::uintptr_t>(bucket_count) : 1;
    return static_cast<std::uint32_t>(mixed % buckets);
}
