// Zub::Text::SVisualPosition: a place in the single visual space of the placed texts, as a
// signed 64-bit fixed-point number of rows: the integral part (the value shifted right by 16
// with sign extension) counts rows, the low 16 bits (unsigned) are 1/65536ths of a row.
#pragma once

#include <cstdint>

namespace Zub::Text
{

struct SVisualPosition
{
    // The stored fixed-point value; row p is p << 16.
    int64_t value = 0;

    constexpr SVisualPosition() = default;
    constexpr explicit SVisualPosition(int64_t raw) : value(raw) {}

    // Row `rows` with fraction `fraction` (1/65536ths of a row).
    static constexpr SVisualPosition rows(int64_t rows, uint16_t fraction = 0)
    {
        return SVisualPosition(int64_t((uint64_t(rows) << 16) | fraction));
    }
    // The row, with sign extension (-1/65536 is in row -1).
    constexpr int64_t integral() const { return value >> 16; }
    // The offset inside the row, in 1/65536ths.
    constexpr uint16_t fraction() const { return uint16_t(value & 0xFFFF); }

    // Fixed-point sum: integral parts and fractions added, a fraction sum of 65536 or more
    // carrying one row. Wraps around at the ends of the 64-bit range.
    friend constexpr SVisualPosition operator+(SVisualPosition a, SVisualPosition b)
    {
        const uint32_t fractions = uint32_t(a.fraction()) + b.fraction();
        const uint64_t integral = uint64_t(a.integral()) + uint64_t(b.integral()) + (fractions >> 16);
        return SVisualPosition(int64_t((integral << 16) | (fractions & 0xFFFF)));
    }
    SVisualPosition& operator+=(SVisualPosition other) { return *this = *this + other; }

    friend constexpr bool operator==(SVisualPosition a, SVisualPosition b) = default;

    // Comparator of positions: -1, 0 or 1 when a comes before, with or after b. Integral parts
    // compare as signed, equal ones by fraction as unsigned: the order of the signed values.
    struct IncreasingOrder
    {
        constexpr int operator()(SVisualPosition a, SVisualPosition b) const
        {
            if (a.integral() != b.integral())
                return a.integral() < b.integral() ? -1 : 1;
            if (a.fraction() != b.fraction())
                return a.fraction() < b.fraction() ? -1 : 1;
            return 0;
        }
    };
};

} // namespace Zub::Text
