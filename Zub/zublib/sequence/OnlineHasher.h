// Zub::Hashing::OnlineHasher<T>: the polynomial rolling hash of a fixed-length window of
// bytes. The hash of b(0) … b(n−1) is the sum of b(i) × multiplier^(n−1−i), wrapping in T;
// sliding the window by one byte costs one multiply-add.
//
// Units: bytes, taken as unsigned 0 to 255. Plain value; no state shared between objects.
#pragma once

#include <cstdint>

namespace Zub::Hashing
{

template <typename T>
class OnlineHasher
{
public:
    static constexpr T multiplier = T(0x5EB0A82Fu); // 1588635695

    // `length` bytes hashed (at least 1): highest_power becomes multiplier^(length − 1).
    void set_hash_length(uint32_t length)
    {
        m_hash_length = length;
        T power = 1;
        // Square and multiply: a window may be long.
        T base = multiplier;
        for (uint32_t e = length ? length - 1 : 0; e; e >>= 1)
        {
            if (e & 1)
                power = T(power * base);
            base = T(base * base);
        }
        m_highest_power = power;
    }

    uint32_t get_hash_length() const { return m_hash_length; }
    T get_highest_power() const { return m_highest_power; }

    // The hash of the window moved on by one byte: `outgoing` leaves at the front (0 while
    // the window fills), `incoming` joins at the back.
    T compute_next_hash(T hash, uint8_t outgoing, uint8_t incoming) const
    {
        return T(T(hash - T(outgoing) * m_highest_power) * multiplier + T(incoming));
    }

private:
    uint32_t m_hash_length = 0;
    T m_highest_power = 1;
};

} // namespace Zub::Hashing
