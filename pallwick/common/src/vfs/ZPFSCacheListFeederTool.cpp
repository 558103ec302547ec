/*
 * Turns listed paths and items into cache records by way of one current folder. A path is resolved
 * by the base URL's file system into a URL, and that URL picks the cache entry which receives the
 * items that follow. Moving up or down only computes a new path and goes through the same
 * resolution, so the path and the folder change together in one place. A listing therefore has to
 * select a folder before its items can be stored.
 */
#include "pallwick/common/src/vfs/ZPFSCacheListFeederTool.h"

#include "Zub/zublib/core/ZubError.h"

namespace
{
using Meta = IZPDCFileSystemItem::SFileMetaData;

constexpr std::uint32_t attribute_folder = 0x10;
constexpr std::uint32_t attribute_normal = 0x80;
constexpr std::uint32_t attribute_link = 0x40000000;
constexpr std::uint64_t unknown_size = ~std::uint64_t(0);

bool is_separator(const ZubDescStr& text, std::uint64_t index)
{
    return CZUBFileName::IsSeparator(text.get_char_at(index));
}
} // namespace

ZPFSCache::ListFeederTool::ListFeederTool(const ZPUrlPtr& base, ZPFSCache* target, bool defer)
    : base_url(base), cache(target)
{
    if (!defer && base_url)
        folder = cache->get_folder(base_url, false, false).folder;
}

int ZPFSCache::ListFeederTool::set_folder(const ZubDescStr& folder_path, bool register_ancestors)
{
    // The path is stored before it is resolved, so after a failure it already names the new folder
    // while the folder pointer is null.
    path = folder_path;
    folder = nullptr;
    const ZubSmartPtr<IZPDCFileSystem> fs = base_url ? base_url->get_file_system()
                                                     : ZubSmartPtr<IZPDCFileSystem>();
    if (fs)
    {
        ZPUrlPtr url;
        const int code = fs->append_path(*base_url, path, url);
        if (code >= 1000)
            return code;
        if (url)
        {
            const SFolderAccess access = cache->get_folder(url, false, false);
            folder = access.folder;
            if (register_ancestors && access.created)
                register_ancestors_of(url);
        }
    }
    if (!folder)
        return ZubError(1001, "in ZPFSCUrlFileSystemPlugin::ListHandler");
    return 0;
}

// Walks upwards from a new entry. For "x/y" below the base, y is recorded in x, then x in the base
// folder, where the walk stops.
void ZPFSCache::ListFeederTool::register_ancestors_of(const ZPUrlPtr& start)
{
    ZPUrlPtr current = start;
    for (;;)
    {
        ZPUrlPtr parent;
        if (IZPDCVFSUrl::get_parent_url(*current, parent) >= 1000 || !parent)
        {
            // Running out of parents is a normal end here, so the description left by the failed
            // call is dropped.
            ZubError::clear_thread_description();
            return;
        }
        const SFolderAccess access = cache->get_folder(parent, false, false);
        Meta record;
        record.path = current->get_path().GetName(true);
        record.is_folder = true;
        record.deleted = false;
        record.flags = Meta::present_path | Meta::present_folder | Meta::present_deleted |
                       Meta::present_error_state;
        // The insertion comes before the stop test, so an ancestor that was already cached still
        // learns of this child.
        access.folder->records.insert(record);
        if (!access.created || parent->compare_values(*base_url))
            return;
        current = parent;
    }
}

int ZPFSCache::ListFeederTool::go_up()
{
    ZubDescStr parent;
    std::uint64_t separator = 0;
    // "a/b" gives "a"; "a" has no separator and gives the empty path, the base folder.
    if (path.rfind_char('/', separator))
        parent.assign_left(path, separator);
    return set_folder(parent, false);
}

int ZPFSCache::ListFeederTool::go_down(const ZubDescStr& name)
{
    CZUBFileName child = path;
    ZubDescStr step = name;
    // Append puts the one separator needed; an empty path takes none.
    if (!step.is_empty() && is_separator(step, 0))
        step.assign_from(step, 1);
    if (child.is_empty())
        child = step;
    else
        child.Append(step);
    return set_folder(child, false);
}

void ZPFSCache::ListFeederTool::add_entry(const ALFindFileData& entry, bool rights_known)
{
    if (!folder)
        return;
    Meta record;
    record.path = entry.name;
    record.path.ConvertToSystem();
    record.access_rights = entry.attributes;
    record.deleted = false;
    record.flags = Meta::present_path | Meta::present_deleted;
    // The attribute word is stored in either case; only this bit tells readers whether it counts
    // as rights.
    if (rights_known)
        record.flags |= Meta::present_access_rights;
    if (!entry.modification_date.is_null())
    {
        record.modification_date = entry.modification_date;
        record.flags |= Meta::present_modification_date;
    }
    if (!entry.access_date.is_null())
    {
        record.access_date = entry.access_date;
        record.flags |= Meta::present_access_date;
    }
    if (!entry.creation_date.is_null())
    {
        record.creation_date = entry.creation_date;
        record.flags |= Meta::present_creation_date;
    }
    // A size with all bits set means not given, while 0 is a real size and gets its presence bit.
    if (entry.size != unknown_size)
    {
        record.size = double(entry.size);
        record.flags |= Meta::present_size;
    }
    // The folder bit is tested first, so 0x40000010 is a folder and 0x40000000 a file. With none
    // of the three bits the kind stays unknown and its presence bit clear.
    if (entry.attributes & attribute_folder)
    {
        record.is_folder = true;
        record.flags |= Meta::present_folder;
    }
    else if (entry.attributes & (attribute_normal | attribute_link))
    {
        record.is_folder = false;
        record.flags |= Meta::present_folder;
    }
    folder->records.insert(record);
}
