// Zub::SPoint2: a point of a two-sided comparison, one coordinate per side
// (side 0 first). Plain value, copied freely, any thread.
#pragma once

namespace Zub
{

template <class T>
struct SPoint2
{
    T coord[2]{};

    SPoint2() = default;
    SPoint2(T side0, T side1) : coord{side0, side1} {}

    // Coordinate of side s (0 or 1).
    T& operator[](unsigned s) { return coord[s]; }
    const T& operator[](unsigned s) const { return coord[s]; }

    // The same point with the two coordinates exchanged.
    SPoint2 swapped() const { return SPoint2(coord[1], coord[0]); }

    bool operator==(const SPoint2& other) const
    {
        return coord[0] == other.coord[0] && coord[1] == other.coord[1];
    }
};

} // namespace Zub
