// Small byte routines: the lookup in a sorted table of (key, byte) pairs.
#pragma once

#include <cstdint>

// One entry of a table sorted by key ascending.
struct SZubKeyByte
{
    std::int32_t key;
    std::uint8_t value;
};

// The value of the entry whose key equals `key` in `table` (`count` entries, sorted by key
// ascending, keys compared as signed numbers); `default_value` when there is none or the
// table is empty (null or count 0).
std::uint8_t fnFindInSortedTable(std::int32_t key, const SZubKeyByte* table, std::uint32_t count,
                                 std::uint8_t default_value) noexcept;
