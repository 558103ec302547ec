// What the file-system tests share: the code a call throws with its message, and listings
// put into a metadata cache.
#pragma once

#include "Zub/zublib/core/ZubError.h"
#include "pallwick/common/src/vfs/ZPFSCache.h"

#include <functional>
#include <string>
#include <vector>

namespace vindle_test
{
// The calling thread's pending message, UTF-8.
inline std::string pending_message()
{
    const ZubDescStr text = ZubError::get_thread_description().message.converted(ZubEnc::utf8, false);
    return std::string(reinterpret_cast<const char*>(text.get_data()), text.get_byte_length());
}

// The code thrown by `action` (0 when nothing is thrown); the pending message in `text`.
inline int thrown_code(const std::function<void()>& action, std::string* text = nullptr)
{
    ZubError::clear_thread_description();
    try
    {
        action();
    }
    catch (const ZubError& error)
    {
        if (text)
            *text = pending_message();
        return error.code();
    }
    return 0;
}

// A complete listing of `folder` in `cache`: a name ending in "/" is a folder, one starting
// with "-" is listed as deleted.
inline void cache_names(ZPFSCache& cache, const ZPUrlPtr& folder, const std::vector<std::string>& names)
{
    using Record = IZPDCFileSystemItem::SFileMetaData;
    ZPFSCache::RecordTree tree(ZPFSCache::MetadataComparator{0});
    for (std::string name : names)
    {
        Record record;
        record.deleted = !name.empty() && name.front() == '-';
        if (record.deleted)
            name.erase(0, 1);
        record.is_folder = !name.empty() && name.back() == '/';
        if (record.is_folder)
            name.pop_back();
        record.path = ZubDescStr(name.data(), name.size(), ZubEnc::utf8);
        record.flags = Record::present_path | Record::present_folder | Record::present_deleted;
        tree.insert(record);
    }
    ZPFSCache::SFolderAccess access = cache.get_folder(folder, false, true);
    access.folder->merge_listing(ZubDate::now(), tree);
}
} // namespace vindle_test
