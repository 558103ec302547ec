// ZPVFSCachedItem: the base of the items of file systems that know their items through a
// metadata cache (remote sites, source control): the bound URL, a copy of what was known
// when it was bound, the kind answers and the local-copy stream.
#pragma once

#include "pallwick/common/src/vfs/IZPDCFileSystemItem.h"
#include "pallwick/common/src/vfs/ZPFSCache.h"

// One thread at a time.
class ZPVFSCachedItem : public IZPDCFileSystemItem, public IZPDCFile, public IZPDCFolder
{
public:
    ZPUrlPtr get_url() const override { return m_item_url; }
    // 1 folder, 0 file, 2 not known (no folder bit).
    int is_object_folder() const override;
    // The facets, unless the item is known to be of the other kind.
    IZPDCFolder* get_folder_interface() const override;
    IZPDCFile* get_file_interface() const override;
    // The size known when bound (or last read), -1 without one.
    double size() override;
    // A local copy of the item (ZPVFSLocalStream), fetched and written back through the
    // file system; failures thrown.
    ZubSmartPtr<IZPDCFileStream> open(int mode, NQUserInterface* ui,
                                      const IZPDCVFSUrl* attribute_template) override;

    const SFileMetaData& record() const { return m_metadata; }

    // The `Item` of `url` (made from the URL, the cached record and the kind) as `cache`
    // knows it, a parent whose listing is not cached bound through `fs` first; null when
    // there is nothing to bind. Throws what the cache throws.
    template <class Item, class Url>
    static ZubSmartPtr<IZPDCFileSystemItem> bind_from_cache(IZPDCFileSystem& fs, ZPFSCache& cache,
                                                            const Url& url)
    {
        SFileMetaData record;
        const int kind = cache.binding_kind(url, record, [&fs](const IZPDCVFSUrl& parent)
                                            { return bool(fs.bind_url(parent)); });
        if (kind < 0)
            return ZubSmartPtr<IZPDCFileSystemItem>();
        return new Item(ZubSmartPtr<Url>(const_cast<Url*>(&url)), record, kind);
    }

protected:
    // For the class registry: no URL.
    ZPVFSCachedItem() = default;
    // `record` with the URL's path, not deleted, and the folder bit for `kind` (0 file,
    // 1 folder, 2 not known). Throws 1003 `empty_message` for an empty URL.
    ZPVFSCachedItem(const ZPUrlPtr& url, const SFileMetaData& record, int kind,
                    const char* empty_message);
    // The record now known to be a folder.
    void mark_folder();
    // The folder test answered by the kind known when bound, unless asked again: true with
    // `folder` set.
    bool answers_known_kind(bool check_again, bool& folder) const;

    ZPUrlPtr m_item_url;
    SFileMetaData m_metadata;
};
