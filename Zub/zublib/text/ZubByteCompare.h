// Byte-block comparison from the front or from the back, with the length of the equal
// run found.
#pragma once

#include <cstddef>

// -1, 0 or 1 by the first differing byte of the `count` bytes at `first` and `second`
// (bytes compared unsigned). `prefix` (optional) receives the index of that byte, or
// `count` when the blocks are equal. Never fails.
int fnCompareBytes(const void* first, const void* second, std::size_t count,
                   std::size_t* prefix = nullptr) noexcept;

// The same over the `count` bytes that end just before `first_end` and `second_end`,
// comparing from the last byte towards the first. `suffix` (optional) receives the
// number of equal bytes at the ends (`count` when the blocks are equal). Never fails.
int fnCompareBytesBackward(const void* first_end, const void* second_end, std::size_t count,
                           std::size_t* suffix = nullptr) noexcept;
