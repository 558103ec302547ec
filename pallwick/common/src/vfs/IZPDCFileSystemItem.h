// IZPDCFileSystemItem: an item of a file system. Until the file-system plug-ins land this
// holds what option records read of an item: its metadata record.
#pragma once

#include "Zub/zublib/core/ZubDate.h"
#include "Zub/zublib/core/ZubDescStr.h"

#include <cstdint>

class IZPDCFileSystemItem
{
public:
    // What is known of an item; each member counts only when its presence bit is set.
    struct SFileMetaData
    {
        enum EPresence : std::uint32_t
        {
            present_path = 1,
            present_modification_date = 2,
            present_access_rights = 4,
            present_folder = 8,
            present_deleted = 16
        };
        // Access-rights bit of a hidden item.
        static constexpr std::uint32_t hidden_right = 2;

        std::uint32_t present = 0;
        ZubDescStr path;
        ZubDate modification_date;
        std::uint32_t access_rights = 0;
        bool folder = false;
        bool deleted = false;

        bool has(std::uint32_t bits) const { return (present & bits) == bits; }
        bool is_deleted() const { return has(present_deleted) && deleted; }
        bool is_folder() const { return has(present_folder) && folder; }
        bool is_hidden() const
        {
            return has(present_access_rights) && (access_rights & hidden_right) != 0;
        }
    };

    virtual ~IZPDCFileSystemItem() = default;
};
