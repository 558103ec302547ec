// Integer decoding of a data presentation and the sorted-table lookup.
#include "Zub/zublib/core/ZubByteDecoding.h"

#include "Zub/zublib/core/NQBinaryDataPresentation.h"

std::uint64_t NQBinary::SDataPresentation::decode_integer(const std::uint8_t* bytes) const noexcept
{
    // A unit of 0 reads one byte and one above 8 reads eight, so the value fits 64 bits.
    const std::uint32_t n = unit < 1 ? 1 : (unit > 8 ? 8 : unit);
    std::uint64_t value = 0;
    if (little_endian)
    {
        // Starts at the last byte, the highest one: 34 12 gives 0x1234.
        for (std::uint32_t i = n; i-- > 0;)
            value = (value << 8) | bytes[i];
    }
    else
    {
        for (std::uint32_t i = 0; i < n; ++i)
            value = (value << 8) | bytes[i];
    }
    // Copies the sign bit upwards: the single byte 0xFE becomes -2. With n = 8 there is nothing to
    // extend, and the shift by 64 would be undefined.
    if (with_sign && n < 8 && (value >> (8 * n - 1)) & 1)
        value |= ~std::uint64_t(0) << (8 * n);
    return value;
}

std::uint8_t fnFindInSortedTable(std::int32_t key, const SZubKeyByte* table, std::uint32_t count,
                                 std::uint8_t default_value) noexcept
{
    if (table == nullptr || count == 0)
        return default_value;
    if (table[0].key == key)
        return table[0].value;
    if (table[count - 1].key == key)
        return table[count - 1].value;
    // Both ends are already ruled out, so low and high are exclusive bounds and middle lies
    // strictly between them.
    std::uint32_t low = 0;
    std::uint32_t high = count - 1;
    while (low + 1 < high)
    {
        const std::uint32_t middle = low + (high - low) / 2;
        if (table[middle].key == key)
            return table[middle].value;
        if (table[middle].key < key)
            low = middle;
        else
            high = middle;
    }
    return default_value;
}
