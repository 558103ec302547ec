// LEB128 codecs and the sign extension of their signed form.
#include "Zub/zublib/text/ZubLEB128.h"

#include "Zub/zublib/core/ZubError.h"

namespace
{
[[noreturn]] void throw_truncated()
{
    throw ZubError(1005, "malformed data, needs to read after end of buffer");
}
} // namespace

std::uint32_t fnEncodeUnsignedLEB128(std::uint8_t* output, std::uint64_t value)
{
    std::uint32_t count = 0;
    while (value >= 0x80)
    {
        output[count++] = static_cast<std::uint8_t>(value | 0x80);
        value >>= 7;
    }
    output[count++] = static_cast<std::uint8_t>(value);
    return count;
}

std::uint32_t fnEncodeSignedLEB128(std::uint8_t* output, std::int64_t value)
{
    std::uint32_t count = 0;
    for (;;)
    {
        const auto group = static_cast<std::uint8_t>(value & 0x7F);
        value >>= 7; // arithmetic: the sign is kept
        // Done when the rest is all sign and the group's top bit shows that sign.
        if ((value == 0 && (group & 0x40) == 0) || (value == -1 && (group & 0x40) != 0))
        {
            output[count++] = group;
            return count;
        }
        output[count++] = group | 0x80;
    }
}

namespace
{
// The unsigned decoding; `groups` receives the total groups of the value (earlier pieces
// included) and `complete` whether its last group was read.
std::uint64_t decode(const std::uint8_t* bytes, std::uint64_t available, std::uint64_t& consumed,
                     std::uint32_t* group_state, std::uint32_t& groups, bool& complete)
{
    groups = group_state ? *group_state : 0;
    std::uint64_t value = 0;
    std::uint64_t at = 0;
    complete = false;
    while (at < available)
    {
        if (groups >= ZUB_LEB128_MAX_BYTES)
        {
            // An eleventh group: no 64-bit value has one, and shifting it would pass bit 63.
            consumed = at;
            if (group_state)
                *group_state = 0;
            throw_truncated();
        }
        const std::uint8_t byte = bytes[at++];
        value |= static_cast<std::uint64_t>(byte & 0x7F) << (7 * groups);
        ++groups;
        if ((byte & 0x80) == 0)
        {
            complete = true;
            break;
        }
    }
    consumed = at;
    if (complete)
    {
        if (group_state)
            *group_state = 0;
        return value;
    }
    if (!group_state)
        throw_truncated();
    *group_state = groups;
    return value;
}
} // namespace

std::uint64_t fnDecodeUnsignedLEB128(const std::uint8_t* bytes, std::uint64_t available,
                                     std::uint64_t& consumed, std::uint32_t* group_state)
{
    std::uint32_t groups = 0;
    bool complete = false;
    return decode(bytes, available, consumed, group_state, groups, complete);
}

std::int64_t fnDecodeSignedLEB128(const std::uint8_t* bytes, std::uint64_t available,
                                  std::uint64_t& consumed, std::uint32_t* group_state)
{
    std::uint32_t groups = 0;
    bool complete = false;
    std::uint64_t value = decode(bytes, available, consumed, group_state, groups, complete);
    if (complete)
        value = fnSignExtend64(value, 7 * groups - 1);
    return static_cast<std::int64_t>(value);
}

std::uint64_t fnSignExtend64(std::uint64_t value, std::uint32_t bit_index)
{
    if (bit_index >= 63)
        return value;
    const std::uint64_t high = ~std::uint64_t(0) << bit_index;
    return (value >> bit_index) & 1 ? value | high : value & ~high;
}
