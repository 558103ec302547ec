// ALFindFileData: the metadata record of one file-system item, as filled by
// ZubFileSystem::get_item_metadata and by the folder search CZUBSearchFile.
#pragma once

#include "Zub/zublib/core/ZubDate.h"
#include "Zub/zublib/core/ZubDescStr.h"

#include <cstdint>

// A plain value, copied freely; no thread rules beyond those of its members.
// A new record has the three dates null and an empty name; `attributes` and `size` start
// at 0 and are set by the operation that fills the record.
struct ALFindFileData
{
    // The attribute word of ZubFileSystem: hidden 0x2 (name begins with "."), folder 0x10,
    // permission bits (mode & 0xFFF) << 18 in 0x3FFC0000, dangling symbolic link 0x40000000.
    std::uint32_t attributes = 0;
    // Last modification of the content.
    ZubDate modification_date;
    // Status-change time, which stands for the creation date.
    ZubDate creation_date;
    // Last access.
    ZubDate access_date;
    // Size in bytes; 0 for a dangling link and for a missing item.
    std::uint64_t size = 0;
    // Last path component, with its extension (bytes as the system gives them, tagged
    // 65001).
    ZubDescStr name;

    // Empties the record between entries: attributes 0, the three dates null, size all
    // bits set (no size), name empty.
    void reset()
    {
        attributes = 0;
        modification_date = ZubDate();
        creation_date = ZubDate();
        access_date = ZubDate();
        size = ~std::uint64_t(0);
        name = ZubDescStr();
    }
};
