// ZubFtpListingEntry: one item of an FTP folder listing, as ZubFtpListingParser fills it.
#pragma once

#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublin/platform/ALFindFileData.h"

#include <cstdint>

// The metadata record of the item followed by what listings add to it. A plain value owned
// by the caller of the parser; no thread rules beyond those of its members. The strings
// share the bytes of the parsed line until `ZubFtpListingParser::store_strings` copies them
// into the parser's pool.
//
// Attribute word (`attributes`): folder 0x10, plain file 0x80 (set only by listings),
// symbolic link 0x40000000, the twelve POSIX mode bits shifted left by 18 (0x3FFC0000).
// A `size` of all ones means that the size is unknown.
struct ZubFtpListingEntry : ALFindFileData
{
    static constexpr std::uint32_t FOLDER = 0x10;
    static constexpr std::uint32_t PLAIN_FILE = 0x80;
    static constexpr std::uint32_t SYMBOLIC_LINK = 0x40000000;
    static constexpr std::uint32_t PERMISSION_SHIFT = 18;
    static constexpr std::uint32_t PERMISSION_FIELD = 0x3FFC0000;
    static constexpr std::uint64_t UNKNOWN_SIZE = ~std::uint64_t(0);

    // The twelve mode bits of the attribute word.
    std::uint32_t get_permissions() const
    {
        return (attributes & PERMISSION_FIELD) >> PERMISSION_SHIFT;
    }

    // For a symbolic link, the path it points to.
    ZubDescStr link_target;
    // Owner name or number, as the listing gives it.
    ZubDescStr owner;
    // Group name or number, as the listing gives it.
    ZubDescStr group;
    // How exact the modification date is, in milliseconds: 1000 (to the second), 60000 (to
    // the minute), 86400000 (to the day); 0 when the line gave no clock time.
    std::int32_t time_precision = 0;
    // The permission field of `attributes` was read from the listing.
    bool permissions_known = false;
};
