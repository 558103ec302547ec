// ZPFSCache::ListFeederTool: turns a textual folder-tree listing (remote sites, source-control
// tools) into metadata records of a cache, one current folder at a time.
#pragma once

#include "Zub/zublin/platform/ALFindFileData.h"
#include "pallwick/common/src/vfs/ZPFSCache.h"

// Takes no lock: `cache` is private to one listing job (it joins a shared cache only through
// `ZPFSCache::merge_from`). Paths are relative to `base_url`, "/"-separated; an empty path is
// the base URL's folder. Borrows `cache`, which must outlive the feeder.
class ZPFSCache::ListFeederTool
{
public:
    // `path` empty; unless `defer`, the current folder is the base URL's entry.
    ListFeederTool(const ZPUrlPtr& base, ZPFSCache* target, bool defer);

    // Makes `folder_path` the current folder: the base URL's file system's `append_path`
    // (base, path), whose failure is returned (no current folder then). With
    // `register_ancestors`, a new entry is recorded as a folder in its ancestors, up to the
    // base URL's folder or the first ancestor already cached. 0, or 1001 when no current
    // folder results.
    int set_folder(const ZubDescStr& folder_path, bool register_ancestors);
    // The parent of `path` (the text before its last "/"; "" without one).
    int go_up();
    // `path` "/" `name`, never doubling the separator nor starting with one.
    int go_down(const ZubDescStr& name);
    // Records one listed item in the current folder; an existing record of that name stays.
    // `rights_known`: the attribute word holds real access rights (presence bit 0x4).
    void add_entry(const ALFindFileData& entry, bool rights_known);

    const CZUBFileName& get_path() const { return path; }
    Folder* get_current_folder() const { return folder; }

protected:
    CZUBFileName path;
    ZPUrlPtr base_url;
    Folder* folder = nullptr;
    ZPFSCache* cache;

private:
    void register_ancestors_of(const ZPUrlPtr& start);
};
