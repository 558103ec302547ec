// Zub::Differentiation::SCouple: an ordered couple of file indices of a live
// comparison (first, second), -1 for an unset file. Plain value. Hashed as
// second << 16 xor first where couples key dictionaries.
#pragma once

#include "Zub/zublib/core/CZUBDictionary.h"

#include <cstdint>

namespace Zub::Differentiation
{

struct SCouple
{
    int first = -1;
    int second = -1;

    SCouple() = default;
    SCouple(int first_file, int second_file) : first(first_file), second(second_file) {}
    bool operator==(const SCouple& other) const = default;
};

} // namespace Zub::Differentiation

template <>
struct CZUBDictionaryHash<Zub::Differentiation::SCouple>
{
    uint32_t operator()(const Zub::Differentiation::SCouple& c) const noexcept
    {
        return (uint32_t(c.second) << 16) ^ uint32_t(c.first);
    }
};
template <>
struct CZUBDictionaryEqual<Zub::Differentiation::SCouple>
{
    bool operator()(const Zub::Differentiation::SCouple& a,
                    const Zub::Differentiation::SCouple& b) const noexcept
    {
        return a == b;
    }
};
