// Zub::PositionArray::SReplacement: the description of one text edit: the
// stretch [start, start + old_length) was replaced by new_length units. Units
// are those of the positions it describes (code units for texts). Plain value,
// any thread.
#pragma once

namespace Zub::PositionArray
{

template <class T>
struct SReplacement
{
    T start{};
    T old_length{};
    T new_length{};

    bool operator==(const SReplacement& other) const
    {
        return start == other.start && old_length == other.old_length &&
               new_length == other.new_length;
    }
};

} // namespace Zub::PositionArray
